#pragma once
// Simulated keyboard and mouse-button input for the hook library and the
// program. ExtraInfo is the tag the input observer sees for these events.

#include <cstdint>
#include <string>
#include <vector>

namespace bvx {

// Sends all keys as key-downs, or all as key-ups; the codes 1, 2, 4, 5 and 6
// are the left, right, middle and the two extra mouse buttons. Returns the
// number of events sent.
int SendKeyList(const uint16_t *keys, int count, bool down, uint32_t extraInfo);
// One key event by scan code (keycode - 8); a VirtualKey of 0 is taken from
// the scan code (91 and 92 are the Windows keys).
bool SendScanKey(uint16_t virtualKey, uint16_t scanCode, bool down, uint32_t extraInfo);
// Types one UTF-16 code unit (a key-down and key-up of the key that has it);
// false for a lone surrogate or a character the layout lacks.
bool SendUnicodeChar(char16_t ch, uint32_t extraInfo);
// Types text code unit by code unit. Backspace, Tab and Enter (8, 9, 13) go
// out as those keys, the other control codes 1 to 26 as Ctrl + letter (never
// as mouse buttons); surrogate pairs are typed as one character.
void SendCharsAsKeys(const char16_t *text, int count, uint32_t extraInfo);
// Types one character (any code point); one the layout lacks goes through a
// spare keycode.
bool SendCharacter(char32_t ch, uint32_t extraInfo);

// Spare keycodes for the characters of one output that the layout lacks, in
// one keymap change; the number of characters that have a key now.
int PrepareSpareKeys(const char32_t *chars, int count);
// Puts the keymap back as it was before the spare keys.
void RestoreSpareKeys();
// Characters on spare keycodes now.
int SpareKeysInUse();

// Returns once the X server has processed every input request sent so far.
void SyncKeyboardInput();
// Returns once the client of the focused window has handled every event sent
// to it so far (it answered a ping sent after them); false when it cannot be
// asked or did not answer within LimitMs.
bool WaitFocusedClientCaughtUp(int LimitMs);
// Around the characters of one text: each character's keys go out without a
// round trip of their own (the next character's begins with one), and the
// end waits for the server to have handled them all.
void BeginTypingText();
void EndTypingText();

// Pointer motion: to root pixels, or relative without acceleration.
bool SendPointerMotion(int x, int y, bool relative);
// Press or release of an X pointer button (4/5 wheel, 8/9 extra buttons).
bool SendPointerButton(unsigned xButton, bool down);

// Modifier flags held now: 0x02 Shift, 0x04 Alt, 0x08 Ctrl, 0x10 Super,
// 0x20 Caps Lock on.
uint8_t KeyboardModifierFlags();
// 0x8000 when the key is held, bit 0 when its lock (Caps, Num, Scroll) is on.
uint16_t KeyboardKeyState(uint16_t virtualKey);
// Key of ch in a layout group: low byte the virtual key, 0x100 Shift; -1 none.
int KeyboardKeyScan(char32_t ch, uint32_t group);
// Scan code (keycode - 8) of the key whose first level gives ch in the current
// group; 0 when none does.
uint16_t PlainScanCodeOf(char32_t ch);
uint32_t KeyboardGroup();
bool LockKeyboardGroup(uint32_t group);
// The layout names of the groups ("us", "de(nodeadkeys)").
std::vector<std::string> KeyboardGroupLayouts();

} // namespace bvx
