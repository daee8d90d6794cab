#pragma once
// Menu entries and pop-up menus as the phrase tree fills them. Entries are
// plain data (captions per column, colours, the node, handlers); a pop-up
// menu holds a root entry and its window settings. The window itself belongs
// to the menu engine, which subclasses TExPopupMenu and is installed through
// DataModelServices::createPopupMenu.

#include "foundation/hotkey_codes.h"
#include "phrasedata/menu_hints.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace bvx {

class TCustomQozData;
class TCustomQozFile;
class TCustomQozFolder;
class TExMenuItem;
class TExPopupMenu;

// Colours in Windows byte order (red lowest); a top byte 0xFF names a system
// colour by its index, painted from the menu palette (MenuQColor).
using TColor = quint32;
constexpr TColor clMenu = 0xFF000004;
constexpr TColor clMenuText = 0xFF000007;
constexpr TColor clHighlight = 0xFF00000D;
constexpr TColor clHighlightText = 0xFF00000E;
constexpr TColor clGrayText = 0xFF000011;
constexpr TColor clBtnText = 0xFF000012;
constexpr TColor clMenuHighlight = 0xFF00001D;
constexpr TColor clMenuColor = clMenu;         // window colour of the menu palette
constexpr TColor clGrayTextColor = clGrayText; // disabled text colour

// The owner's title-bar button: on, off, or a configuration button whose
// click reaches the owner as a right click.
enum TButtonType { tbtNone = 0, tbtOn = 1, tbtOff = 2, tbtConfig = 17 };
enum TMenuMouseButton { mbLeft = 0, mbRight = 1, mbMiddle = 2 };
// Shift state bits of mouse events.
enum : int { mssShift = 1, mssAlt = 2, mssCtrl = 4 };

struct TExExtraButton {
    QString Text;
    QString Hint;
    int Value = 0;
};

// An entry: a normal item or a separator.
class TExCustomMenuItem {
public:
    using ClickHandler = std::function<void(TExCustomMenuItem *)>;
    // Returns true when the event was handled.
    using MouseHandler =
        std::function<bool(TExCustomMenuItem *, TMenuMouseButton, int shift, int x, int y)>;
    using HintHandler = std::function<void(TExCustomMenuItem *, TMenuHint &)>;
    using DescHandler = std::function<void(TExCustomMenuItem *, QString &)>;
    using ExtraButtonHandler = std::function<void(TExCustomMenuItem *, int value)>;

    virtual ~TExCustomMenuItem() = default;
    virtual bool IsSplitter() const { return false; }
    TExMenuItem *Parent() const { return fParent; }
    // The menu whose tree holds the entry (nil while detached).
    TExPopupMenu *Menu() const;
    // Place among the selectable children of the parent counted from its
    // first laid-out row (-1 without parent, before that row, static or not
    // selectable): the numbered hotkeys refer to it.
    int ItemPositionRelative() const;

    void AddExtraButton(const QString &text, const QString &hint, int value)
    {
        ExtraButtons.push_back({text, hint, value});
    }

    TColor MenuColor = clMenuColor;
    // A search result copy stands for this entry (nil for real entries).
    TExCustomMenuItem *RealMenu = nullptr;
    bool Enabled = true;
    bool Visible = true;
    TCustomQozData *Data = nullptr;
    std::vector<TExExtraButton> ExtraButtons;
    ClickHandler OnClick;
    MouseHandler OnMouse;
    HintHandler OnItemHint;
    DescHandler OnItemDesc;
    ExtraButtonHandler OnExtraButtonClick;

protected:
    friend class TExMenuItem;
    TExMenuItem *fParent = nullptr;
};

class TExSplitter : public TExCustomMenuItem {
public:
    bool IsSplitter() const override { return true; }
    QString Caption = QStringLiteral("-");
};

// A normal entry: four caption columns, child entries (built per node) and
// static entries (added after them by their folder).
class TExMenuItem : public TExCustomMenuItem {
public:
    static constexpr int ColumnCount = 4;
    ~TExMenuItem() override;

    QString Caption(int column) const;
    // The caption, or in the pop-up's numbered-hotkey column the hotkey's text.
    QString FullCaption(int column) const;
    void SetCaption(int column, const QString &text);
    // Caption of the column the entry shows as its text.
    QString MenuText() const { return Caption(MenuTextColumn); }
    void SetMenuText(const QString &text) { SetCaption(MenuTextColumn, text); }

    TExCustomMenuItem *InsertLast(std::unique_ptr<TExCustomMenuItem> item);
    // Inserts at a child index (clamped; during a search before the result
    // copies). Delete frees a child after the level let go of it.
    TExCustomMenuItem *Insert(int index, std::unique_ptr<TExCustomMenuItem> item);
    void Delete(int index);
    int IndexOf(const TExCustomMenuItem *item) const;
    // Copies captions, colours, data, handlers, buttons and (deeply) the
    // children of another entry; this entry's own children go, its static
    // entries stay, the other's static entries are not copied.
    void Assign(const TExMenuItem &other);
    // Orders the children: folders (entries with children) first, then the
    // other entries, separators last; each group by the caption of a column,
    // ignoring case in the user's language. Descending turns only the caption
    // order. With recurse every child entry is sorted the same way.
    void Sort(int column, bool ascending, bool recurse = false);
    // Puts the children in the order of a column's captions while separators
    // stay where they split the list: each run between them is ordered on its
    // own (the pop-up sort ranks the entries in a spare column this way).
    void SortRuns(int column, bool ascending);
    // Both close the open sub-level and drop the selection first.
    void Clear();
    void StaticClear();
    void ClearAll()
    {
        Clear();
        StaticClear();
    }
    TExCustomMenuItem *StaticAdd(std::unique_ptr<TExCustomMenuItem> item);
    // Puts a static entry at an index (clamped) or frees one (nothing for an
    // index out of range); a static selection keeps its entry.
    TExCustomMenuItem *StaticInsert(int index, std::unique_ptr<TExCustomMenuItem> item);
    void StaticDelete(int index);
    int StaticCount() const { return int(fStatic.size()); }
    TExCustomMenuItem *StaticItem(int i) const { return fStatic[size_t(i)].get(); }
    int ChildCount() const { return int(fChildren.size()); }
    TExCustomMenuItem *ChildMenu(int i) const { return fChildren[size_t(i)].get(); }
    // Dynamic entries, then static ones.
    int AllCount() const { return ChildCount() + StaticCount(); }
    TExCustomMenuItem *AllItem(int i) const
    {
        return i < ChildCount() ? ChildMenu(i) : StaticItem(i - ChildCount());
    }
    // The entry opens a sub-menu.
    bool IsFolder() const { return fIsFolder || AllCount() > 0; }
    void SetIsFolder(bool v) { fIsFolder = v; }
    // True when this entry or one above it carries data.
    bool HasParentWithData(const TCustomQozData *data) const;

    void SetCustomButtonType(TButtonType t) { fButtonType = t; }
    TButtonType CustomButtonType() const { return fButtonType; }
    // Own text colours per column; used while OwnTextColor is set.
    void SetTextColor(int column, TColor color);
    TColor TextColor(int column) const;

    // ---- an open level: selection, keys, sub-levels
    // Only visible, enabled non-separators can be selected.
    static bool Selectable(const TExCustomMenuItem *item);
    bool IsOpen() const { return fOpen; }
    // Index in the child list, or in the static list when SelStatic; -1 none.
    int SelIndex() const { return fSelIndex; }
    bool SelStatic() const { return fSelStatic; }
    TExCustomMenuItem *SelectedItem() const;
    // The sub-level opened from this one (nil when none).
    TExMenuItem *OpenChild() const { return fOpenChild; }
    // Children shown in the window: VisItemsStart..VisItemsEnd (the engine
    // sets them; by default every child).
    int VisItemsStart() const { return fVisStart; }
    int VisItemsEnd() const { return fVisEnd < 0 ? ChildCount() - 1 : fVisEnd; }
    void SetLaidOutRange(int start, int end);
    bool StaticVisible() const;
    bool ExtraButtonsActive() const { return fExtraActive; }
    int SelExtraButton() const { return fSelExtraBtn; }

    void Select(TExCustomMenuItem *item, bool openFolder, bool forceChange, bool preselect);
    bool SelectVisible(int item, bool openFolder, bool preselect);
    bool SelectFromCurrent(int item, bool openFolder, bool preselect);
    void SelectIndex(int index, bool isStatic, bool delayed, bool preselect, bool openFolder);
    void SelectChild(int index, bool openFolder, bool preselect);
    void SelectItemSilently(TExCustomMenuItem *item, bool force);
    void Deselect();
    void SelectNext(bool rotate);
    void SelectPrev(bool rotate);
    void ScrollUp();
    void ScrollDown();
    void ScrollPageUp();
    void ScrollPageDown();
    void ScrollToTop();
    void ScrollToBottom();
    bool OpenSubMenu(TExMenuItem *child, bool preselect);
    void ShowSubitemsFromCurrent();
    void HideSubItems();
    bool BackToPreviousMenu();
    void ExecuteSelected();
    // A key for this level: down runs at once or, for Enter, Escape, Left,
    // Delete, the execute key and numbered hotkeys, as a key request.
    void DoKey(uint16_t key, TShiftState shift, bool isDown);
    // The deferred half of a key request.
    void DeferredKey(uint16_t key, TShiftState shift);
    // Typed characters go to the quick search (false: not consumed).
    bool DoChar(QChar ch);

    // ---- quick search of an open level
    // Decided when the level opens: the pop-up's count and this level's size.
    bool QuickSearchEnabled() const;
    // This level or an open one below it filters its entries.
    bool QuickSearchActive() const;
    QString QuickEditMatchText() const { return fMatchText; }
    QString LastEditText() const { return fLastEditText; }
    // Nothing matched the last typed text (the edit shows the not-found colour).
    bool SearchNotFound() const { return fNotFound; }
    // Filters the level by a text (empty: all entries again); false when
    // nothing matched and the previous filter stays.
    bool RunQuickSearch(const QString &text);
    // The typed-search delay ended: the waiting text is searched.
    void SearchTimerFired();
    void CancelSearch(bool hideEdit, bool force);
    void CancelSearchRecursive(bool hideEdit);
    // Own children before the search added its result copies (-1: none added).
    int QuickSearchInitCount() const { return fInitCount; }
    // Parts of a split query: (first character, length), 1-based; the last
    // part runs to the end.
    struct TSearchPart {
        int first, length;
    };
    const std::vector<TSearchPart> &SearchParts() const { return fParts; }
    // Caption column from which matching starts (1-based character).
    int StartSearchFromPos = 1;
    void ProcKeyLeft();
    void ProcKeyRight();
    void ProcExtraKey();
    bool ProcessExtraKey(uint16_t key, TShiftState shift);
    bool ProcExtraButtonsNext();
    bool ProcExtraButtonsPrev();
    bool ProcSelExtraButton();
    bool ResetSelExtraButton();
    bool ProcessStaticHotkeys(uint16_t key, TShiftState shift, bool doExec);
    // Makes a button of the selected entry the selected one (the mouse over it).
    void SelectExtraButton(int index);
    void FocusQuickSearch();
    // Opens or closes this level as its window appears or goes.
    void SetOpen(bool open);

    // Executing a folder entry toggles it: its open level then keeps the
    // parent's selection until one of the parent's entries is clicked.
    bool Sticky = false;
    int MenuTextColumn = 0;
    int Left = 0, Top = 0;
    bool Collapsed = false;
    bool OwnTextColor = false;
    int ImageIndex = -1;
    int Tag = 0;
    // Context button of suggestions: shown, and the image of its state.
    bool HasContextButton = false;
    int ContextButtonImage = -1;
    ClickHandler OnContextButton;

private:
    std::array<QString, ColumnCount> fCaptions;
    std::array<TColor, ColumnCount> fTextColors{0, 0, 0, 0};
    std::vector<std::unique_ptr<TExCustomMenuItem>> fChildren;
    std::vector<std::unique_ptr<TExCustomMenuItem>> fStatic;
    TButtonType fButtonType = tbtNone;
    bool fIsFolder = false;
    bool fOpen = false;
    int fSelIndex = -1;
    bool fSelStatic = false;
    TExMenuItem *fOpenChild = nullptr;
    int fVisStart = 0, fVisEnd = -1;
    bool fExtraActive = false;
    int fSelExtraBtn = 0;
    uint16_t fLastModifier = 0;
    TShiftState fLastShift = 0;
    bool fSkipNextModifier = false;
    bool fSkipNextChar = false;
    void SelectStatic(int index);
    void ChangeExtraButton(int index);
    bool IsExecKey(uint16_t key, TShiftState shift) const;
    // Up, Down, the extra-buttons key, Right, Page Up/Down, Home, End; false for others.
    bool MoveKey(uint16_t key, TShiftState shift);
    // Tells the menu's OnKeyDown; false when the handler took the key (set
    // it to 0), freed the menu or closed this level.
    bool ReportKeyDown(TExPopupMenu *menu, uint16_t &key, TShiftState shift);
    bool ClosingOrClosed() const;
    int NextSelectable(bool isStatic, int after) const;
    int PrevSelectable(bool isStatic, int before) const;
    void ShiftLaidOutRange(int start, int end);
    // True when the entry is one of the children or lies below one.
    bool IsBelowChild(const TExCustomMenuItem *item) const;
    // Before an entry is removed: the open level closes when it is the entry,
    // and the menu forgets it and everything below it as selected, current
    // or clicked.
    void ForgetRemovedEntry(TExCustomMenuItem *item);
    friend class TExPopupMenu;
    friend class TExCustomMenuItem;
    TExPopupMenu *fOwnerMenu = nullptr; // set on the root entry only
    // Quick search state.
    QString fMatchText, fQsMatch, fLastEditText;
    std::vector<bool> fSavedVisible;
    bool fNotFound = false;
    int fInitCount = -1;
    TExCustomMenuItem *fLastOwnChild = nullptr;
    std::vector<TSearchPart> fParts;
    int fSplitFrom = 2;
    bool fCanSplit = false;
    quint32 fMidTime = 0, fPartStart = 0, fLastCharTime = 0;
    void ResetSearchParts();
    void UpdateTypingRhythm(int lengthBefore);
    void TrimSearchParts(int length);
    void AddSearchPart(int at);
    struct TFilter;
    bool FilterMenu(const TFilter &f, TExMenuItem *resultLevel);
    int FindFirstMatch(const TFilter &f, TExMenuItem **found);
    bool MatchItem(const TFilter &f, TExMenuItem *item);
    bool MatchSelfOrBelow(const TFilter &f, TExMenuItem *item);
    void RemoveResultCopies();
    void QuickJump(QChar c);
    using EntryList = std::vector<std::unique_ptr<TExCustomMenuItem>>;
    // Frees the entries in list order.
    static void FreeEntries(EntryList &list);
};

// Creates an entry for a node: a separator when asked, else a normal entry
// with the caption in its caption column.
struct TExMenuItemParams {
    bool separator = false;
    int captionColumn = 0;
    QString caption;
    bool enabled = true;
    TColor color = clMenuColor;
    TCustomQozData *data = nullptr;
    TExCustomMenuItem::ClickHandler onClick;
    TExCustomMenuItem::MouseHandler onMouse;
    TExCustomMenuItem::HintHandler onItemHint;
    TExCustomMenuItem::DescHandler onItemDesc;
    TExCustomMenuItem::ExtraButtonHandler onExtraButton;
};
std::unique_ptr<TExCustomMenuItem> CreateExMenuItem(const TExMenuItemParams &p);

// Handlers a menu passes through unchanged from the main file to the menu engine.
struct TMenuPassThroughEvents {
    std::function<void(TExPopupMenu *, TExCustomMenuItem *, const QString &link)> OnMenuLinkClick;
    std::function<void(TExPopupMenu *, TExCustomMenuItem *)> OnMenuTextClick;
    std::function<void(TExPopupMenu *)> OnHintCloseClick;
    std::function<bool(TExPopupMenu *, TExCustomMenuItem *, const QString &filter)> OnMenuFilter;
    std::function<bool(TExCustomMenuItem *, const QString &tag)> OnMenuCompareTag;
    std::function<void(TExPopupMenu *, TExCustomMenuItem *, bool up)> OnMenuUpDownMouse;
    std::function<void(TExPopupMenu *, TExCustomMenuItem *, int value)> OnExtraButtonMouse;
    std::function<void(TExPopupMenu *, TExCustomMenuItem *)> OnHintEditClick;
    // A mouse button released over an entry's hint: Button 0 left, 1 right,
    // 2 middle; X, Y on the screen; OnTitle over the hint's title.
    std::function<void(TExPopupMenu *, TExCustomMenuItem *, int Button, int X, int Y, bool OnTitle)>
        OnHintMouseUp;
};

// Reasons a menu window hides.
enum : int { hrDeactivate = 0, hrClick = 1, hrUserClose = 2, hrProgram = 3 };

// A pop-up menu or floating toolbar. Without a menu engine it keeps its
// entries and settings and shows nothing.
class TExPopupMenu {
public:
    TExPopupMenu();
    virtual ~TExPopupMenu();
    TExPopupMenu(const TExPopupMenu &) = delete;
    TExPopupMenu &operator=(const TExPopupMenu &) = delete;

    TExMenuItem &Items() { return fItems; }
    void BeginUpdate() { ++fUpdateCount; }
    void EndUpdate(bool repaint);
    bool InUpdate() const { return fUpdateCount > 0; }

    // Shows the menu at a screen point; OwnerWindow 0 for none, all bits set
    // for the window under that point.
    virtual void Popup(int x, int y, int autotextMode, quintptr ownerWindow);
    // Hides the pop-up for a reason: deactivation (with HideOnDeactivate off)
    // and a click (with HideOnClick off) only clear the selection, sub-menus
    // and hints; every other reason closes it and tells OnHide.
    void HideMenu(int reason);
    virtual bool IsVisible() const { return fVisible; }
    // Window position and size limits (toolbars).
    virtual int Left() const { return fLeft; }
    virtual int Top() const { return fTop; }
    virtual void MoveTo(int x, int y);
    virtual bool IsCollapsed() const { return Collapsed; }
    virtual void SetCollapsed(bool v) { Collapsed = v; }

    // Window settings.
    bool ToolbarMode = false;
    int TitleBarStyle = 1;
    QString ToolCaption;
    QString ToolbarHint;
    bool HideOnClick = true;
    bool HideOnDeactivate = true;
    // Widest menu window, kept within MinPopupWidthLimit..MaxPopupWidthLimit.
    int MaxPopupWidth() const { return fMaxPopupWidth; }
    void SetMaxPopupWidth(int value);
    int MinPopupWidth = 0;
    int MaxItems = 0;
    int MaxHeight = 0;
    bool Collapsed = false;

    // Colours in five slots: 0..3 belong to the caption slots, 4 is the one
    // shown (it follows the slot CapIndex names when that slot is set).
    static constexpr int ColorSlots = 5;
    TColor GetBackgroundColor(int index) const;
    TColor GetHighlightColor(int index) const;
    TColor GetTextColor(int index) const;
    TColor GetHighlightTextColor(int index) const;
    void SetBackgroundColor(int index, TColor value);
    void SetHighlightColor(int index, TColor value);
    void SetTextColor(int index, TColor value);
    void SetHighlightTextColor(int index, TColor value);
    int CapIndex() const { return fCapIndex; }
    void SetCapIndex(int value);
    // Painting settings of the "Popup" section (own colours of the menu frame).
    TColor BackColor = clMenu; // clMenu: the background slot of CapIndex
    TColor SelRectColor = 0xDA6C00;
    TColor SelBackColor = 16045234;
    TColor SeparatorColor = 12632256;
    TColor BorderColor = 8421504;
    TColor NotFoundColor = 0x0000C0;
    bool SelFrameInset = false;
    bool DarkMidTone = true;

    struct HintTexts {
        QString ExtraButton, ResizeWidth, ResizeWidthMax, ResizeHeight, ResizeHeightMax, Search,
            SimpleSearch, SearchButton, ConfigButton, PinButton, OnButton, OffButton;
    } Hints;
    // Quick search (typing filters an open level).
    int QuickSearchCount = -1;
    bool QuickSearchMustStart = true;
    bool QuickSearchCase = false;
    bool QuickSearchRecursive = false;
    bool QuickSearchMenuText = true;
    bool QuickSeachExtended = false;
    bool QuickSearchExtMustStart = true;
    bool QuickJumpActive = true;
    // Answers a tag search ("#tag") for an entry.
    std::function<bool(TExCustomMenuItem *, const QString &tag)> OnQuickSearchCompareTag;
    // A filter pass may still hide an entry (false hides it).
    std::function<bool(TExMenuItem *level, TExCustomMenuItem *)> OnQuickSearchFilter;
    std::function<void(bool found)> OnSearchResult;
    // Millisecond tick counter of the typing rhythm (32 bits, wraps).
    std::function<quint32()> TickCount;

    // Where the menu must not cover (the caret line), screen pixels; writing
    // widens it to the right by the desktop width.
    struct TRect {
        int Left = 0, Top = 0, Right = 0, Bottom = 0;
        bool operator==(const TRect &) const = default;
    };
    TRect NoOverlapRect() const { return fNoOverlapRect; }
    void SetNoOverlapRect(const TRect &r);
    bool UseNoOverlapRect() const;
    void SetUseNoOverlapRect(bool v) { fUseNoOverlapRect = v; }
    int PopupPositionMode = 0;
    int PopupFixedX = 0, PopupFixedY = 0;
    // The user resized a menu window during this show.
    bool WasResized = false;
    // The next button release over an entry is ignored once (cleared by Popup).
    bool SkipClick = false;
    int SubPopupDelay = 200;
    bool ShowAddStr = true;
    QString ExecuteKeyText() const;
    void SetExecuteKeyText(const QString &text) { fExecuteKeyText = text; }

    // Runs an action once after Interval ms (a second call replaces a pending one).
    void DelayAction(int interval, std::function<void()> action);
    void CancelDelayedActions();
    bool HasDelayedAction() const { return bool(fDelayAction); }
    // Shows the menu and waits for a choice: the executed entry, or nil when
    // the pop-up closed otherwise.
    TExCustomMenuItem *PopupModal(int x, int y, int autotextMode, quintptr ownerWindow);
    // Clears the search of every level; HideSearch also hides the root's edit.
    void ResetAllFilters(bool hideSearch);
    // Search text of the current level; writing searches while it is open.
    QString CurrentSearchText() const;
    void SetCurrentSearchText(const QString &text);
    QString CustomFontName;
    int CustomFontSize = 0;
    // Bold, italic and underline as "1"/"0" flags, in that order.
    bool CustomFontBold = false, CustomFontItalic = false, CustomFontUnderline = false;
    bool CustomFont = false;
    bool DragDrop = false;
    bool ShowContextButton = false;
    bool CanResizeWidth = false, CanResizeHeight = false;
    bool CanResize() const { return CanResizeWidth || CanResizeHeight; }
    bool CanMove = false;
    bool ItemHints = true;
    bool ShowStaticItemHints = false;
    int HintLength = 0;
    int HintDelay = 200;
    int AutotextMode = 0;

    // Keys of open levels. ExecuteKey and Enter run the selection (a
    // modifier as ExecuteKey runs it when released alone); ExtraButtonsKey
    // and QuickSearchKey are hotkey codes; StaticHotkeys number the entries
    // of the visible page.
    uint16_t ExecuteKey = 13;
    TExShortcut ExtraButtonsKey = 39;
    TExShortcut QuickSearchKey = 0;
    bool AutoHideExtraButtons = false;
    std::vector<TExShortcut> StaticHotkeys;
    // Caption column that shows the numbered hotkeys' texts (-1: none).
    int StaticHotkeyPosition = -1;
    void AddStaticHotkey(TExShortcut key) { StaticHotkeys.push_back(key); }
    void ClearStaticHotkeys() { StaticHotkeys.clear(); }
    int StaticHotkeyIndex(TExShortcut key) const;
    // Text of the numbered hotkey of an entry in a column (empty unless the
    // column is StaticHotkeyPosition, the entry is no static one, its level
    // has more than one child and its place has a hotkey).
    QString GetStaticHotkeyText(const TExCustomMenuItem *item, int column) const;
    // Characters kept free in that column of a level (the longest hotkey
    // text; 0 when no entry there shows one).
    int GetStaticHotkeyWidth(const TExMenuItem *level, int column) const;
    // 1: shown for typed text (keys come through DoKey; the window never
    // takes the focus).
    int PopupShowMode = 0;
    bool Modal = false;
    // The level that has the input; the last selected entry of any level;
    // the entry run last.
    TExMenuItem *CurrentMenu() const { return fCurrentMenu; }
    TExCustomMenuItem *SelectedItem() const { return fSelectedItem; }
    TExCustomMenuItem *ClickedItem() const { return fClickedItem; }
    // Executes the current level's selection.
    void ExecuteSelected();
    // Passes a key to the current level.
    void DoKey(uint16_t key, TShiftState shift, bool isDown);

    // Events of the window.
    std::function<void(uint16_t &key, TShiftState shift)> OnKeyDown;
    std::function<void(int reason)> OnHide;
    std::function<bool()> OnCanClose;
    std::function<void(TExCustomMenuItem *)> OnPinClick;
    // At the start of Popup and PopupModal, before any window shows.
    std::function<void()> OnBeforePopup;
    std::function<void()> OnPopupShown;
    std::function<void(int x, int y)> OnQSButtonClick;
    std::function<void()> OnToolbarMoved;
    std::function<bool(TExCustomMenuItem *)> OnDragStart;
    std::function<void(TExCustomMenuItem *, int effect, int x, int y)> OnDragEnd;
    // Files dropped on an entry (the selected one, nil for none): their
    // addresses, encoded, one a line.
    std::function<int(TExCustomMenuItem *, const QByteArray &mime)> OnDrop;
    // Text without files dropped on an entry: plain text and HTML.
    std::function<void(TExCustomMenuItem *, const QString &text, const QString &html)> OnDropText;
    std::function<QString(TExCustomMenuItem *)> OnQuickSearchText;
    std::function<void(TExMenuItem *)> OnSubMenuPopup;
    // The user moved in the menu: another level opened or closed, or the
    // selection of a level changed.
    std::function<void(TExMenuItem *)> OnMenuChange;
    std::function<void(TExMenuItem *)> OnSelectionChange;
    TMenuPassThroughEvents PassThrough;

protected:
    friend class TExMenuItem;
    // Called after the outermost EndUpdate and on Popup; engines rebuild their window.
    virtual void EntriesChanged(bool /*repaint*/) {}
    // A level's window opens or closes, its selection or laid-out rows change.
    virtual void LevelOpened(TExMenuItem * /*level*/) {}
    virtual void LevelClosed(TExMenuItem * /*level*/) {}
    virtual void SelectionChanged(TExMenuItem * /*level*/) {}
    // Runs a key request after the current input; without an event loop at once.
    virtual void PostKeyRequest(TExMenuItem *level, uint16_t key, TShiftState shift)
    {
        level->DeferredKey(key, shift);
    }
    // Shows and focuses the quick-search edit of a level; false when it has none.
    virtual bool ShowQuickSearchEdit(TExMenuItem * /*level*/) { return false; }
    // A level's search text or filter changed: engines update the edit and rows.
    virtual void SearchChanged(TExMenuItem * /*level*/) {}
    // Starts the typed-search delay of a level; without an event loop the
    // search runs at once.
    virtual void StartSearchTimer(TExMenuItem *level) { level->SearchTimerFired(); }
    // Starts the one-shot timer of DelayAction; engines call FireDelayedAction.
    virtual void StartDelayTimer(int /*interval*/) { FireDelayedAction(); }
    virtual void StopDelayTimer() {}
    void FireDelayedAction();
    // Waits in a nested event loop until the pop-up closes or an entry ran.
    virtual void RunModalLoop() {}
    // Engines close their windows here; the model decides when (HideMenu).
    virtual void HideWindows(int /*reason*/) {}
    // Hints of the open levels go away.
    virtual void HideHints() {}
    // Screen point of an entry's context button (the context-menu key acts
    // as a right click there).
    virtual void ContextButtonPoint(TExMenuItem *level, TExCustomMenuItem *item, int &x, int &y);
    // Engines call these when the root window appears and after it went.
    void RootShown();
    void RootHidden();
    bool fVisible = false;
    int fLeft = 0, fTop = 0;

private:
    TExMenuItem fItems;
    int fUpdateCount = 0;
    TExMenuItem *fCurrentMenu = nullptr;
    TExCustomMenuItem *fSelectedItem = nullptr;
    TExCustomMenuItem *fClickedItem = nullptr;
    std::shared_ptr<bool> fModelAlive = std::make_shared<bool>(true);
    std::array<TColor, ColorSlots> fBackColors, fHighColors, fTextColors, fHighTextColors;
    int fCapIndex = 0;
    int fMaxPopupWidth;
    TRect fNoOverlapRect;
    bool fUseNoOverlapRect = false;
    QString fExecuteKeyText;
    std::function<void()> fDelayAction;
    bool fCounted = false; // counted in OpenPopupCount
};

// Width limits of menu windows shared by every pop-up (scaled for the
// screen by ScalePopupWidthLimits) and the number of shown pop-ups that are
// not toolbars (never below 0).
int MinPopupWidthLimit();
int MaxPopupWidthLimit();
int OpenPopupCount();
void ScalePopupWidthLimits(int pixelsPerInch);

// The program-wide clipboard recording folder (IDStr of a clipboard history
// folder; empty: the history's root).
QString &ClipboardRecordingFolder();

// One content level of an open phrase file, as level buttons of entries show it.
struct TMenuLevel {
    TCustomQozFile *File = nullptr;
    int LID = 0;
    QString Abbr;
    QString Description;
};

class TQozMainFile;
// Events of the main file that menu entries and toolbars raise (each only when set).
struct TMainFileMenuEvents {
    std::function<void(TCustomQozData *, QString &)> OnPopupItemDesc;
    std::function<void(TCustomQozData *, QString &)> OnPopupItemHint;
    std::function<void(TExPopupMenu *, TCustomQozData *, TExCustomMenuItem *)> OnPopupItemClick;
    std::function<void(TExPopupMenu *, TExCustomMenuItem *, int x, int y, int shift,
                       TCustomQozData *)>
        OnPopupItemRightClick;
    std::function<void(TExPopupMenu *, TCustomQozFolder *, TExCustomMenuItem *)>
        OnInsertMenuClick;
    std::function<void(TExPopupMenu *, TCustomQozFolder *, TExCustomMenuItem *)>
        OnDelimPasteMenuClick;
    std::function<bool(TCustomQozFolder *)> OnToolbarCanClose;
    std::function<void(TExCustomMenuItem *, TQozMainFile *)> OnPinMenuClick;
    std::function<void(TExPopupMenu *, TQozMainFile *)> OnShowToolbar;
    std::function<void(TExPopupMenu *, int x, int y)> OnQSBtnClick;
    std::function<void(TExCustomMenuItem *)> OnToolStartDrag;
    std::function<void(TExCustomMenuItem *, int effect, int x, int y)> OnToolEndDrag;
    std::function<int(TExCustomMenuItem *, const QByteArray &)> OnToolDrop;
    std::function<void(TExCustomMenuItem *, const QString &text, const QString &html)>
        OnToolDropText;
    TMenuPassThroughEvents PassThrough;
};

// Settings of floating toolbars (program settings).
struct TToolbarSettings {
    std::array<TColor, 4> TextColors{0, 0, 0, 0};
    std::array<TColor, 4> HighlightTextColors{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    std::array<TColor, 4> BackgroundColors{clMenuColor, clMenuColor, clMenuColor, clMenuColor};
    std::array<TColor, 4> HighlightColors{0x996633, 0x996633, 0x996633, 0x996633};
    bool DragDrop = true;
    QString FontName; // empty: no custom font
    int FontSize = 0;
    int QuickSearchCount = 0;
    bool QuickSearchCaseSensitive = false;
    bool QuickSearchMatchAnywhere = true;
    bool QuickSearchRecursive = true;
    bool QuickSearchExtended = false;
    bool QuickSearchInMenuText = true;
    bool QuickSearchExtendedMatchAnywhere = true;
    bool QuickJump = false;
    bool ItemHints = true;
    int HintLength = 0;
    int HintDelay = 500;
    bool CompactTitle = false;
    bool CaptionSuffix = false; // tool caption followed by language text 2847
};

// The rectangle of all screens: x, y, w, h (empty without screens).
struct TDesktopRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};
TDesktopRect DesktopRect();


} // namespace bvx
