#pragma once
// What a press on the tray icon means: the modifier gestures of the left
// button, and what the single click does once no double click followed.

#include <cstdint>

class QWidget;

namespace bvx
{

// The program's window in front comes forward (none active: Fallback).
void BringActiveFormForward(QWidget *Fallback);

struct TTrayPressInput {
    bool AppLoaded = false;
    bool TmpDisabled = false;
    bool Pasting = false;
    uint8_t Modifiers = 0; // 0x02 Shift, 0x04 Alt, 0x08 Ctrl, 0x10 Win
    bool HasLastExec = false;
    bool AllFilesReadOnly = false;
};

enum class TTrayPress {
    BringForward,  // not ready or temporarily disabled: the active form comes forward
    CancelPaste,   // a paste runs: it is cancelled, nothing else
    RepeatLast,    // Ctrl+Shift: the last executed item runs again in the target
    OpenHelpSettings, // Ctrl+Alt: the settings with their help bubble
    ToggleDetection,  // Ctrl: typing detection on or off
    EditPhrases,      // Shift: the phrase editing
    OpenSettings,     // Alt: the settings window
    WaitForClick      // the single click follows unless a double click comes first
};
TTrayPress TrayPressAction(const TTrayPressInput &In);

struct TTrayClickInput {
    bool AppLoaded = false;
    bool TmpDisabled = false;
    bool WindowVisible = false;
    bool DialogVisible = false; // the settings window or the about box
    bool Loading = false, Saving = false;
};
enum class TTrayClick { Nothing, ShowPopup, BringForward };
TTrayClick TrayClickAction(const TTrayClickInput &In);

} // namespace bvx
