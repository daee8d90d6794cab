#pragma once
// Worker thread that follows the text caret of the application the user
// types in (through the accessibility bus) and reports its screen rectangle
// to the thread that made it.

#include "platform/desktop/atspi_caret.h"

#include <QRect>
#include <QThread>

namespace bvx
{

class TCaretThread : public QThread
{
    Q_OBJECT
public:
    // Starts running; caret tracking is off until SetTracking.
    explicit TCaretThread(QObject *Parent = nullptr);
    // Terminates and waits for the thread.
    ~TCaretThread() override;
    // From the thread that made it (the main thread: the first call
    // connects to the accessibility bus there, also when it switches
    // tracking off, so that the focus is followed from then on).
    void SetTracking(bool On);
    // True once connected to the accessibility bus.
    bool Connected() const { return fWatch.Connected(); }
    // True while the caret events are listened to.
    bool Listening() const { return fWatch.Listening(); }
    // True while the focus is in a password field (any thread).
    bool FocusIsPassword() const { return fWatch.FocusIsPassword(); }
    // One question for the caret of process Pid's focused text, whether
    // tracking or not; waits at most TimeoutMs (main thread).
    bool QueryCaret(qint64 Pid, int TimeoutMs, QRect &Rect);
    // Ends the thread, also while it waits for an event.
    void Terminate();

signals:
    // Queued to the receivers' thread: left, top, width, height on the screen.
    void CaretFound(const QRect &Rect);
    // The focus went into a password field (true) or out of it.
    void PasswordFocusChanged(bool Password);
    void Failed(const QString &Text);

protected:
    void run() override;

private:
    TAtspiCaretWatch fWatch;
};

} // namespace bvx
