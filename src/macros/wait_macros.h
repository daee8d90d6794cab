#pragma once
// Macros that wait: a number of milliseconds, a time of day, a key, typed
// characters, a window or a loaded web page. Every wait runs on the main
// thread in short slices that process events, and ends when the macro tasks
// of the execution are wound down.

#include <QString>

#include <functional>

namespace bvx
{

// The clock the waits run on. Pause lets events be processed for about
// SliceMs milliseconds without sleeping the thread; tests install a clock
// of their own.
struct TMacroClock {
    std::function<qint64()> NowMs;
    std::function<void(int SliceMs)> Pause;
};
TMacroClock &MacroClock();
// Back to the system clock and the event loop.
void ResetMacroClock();

// Waits Milliseconds in slices of SliceMs; false when the macro tasks were
// wound down first.
bool DelayWithMessages(int Milliseconds, int SliceMs = 2);

// Installed by the web view layer: waits until the page at Address has
// loaded (TimeoutMs 0 = no limit); the result of the wait.
extern std::function<bool(const QString &Address, int TimeoutMs)> BrowserWaiter;

bool HandleSleepMacro(const QString &P);
bool HandleWaitForMacro(const QString &P);

} // namespace bvx
