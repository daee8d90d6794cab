// Menu entries of nodes, folder menus with their static entries, floating
// toolbars and where their positions are stored, and the node-side tree
// view operations.

#include "phrasedata/menu_items_toolbars.h"
#include "phrasedata/toolbar_quick_search.h"

#include "database/row_helpers.h"
#include "foundation/hotkey_codes.h"
#include "foundation/web_texts.h"
#include "foundation/xml_config_file.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/file_services.h"
#include "phrasedata/phrase.h"
#include "phrasedata/sql_rows.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace bvx {

using namespace sqlrows;

// ---------------------------------------------------------------- entries and menus

namespace {

// Asks for the cache line of a text's header (its reference count is written next).
inline void PrefetchTextHeader(const QString &s)
{
    if (!s.isNull())
        __builtin_prefetch(reinterpret_cast<const char *>(s.constData()) - 16, 1);
}

} // namespace

// Climbs to the topmost entry, which for an entry inside a menu is the menu's built-in root item;
// that root alone is given fOwnerMenu, by the TExPopupMenu constructor. A splitter without a
// parent gives null, since it is not a TExMenuItem and must not be cast to one.
TExPopupMenu *TExCustomMenuItem::Menu() const
{
    const TExCustomMenuItem *i = this;
    while (i->fParent)
        i = i->fParent;
    return i->IsSplitter() ? nullptr : static_cast<const TExMenuItem *>(i)->fOwnerMenu;
}

QString TExMenuItem::Caption(int column) const
{
    return column >= 0 && column < ColumnCount ? fCaptions[size_t(column)] : QString();
}

// A caption set on the entry wins. An empty column falls back to the positional hotkey text of the
// menu, which depends on the current scroll position and so is worked out on each call.
QString TExMenuItem::FullCaption(int column) const
{
    const QString own = Caption(column);
    if (!own.isEmpty())
        return own;
    const TExPopupMenu *menu = Menu();
    return menu ? menu->GetStaticHotkeyText(this, column) : QString();
}

// Counts the selectable entries between the first visible one and this one. With a splitter
// between entries A and B at the top of the view, A gets 0 and B gets 1. An entry above the
// visible start, a non-selectable one or one without a parent gets -1.
int TExCustomMenuItem::ItemPositionRelative() const
{
    const TExMenuItem *parent = fParent;
    if (!parent)
        return -1;
    int n = 0;
    // VisItemsStart is raised to at least 0, as ChildMenu is called with the index directly.
    for (int i = std::max(0, parent->VisItemsStart()); i < parent->ChildCount(); ++i) {
        const TExCustomMenuItem *child = parent->ChildMenu(i);
        if (child == this)
            return TExMenuItem::Selectable(child) ? n : -1;
        if (TExMenuItem::Selectable(child))
            ++n;
    }
    return -1;
}

int TExPopupMenu::StaticHotkeyIndex(TExShortcut key) const
{
    const auto found = std::find(StaticHotkeys.begin(), StaticHotkeys.end(), key);
    return found == StaticHotkeys.end() ? -1 : int(found - StaticHotkeys.begin());
}

// Static hotkeys belong to positions, not to entries: the third selectable entry in view gets
// StaticHotkeys[2], whatever it is. Entries past the end of the list get no text, and neither does
// a level with a single entry.
QString TExPopupMenu::GetStaticHotkeyText(const TExCustomMenuItem *item, int column) const
{
    if (column != StaticHotkeyPosition || StaticHotkeys.empty() || !item || !item->Parent() ||
        item->Parent()->ChildCount() <= 1)
        return QString();
    const int p = item->ItemPositionRelative();
    return p >= 0 && p < int(StaticHotkeys.size()) ? HotkeyCodeToText(StaticHotkeys[size_t(p)])
                                                   : QString();
}

// The result is a length in characters, not pixels. It takes in all the static hotkeys, even those
// beyond the number of entries, so the column does not change width while scrolling. The
// conditions for 0 match those under which GetStaticHotkeyText gives no text.
int TExPopupMenu::GetStaticHotkeyWidth(const TExMenuItem *level, int column) const
{
    if (column != StaticHotkeyPosition || StaticHotkeys.empty() || !level ||
        level->ChildCount() <= 1)
        return 0;
    int longest = 0;
    for (TExShortcut key : StaticHotkeys)
        longest = std::max(longest, int(HotkeyCodeToText(key).size()));
    return longest;
}

void TExMenuItem::SetCaption(int column, const QString &text)
{
    if (column >= 0 && column < ColumnCount)
        fCaptions[size_t(column)] = text;
}

void TExMenuItem::SetTextColor(int column, TColor color)
{
    if (column >= 0 && column < ColumnCount)
        fTextColors[size_t(column)] = color;
}

TColor TExMenuItem::TextColor(int column) const
{
    return column >= 0 && column < ColumnCount ? fTextColors[size_t(column)] : 0;
}

// Both lists are emptied here by hand so that they go through FreeEntries and its prefetching,
// which the plain destruction of the members would not do.
TExMenuItem::~TExMenuItem()
{
    FreeEntries(fChildren);
    FreeEntries(fStatic);
}

void TExMenuItem::FreeEntries(EntryList &list)
{
    // Freeing releases caption texts shared with nodes far apart in memory:
    // their headers are fetched two entries ahead.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        // Splitters are left out because they have no captions, and the bound keeps the look-ahead
        // inside the list. Entries two ahead still exist at this point, as the loop frees from
        // front to back.
        if (i + 2 < n && !list[i + 2]->IsSplitter())
            for (const QString &c : static_cast<const TExMenuItem *>(list[i + 2].get())->fCaptions)
                PrefetchTextHeader(c);
        list[i].reset();
    }
    list.clear();
}

TExCustomMenuItem *TExMenuItem::InsertLast(std::unique_ptr<TExCustomMenuItem> item)
{
    // A non-negative fInitCount marks where the ordinary entries end while search results follow
    // them. A new entry without RealMenu goes in at that point instead of at the end of the list.
    if (fInitCount >= 0 && !item->RealMenu)
        return Insert(fInitCount, std::move(item)); // before a search's result copies
    item->fParent = this;
    fChildren.push_back(std::move(item));
    return fChildren.back().get();
}

// Static entries live in their own list, apart from the children, so StaticClear can drop and
// rebuild them without touching the children. The returned pointer is owned by this item.
TExCustomMenuItem *TExMenuItem::StaticAdd(std::unique_ptr<TExCustomMenuItem> item)
{
    item->fParent = this;
    fStatic.push_back(std::move(item));
    return fStatic.back().get();
}

// Looks at this entry and all its ancestors. NewFolderMenu uses it to stop a link that leads back
// into a folder already open above it.
bool TExMenuItem::HasParentWithData(const TCustomQozData *data) const
{
    for (const TExMenuItem *i = this; i; i = i->Parent())
        if (i->Data == data)
            return true;
    return false;
}

std::unique_ptr<TExCustomMenuItem> CreateExMenuItem(const TExMenuItemParams &p)
{
    std::unique_ptr<TExCustomMenuItem> item;
    if (p.separator) {
        item = std::make_unique<TExSplitter>();
    } else {
        auto m = std::make_unique<TExMenuItem>();
        m->MenuTextColumn = p.captionColumn;
        m->SetCaption(p.captionColumn, p.caption);
        item = std::move(m);
    }
    item->Enabled = p.enabled;
    item->MenuColor = p.color;
    item->Data = p.data;
    item->OnClick = p.onClick;
    item->OnMouse = p.onMouse;
    item->OnItemHint = p.onItemHint;
    item->OnItemDesc = p.onItemDesc;
    item->OnExtraButtonClick = p.onExtraButton;
    return item;
}

namespace {

// Values shared by all popup menus of the program: the width limits in pixels, at 96 pixels per
// inch until scaled, and the number of menus now open.
struct TPopupUnitValues {
    int minWidth = 70, maxWidth = 800;
    int openCount = 0;
};
TPopupUnitValues &PopupUnit()
{
    static TPopupUnitValues v;
    return v;
}

} // namespace

int MinPopupWidthLimit()
{
    return PopupUnit().minWidth;
}

int MaxPopupWidthLimit()
{
    return PopupUnit().maxWidth;
}

int OpenPopupCount()
{
    return PopupUnit().openCount;
}

// Scales from the 96 ppi base and not from the current limits, so repeated calls do not add up. At
// 144 ppi the limits become 105 and 1200. Zero or a negative value counts as 96. Menus that
// already exist keep the maximum width they have.
void ScalePopupWidthLimits(int pixelsPerInch)
{
    const int ppi = pixelsPerInch > 0 ? pixelsPerInch : 96;
    PopupUnit().minWidth = 70 * ppi / 96;
    PopupUnit().maxWidth = 800 * ppi / 96;
}

// The root item gets its back pointer here, which is what lets Menu() find the menu from an entry
// at any depth. The width starts at the limit in force at this moment.
TExPopupMenu::TExPopupMenu() : fMaxPopupWidth(MaxPopupWidthLimit())
{
    fItems.fOwnerMenu = this;
    fBackColors.fill(clMenu);
    fHighColors.fill(clMenuHighlight);
    fTextColors.fill(clMenuText);
    fHighTextColors.fill(clMenuText);
    // The default clock is started once and shared by all menus. It counts milliseconds from its
    // first use, and the cast to 32 bits makes it wrap after about 49.7 days. As TickCount is a
    // replaceable function, another time source can be put in its place.
    TickCount = [] {
        static QElapsedTimer clock = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return quint32(clock.elapsed());
    };
}

TExPopupMenu::~TExPopupMenu()
{
    *fModelAlive = false;
    // A menu destroyed while open gives its count back here. HideMenu clears fCounted when it does
    // the same, so the count cannot drop twice for one opening.
    if (fCounted)
        --PopupUnit().openCount;
}

// Values outside the limits are pulled in rather than refused: at 96 ppi, 20 becomes 70 and 5000
// becomes 800.
void TExPopupMenu::SetMaxPopupWidth(int value)
{
    fMaxPopupWidth = std::clamp(value, MinPopupWidthLimit(), MaxPopupWidthLimit());
}

namespace {

TColor SlotOf(const std::array<TColor, TExPopupMenu::ColorSlots> &a, int index, TColor outside)
{
    return index >= 0 && index < TExPopupMenu::ColorSlots ? a[size_t(index)] : outside;
}

// Slot 4 mirrors the slot chosen as cap index. With a cap index of 1, writing slot 1 also writes
// slot 4, while writing slot 2 leaves slot 4 alone. An index outside the array is ignored.
void SetSlot(std::array<TColor, TExPopupMenu::ColorSlots> &a, int index, int capIndex,
             TColor value)
{
    if (index < 0 || index >= TExPopupMenu::ColorSlots)
        return;
    a[size_t(index)] = value;
    if (index == capIndex)
        a[4] = value;
}

} // namespace

TColor TExPopupMenu::GetBackgroundColor(int i) const
{
    return SlotOf(fBackColors, i, clMenu);
}
TColor TExPopupMenu::GetHighlightColor(int i) const
{
    return SlotOf(fHighColors, i, clMenuHighlight);
}
TColor TExPopupMenu::GetTextColor(int i) const
{
    return SlotOf(fTextColors, i, clBtnText);
}
TColor TExPopupMenu::GetHighlightTextColor(int i) const
{
    return SlotOf(fHighTextColors, i, clMenuText);
}
void TExPopupMenu::SetBackgroundColor(int i, TColor v)
{
    SetSlot(fBackColors, i, fCapIndex, v);
}
void TExPopupMenu::SetHighlightColor(int i, TColor v)
{
    SetSlot(fHighColors, i, fCapIndex, v);
}
void TExPopupMenu::SetTextColor(int i, TColor v)
{
    SetSlot(fTextColors, i, fCapIndex, v);
}
void TExPopupMenu::SetHighlightTextColor(int i, TColor v)
{
    SetSlot(fHighTextColors, i, fCapIndex, v);
}

// Takes 0 to 3 and ignores other values. Slot 4 is not refilled here: it follows the new index
// from the next time that slot's colour is set, so the index has to be chosen before the colours.
void TExPopupMenu::SetCapIndex(int value)
{
    if (value >= 0 && value <= 3)
        fCapIndex = value;
}

// The right edge is moved out by the width of the whole desktop: with a left edge of 100 and a
// desktop 1920 wide it becomes 2020. The rectangle then blocks everything to its right as well.
void TExPopupMenu::SetNoOverlapRect(const TRect &r)
{
    fNoOverlapRect = r;
    fNoOverlapRect.Right = r.Left + DesktopRect().w;
}

bool TExPopupMenu::UseNoOverlapRect() const
{
    return fUseNoOverlapRect && PopupPositionMode != 5 && !WasResized;
}

QString TExPopupMenu::ExecuteKeyText() const
{
    if (fExecuteKeyText.isEmpty())
        return {};
    return HotkeyCodeToText(ExecuteKey) + u' ' + fExecuteKeyText;
}

// There is room for one pending action. A second call before the timer fires replaces the first
// action, which then never runs.
void TExPopupMenu::DelayAction(int interval, std::function<void()> action)
{
    fDelayAction = std::move(action);
    StartDelayTimer(interval);
}

void TExPopupMenu::FireDelayedAction()
{
    StopDelayTimer();
    // The action is moved out and the member cleared before the call, so an action that schedules
    // another one through DelayAction does not lose it. Nothing of the menu is touched after the
    // call, which lets the action close or free it.
    auto action = std::move(fDelayAction);
    fDelayAction = nullptr;
    if (action)
        action();
}

void TExPopupMenu::CancelDelayedActions()
{
    if (fCurrentMenu)
        HideHints();
}

// Calls may be nested: EntriesChanged runs once, when the outermost update ends. A surplus call
// does nothing, as the count does not go below zero.
void TExPopupMenu::EndUpdate(bool repaint)
{
    if (fUpdateCount > 0 && --fUpdateCount == 0)
        EntriesChanged(repaint);
}

// Shows the menu at the given point, or at the fixed one in position mode 5. The per-opening
// state, such as WasResized and the clicked entry, is reset before the entries are laid out and
// RootShown is called.
void TExPopupMenu::Popup(int x, int y, int autotextMode, quintptr)
{
    WasResized = false;
    SkipClick = false;
    // The handler is copied first, so it may replace OnBeforePopup while it runs.
    if (auto before = OnBeforePopup)
        before();
    if (PopupPositionMode == 5) {
        const TDesktopRect desk = DesktopRect();
        // A fixed position can end up off the desktop, for instance after a screen was unplugged.
        // The menu then opens at the top left of the primary screen's work area, or at 0, 0 when
        // there is no GUI application or no screen.
        if (desk.Contains(PopupFixedX, PopupFixedY)) {
            x = PopupFixedX;
            y = PopupFixedY;
        } else {
            const QScreen *primary = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                         ? QGuiApplication::primaryScreen()
                                         : nullptr;
            const QRect work = primary ? primary->availableGeometry() : QRect();
            x = work.x();
            y = work.y();
        }
    }
    AutotextMode = autotextMode;
    PopupShowMode = autotextMode;
    fLeft = x;
    fTop = y;
    // PopupModal returns this field, so a click from an earlier opening must not survive.
    fClickedItem = nullptr;
    // Counts each opening once, even when Popup is called again while the menu is shown. Toolbars
    // stay out of OpenPopupCount, so ToolbarMode has to be set before the first Popup.
    if (!fVisible && !ToolbarMode && !fCounted) {
        fCounted = true;
        ++PopupUnit().openCount;
    }
    fVisible = true;
    EntriesChanged(true);
    RootShown();
}

// Shows the menu and waits for it to end; the result is the clicked entry or null. The entry
// belongs to the menu, so it is valid only as long as the menu keeps its entries.
TExCustomMenuItem *TExPopupMenu::PopupModal(int x, int y, int autotextMode, quintptr owner)
{
    if (fVisible)
        HideMenu(hrProgram);
    // Handlers that run inside Popup or the modal loop may destroy this menu. The weak pointer
    // expires with fModelAlive, and after each such call it is tested before any member is used.
    std::weak_ptr<bool> alive = fModelAlive;
    Modal = true;
    Popup(x, y, autotextMode, owner);
    if (alive.expired())
        return nullptr;
    // Preselects the first visible entry. The loop below is skipped if the menu was already closed
    // or clicked during Popup, as there would be nothing left to wait for.
    fItems.SelectVisible(0, false, false);
    if (fVisible && !fClickedItem)
        RunModalLoop();
    if (alive.expired())
        return nullptr;
    Modal = false;
    return fClickedItem;
}

// Closes the menu, or just folds it back to its root level. A click or a loss of focus closes it
// if HideOnClick or HideOnDeactivate allows that; every other reason closes it without condition.
// Toolbars switch both flags off, so clicking an entry there only folds the submenus.
void TExPopupMenu::HideMenu(int reason)
{
    const bool closes = (reason == hrDeactivate && HideOnDeactivate) ||
                        (reason == hrClick && HideOnClick) ||
                        (reason != hrDeactivate && reason != hrClick);
    if (!closes) {
        if (!fVisible)
            return;
        HideHints();
        fItems.Deselect();
        fItems.HideSubItems();
        return;
    }
    if (fCounted) {
        fCounted = false;
        --PopupUnit().openCount;
    }
    // The old state is kept so that OnHide is not called for a menu that was not showing. fVisible
    // is cleared before the windows go, so code called from HideWindows already sees the menu as
    // hidden.
    const bool wasShown = fVisible;
    fVisible = false;
    std::weak_ptr<bool> alive = fModelAlive;
    HideWindows(reason);
    // HideWindows can lead to the menu being destroyed, and then neither RootHidden nor OnHide may
    // be read from it.
    if (alive.expired())
        return;
    RootHidden();
    if (!wasShown)
        return;
    if (auto onHide = OnHide) // a copy: the handler may free the menu
        onHide(reason);
}

void TExPopupMenu::ResetAllFilters(bool hideSearch)
{
    fItems.CancelSearchRecursive(hideSearch);
}

QString TExPopupMenu::CurrentSearchText() const
{
    return fCurrentMenu ? fCurrentMenu->QuickEditMatchText() : QString();
}

// The search text reaches the current level only while that level is open; otherwise the call does
// nothing.
void TExPopupMenu::SetCurrentSearchText(const QString &text)
{
    if (fCurrentMenu && fCurrentMenu->IsOpen())
        fCurrentMenu->RunQuickSearch(text);
}

void TExPopupMenu::MoveTo(int x, int y)
{
    fLeft = x;
    fTop = y;
}

// One value for the whole program: empty, or the IDStr of a single node. It is returned by
// reference because MenuItemMouse writes to it, and NewFolderMenu compares it with a folder's own
// ID to choose the button state.
QString &ClipboardRecordingFolder()
{
    static QString folder;
    return folder;
}

// The smallest rectangle around all screens: two side by side, 1920 and 1280 wide, give a width of
// 3200. The origin can be negative when a screen lies left of or above the primary one. Without a
// GUI application it is empty.
TDesktopRect DesktopRect()
{
    QRect r;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        for (const QScreen *s : QGuiApplication::screens())
            r = r.united(s->geometry());
    return {r.x(), r.y(), r.width(), r.height()};
}

namespace {

// The system menu colour in HTML byte order, or -1.
qint64 SystemMenuHtml()
{
    const auto &f = Services().settings.SystemMenuColor;
    return f ? f() : -1;
}

// A colour counts as default if it is NoColor or equals the system's menu colour. The comparison
// is made in 64 bits, and a negative system value means it is unknown and matches nothing.
bool IsMenuDefault(quint32 htmlColor)
{
    const qint64 sys = SystemMenuHtml();
    return htmlColor == NoColor || (sys >= 0 && qint64(htmlColor) == sys);
}

TColor MenuColorOf(quint32 htmlColor)
{
    if (IsMenuDefault(htmlColor))
        return clMenuColor;
    // Swaps the red and blue bytes, as HTML order is RRGGBB and TColor is BBGGRR: 0x112233 becomes
    // 0x332211. The green byte stays in place.
    return ((htmlColor & 0xFF) << 16) | (htmlColor & 0xFF00) | ((htmlColor >> 16) & 0xFF);
}

// Applies a handler to an entry and every entry below it that carries a node.
void RefreshEntries(TExMenuItem *item)
{
    for (int i = 0; i < item->AllCount(); ++i) {
        TExCustomMenuItem *c = item->AllItem(i);
        // For a folder this call rebuilds the static entries of c, not those of item, so the list
        // being walked here does not change under the loop.
        if (c->Data)
            c->Data->UpdatePopupItem(c, false);
        if (!c->IsSplitter())
            RefreshEntries(static_cast<TExMenuItem *>(c));
    }
}

// The toolbar window's place and size limits into the folder's fields.
void TakeToolbarPlace(TCustomQozFolder *f, const TExPopupMenu &m)
{
    f->toolX = m.Left();
    f->toolY = m.Top();
    f->toolW = m.MaxPopupWidth();
    f->toolH = m.MaxItems;
}

// Replaces the first "%s" and leaves later ones alone, so "Paste %s" with "tabs" gives "Paste
// tabs". A translation without the mark comes back unchanged. QString::arg would not do, as its
// marks have the form %1.
QString FormatOne(const QString &format, const QString &arg)
{
    QString s = format;
    const int p = int(s.indexOf(QLatin1String("%s")));
    if (p >= 0)
        s.replace(p, 2, arg);
    return s;
}

} // namespace

// ---------------------------------------------------------------- entries of nodes

TColor TCustomQozData::MenuColor() const
{
    return MenuColorOf(fColor);
}

// The handler holds a bare pointer to the node, as do the other handlers set in BaseMenuItem, so
// the entry must not be used after its node is gone.
TExCustomMenuItem::HintHandler TCustomQozData::MenuHintProc()
{
    return [this](TExCustomMenuItem *item, TMenuHint &hint) { GetMenuHint(item, hint); };
}

void TCustomQozData::GetMenuHint(TExCustomMenuItem *, TMenuHint &hint)
{
    hint.Format = hfNone;
}

// Ends the chain for descriptions: the handler receives the text by reference and can rewrite it.
// Without a handler the text stays as it came.
void TCustomQozData::GetMenuDescription(QString &text)
{
    TQozMainFile *main = ParentMainFile();
    if (main && main->MenuEvents.OnPopupItemDesc)
        main->MenuEvents.OnPopupItemDesc(this, text);
}

// Builds the entry with this node's handlers but with data as the node it carries. The two differ
// for a link to something that is not a folder: clicks go to the target while Data names the link.
// With showAds the caption is in column 0, otherwise in the configured description column.
std::unique_ptr<TExCustomMenuItem> TCustomQozData::BaseMenuItem(bool showAds, TCustomQozData *data)
{
    TExMenuItemParams p;
    p.captionColumn = showAds ? 0 : MenuColumns().description;
    p.caption = data == this || !fIsLink ? StoredDescription() : Description();
    p.color = MenuColor();
    p.data = data;
    p.onExtraButton = [this](TExCustomMenuItem *i, int v) { MenuExtraButtonClick(i, v); };
    p.onItemDesc = [this](TExCustomMenuItem *, QString &t) { GetMenuDescription(t); };
    p.onItemHint = MenuHintProc();
    p.onMouse = [this](TExCustomMenuItem *i, TMenuMouseButton b, int shift, int x, int y) {
        return MenuItemMouse(i, b, shift, x, y);
    };
    p.onClick = [this](TExCustomMenuItem *i) { MenuItemClick(i); };
    auto item = CreateExMenuItem(p);
    if (IsFolder())
        static_cast<TExMenuItem *>(item.get())->SetIsFolder(true);
    return item;
}

std::unique_ptr<TExCustomMenuItem> TCustomQozData::GenMenuItem(bool showAds)
{
    if (!fIsLink)
        return BaseMenuItem(showAds, this);
    // A link to an item in the trash (the last-used list keeps links to what
    // ran) offers nothing: the trash's items do not run.
    TCustomQozData *target = LinkData();
    if (!target || target->IsInTrash())
        return nullptr;
    // For a linked folder the entry carries the target, for anything else the link itself. The
    // casts after this call hold because BaseMenuItem does not make splitters. The caption is then
    // set to the target's description in the column the entry was built with.
    auto item = target->BaseMenuItem(showAds, target->IsFolder() ? target : this);
    static_cast<TExMenuItem *>(item.get())->SetCaption(
        static_cast<TExMenuItem *>(item.get())->MenuTextColumn, target->Description());
    return item;
}

// The splitter still carries its node and colour, but no handlers, so clicks on it reach nothing.
std::unique_ptr<TExCustomMenuItem> TQozSeparator::GenMenuItem(bool)
{
    TExMenuItemParams p;
    p.separator = true;
    p.color = MenuColor();
    p.data = this;
    return CreateExMenuItem(p);
}

std::unique_ptr<TExCustomMenuItem> TCustomQozFolder::GenMenuItem(bool showAds)
{
    if (!ShowInPopup())
        return nullptr;
    return TCustomQozData::GenMenuItem(showAds);
}

std::unique_ptr<TExCustomMenuItem> TQozPhrase::GenMenuItem(bool showAds)
{
    // A phrase with IsRTFD set gets no entry of its own. The test is skipped for links, whose
    // entry comes from their target.
    if (!fIsLink && IsRTFD())
        return nullptr;
    auto item = TCustomQozData::GenMenuItem(showAds);
    TQozMainFile *main = ParentMainFile();
    TCustomQozFile *file = ParentFile();
    if (!item || !main || !file)
        return item;
    const std::vector<TMenuLevel> levels = main->MenuLevels();
    const int current = CurrentLevelID();
    // Two passes put the button of the current level first and the others after it in list order:
    // levels 1, 2, 3 with 2 current give 2, 1, 3. Levels of other files and levels without an
    // abbreviation get no button.
    for (const TMenuLevel &l : levels)
        if (l.File == file && l.LID == current && !l.Abbr.isEmpty())
            item->AddExtraButton(l.Abbr, l.Description, l.LID);
    for (const TMenuLevel &l : levels)
        if (l.File == file && l.LID != current && !l.Abbr.isEmpty())
            item->AddExtraButton(l.Abbr, l.Description, l.LID);
    return item;
}

void TCustomQozData::UpdatePopupItem(TExCustomMenuItem *, bool) {}

// Brings an existing entry up to date with its node: captions, colours and the grey state. A link
// shows its target's description and colour, and falls back to its own stored ones when the target
// cannot be found.
void TQozData::UpdatePopupItem(TExCustomMenuItem *entry, bool showAds)
{
    if (!entry || entry->IsSplitter())
        return;
    auto *item = static_cast<TExMenuItem *>(entry);
    TCustomQozData *target = fIsLink ? LinkData() : nullptr;
    const QString desc = target ? target->Description() : StoredDescription();
    quint32 color = target ? target->Color() : fColor;
    // An item without a colour of its own takes the one its parent folder reports.
    if (fParentData && IsMenuDefault(color))
        color = fParentData->Color();
    if (IsSuggestion())
        item->HasContextButton = true;

    // The brackets are added only around a real value: "sig" shows as "[sig]", while an empty
    // autotext leaves the column empty.
    const QString autotext =
        fTmpAutotext.isEmpty() ? QString() : u'[' + fTmpAutotext + u']';
    const QString hotkey = fTmpHotkey != 0
                               ? u'(' + HotkeyCodeToText(TExShortcut(fTmpHotkey)) + u')'
                               : QString();
    // With showAds the columns are fixed at 0, 1 and 2. Otherwise the configured layout decides,
    // and a main file gets no autotext or hotkey text.
    if (showAds) {
        item->SetCaption(0, desc);
        if (AutotextColumnShown())
            item->SetCaption(1, autotext);
        if (HotkeyColumnShown())
            item->SetCaption(2, hotkey);
    } else {
        const MenuColumnLayout &cols = MenuColumns();
        item->SetCaption(cols.description, desc);
        if (fDataType != dtMainFile) {
            if (AutotextColumnShown())
                item->SetCaption(cols.autotext, autotext);
            if (HotkeyColumnShown())
                item->SetCaption(cols.hotkey, hotkey);
        }
    }
    // An item is greyed when its folder is inactive. Folders are left out here and are greyed by
    // the folder version of this method according to their own state. Every column has to be set,
    // as each holds its own colour.
    item->OwnTextColor = !IsFolder() && fParentData && !fParentData->Active();
    if (item->OwnTextColor)
        for (int c = 0; c < TExMenuItem::ColumnCount; ++c)
            item->SetTextColor(c, clGrayTextColor);
    item->MenuColor = MenuColorOf(color);
}

void TCustomQozFolder::UpdatePopupItem(TExCustomMenuItem *entry, bool showAds)
{
    TQozData::UpdatePopupItem(entry, showAds);
    if (!entry || entry->IsSplitter())
        return;
    auto *item = static_cast<TExMenuItem *>(entry);
    if (!Active()) {
        item->OwnTextColor = true;
        for (int c = 0; c < TExMenuItem::ColumnCount; ++c)
            item->SetTextColor(c, clGrayTextColor);
    }
    // DoShowInsertMenu clears the static entries before adding one, so repeated updates of the
    // same entry do not pile up.
    DoShowInsertMenu(item, showAds, ShowInsertMenu() && !HideSubitems());
}

// ---------------------------------------------------------------- entry handlers

void TCustomQozData::MenuItemClick(TExCustomMenuItem *item)
{
    if (IsFolder())
        return;
    TQozMainFile *main = ParentMainFile();
    if (main && main->MenuEvents.OnPopupItemClick)
        main->MenuEvents.OnPopupItemClick(item ? item->Menu() : nullptr, this, item);
}

// Returns true when the button press was dealt with here and false when nothing applied. Shift
// with the left button toggles a folder's active state, Alt with the left button toggles the
// recording folder, and the right button goes to the handler. Shift is tested first, so on a
// folder it wins over Alt.
bool TCustomQozData::MenuItemMouse(TExCustomMenuItem *entry, TMenuMouseButton button, int shift,
                                   int x, int y)
{
    TQozMainFile *main = ParentMainFile();
    if (button == mbLeft && (shift & mssShift) && IsFolder()) {
        auto *folder = AsFolder();
        // The change of state is bracketed so that the main file can treat all it causes as one
        // update. EndUpdate has to follow each BeginUpdate.
        if (main)
            main->BeginUpdate();
        folder->SetActive(!folder->Active());
        if (main)
            main->EndUpdate();
        if (entry && !entry->IsSplitter()) {
            // The entry comes first, as this call rebuilds its static entries. RefreshEntries then
            // walks what lies below, whose grey state depends on the folder just switched.
            UpdatePopupItem(entry, false);
            RefreshEntries(static_cast<TExMenuItem *>(entry));
        }
        return true;
    }
    if (button == mbLeft && (shift & mssAlt)) {
        QString &rec = ClipboardRecordingFolder();
        auto *item = entry && !entry->IsSplitter() ? static_cast<TExMenuItem *>(entry) : nullptr;
        if (!rec.isEmpty()) {
            rec.clear();
            if (item)
                item->SetCustomButtonType(tbtOn);
        } else {
            rec = IDStr();
            if (item)
                item->SetCustomButtonType(tbtOff);
        }
        return true;
    }
    if (button == mbRight) {
        if (main && main->MenuEvents.OnPopupItemRightClick)
            main->MenuEvents.OnPopupItemRightClick(entry ? entry->Menu() : nullptr, entry, x, y,
                                                   shift, this);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- folder menus

bool TCustomQozFolder::MenuSpecialFile(int *exType) const
{
    const TCustomQozFile *file = ParentFile();
    if (!file || file->DataType() != dtExtendedFile)
        return false;
    if (exType)
        *exType = file->ExType();
    return true;
}

// Rebuilds the static entries that follow a folder's children. Inside an extended file of type 0
// this is a submenu of paste choices, whatever newItem says; elsewhere it is one insert entry, if
// newItem asks for it. With neither, the static list ends up empty.
void TCustomQozFolder::DoShowInsertMenu(TExMenuItem *item, bool showAds, bool newItem)
{
    try {
        item->StaticClear();
        const int column = showAds ? 0 : MenuColumns().description;
        auto entry = [&](const QString &caption, int tag) {
            auto e = std::make_unique<TExMenuItem>();
            e->MenuTextColumn = column;
            e->SetCaption(column, caption);
            e->MenuColor = clMenuColor;
            e->Tag = tag;
            return e;
        };
        int exType = -1;
        const bool special = MenuSpecialFile(&exType);
        if (special && exType == 0 && !IsFileNode()) {
            auto sub = entry(TranslateStr(2476), 0);
            // The menu is looked up at click time through e->Menu(), since the entries are not yet
            // attached to any menu when they are built.
            auto delimClick = [this](TExCustomMenuItem *e) {
                TQozMainFile *main = ParentMainFile();
                if (main && main->MenuEvents.OnDelimPasteMenuClick)
                    main->MenuEvents.OnDelimPasteMenuClick(e->Menu(), this, e);
            };
            auto add = [&](std::unique_ptr<TExCustomMenuItem> e) {
                e->OnClick = delimClick;
                sub->InsertLast(std::move(e));
            };
            add(entry(TranslateStr(2477), 0));
            // The handler tells the choices apart by Tag: 0 for the first, 1 to 4 for these kinds
            // in array order, and 5 for the last. Reordering the array changes what each tag means
            // to the handler.
            const int kinds[4] = {140, 141, 142, 144};
            for (int i = 0; i < 4; ++i)
                add(entry(FormatOne(TranslateStr(2478), TranslateStr(kinds[i])), i + 1));
            auto split = std::make_unique<TExSplitter>();
            split->MenuColor = clMenuColor;
            // The splitter bypasses add, as it needs no click handler.
            sub->InsertLast(std::move(split));
            add(entry(TranslateStr(2479), 5));
            // Ownership of the submenu passes to item here, so add, which refers to sub, must not
            // be called after this.
            item->StaticAdd(std::move(sub));
        } else if (newItem) {
            auto e = entry(TranslateStr(713), 0);
            e->ImageIndex = 18;
            e->OnClick = [this](TExCustomMenuItem *i) {
                TQozMainFile *main = ParentMainFile();
                if (main && main->MenuEvents.OnInsertMenuClick)
                    main->MenuEvents.OnInsertMenuClick(i->Menu(), this, i);
            };
            item->StaticAdd(std::move(e));
        }
    } catch (const std::exception &e) {
        // A failure is logged and not passed on, so the rest of the menu is still shown.
        LogText(QStringLiteral("DoShowInsertMenu Error: ") + QString::fromUtf8(e.what()), 1);
    }
}

// Fills parentMenu with entries for this folder's children and goes down into subfolders at once,
// so the whole tree of entries exists when it returns. It appends and does not clear, so callers
// empty the menu first.
void TCustomQozFolder::NewFolderMenu(TExMenuItem *parentMenu, const QString &exeName,
                                     const QString &wndTitle, bool doCreateNew, bool showAds)
{
    if (!parentMenu || !AppVisibility() || HideSubitems())
        return;
    auto mouse = [this](TExCustomMenuItem *i, TMenuMouseButton b, int shift, int x, int y) {
        return MenuItemMouse(i, b, shift, x, y);
    };
    if (fIsLink) {
        TCustomQozData *target = LinkData();
        TCustomQozFolder *folder = target ? target->AsFolder() : nullptr;
        // Stops endless recursion, for example when folder A holds a link to A. The test starts
        // one level above parentMenu, because GenMenuItem has already given the entry of a linked
        // folder the target as its Data, and a test from parentMenu itself would match every time.
        if (folder && parentMenu->Parent() && !parentMenu->Parent()->HasParentWithData(folder)) {
            // These values apply for a moment only if the target goes on to fill the entry: its
            // own NewFolderMenu sets Data, text and mouse handler again. If the target hides its
            // subitems, the link's values stay.
            parentMenu->Data = this;
            parentMenu->SetMenuText(Description());
            parentMenu->OnMouse = mouse;
            folder->NewFolderMenu(parentMenu, exeName, wndTitle, doCreateNew, showAds);
        }
        return;
    }
    parentMenu->Data = this;
    parentMenu->MenuColor = MenuColor();
    parentMenu->SetMenuText(Description());
    parentMenu->OnMouse = mouse;
    int exType = -1;
    const bool special = MenuSpecialFile(&exType);
    // The button shows whether this folder is the one stored by MenuItemMouse: tbtOff for the
    // stored folder, tbtOn for all others.
    if (special && exType == 0 && !IsFileNode())
        parentMenu->SetCustomButtonType(IDStr() != ClipboardRecordingFolder() ? tbtOn : tbtOff);
    // The children are a linked walk over nodes far apart in memory: each one's
    // first fields are fetched three entries before its entry is built, its
    // class found and its own fields fetched two before, its texts one before.
    struct Ahead {
        TCustomQozData *node = nullptr;
        TQozData *data = nullptr;
        TCustomQozFolder *folder = nullptr;
    };
    // Each step takes a null node (past the last child) and does nothing.
    auto fetchNode = [](const TCustomQozData *n) {
        if (!n)
            return;
        __builtin_prefetch(n);
        __builtin_prefetch(&n->fDescription);
        __builtin_prefetch(&n->fNextData);
    };
    auto classify = [](TCustomQozData *n) {
        if (!n)
            return Ahead();
        Ahead a{n, n->AsData(), n->AsFolder()};
        if (a.data) {
            __builtin_prefetch(&a.data->fAppVisibility);
            __builtin_prefetch(&a.data->fTmpAutotext);
        }
        if (n->fDataType == dtPhrase) {
            const auto *p = static_cast<const TQozPhrase *>(n);
            __builtin_prefetch(&p->fRTFD);
            __builtin_prefetch(&p->fExecLevelID);
        }
        return a;
    };
    auto fetchTexts = [](const Ahead &a) {
        if (!a.node)
            return;
        PrefetchTextHeader(a.node->fDescription);
        if (a.data)
            PrefetchTextHeader(a.data->fTmpAutotext);
    };
    auto nextOf = [](const Ahead &a) { return a.node ? a.node->fNextData : nullptr; };
    // Primes a window of three nodes. With children A, B, C and D the first pass builds A while B
    // and C are already classified and D is being fetched. Near the end the later places hold null
    // nodes.
    Ahead cur = classify(fFirstChild);
    Ahead next = classify(nextOf(cur));
    Ahead after = classify(nextOf(next));
    // The window moves on in the loop header, so the continue statements below still advance it.
    for (; cur.node; cur = next, next = after, after = classify(nextOf(after))) {
        fetchNode(nextOf(after));
        fetchTexts(next);
        TCustomQozData *c = cur.node;
        TQozData *d = cur.data;
        TCustomQozFolder *f = cur.folder;
        // Hidden children are skipped before an entry is built for them.
        if ((d && !d->AppVisibility()) || (f && !f->ShowInPopup()))
            continue;
        std::unique_ptr<TExCustomMenuItem> item = c->GenMenuItem(showAds);
        if (!item)
            continue;
        // GenMenuItem sets the main caption and handlers; this adds autotext, hotkey and colours.
        // It runs before the insertion, so the entry is complete when it joins the menu.
        c->UpdatePopupItem(item.get(), showAds);
        // The unique pointer is empty after the move, so the returned pointer is used from here
        // on.
        TExCustomMenuItem *added = parentMenu->InsertLast(std::move(item));
        if (f && !added->IsSplitter())
            f->NewFolderMenu(static_cast<TExMenuItem *>(added), exeName, wndTitle, doCreateNew,
                             showAds);
    }
    // Comes last and has the final word on the static entries: for a subfolder it replaces what
    // UpdatePopupItem put there a moment ago, this time also taking doCreateNew into account.
    DoShowInsertMenu(parentMenu, showAds, !special && doCreateNew && ShowInsertMenu());
}

// Empties the given menu, fills it from this folder with the configured columns and opens it if
// anything came out. An empty menu is not shown. The caller keeps ownership of popupMenu.
void TCustomQozFolder::ShowPopupMenu(int x, int y, TExPopupMenu *popupMenu, int autotextMode,
                                     const QString &exeName, const QString &wndTitle,
                                     bool doCreateNew)
{
    if (!popupMenu)
        return;
    popupMenu->Items().ClearAll();
    NewFolderMenu(&popupMenu->Items(), exeName, wndTitle, doCreateNew, false);
    if (popupMenu->Items().AllCount() > 0)
        popupMenu->Popup(x, y, autotextMode, quintptr(-1));
}

// ---------------------------------------------------------------- folder flags of menus

bool TCustomQozFolder::ShowInPopup() const
{
    if (fDataType == dtMainFile)
        return true;
    if (fTemplate || !fShowPopupItem)
        return false;
    if (fParentData && !fParentData->IsTrashFolder())
        return fParentData->ShowInPopup();
    return true;
}

// The switch has an effect only when the parent itself shows, since a hidden parent hides this
// folder whatever its flag says.
bool TCustomQozFolder::CanTogglePopup()
{
    if (fDataType == dtMainFile)
        return false;
    return fParentData ? fParentData->ShowInPopup() : true;
}

void TCustomQozFolder::SetShowInPopup(bool v)
{
    // Compares with the effective state, which includes the ancestors, and not with the stored
    // flag alone.
    if (v == ShowInPopup() || !CheckCanChange(false, true))
        return;
    if (fDataType == dtMainFile) {
        fShowPopupItem = true;
        return;
    }
    fShowPopupItem = v;
    UpdateTreeNode();
    // The children's visibility depends on this folder's state, so their tree nodes are checked
    // again even though their own data did not change.
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        c->UpdateNodeVisibility(false);
    DoModified(true);
}

// The stored wish counts only if nothing overrides it: extended files and dynamic folders do not
// offer the insert entry.
bool TCustomQozFolder::ShowInsertMenu() const
{
    return fShowInsertMenu && !fHideInsertMenu && fDataType != dtExtendedFile &&
           fDataType != dtDynamicFolder;
}

void TCustomQozFolder::SetShowInsertMenu(bool v)
{
    if (v == fShowInsertMenu)
        return;
    fShowInsertMenu = v;
    // The setting is pushed down through all subfolders. One that fails CheckCanChange gets false
    // even when v is true. The early return above also means that subfolders are left alone when
    // this folder already has the value.
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        if (TCustomQozFolder *f = c->AsFolder())
            f->SetShowInsertMenu(v && f->CheckCanChange(true, true));
    if (fToolPopup || showToolbar)
        UpdateToolbarChain();
}

// ---------------------------------------------------------------- floating toolbars

void TCustomQozFolder::ToolbarDeleter::operator()(TExPopupMenu *m) const
{
    // Deleting needs the complete type, which is known here; with a type that is merely declared,
    // the destructor would not run.
    delete m;
}

// Opens a toolbar for this folder at the given point. A point outside the desktop becomes 0, 0,
// and a width of 0 or less keeps the stored one.
void TCustomQozFolder::CreateToolbar(int x, int y, int w)
{
    // The old window has to go before the new position is stored. ReCreateToolbar copies the place
    // of a visible toolbar back into toolX and toolY and would overwrite the values given here.
    fToolPopup.reset();
    if (DesktopRect().Contains(x, y)) {
        toolX = x;
        toolY = y;
    } else {
        toolX = 0;
        toolY = 0;
    }
    if (w > 0)
        toolW = w;
    // Set before SetUserToolbarPos, which stores the position while this flag is true and deletes
    // the stored entry otherwise.
    showToolbar = true;
    ReCreateToolbar();
    DoModified(true);
    SetUserToolbarPos();
    WriteDesktopConfig();
    TQozMainFile *main = ParentMainFile();
    // Toolbars are hidden at the moment, so the new one was built but not shown; the flag records
    // that its first showing is still to come.
    if (main && !main->ToolbarsVisible() && AppVisibility())
        toolFirstShow = true;
}

void ApplyToolbarQuickSearch(TExPopupMenu &m, const TToolbarSettings &ts)
{
    m.QuickSearchCount = ts.QuickSearchCount;
    m.QuickSearchCase = ts.QuickSearchCaseSensitive;
    // The setting and the menu field have opposite senses: matching anywhere means the match need
    // not be at the start. The same holds for the extended search below.
    m.QuickSearchMustStart = !ts.QuickSearchMatchAnywhere;
    m.QuickSearchRecursive = ts.QuickSearchRecursive;
    m.QuickSeachExtended = ts.QuickSearchExtended;
    m.QuickSearchMenuText = ts.QuickSearchInMenuText;
    m.QuickSearchExtMustStart = !ts.QuickSearchExtendedMatchAnywhere;
    m.QuickJumpActive = ts.QuickJump;
}

// Builds a new toolbar window from the settings, the handlers and the folder's entries, and shows
// it if toolbars are visible. The new menu stays in a local pointer until it is complete, so
// handlers see a null fToolPopup while it is being filled.
void TCustomQozFolder::ReCreateToolbar()
{
    needUpdate = false;
    if (IsInTrash())
        return;
    TQozMainFile *main = ParentMainFile();
    bool collapsed = false;
    if (fToolPopup) {
        // Place and collapsed state are read before the old window is destroyed. A hidden one is
        // not asked, and the stored position stays in force.
        if (fToolPopup->IsVisible()) {
            TakeToolbarPlace(this, *fToolPopup);
            collapsed = fToolPopup->IsCollapsed();
        }
        fToolPopup.reset();
    }
    const auto &create = Services().createPopupMenu;
    // The service can supply its own kind of menu; without it the plain TExPopupMenu is used.
    std::unique_ptr<TExPopupMenu> made = create ? create() : std::make_unique<TExPopupMenu>();
    TExPopupMenu *m = made.get();
    const TToolbarSettings &ts = Services().settings.Toolbars;
    // The setters also fill slot 4 from the slot of the menu's cap index, so four colours are
    // enough here.
    for (int i = 0; i < 4; ++i) {
        m->SetTextColor(i, ts.TextColors[size_t(i)]);
        m->SetHighlightTextColor(i, ts.HighlightTextColors[size_t(i)]);
        m->SetBackgroundColor(i, ts.BackgroundColors[size_t(i)]);
        m->SetHighlightColor(i, ts.HighlightColors[size_t(i)]);
    }

    TExPopupMenu::HintTexts &h = m->Hints;
    h.ExtraButton = TranslateStr(4455).trimmed();
    h.ResizeWidth = TranslateStr(2241);
    h.ResizeWidthMax = TranslateStr(2242);
    h.ResizeHeight = TranslateStr(2243);
    h.ResizeHeightMax = TranslateStr(2244);
    h.Search = TranslateStr(490);
    h.SimpleSearch = TranslateStr(655);
    h.SearchButton = TranslateStr(655);
    h.ConfigButton = TranslateStr(668);
    h.PinButton = TranslateStr(669);
    h.OnButton = TranslateStr(567);
    h.OffButton = TranslateStr(568);

    m->DragDrop = ts.DragDrop;
    if (!ts.FontName.isEmpty() &&
        (ts.FontName != m->CustomFontName || ts.FontSize != m->CustomFontSize)) {
        m->CustomFontName = ts.FontName;
        m->CustomFontSize = ts.FontSize;
        m->CustomFont = true;
    }
    m->ShowContextButton = true;
    ApplyToolbarQuickSearch(*m, ts);
    m->CanResizeWidth = true;
    m->CanResizeHeight = true;

    // The folder's own handlers.
    m->OnDrop = [this](TExCustomMenuItem *item, const QByteArray &mime) {
        TQozMainFile *mf = ParentMainFile();
        return mf && mf->MenuEvents.OnToolDrop ? mf->MenuEvents.OnToolDrop(item, mime) : 0;
    };
    m->OnDropText = [this](TExCustomMenuItem *item, const QString &text, const QString &html) {
        TQozMainFile *mf = ParentMainFile();
        if (mf && mf->MenuEvents.OnToolDropText)
            mf->MenuEvents.OnToolDropText(item, text, html);
    };
    m->OnDragEnd = [this](TExCustomMenuItem *item, int effect, int x, int y) {
        TQozMainFile *mf = ParentMainFile();
        if (effect == 1) {
            if (mf && mf->MenuEvents.OnToolEndDrag)
                mf->MenuEvents.OnToolEndDrag(item, effect, x, y);
            else if (item && item->Data && item->Data->IsFolder())
                item->Data->AsFolder()->CreateToolbar(x, y, 0);
        } else if (effect == 2) {
            LogText(QStringLiteral("OLE Drop"), -1);
        }
    };
    m->OnDragStart = [this](TExCustomMenuItem *item) {
        TQozMainFile *mf = ParentMainFile();
        if (mf && mf->MenuEvents.OnToolStartDrag)
            mf->MenuEvents.OnToolStartDrag(item);
        return false;
    };
    m->OnToolbarMoved = [this]() {
        if (!fToolPopup)
            return;
        // Moving the window stores its new place at once, and toolX and toolY then already hold it
        // for the MoveTo below.
        UpdateToolSettings();
        TQozMainFile *mf = ParentMainFile();
        if (mf && mf->ToolbarsVisible())
            fToolPopup->MoveTo(toolX, toolY);
    };
    m->OnSubMenuPopup = [this](TExMenuItem *item) {
        if (!item || item->StaticCount() == 0)
            return;
        // The last static entry is the one DoShowInsertMenu added. Its caption is translated again
        // each time a submenu opens, so a changed language shows without rebuilding the toolbar.
        TExCustomMenuItem *last = item->StaticItem(item->StaticCount() - 1);
        if (last->IsSplitter())
            return;
        auto *e = static_cast<TExMenuItem *>(last);
        int exType = -1;
        const bool inHistory = MenuSpecialFile(&exType) && exType == 0;
        e->SetMenuText(TranslateStr(inHistory ? 2476 : 712));
    };
    m->OnQSButtonClick = [this](int x, int y) {
        TQozMainFile *mf = ParentMainFile();
        if (mf && mf->MenuEvents.OnQSBtnClick)
            mf->MenuEvents.OnQSBtnClick(fToolPopup.get(), x, y);
    };
    m->OnQuickSearchText = [](TExCustomMenuItem *item) -> QString {
        // Gives the search the content behind an entry: the plain text of a phrase or the value of
        // a variable. Other nodes, and entries without a node, yield an empty text.
        TCustomQozData *d = item ? item->Data : nullptr;
        if (!d)
            return {};
        if (d->DataType() == dtPhrase)
            return static_cast<TQozPhrase *>(d)->GetPlainText(false);
        if (d->DataType() == dtVariable)
            return QString::number(static_cast<TQozVariable *>(d)->Value());
        return {};
    };
    if (main)
        m->PassThrough = main->MenuEvents.PassThrough;

    // The entries go in as one update, and the false at the end asks for no repaint, as the window
    // is not shown yet.
    m->BeginUpdate();
    NewFolderMenu(&m->Items(), QString(), QString(), true, true);
    m->EndUpdate(false);
    // Has to be set before Popup, or the toolbar would be counted as an open popup menu.
    m->ToolbarMode = true;
    m->ToolbarHint = GetDataPath(QStringLiteral(" \u00BB "), true);
    m->HideOnClick = false;
    m->HideOnDeactivate = false;
    // The width is clamped to the current limits, so the menu may be narrower or wider than toolW.
    m->SetMaxPopupWidth(toolW);
    m->MaxItems = toolH;
    m->ItemHints = ts.ItemHints;
    m->HintLength = ts.HintLength;
    m->TitleBarStyle = ts.CompactTitle ? 2 : 1;
    m->HintDelay = ts.HintDelay;
    m->OnHide = [this](int reason) {
        // When the user closes the toolbar, FreeToolbar destroys the very menu that is calling.
        // This works because HideMenu calls a copy of the handler and touches nothing afterwards.
        // The flag is cleared before SetUserToolbarPos, so the stored position is removed.
        if (reason == hrUserClose) {
            FreeToolbar();
            showToolbar = false;
            SetUserToolbarPos();
            WriteDesktopConfig();
        } else if (fToolPopup) {
            TakeToolbarPlace(this, *fToolPopup);
        }
    };
    m->OnPopupShown = [this]() {
        TQozMainFile *mf = ParentMainFile();
        if (mf && mf->MenuEvents.OnShowToolbar)
            mf->MenuEvents.OnShowToolbar(fToolPopup.get(), mf);
    };
    m->OnCanClose = [this]() {
        TQozMainFile *mf = ParentMainFile();
        // Without a handler the toolbar may be closed.
        return mf && mf->MenuEvents.OnToolbarCanClose ? mf->MenuEvents.OnToolbarCanClose(this)
                                                      : true;
    };
    m->OnPinClick = [this](TExCustomMenuItem *item) {
        TQozMainFile *mf = ParentMainFile();
        if (mf && mf->MenuEvents.OnPinMenuClick)
            mf->MenuEvents.OnPinMenuClick(item, mf);
    };
    m->ToolCaption = StoredDescription();
    if (ts.CaptionSuffix)
        m->ToolCaption += TranslateStr(2847);
    // Ownership moves from the plain unique pointer to the folder's own, which has a different
    // deleter; hence release and reset instead of a move.
    fToolPopup.reset(made.release());
    // The collapsed state is restored before the window opens, so it appears in its final shape.
    fToolPopup->SetCollapsed(collapsed);
    if (main && main->ToolbarsVisible() && AppVisibility())
        fToolPopup->Popup(toolX, toolY, 0, 0);
    if (main)
        main->AddToolbar(this);
}

// Replaces the entries but keeps the window with its place and settings, unlike ReCreateToolbar,
// which is the fallback when there is no window yet. A hidden toolbar is shown again if toolbars
// are visible and the folder is neither hidden nor in the trash.
void TCustomQozFolder::RefreshToolbar()
{
    if (!fToolPopup) {
        ReCreateToolbar();
        return;
    }
    fToolPopup->BeginUpdate();
    fToolPopup->Items().ClearAll();
    NewFolderMenu(&fToolPopup->Items(), QString(), QString(), true, true);
    fToolPopup->EndUpdate(true);
    TQozMainFile *main = ParentMainFile();
    if (!fToolPopup->IsVisible() && main && main->ToolbarsVisible() && AppVisibility() &&
        !IsInTrash())
        fToolPopup->Popup(toolX, toolY, 0, 0);
}

// A change in this folder also shows in the toolbars of all folders above it, as they hold the
// whole tree below them. The walk therefore goes up to the root and refreshes each toolbar on the
// way.
void TCustomQozFolder::UpdateToolbarChain()
{
    TQozMainFile *main = ParentMainFile();
    for (TCustomQozFolder *f = this; f; f = f->ParentData()) {
        // Everything below a folder that is going away goes with it.
        if (f->isDestroying || f->fIsClearing)
            return;
        if (!f->fToolPopup && !f->showToolbar)
            continue;
        const TCustomQozFile *file = f->ParentFile();
        // While toolbars are hidden, an update is running or the file is being loaded or cleared,
        // a refresh is put off: needUpdate marks the toolbar, and ReCreateToolbar clears the mark.
        if (main && main->ToolbarsVisible() && !main->Updating() && file &&
            !file->IsFileClearing() && !file->LoadingFromFile())
            f->RefreshToolbar();
        else
            f->needUpdate = true;
    }
}

void TCustomQozFolder::UpdateFloat()
{
    if (!isDestroying)
        UpdateToolbarChain();
}

// An item that is not a folder has no toolbar, so the walk starts at its parent.
void TQozData::UpdateFloat()
{
    if (fParentData)
        fParentData->UpdateToolbarChain();
}

void TCustomQozFolder::FreeToolbar()
{
    // The toolbar is taken off the main file's list first, while the window still exists, and
    // destroyed after that.
    if (TQozMainFile *main = ParentMainFile())
        main->DeleteToolbar(this);
    fToolPopup.reset();
    DoModified(true);
}

void TCustomQozFolder::CloseToolbar()
{
    if (fToolPopup)
        FreeToolbar();
    // With the flag false, SetUserToolbarPos deletes the stored position. DoModified runs before
    // it because the SQL path returns early while DataModified is false.
    showToolbar = false;
    DoModified(true);
    SetUserToolbarPos();
}

void TCustomQozFolder::UpdateToolSettings()
{
    if (!fToolPopup)
        return;
    TakeToolbarPlace(this, *fToolPopup);
    DoModified(true);
    SetUserToolbarPos();
    WriteDesktopConfig();
}

// The file is identified by a hash of its location, which keeps path characters out of the node
// name, and the folder by its ID, as in "folder_12". Moving the file to another location therefore
// leads to a different entry.
QString TCustomQozFolder::DesktopConfigPath()
{
    const TCustomQozFile *file = ParentFile();
    return QStringLiteral("desktop/file_") + MD5HexUtf8(file ? file->CurrentLocation() : QString()) +
           QStringLiteral("/folder_") + QString::number(ID());
}

// Stores the position, or removes it when the toolbar is off. Nodes in a database go to the floats
// table, all others to the desktop configuration in memory; WriteDesktopConfig brings that to
// disk.
void TCustomQozFolder::SetUserToolbarPos()
{
    try {
        if (IsSQL()) {
            SaveToolbarSQL();
            return;
        }
        TQozMainFile *main = ParentMainFile();
        TXMLConfigFile *cfg = main && ParentFile() ? main->DesktopConfig() : nullptr;
        if (!cfg)
            return;
        const QString path = DesktopConfigPath();
        // Splits the path into parent and last part for DeleteNode: "desktop/file_X/folder_12"
        // becomes "desktop/file_X" and "folder_12".
        const int cut = int(path.lastIndexOf(u'/'));
        if (showToolbar) {
            cfg->ForceNodes(path);
            cfg->WriteValue(path, QStringLiteral("x"), QString::number(toolX));
            cfg->WriteValue(path, QStringLiteral("y"), QString::number(toolY));
            cfg->WriteValue(path, QStringLiteral("w"), QString::number(toolW));
            cfg->WriteValue(path, QStringLiteral("h"), QString::number(toolH));
            cfg->WriteValue(path, QStringLiteral("visible"), QStringLiteral("-1"));
        } else if (cfg->PathExists(path)) {
            cfg->DeleteNode(path.left(cut), path.mid(cut + 1));
        }
    } catch (const std::exception &e) {
        LogText(QStringLiteral("Error in SetUserToolbarPos -> %1").arg(QString::fromUtf8(e.what())),
                1);
    }
}

void TCustomQozFolder::SaveToolbarSQL()
{
    const QString key = IDStr();
    if (key.isEmpty() || !DataModified)
        return;
    TDBQuery *q = NodeQuery();
    TCustomQozFile *file = ParentFile();
    if (!q || !file)
        return;
    try {
        // The change takes effect with Commit. If a statement throws, Commit is not reached and
        // the failure is just logged.
        TNodeTransaction tx(q, fDataLocked);
        if (showToolbar) {
            // Positions are kept per node and user, so users of one database can place the same
            // toolbar differently.
            SaveFloatPos(*q, key, file->UserUID(), toolX, toolY, toolW, toolH);
        } else {
            q->Close();
            q->ClearParams();
            q->SetParam(QStringLiteral("id"), key);
            q->SetParam(QStringLiteral("uid"), file->UserUID());
            q->ExecSQL(QStringLiteral("DELETE FROM floats WHERE id = :id AND uid = :uid"));
        }
        tx.Commit();
    } catch (const std::exception &) {
        LogText(QStringLiteral("Failed to save float settings: %1").arg(ID()), 8);
    }
}

// Reads the stored place and returns whether the toolbar should be visible. The defaults are set
// first, so the fields are usable even when there is no configuration.
bool TCustomQozFolder::LoadToolbarSettings()
{
    toolX = 0;
    toolY = 0;
    toolW = 400;
    toolH = Services().settings.MaxPopupItems;
    TQozMainFile *main = ParentMainFile();
    TXMLConfigFile *cfg = main && ParentFile() ? main->DesktopConfig() : nullptr;
    if (!cfg)
        return false;
    const QString path = DesktopConfigPath();
    auto value = [&](const char *name, int def) {
        bool ok = false;
        const int v = cfg->SelectXPath(path + u'/' + QLatin1String(name)).toInt(&ok);
        // A missing or non-numeric value falls back to the default, while a stored 0 is kept,
        // which is why ok is tested and not the number.
        return ok ? v : def;
    };
    toolX = value("x", 0);
    toolY = value("y", 0);
    toolW = value("w", 400);
    toolH = value("h", Services().settings.MaxPopupItems);
    const QString visible = cfg->SelectXPath(path + QStringLiteral("/visible")).trimmed();
    // SetUserToolbarPos writes "-1" for visible; "true" in any case and any other non-zero number
    // are accepted too. A missing value reads as 0 and means hidden.
    return visible == QLatin1String("-1") || visible.compare(QLatin1String("true"),
                                                             Qt::CaseInsensitive) == 0 ||
           (visible.toInt() != 0);
}

void TCustomQozFolder::WriteDesktopConfig()
{
    TQozMainFile *main = ParentMainFile();
    TXMLConfigFile *cfg = main ? main->DesktopConfig() : nullptr;
    if (!cfg)
        return;
    main->OptimizeDesktopConfig();
    try {
        cfg->UpdateFile(false);
    } catch (const std::exception &e) {
        LogText(QStringLiteral("Error in SetUserToolbarPos -> %1").arg(QString::fromUtf8(e.what())),
                1);
    }
}

// ---------------------------------------------------------------- tree views

TreeAdapter *TCustomQozData::ParentTree() const
{
    TQozMainFile *main = ParentMainFile();
    return main ? main->ParentPhraseTree() : nullptr;
}

// Gives the tree entry under which this node hangs. With separate trees the answer is null, as
// folder entries are then not the parents of the items listed.
TreeEntry *TCustomQozData::ParentNode() const
{
    TQozMainFile *main = ParentMainFile();
    if (!main || main == this || !fParentData)
        return nullptr;
    return main->SingleTree() ? fParentData->TreeNode() : nullptr;
}

// Finds this node's entry in the given tree. With a single tree both roles share fTreeNode; with
// two, the directory tree holds folders only, so other nodes have no entry there.
TreeEntry *TCustomQozData::NodeForTree(TreeAdapter *tree)
{
    TQozMainFile *main = ParentMainFile();
    if (!main || !tree)
        return nullptr;
    if (tree == main->ParentPhraseTree())
        return fTreeNode;
    if (tree == main->ParentDirTree()) {
        if (main->SingleTree())
            return fTreeNode;
        return IsFolder() ? AsFolder()->DirTreeNode() : nullptr;
    }
    return nullptr;
}

void TCustomQozData::SelectNode()
{
    if (TreeAdapter *tree = ParentTree(); tree && fTreeNode)
        tree->Select(fTreeNode);
}

void TCustomQozData::ShowNode(bool visible)
{
    if (!visible) {
        RemoveTreeNode(true);
        return;
    }
    CreateTreeNode();
    UpdateTreeNode();
}

void TCustomQozData::ReCreateVisuals()
{
    RemoveTreeNode(true);
    KeepInterfaceResponsive();
    CreateTreeNode();
}

// Moves the entry in the main tree through the base method, then brings the separate directory
// tree into the same order.
void TCustomQozFolder::MoveTreeNode(TCustomQozData *oldNeighbour)
{
    TCustomQozData::MoveTreeNode(oldNeighbour);
    TQozMainFile *main = ParentMainFile();
    TreeAdapter *dir = main && !main->SingleTree() ? main->ParentDirTree() : nullptr;
    if (!dir || !fDirTreeNode)
        return;
    TCustomQozData *from = fNextData;
    if (oldNeighbour)
        from = oldNeighbour->NextData();
    TCustomQozFolder *next = nullptr;
    // The directory tree has no entries for phrases, so the search goes on to the next sibling
    // that has one there. With the order F1, phrase, F2, the entry of F1 goes before F2. This
    // folder is skipped, as it may itself follow the old neighbour.
    for (TCustomQozData *n = from; n && !next; n = n->NextData())
        if (TCustomQozFolder *f = n->AsFolder(); f && f != this && f->fDirTreeNode)
            next = f;
    if (next)
        dir->MoveBefore(fDirTreeNode, next->fDirTreeNode);
    else
        dir->MoveLastChild(fDirTreeNode, fParentData ? fParentData->fDirTreeNode : nullptr);
    UpdateNodeVisibility(true);
    UpdateTreeNode();
}

void TCustomQozFolder::UpdateTreeNode()
{
    TQozMainFile *main = ParentMainFile();
    if (main == this)
        return;
    TCustomQozData::UpdateTreeNode();
    if (main && !main->SingleTree() && fDirTreeNode && main->ParentDirTree())
        main->ParentDirTree()->Invalidate(fDirTreeNode);
}

// Does the same job from the other side: it looks back for the nearest sibling folder with an
// entry and goes behind it, or becomes the first child if there is none.
void TCustomQozFolder::UpdateDirTreeNodePosition()
{
    TQozMainFile *main = ParentMainFile();
    TreeAdapter *dir = main && !main->SingleTree() ? main->ParentDirTree() : nullptr;
    if (!dir || !fDirTreeNode)
        return;
    TCustomQozFolder *prev = nullptr;
    for (TCustomQozData *n = fPrevData; n && !prev; n = n->PrevData())
        if (TCustomQozFolder *f = n->AsFolder(); f && f->fDirTreeNode)
            prev = f;
    if (prev)
        dir->MoveAfter(fDirTreeNode, prev->fDirTreeNode);
    else
        dir->MoveFirstChild(fDirTreeNode, fParentData ? fParentData->fDirTreeNode : nullptr);
}

void TCustomQozFolder::CollapseNode()
{
    if (TreeAdapter *tree = ParentTree(); tree && fTreeNode)
        tree->SetExpanded(fTreeNode, false, true);
}

void TCustomQozFolder::ExpandNode()
{
    if (TreeAdapter *tree = ParentTree(); tree && fTreeNode)
        tree->SetExpanded(fTreeNode, true, false);
}

// Forgets the entry pointers of the children without deleting anything in the trees. It goes into
// subfolders when the directory nodes are reset or the settings list subfolders, as their items
// may then have entries too.
void TCustomQozFolder::ResetChildNodes(bool resetDirNode)
{
    const bool recurse = resetDirNode || Services().settings.ListSubfolders;
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
        c->ClearTreeNode();
        if (TCustomQozFolder *f = c->AsFolder()) {
            if (resetDirNode)
                f->fDirTreeNode = nullptr;
            if (recurse)
                f->ResetChildNodes(resetDirNode);
        }
    }
}

void TCustomQozFolder::RepaintChildNodes()
{
    TQozMainFile *main = ParentMainFile();
    TreeAdapter *tree = main ? main->ParentPhraseTree() : nullptr;
    if (tree) {
        if (!main->SingleTree()) {
            // With two trees the item tree is emptied only if its first entry shows this folder;
            // otherwise it is displaying something else and is left alone.
            TreeEntry *first = tree->FirstChild(tree->Root());
            if (first && tree->Shown(first) == this)
                tree->DeleteChildren(tree->Root());
        } else if (fTreeNode) {
            tree->DeleteChildren(fTreeNode);
        }
    }
    if (main && !main->SingleTree() && fDirTreeNode && main->ParentDirTree())
        main->ParentDirTree()->DeleteChildren(fDirTreeNode);
    // The deletions above leave the nodes with pointers to entries that no longer exist. They are
    // cleared before UpdateNodeVisibility runs on the children again.
    ResetChildNodes(true);
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        c->UpdateNodeVisibility(false);
}

void TCustomQozFolder::UpdateTreeNodesRecurse()
{
    TQozMainFile *main = ParentMainFile();
    if (main)
        main->BeginUpdate();
    // A std::function is used because the lambda calls itself by name. Each folder is updated
    // after everything below it.
    std::function<void(TCustomQozFolder *)> walk = [&](TCustomQozFolder *f) {
        for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData()) {
            if (TCustomQozFolder *sub = c->AsFolder())
                walk(sub);
            else
                c->UpdateTreeNode();
        }
        f->UpdateTreeNode();
    };
    walk(this);
    if (main)
        main->EndUpdate();
}

} // namespace bvx
