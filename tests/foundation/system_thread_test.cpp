#include "foundation/system_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace bvx;

namespace {

class Sleeper : public TThreadEx
{
public:
    explicit Sleeper(int ms) : fMs(ms) {}
    ~Sleeper() override
    {
        Terminate();
        WaitFor();
    }
    std::promise<void> started;
    std::atomic<bool> finished{false};

protected:
    void Execute() override
    {
        started.set_value();
        SleepUnlessTerminated(*this, fMs);
        finished = true;
    }

private:
    int fMs;
};

} // namespace

TEST(ThreadEx, StopRequestEndsTheSleep)
{
    // The sleep is far longer than the test may take: only the stop request can end it.
    Sleeper t(10'000'000);
    auto started = t.started.get_future();
    t.Start();
    started.wait();
    EXPECT_FALSE(t.Terminated());
    t.Terminate();
    t.WaitFor();
    EXPECT_TRUE(t.Terminated());
    EXPECT_TRUE(t.finished);
}

TEST(ThreadEx, ShortSleepEndsByItself)
{
    Sleeper t(1);
    t.Start();
    t.WaitFor();
    EXPECT_TRUE(t.finished);
    EXPECT_FALSE(t.Terminated());
}
