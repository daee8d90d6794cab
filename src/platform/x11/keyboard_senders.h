#pragma once
// Simulated keyboard and mouse-button input for the hook library and the
// program. ExtraInfo is the tag the input observer sees for these events.

#include <cstdint>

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

} // namespace bvx
