#pragma once
// The hook thread: observes the X display's keys and buttons, runs the
// decision core on each, keeps the passive grabs in line with the hotkey
// table and the switches, and takes thread messages from an in-process
// queue. It polls its X connections and the queue's eventfd only.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace bvx {

struct HookState;
class TX11HookPort;

class THookThread {
public:
    THookThread(HookState &state, std::recursive_mutex &lock, TX11HookPort &port);
    ~THookThread();
    THookThread(const THookThread &) = delete;
    THookThread &operator=(const THookThread &) = delete;

    // Starts the thread; its id, 0 when it could not be started.
    uint32_t Start();
    uint32_t ThreadId() const { return fThreadId; }
    void PostThreadMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam);
    // Waits until the thread has acted on every message posted before the
    // call (grabs included), at most TimeoutMs; false when the time ran out.
    bool WaitMessagesHandled(int TimeoutMs);
    // Posts WM_QUIT and waits for the thread to end.
    void Stop();

    // Drops every grab (the hooks were removed).
    static constexpr uint32_t kReleaseGrabs = 0xFFFF0001;

private:
    struct TMessage {
        uint32_t Msg;
        uintptr_t WParam;
        intptr_t LParam;
    };
    class TRun;

    void Run();

    HookState &fState;
    std::recursive_mutex &fLock;
    TX11HookPort &fPort;
    std::thread fThread;
    uint32_t fThreadId = 0;
    int fEventFd = -1;
    std::mutex fQueueMutex;
    std::deque<TMessage> fQueue;
    // Messages posted and acted on, under fQueueMutex.
    uint64_t fPosted = 0, fHandled = 0;
    bool fEnded = false;
    std::condition_variable fHandledChanged;
};

} // namespace bvx
