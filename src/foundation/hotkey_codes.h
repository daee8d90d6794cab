#pragma once
// 16-bit hotkey codes: virtual key in bits 0-7, 0x200 Shift, 0x400 Ctrl,
// 0x800 Alt, 0x1000 the Windows key. 0 is no hotkey; modifier bits with key 0
// are a modifier-only hotkey.

#include <QString>

#include <cstdint>
#include <functional>

namespace bvx
{

using TExShortcut = uint16_t;

constexpr TExShortcut HotkeyShiftBit = 0x200;
constexpr TExShortcut HotkeyCtrlBit = 0x400;
constexpr TExShortcut HotkeyAltBit = 0x800;
constexpr TExShortcut HotkeyWinBit = 0x1000;

// Modifier set of the widget library: Shift 1, Alt 2, Ctrl 4.
using TShiftState = uint8_t;
constexpr TShiftState ssShift = 1;
constexpr TShiftState ssAlt = 2;
constexpr TShiftState ssCtrl = 4;

// Menu shortcut value: key in the low byte, 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt.
using TShortCut = uint16_t;

// Modifier flags of system hotkey registration.
constexpr unsigned MOD_ALT = 0x1;
constexpr unsigned MOD_CONTROL = 0x2;
constexpr unsigned MOD_SHIFT = 0x4;
constexpr unsigned MOD_WIN = 0x8;

// Message of a pressed system hotkey; wParam is the hotkey code.
constexpr unsigned WM_HOTKEY = 786;

// Display names, English at start; the translation of the main window may
// replace them. Both text conversions use the current names.
struct THotkeyNames {
    QString BkSp = QStringLiteral("BkSp"), Tab = QStringLiteral("Tab");
    QString Enter = QStringLiteral("Enter"), Esc = QStringLiteral("Esc");
    QString Space = QStringLiteral("Space"), PgUp = QStringLiteral("PgUp"),
            PgDn = QStringLiteral("PgDn"), End = QStringLiteral("End"),
            Home = QStringLiteral("Home");
    QString Left = QStringLiteral("Left"), Up = QStringLiteral("Up"),
            Right = QStringLiteral("Right"), Down = QStringLiteral("Down");
    QString Ins = QStringLiteral("Ins"), Del = QStringLiteral("Del");
    QString Apps = QStringLiteral("Apps"), Num = QStringLiteral("Num");
    QString BrowserHome = QStringLiteral("Browser Home");
    QString Shift = QStringLiteral("Shift"), Ctrl = QStringLiteral("Ctrl"),
            Alt = QStringLiteral("Alt"), Win = QStringLiteral("Win");
    QString None = QStringLiteral("None");
    QString LeftMouse = QStringLiteral("Left Mouse Button"),
            RightMouse = QStringLiteral("Right Mouse Button"),
            MiddleMouse = QStringLiteral("Middle Mouse Button");
    // The bad-hotkey warning of the hotkey editors (may hold carriage
    // returns) and its title; empty until the translation fills them.
    QString Warning, WarningTitle;
};
THotkeyNames &HotkeyNames();

// Name of a key outside the name table, from the keyboard layout of the
// display; empty when the key has none. Installed by the program at start-up.
using TKeyNameFunction = std::function<QString(uint8_t Key)>;
void SetKeyNameFunction(TKeyNameFunction Func);

// System-wide hotkeys of a window (grabbed on the desktop; a press arrives
// as WM_HOTKEY with the identifier in wParam).
class TSystemHotkeys
{
public:
    virtual ~TSystemHotkeys() = default;
    virtual bool RegisterHotKey(uintptr_t Wnd, int Id, unsigned Modifiers, unsigned Key) = 0;
    virtual bool UnregisterHotKey(uintptr_t Wnd, int Id) = 0;
};
// Not owned; nullptr makes every registration fail.
void SetSystemHotkeys(TSystemHotkeys *Hotkeys);

struct TSystemHotkey {
    int Id = 0;
    unsigned Modifiers = 0;
    unsigned Key = 0;
};

// Shift, Ctrl, Alt (generic 16-18 and sided 160-165) and the two Windows
// keys (91, 92).
constexpr bool IsModifierKey(uint16_t virtualKey)
{
    return (virtualKey >= 16 && virtualKey <= 18) || virtualKey == 91 || virtualKey == 92 ||
           (virtualKey >= 160 && virtualKey <= 165);
}

TExShortcut MakeHotkeyCode(uint8_t Key, TShiftState Shift, bool Win);
void SplitHotkeyCode(TExShortcut Code, uint8_t &Key, TShiftState &Shift, bool &Win);
// Key-state byte: 0x02 Shift, 0x04 Alt, 0x08 Ctrl, 0x10 Windows key.
TExShortcut KeyStateToHotkeyCode(uint8_t Key, uint8_t State);
void HotkeyCodeToKeyState(TExShortcut Code, uint8_t &Key, uint8_t &State);
TShiftState KeyStateToShiftState(uint8_t State);
bool HotkeyCodeHasFlag(int Bit, TExShortcut Code);
TExShortcut ShortCutToHotkeyCode(TShortCut ShortCut);
TShortCut HotkeyCodeToShortCut(TExShortcut Code);
QString HotkeyCodeToText(TExShortcut Code);
TExShortcut TextToHotkeyCode(const QString &Text);
TSystemHotkey HotkeyCodeToSystemHotkey(TExShortcut Code);
bool RegisterHotkeyCode(uintptr_t Wnd, TExShortcut Code);
bool UnregisterHotkeyCode(uintptr_t Wnd, TExShortcut Code);

} // namespace bvx
