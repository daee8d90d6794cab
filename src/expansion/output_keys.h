#pragma once
// Copy, cut and paste key strokes sent to the focused application, and the
// line-break form of texts that go onto the clipboard.

#include "foundation/text_chars.h" // NormalizeLineBreaks

#include <QString>

#include <cstdint>

namespace bvx {

// Scan codes of the C, X and V keys, used when no key of the current layout
// gives the letter.
inline constexpr uint16_t kScanC = 46, kScanX = 45, kScanV = 47;

// Ctrl+C, then a plain sleep of DelayMs.
void SendCopyKeys(int DelayMs);
// Ctrl+X, then a plain sleep of DelayMs.
void SendCutKeys(int DelayMs);
// Ctrl+V, then DelayMs during which events are processed.
void SendPasteKeys(int DelayMs);
// Ctrl plus the key with that scan code, all with the own-input tag.
void SendCtrlScanKey(uint16_t ScanCode);

// Waits Ms while processing events.
void DelayWithMessages(int Ms);

} // namespace bvx
