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
    // From the thread that made it (the main thread: the first switch-on
    // connects to the accessibility bus there).
    void SetTracking(bool On);
    // True while the accessibility events are listened to.
    bool Listening() const { return fWatch.Listening(); }
    // One question for the caret of process Pid's focused text, whether
    // tracking or not; waits at most TimeoutMs (main thread).
    bool QueryCaret(qint64 Pid, int TimeoutMs, QRect &Rect);
    // Ends the thread, also while it waits for an event.
    void Terminate();

signals:
    // Queued to the receivers' thread: left, top, width, height on the screen.
    void CaretFound(const QRect &Rect);
    void Failed(const QString &Text);

protected:
    void run() override;

private:
    TAtspiCaretWatch fWatch;
};

} // namespace bvx
