#pragma once
// The text caret of the focused application, from the accessibility bus
// (AT-SPI), and whether the focus is in a password field. Focus and
// caret-move events of other processes wake the watch; events that arrive
// while it asks are merged, and the latest one's object is asked for its
// caret. The queries can block, so the watch runs on a thread
// of its own; Stop, SetTracking and Connect are called from other threads.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace bvx
{

struct TCaretRect {
    int L = 0, T = 0, W = 0, H = 0; // screen pixels
};

class TAtspiCaretWatch
{
public:
    TAtspiCaretWatch();
    ~TAtspiCaretWatch();
    TAtspiCaretWatch(const TAtspiCaretWatch &) = delete;
    TAtspiCaretWatch &operator=(const TAtspiCaretWatch &) = delete;

    // Runs on the calling thread until Stop. Found gets each caret rectangle
    // found (on this thread); objects without a text caret give none.
    // PasswordFocus, when given, gets each change of FocusIsPassword.
    void Run(const std::function<void(const TCaretRect &)> &Found,
             const std::function<void(bool)> &PasswordFocus = {});
    // Ends Run, also while it waits.
    void Stop();
    // Events are listened to only while tracking is on (and connected); off
    // at first.
    void SetTracking(bool On);
    // Connects to the accessibility bus, once per process; false without
    // one. Must run on the thread that runs the default GLib main context
    // (the program's main thread): the library sets its connection up there
    // first and then moves it to the watch's own context.
    bool Connect();
    bool Connected() const { return fConnected; }
    // True once the caret events are listened to (tracking on and taken
    // effect).
    bool Listening() const { return fListening; }
    // True while the focus, as the latest focus event of the accessibility
    // bus tells, is in a password field (role password text). Focus events
    // are listened to whenever the watch is connected and runs, tracking or
    // not; read from any thread.
    bool FocusIsPassword() const { return fPasswordFocus; }
    // One question for the caret of process Pid's focused text, answered on
    // the watch's thread while Run runs: the object of the latest event when
    // tracking and it belongs to Pid, else the focused object found below
    // Pid's application. Waits at most TimeoutMs, and each call of the
    // question has that limit too, so a hung application never holds the
    // caller longer. Connects first when needed (main thread).
    bool QueryCaret(std::int64_t Pid, int TimeoutMs, TCaretRect &Rect);

private:
    struct TImpl;
    std::unique_ptr<TImpl> f;
    std::atomic<bool> fConnected{false}, fListening{false}, fPasswordFocus{false};
};

} // namespace bvx
