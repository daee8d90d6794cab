/*
 * Drives TNetworkEvents with a change source and a domain check that the tests control. Change()
 * calls the callback handed over by Start, the watcher then runs the check on a worker thread, and
 * TGatedCheck blocks it there until Release supplies an answer. The main thread has to keep
 * handling events meanwhile, which is why the waits go through WaitWithEvents. The last test uses
 * the system's own source instead.
 */
#include "ui/network_watcher.h"

#include "support/wait_events.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

using namespace bvx;

namespace
{

// Reachability changes raised by the test.
class TTestSource : public TNetworkChangeSource
{
public:
    // With Available false, Subscribe refuses and leaves the counter and callback untouched, like
    // a system without change notices.
    explicit TTestSource(bool Available = true) : fAvailable(Available) {}
    bool Subscribe(std::function<void()> Changed) override
    {
        if (!fAvailable)
            return false;
        ++Subscriptions;
        fChanged = std::move(Changed);
        return true;
    }
    void Unsubscribe() override
    {
        ++Unsubscriptions;
        fChanged = nullptr;
    }
    void Change()
    {
        // Empty before Subscribe and after Unsubscribe; calling an empty std::function would
        // throw.
        if (fChanged)
            fChanged();
    }
    int Subscriptions = 0;
    int Unsubscriptions = 0;

private:
    bool fAvailable;
    std::function<void()> fChanged;
};

// A check the test answers: each call waits until the test releases it with
// a result or a failure. Its state outlives the test, as a worker thread may
// still be leaving the check.
class TGatedCheck
{
    struct TState {
        std::mutex Lock;
        std::condition_variable Wake;
        bool Released = false, Result = false, Fail = false;
        // Atomic because the test thread reads it through Calls() without taking the lock.
        std::atomic<int> Calls{0};
    };

public:
    TNetworkEvents::TDomainCheck Function()
    {
        return [s = fState] {
            std::unique_lock lock(s->Lock);
            // Counted before the wait, so a test can tell that the check has begun while it is
            // still blocked. The wait gives up the lock, which lets Release take it.
            ++s->Calls;
            s->Wake.wait(lock, [&] { return s->Released; });
            // Uses up the answer, so the next call has to wait for its own Release.
            s->Released = false;
            if (s->Fail)
                throw std::runtime_error("no network list");
            return s->Result;
        };
    }
    void Release(bool Result, bool Fail = false)
    {
        std::lock_guard lock(fState->Lock);
        // All three are set under the lock, so the check never sees half an answer. If no check is
        // waiting yet, Released stays set and the next one passes at once.
        fState->Result = Result, fState->Fail = Fail, fState->Released = true;
        fState->Wake.notify_all();
    }
    int Calls() const { return fState->Calls; }

private:
    std::shared_ptr<TState> fState = std::make_shared<TState>();
};

class NetworkWatcher : public ::testing::Test
{
protected:
    NetworkWatcher()
    {
        auto source = std::make_unique<TTestSource>();
        // Kept as a plain pointer because ownership moves into the watcher on the next line; it
        // must not be used once Watcher is reset.
        Source = source.get();
        Watcher = std::make_unique<TNetworkEvents>(std::move(source), Check.Function());
        Watcher->SetSettleDelay(0);
        Watcher->OnDomainAuthChanged = [this](TNetworkEvents *Sender, bool State) {
            EXPECT_EQ(Sender, Watcher.get());
            Events << State;
        };
    }
    // One change, answered with Result; waits until the check is over.
    void ChangeAnswered(bool Result, bool Fail = false)
    {
        // Read before the change, so that the wait recognises the new check and not an earlier
        // one.
        const int calls = Check.Calls();
        Source->Change();
        ASSERT_TRUE(test::WaitWithEvents([&] { return Check.Calls() > calls; }));
        Check.Release(Result, Fail);
        ASSERT_TRUE(test::WaitWithEvents([&] { return !Watcher->UpdateRunning(); }));
    }

    TGatedCheck Check;
    TTestSource *Source = nullptr;
    std::unique_ptr<TNetworkEvents> Watcher;
    QList<bool> Events;
};

} // namespace

TEST_F(NetworkWatcher, StartSubscribesOnceAndStopUnsubscribes)
{
    EXPECT_FALSE(Watcher->Subscribed());
    Watcher->Start();
    // A second Start must not subscribe again, and a second Stop below must not unsubscribe again.
    Watcher->Start();
    EXPECT_TRUE(Watcher->Subscribed());
    EXPECT_EQ(Source->Subscriptions, 1);
    EXPECT_FALSE(Watcher->IsDomainAuthenticated());
    Watcher->Stop();
    EXPECT_FALSE(Watcher->Subscribed());
    EXPECT_EQ(Source->Unsubscriptions, 1);
    Watcher->Stop();
    EXPECT_EQ(Source->Unsubscriptions, 1);

    // No change notices on the system: no subscription.
    TNetworkEvents none(std::make_unique<TTestSource>(false), [] { return true; });
    none.Start();
    EXPECT_FALSE(none.Subscribed());
}

TEST_F(NetworkWatcher, ChangedStatesAreRaisedOnTheMainThread)
{
    Watcher->Start();
    // The steps build on each other, so their order matters. A repeated state and a failing check
    // raise nothing and keep the last state, so five checks give just two events, true and then
    // false.
    struct TStep {
        const char *Name;
        bool Result;
        bool Fail;
        QList<bool> Events; // all raised so far
    } steps[] = {
        {"equal to the start state", false, false, {}},
        {"domain reached", true, false, {true}},
        {"still reached", true, false, {true}},
        {"failing check", false, true, {true}},
        {"domain lost", false, false, {true, false}},
    };
    for (const TStep &s : steps) {
        SCOPED_TRACE(s.Name);
        ChangeAnswered(s.Result, s.Fail);
        QCoreApplication::processEvents();
        EXPECT_EQ(Events, s.Events);
        EXPECT_EQ(Watcher->IsDomainAuthenticated(), s.Events.isEmpty() ? false : s.Events.back());
    }
}

TEST_F(NetworkWatcher, ChangesDuringACheckStartNoSecondOne)
{
    Watcher->Start();
    Source->Change();
    ASSERT_TRUE(test::WaitWithEvents([&] { return Check.Calls() == 1; }));
    // Both changes arrive while the first check is blocked. They are not queued either: the count
    // is still 1 after that check has ended.
    Source->Change();
    Source->Change();
    EXPECT_TRUE(Watcher->UpdateRunning());
    Check.Release(true);
    ASSERT_TRUE(test::WaitWithEvents([&] { return !Watcher->UpdateRunning(); }));
    EXPECT_EQ(Check.Calls(), 1);
    EXPECT_EQ(Events, QList<bool>{true});
    // Once it is over, the next change checks again.
    ChangeAnswered(false);
    EXPECT_EQ(Check.Calls(), 2);
}

TEST_F(NetworkWatcher, AWatcherGoneDuringACheckHearsNothing)
{
    Watcher->Start();
    Source->Change();
    ASSERT_TRUE(test::WaitWithEvents([&] { return Check.Calls() == 1; }));
    // The check is still blocked here, so destroying the watcher must not wait for it; otherwise
    // this line would hang, as Release comes after it.
    Watcher.reset();
    Check.Release(true);
    // Gives a late result the chance to arrive before the list is found empty.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(Events.isEmpty());
}

TEST(NetworkWatcherSystem, TheSystemSourceSubscribesWhereABackendLoads)
{
    // The installed network information plug-ins (network manager, GLib)
    // let the system's source subscribe; a change notice is then optional.
    TNetworkEvents watcher(nullptr, [] { return false; });
    // A null source makes the watcher use the system's own.
    watcher.Start();
    EXPECT_TRUE(watcher.Subscribed());
    watcher.Stop();
    EXPECT_FALSE(watcher.Subscribed());
}
