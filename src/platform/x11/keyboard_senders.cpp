/*
 * Hands simulated input to the injector that ActiveInjector() returns and keeps no state of its
 * own. The injector is fetched anew at each call; with none active nothing is sent and the result
 * is false, 0, an empty list or, for a key lookup, -1. The work done here is translation: mouse
 * codes to X button numbers, scan codes to keycodes and UTF-16 text to keys and characters.
 * BeginTypingText and EndTypingText belong around a caller's own series of characters, while
 * SendCharsAsKeys brackets its text itself.
 */
#include "platform/x11/keyboard_senders.h"

#include "platform/x11/virtual_keys.h"
#include "platform/x11/x11_injector.h"

namespace bvx {

namespace {

// X counts the middle button as 2 and the right one as 3 and keeps 4 to 7 for the wheel, hence 8
// and 9 for the extra buttons. 0 means the code is a key, which SendKeyList uses to tell the two
// apart.
unsigned XButtonOf(uint16_t code)
{
    switch (code) {
    case VK_LBUTTON:
        return 1;
    case VK_MBUTTON:
        return 2;
    case VK_RBUTTON:
        return 3;
    case VK_XBUTTON1:
        return 8;
    case VK_XBUTTON2:
        return 9;
    default:
        return 0;
    }
}

} // namespace

int SendKeyList(const uint16_t *keys, int count, bool down, uint32_t extraInfo)
{
    TX11Injector *injector = ActiveInjector();
    if (!injector || count <= 0)
        return 0;
    int sent = 0;
    int runStart = 0;
    // Runs of keys go out in one burst; mouse buttons between them alone.
    for (int i = 0; i <= count; ++i) {
        // i runs one past the end so that the last run is sent too; keys[count] is not read. With
        // A, VK_LBUTTON, B the step i = 1 sends A and then button 1, and i = 3 sends B.
        unsigned button = i < count ? XButtonOf(keys[i]) : 0;
        if (i == count || button) {
            if (i > runStart)
                sent += injector->SendVirtualKeys(keys + runStart, i - runStart, down, extraInfo);
            if (button && injector->SendButton(button, down))
                ++sent;
            // The next run begins behind the button, so the button's code never reaches
            // SendVirtualKeys.
            runStart = i + 1;
        }
    }
    return sent;
}

bool SendScanKey(uint16_t virtualKey, uint16_t scanCode, bool down, uint32_t extraInfo)
{
    TX11Injector *injector = ActiveInjector();
    if (!injector)
        return false;
    // Must be tested before the code is used as a scan code: 91 and 92 are virtual keys here and
    // would otherwise go out as keycodes 99 and 100.
    if (scanCode == VK_LWIN || scanCode == VK_RWIN)
        return injector->SendVirtualKeys(&scanCode, 1, down, extraInfo) == 1;
    if (scanCode == 0)
        return injector->SendVirtualKeys(&virtualKey, 1, down, extraInfo) == 1;
    // X keycodes lie 8 above the scan codes: 30 goes out as keycode 38.
    return injector->SendKeycode(uint32_t(scanCode) + 8, down, extraInfo);
}

bool SendCharacter(char32_t ch, uint32_t extraInfo)
{
    TX11Injector *injector = ActiveInjector();
    return injector && injector->SendChar(ch, extraInfo);
}

int PrepareSpareKeys(const char32_t *chars, int count)
{
    TX11Injector *injector = ActiveInjector();
    return injector ? injector->MapSpareKeys(chars, count) : 0;
}

void RestoreSpareKeys()
{
    if (TX11Injector *injector = ActiveInjector())
        injector->RestoreSpareKeys();
}

void SyncKeyboardInput()
{
    if (TX11Injector *injector = ActiveInjector())
        injector->Sync();
}

bool WaitFocusedClientCaughtUp(int LimitMs)
{
    TX11Injector *injector = ActiveInjector();
    return injector && injector->WaitFocusClientCaughtUp(LimitMs);
}

void BeginTypingText()
{
    if (TX11Injector *injector = ActiveInjector())
        injector->BeginTyping();
}

void EndTypingText()
{
    if (TX11Injector *injector = ActiveInjector())
        injector->EndTyping();
}

int SpareKeysInUse()
{
    TX11Injector *injector = ActiveInjector();
    return injector ? int(injector->SpareKeysInUse()) : 0;
}

bool SendPointerMotion(int x, int y, bool relative)
{
    TX11Injector *injector = ActiveInjector();
    return injector && injector->SendMotion(x, y, relative);
}

bool SendPointerButton(unsigned xButton, bool down)
{
    TX11Injector *injector = ActiveInjector();
    return injector && injector->SendButton(xButton, down);
}

uint8_t KeyboardModifierFlags()
{
    TX11Injector *injector = ActiveInjector();
    return injector ? injector->ModifierFlags() : 0;
}

uint16_t KeyboardKeyState(uint16_t virtualKey)
{
    TX11Injector *injector = ActiveInjector();
    return injector ? injector->KeyState(virtualKey) : 0;
}

int KeyboardKeyScan(char32_t ch, uint32_t group)
{
    TX11Injector *injector = ActiveInjector();
    return injector ? injector->KeyScan(ch, group) : -1;
}

uint16_t PlainScanCodeOf(char32_t ch)
{
    TX11Injector *injector = ActiveInjector();
    const uint32_t kc = injector ? injector->PlainKeycodeOf(ch) : 0;
    // A keycode below 8, such as the 0 used without an injector, gives 0 instead of wrapping to
    // 65528.
    return kc >= 8 ? uint16_t(kc - 8) : 0;
}

uint32_t KeyboardGroup()
{
    TX11Injector *injector = ActiveInjector();
    return injector ? injector->Group() : 0;
}

bool LockKeyboardGroup(uint32_t group)
{
    TX11Injector *injector = ActiveInjector();
    return injector && injector->LockGroup(group);
}

std::vector<std::string> KeyboardGroupLayouts()
{
    TX11Injector *injector = ActiveInjector();
    return injector ? injector->GroupLayouts() : std::vector<std::string>{};
}

bool SendUnicodeChar(char16_t ch, uint32_t extraInfo)
{
    // Half of a surrogate pair is no character; SendCharsAsKeys joins pairs before they would get
    // here.
    if (ch >= 0xD800 && ch <= 0xDFFF)
        return false;
    TX11Injector *injector = ActiveInjector();
    return injector && injector->SendChar(ch, extraInfo);
}

void SendCharsAsKeys(const char16_t *text, int count, uint32_t extraInfo)
{
    TX11Injector *injector = ActiveInjector();
    if (!injector)
        return;
    // Paired with EndTyping below; the loop has no way out between the two.
    injector->BeginTyping();
    for (int i = 0; i < count; ++i) {
        char16_t c = text[i];
        if (c == VK_BACK || c == VK_TAB || c == VK_RETURN) {
            uint16_t key = c;
            injector->SendVirtualKeys(&key, 1, true, extraInfo);
            injector->SendVirtualKeys(&key, 1, false, extraInfo);
        } else if (c >= 1 && c <= 26) {
            // Code 3 gives 'A' + 2, so Ctrl+C. The release runs in reverse order: the letter goes
            // up while Ctrl is still held.
            uint16_t keys[2] = {VK_CONTROL, uint16_t('A' + c - 1)};
            injector->SendVirtualKeys(keys, 2, true, extraInfo);
            uint16_t up[2] = {keys[1], keys[0]};
            injector->SendVirtualKeys(up, 2, false, extraInfo);
        } else if (c == 0) {
            continue;
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra ++i then steps over the second half.
            char32_t full = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            injector->SendChar(full, extraInfo);
            ++i;
        } else {
            // A lone surrogate is refused there and dropped, and the rest of the text still goes
            // out. Control codes from 27 up also take this way.
            SendUnicodeChar(c, extraInfo);
        }
    }
    injector->EndTyping();
}

} // namespace bvx
