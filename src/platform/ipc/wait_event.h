#pragma once
// An unnamed manual-reset event of this process: stays set until reset, any
// number of threads may wait on it.

#include <condition_variable>
#include <mutex>

namespace bvx
{

class TWaitEvent
{
public:
    explicit TWaitEvent(bool InitialState = false) : fSet(InitialState) {}
    TWaitEvent(const TWaitEvent &) = delete;
    TWaitEvent &operator=(const TWaitEvent &) = delete;

    void SetEvent();
    void ResetEvent();
    bool IsSet() const;
    // True when the event is set within TimeoutMs (< 0 waits without limit).
    bool WaitFor(int TimeoutMs = -1);

private:
    mutable std::mutex fMutex;
    std::condition_variable fCond;
    bool fSet;
};

} // namespace bvx
