#pragma once
// Exports of the keyboard-hook library. Switch setters return 1 or 0;
// BlockKeyboard, GetBlockState, ResetKeyBuffer and RemoveHook return -1 for
// true and 0 for false.

#include <cstdint>

extern "C" {

// File version of the library as one number (major, minor, release in
// three-digit groups).
int32_t qozkey_version(void);

// Stores the main window (a hook-window handle) and starts the hook thread;
// returns its id at once, 0 when the thread could not be created. The main
// window gets WM_HOOKREADY or WM_HOOKFAILED later.
uint32_t SetHook(intptr_t mainWnd);
int32_t RemoveHook(void);
int32_t SetHookFunctionsActive(int32_t on);
int32_t SetAutoFirstCaps(int32_t on);
int32_t SetAutoFixDoubleCaps(int32_t on);
int32_t SetAutoFixAllCaps(int32_t on);
int32_t SetAutoState(int32_t state);
int32_t BlockKeyboard(int32_t on);
int32_t ResetKeyBuffer(void);
int32_t GetBlockState(void);
// Keys the hook has seen pressed and not yet released (lock keys aside):
// their number; the first max of their virtual keys go to vks.
int32_t GetKeysDown(uint8_t *vks, int32_t max);
uint32_t GetThreadID(void);

// Queues a thread message for the hook thread with that id (in-process only);
// 1 when queued, 0 when no such thread runs.
int32_t PostHookThreadMessage(uint32_t threadId, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// Waits until the hook thread with that id has acted on the messages queued
// so far (its grabs are in force at the display), at most timeoutMs; 0 when
// the time ran out. Called on the thread that sets and removes the hook.
int32_t WaitHookThreadMessages(uint32_t threadId, int32_t timeoutMs);
}

namespace bvx {

struct HookState;

// Ends the hook thread (as WM_QUIT does) and waits for it.
void QuitHookThread();
// Runs f with the library's state locked (inspection by tests and tools).
void WithHookState(void (*f)(HookState &state, void *context), void *context);

} // namespace bvx
