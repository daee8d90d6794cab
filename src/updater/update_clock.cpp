/*
 * Puts the updater's clock on the steady system clock, which setting the wall time does not move,
 * as one instance shared by the process.
 */
#include "updater/update_clock.h"

#include <chrono>
#include <thread>

namespace bvx
{

namespace
{

class TSystemClock final : public TUpdateClock
{
public:
    qint64 NowMs() override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void SleepMs(int Ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(Ms)); }
    void WaitMs(std::condition_variable &Cv, std::unique_lock<std::mutex> &Lock, int Ms) override
    {
        // Can also return early on a spurious wakeup, so callers check their condition again.
        Cv.wait_for(Lock, std::chrono::milliseconds(Ms));
    }
};

} // namespace

TUpdateClock &SystemUpdateClock()
{
    static TSystemClock clock;
    return clock;
}

} // namespace bvx
