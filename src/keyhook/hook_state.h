#pragma once
// The hook library's decision core: its state and what it decides for each
// key and mouse event. It knows no display; everything it needs from outside
// (clock, messages, translation, synthesized input) goes through THookPort.

#include <cstdint>

namespace bvx {

// One key event as the observer saw it.
struct THookKeyEvent {
    uint32_t VK = 0;
    uint32_t Scan = 0;
    bool Down = false;
    bool Injected = false;
    uint32_t Tag = 0;
    // The event is held by a grab, so it can still be kept from the target.
    bool Swallowable = true;
    uint64_t Time = 0; // monotonic milliseconds
    bool Extended = false;
};

class THookPort {
public:
    virtual ~THookPort() = default;
    virtual uint64_t TickCount() = 0;
    virtual void Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;
    virtual intptr_t Send(uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;
    // Characters of a key-down against a key state: >0 code units (at most
    // 2), 0 none, <0 a dead key.
    virtual int ToUnicode(uint32_t vk, uint32_t scan, const uint8_t *keyState,
                          char16_t out[2]) = 0;
    // Caps Lock is on at the display.
    virtual bool CapsLockToggled() = 0;
    virtual void SendKeyList(const uint16_t *keys, int count, bool down, uint32_t extraInfo) = 0;
    virtual void SendUnicodeChar(char16_t ch, uint32_t extraInfo) = 0;
    virtual void SendCharsAsKeys(const char16_t *text, int count, uint32_t extraInfo) = 0;
    // Typing was blocked or released (before a replay starts).
    virtual void KeyboardBlockChanged(bool blocked) = 0;
};

struct THeldKey {
    uint16_t Key = 0;
    uint64_t Time = 0;
};

struct HookState {
    intptr_t MainWnd = 0;
    uintptr_t KeyboardHook = 0;
    uintptr_t MouseHook = 0;
    bool HookFunctionsActive = true;
    bool HookPaused = false;
    bool BlockInjected = false;
    bool IgnoreCaps = false;
    bool KeyboardBlocked = false;
    bool BlockEnter = true;
    bool AutoFirstCaps = false;
    bool AutoFixDoubleCaps = false;
    bool AutoFixAllCaps = false;
    bool HotkeysEnabled = false;
    uint8_t HotkeyTable[65536] = {};
    int16_t BufferCount = 0;
    char16_t Buffer[16] = {};
    // Per buffered character: for one of a key that got past the grab (it
    // reached the target while the grab was lifted for our own input) the
    // key parameter of its report with kPassedKey, 0 for one the grab held back.
    uint16_t BufferPassed[16] = {};
    uint8_t SnapshotKeyState[256] = {};
    bool ReplayPending = false;
    uint8_t KeyState[256] = {};
    // Keys down as the events seen show them, whoever sent them and whatever
    // became of them (swallowed, blocked or passed).
    bool SeenDown[256] = {};

    // Not touched by ResetHookState.
    uint16_t DeadKey = 0;
    uint32_t DeadScan = 0;
    bool DeadShift = false;
    bool DeadAltGr = false;
    THeldKey HeldKeys[4];
    int32_t AutoCapsState = 0;
    char16_t AutoCapsSaved = 0;
};

constexpr int kBlockedBufferSize = 16;
constexpr uint16_t kPassedKey = 0x8000;
constexpr uint64_t kStuckKeyMs = 3000;

void ResetHookState(HookState &s);

// Modifier flags 0x02 Shift, 0x04 Alt, 0x08 Ctrl, 0x10 Windows key.
uint8_t GetModifierFlags(const HookState &s);
// Hotkey code of a key with modifier flags.
uint16_t HotkeyIndex(uint32_t virtualKey, uint8_t flags);
// Modifier bits of WM_HOOKMODIFIERS (the high byte of a hotkey code).
uint8_t ModifierBits(const HookState &s);
bool IsShiftDown(const HookState &s);
bool IsCtrlDown(const HookState &s);
bool IsAltDown(const HookState &s);
bool IsWinDown(const HookState &s);

// The keys SeenDown holds, Caps Lock and Num Lock aside, into vks (at most
// max of them); their number.
int SeenKeysDown(const HookState &s, uint8_t *vks, int max);
// The whole handling of one key event; true: swallow it.
bool KeyboardHookProc(HookState &s, THookPort &port, const THookKeyEvent &ev);
// The key decision for events that are neither own, pass-through nor Escape.
bool HandleKeyEvent(HookState &s, THookPort &port, const THookKeyEvent &ev);
void UpdateKeyState(HookState &s, THookPort &port, uint32_t key, bool down, uint8_t *table,
                    bool report, uint64_t now);
void CheckStuckKeys(HookState &s, THookPort &port, uint64_t now);
void TrackKeyDown(HookState &s, THookPort &port, uint16_t key, uint64_t now);
void TrackKeyUp(HookState &s, uint16_t key);
void RefreshHeldKeyTimes(HookState &s, uint64_t now);
void SetKeyboardBlocked(HookState &s, THookPort &port, bool on);
// passedKey: the key parameter when the key got past the grab, else 0.
void BufferBlockedKeys(HookState &s, const char16_t *chars, int count, uint16_t passedKey = 0);
// Reports the buffered characters of keys that got past the grab (they are in
// the target already), then types the held ones again until the main window
// finds an abbreviation complete; the rest stay buffered.
void FlushBlockedKeys(HookState &s, THookPort &port);
// May change ch; true: swallow the key. Swallowable false: the key already
// reached the target, so a correction first erases it.
bool AutoCapsProcessChar(HookState &s, THookPort &port, char16_t &ch, bool swallowable);
// A button event (1 left, 2 right, 4 middle; msg the mouse message); true:
// swallow it.
bool MouseHookProc(HookState &s, THookPort &port, uint32_t button, uint32_t msg, int x, int y);
// A thread message to the hook thread. Returns false for WM_QUIT.
bool HandleThreadMessage(HookState &s, THookPort &port, uint32_t msg, uintptr_t wParam,
                         intptr_t lParam);

} // namespace bvx
