// Key input from the hook library and the main window's hotkeys. The caret
// pop-up's own key handling joins here once the pop-up menus exist.
#include "expansion/main_expansion.h"

#include "expansion/hotkey_engine.h"
#include "platform/x11/virtual_keys.h"

namespace bvx
{

namespace
{
constexpr uint8_t kEscape = 27;
}

bool TMainExpansion::ProcKeyInput(uint8_t Key, bool IsChar, uint8_t Modifiers, bool IsDown)
{
    if (!IsChar && !IsDown)
        return true; // key-up: pop-up and key triggers
    bool handled = false;
    bool result = true;
    if (Key == kEscape && !IsChar) {
        fSink.SetPasteCanceled(true);
        handled = true;
    }
    if (!handled && IsDown && !IsChar && !IsModifierKey(Key))
        result = ProcessHotkey(Key, Modifiers, handled);
    if (!handled)
        fSink.ProcBufferKey(Key, IsChar, Modifiers);
    return result;
}

bool TMainExpansion::ProcessHotkey(uint8_t Key, uint8_t Modifiers, bool &Handled)
{
    Handled = false;
    if (!fHotkeys)
        return true;
    const TExShortcut code = KeyStateToHotkeyCode(Key, Modifiers);
    bool block = false;
    int32_t count = 0;
    Handled = fHotkeys->IsActiveHotkey(code, hdsAny, block, count);
    if (Handled) {
        if (block)
            fSink.PostToSelf(WM_HOTKEY, code, count);
        else
            OnHotKey(code, count);
    }
    return !(Handled && block);
}

void TMainExpansion::OnHotKey(TExShortcut Code, int Count)
{
    IncUACCount();
    fSink.Log(QStringLiteral("Hotkey catched: ") + HotkeyCodeToText(Code), 3);
    if (!fSink.PhraseManagerExists() || fSink.IsPasting() || !fSink.AppReady())
        return;
    const TProgramHotkeys &h = Hotkeys;
    if (fSink.IsTempDisabled()) {
        if (Code != 0 && Code == h.EnDis)
            fSink.SetTempDisabled(false);
        return;
    }
    if (Code == 0)
        return;
    if (Code == h.NewPhrase)
        fSink.NewPhraseFromSelection();
    else if (Code == h.LastUsed)
        fSink.EditPhrases();
    else if (Code == h.OpenSettings)
        fSink.OpenSettingsWindow();
    else if (Code == h.EnDis)
        fSink.SetTempDisabled(true);
    else if (Code == h.ClearClbCache)
        fSink.FlushClipboardCache();
    else if (Code == h.TrayPopup)
        fSink.ShowTrayPopup();
    else if (Code == h.Skip && Count == h.SkipCount)
    {
        fPostponedHotkeys.push_back(Code);
        fSink.StartSkipWait(Code, fUserActionsCount);
    }
}

void TMainExpansion::SkipWaitEnded(TExShortcut Code, uint32_t ActionsAtPress)
{
    if (fPostponedHotkeys.removeOne(Code) && ActionsAtPress == fUserActionsCount)
        fSink.StartTimedDisable();
}

void TMainExpansion::ReleasePostponedHotkeys(uint8_t Modifiers)
{
    for (int i = fPostponedHotkeys.size() - 1; i >= 0; --i) {
        uint8_t key = 0, state = 0;
        HotkeyCodeToKeyState(fPostponedHotkeys[i], key, state);
        if ((state & Modifiers) != 0)
            continue;
        const TExShortcut code = fPostponedHotkeys.takeAt(i);
        if (code == Hotkeys.Skip)
            fSink.StartTimedDisable();
    }
}

} // namespace bvx
