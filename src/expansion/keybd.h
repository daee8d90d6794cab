#pragma once
// Keyboard unit: typing whole texts, key lists with modifiers, Backspaces and
// keyboard-layout identifiers, over the simulated-input senders of the hook
// library. The senders are reached through TKeyInjection so that the routines
// can run against a recording injection.

// IsExtendedKey comes from platform/x11/virtual_keys.h, IsModifierKey with it
// from foundation/hotkey_codes.h.
#include "platform/x11/virtual_keys.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace bvx {

// Modifier flag byte of GetKeyStateFlags.
inline constexpr uint8_t kKeyFlagShift = 0x02;
inline constexpr uint8_t kKeyFlagAlt = 0x04;
inline constexpr uint8_t kKeyFlagCtrl = 0x08;
inline constexpr uint8_t kKeyFlagWin = 0x10;
inline constexpr uint8_t kKeyFlagCapsLock = 0x20;

// Where the keyboard unit's input goes.
class TKeyInjection {
public:
    virtual ~TKeyInjection() = default;
    // Key events by virtual key (1, 2, 4, 5, 6 are mouse buttons); the number sent.
    virtual int KeyList(const uint16_t *keys, int count, bool down, uint32_t extraInfo) = 0;
    virtual bool ScanKey(uint16_t virtualKey, uint16_t scanCode, bool down, uint32_t extraInfo) = 0;
    // One character (a surrogate pair is one character).
    virtual bool UnicodeChar(char32_t ch, uint32_t extraInfo) = 0;
    // Modifier flag byte of the keys held now.
    virtual uint8_t KeyStateFlags() = 0;
    // Key of ch in the layout: low byte the virtual key, 0x100 Shift, 0x200
    // Ctrl, 0x400 Alt; -1 when the layout has no key for it.
    virtual int KeyScan(char16_t ch, uint32_t layout) = 0;
    virtual void Sleep(int ms) = 0;
    // 0x8000 when the key is held, bit 0 when its lock is on.
    virtual uint16_t KeyState(uint16_t) { return 0; }
    // Scan code of the key whose first level types ch now; 0 none.
    virtual uint16_t PlainScanOf(char32_t) { return 0; }
    // Around a whole text: characters the layout lacks get keys first; the
    // keymap is put back after the text once the target has read the keys
    // typed with them.
    virtual void BeginText(const QString &) {}
    virtual void EndText() {}
    // A round trip: the display has processed every input sent so far.
    virtual void Sync() {}
    // The target (the focused window's client) has handled everything sent
    // to it so far; false when it cannot be asked.
    virtual bool WaitTargetCaughtUp(int) { return false; }
    // Keys the keyboard hook has seen pressed and not released (lock keys
    // aside): their number, the first max of their virtual keys into vks.
    virtual int KeysDown(uint8_t *, int) { return 0; }
};

// The injection in use: the one set (nullptr puts the default back), else the
// senders of the hook library.
void SetKeyInjection(TKeyInjection *injection);
TKeyInjection &KeyInjection();

// A top-level or child window of the X session (0 none).
using TWnd = uint32_t;

// Set to stop a running key-by-key output; cleared when one starts.
extern bool TypingAborted;
// Called before each character of a key-by-key output.
extern std::function<void()> TypingIdleCallback;

// The window FindActiveTopWindow found last.
extern TWnd LastActiveTopWindow;
// Primary language id of the user's interface language (LANGUAGE,
// LC_ALL, LC_MESSAGES, LANG), set at start.
extern int UserUILanguage;
// The primary language id of a locale name ("de_DE.UTF-8" 0x07); 0 unknown.
int PrimaryLanguageOf(const QString &Locale);

void GetKeyStateFlags(uint8_t &Flags);
// 0 the key is held, 1 up and not toggled, 2 toggled.
int GetKeyToggleState(uint16_t VirtualKey);

// Makes Wnd the foreground window; whether it is afterwards.
bool ForceForegroundWindow(TWnd Wnd, bool RestoreIfIconic);
// The first ordinary top-level window from the top of the stack that is not
// one of the program's own; else Fallback, else LastActiveTopWindow.
TWnd FindActiveTopWindow(TWnd Fallback);
// The window with the input focus when it lies inside Wnd; else 0.
TWnd GetFocusWindowOf(TWnd Wnd);
// Foreground (when asked), a pause, then key-ups for held modifiers with the
// own-input tag. Returns Wnd.
TWnd ActivateForInput(TWnd Wnd, int DelayMs, bool ReleaseModifiers, bool AlwaysReleaseAlt,
                      bool SetForeground);

// Mouse event flags of SendMouseEvent.
inline constexpr uint32_t kMouseLeftDown = 0x0002, kMouseLeftUp = 0x0004,
                          kMouseRightDown = 0x0008, kMouseRightUp = 0x0010,
                          kMouseMiddleDown = 0x0020, kMouseMiddleUp = 0x0040,
                          kMouseXDown = 0x0080, kMouseXUp = 0x0100, kMouseWheel = 0x0800,
                          kMouseHWheel = 0x1000;
// Pointer to root pixels (X + OffsetX, Y + OffsetY), or by X, Y when Relative.
bool SendMouseMove(int X, int Y, bool Relative, int OffsetX, int OffsetY, uint32_t ExtraInfo);
// Button or wheel events at the pointer; Amount is the wheel amount or the
// extra button (1, 2). True when an event was sent.
bool SendMouseEvent(uint32_t Flags, int Amount, uint32_t ExtraInfo);

// Layout of the keyboard now (one for all windows on X): the group in bits
// 16-23, the language id of its layout in the low 16 bits.
uint32_t GetWindowKeyboardLayout(TWnd Wnd);
// Selects the group whose layout has that identifier; failures are ignored.
void SwitchKeyboardLayout(const QString &KLID);

// Key events for a whole list, all down or all up.
int SendKeyList(const std::vector<uint16_t> &Keys, bool Down, bool Extended, uint32_t ExtraInfo);
// Count Backspace presses with the own-input tag, DelayMs after each when positive.
void SendBackspaces(int Count, int DelayMs);
// Backspace, Tab and Enter go out as keys (a lone LF as Enter, a LF after a
// CR is part of that break), the other control codes below 14 are dropped
// (they would be mouse clicks or no key at all), the rest as characters. Returns the number of control codes dropped.
int TypeUnicodeText(const QString &Text, uint32_t ExtraInfo);
// As TypeUnicodeText, one character at a time, with a pause before each
// (random below DelayMs when RandomDelay), the idle callback and the abort test.
void TypeUnicodeTextPaced(const QString &Text, int DelayMs, bool RandomDelay, uint32_t ExtraInfo);
// Types through the layout's keys with their modifiers; characters without a
// key go out as characters. Caps Lock is turned off around the text.
void SendTextKeys(const QString &Text, uint32_t Layout, int DelayMs, bool RandomDelay,
                  uint32_t ExtraInfo);

// The low 16 bits of the layout as eight upper-case hexadecimal digits.
QString LayoutToKLID(uint32_t Layout);
// The layout identifier of an XKB layout name ("us" 00000409); empty when unknown.
QString XkbLayoutToKLID(const QString &Name);
// The same as a number; 0 when unknown.
uint32_t XkbLayoutToLangId(const QString &Name);

} // namespace bvx
