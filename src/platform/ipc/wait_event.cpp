/*
 * A mutex-guarded flag with a condition variable: setting it wakes the waiters, and each rechecks
 * the flag before it returns.
 */
#include "platform/ipc/wait_event.h"

#include <chrono>

namespace bvx
{

void TWaitEvent::SetEvent()
{
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fSet = true;
    }
    // The mutex is already released here, so woken threads need not block on it first.
    fCond.notify_all();
}

void TWaitEvent::ResetEvent()
{
    std::lock_guard<std::mutex> lock(fMutex);
    fSet = false;
}

bool TWaitEvent::IsSet() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fSet;
}

bool TWaitEvent::WaitFor(int TimeoutMs)
{
    std::unique_lock<std::mutex> lock(fMutex);
    if (TimeoutMs < 0) {
        fCond.wait(lock, [this] { return fSet; });
        return true;
    }
    return fCond.wait_for(lock, std::chrono::milliseconds(TimeoutMs), [this] { return fSet; });
}

} // namespace bvx
