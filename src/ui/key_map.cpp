/*
 * Turns a key reported by Qt into the number that hotkey codes and menu handling work with. A
 * lookup runs in stages: the keypad table when the keypad modifier is set, then a switch over
 * named keys and punctuation, then three ranges computed by arithmetic. The first stage that knows
 * the key decides, and 0 comes out when none does. No state is kept, so the result depends on the
 * two arguments alone.
 */
#include "ui/key_map.h"

namespace bvx
{

namespace
{

// Returns 0 for a key that has no keypad number, which the caller reads as "try the general
// table". Digits are offset from 0x60, so Qt::Key_7 gives 0x67.
uint16_t NumpadKeyOf(int Key)
{
    if (Key >= Qt::Key_0 && Key <= Qt::Key_9)
        return uint16_t(0x60 + Key - Qt::Key_0);
    switch (Key) {
    case Qt::Key_Asterisk:
        return 0x6A;
    case Qt::Key_Plus:
        return 0x6B;
    case Qt::Key_Comma:
        return 0x6C;
    case Qt::Key_Minus:
        return 0x6D;
    case Qt::Key_Period:
        return 0x6E;
    case Qt::Key_Slash:
        return 0x6F;
    default:
        return 0;
    }
}

} // namespace

uint16_t VirtualKeyOf(int Key, Qt::KeyboardModifiers Modifiers)
{
    // This must come before the switch, because Qt uses the same key value for both places:
    // Qt::Key_Plus is 0x6B on the keypad but 0xBB elsewhere. Keypad keys such as Enter or Home get
    // 0 here and fall through to their general numbers, 13 and 36.
    if (Modifiers & Qt::KeypadModifier)
        if (const uint16_t numpad = NumpadKeyOf(Key))
            return numpad;
    switch (Key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Key_Backtab, so both share one number.
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Clear:
        return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Print:
        return 44;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
        return 91;
    case Qt::Key_Super_R:
        return 92;
    case Qt::Key_Menu:
        return 93;
    case Qt::Key_NumLock:
        return 144;
    case Qt::Key_ScrollLock:
        return 145;
    // Shifted digits of the US layout are their digit keys.
    case Qt::Key_ParenRight:
        return '0';
    case Qt::Key_Exclam:
        return '1';
    case Qt::Key_At:
        return '2';
    case Qt::Key_NumberSign:
        return '3';
    case Qt::Key_Dollar:
        return '4';
    case Qt::Key_Percent:
        return '5';
    case Qt::Key_AsciiCircum:
        return '6';
    case Qt::Key_Ampersand:
        return '7';
    case Qt::Key_Asterisk:
        return '8';
    case Qt::Key_ParenLeft:
        return '9';
    // OEM keys.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return 0xBA;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return 0xBB;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return 0xBC;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return 0xBD;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return 0xBE;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return 0xBF;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return 0xC0;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return 0xDB;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return 0xDC;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return 0xDD;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return 0xDE;
    default:
        break;
    }
    // Qt's values for digits and capital letters equal their ASCII codes, so they pass unchanged:
    // Qt::Key_A is 65.
    if (Key >= Qt::Key_0 && Key <= Qt::Key_9)
        return uint16_t(Key);
    if (Key >= Qt::Key_A && Key <= Qt::Key_Z)
        return uint16_t(Key);
    // F1 gives 0x70 and the rest follow in order, up to 0x87 for F24.
    if (Key >= Qt::Key_F1 && Key <= Qt::Key_F24)
        return uint16_t(0x70 + Key - Qt::Key_F1);
    return 0;
}

} // namespace bvx
