#include "keyhook/qozkey.h"

#include "keyhook/hook_port.h"
#include "keyhook/hook_state.h"
#include "keyhook/hook_thread.h"

#include <memory>
#include <mutex>

namespace bvx {

namespace {

constexpr int32_t kLibraryVersion = 18000022;

struct TLibrary {
    TLibrary() : Port(State) { ResetHookState(State); }
    ~TLibrary()
    {
        std::unique_ptr<THookThread> thread;
        {
            std::lock_guard lock(Lock);
            thread = std::move(Thread);
        }
        thread.reset();
    }

    std::recursive_mutex Lock;
    HookState State;
    TX11HookPort Port;
    std::unique_ptr<THookThread> Thread;
};

TLibrary &Lib()
{
    static TLibrary library;
    return library;
}

int32_t OneOrZero(bool on)
{
    return on ? 1 : 0;
}

int32_t TrueOrFalse(bool on)
{
    return on ? -1 : 0;
}

} // namespace

void QuitHookThread()
{
    TLibrary &lib = Lib();
    std::unique_ptr<THookThread> thread;
    {
        std::lock_guard lock(lib.Lock);
        thread = std::move(lib.Thread);
    }
    thread.reset(); // joins outside the lock: the thread takes it per event
}

void WithHookState(void (*f)(HookState &state, void *context), void *context)
{
    TLibrary &lib = Lib();
    std::lock_guard lock(lib.Lock);
    f(lib.State, context);
}

} // namespace bvx

using namespace bvx;

extern "C" {

int32_t qozkey_version(void)
{
    return kLibraryVersion;
}

uint32_t SetHook(intptr_t mainWnd)
{
    QuitHookThread();
    TLibrary &lib = Lib();
    auto thread = std::make_unique<THookThread>(lib.State, lib.Lock, lib.Port);
    {
        std::lock_guard lock(lib.Lock);
        lib.State.MainWnd = mainWnd;
    }
    uint32_t id = thread->Start();
    if (id == 0)
        return 0;
    std::lock_guard lock(lib.Lock);
    lib.Thread = std::move(thread);
    return id;
}

int32_t RemoveHook(void)
{
    TLibrary &lib = Lib();
    std::lock_guard lock(lib.Lock);
    bool hooked = lib.State.KeyboardHook != 0 && lib.State.MouseHook != 0;
    lib.State.KeyboardHook = 0;
    lib.State.MouseHook = 0;
    if (lib.Thread)
        lib.Thread->PostThreadMessage(THookThread::kReleaseGrabs, 0, 0);
    return TrueOrFalse(hooked);
}

int32_t SetHookFunctionsActive(int32_t on)
{
    TLibrary &lib = Lib();
    std::lock_guard lock(lib.Lock);
    lib.State.HookFunctionsActive = on != 0;
    return OneOrZero(lib.State.HookFunctionsActive);
}

int32_t SetAutoFirstCaps(int32_t on)
{
    TLibrary &lib = Lib();
    std::lock_guard lock(lib.Lock);
    lib.State.AutoFirstCaps = on != 0;
    return OneOrZero(lib.State.AutoFirstCaps);
}

int32_t SetAutoFixDoubleCaps(int32_t on)
{
    TLibrary &lib = Lib();
    std::lock_guard lock(lib.Lock);
    lib.State.AutoFixDoubleCaps = on != 0;
    return OneOrZero(lib.State.AutoFixDoubleCaps);
}

int32_t SetAutoFixAllCaps(int32_t on)
{
    TLibrary &lib = Lib();
    std::lock_guard lock(lib.Lock);
    lib.State.AutoFixAllCaps = on != 0;
    return OneOrZero(lib.State.AutoFixAllCaps);
}

int32_t SetAutoState(int32_t state)
{
    TLibrary &lib = Lib();
    std::lock_guard lock(lib.Lock);
    lib.State.AutoCapsState = state;
    return state;
}

int32_t BlockKeyboard(int32_t on)
{
    TLibrary &lib = Lib();
    std::lock_guard lock(lib.Lock);
    SetKeyboardBlocked(lib.State, lib.Port, on != 0);
    return TrueOrFalse(lib.State.KeyboardBlocked);
}

int32_t ResetKeyBuffer(void)
{
    TLibrary &lib = Lib();
    std::lock_guard lock(lib.Lock);
    lib.State.BufferCount = 0;
    lib.State.ReplayPending = false;
    return -1;
}

int32_t GetBlockState(void)
{
    TLibrary &lib = Lib();
    std::lock_guard lock(lib.Lock);
    return TrueOrFalse(lib.State.KeyboardBlocked);
}

int32_t GetKeysDown(uint8_t *vks, int32_t max)
{
    TLibrary &lib = Lib();
    std::lock_guard lock(lib.Lock);
    return SeenKeysDown(lib.State, vks, max);
}

uint32_t GetThreadID(void)
{
    TLibrary &lib = Lib();
    std::lock_guard lock(lib.Lock);
    return lib.Thread ? lib.Thread->ThreadId() : 0;
}

int32_t PostHookThreadMessage(uint32_t threadId, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    TLibrary &lib = Lib();
    std::lock_guard lock(lib.Lock);
    if (!lib.Thread || threadId == 0 || lib.Thread->ThreadId() != threadId ||
        msg == THookThread::kReleaseGrabs)
        return 0;
    lib.Thread->PostThreadMessage(msg, wParam, lParam);
    return 1;
}

int32_t WaitHookThreadMessages(uint32_t threadId, int32_t timeoutMs)
{
    TLibrary &lib = Lib();
    THookThread *thread = nullptr;
    {
        std::lock_guard lock(lib.Lock);
        if (!lib.Thread || threadId == 0 || lib.Thread->ThreadId() != threadId)
            return 1;
        thread = lib.Thread.get();
    }
    // Not under the lock: the thread takes it for each message. Only the
    // caller's thread ends the hook thread, so it outlives the wait.
    return OneOrZero(thread->WaitMessagesHandled(timeoutMs));
}

} // extern "C"
