#include "expansion/scheduler_thread.h"

#include "expansion/event_monitor.h"
#include "expansion/trigger_events.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace bvx
{

int64_t TriggerTimeOfDayMs(double Value)
{
    const double frac = Value - std::floor(Value);
    return std::min<int64_t>(std::llround(frac * 86400000.0), 86400000 - 1);
}

int64_t TriggerDay(double Value)
{
    return int64_t(std::floor(Value));
}

TSchedulerThread::TSchedulerThread(TEventMonitor &Owner, TTriggerClock &Clock, bool RunThread)
    : fOwner(Owner), fClock(Clock), fShared(std::make_shared<TShared>()),
      fMainThread(QThread::currentThread())
{
    if (RunThread)
        fThread = std::thread([this] { Execute(); });
}

TSchedulerThread::~TSchedulerThread()
{
    Terminate();
}

void TSchedulerThread::Terminate()
{
    {
        std::lock_guard<std::mutex> lock(fShared->Lock);
        fShared->Terminated = true;
    }
    fShared->Wake.notify_all();
    if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id())
        fThread.join();
}

void TSchedulerThread::RegisterEvent(TTimeEvent *Event)
{
    ++fRegisteredEvents;
    {
        std::lock_guard<std::mutex> lock(fShared->Lock);
        // A time already past today first fires tomorrow.
        const double now = fClock.Now();
        if (TriggerTimeOfDayMs(now) >= TriggerTimeOfDayMs(Event->AValue))
            Event->LastFired = now;
        if (std::find(fShared->EventList.begin(), fShared->EventList.end(), Event) ==
            fShared->EventList.end())
            fShared->EventList.push_back(Event);
        fShared->Signalled = true;
    }
    fShared->Wake.notify_all();
}

void TSchedulerThread::UnRegisterEvent(TTimeEvent *Event)
{
    --fRegisteredEvents;
    {
        std::lock_guard<std::mutex> lock(fShared->Lock);
        auto &list = fShared->EventList;
        list.erase(std::remove(list.begin(), list.end(), Event), list.end());
        auto &queue = fShared->FireQueue;
        queue.erase(std::remove_if(queue.begin(), queue.end(),
                                   [Event](const auto &p) { return p.first == Event; }),
                    queue.end());
        fShared->FireList.removeAll(Event);
        fShared->Signalled = true;
    }
    fShared->Wake.notify_all();
}

bool TSchedulerThread::Contains(const TTimeEvent *Event) const
{
    std::lock_guard<std::mutex> lock(fShared->Lock);
    return std::find(fShared->EventList.begin(), fShared->EventList.end(), Event) !=
           fShared->EventList.end();
}

void TSchedulerThread::Execute()
{
    const std::shared_ptr<TShared> s = fShared;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(s->Lock);
            s->Wake.wait_for(lock, std::chrono::milliseconds(WakeInterval),
                             [&] { return s->Signalled || s->Terminated; });
            if (s->Terminated)
                return;
            s->Signalled = false;
        }
        Scan();
    }
}

bool TSchedulerThread::Synchronize(const std::shared_ptr<TShared> &s, bool Threaded,
                                   QThread *MainThread, const std::function<void()> &F)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!Threaded || QThread::currentThread() == MainThread || !app) {
        {
            std::lock_guard<std::mutex> l(s->Lock);
            if (s->Terminated)
                return false;
        }
        F();
        return true;
    }
    auto done = std::make_shared<bool>(false);
    std::unique_lock<std::mutex> lock(s->Lock);
    if (s->Terminated)
        return false;
    QMetaObject::invokeMethod(
        app,
        [s, F, done] {
            {
                std::lock_guard<std::mutex> l(s->Lock);
                if (s->Terminated)
                    return;
            }
            F();
            {
                std::lock_guard<std::mutex> l(s->Lock);
                *done = true;
            }
            s->Wake.notify_all();
        },
        Qt::QueuedConnection);
    s->Wake.wait(lock, [&] { return *done || s->Terminated; });
    return *done;
}

// On the main thread. Takes the next due trigger (still registered, since
// unregistering removes it from the queue) and fires it. The handlers may
// unregister triggers and even free the scheduler: nothing of the scheduler
// object is used after the call.
void TSchedulerThread::FireNext(const std::shared_ptr<TShared> &S, TEventMonitor &Owner)
{
    TTimeEvent *event;
    double when;
    {
        std::lock_guard<std::mutex> lock(S->Lock);
        if (S->FireQueue.empty())
            return;
        event = S->FireQueue.front().first;
        when = S->FireQueue.front().second;
        S->FireQueue.pop_front();
        S->FireList.append(event);
    }
    event->ExecValue = TriggerLongTimeText(when);
    Owner.FireTrigger(event, -1);
}

void TSchedulerThread::NotifyPending(const std::shared_ptr<TShared> &S, TEventMonitor &Owner)
{
    QList<TTriggerEvent *> fired;
    {
        std::lock_guard<std::mutex> lock(S->Lock);
        fired.swap(S->FireList);
    }
    Owner.NotifyFired(fired);
}

// Only locals are used once the first call to the main thread is made: the
// handlers there may free this scheduler.
void TSchedulerThread::Scan()
{
    const std::shared_ptr<TShared> s = fShared;
    TEventMonitor &owner = fOwner;
    const bool threaded = fThread.joinable();
    QThread *mainThread = fMainThread;
    size_t due = 0;
    {
        std::lock_guard<std::mutex> lock(s->Lock);
        s->FireList.clear();
        const double now = fClock.Now();
        const int64_t nowMs = TriggerTimeOfDayMs(now);
        const int64_t today = TriggerDay(now);
        for (TTimeEvent *e : s->EventList) {
            if (e->AType != etTime)
                continue;
            if (nowMs < TriggerTimeOfDayMs(e->AValue))
                continue;
            if (TriggerDay(e->LastFired) == today)
                continue;
            e->LastFired = now;
            s->FireQueue.emplace_back(e, now);
        }
        due = s->FireQueue.size();
    }
    for (size_t i = 0; i < due; ++i) {
        if (!Synchronize(s, threaded, mainThread, [s, &owner] { FireNext(s, owner); }))
            return;
    }
    bool any;
    {
        std::lock_guard<std::mutex> lock(s->Lock);
        any = !s->FireList.isEmpty();
    }
    if (any)
        Synchronize(s, threaded, mainThread, [s, &owner] { NotifyPending(s, owner); });
}

} // namespace bvx
