#pragma once
// The pop-ups of the main window: the caret and tray pop-ups, the phrase
// lists they show, their entries' context menus and button menus, the quick
// search options, the output of an entry's content (clipboard, drag, with a
// delimiter), the phrase preview, the phrase choice of an insert reference
// and the content levels switched by hotkeys. The window owns one object and
// reaches it as PopupCommands().

#include "foundation/hotkey_codes.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>

class QAction;
class QMenu;
class QMimeData;
class QUrl;

namespace bvx
{

class TqozMWnd4;
class TExPopupMenu;
class TExCustomMenuItem;
class TExMenuItem;
class TQozLevel;
class TCustomQozData;
class TCustomQozFolder;
class TQozData;
class TQozPhrase;
class TPopupHotkeyNotice;
class TRichForm;
class TRoadViews;

class TPopupCommands : public QObject
{
    Q_OBJECT
public:
    explicit TPopupCommands(TqozMWnd4 &Window);
    ~TPopupCommands() override;

    // Pop-ups and content levels (popups.cpp).
    void PopupDataList(const QList<TQozData *> &List, int Kind, const QString &WndTitle,
                       const QString &AppExe, int PositionMode);
    // Shows Menu at X, Y with the items of List (one folder: its own menu).
    void PopupDataList(int X, int Y, TExPopupMenu *Menu, const QList<TCustomQozData *> &List,
                       const QString &Application, const QString &WndTitle, int ShowMode);
    void ClosePopupMenu();
    // The caret pop-up closes after this long without navigation.
    void PopupHideTimerTimer();
    const QTimer &CursorPopupHideTimer() const { return PopupHideTimer; }
    // Entries a pop-up level needs before typing searches it.
    int PopupSearchCount() const { return fPopupSearchCount; }
    void SetPopupSearchCount(int Value);
    // The caret pop-up's numbered quick keys from the settings.
    void UpdatePopupQuickKeys();
    // The caret pop-up's placement from the settings: the position mode
    // (0 automatic, 1 below, 2 above, 3 at the pointer, 5 fixed) and the
    // fixed point.
    void UpdatePopupPosition();
    // The "Position" entries of a pop-up entry's menu (tags 3480 to 3485):
    // the new position mode; "Fixed" keeps the point the pop-up opened at.
    // "Tray" (3484) is no choice here.
    void Fixed1Click(int Tag);
    // "More...": the pop-ups close and the settings open.
    void PopupSettingsItemClick();
    // The pop-ups' quick-search options (section "General", PopupSearch…):
    // both pop-ups take them (inline: matches may begin inside the text),
    // then the floating toolbars (UpdateToolbarQSSettings).
    void ApplyPopupSearchSettings();
    void UpdateToolbarQSSettings();
    // The pop-ups' title bars (Popup/ShowPopupTitle): on, every level of
    // the tray pop-up and of a caret pop-up shown for a hotkey has one;
    // off, the tray pop-up's root only and the caret pop-up none. The writer
    // stores it; the pop-ups and the toolbars' quick search follow
    // (ApplyShowPopupTitle).
    bool ShowPopupTitle() const;
    void SetShowPopupTitle(bool Value);
    void ApplyShowPopupTitle();
    // Option entries of the pop-ups' menus, each inverting its option:
    // "Match case", "Quick Jump", "Include sub-folders", "Search in phrase
    // contents", "Match the whole text" (inline search).
    void qsCaseItemClick();
    void qsQuickJumpItemClick();
    void qsRecurseItemClick();
    void qsTextItemClick();
    void qsInlineItemClick();
    // The quick-search options menu of a pop-up's search: its check marks
    // follow the options; CursorPopupQsBtnClick opens it at a screen point.
    void qsPopupPopup();
    void CursorPopupQsBtnClick(int X, int Y);
    QMenu *qsPopup();
    // "Filter tray menu from program-restricted phrases": the tray pop-up
    // leaves out what the program in front may not use.
    void FilterTrayItemClick();
    bool FilterTrayPopup() const;
    // "Revert to default size": the toolbar the entry menu came from, or
    // else the pop-ups, lose their item limit and take the default width.
    void ResetPopupSize();
    static constexpr int kDefaultMaxPopupWidth = 400;
    void SetLevelsOfHotkey(TExShortcut Code);
    void FocusPopupQuickSearch();
    void SetCurrentLevel(TQozLevel *Level, bool RebuildRibbon);
    // The levels submenu of a phrase (phrase_levels_menu.cpp): for a phrase
    // of a file with more than one level, one entry per level of that file
    // (its description shortened, level 1 without one "Standard"); a click
    // outputs the phrase in that level. Other items leave Menu as it is.
    void FillLevelsMenu(TCustomQozData *Item, QMenu *Menu);
    // The tree menu's "Output in level" submenu, filled for the current item
    // each time the tree menu opens, shown only with entries.
    void AttachPhraseLevelsMenu(QMenu *TreeMenu);
    void PopupItemClick(TExPopupMenu *Sender, TCustomQozData *Data, TExCustomMenuItem *Item);
    // The context menu of a pop-up entry (popup_item_menu.cpp); X, Y on the screen.
    void PopupItemRightClick(TExPopupMenu *Sender, TExCustomMenuItem *Item, int X, int Y, int Shift,
                             TCustomQozData *Data);
    QMenu *DataPopup() const { return fDataPopup.get(); }
    // The item and entry of the last entry context menu, and its pop-up.
    TCustomQozData *LastPopupPhrase = nullptr;
    TExMenuItem *LastContextItem = nullptr;
    TExPopupMenu *LastToolPopup = nullptr;
    // The finished content of an item on the clipboard (content_output.cpp).
    void CopyDataToClipboard(TCustomQozData *Item, bool WithFormat);
    // Dragging a phrase or variable out of the caret or tray pop-up: its
    // finished text goes to the drop target, rendered when the target asks.
    struct TDragText {
        QString Plain, RTF, HTML;
        bool Done = false; // false: a form was cancelled, nothing goes
    };
    bool CursorPopupDragStart(TExCustomMenuItem *Item);
    // Files or text dropped on an entry of a floating toolbar
    // (toolbar_drops.cpp), taken once the drop is over: files are imported
    // into the folder that holds the entry, after it (the toolbar's own
    // entry: into its folder at the default place), by their kind; text
    // makes a phrase there. A place that cannot change takes nothing.
    void ToolbarDrop(TExCustomMenuItem *DropItem, const QList<QUrl> &Files, const QString &Text,
                     const QString &Html);
    // The folder and the item after which a drop on DropItem goes; false
    // for none.
    static bool ToolbarDropTarget(TExCustomMenuItem *DropItem, TCustomQozFolder *&Folder,
                                  TCustomQozData *&After);
    std::unique_ptr<QMimeData> DragMimeData(TCustomQozData *Item);
    TDragText RenderDragText();
    TCustomQozData *DragLaterData = nullptr;
    // The item a copy leaves to be opened for editing.
    TCustomQozData *EditAfterCopy() const { return fEditAfterCopy; }
    // A right click on an entry's extra (content-level) button: the menu
    // "Output phrase", "Switch", "Configure hotkey to show buttons", "Always
    // show buttons" opens at the screen point for that entry's item and level
    // (popup_button_menus.cpp).
    void CursorPopupExtraButtonMouse(TExPopupMenu *Sender, TExCustomMenuItem *Item, int Value,
                                     int X, int Y);
    QMenu *ExtraButtonPopup() const { return fExtraButtonPopup.get(); }
    int LastPopupLID = 0;
    void ExecPhraseExtraItemClick();
    void SetExtraBtnLevelItemClick();
    void ExtraBtnHkItemClick();
    void ShowExtraBtnsItemClick();
    // A right click on a scroll button: the menu that takes back the height
    // or width given by hand (of the toolbar clicked, else of the pop-ups).
    void CursorPopupUpDownMouse(TExPopupMenu *Sender, int X, int Y);
    QMenu *UpDownPopup() const { return fUpDownPopup.get(); }
    TExPopupMenu *UpDownContextPopup = nullptr;
    // A right click on an entry's preview: the preview's menu at the screen
    // point (its confirmation-hotkey entry only over the preview's title).
    void CursorPopupHintMouseUp(TExPopupMenu *Sender, TExCustomMenuItem *Item, int Button, int X,
                                int Y, bool OnTitle);
    QMenu *HintPopup() const { return fHintPopup.get(); }
    // "Set custom preview text": the pop-ups close, the hint of the item
    // clicked is edited.
    void CustomHintItemClick();
    void ConfirmHkItemClick();
    // The preview's edit button: the hint of its item is edited.
    void CursorPopupHintEditClick(TExCustomMenuItem *Item);
    void MaxHeightItemClick();
    void MaxWidthItemClick();
    // "Collapse/Expand" of a toolbar's own entry menu: the toolbar folds to
    // its title bar or opens again.
    void CollapseExpandItemClick();
    // Clears every reference to the entry menu's item before it is deleted.
    void ForgetEntryItem();
    // "Show as floating toolbar" of an entry menu: the folder (a phrase's
    // own folder) is shown as a floating toolbar, or its toolbar closes.
    void FloatDataMenuClick();
    // The pin of a pop-up level's title bar: the level's folder (for the tray
    // pop-up's level without one the first phrase file) becomes a floating
    // toolbar where the level's window is, or its toolbar closes.
    void CursorPopupPinClick(TExCustomMenuItem *Sender);
    // The user moved the caret pop-up (by a separator): asked, it opens at
    // that point from now on (position mode 5); else a fixed place is given up.
    void CursorPopupPopupMove();
    // A folder as a floating toolbar at a screen point (Width: its width, 0
    // the folder's own); refused with a balloon where it may not be used.
    void ShowFolderToolbar(TCustomQozFolder *Folder, int X, int Width, int Y);
    // Opens Folder's floating toolbar clear of those shown, on the screen in front.
    void ShowFolderToolbarAtFreePlace(TCustomQozFolder *Folder);
    TExPopupMenu *CursorPopup() const { return fCursorPopup.get(); }
    TExPopupMenu *TrayPopup() const { return fTrayPopup.get(); }
    // The choice of an insert reference among several phrases or a folder's
    // items: a pop-up of the entries at the caret, waited for; nil with
    // Cancelled when the user closed it (phrase_choice_menu.cpp).
    TCustomQozData *ChoosePhraseFromMenu(const QList<TCustomQozData *> &Entries, bool &Cancelled);
    const QList<TCustomQozData *> &PopupDataItems() const { return fPopupDataList; }
    // "Edit" of an entry's menu: the pop-ups close, the entry's item is edited.
    void EditDataMenuClick();
    // "Paste with delimiter" of a clipboard-history folder: its phrases as
    // insert macros joined by the delimiter of the clicked entry.
    void OutputFolderWithDelimiter(TExPopupMenu *Menu, TCustomQozFolder *Folder, TExCustomMenuItem *Item);
    QString DelimitedFolderText(TCustomQozData *Folder, const QString &Delimiter);
    // The phrases of Items as insert macros joined by Delimiter (each gets a
    // hidden abbreviation when it has none).
    QString DelimitedItemsText(const QList<TCustomQozData *> &Items, const QString &Delimiter);
    // The delimiter of a menu's output entry: 0 none, 1 to 4 Enter, Tab,
    // blank, comma, 5 and later asked; false: the question was cancelled.
    bool MenuDelimiter(int Position, QString &Delimiter);
    // The text goes as a phrase to the window typed in before the pop-up.
    void OutputDelimitedText(uint64_t Target, const QString &Text);
    // "Output from this item with delimiter" of an entry's menu: the entry's
    // phrase and those before it, from the entry up to the first.
    void Custom1Click(int Position);
    void ConnectItemEditingEvents();
    // Runs a phrase into a preview window of its own, which takes the output
    // like the window in front would (phrase_preview.cpp).
    void DoShowPhrasePreview(TCustomQozData *AData);
    void OnPreviewOK();
    void OnPreviewClose();
    // The typed-text road's pop-ups: the caret pop-up of this window.
    std::unique_ptr<TRoadViews> MakeMainWindowViews();
    void CreatePopupMenus();
    void ConnectPhraseMenus();
    void DisconnectPhraseMenus();
    QPoint PopupPosition(int PositionMode) const;
    // Adds the phrases and folders of List to the top of Menu (items it
    // shows already and items inside another listed one are left out; with
    // SkipSameText also phrases of a text it shows). A lone phrase counts
    // as used with ActionData; with CountChars a phrase's entry removes its
    // abbreviation and the delimiter (right-boundary mode 12). A lone
    // folder into an empty menu makes the menu that folder's.
    void AddDataToPopup(TExPopupMenu *Menu, QList<TCustomQozData *> List, bool SkipSameText, bool CountChars,
                        int Tag, const QString &WndTitle, int ActionData);
    // A child entry of MenuItem shows Data, or for a plain-text phrase its text.
    static bool IsInMenu(TCustomQozData *Data, const TExMenuItem *MenuItem);
    TCustomQozData *DataOfLink(const QString &Anchor) const;
    // The pop-up hotkey shown, a taken one told (popup_hotkey_wiring.cpp).
    void InstallPopupHotkeyNotice();
    TPopupHotkeyNotice *PopupHotkeyNotice() const { return fPopupHotkeyNotice.get(); }
    // The phrase preview window (null: none shown).
    TRichForm *PreviewForm() const;
    // A node of the phrase files is freed: the pop-ups' references to it go.
    void NodeFreed(TCustomQozData *Data);

private:
    TqozMWnd4 &W;
    bool FillDataMenu(TExPopupMenu *Menu, QList<TCustomQozData *> List, const QString &Application,
                      const QString &WndTitle);
    // Text with its form asked and macros evaluated; false: the form was cancelled.
    bool FinishedText(TCustomQozData *Item, QString Text, QString &Result);
    // A phrase's finished text with the formatting it keeps (RTF and HTML of
    // a formatted phrase); false: the form was cancelled.
    bool FinishedFormatted(TQozPhrase *Phrase, TDragText &Out);
    void CursorPopupBeforePopup();
    void CursorPopupPopup();
    void CursorPopupHide(int Reason);
    // The caret pop-up shows for typed text: it never has the focus, and the
    // keys it needs are held in the hook while it is open.
    bool CursorPopupTypingMode() const;
    // The typed search of the caret pop-up found Found entries: one phrase
    // left gives the arrow keys back to the application, more take them.
    void CursorPopupSearchResult(bool Found);
    void CursorPopupSubMenuPopup(TExMenuItem *Level);
    // Alt+Enter in a pop-up shown for a hotkey opens the selected entry's
    // item for editing; the key goes no further.
    void CursorPopupKeyDown(uint16_t &Key, TShiftState Shift);
    // What the pop-ups' extended search reads of an entry: a phrase's plain
    // text, a variable's value.
    static QString CursorPopupQuickSearch(TExCustomMenuItem *Item);
    // A link of an item's path (its unique path): that folder is shown in the
    // main window; a path that names no item does nothing.
    void CursorPopupLinkClick(const QString &Anchor);
    // The preview's close button: the pop-ups close, the preview settings open.
    void CursorPopupHintCloseClick();
    std::unique_ptr<TExPopupMenu> fCursorPopup, fTrayPopup;
    std::unique_ptr<QMenu> fDataPopup;
    QAction *EditDataMenu = nullptr, *CopyDataMenu = nullptr, *CopyDataNoFormatMenu = nullptr,
            *DataPasteMenu = nullptr, *PasteDataNoFormatMenu = nullptr, *EditDataAppsMenu = nullptr,
            *ShowPreviewItem = nullptr;
    // Menu-level entries: quick-search options, position, tray filter, settings.
    QAction *qsInlineItem2 = nullptr, *qsCaseItem2 = nullptr, *qsRecurseItem2 = nullptr,
            *qsQuickJumpItem2 = nullptr, *qsTextItem2 = nullptr, *FilterTrayItem = nullptr,
            *PopupSettingsItem = nullptr, *Reverttodefault2 = nullptr, *ClbCacheConfigItem = nullptr,
            *ClearClbItem = nullptr;
    QMenu *PosItem = nullptr, *DelimPasteItem = nullptr, *PasteLevelsItem = nullptr;
    // A toolbar's fold, the folder as toolbar, the extra buttons always shown.
    QAction *BlockItem = nullptr, *NoLearnItem = nullptr;
    QAction *CollapseExpandItem = nullptr, *FloatDataMenu = nullptr, *ShowExtraBtnsItem2 = nullptr;
    std::unique_ptr<QMenu> fExtraButtonPopup, fUpDownPopup, fHintPopup;
    QAction *CustomHintItem = nullptr, *ConfirmHkItem = nullptr;
    QAction *ExecPhraseExtraItem = nullptr, *SetExtraBtnLevelItem = nullptr,
            *ExtraBtnHkItem = nullptr, *ShowExtraBtnsItem = nullptr, *MaxHeightItem = nullptr,
            *MaxWidthItem = nullptr, *UpDownSettingsItem = nullptr;
    void CreateButtonMenus();
    // The level of the context item's file with the identifier LID (nil: none).
    TQozLevel *ExtraButtonLevel(int LID) const;
    // A toolbar pop-up that still shows a folder's toolbar (nil once closed).
    TExPopupMenu *LiveToolbar(TExPopupMenu *Menu) const;
    // The addresses found in the entry's phrase: an entry each for e-mail,
    // web, file and folder addresses and for copying one; with several
    // addresses of a kind its sub-menu lists them.
    enum { kLinkMail, kLinkWeb, kLinkFile, kLinkFolder, kLinkCopy, kLinkSlots };
    QAction *fLinkItems[kLinkSlots] = {};
    QMenu *fLinkMenus[kLinkSlots] = {};
    void FillLinkItems(TCustomQozData *Data);
    std::unique_ptr<QMenu> fQsPopup;
    void TogglePopupSearchOption(const char *Name);
    void CreateDataPopup();
    void CopyDataMenuClick();
    void CopyDataNoFormatMenuClick();
    void DataPasteMenuClick();
    // "Paste without formatting": the entry's phrase goes out as plain text.
    void PasteDataNoFormatMenuClick();
    void ShowPreviewItemClick();
    // The address with index Tag in the found addresses opened as Kind
    // (0 e-mail, 1 web, 2 file, 3 folder), or put on the clipboard.
    void OpenLinkMenuClick(int Tag, int Kind);
    void CopyPathMenuClick(int Tag);
    // The phrase preview window (freed by the next preview and at the end).
    QPointer<TRichForm> fPreviewForm;
    QList<TCustomQozData *> fPopupDataList;
    TCustomQozData *fEditAfterCopy = nullptr;
    int fPopupListMode = 0; // 1 the caret pop-up lists fPopupDataList
    QTimer PopupHideTimer;
    int fPopupSearchCount = 2;
    std::unique_ptr<TPopupHotkeyNotice> fPopupHotkeyNotice; // the pop-up hotkey shown, a taken one told
};

} // namespace bvx
