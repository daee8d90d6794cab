/*
 * Converts 16-bit hotkey codes to and from the other forms a key combination takes: separate key
 * and modifiers, key-state byte, menu shortcut, display text and system registration. Each
 * conversion tests and sets modifiers bit by bit, because every form orders its bits differently,
 * while the key stays in the low byte. Both text directions draw on the same table and KeyName, so
 * a text reads back only while the names it was written with are still in place. The name table,
 * the key-name function and the registrar are process-wide and have no lock, so install them
 * before other threads convert or register.
 */
#include "foundation/hotkey_codes.h"

namespace bvx
{

namespace
{
TKeyNameFunction &KeyNameFunction()
{
    static TKeyNameFunction func;
    return func;
}

// Registering and unregistering both return false while this is null. The object must outlive its
// use here, or be replaced through SetSystemHotkeys first.
TSystemHotkeys *gSystemHotkeys = nullptr;

// Looks in the fixed names first, then the computed ranges, then the installed function. The
// result is empty when none of them knows the key.
QString KeyName(uint8_t Key)
{
    const THotkeyNames &n = HotkeyNames();
    switch (Key) {
    case 8:
        return n.BkSp;
    case 9:
        return n.Tab;
    case 13:
        return n.Enter;
    case 27:
        return n.Esc;
    case 32:
        return n.Space;
    case 33:
        return n.PgUp;
    case 34:
        return n.PgDn;
    case 35:
        return n.End;
    case 36:
        return n.Home;
    case 37:
        return n.Left;
    case 38:
        return n.Up;
    case 39:
        return n.Right;
    case 40:
        return n.Down;
    case 45:
        return n.Ins;
    case 46:
        return n.Del;
    case 91:
        return QLatin1Char('L') + n.Win;
    case 92:
        return QLatin1Char('R') + n.Win;
    case 93:
        return n.Apps;
    case 160:
        return QLatin1Char('L') + n.Shift;
    case 161:
        return QLatin1Char('R') + n.Shift;
    case 162:
        return QLatin1Char('L') + n.Ctrl;
    case 163:
        return QLatin1Char('R') + n.Ctrl;
    case 164:
        return QLatin1Char('L') + n.Alt;
    case 165:
        return QLatin1Char('R') + n.Alt;
    case 172:
        return n.BrowserHome;
    default:
        break;
    }
    // These key codes equal the ASCII codes of the characters. Lower-case letters must stay out,
    // since 97 to 122 overlap the number pad and function keys below.
    if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z'))
        return QString(QChar(Key));
    // Number pad digits: 96 gives Num0 and 105 gives Num9 with the English names.
    if (Key >= 96 && Key <= 105)
        return n.Num + QString::number(Key - 96);
    // 112 gives F1 and 135 gives F24.
    if (Key >= 112 && Key <= 135)
        return QLatin1Char('F') + QString::number(Key - 111);
    QString name;
    if (KeyNameFunction())
        name = KeyNameFunction()(Key);
    // The mouse names are only a fallback: a name from the installed function wins.
    if (name.isEmpty()) {
        if (Key == 1)
            return n.LeftMouse;
        if (Key == 2)
            return n.RightMouse;
        if (Key == 4)
            return n.MiddleMouse;
    }
    return name;
}
} // namespace

THotkeyNames &HotkeyNames()
{
    static THotkeyNames names;
    return names;
}

void SetKeyNameFunction(TKeyNameFunction Func)
{
    KeyNameFunction() = std::move(Func);
}

void SetSystemHotkeys(TSystemHotkeys *Hotkeys)
{
    gSystemHotkeys = Hotkeys;
}

TExShortcut MakeHotkeyCode(uint8_t Key, TShiftState Shift, bool Win)
{
    TExShortcut r = Key;
    if (Shift & ssShift)
        r |= HotkeyShiftBit;
    if (Shift & ssCtrl)
        r |= HotkeyCtrlBit;
    if (Shift & ssAlt)
        r |= HotkeyAltBit;
    if (Win)
        r |= HotkeyWinBit;
    return r;
}

void SplitHotkeyCode(TExShortcut Code, uint8_t &Key, TShiftState &Shift, bool &Win)
{
    Key = uint8_t(Code & 0xFF);
    Shift = 0;
    if (Code & HotkeyShiftBit)
        Shift |= ssShift;
    if (Code & HotkeyCtrlBit)
        Shift |= ssCtrl;
    if (Code & HotkeyAltBit)
        Shift |= ssAlt;
    Win = (Code & HotkeyWinBit) != 0;
}

// The state bits are not in the order of the code bits, so a shift cannot replace the tests: state
// 0x0A with key 65 gives 0x641, which is Ctrl and Shift with A.
TExShortcut KeyStateToHotkeyCode(uint8_t Key, uint8_t State)
{
    TExShortcut r = Key;
    if (State & 0x02)
        r |= HotkeyShiftBit;
    if (State & 0x08)
        r |= HotkeyCtrlBit;
    if (State & 0x04)
        r |= HotkeyAltBit;
    if (State & 0x10)
        r |= HotkeyWinBit;
    return r;
}

void HotkeyCodeToKeyState(TExShortcut Code, uint8_t &Key, uint8_t &State)
{
    Key = uint8_t(Code & 0xFF);
    State = 0;
    if (Code & HotkeyShiftBit)
        State |= 0x02;
    if (Code & HotkeyCtrlBit)
        State |= 0x08;
    if (Code & HotkeyAltBit)
        State |= 0x04;
    if (Code & HotkeyWinBit)
        State |= 0x10;
}

TShiftState KeyStateToShiftState(uint8_t State)
{
    // Moving down by one lines up Shift, Alt and Ctrl with ssShift, ssAlt and ssCtrl: 0x0A becomes
    // 5. The mask drops the Windows key, which would land on 8.
    return TShiftState((State >> 1) & 7);
}

// Bit counts within the key-state byte, not the code: 1 Shift, 2 Alt, 3 Ctrl, 4 Windows key. The
// other positions give false, as HotkeyCodeToKeyState never sets them.
bool HotkeyCodeHasFlag(int Bit, TExShortcut Code)
{
    if (Bit < 0 || Bit > 7)
        return false;
    uint8_t key, state;
    HotkeyCodeToKeyState(Code, key, state);
    return (state >> Bit) & 1;
}

TExShortcut ShortCutToHotkeyCode(TShortCut ShortCut)
{
    TShiftState shift = 0;
    if (ShortCut & 0x2000)
        shift |= ssShift;
    if (ShortCut & 0x4000)
        shift |= ssCtrl;
    if (ShortCut & 0x8000)
        shift |= ssAlt;
    return MakeHotkeyCode(uint8_t(ShortCut & 0xFF), shift, false);
}

// A menu shortcut has no Windows key bit, so that modifier is lost: 0x1441 becomes 0x4041, and
// converting back gives 0x441.
TShortCut HotkeyCodeToShortCut(TExShortcut Code)
{
    TShortCut r = Code & 0xFF;
    if (Code & HotkeyShiftBit)
        r |= 0x2000;
    if (Code & HotkeyCtrlBit)
        r |= 0x4000;
    if (Code & HotkeyAltBit)
        r |= 0x8000;
    return r;
}

QString HotkeyCodeToText(TExShortcut Code)
{
    const THotkeyNames &n = HotkeyNames();
    if (Code == 0)
        return n.None;
    const QLatin1Char sep('-');
    QString r;
    if (Code & HotkeyShiftBit)
        r += n.Shift + sep;
    if (Code & HotkeyCtrlBit)
        r += n.Ctrl + sep;
    if (Code & HotkeyAltBit)
        r += n.Alt + sep;
    if (Code & HotkeyWinBit)
        r += n.Win + sep;
    // A modifier-only code ends in the separator unless the installed function names key 0.
    return r + KeyName(uint8_t(Code & 0xFF));
}

// Strips leading modifier words in any order, then searches for the key whose name equals the
// rest. "Ctrl-Shift-A" shrinks to "Shift-A", then "A", and gives 0x641. An unknown key name leaves
// key 0 with the modifiers found.
TExShortcut TextToHotkeyCode(const QString &Text)
{
    const THotkeyNames &n = HotkeyNames();
    if (Text.compare(n.None, Qt::CaseInsensitive) == 0)
        return 0;
    QString s = Text;
    TShiftState shift = 0;
    bool win = false;
    for (;;) {
        const QString *word = nullptr;
        // Every text starts with an empty string, so without the emptiness tests a blank
        // translated name would match forever.
        if (!n.Shift.isEmpty() && s.startsWith(n.Shift, Qt::CaseInsensitive)) {
            word = &n.Shift;
            shift |= ssShift;
        } else if (!n.Ctrl.isEmpty() && s.startsWith(n.Ctrl, Qt::CaseInsensitive)) {
            word = &n.Ctrl;
            shift |= ssCtrl;
        } else if (!n.Alt.isEmpty() && s.startsWith(n.Alt, Qt::CaseInsensitive)) {
            word = &n.Alt;
            shift |= ssAlt;
        } else if (!n.Win.isEmpty() && s.startsWith(n.Win, Qt::CaseInsensitive)) {
            word = &n.Win;
            win = true;
        }
        if (!word)
            break;
        // The extra character is the separator. After a final modifier word there is none, and
        // QString::remove stops at the end.
        s.remove(0, word->size() + 1);
    }
    uint8_t key = 0;
    // An empty rest must not be searched, because it would match the first key that has no name.
    if (!s.isEmpty()) {
        // The counter is wider than a key so that it can pass 255 and end the loop. Starting at 8
        // leaves out the mouse buttons.
        for (unsigned k = 8; k <= 255; ++k) {
            if (HotkeyCodeToText(TExShortcut(k)).compare(s, Qt::CaseInsensitive) == 0) {
                key = uint8_t(k);
                break;
            }
        }
    }
    return MakeHotkeyCode(key, shift, win);
}

TSystemHotkey HotkeyCodeToSystemHotkey(TExShortcut Code)
{
    TSystemHotkey r;
    if (Code == 0)
        return r;
    // The code doubles as the identifier, which is how WM_HOTKEY can hand it back and how
    // UnregisterHotkeyCode finds the registration without any table.
    r.Id = Code;
    if (Code & HotkeyCtrlBit)
        r.Modifiers |= MOD_CONTROL;
    if (Code & HotkeyAltBit)
        r.Modifiers |= MOD_ALT;
    if (Code & HotkeyShiftBit)
        r.Modifiers |= MOD_SHIFT;
    if (Code & HotkeyWinBit)
        r.Modifiers |= MOD_WIN;
    r.Key = Code & 0xFF;
    return r;
}

bool RegisterHotkeyCode(uintptr_t Wnd, TExShortcut Code)
{
    if (Code == 0 || !gSystemHotkeys)
        return false;
    const TSystemHotkey h = HotkeyCodeToSystemHotkey(Code);
    return gSystemHotkeys->RegisterHotKey(Wnd, h.Id, h.Modifiers, h.Key);
}

bool UnregisterHotkeyCode(uintptr_t Wnd, TExShortcut Code)
{
    if (Code == 0 || !gSystemHotkeys)
        return false;
    return gSystemHotkeys->UnregisterHotKey(Wnd, Code);
}

} // namespace bvx
