#include "platform/desktop/speech.h"

#include <QFile>

#include <canberra.h>
#include <espeak-ng/speak_lib.h>

#include <mutex>

namespace bvx
{

std::function<void(const short *, int)> SpeechAudioSink;

namespace
{
std::mutex gSpeechLock;
int gOutputMode = -1; // the mode espeak was initialised with

int OnSynth(short *wav, int numsamples, espeak_EVENT *)
{
    if (wav && numsamples > 0 && SpeechAudioSink)
        SpeechAudioSink(wav, numsamples);
    return 0;
}

// With gSpeechLock held.
bool EnsureInitialised(QStringList &Failures)
{
    const int mode = SpeechAudioSink ? AUDIO_OUTPUT_RETRIEVAL : AUDIO_OUTPUT_SYNCH_PLAYBACK;
    if (gOutputMode == mode)
        return true;
    if (gOutputMode >= 0)
        espeak_Terminate();
    gOutputMode = -1;
    if (espeak_Initialize(espeak_AUDIO_OUTPUT(mode), 200, nullptr, 0) < 0) {
        Failures << QStringLiteral("Failed to speak: %1").arg(QStringLiteral("no speech output"));
        return false;
    }
    espeak_SetSynthCallback(OnSynth);
    gOutputMode = mode;
    return true;
}
} // namespace

int SpeechVoiceCount()
{
    std::lock_guard lock(gSpeechLock);
    QStringList ignored;
    if (!EnsureInitialised(ignored))
        return 0;
    int n = 0;
    for (const espeak_VOICE **v = espeak_ListVoices(nullptr); v && *v; ++v)
        ++n;
    return n;
}

bool Speak(const TSpeechRequest &Request, QStringList &Failures)
{
    std::lock_guard lock(gSpeechLock);
    if (!EnsureInitialised(Failures))
        return false;
    // Every speech starts from the defaults.
    espeak_SetVoiceByName("en");
    espeak_SetParameter(espeakRATE, espeakRATE_NORMAL, 0);
    espeak_SetParameter(espeakVOLUME, 100, 0);
    if (Request.Voice >= 0) {
        const espeak_VOICE **voices = espeak_ListVoices(nullptr);
        int n = 0;
        while (voices && voices[n])
            ++n;
        if (Request.Voice >= n || espeak_SetVoiceByName(voices[Request.Voice]->name) != EE_OK)
            Failures << QStringLiteral("Failed to set voice to %1: %2")
                            .arg(Request.Voice)
                            .arg(QStringLiteral("no such voice"));
    }
    if (Request.Rate >= 0 && espeak_SetParameter(espeakRATE, Request.Rate, 0) != EE_OK)
        Failures << QStringLiteral("Failed to set rate to %1: %2").arg(Request.Rate).arg(QStringLiteral("refused"));
    if (Request.Volume >= 0 && espeak_SetParameter(espeakVOLUME, Request.Volume, 0) != EE_OK)
        Failures << QStringLiteral("Failed to set volume to %1: %2")
                        .arg(Request.Volume)
                        .arg(QStringLiteral("refused"));
    const QByteArray text = Request.Text.toUtf8();
    const espeak_ERROR e =
        espeak_Synth(text.constData(), size_t(text.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    if (e != EE_OK) {
        Failures << QStringLiteral("Failed to speak: %1").arg(int(e));
        return false;
    }
    espeak_Synchronize();
    return true;
}

void StopSpeaking()
{
    espeak_Cancel();
}

namespace
{
ca_context *Canberra()
{
    static ca_context *ctx = [] {
        ca_context *c = nullptr;
        return ca_context_create(&c) == CA_SUCCESS ? c : nullptr;
    }();
    return ctx;
}
} // namespace

bool PlaySoundFile(const QString &FileName)
{
    ca_context *c = Canberra();
    const QByteArray f = QFile::encodeName(FileName);
    return c && ca_context_play(c, 0, CA_PROP_MEDIA_FILENAME, f.constData(), nullptr) == CA_SUCCESS;
}

bool PlayEventSoundId(const QString &EventId)
{
    ca_context *c = Canberra();
    const QByteArray id = EventId.toUtf8();
    return c && ca_context_play(c, 0, CA_PROP_EVENT_ID, id.constData(), nullptr) == CA_SUCCESS;
}

} // namespace bvx
