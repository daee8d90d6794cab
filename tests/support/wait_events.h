#pragma once
// Waits for a condition while the calling thread's events are processed
// (queued signals, D-Bus replies); false when Ms passed first.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace bvx::test {

inline bool WaitWithEvents(const std::function<bool()> &Cond, int Ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!Cond()) {
        if (t.elapsed() > Ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace bvx::test
