#include "keyhook/hook_state.h"

#include "keyhook/hook_messages.h"
#include "keyhook/own_input_tag.h"
#include "platform/x11/virtual_keys.h"

#include <cstring>

namespace bvx {

namespace {

bool Down(const uint8_t *table, uint16_t vk)
{
    return (table[vk] & 0x80) != 0;
}

uintptr_t KeyDownBit(bool down)
{
    return down ? 0x10000 : 0;
}

} // namespace

void ResetHookState(HookState &s)
{
    s.MainWnd = 0;
    s.KeyboardHook = 0;
    s.MouseHook = 0;
    s.HookFunctionsActive = true;
    s.HookPaused = false;
    s.BlockInjected = false;
    s.IgnoreCaps = false;
    s.KeyboardBlocked = false;
    s.BlockEnter = true;
    s.AutoFirstCaps = false;
    s.AutoFixDoubleCaps = false;
    s.AutoFixAllCaps = false;
    s.HotkeysEnabled = false;
    std::memset(s.HotkeyTable, 0, sizeof s.HotkeyTable);
    s.BufferCount = 0;
    s.ReplayPending = false;
    std::memset(s.KeyState, 0, sizeof s.KeyState);
    std::memset(s.SeenDown, 0, sizeof s.SeenDown);
}

int SeenKeysDown(const HookState &s, uint8_t *vks, int max)
{
    int n = 0;
    for (int vk = 0; vk < 256; ++vk)
        if (s.SeenDown[vk] && vk != VK_CAPITAL && vk != VK_NUMLOCK) {
            if (vks && n < max)
                vks[n] = static_cast<uint8_t>(vk);
            ++n;
        }
    return n;
}

bool IsShiftDown(const HookState &s)
{
    return Down(s.KeyState, VK_SHIFT) || Down(s.KeyState, VK_LSHIFT) ||
           Down(s.KeyState, VK_RSHIFT);
}

bool IsCtrlDown(const HookState &s)
{
    return Down(s.KeyState, VK_CONTROL) || Down(s.KeyState, VK_LCONTROL) ||
           Down(s.KeyState, VK_RCONTROL);
}

bool IsAltDown(const HookState &s)
{
    return Down(s.KeyState, VK_MENU) || Down(s.KeyState, VK_LMENU) ||
           Down(s.KeyState, VK_RMENU);
}

bool IsWinDown(const HookState &s)
{
    return Down(s.KeyState, VK_LWIN) || Down(s.KeyState, VK_RWIN);
}

uint8_t GetModifierFlags(const HookState &s)
{
    uint8_t f = 0;
    if (IsShiftDown(s))
        f |= 0x02;
    if (IsAltDown(s))
        f |= 0x04;
    if (IsCtrlDown(s))
        f |= 0x08;
    if (IsWinDown(s))
        f |= 0x10;
    return f;
}

uint16_t HotkeyIndex(uint32_t virtualKey, uint8_t flags)
{
    uint16_t code = static_cast<uint16_t>(virtualKey & 0xFF);
    if (flags & 0x02)
        code |= 0x200;
    if (flags & 0x08)
        code |= 0x400;
    if (flags & 0x04)
        code |= 0x800;
    if (flags & 0x10)
        code |= 0x1000;
    return code;
}

uint8_t ModifierBits(const HookState &s)
{
    return static_cast<uint8_t>(HotkeyIndex(0, GetModifierFlags(s)) >> 8);
}

void TrackKeyDown(HookState &s, THookPort &port, uint16_t key, uint64_t now)
{
    int slot = -1;
    for (int i = 0; i < 4; ++i)
        if (s.HeldKeys[i].Key == key) {
            slot = i;
            break;
        }
    if (slot < 0)
        for (int i = 3; i >= 0; --i)
            if (s.HeldKeys[i].Key == 0) {
                slot = i;
                break;
            }
    if (slot < 0) {
        port.Post(WM_HOOKINFO, HookInfoHeldTableFull, key);
        return;
    }
    s.HeldKeys[slot] = {key, now};
}

void TrackKeyUp(HookState &s, uint16_t key)
{
    for (auto &h : s.HeldKeys)
        if (h.Key == key) {
            h = {};
            return;
        }
}

void RefreshHeldKeyTimes(HookState &s, uint64_t now)
{
    for (auto &h : s.HeldKeys)
        if (h.Key != 0)
            h.Time = now;
}

void CheckStuckKeys(HookState &s, THookPort &port, uint64_t now)
{
    for (auto &h : s.HeldKeys) {
        if (h.Key != 0 && now > h.Time && now - h.Time > kStuckKeyMs) {
            uint16_t key = h.Key;
            port.Post(WM_HOOKINFO, HookInfoStuckKey, key);
            UpdateKeyState(s, port, key, false, s.KeyState, true, now);
            TrackKeyUp(s, key); // also when typing is blocked, so it is not reported again
        }
    }
}

void UpdateKeyState(HookState &s, THookPort &port, uint32_t key, bool down, uint8_t *table,
                    bool report, uint64_t now)
{
    if (key >= 256) {
        port.Post(WM_HOOKINFO, HookInfoOutOfRange, 0);
        return;
    }
    if (key == VK_CAPITAL || key == VK_NUMLOCK) {
        port.Post(WM_HOOKINFO, HookInfoLockKey, key + KeyDownBit(down));
        if (down)
            return;
        table[key] = (table[key] & 1) ? 0 : 1;
        port.Post(WM_HOOKINFO, HookInfoLockToggled, table[key] & 1);
        return;
    }
    table[key] = down ? 0x80 : 0;
    auto sided = [&](uint16_t left, uint16_t right, uint16_t generic) {
        if (key == left || key == right) {
            if (down)
                table[generic] = 0x80;
            else
                table[generic] = table[key == left ? right : left];
        }
    };
    sided(VK_LSHIFT, VK_RSHIFT, VK_SHIFT);
    sided(VK_LCONTROL, VK_RCONTROL, VK_CONTROL);
    sided(VK_LMENU, VK_RMENU, VK_MENU);
    if (!s.KeyboardBlocked) {
        if (down)
            TrackKeyDown(s, port, static_cast<uint16_t>(key), now);
        else
            TrackKeyUp(s, static_cast<uint16_t>(key));
    }
    if (report && IsModifierKey(static_cast<uint16_t>(key)))
        port.Post(WM_HOOKMODIFIERS, key, ModifierBits(s));
}

void BufferBlockedKeys(HookState &s, const char16_t *chars, int count, uint16_t passedKey)
{
    for (int i = 0; i < count && s.BufferCount < kBlockedBufferSize; ++i) {
        s.BufferPassed[s.BufferCount] = passedKey;
        s.Buffer[s.BufferCount++] = chars[i];
    }
}

void SetKeyboardBlocked(HookState &s, THookPort &port, bool on)
{
    if (on == s.KeyboardBlocked)
        return;
    if (on) {
        std::memcpy(s.SnapshotKeyState, s.KeyState, sizeof s.KeyState);
        s.ReplayPending = true;
    }
    s.KeyboardBlocked = on;
    port.KeyboardBlockChanged(on);
    port.Post(WM_HOOKBLOCKSTATE, on ? 1 : 0, static_cast<intptr_t>(port.TickCount()));
    // A modifier the user pressed or let go while typing was blocked went to
    // the copy only: the keys typed from now on have the copy's modifiers (a
    // Windows key let go during an output would else keep every later key
    // from giving characters).
    if (!on) {
        const uint64_t now = port.TickCount();
        for (uint16_t vk = 0; vk < 256; ++vk) {
            if (!IsModifierKey(vk) || vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU)
                continue;
            const bool down = (s.SnapshotKeyState[vk] & 0x80) != 0;
            if (down != ((s.KeyState[vk] & 0x80) != 0))
                UpdateKeyState(s, port, vk, down, s.KeyState, true, now);
        }
    }
    if (!on && s.ReplayPending) {
        s.ReplayPending = false;
        FlushBlockedKeys(s, port);
    }
}

void FlushBlockedKeys(HookState &s, THookPort &port)
{
    port.Send(WM_HOOKFLUSHBUFFER, static_cast<uintptr_t>(s.BufferCount), 0);
    int count = 0;
    bool found = false;
    for (int i = 0; i < s.BufferCount; ++i) {
        if (s.BufferPassed[i]) {
            found = port.Send(WM_HOOKCHECKCHAR, s.Buffer[i], 0) > 0 || found;
            port.Post(WM_HOOKCHAR, s.Buffer[i], s.BufferPassed[i] & ~kPassedKey);
        } else {
            s.Buffer[count++] = s.Buffer[i];
        }
        s.BufferPassed[i] = 0;
    }
    s.BufferCount = static_cast<int16_t>(count);
    if (found) // the held keys wait for the output that abbreviation starts
        return;
    for (int i = 0; i < count; ++i) {
        char16_t ch = s.Buffer[i];
        intptr_t answer = port.Send(WM_HOOKCHECKCHAR, ch, 0);
        port.SendCharsAsKeys(&ch, 1, 0);
        if (answer > 0) {
            int rest = count - i - 1;
            std::memmove(s.Buffer, s.Buffer + i + 1, rest * sizeof(char16_t));
            s.BufferCount = static_cast<int16_t>(rest);
            return;
        }
    }
    s.BufferCount = 0;
}

bool HandleKeyEvent(HookState &s, THookPort &port, const THookKeyEvent &ev)
{
    CheckStuckKeys(s, port, ev.Time);
    if (s.HookPaused || !s.HookFunctionsActive)
        return false;
    if (ev.VK >= 256 || ev.Scan >= 65536) {
        port.Post(WM_HOOKINFO, HookInfoOutOfRange, 0);
        return false;
    }
    const uint32_t vk = ev.VK;
    if (ev.Injected && s.BlockInjected) {
        port.Post(WM_HOOKINFO, HookInfoInjectedSwallowed, 0);
        return true;
    }
    port.Post(ev.Down ? WM_HOOKKEYDOWN : WM_HOOKKEYUP, vk, ev.Injected ? 1 : 0);

    bool capsSuppress = s.IgnoreCaps && vk == VK_CAPITAL && !(s.KeyState[VK_CAPITAL] & 1) &&
                        !port.CapsLockToggled();
    bool hotkey = s.HotkeysEnabled && vk != VK_NONE &&
                  s.HotkeyTable[HotkeyIndex(vk, GetModifierFlags(s))] != 0;
    bool capsEntry = s.HotkeysEnabled && vk == VK_CAPITAL && s.HotkeyTable[VK_CAPITAL] != 0;
    if (s.KeyboardBlocked || hotkey || capsEntry || capsSuppress) {
        port.Post(WM_HOOKINFO, HookInfoSwallowed, vk + KeyDownBit(ev.Down));
        if (vk == VK_CAPITAL && ev.Down && s.IgnoreCaps)
            port.Post(WM_HOOKCAPSLOCK, VK_CAPITAL, s.KeyState[VK_CAPITAL] & 1);
        if (!s.KeyboardBlocked)
            return true;
        if (IsModifierKey(static_cast<uint16_t>(vk)))
            UpdateKeyState(s, port, vk, ev.Down, s.SnapshotKeyState, false, ev.Time);
        else
            port.Post(WM_HOOKINFO, HookInfoBlockedKey, vk);
        // A key that got past the grab (typed while our own input had it
        // lifted) already reached the target: typing it again would double
        // it, so it is only reported at the release.
        if (ev.Down) {
            char16_t chars[2];
            int n = port.ToUnicode(vk, ev.Scan, s.SnapshotKeyState, chars);
            const auto passed = static_cast<uint16_t>(
                ev.Swallowable ? 0 : (kPassedKey | vk | (ev.Extended ? 0x100 : 0)));
            if (n > 0)
                BufferBlockedKeys(s, chars, n > 2 ? 2 : n, passed);
        }
        return true;
    }

    // Keys that give no character here.
    bool modifier = IsModifierKey(static_cast<uint16_t>(vk));
    bool anyModifier = GetModifierFlags(s) != 0;
    if (!ev.Down || modifier || (vk == VK_TAB && anyModifier) ||
        ((IsAltDown(s) || IsWinDown(s)) && !IsCtrlDown(s))) {
        if (ev.Down)
            port.Post(WM_HOOKINFO, HookInfoNotTranslated, vk + 0x10000);
        return false;
    }

    bool ctrlI = IsCtrlDown(s) && vk == 'I';
    bool deadPending = s.DeadKey != 0 && vk != VK_TAB && vk != VK_ESCAPE;
    char16_t chars[2] = {0, 0};
    int count;
    if (vk == VK_PACKET) {
        chars[0] = static_cast<char16_t>(ev.Scan & 0xFFFF);
        count = 1;
    } else {
        count = port.ToUnicode(vk, ev.Scan, s.KeyState, chars);
    }
    if (count != 0)
        RefreshHeldKeyTimes(s, ev.Time);
    if (count < 0) {
        // A dead key: the display composes it with the next key itself, so
        // it passes and is only remembered.
        if (!deadPending) {
            s.DeadKey = static_cast<uint16_t>(vk);
            s.DeadScan = ev.Scan;
            s.DeadShift = IsShiftDown(s);
            s.DeadAltGr = (Down(s.KeyState, VK_LCONTROL) && Down(s.KeyState, VK_LMENU)) ||
                          Down(s.KeyState, VK_RMENU);
        }
        return false;
    }
    if (count > 0 && deadPending) {
        s.DeadKey = 0;
        s.DeadScan = 0;
    }
    if (count == 0) {
        port.Post(WM_HOOKINFO, HookInfoNoCharacter, vk + 0x10000);
        return false;
    }
    intptr_t keyParam = static_cast<intptr_t>(vk | (ev.Extended ? 0x100 : 0));
    if (count == 1) {
        char16_t ch = chars[0];
        bool swallow = false;
        if (ctrlI && ch == 9)
            ch = 32;
        else if (s.BlockEnter && (ch == 13 || ch == 9))
            swallow = true;
        else
            swallow = AutoCapsProcessChar(s, port, ch, ev.Swallowable);
        port.Post(WM_HOOKCHAR, ch, keyParam);
        return swallow;
    }
    if (count == 2) {
        port.Post(WM_HOOKCHAR, chars[0], keyParam);
        if (chars[1] != 27)
            port.Post(WM_HOOKCHAR, chars[1], keyParam);
    }
    return false;
}

bool KeyboardHookProc(HookState &s, THookPort &port, const THookKeyEvent &ev)
{
    bool own = ev.Injected && ev.Tag == OwnInputTag;
    bool passThrough = ev.Tag == PassThroughTag;
    if (ev.VK < 256)
        s.SeenDown[ev.VK] = ev.Down;
    if (ev.VK == VK_ESCAPE && ev.Down && !own)
        port.Post(WM_HOOKKEYDOWN, VK_ESCAPE, 0);
    if (own) {
        if (ev.Down && ev.VK != VK_ESCAPE)
            port.Post(WM_HOOKKEYDOWN, ev.VK, 1);
        else if (!ev.Down)
            port.Post(WM_HOOKKEYUP, ev.VK, 1);
    } else if (!passThrough && ev.VK != VK_ESCAPE) {
        if (HandleKeyEvent(s, port, ev))
            return true;
    }
    UpdateKeyState(s, port, ev.VK, ev.Down, s.KeyState, true, ev.Time);
    return false;
}

bool MouseHookProc(HookState &s, THookPort &port, uint32_t button, uint32_t msg, int x, int y)
{
    port.Post(WM_HOOKMOUSEPOS, static_cast<uintptr_t>(x), y);
    port.Post(WM_MOUSEHOOK, button, msg);
    return s.HotkeyTable[HotkeyIndex(button, GetModifierFlags(s))] != 0;
}

bool HandleThreadMessage(HookState &s, THookPort &port, uint32_t msg, uintptr_t wParam,
                         intptr_t lParam)
{
    bool on = (wParam & 0xFF) != 0;
    switch (msg) {
    case WM_QUIT:
        return false;
    case WM_BLOCK:
        s.HotkeysEnabled = on;
        break;
    case WM_BLOCKKEYBORD:
        SetKeyboardBlocked(s, port, on);
        break;
    case WM_HOOKPAUSE:
        s.HookPaused = on;
        break;
    case WM_BLOCKKEY:
        if (wParam < 65536)
            s.HotkeyTable[wParam] = static_cast<uint8_t>(lParam & 0xFF);
        break;
    case WM_IGNORECAPS:
        s.IgnoreCaps = on;
        if (on && port.CapsLockToggled()) {
            uint16_t caps = VK_CAPITAL;
            port.SendKeyList(&caps, 1, true, OwnInputTag);
            port.SendKeyList(&caps, 1, false, OwnInputTag);
        }
        break;
    case WM_BLOCKINJECTED:
        s.BlockInjected = on;
        break;
    case WM_BLOCKENTER:
        s.BlockEnter = on;
        break;
    case WM_HOOKPING:
        port.Post(WM_HOOKHANDLES, s.KeyboardHook, static_cast<intptr_t>(s.MouseHook));
        break;
    case WM_BLOCKMOD:
        if (wParam)
            std::memcpy(s.HotkeyTable, reinterpret_cast<const void *>(wParam),
                        sizeof s.HotkeyTable);
        break;
    default:
        break;
    }
    return true;
}

} // namespace bvx
