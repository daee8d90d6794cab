#pragma once
// Base of the program's worker threads.
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

namespace bvx {

class TThreadEx
{
public:
    TThreadEx() = default;
    // Asks the thread to stop and waits for it. Subclasses whose Execute uses
    // their own members call Terminate() and WaitFor() in their destructor.
    virtual ~TThreadEx();

    TThreadEx(const TThreadEx &) = delete;
    TThreadEx &operator=(const TThreadEx &) = delete;

    void Start();
    void Terminate();
    bool Terminated() const { return fStop.stop_requested(); }
    void WaitFor();
    std::stop_token StopToken() const { return fStop.get_token(); }

protected:
    virtual void Execute() = 0;

private:
    friend void SleepUnlessTerminated(TThreadEx &Thread, int Count);

    std::stop_source fStop;
    std::mutex fSleepLock;
    std::condition_variable_any fWake;
    std::jthread fThread;
};

// Sleeps Count milliseconds; returns at once when the thread is asked to stop.
void SleepUnlessTerminated(TThreadEx &Thread, int Count);

} // namespace bvx
