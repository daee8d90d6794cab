// Open menu levels: the selection, moving and scrolling it, opening and
// closing sub-levels, executing the selected entry, extra buttons, numbered
// hotkeys and the keys that drive all of it.

#include "phrasedata/menu_items_toolbars.h"
#include "phrasedata/menu_key_state.h"

#include <algorithm>

namespace bvx {

namespace {

// Virtual key codes the levels react to.
constexpr uint16_t kEnter = 13, kShift = 16, kCtrl = 17, kAlt = 18, kEscape = 27,
                   kPageUp = 33, kPageDown = 34, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38,
                   kRight = 39, kDown = 40, kDelete = 46, kLWin = 91, kRWin = 92, kApps = 93;

bool IsModifier(uint16_t key)
{
    return key == kShift || key == kCtrl || key == kAlt || (key >= 160 && key <= 165) ||
           key == kLWin || key == kRWin;
}

TExMenuItem *AsMenuItem(TExCustomMenuItem *item)
{
    return item && !item->IsSplitter() ? static_cast<TExMenuItem *>(item) : nullptr;
}

bool HasVisibleEntries(const TExMenuItem *item)
{
    for (int i = 0; i < item->AllCount(); ++i)
        if (item->AllItem(i)->Visible)
            return true;
    return false;
}

} // namespace

bool TExMenuItem::IsBelowChild(const TExCustomMenuItem *item) const
{
    while (item && item->Parent() != this)
        item = item->Parent();
    if (!item)
        return false;
    for (const auto &c : fChildren)
        if (c.get() == item)
            return true;
    return false;
}

bool TExMenuItem::Selectable(const TExCustomMenuItem *item)
{
    return item && item->Visible && item->Enabled && !item->IsSplitter();
}

TExCustomMenuItem *TExMenuItem::SelectedItem() const
{
    if (fSelIndex < 0)
        return nullptr;
    const int count = fSelStatic ? StaticCount() : ChildCount();
    if (fSelIndex >= count)
        return nullptr;
    return fSelStatic ? StaticItem(fSelIndex) : ChildMenu(fSelIndex);
}

void TExMenuItem::Clear()
{
    TExPopupMenu *menu = Menu();
    if (fOpenChild && fOpenChild->fParent == this) {
        fOpenChild->SetOpen(false);
        fOpenChild = nullptr;
    }
    if (!fSelStatic)
        fSelIndex = -1;
    if (menu) {
        if (IsBelowChild(menu->fSelectedItem))
            menu->fSelectedItem = nullptr;
        if (IsBelowChild(menu->fCurrentMenu))
            menu->fCurrentMenu = fOpen ? this : nullptr;
    }
    FreeEntries(fChildren);
    fVisStart = 0;
    fVisEnd = -1;
    fMatchText.clear();
    fLastEditText.clear();
    fSavedVisible.clear();
    fInitCount = -1;
    fLastOwnChild = nullptr;
    ResetSearchParts();
}

void TExMenuItem::StaticClear()
{
    TExPopupMenu *menu = Menu();
    if (fSelStatic) {
        if (fOpenChild) {
            fOpenChild->SetOpen(false);
            fOpenChild = nullptr;
        }
        if (menu && menu->fSelectedItem == SelectedItem())
            menu->fSelectedItem = nullptr;
        fSelIndex = -1;
        fSelStatic = false;
    }
    FreeEntries(fStatic);
}

TExCustomMenuItem *TExMenuItem::StaticInsert(int index, std::unique_ptr<TExCustomMenuItem> item)
{
    index = std::clamp(index, 0, StaticCount());
    item->fParent = this;
    if (fSelStatic && fSelIndex >= index)
        ++fSelIndex;
    return fStatic.insert(fStatic.begin() + index, std::move(item))->get();
}

void TExMenuItem::StaticDelete(int index)
{
    if (index < 0 || index >= StaticCount())
        return;
    TExCustomMenuItem *item = StaticItem(index);
    if (fSelStatic && fSelIndex == index)
        fSelIndex = -1;
    else if (fSelStatic && fSelIndex > index)
        --fSelIndex;
    ForgetRemovedEntry(item);
    fStatic.erase(fStatic.begin() + index);
}

void TExMenuItem::ForgetRemovedEntry(TExCustomMenuItem *item)
{
    if (fOpenChild == item)
        HideSubItems();
    if (TExPopupMenu *menu = Menu()) {
        auto below = [item](const TExCustomMenuItem *i) {
            for (; i; i = i->Parent())
                if (i == item)
                    return true;
            return false;
        };
        if (below(menu->fSelectedItem))
            menu->fSelectedItem = nullptr;
        if (below(menu->fCurrentMenu))
            menu->fCurrentMenu = fOpen ? this : nullptr;
        if (below(menu->fClickedItem))
            menu->fClickedItem = nullptr;
    }
}

void TExMenuItem::SetLaidOutRange(int start, int end)
{
    fVisStart = std::max(0, start);
    fVisEnd = end;
}

void TExMenuItem::ShiftLaidOutRange(int start, int end)
{
    if (fVisEnd < 0)
        return; // every row is laid out
    const int rows = fVisEnd - fVisStart;
    if (start >= 0) {
        fVisStart = start;
        fVisEnd = std::min(start + rows, ChildCount() - 1);
    } else {
        fVisEnd = end;
        fVisStart = std::max(0, end - rows);
    }
}

bool TExMenuItem::StaticVisible() const
{
    for (const auto &s : fStatic)
        if (s->Visible && !s->IsSplitter())
            return true;
    return false;
}

bool TExMenuItem::ClosingOrClosed() const
{
    return !fOpen || !Menu();
}

int TExMenuItem::NextSelectable(bool isStatic, int after) const
{
    const int count = isStatic ? StaticCount() : ChildCount();
    for (int i = std::max(after, -1) + 1; i < count; ++i)
        if (Selectable(isStatic ? StaticItem(i) : ChildMenu(i)))
            return i;
    return -1;
}

int TExMenuItem::PrevSelectable(bool isStatic, int before) const
{
    const int count = isStatic ? StaticCount() : ChildCount();
    for (int i = std::min(before, count) - 1; i >= 0; --i)
        if (Selectable(isStatic ? StaticItem(i) : ChildMenu(i)))
            return i;
    return -1;
}

void TExMenuItem::SetOpen(bool open)
{
    TExPopupMenu *menu = Menu();
    if (open) {
        if (fOpen)
            return;
        fOpen = true;
        fExtraActive = false;
        CancelSearch(false, false); // a leftover search of the last show
        if (menu)
            menu->LevelOpened(this);
        return;
    }
    if (!fOpen)
        return;
    if (fOpenChild) {
        fOpenChild->SetOpen(false);
        fOpenChild = nullptr;
    }
    fSelIndex = -1;
    fSelStatic = false;
    fSelExtraBtn = 0;
    fExtraActive = false;
    fLastModifier = 0;
    CancelSearch(true, false);
    fOpen = false;
    if (menu) {
        if (menu->fCurrentMenu == this)
            menu->fCurrentMenu = Parent() && Parent()->fOpen ? Parent() : nullptr;
        menu->LevelClosed(this);
    }
}

void TExMenuItem::Deselect()
{
    HideSubItems();
    if (fSelIndex < 0)
        return;
    fSelIndex = -1;
    fSelStatic = false;
    if (TExPopupMenu *menu = Menu())
        menu->SelectionChanged(this);
}

void TExMenuItem::SelectIndex(int index, bool isStatic, bool delayed, bool preselect,
                              bool openFolder)
{
    TExPopupMenu *menu = Menu();
    if (ClosingOrClosed() || (fOpenChild && fOpenChild->Sticky))
        return;
    fSelExtraBtn = 0;
    menu->fCurrentMenu = this;
    fSelIndex = index;
    fSelStatic = isStatic;
    if (index < 0) {
        HideSubItems();
        menu->SelectionChanged(this);
        return;
    }
    TExCustomMenuItem *item = SelectedItem();
    menu->fSelectedItem = item;
    // The levels above keep the entries that lead here selected.
    for (TExMenuItem *level = this; level->Parent(); level = level->Parent())
        level->Parent()->SelectItemSilently(level, false);
    menu->SelectionChanged(this);
    if (delayed)
        return; // the engine opens a folder when the pointer rests on it
    TExMenuItem *folder = AsMenuItem(item);
    if (openFolder && folder && OpenSubMenu(folder, preselect))
        return;
    HideSubItems();
}

void TExMenuItem::SelectStatic(int index)
{
    SelectIndex(index, true, false, false, false);
}

void TExMenuItem::SelectChild(int index, bool openFolder, bool preselect)
{
    if (index < 0 || index >= ChildCount() || !Selectable(ChildMenu(index)))
        return;
    if (index != fSelIndex || fSelStatic) {
        if (index < VisItemsStart())
            ShiftLaidOutRange(index, -1);
        else if (index > VisItemsEnd())
            ShiftLaidOutRange(-1, index);
        HideSubItems();
        fSelIndex = -1;
    }
    SelectIndex(index, false, false, preselect, openFolder);
}

void TExMenuItem::SelectItemSilently(TExCustomMenuItem *item, bool force)
{
    TExMenuItem *entry = AsMenuItem(item);
    if (!entry || entry->Parent() != this)
        return;
    int index = -1;
    for (int i = VisItemsStart(); i <= VisItemsEnd() && i < ChildCount(); ++i)
        if (ChildMenu(i) == entry)
            index = i;
    if (index < 0 || (index == fSelIndex && !force && !fSelStatic))
        return;
    fSelIndex = index;
    fSelStatic = false;
    if (TExPopupMenu *menu = Menu()) {
        menu->fSelectedItem = entry;
        menu->SelectionChanged(this);
    }
}

void TExMenuItem::Select(TExCustomMenuItem *item, bool openFolder, bool /*forceChange*/,
                         bool preselect)
{
    for (int i = 0; i < ChildCount(); ++i)
        if (ChildMenu(i) == item) {
            SelectChild(i, openFolder, preselect);
            return;
        }
    for (int i = 0; i < StaticCount(); ++i)
        if (StaticItem(i) == item && Selectable(item)) {
            SelectIndex(i, true, false, preselect, openFolder);
            return;
        }
}

bool TExMenuItem::SelectVisible(int item, bool openFolder, bool preselect)
{
    int index = -1;
    for (int n = 0; n <= item; ++n)
        if ((index = NextSelectable(false, index)) < 0)
            return false;
    SelectChild(index, openFolder, preselect);
    return true;
}

bool TExMenuItem::SelectFromCurrent(int item, bool openFolder, bool preselect)
{
    if (item < 0)
        return false;
    int index = VisItemsStart() - 1;
    for (int n = 0; n <= item; ++n)
        if ((index = NextSelectable(false, index)) < 0)
            return false;
    SelectChild(index, openFolder, preselect);
    return true;
}

void TExMenuItem::SelectNext(bool rotate)
{
    if (fSelStatic && fSelIndex >= 0) {
        const int next = NextSelectable(true, fSelIndex);
        if (next >= 0)
            SelectStatic(next);
        else if (rotate)
            SelectChild(NextSelectable(false, -1), false, false);
        return;
    }
    const int next = NextSelectable(false, fSelIndex);
    if (next >= 0) {
        SelectChild(next, false, false);
        return;
    }
    if (StaticVisible()) {
        const int first = NextSelectable(true, -1);
        if (first >= 0) {
            SelectStatic(first);
            return;
        }
    }
    if (rotate)
        SelectChild(NextSelectable(false, -1), false, false);
}

void TExMenuItem::SelectPrev(bool rotate)
{
    if (fSelStatic && fSelIndex >= 0) {
        const int prev = PrevSelectable(true, fSelIndex);
        if (prev >= 0)
            SelectStatic(prev);
        else
            SelectChild(PrevSelectable(false, ChildCount()), false, false);
        return;
    }
    const int prev = PrevSelectable(false, fSelIndex);
    if (prev >= 0) {
        SelectChild(prev, false, false);
        return;
    }
    if (!rotate)
        return;
    const int lastStatic = StaticVisible() ? PrevSelectable(true, StaticCount()) : -1;
    if (lastStatic >= 0)
        SelectStatic(lastStatic);
    else
        SelectChild(PrevSelectable(false, ChildCount()), false, false);
}

void TExMenuItem::ScrollUp()
{
    const int prev = PrevSelectable(false, VisItemsStart());
    if (prev < 0 || fVisEnd < 0)
        return;
    HideSubItems();
    ShiftLaidOutRange(prev, -1);
    if (TExPopupMenu *menu = Menu())
        menu->SelectionChanged(this);
}

void TExMenuItem::ScrollDown()
{
    const int next = NextSelectable(false, VisItemsEnd());
    if (next < 0 || fVisEnd < 0)
        return;
    HideSubItems();
    ShiftLaidOutRange(-1, next);
    if (TExPopupMenu *menu = Menu())
        menu->SelectionChanged(this);
}

void TExMenuItem::ScrollPageDown()
{
    const int target = fSelIndex + (VisItemsEnd() - VisItemsStart());
    int index = NextSelectable(false, target - 1);
    if (index < 0)
        index = PrevSelectable(false, ChildCount());
    SelectChild(index, false, false);
}

void TExMenuItem::ScrollPageUp()
{
    const int target = fSelIndex - (VisItemsEnd() - VisItemsStart());
    int index = target < 0 ? -1 : PrevSelectable(false, target + 1);
    if (index < 0)
        index = NextSelectable(false, -1);
    SelectChild(index, false, false);
}

void TExMenuItem::ScrollToTop()
{
    SelectChild(NextSelectable(false, -1), false, false);
}

void TExMenuItem::ScrollToBottom()
{
    SelectChild(PrevSelectable(false, ChildCount()), false, false);
}

bool TExMenuItem::OpenSubMenu(TExMenuItem *child, bool preselect)
{
    TExPopupMenu *menu = Menu();
    if (ClosingOrClosed() || !child || !child->Enabled)
        return false;
    if (child->AllCount() == 0 && child->IsFolder() && menu->OnSubMenuPopup)
        menu->OnSubMenuPopup(child); // entries made on demand
    if (child->AllCount() == 0)
        return false;
    if (child != fOpenChild) {
        HideSubItems();
        fOpenChild = child;
    }
    child->SetOpen(true);
    menu->fCurrentMenu = child;
    if (preselect) {
        const int first = child->NextSelectable(false, -1);
        if (first >= 0)
            child->SelectChild(first, false, false);
        else if (const int firstStatic = child->NextSelectable(true, -1); firstStatic >= 0)
            child->SelectStatic(firstStatic);
    }
    return true;
}

void TExMenuItem::ShowSubitemsFromCurrent()
{
    if (!fOpen)
        return;
    TExMenuItem *sel = AsMenuItem(SelectedItem());
    if (sel && HasVisibleEntries(sel)) {
        OpenSubMenu(sel, true);
        return;
    }
    auto opens = [this](int i) {
        TExMenuItem *c = AsMenuItem(ChildMenu(i));
        return c && c->Visible && c->Enabled && HasVisibleEntries(c);
    };
    const int from = fSelStatic ? -1 : fSelIndex;
    for (int i = from + 1; i < ChildCount(); ++i)
        if (opens(i)) {
            SelectChild(i, true, true);
            return;
        }
    for (int i = 0; i < from && i < ChildCount(); ++i)
        if (opens(i)) {
            SelectChild(i, true, true);
            return;
        }
}

void TExMenuItem::HideSubItems()
{
    if (!fOpenChild)
        return;
    TExMenuItem *child = fOpenChild;
    fOpenChild = nullptr;
    child->SetOpen(false);
    if (TExPopupMenu *menu = Menu(); menu && fOpen)
        menu->fCurrentMenu = this;
}

bool TExMenuItem::BackToPreviousMenu()
{
    if (!Parent())
        return false;
    Parent()->HideSubItems();
    return true;
}

void TExMenuItem::ExecuteSelected()
{
    TExPopupMenu *menu = Menu();
    TExCustomMenuItem *item = ClosingOrClosed() ? nullptr : SelectedItem();
    if (!item)
        return;
    std::weak_ptr<bool> alive = menu->fModelAlive;
    ProcSelExtraButton();
    if (alive.expired())
        return;
    if (TExMenuItem *folder = AsMenuItem(item); folder && folder->AllCount() > 0) {
        folder->Sticky = !folder->Sticky;
        return;
    }
    // A search result copy runs the entry it stands for.
    TExCustomMenuItem *target = item->RealMenu ? item->RealMenu : item;
    menu->fClickedItem = target;
    auto click = target->OnClick; // a copy: hiding may rebuild the entries
    if (menu->ToolbarMode)
        menu->ResetAllFilters(false);
    if (click || menu->Modal)
        menu->HideMenu(hrClick);
    if (click && !alive.expired())
        click(target);
}

bool TExMenuItem::IsExecKey(uint16_t key, TShiftState shift) const
{
    TExPopupMenu *menu = Menu();
    if (!menu)
        return false;
    if (shift != 0) {
        TShiftState own = 0;
        if (key == kShift || key == 160 || key == 161)
            own = ssShift;
        else if (key == kCtrl || key == 162 || key == 163)
            own = ssCtrl;
        else if (key == kAlt || key == 164 || key == 165)
            own = ssAlt;
        if (shift != own)
            return false;
    }
    const uint16_t exec = menu->ExecuteKey;
    if (key == exec)
        return true;
    return (key == kShift && (exec == 160 || exec == 161)) ||
           (key == kCtrl && (exec == 162 || exec == 163)) ||
           (key == kAlt && (exec == 164 || exec == 165));
}

void TExMenuItem::DoKey(uint16_t key, TShiftState shift, bool isDown)
{
    TExPopupMenu *menu = Menu();
    if (ClosingOrClosed())
        return;
    if (!isDown) {
        if (key == kApps && SelectedItem()) {
            TExCustomMenuItem *item = SelectedItem();
            int x = 0, y = 0;
            menu->ContextButtonPoint(this, item, x, y);
            if (auto mouse = item->OnMouse)
                mouse(item, mbRight, 0, x, y);
            return;
        }
        if (key != 0 && key == fLastModifier) {
            fLastModifier = 0;
            if (!IsModifier(key))
                return;
            if (fSkipNextModifier && menu->PopupShowMode != 1)
                fSkipNextModifier = false;
            else
                menu->PostKeyRequest(this, key, shift);
        }
        return;
    }
    if (menu->IsCollapsed() && key != kEscape)
        return;
    fLastShift = shift;
    if (IsModifier(key)) {
        if (key != fLastModifier) {
            fLastModifier = key;
            fSkipNextModifier = false;
        }
        return;
    }
    const TExShortcut code = MakeHotkeyCode(uint8_t(key), shift, false);
    const bool numbered = std::find(menu->StaticHotkeys.begin(), menu->StaticHotkeys.end(),
                                    code) != menu->StaticHotkeys.end();
    if (key == kEnter || key == kEscape || key == kLeft || key == kDelete ||
        key == menu->ExecuteKey || numbered) {
        menu->PostKeyRequest(this, key, shift);
        return;
    }
    if (!ReportKeyDown(menu, key, shift))
        return;
    bool consumed = true;
    if (MoveKey(key, shift))
        ;
    else if (menu->QuickSearchKey != 0 && code == menu->QuickSearchKey)
        FocusQuickSearch();
    else
        consumed = false;
    fSkipNextChar = consumed;
}

bool TExMenuItem::ReportKeyDown(TExPopupMenu *menu, uint16_t &key, TShiftState shift)
{
    std::weak_ptr<bool> alive = menu->fModelAlive;
    if (auto onKey = menu->OnKeyDown)
        onKey(key, shift);
    return !alive.expired() && !ClosingOrClosed() && key != 0;
}

bool TExMenuItem::MoveKey(uint16_t key, TShiftState shift)
{
    if (key == kUp)
        SelectPrev(true);
    else if (key == kDown)
        SelectNext(true);
    else if (ProcessExtraKey(key, shift))
        ;
    else if (key == kRight)
        ProcKeyRight();
    else if (key == kPageUp)
        ScrollPageUp();
    else if (key == kPageDown)
        ScrollPageDown();
    else if (key == kHome)
        ScrollToTop();
    else if (key == kEnd)
        ScrollToBottom();
    else
        return false;
    return true;
}

void TExMenuItem::DeferredKey(uint16_t key, TShiftState shift)
{
    TExPopupMenu *menu = Menu();
    if (ClosingOrClosed() || !ReportKeyDown(menu, key, shift))
        return;
    if (MoveKey(key, shift))
        ;
    else if (key == kLeft)
        ProcKeyLeft();
    else if (key == kEnter || IsExecKey(key, fLastShift))
        ExecuteSelected();
    else if (key == kEscape) {
        if (!fMatchText.isEmpty() || !fLastEditText.isEmpty()) {
            fLastEditText.clear();
            CancelSearch(false, true); // a second Escape closes
        } else if (Parent() || !menu->ToolbarMode)
            menu->HideMenu(hrUserClose);
    } else if (key != kDelete)
        ProcessStaticHotkeys(key, shift, true);
}

void TExMenuItem::ProcKeyLeft()
{
    if (!fExtraActive) {
        BackToPreviousMenu();
        return;
    }
    if (fSelExtraBtn > 0)
        ProcExtraButtonsPrev();
    else if (!BackToPreviousMenu())
        ProcExtraButtonsPrev();
}

void TExMenuItem::ProcKeyRight()
{
    if (!ProcExtraButtonsNext())
        ShowSubitemsFromCurrent();
}

void TExMenuItem::ProcExtraKey()
{
    fExtraActive = true;
    ProcExtraButtonsNext();
}

bool TExMenuItem::ProcessExtraKey(uint16_t key, TShiftState shift)
{
    TExPopupMenu *menu = Menu();
    if (!menu)
        return false;
    const TExShortcut code = MakeHotkeyCode(uint8_t(key), shift, false);
    if (code != menu->ExtraButtonsKey)
        return false;
    if (!fExtraActive) {
        fExtraActive = true;
        if (menu->AutoHideExtraButtons) {
            menu->SelectionChanged(this); // the buttons appear now
            return true;
        }
    }
    if (code == kRight)
        return false;
    ProcExtraButtonsNext();
    return true;
}

void TExMenuItem::ChangeExtraButton(int index)
{
    fSelExtraBtn = index;
    if (TExPopupMenu *menu = Menu())
        menu->SelectionChanged(this);
}

void TExMenuItem::SelectExtraButton(int index)
{
    if (index != fSelExtraBtn)
        ChangeExtraButton(index);
}

bool TExMenuItem::ProcExtraButtonsNext()
{
    TExCustomMenuItem *item = SelectedItem();
    TExMenuItem *entry = AsMenuItem(item);
    if (!fExtraActive || !fOpen || !entry || HasVisibleEntries(entry) ||
        entry->ExtraButtons.empty())
        return false;
    ChangeExtraButton(std::min(fSelExtraBtn + 1, int(entry->ExtraButtons.size()) - 1));
    return true;
}

bool TExMenuItem::ProcExtraButtonsPrev()
{
    TExMenuItem *entry = AsMenuItem(SelectedItem());
    if (!fOpen || !entry || HasVisibleEntries(entry) || entry->ExtraButtons.empty())
        return false;
    ChangeExtraButton(std::max(fSelExtraBtn - 1, 0));
    return true;
}

bool TExMenuItem::ProcSelExtraButton()
{
    TExCustomMenuItem *item = SelectedItem();
    if (!item || !item->OnExtraButtonClick)
        return false;
    if (fSelExtraBtn < 0) {
        ResetSelExtraButton();
        return false;
    }
    if (fSelExtraBtn >= int(item->ExtraButtons.size()))
        return false;
    auto handler = item->OnExtraButtonClick; // a copy: the handler may rebuild the entries
    handler(item, item->ExtraButtons[size_t(fSelExtraBtn)].Value);
    return true;
}

bool TExMenuItem::ResetSelExtraButton()
{
    TExCustomMenuItem *item = SelectedItem();
    if (!item || !item->OnExtraButtonClick)
        return false;
    auto handler = item->OnExtraButtonClick;
    handler(item, -1);
    return true;
}

namespace {
std::function<bool()> &WinKeyQuery()
{
    static std::function<bool()> query;
    return query;
}
} // namespace

void SetMenuWinKeyQuery(std::function<bool()> Query)
{
    WinKeyQuery() = std::move(Query);
}

bool MenuWinKeyDown()
{
    return WinKeyQuery() && WinKeyQuery()();
}

bool TExMenuItem::ProcessStaticHotkeys(uint16_t key, TShiftState shift, bool doExec)
{
    TExPopupMenu *menu = Menu();
    if (!menu)
        return false;
    // The shift state has no Windows key: it is asked for.
    const TExShortcut code = MakeHotkeyCode(uint8_t(key), shift, MenuWinKeyDown());
    const auto &keys = menu->StaticHotkeys;
    const auto found = std::find(keys.begin(), keys.end(), code);
    if (code == 0 || found == keys.end())
        return false;
    if (doExec && SelectFromCurrent(int(found - keys.begin()), true, true))
        ExecuteSelected();
    return true;
}

void TExMenuItem::FocusQuickSearch()
{
    if (TExPopupMenu *menu = Menu(); menu && fOpen)
        menu->ShowQuickSearchEdit(this);
}

// ---------------------------------------------------------------- the pop-up's side

void TExPopupMenu::RootShown()
{
    fItems.SetOpen(true);
    fCurrentMenu = &fItems;
}

void TExPopupMenu::RootHidden()
{
    fItems.SetOpen(false);
    fCurrentMenu = nullptr;
    fSelectedItem = nullptr;
}

void TExPopupMenu::ExecuteSelected()
{
    if (TExMenuItem *level = fCurrentMenu)
        level->ExecuteSelected();
}

void TExPopupMenu::DoKey(uint16_t key, TShiftState shift, bool isDown)
{
    if (TExMenuItem *level = fCurrentMenu)
        level->DoKey(key, shift, isDown);
}

void TExPopupMenu::ContextButtonPoint(TExMenuItem *, TExCustomMenuItem *, int &x, int &y)
{
    x = Left();
    y = Top();
}

} // namespace bvx
