#pragma once
// Speech through espeak-ng and event sounds through libcanberra.

#include <QString>
#include <QStringList>

#include <functional>

namespace bvx
{

struct TSpeechRequest {
    QString Text;
    int Voice = -1;  // index into the installed voices; below 0 the default
    int Rate = -1;   // words per minute; below 0 the default
    int Volume = -1; // 0..200 (100 normal); below 0 the default
};

// Where spoken audio goes: the sound device, or (tests) handed to
// AudioSink as 16-bit samples instead of played.
extern std::function<void(const short *Samples, int Count)> SpeechAudioSink;

// Speaks on the calling thread until done or StopSpeaking; one speech at a
// time in the process. Steps that fail are described in Failures, as the
// log shows them, and the rest goes on. False when nothing could be spoken.
bool Speak(const TSpeechRequest &Request, QStringList &Failures);
// Ends a running Speak early (any thread).
void StopSpeaking();
// Number of installed voices.
int SpeechVoiceCount();

// Plays a sound file, or the desktop's event sound of that id, without waiting.
bool PlaySoundFile(const QString &FileName);
bool PlayEventSoundId(const QString &EventId);

} // namespace bvx
