/*
 * Runs a worker's Execute on its own thread and stops it through one shared stop request, which
 * also ends SleepUnlessTerminated early.
 */
#include "foundation/system_thread.h"

#include <chrono>

namespace bvx {

TThreadEx::~TThreadEx()
{
    Terminate();
    WaitFor();
}

void TThreadEx::Start()
{
    // A finished thread stays joinable until WaitFor, so Start does nothing before then.
    if (fThread.joinable())
        return;
    fThread = std::jthread([this] { Execute(); });
}

void TThreadEx::Terminate() { fStop.request_stop(); }

void TThreadEx::WaitFor()
{
    // A thread that calls this on itself returns instead of joining itself.
    if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id())
        fThread.join();
}

void SleepUnlessTerminated(TThreadEx &Thread, int Count)
{
    if (Count <= 0)
        return;
    std::unique_lock lock(Thread.fSleepLock);
    Thread.fWake.wait_for(lock, Thread.fStop.get_token(), std::chrono::milliseconds(Count),
                          [] { return false; });
}

} // namespace bvx
