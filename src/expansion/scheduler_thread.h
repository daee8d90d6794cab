#pragma once
// Worker that fires time triggers: wakes every 100 ms or when signalled,
// scans the registered time triggers and fires the due ones through blocking
// calls onto the main thread.
//
// The list of time triggers is shared with the main thread under one lock:
// registering and unregistering change it at once, so a trigger the main
// thread has unregistered (and may free) is never read by the scan again.
// Triggers found due are handed to the main thread one at a time, and an
// unregistered trigger is dropped from that hand-over as well.

#include "expansion/trigger_clock.h"

#include <QList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QThread;

namespace bvx
{

class TEventMonitor;
class TTimeEvent;
class TTriggerEvent;

class TSchedulerThread
{
public:
    static constexpr int WakeInterval = 100; // ms

    // RunThread false makes a scheduler without a thread whose Scan() the
    // owner calls itself (tests with a fake clock).
    TSchedulerThread(TEventMonitor &Owner, TTriggerClock &Clock, bool RunThread = true);
    ~TSchedulerThread();
    TSchedulerThread(const TSchedulerThread &) = delete;
    TSchedulerThread &operator=(const TSchedulerThread &) = delete;

    // Main thread only.
    void RegisterEvent(TTimeEvent *Event);
    void UnRegisterEvent(TTimeEvent *Event);
    int RegisteredEvents() const { return fRegisteredEvents; }
    bool Contains(const TTimeEvent *Event) const;
    // Stops the thread and waits for it.
    void Terminate();

    // One pass: fires every due trigger, then reports the fired ones.
    void Scan();

private:
    struct TShared {
        std::mutex Lock;
        std::condition_variable Wake;
        bool Signalled = false;
        bool Terminated = false;
        std::vector<TTimeEvent *> EventList;
        std::deque<std::pair<TTimeEvent *, double>> FireQueue;
        QList<TTriggerEvent *> FireList;
    };

    void Execute();
    // Runs F on the main thread and waits; false when the scheduler was
    // terminated meanwhile (F then may not have run).
    static bool Synchronize(const std::shared_ptr<TShared> &S, bool Threaded, QThread *MainThread,
                            const std::function<void()> &F);
    static void FireNext(const std::shared_ptr<TShared> &S, TEventMonitor &Owner);
    static void NotifyPending(const std::shared_ptr<TShared> &S, TEventMonitor &Owner);

    TEventMonitor &fOwner;
    TTriggerClock &fClock;
    int fRegisteredEvents = 0;
    std::shared_ptr<TShared> fShared;
    QThread *fMainThread;
    std::thread fThread;
};

// Milliseconds since midnight and the day of a day count.
int64_t TriggerTimeOfDayMs(double Value);
int64_t TriggerDay(double Value);

} // namespace bvx
