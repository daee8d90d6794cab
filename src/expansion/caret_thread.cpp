/*
 * Runs the caret watch in a thread of its own and passes its findings on as Qt signals. The
 * constructor starts the thread, whose run stays in fWatch.Run until Terminate stops the watch and
 * waits for the thread to finish.
 */
#include "expansion/caret_thread.h"

#include <exception>

namespace bvx
{

TCaretThread::TCaretThread(QObject *Parent) : QThread(Parent)
{
    start();
}

TCaretThread::~TCaretThread()
{
    // The thread uses fWatch, so it must have ended before the members are destroyed; QThread also
    // must not be destroyed while running.
    Terminate();
}

void TCaretThread::SetTracking(bool On)
{
    if (!fWatch.Connected())
        fWatch.Connect();
    fWatch.SetTracking(On);
}

bool TCaretThread::QueryCaret(qint64 Pid, int TimeoutMs, QRect &Rect)
{
    TCaretRect r;
    // On failure Rect keeps the caller's value.
    if (!fWatch.QueryCaret(Pid, TimeoutMs, r))
        return false;
    Rect = QRect(r.L, r.T, r.W, r.H);
    return true;
}

void TCaretThread::Terminate()
{
    fWatch.Stop();
    wait();
}

void TCaretThread::run()
{
    // An exception that left run would end the whole program, so it is reported through Failed
    // instead.
    try {
        fWatch.Run([this](const TCaretRect &R) { emit CaretFound(QRect(R.L, R.T, R.W, R.H)); },
                   [this](bool Password) { emit PasswordFocusChanged(Password); });
    } catch (const std::exception &e) {
        emit Failed(QStringLiteral("TCaretThread.Execute: %1").arg(QString::fromUtf8(e.what())));
    }
}

} // namespace bvx
