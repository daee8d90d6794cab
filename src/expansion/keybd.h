#pragma once
// Keyboard unit: typing whole texts, key lists with modifiers, Backspaces and
// keyboard-layout identifiers, over the simulated-input senders of the hook
// library. The senders are reached through TKeyInjection so that the routines
// can run against a recording injection.

// IsExtendedKey and IsModifierKey come from platform/x11/virtual_keys.h.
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
};

// The injection in use: the one set (nullptr puts the default back), else the
// senders of the hook library.
void SetKeyInjection(TKeyInjection *injection);
TKeyInjection &KeyInjection();

// Set to stop a running key-by-key output; cleared when one starts.
extern bool TypingAborted;
// Called before each character of a key-by-key output.
extern std::function<void()> TypingIdleCallback;

void GetKeyStateFlags(uint8_t &Flags);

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

} // namespace bvx
