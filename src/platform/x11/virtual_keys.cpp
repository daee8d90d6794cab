/*
 * Answers lookups between evdev key codes and virtual keys from two constant tables built at
 * compile time. The evdev table gives the virtual key by position on a US keyboard, and codes
 * outside it or without an entry give VK_NONE. Whether a key is extended can be asked by virtual
 * key or by evdev code; the second form also tells apart keys that share a virtual key.
 */
#include "platform/x11/virtual_keys.h"

#include <array>

namespace bvx {

namespace {

// VK_RETURN is not in the list because the main Enter and the keypad Enter both map to it;
// IsExtendedEvdevCode separates them, with 28 false and 96 true.
constexpr std::array<uint16_t, 19> kExtendedKeys = {
    VK_LEFT,   VK_RIGHT, VK_UP,   VK_DOWN, VK_RSHIFT, VK_RCONTROL, VK_RMENU,
    VK_SNAPSHOT, VK_INSERT, VK_DELETE, VK_PRIOR, VK_NEXT, VK_END,  VK_HOME,
    VK_LWIN,   VK_RWIN,  VK_APPS, VK_DIVIDE, VK_NUMLOCK};

// evdev code -> virtual key for the PC keyboard (main block by scan code,
// E0 keys by their evdev numbers). Letters and digits are the US positions;
// the layout's own letters take precedence where it has Latin letters.
constexpr std::array<uint16_t, 128> MakeEvdevTable()
{
    std::array<uint16_t, 128> t{};
    // Codes left out below, such as 84 and 85, thus read as VK_NONE and not as 0.
    for (auto &v : t)
        v = VK_NONE;
    t[1] = VK_ESCAPE;
    // Virtual keys of digits and capital letters equal their ASCII codes, so the characters can be
    // stored directly. The 0 stands last as on the keyboard: code 2 is '1', code 11 is '0'.
    const char *digits = "1234567890";
    for (int i = 0; i < 10; ++i)
        t[2 + i] = static_cast<uint16_t>(digits[i]);
    t[12] = VK_OEM_MINUS;
    t[13] = VK_OEM_PLUS;
    t[14] = VK_BACK;
    t[15] = VK_TAB;
    const char *row1 = "QWERTYUIOP";
    for (int i = 0; i < 10; ++i)
        t[16 + i] = static_cast<uint16_t>(row1[i]);
    t[26] = VK_OEM_4;
    t[27] = VK_OEM_6;
    t[28] = VK_RETURN;
    t[29] = VK_LCONTROL;
    const char *row2 = "ASDFGHJKL";
    for (int i = 0; i < 9; ++i)
        t[30 + i] = static_cast<uint16_t>(row2[i]);
    t[39] = VK_OEM_1;
    t[40] = VK_OEM_7;
    t[41] = VK_OEM_3;
    t[42] = VK_LSHIFT;
    t[43] = VK_OEM_5;
    const char *row3 = "ZXCVBNM";
    for (int i = 0; i < 7; ++i)
        t[44 + i] = static_cast<uint16_t>(row3[i]);
    t[51] = VK_OEM_COMMA;
    t[52] = VK_OEM_PERIOD;
    t[53] = VK_OEM_2;
    t[54] = VK_RSHIFT;
    t[55] = VK_MULTIPLY;
    t[56] = VK_LMENU;
    t[57] = VK_SPACE;
    t[58] = VK_CAPITAL;
    // Codes 59 to 68 are F1 to F10; F11 and F12 follow apart at 87 and 88.
    for (int i = 0; i < 10; ++i)
        t[59 + i] = static_cast<uint16_t>(VK_F1 + i);
    t[69] = VK_NUMLOCK;
    t[70] = VK_SCROLL;
    t[71] = VK_NUMPAD0 + 7;
    t[72] = VK_NUMPAD0 + 8;
    t[73] = VK_NUMPAD0 + 9;
    t[74] = VK_SUBTRACT;
    t[75] = VK_NUMPAD0 + 4;
    t[76] = VK_NUMPAD0 + 5;
    t[77] = VK_NUMPAD0 + 6;
    t[78] = VK_ADD;
    t[79] = VK_NUMPAD0 + 1;
    t[80] = VK_NUMPAD0 + 2;
    t[81] = VK_NUMPAD0 + 3;
    t[82] = VK_NUMPAD0;
    t[83] = VK_DECIMAL;
    t[86] = VK_OEM_102;
    t[87] = VK_F1 + 10;
    t[88] = VK_F1 + 11;
    t[96] = VK_RETURN; // keypad Enter
    t[97] = VK_RCONTROL;
    t[98] = VK_DIVIDE;
    t[99] = VK_SNAPSHOT;
    t[100] = VK_RMENU;
    t[102] = VK_HOME;
    t[103] = VK_UP;
    t[104] = VK_PRIOR;
    t[105] = VK_LEFT;
    t[106] = VK_RIGHT;
    t[107] = VK_END;
    t[108] = VK_DOWN;
    t[109] = VK_NEXT;
    t[110] = VK_INSERT;
    t[111] = VK_DELETE;
    t[119] = VK_PAUSE;
    t[125] = VK_LWIN;
    t[126] = VK_RWIN;
    t[127] = VK_APPS;
    return t;
}

constexpr std::array<uint16_t, 128> kEvdevToVk = MakeEvdevTable();

} // namespace

bool IsExtendedKey(uint16_t virtualKey)
{
    for (uint16_t k : kExtendedKeys)
        if (k == virtualKey)
            return true;
    return false;
}

uint16_t VirtualKeyOfEvdevCode(uint32_t evdevCode)
{
    // The bound also covers a keycode below 8: the caller's unsigned subtraction of 8 wraps to a
    // huge number, which gives VK_NONE.
    return evdevCode < kEvdevToVk.size() ? kEvdevToVk[evdevCode] : VK_NONE;
}

bool IsExtendedEvdevCode(uint32_t evdevCode)
{
    // 101 lies inside the range but has no key in the table above, so it is left out.
    return (evdevCode >= 96 && evdevCode <= 111 && evdevCode != 101) ||
           (evdevCode >= 125 && evdevCode <= 127);
}

} // namespace bvx
