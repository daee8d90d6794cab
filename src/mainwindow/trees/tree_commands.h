#pragma once
// The commands of the trees and of the panels around them: the captions over
// the trees and the levels menu (tree_labels.cpp), the sort menu
// (sort_commands.cpp), the browse history (history_menu.cpp, back and
// forward), the find box (find_box_wiring.cpp), the panels and splitters
// (views_layout.cpp), the window's keys (form_keys.cpp), the tree menus,
// renaming and links, the selection counts and the refresh commands
// (tree_commands.cpp, refresh_actions.cpp). The window owns it.

#include "mainwindow/ribbon/small_commands.h"
#include "foundation/hotkey_codes.h"

#include <QList>
#include <QObject>

class QAction;

class QMenu;

namespace bvx
{

class TqozMWnd4;
class TCustomQozData;
class TCustomQozFile;
class TCustomQozFolder;
struct TSplitterInput;

class TTreeCommands : public QObject
{
    Q_OBJECT
public:
    explicit TTreeCommands(TqozMWnd4 &Window);
    ~TTreeCommands() override;

    // The find box and its result list (find_box_wiring.cpp).
    void CreateFindBox();
    // The stored search fields, applied at the end of each settings load.
    void ApplySearchSettings();
    // "Refresh" (F5) and "Refresh All" (Shift+F5) (refresh_actions.cpp).
    void CreateRefreshActions();
    // Reads the current item's phrase file again (a modified local file
    // asks first); false when nothing was read.
    bool RefreshActExecute();
    // Reads a data-fed folder's source again (an unchanged source file is
    // not read when the folder caches), with a progress notice; a source
    // that cannot be read is reported. False when nothing was read.
    bool RefreshDynamicFolder(TCustomQozData *Folder);
    void RefreshAllActExecute();
    void CreateTreeMenus();
    // Item commands of the tree menus: the current row's name is edited in
    // place, a link's item is shown, a special file's "clear on exit".
    void RenameActExecute();
    void JumpToLinkItemActExecute();
    void ClearItemClick(bool Checked);
    // Opens the name of Item's row in Tree for editing; false when no row shows it.
    bool EditRowName(TCustomQozData *Item, int Tree);
    // Panels and splitters (views_layout.cpp).
    void CreateViewCommands();
    void CreateFormKeys();
    // A double click on a splitter posts WM_FITPANELS (1 the tree panel, 2
    // the folder tree, 4 the result list in one-tree view); Ctrl+click fits both.
    void InstallSplitterClicks();
    void CreateSortCommands();
    void InstallSplitterLimits();
    void StorePanelWidths();
    TSplitterInput SplitterInput() const;
    // The browse history: back, forward and the actions' states.
    void BackActExecute();
    void FwdActExecute();
    void UpdateHistoryActions();
    // Around the editor's view mode (tree_labels.cpp): the font-size actions,
    // "Full macros" and the plain-paste caption, then the ribbon groups.
    void UpdatePhrasePopup(int Mode, TCustomQozData *AData);
    // Which trees show and the captions over them, for the list or tree
    // view in one or two trees; the folder caption names the current level.
    void UpdateTreeViewMode();
    void UpdateDirLabel();
    // The file whose levels the window offers (the focused item's file).
    void SetCurLevelFile(TCustomQozFile *File);
    TCustomQozFile *CurLevelFile() const { return fCurLevelFile; }
    // The levels menu: the levels of every file with more than one.
    void UpdateLevelsMenu();
    // The levels of the shown file on the ribbon: "Content levels" becomes a
    // drop-down whose entries switch the file's level while the file has two
    // or more, a plain button otherwise; then the levels menu. Without a
    // shown file the entries go and the menu stays as it is.
    void PopulateLevels();
    QMenu *LevelsGallery() const { return fLevelsGallery; }
    // The ribbon's "Edit history" sub-menu: one entry per item of the browse
    // history, rebuilt each time it opens (trees/history_menu.cpp).
    void UpdateHistoryMenu();
    // The counts of the selection of Tree (0 folder tree, 1 phrase list).
    void UpdateSelectionCounts(int Tree);
    // The same once the current burst of selection changes is over: a delete
    // of many rows changes the selection once per row, and each count walks
    // the whole selection.
    void QueueSelectionCounts(int Tree);
    const TSelectionCounts &SelectionCounts() const { return fSelection; }
    // The stored widths of the tree panel and the folder tree on the splitter.
    void ApplyPanelWidths(int Panel1, int LeftPanel);
    // One tree (Mode 0) or two trees side by side (1), stored as UI/TreeViewMode
    // (views_layout.cpp); "1 Tree" and "2 Trees" switch to their view, or
    // back to the other when it shows already.
    void SetSplitViewMode(int Mode);
    int SplitViewMode() const { return fSplitViewMode; }
    void OneTreeActExecute();
    void TwoTreesActExecute();
    // The sort menu (sort_commands.cpp): the selected folders, or the
    // selected item's folder, take the order of the menu item Sender.
    void SortAscActExecute(QAction *Sender);
    QList<TCustomQozFolder *> SortTargets() const;
    // Keys of the window (form_keys.cpp): Escape clears the search, else
    // saves and closes or, set to cancel, discards the changes; true when
    // the key was used.
    bool TntFormKeyDown(int Key);
    bool TriggerControlFocused(bool AllowToolPopup) const;
    void GiveHotkeyToFocusedControl(TExShortcut Code);

private:
    TqozMWnd4 &W;
    bool fInSplitterFix = false;
    int fSplitViewMode = 1;
    TCustomQozFile *fCurLevelFile = nullptr;
    QMenu *fLevelsGallery = nullptr;
    TSelectionCounts fSelection;
    int fQueuedCountsTree = -1; // the tree of a queued count, -1 none
};

} // namespace bvx
