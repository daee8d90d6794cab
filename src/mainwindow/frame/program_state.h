#pragma once
// The program's enable state while long operations change the phrase data,
// and the sounds of its events.

#include <QString>

#include <functional>

namespace bvx
{

// Callers pair EnableProgram(false) with EnableProgram(true). The keyboard
// hook pauses when the first caller disables and resumes only when the last
// one enables again, so a change still running is never typed into.
class TProgramState
{
public:
    std::function<void(bool Pause)> PauseHook;       // the hook thread's pause message
    std::function<void(const QString &)> Log;
    std::function<void(bool Enabled)> SetWindowEnabled; // the window's panels
    std::function<void(const QString &)> ShowNotice;    // a short balloon

    void EnableProgram(bool Enable, bool ShowNotice = false, const QString &NoticeText = {});
    int DisabledCount() const { return fDisabledCount; }
    bool isTmpDisabled() const { return fDisabledCount > 0; }

private:
    int fDisabledCount = 0;
};

// Plays sound files on the desktop's sound service; a file that is missing
// or cannot be played gives the warning beep.
class TEventSounds
{
public:
    TEventSounds();
    ~TEventSounds();
    TEventSounds(const TEventSounds &) = delete;
    TEventSounds &operator=(const TEventSounds &) = delete;

    // True when the file was handed to the sound service.
    bool Play(const QString &File);
    std::function<void()> Beep;

private:
    struct TContext;
    TContext *fContext = nullptr;
};

} // namespace bvx
