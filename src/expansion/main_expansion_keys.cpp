// Key input from the hook library, the caret pop-up's keys and the main
// window's hotkeys.
#include "expansion/own_key_fields.h"
#include "expansion/main_expansion.h"

#include "expansion/event_monitor.h"
#include "expansion/hotkey_engine.h"
#include "expansion/keybd.h"
#include "keyhook/hook_messages.h"
#include "keyhook/own_input_tag.h"
#include "macros/macro_dispatch.h"
#include "phrasedata/menu_items_toolbars.h"
#include "phrasedata/nodes.h"
#include "platform/x11/virtual_keys.h"

namespace bvx
{

namespace
{
constexpr uint8_t kTab = 9, kEnter = 13, kEscape = 27;
constexpr uint8_t kPageUp = 33, kPageDown = 34, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38,
                  kRight = 39, kDown = 40;
constexpr uint8_t kShiftState = 0x02, kAltState = 0x04;
// How long the pop-up waits at most for the hook to hold its keys (ms).
constexpr int kPopupKeysWait = 250;

uint8_t KeyOf(TExShortcut Code)
{
    uint8_t key = 0, state = 0;
    HotkeyCodeToKeyState(Code, key, state);
    return key;
}
} // namespace

bool TMainExpansion::ProcKeyInput(uint8_t Key, bool IsChar, uint8_t Modifiers, bool IsDown)
{
    if (!IsChar && !IsDown) {
        ProcCursorPopupKeyUp(Key, Modifiers);
        Monitor().DoInputChanged(Key);
        return true;
    }
    bool handled = false;
    bool result = true;
    // Whether the hook may have held this key back for the caret pop-up.
    const TExShortcut code = IsChar ? 0 : KeyStateToHotkeyCode(Key, Modifiers);
    const bool passKey = code != 0 && fPopupPassKeys.contains(code);
    const bool held = code != 0 && (passKey || fPopupKeys.contains(code) || fReleasedPopupKeys.contains(code));
    if (!IsChar)
        fPassOnKey = 0;
    if (!IsChar)
        result = ProcCursorPopupKey(Key, handled, Modifiers);
    if (Key == kEscape && !IsChar) {
        fSink.SetPasteCanceled(true);
        handled = true;
    }
    if (!handled && IsDown && !IsChar && !IsModifierKey(Key) && !passKey)
        result = ProcessHotkey(Key, Modifiers, handled);
    if (!handled) {
        if (held && IsDown)
            fPassOnKey = code;
        fSink.ProcBufferKey(Key, IsChar, Modifiers);
    }
    return result;
}

void TMainExpansion::PopupKeySwallowed(uint8_t Key)
{
    const TExShortcut code = std::exchange(fPassOnKey, 0);
    // Keys held while the keyboard is blocked are typed again by the hook.
    if (code == 0 || KeyOf(code) != Key || fRoad.KeyboardBlocked)
        return;
    fSink.Log(QStringLiteral("Popup key passed on: ") + HotkeyCodeToText(code), 3);
    const std::vector<uint16_t> key{uint16_t(Key)};
    if (Key == kEnter || Key == kTab) {
        // As if it had not been held: with Enter routing on, the typed-text
        // road sends it on itself.
        if (!RoadSettings.BlockEnter) {
            SendKeyList(key, true, false, OwnInputTag);
            SendKeyList(key, false, false, OwnInputTag);
        }
        intptr_t ignored = 0;
        HookMessage(WM_HOOKCHAR, Key, Key, ignored);
        return;
    }
    SendKeyList(key, true, false, OwnInputTag);
    SendKeyList(key, false, false, OwnInputTag);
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
    auto popupShown = [](TExPopupMenu *M) { return M && M->IsVisible() && M->CurrentMenu(); };
    if (Code != 0 && (Code == h.Exec || Code == h.ExtraButtons)) {
        TExPopupMenu *m = popupShown(TrayPopup) ? TrayPopup
                          : fRoad.HotkeyPopup && popupShown(CursorPopup) ? CursorPopup
                                                                          : nullptr;
        if (m && Code == h.Exec)
            m->CurrentMenu()->ExecuteSelected();
        else if (m)
            m->CurrentMenu()->ProcExtraKey();
    }
    // A key field of the program has the focus: the hotkey is its value.
    if (OwnKeyFields().Focused && OwnKeyFields().Focused(false)) {
        if (OwnKeyFields().GiveHotkey)
            OwnKeyFields().GiveHotkey(Code);
        return;
    }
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
    else
        fSink.SetLevelsOfHotkey(Code);
    if (fPorts.DataBusy && fPorts.DataBusy())
        return;
    QList<void *> found;
    if (fHotkeys)
        fHotkeys->FindActiveHotkeys(Code, found);
    if (found.isEmpty())
        return;
    const uint8_t key = KeyOf(Code);
    const bool fromMouse = key == 1 || key == 2 || key == 4;
    ResetCursorPopupInfo();
    fRoad.TypedAfter.clear();
    fRoad.FromMenuMode = 0;
    fRoad.HotkeyPopup = true;
    fRoad.AutotextExec = false;
    AutoWordRec &b = GetInputBuffer();
    const QString title = Windows().WindowText(b.MainWindow);
    QList<TQozData *> phrases;
    for (void *d : found) {
        auto *node = dynamic_cast<TQozData *>(static_cast<TCustomQozData *>(d));
        if (!node || phrases.contains(node))
            continue;
        if (!node->CanPasteToApp(b.AppExe, title)) {
            SetIgnoredPhrase(node);
            continue;
        }
        phrases.append(node);
    }
    if (phrases.size() == 1) {
        ExecPhraseInsert(phrases.first(), fromMouse, 0, true);
    } else if (phrases.size() > 1) {
        Clock().ProcessMessages(0);
        MacroTargetWindow = quintptr(b.MainWindow);
        TargetIsFrameHost = false;
        fSink.PopupDataList(phrases, 2, title, b.AppExe, fromMouse ? 3 : -1);
    }
}

bool TMainExpansion::ProcCursorPopupKey(uint8_t Key, bool &Handled, uint8_t Modifiers)
{
    TExPopupMenu *popup = CursorPopup;
    if (!popup || !popup->IsVisible())
        return true;
    TExMenuItem *open = popup->CurrentMenu();
    const TShiftState shift = KeyStateToShiftState(Modifiers);
    const bool hotkeyPopup = fRoad.HotkeyPopup;
    const TExShortcut execKey = Hotkeys.Exec, extraKey = Hotkeys.ExtraButtons;
    if (IsModifierKey(Key)) {
        if (!hotkeyPopup && open && Key != fLastPopupKey &&
            ((execKey != 0 && Key == execKey) || (extraKey != 0 && Key == extraKey))) {
            fLastPopupKey = Key;
            open->DoKey(Key, shift, true);
            Handled = true;
        }
        return true;
    }
    if (Key == kEscape) {
        if (!hotkeyPopup) {
            if (open)
                open->DoKey(Key, shift, true);
            fRoad.PopupSearchedChars = 0;
            fRoad.PopupPassedChars = 0;
        }
        Handled = true;
        return true;
    }
    if ((Key == kUp || Key == kDown) && (Modifiers & kShiftState)) {
        popup->HideMenu(hrUserClose);
        if (hotkeyPopup && fSink.WndBeforePopup())
            Windows().FocusWindow(fSink.WndBeforePopup());
        Handled = true;
        return true;
    }
    if (Key == kEnter && Modifiers == kAltState && fPopupNavigation && !hotkeyPopup && open &&
        open->SelectedItem()) {
        Handled = true;
        fSink.EditPopupData(open->SelectedItem()->Data);
        return false;
    }
    if (Key == kEnter && hotkeyPopup) {
        Handled = true;
        return false;
    }
    if (!open || hotkeyPopup)
        return true;
    const TExShortcut code = KeyStateToHotkeyCode(Key, Modifiers);
    // Keys held only to keep their order are not the pop-up's.
    const bool active = fHotkeys && fHotkeys->IsActiveHotkey(code, hdsNil) && !fPopupPassKeys.contains(code);
    const bool navigation = Key >= kPageUp && Key <= kDown;
    if (navigation && active) {
        RegisterPopupKey(kEnter);
        fPopupNavigation = true;
        Handled = true;
    }
    if (active && code == Hotkeys.QuickSearch && code != 0) {
        if (popup->Items().AllCount() > 0)
            fSink.FocusPopupQuickSearch();
        Handled = true;
        return true;
    }
    if (active && (navigation || (extraKey != 0 && code == extraKey))) {
        switch (Key) {
        case kPageUp: open->ScrollPageUp(); break;
        case kPageDown: open->ScrollPageDown(); break;
        case kHome: open->ScrollToTop(); break;
        case kEnd: open->ScrollToBottom(); break;
        case kUp: open->SelectPrev(true); break;
        case kDown: open->SelectNext(true); break;
        case kLeft: open->ProcKeyLeft(); break;
        case kRight:
            if (extraKey != 0 && code == extraKey)
                open->ProcExtraKey();
            else
                open->ProcKeyRight();
            break;
        default: open->ProcExtraKey(); break;
        }
        Handled = true;
        return true;
    }
    if (active && ((execKey != 0 && code == execKey) || Key == kEnter)) {
        TExCustomMenuItem *sel = open->SelectedItem();
        auto *selItem = sel && !sel->IsSplitter() ? static_cast<TExMenuItem *>(sel) : nullptr;
        bool visibleChild = false;
        for (int i = 0; selItem && i < selItem->AllCount(); ++i)
            visibleChild = visibleChild || selItem->AllItem(i)->Visible;
        if (visibleChild)
            open->ShowSubitemsFromCurrent();
        else
            open->ExecuteSelected();
        Handled = true;
        return false;
    }
    if (!active && (Key == kEnter || Key == kTab) && code != execKey) {
        popup->HideMenu(hrUserClose);
        fRoad.EnterClosedPopup = RoadSettings.BlockEnter;
        return true;
    }
    if (active && PopupShortcutType) {
        open->ProcessStaticHotkeys(Key, shift, true);
        Handled = true;
        return true;
    }
    if (!active && navigation && Key >= kLeft)
        popup->HideMenu(hrUserClose);
    return true;
}

void TMainExpansion::ProcCursorPopupKeyUp(uint8_t Key, uint8_t Modifiers)
{
    TExPopupMenu *popup = CursorPopup;
    if (!popup || !popup->IsVisible() || !popup->CurrentMenu() || fRoad.HotkeyPopup)
        return;
    if (!IsModifierKey(Key) || Key != Hotkeys.Exec || Key != fLastPopupKey)
        return;
    fLastPopupKey = 0;
    fSink.Log(QStringLiteral("DoKeyUp: %1").arg(Key), 0);
    popup->CurrentMenu()->DoKey(Key, KeyStateToShiftState(Modifiers), false);
}

void TMainExpansion::RegisterPopupKey(TExShortcut Code)
{
    if (!fHotkeys || Code == 0 || fPopupKeys.contains(Code))
        return;
    // Held already: from now on the pop-up uses it.
    if (fPopupPassKeys.removeOne(Code)) {
        fPopupKeys.append(Code);
        return;
    }
    for (const TBlockInfo &i : fHotkeys->KeyBlockData(Code))
        if (!i.Data)
            return;
    fHotkeys->hke_RegisterHotkey(Code, nullptr);
    fPopupKeys.append(Code);
}

void TMainExpansion::HoldPopupPassKey(TExShortcut Code)
{
    // Only keys that nothing else has in the table.
    if (!fHotkeys || fPopupKeys.contains(Code) || fPopupPassKeys.contains(Code) ||
        !fHotkeys->KeyBlockData(Code).empty())
        return;
    fHotkeys->hke_RegisterHotkey(Code, nullptr);
    fPopupPassKeys.append(Code);
}

void TMainExpansion::UnregisterPopupKeys()
{
    if (fPopupKeys.isEmpty() && fPopupPassKeys.isEmpty())
        return;
    // Keys pressed before the hook learns of this are still held back.
    fReleasedPopupKeys = fPopupKeys + fPopupPassKeys;
    for (TExShortcut c : std::as_const(fReleasedPopupKeys))
        fHotkeys->hke_UnregisterHotkey(c, nullptr);
    fPopupKeys.clear();
    fPopupPassKeys.clear();
}

void TMainExpansion::ReleasePopupKey(TExShortcut Code)
{
    if (!fHotkeys || Code == 0)
        return;
    const bool own = fPopupKeys.removeOne(Code);
    const bool held = fPopupPassKeys.removeOne(Code);
    if (!own && !held)
        return;
    fHotkeys->hke_UnregisterHotkey(Code, nullptr);
    // Pressed before the hook learns of it, it is still held back once.
    if (!fReleasedPopupKeys.contains(Code))
        fReleasedPopupKeys.append(Code);
}

void TMainExpansion::ResetPopupCharCounters()
{
    fRoad.PopupTypedChars = 0;
    fRoad.PopupSearchedChars = 0;
    fRoad.PopupPassedChars = 0;
}

void TMainExpansion::RegisterPopupKeys(TExPopupMenu &Menu)
{
    TExMenuItem &root = Menu.Items();
    if (root.AllCount() == 0)
        return;
    if (!IsModifierKey(KeyOf(Hotkeys.Exec)))
        RegisterPopupKey(Hotkeys.Exec);
    RegisterPopupKey(kEscape);
    RegisterPopupKey(Hotkeys.QuickSearch);
    // A folder's menu opened by the folder's own abbreviation was asked
    // for: Enter chooses in it and never reaches the application.
    const TExecutionContext &c = ExecutionContext;
    if (c.Mode == 2 || (c.Mode == 1 && c.List.size() == 1 && c.List.first()->IsFolder()))
        RegisterPopupKey(kEnter);
    bool extra = false, folders = false;
    for (int i = 0; i < root.AllCount(); ++i) {
        TExCustomMenuItem *e = root.AllItem(i);
        extra = extra || !e->ExtraButtons.empty();
        folders = folders || (!e->IsSplitter() && static_cast<TExMenuItem *>(e)->IsFolder());
    }
    if (extra && KeyOf(Hotkeys.ExtraButtons) != kRight)
        RegisterPopupKey(Hotkeys.ExtraButtons);
    // The numbered quick keys choose entries while the pop-up shows.
    if (PopupShortcutType)
        for (TExShortcut k : Menu.StaticHotkeys)
            RegisterPopupKey(k);
    const auto upDown = [this] {
        for (uint8_t k : {kUp, kDown, kPageDown, kPageUp, kHome, kEnd})
            RegisterPopupKey(k);
    };
    TExCustomMenuItem *only = root.AllCount() == 1 ? root.AllItem(0) : nullptr;
    const bool onlyFolder =
        only && !only->IsSplitter() && static_cast<TExMenuItem *>(only)->IsFolder();
    if (!only) {
        upDown();
        if (folders || extra) {
            RegisterPopupKey(kLeft);
            RegisterPopupKey(kRight);
        }
    } else if (onlyFolder) {
        RegisterPopupKey(kLeft);
        RegisterPopupKey(kRight);
        upDown();
    } else if (!only->ExtraButtons.empty()) {
        RegisterPopupKey(kLeft);
        RegisterPopupKey(kRight);
    }
    // Enter executes only after a navigation key; until then it, Tab and the
    // unused navigation keys are held so that a fast Enter after Down cannot
    // overtake the Down, and go on to the application when not used.
    for (uint8_t k : {kEnter, kTab, kPageUp, kPageDown, kEnd, kHome, kLeft, kUp, kRight, kDown})
        HoldPopupPassKey(k);
    // The hook takes its copy of the table on its own thread: only once it
    // holds these keys at the display may the pop-up show, or a key pressed
    // at once would reach the application as well as the pop-up.
    if (fHotkeys && !fHotkeys->WaitApplied(kPopupKeysWait))
        fSink.Log(QStringLiteral("Popup keys: the hook did not confirm them in time"), 3);
}

void TMainExpansion::PostExecPhrase(TQozData *Node, int ExecType)
{
    PostExec(Node, nullptr, uintptr_t(ExecType));
}

void TMainExpansion::PostExec(TQozData *Node, TTriggerEvent *Event, uintptr_t ExecType)
{
    const intptr_t id = fRoad.NextPostId++;
    fRoad.Posted.push_back({id, Node, Event});
    fSink.PostToSelf(WM_EXECPHRASE, ExecType, id);
}

void TMainExpansion::ForgetPosted(const TCustomQozData *Node)
{
    if (fRoad.LastAutotextPhrase && fRoad.LastAutotextPhrase == Node)
        fRoad.LastAutotextPhrase = nullptr;
    if (fRoad.IgnoredPhrase && fRoad.IgnoredPhrase == Node)
        fRoad.IgnoredPhrase = nullptr;
    if (ExecutionContext.Fixed == Node)
        ResetExecutionContext();
    if (ExecutionContext.List.removeAll(const_cast<TCustomQozData *>(Node)) > 0 &&
        ExecutionContext.List.isEmpty())
        ResetExecutionContext();
    const auto n = std::erase_if(fRoad.Posted, [Node](const TTypedRoad::TPosted &p) {
        return p.Node && p.Node == Node;
    });
    if (n > 0)
        fSink.Log(QStringLiteral("Posted execution dropped, its phrase was freed"), 7);
}

void TMainExpansion::ForgetPosted(const TTriggerEvent *Event)
{
    const auto n = std::erase_if(fRoad.Posted, [Event](const TTypedRoad::TPosted &p) {
        return p.Event && p.Event == Event;
    });
    if (n > 0)
        fSink.Log(QStringLiteral("Posted execution dropped, its trigger was freed"), 7);
}

void TMainExpansion::ResetCursorPopupInfo()
{
    fSink.Log(QStringLiteral("ResetCursorPopupInfo"), 3);
    fPopupNavigation = false;
    fLastPopupKey = 0;
    fRoad.LastPopup = 0;
    ResetExecutionContext();
    if (!CursorPopup)
        return;
    TExMenuItem &root = CursorPopup->Items();
    root.ClearAll();
    root.Data = nullptr;
    root.SetMenuText(QString());
    root.MenuColor = clMenuColor;
    root.OnMouse = nullptr;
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

namespace bvx
{

TOwnKeyFields &OwnKeyFields()
{
    static TOwnKeyFields fields;
    return fields;
}

} // namespace bvx
