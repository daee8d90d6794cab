#include "expansion/event_monitor.h"

#include "fake_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <thread>

using namespace bvx;
using bvx::test::DayCount;
using bvx::test::TFakeClock;

namespace
{
int gNode;
void *const Node = &gNode;

class TimeTriggers : public ::testing::Test
{
protected:
    TFakeClock Clock;
    TEventMonitor Monitor{&Clock};
    int Fired = 0;
    QStringList Reported;

    void SetUp() override
    {
        Monitor.SetSchedulerThreaded(false);
        Monitor.OnEvent = [this](TEventMonitor *, TTriggerEvent *T, bool &) {
            ++Fired;
            EXPECT_FALSE(T->ExecValue.isEmpty());
        };
        Monitor.OnEvents = [this](TEventMonitor *, const QList<TTriggerEvent *> &L) {
            for (auto *t : L)
                Reported << t->TriggerValueString();
        };
    }
    void ScanAt(int Day, int H, int M)
    {
        Clock.SetNow(DayCount(QDate(2026, 12, Day), QTime(H, M)));
        ASSERT_TRUE(Monitor.Scheduler);
        Monitor.Scheduler->Scan();
    }
    void RegisterAt(int Day, int H, int M, int TH, int TM)
    {
        Clock.SetNow(DayCount(QDate(2026, 12, Day), QTime(H, M)));
        Monitor.WaitForTime(Node, DayCount(QDate(2026, 1, 1), QTime(TH, TM)));
    }
};
} // namespace

TEST_F(TimeTriggers, PastTimeFirstFiresTomorrow)
{
    RegisterAt(15, 9, 0, 8, 0);
    ScanAt(15, 9, 0);
    ScanAt(15, 23, 59);
    EXPECT_EQ(Fired, 0);
    ScanAt(16, 7, 59);
    EXPECT_EQ(Fired, 0);
    ScanAt(16, 8, 0);
    EXPECT_EQ(Fired, 1);
    ScanAt(16, 8, 1);
    EXPECT_EQ(Fired, 1);
}

TEST_F(TimeTriggers, FiresOncePerDay)
{
    RegisterAt(15, 7, 59, 8, 0);
    ScanAt(15, 7, 59);
    EXPECT_EQ(Fired, 0);
    ScanAt(15, 8, 0);
    EXPECT_EQ(Fired, 1);
    EXPECT_EQ(Reported, QStringList{"08:00"});
    ScanAt(15, 12, 0);
    ScanAt(15, 23, 59);
    EXPECT_EQ(Fired, 1);
    ScanAt(16, 8, 30);
    EXPECT_EQ(Fired, 2);
}

TEST_F(TimeTriggers, SchedulerLivesWhileTimeTriggersExist)
{
    RegisterAt(15, 7, 0, 8, 0);
    RegisterAt(15, 7, 0, 9, 0);
    ASSERT_TRUE(Monitor.Scheduler);
    EXPECT_EQ(Monitor.Scheduler->RegisteredEvents(), 2);
    // A handler that removes every trigger of the node while a scan fires.
    Monitor.OnEvent = [this](TEventMonitor *M, TTriggerEvent *, bool &) {
        ++Fired;
        M->DeleteEvents(Node, 0, -1);
    };
    ScanAt(15, 10, 0);
    EXPECT_EQ(Fired, 1);
    EXPECT_FALSE(Monitor.Scheduler);
    EXPECT_TRUE(Monitor.EventList.isEmpty());
}

// The main thread keeps registering and removing time triggers, all due,
// while the real scheduler thread scans and fires them. Run under the
// address sanitizer, any read of a freed trigger fails the test.
TEST(SchedulerThread, UnregisteringWhileScanningNeverExposesFreedTriggers)
{
    TFakeClock clock;
    clock.SetNow(DayCount(QDate(2026, 12, 15), QTime(12, 0)));
    TEventMonitor monitor(&clock);
    int fired = 0;
    monitor.OnEvent = [&](TEventMonitor *, TTriggerEvent *T, bool &) {
        ++fired;
        EXPECT_EQ(T->AType, etTime);
    };
    QList<TTriggerEvent *> alive;
    QElapsedTimer timer;
    timer.start();
    for (int day = 0; timer.elapsed() < 1500 || (fired == 0 && timer.elapsed() < 20000); ++day) {
        // Registered before their time, then the clock passes it: all due.
        const QDate date = QDate(2026, 12, 15).addDays(day);
        clock.SetNow(DayCount(date, QTime(12, 0)));
        for (int i = 0; i < 20; ++i)
            alive << monitor.WaitForTime(&alive, DayCount(QDate(2026, 1, 1), QTime(12, 30 + i)));
        clock.SetNow(DayCount(date, QTime(13, 0)));
        QCoreApplication::processEvents();
        while (alive.size() > 10) {
            TTriggerEvent *t = alive.takeFirst();
            monitor.DeleteEvent(t);
            delete t;
            QCoreApplication::processEvents();
        }
    }
    for (TTriggerEvent *t : std::as_const(alive)) {
        monitor.DeleteEvent(t);
        delete t;
    }
    EXPECT_FALSE(monitor.Scheduler);
    // The scheduler did fire while the triggers changed under it.
    EXPECT_GT(fired, 0);
}
