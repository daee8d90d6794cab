#pragma once
// The clock the updater programs wait by. The service's idle slices and the
// helper's waits for the program to end go through it, so that a test can
// let the time pass without waiting for it.

#include <QtGlobal>

#include <condition_variable>
#include <mutex>

namespace bvx
{

class TUpdateClock
{
public:
    virtual ~TUpdateClock() = default;
    // Milliseconds on a steady scale.
    virtual qint64 NowMs() = 0;
    virtual void SleepMs(int Ms) = 0;
    // Waits up to Ms on Cv with Lock held, or until Cv is notified.
    virtual void WaitMs(std::condition_variable &Cv, std::unique_lock<std::mutex> &Lock, int Ms) = 0;
};

// The real clock.
TUpdateClock &SystemUpdateClock();

} // namespace bvx
