// Selection in the trees of the main window: a folder focused in the folder
// tree is listed, an item focused in a list gets its frame loaded, the edit
// lock moves with it and it enters the browse history. Keys, buttons and
// double clicks of the trees end here too.
#include "mainwindow/trees/phrase_views.h"

#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "phrasedata/services.h"

#include "ui/tree_routines.h"

#include <QGuiApplication>

#include <limits>

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace bvx
{

// The view must already have its model here: setting a model on a Qt view gives it a new selection
// model, and a connection made to the earlier one would no longer report changes.
void TPhraseViews::ConnectTree(TPhraseTreeView *View, TTree Tree)
{
    connect(View->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, Tree] { CurrentChanged(Tree); });
    View->OnKey = [this, View, Tree](QKeyEvent *E) { return TreeKey(View, Tree, E); };
    View->OnMouseRelease = [this, View, Tree](QMouseEvent *E) { TreeMouseRelease(View, Tree, E); };
    View->OnMousePress = [this, Tree](QMouseEvent *E) {
        LastFocusTree = Tree;
        if (E->button() == Qt::BackButton) {
            GoBack();
            return true;
        }
        if (E->button() == Qt::ForwardButton) {
            GoForward();
            return true;
        }
        return false;
    };
    // Only the phrase list opens folders by double click; Return in that list reaches the same
    // method through TreeKey.
    if (Tree == ttPhrasesTree)
        connect(View, &QAbstractItemView::doubleClicked, this, &TPhraseViews::ListDblClick);
}

void TPhraseViews::CurrentChanged(TTree Tree)
{
    // Code that moves the current row itself sets fInChange and then, where the item should be
    // shown, calls DoChangeSelection on its own. Without this check such moves would be handled
    // twice, or in the middle of a model change.
    if (fInChange)
        return;
    TPhraseTreeView *v = View(Tree);
    fPendingTree = Tree;
    // Changes caused by the program leave LastFocusTree alone, so rows removed in one tree do not
    // pull the focus away from another.
    if (v->InKey || v->InMouse)
        LastFocusTree = Tree;
    // Arrow keys: once, a pause after the last one. Changes the user did not
    // make (rows removed under the current one) follow on the next turn too,
    // when the node tree is consistent again.
    if (v->ArrowKey || !(v->InKey || v->InMouse))
        SelDelayTimer.start();
    else {
        // Tells TreeMouseRelease that the press has already shown the item, so the release of the
        // same click does not run the selection change again.
        fPressChanged = v->InMouse;
        DoChangeSelection(Tree);
    }
}

// Moves the current row without any effect on the item shown, as CurrentChanged is muted
// meanwhile. Callers follow with DoChangeSelection, FolderChange or ItemChange when the new row is
// to be shown.
void TPhraseViews::SelectRow(TTree Tree, const QModelIndex &Index)
{
    TPhraseTreeView *v = View(Tree);
    // The former value is restored rather than false, so a caller that had muted changes itself
    // stays muted after the call.
    const bool was = fInChange;
    fInChange = true;
    for (QModelIndex p = Index.parent(); p.isValid(); p = p.parent())
        v->expand(p);
    v->selectionModel()->setCurrentIndex(Index, QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
    if (Index.isValid())
        v->scrollTo(Index);
    fInChange = was;
}

// Shows what is current in a tree. Both immediate and programmatic changes come through here; a
// hidden tree is ignored, so its leftover current row cannot replace the item shown.
void TPhraseViews::DoChangeSelection(TTree Tree)
{
    if (View(Tree)->isHidden())
        return;
    // A change still waiting for the pause after an arrow key is covered by this call and must not
    // run a second time.
    SelDelayTimer.stop();
    if (MacroBusy && MacroBusy()) {
        // The shown item stays while its macros run.
        if (LastSelected)
            SelectDataNode(LastSelected, false, true, false);
        return;
    }
    // With the phrase list hidden, rows of the folder tree are items in their own right, so a
    // folder there is shown like any other item instead of being listed.
    if (Tree == ttDirTree && !fPhrasesTree->isHidden())
        FolderChange();
    else
        ItemChange(Tree);
}

// Lists the folder current in the folder tree, then shows the first row of that list. The new
// folder has to be in PrevFolder before the sort order is looked up, because UpdateSortOpts reads
// it from there.
void TPhraseViews::FolderChange()
{
    TCustomQozData *folder = fDirModel->ShownAt(fDirTree->currentIndex());
    // The main file is represented by having no current row; OpenFolderInTree relies on this when
    // it selects an empty index.
    if (!fDirTree->currentIndex().isValid())
        folder = fDirModel->MainFile();
    // A row that is not a folder has nothing to list, so the list is set to no folder.
    if (folder && !folder->IsFolder())
        folder = nullptr;
    const bool changed = folder != PrevFolder;
    // Edits are saved while the list still holds the old folder, before SetFolder replaces its
    // rows.
    if (changed && LastSelected && LastSelected != PrevFolder && fHost)
        fHost->SaveCurrentData(true, false);
    if (changed) {
        PrevFolder = folder;
        fListModel->SetFolder(folder);
        ResetPhraseSortOrder();
    }
    // Runs for an unchanged folder too. The reset above comes first, so the sorting of the folder
    // left behind does not carry over to the new one.
    UpdateSortOpts();
    SelectRow(ttPhrasesTree, fListModel->index(0, 0));
    // Called directly because SelectRow muted the signal that would otherwise lead here.
    ItemChange(ttPhrasesTree);
}

// Makes the current row's item the shown one. The order is fixed: save the old item, release its
// lock, take the new item's lock, load the frame, then announce the change.
void TPhraseViews::ItemChange(TTree Tree)
{
    QItemSelectionModel *sel = View(Tree)->selectionModel();
    TCustomQozData *shown = ShownOf(Tree, sel->currentIndex());
    TCustomQozData *rowItem = RowItemOf(Tree, sel->currentIndex());
    const int selCount = int(sel->selectedRows().size());
    // The same item again only updates the selection count. It is neither reloaded nor added to
    // the history, so going from three selected rows back to one just takes the frame out of
    // multiple editing.
    if (LastSelected && shown && shown == LastSelected) {
        LastSelCount = selCount;
        if (selCount <= 1 && !LastSelected->IsFolder() && fHost)
            fHost->ResetFrameMultipleEdit();
        return;
    }
    TCustomQozData *old = LastSelected;
    TCustomQozData *item = shown;
    // The row's own item can differ from the item it shows. If the row's own item was the one
    // shown until now, the save below is skipped.
    const bool unchanged = rowItem && rowItem == old;
    // Set before the host is called, so the host already finds the new item in LastSelected; the
    // previous one lives on only in the local variable.
    LastSelected = item;
    DragSelected = item;
    DragTree = Tree;
    LastSelCount = selCount;
    if (item) {
        if (!SkipHistory)
            AddToHistory(item);
        if (!unchanged && old && isVisible() && fHost)
            fHost->SaveCurrentData(true, false);
        // Released only after the save above, so the old item is still locked while its edits are
        // written.
        if (old && old != item)
            old->SQLUnBlock();
        // The lock is requested first in any case; a file node is loaded even when it is not
        // granted.
        if (item->SQLBlock(false) || item->IsFileNode()) {
            if (fHost)
                fHost->LoadFrame(item, int(Tree));
            emit CurrentItemChanged(item);
        }
        return;
    }
    if (old)
        old->SQLUnBlock();
    LastSelected = DragSelected = nullptr;
    if (fHost)
        fHost->ClearFrameData();
    emit CurrentItemChanged(nullptr);
}

// Opens the folder of a row in the folder tree. The up row leads to the parent of the listed
// folder, and a null parent is ignored by OpenFolderInTree; items that are not folders do nothing
// here.
void TPhraseViews::ListDblClick(const QModelIndex &Index)
{
    if (!Index.isValid())
        return;
    if (fListModel->IsUp(Index)) {
        if (PrevFolder)
            OpenFolderInTree(PrevFolder->ParentData());
        return;
    }
    TCustomQozData *item = fListModel->ShownAt(Index);
    if (item && item->IsFolder())
        OpenFolderInTree(item);
}

void TPhraseViews::OpenFolderInTree(TCustomQozData *Folder)
{
    if (!Folder || fPhrasesTree->isHidden())
        return;
    const QModelIndex i = Folder == fDirModel->MainFile() ? QModelIndex() : fDirModel->RevealNode(Folder);
    // An invalid index is expected for the main file, but for any other folder it means that no
    // row was found.
    if (!i.isValid() && Folder != fDirModel->MainFile())
        return;
    SelectRow(ttDirTree, i);
    LastFocusTree = ttDirTree;
    fDirTree->setFocus();
    DoChangeSelection(ttDirTree);
}

// Finds the row of an item, selects it and returns the tree it is in, or -1 when it has no row.
// UpdateFocus also shows the item and makes its tree the focused one; FolderMode looks for a
// folder in the folder tree rather than in the list of its parent.
int TPhraseViews::SelectDataNode(TCustomQozData *Data, bool UpdateFocus, bool Force, bool FolderMode)
{
    if (!Data) {
        FocusVisibleTree();
        return -1;
    }
    TCustomQozData *main = fDirModel->MainFile();
    if (!Data->IsFolder())
        FolderMode = false;
    TTree tree = ttDirTree;
    QModelIndex idx;
    if (Data == main) {
        tree = ttDirTree;
    } else if (FolderMode || fDirModel->ShowItems()) {
        // Folders, and in one-tree view every item, are rows of the folder tree.
        idx = fDirModel->RevealNode(Data);
        if (!idx.isValid())
            return -1;
    } else {
        TCustomQozData *parent = Data->ParentData();
        if (!parent)
            return -1;
        // What lies directly in the main file is looked up in the folder tree, even when it is not
        // a folder.
        if (parent == main) {
            idx = fDirModel->RevealNode(Data);
            if (!idx.isValid())
                return -1;
        } else {
            const QModelIndex dir = fDirModel->RevealNode(parent);
            if (!dir.isValid())
                return -1;
            // The list only knows the rows of the folder it shows, so the parent has to be listed
            // before IndexOfNode can find the item.
            if (fDirTree->currentIndex() != dir || PrevFolder != parent) {
                SelectRow(ttDirTree, dir);
                DoChangeSelection(ttDirTree);
                // Listing the parent has just shown its first row, so the wanted item must now be
                // shown whatever the caller asked for.
                UpdateFocus = true;
            }
            tree = ttPhrasesTree;
            idx = fListModel->IndexOfNode(Data);
            if (!idx.isValid())
                return -1;
        }
    }
    // Without Force a row that is already selected is left as it is, which keeps a selection of
    // several rows intact.
    if (idx.isValid() && (Force || !View(tree)->selectionModel()->isRowSelected(idx.row(), idx.parent())))
        SelectRow(tree, idx);
    if (UpdateFocus) {
        LastFocusTree = tree;
        DoChangeSelection(tree);
    }
    return int(tree);
}

// Selects the siblings of the first selected row, not the whole tree. When that gives more than
// one row, the up row and the trash folder are taken out again: six rows including both leave a
// count of four.
void TPhraseViews::SelectAllNodes()
{
    const TTree tree = ActiveTree();
    TPhraseTreeView *v = View(tree);
    TNodeTreeModel *model = Model(tree);
    QItemSelectionModel *sel = v->selectionModel();
    const QModelIndexList selected = sel->selectedRows();
    if (selected.isEmpty())
        return;
    const QModelIndex parent = selected.first().parent();
    const int rows = model->rowCount(parent);
    if (rows == 0)
        return;
    const bool was = fInChange;
    fInChange = true;
    sel->select(QItemSelection(model->index(0, 0, parent), model->index(rows - 1, 0, parent)),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (sel->selectedRows().size() > 1 && LastSelected) {
        if (tree == ttPhrasesTree) {
            const QModelIndex up = fListModel->UpIndex();
            if (up.isValid()) {
                sel->select(up, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
                // The current row moves off the up row with NoUpdate, which leaves the selection
                // itself untouched.
                if (sel->currentIndex().row() == up.row() && !sel->selectedRows().isEmpty())
                    sel->setCurrentIndex(sel->selectedRows().first(), QItemSelectionModel::NoUpdate);
            }
        }
        TCustomQozData *trash = nullptr;
        if (LastSelected->IsTrashFolder())
            trash = LastSelected;
        else if (TCustomQozFile *file = LastSelected->ParentFile())
            trash = file->FindFolderByTag(TrashFolderTag);
        // The trash folder matters only when it is a sibling of the shown item, since just that
        // level was selected.
        if (trash && trash->ParentData() == LastSelected->ParentData()) {
            const QModelIndex t = model->IndexOfNode(trash);
            if (t.isValid()) {
                sel->select(t, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
                // If the trash folder was the shown item, the row above becomes current, for
                // example row 4 when it is at row 5. At row 0 the current row stays.
                if (trash == LastSelected && t.row() > 0)
                    sel->setCurrentIndex(t.siblingAtRow(t.row() - 1), QItemSelectionModel::NoUpdate);
            }
        }
    }
    fInChange = was;
    LastSelCount = int(sel->selectedRows().size());
}

// Returns true when the key has been dealt with and false to leave it to the view's normal
// handling. While a label is being edited the keys are left alone.
bool TPhraseViews::TreeKey(TPhraseTreeView *View, TTree Tree, QKeyEvent *E)
{
    LastFocusTree = Tree;
    if (View->Editing())
        return false;
    // Other modifiers are dropped, above all the keypad flag, which would make the comparisons
    // with NoModifier fail for keypad keys.
    const Qt::KeyboardModifiers mods = E->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (E->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (Tree == ttPhrasesTree)
            ListDblClick(View->currentIndex());
        else if (View->currentIndex().isValid())
            View->setExpanded(View->currentIndex(), !View->isExpanded(View->currentIndex()));
        return true;
    case Qt::Key_Right:
        if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
            ExpandTreeToDepth(View, std::numeric_limits<int>::max());
            return true;
        }
        if (mods == Qt::NoModifier) {
            // On a row without children: on to the next sibling that has some.
            const QModelIndex at = View->currentIndex();
            QAbstractItemModel *m = View->model();
            // A row with children keeps the normal effect of the key, which expands it or steps
            // into it.
            if (!at.isValid() || m->hasChildren(at.siblingAtColumn(0)))
                break;
            // Only siblings further down are tried, with no wrap to the top. From row 2, with row
            // 3 childless and row 4 having children, row 4 becomes current.
            for (int r = at.row() + 1; r < m->rowCount(at.parent()); ++r) {
                const QModelIndex next = m->index(r, 0, at.parent());
                if (!m->hasChildren(next))
                    continue;
                // CurrentChanged reads this flag to tell a move by the user from one caused by the
                // model.
                View->InKey = true;
                View->selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
                View->scrollTo(next);
                View->InKey = false;
                return true;
            }
        }
        break;
    case Qt::Key_Delete:
        if (mods != Qt::NoModifier && mods != Qt::ShiftModifier)
            break;
        // The modifier is joined to the key code, so the handler can tell Shift+Delete from plain
        // Delete. With no handler set the key stays unhandled.
        return CommandKey && CommandKey(Tree, E->key() | int(mods));
    case Qt::Key_Backspace:
        if (mods != Qt::NoModifier)
            break;
        return CommandKey && CommandKey(Tree, E->key());
    case Qt::Key_Left:
        if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
            View->InKey = true;
            CollapseTreeToFocused(View);
            View->InKey = false;
            return true;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Another keyboard tool would move the selection twice: the key goes.
        if (ConflictingTool && ConflictingTool())
            return true;
        if (mods == Qt::ShiftModifier) {
            // Shift grows the selection among the focused row's siblings only.
            const QModelIndex at = View->currentIndex().siblingAtColumn(0);
            if (!at.isValid())
                break;
            // At the first sibling the key is swallowed, since the next step up would leave the
            // level. Downwards that applies to the last sibling, row 4 of 5, and to an expanded
            // row, whose next visible row is its own child.
            if (E->key() == Qt::Key_Up)
                return at.row() == 0;
            return at.row() == View->model()->rowCount(at.parent()) - 1 || View->isExpanded(at);
        }
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (mods != Qt::ShiftModifier)
            break;
        const QModelIndex at = View->currentIndex().siblingAtColumn(0);
        if (!at.isValid())
            return true;
        View->InKey = true;
        // Home and End pass an empty index in place of a target row; the page keys pass the
        // sibling they should reach.
        if (E->key() == Qt::Key_End)
            ExtendSiblingSelectionDown(View, QModelIndex());
        else if (E->key() == Qt::Key_Home)
            ExtendSiblingSelectionUp(View, QModelIndex());
        else if (E->key() == Qt::Key_PageDown)
            ExtendSiblingSelectionDown(View, GetPageDownSibling(View, at));
        else
            ExtendSiblingSelectionUp(View, GetPageUpSibling(View, at));
        View->InKey = false;
        return true;
    }
    default:
        break;
    }
    return false;
}

// Handles two things after a left click: showing a row that was current already, and closing
// parent levels on a quick second click in the indentation.
void TPhraseViews::TreeMouseRelease(TPhraseTreeView *View, TTree Tree, QMouseEvent *E)
{
    if (E->button() != Qt::LeftButton)
        return;
    // Measured from the previous left release in any connected tree, and read before the timer is
    // restarted. The very first release is never quick.
    const bool quick = fLastMouseUp.isValid() && fLastMouseUp.elapsed() < 1000;
    fLastMouseUp.start();
    QModelIndex at;
    const bool indent = View->InIndentation(E->position().toPoint(), &at);
    // A release on a row that was current already still shows it (a folder
    // listed anew after another tree was used).
    const bool pressChanged = fPressChanged;
    // Cleared at once, because the mark is valid for a single click only.
    fPressChanged = false;
    if (!indent && at.isValid() && !pressChanged && at.row() == View->currentIndex().row() &&
        at.parent() == View->currentIndex().parent() &&
        !(E->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) &&
        (Tree != ttDirTree || fDirModel->ShownAt(at) != PrevFolder))
        DoChangeSelection(Tree);
    if (Tree != ttDirTree || !quick || !indent)
        return;
    // A quick second click left of a row's label closes its parents down to
    // the level clicked.
    int level = 0;
    for (QModelIndex p = at.parent(); p.isValid(); p = p.parent())
        ++level;
    // The header offset adds the horizontal scroll position, so that x is measured from the start
    // of the content.
    const int x = E->position().toPoint().x() + View->header()->offset();
    QModelIndex ancestor = at.parent();
    // With an indentation of 20, a row three levels deep and x at 35, the parent closes (35 <= 60)
    // and so does the grandparent (35 <= 40); the top level stays open (35 > 20).
    while (ancestor.isValid() && x <= level * View->indentation()) {
        View->collapse(ancestor);
        ancestor = ancestor.parent();
        --level;
    }
}

void TPhraseViews::PhrasesHeaderClick(int Column)
{
    if (QGuiApplication::mouseButtons() & ~Qt::LeftButton)
        return;
    const TPhraseSortState::TClick r = Sort.HeaderClick(PrevFolder, Column);
    if (r == TPhraseSortState::hcIgnored)
        return;
    if (EnableProgram)
        EnableProgram(false);
    // The destructor enables the program again on leaving the method, after the selection change
    // at its end has run.
    struct TRestore {
        std::function<void(bool)> &Enable;
        ~TRestore()
        {
            if (Enable)
                Enable(true);
        }
    } restore{EnableProgram};
    if (r == TPhraseSortState::hcStoredOrder) {
        fPhrasesTree->header()->setSortIndicatorShown(false);
        // Listed again in the stored order by the selection change below.
        PrevFolder = nullptr;
    } else {
        ApplySortGlyph();
        fListModel->SortRows(Sort.SortColumn, Sort.Descending());
    }
    DoChangeSelection(ttDirTree);
}

void TPhraseViews::PhrasesHeaderDblClick(int Column, int X)
{
    Sort.HeaderDblClick();
    (void)Column;
    (void)X;
}

// Stores the choice in the model and the settings. If a folder is listed, it is listed again and
// the item shown before is selected once more; otherwise the choice takes effect the next time a
// folder is set.
void TPhraseViews::SetListSubfolders(bool On)
{
    if (On == fListModel->ListSubfolders)
        return;
    fListModel->ListSubfolders = On;
    Services().settings.ListSubfolders = On;
    if (!PrevFolder || fPhrasesTree->isHidden())
        return;
    TCustomQozData *shown = LastSelected;
    const bool was = fInChange;
    fInChange = true;
    ResetPhraseSortOrder();
    fListModel->SetFolder(PrevFolder);
    fInChange = was;
    if (shown)
        SelectDataNode(shown, true, true, true);
}

// Switches between one tree with all items and a folder tree with a list. Edits are saved first,
// as the rows and LastSelected are then dropped, and the item shown before is looked up in the new
// layout.
void TPhraseViews::SetOneTree(bool One)
{
    if (One == OneTree())
        return;
    TCustomQozData *keep = LastSelected;
    if (fHost && keep)
        fHost->SaveCurrentData(false, false);
    // A delayed change would otherwise act on rows of the old layout.
    SelDelayTimer.stop();
    const bool was = fInChange;
    fInChange = true;
    PrevFolder = nullptr;
    fListModel->SetFolder(nullptr);
    ResetPhraseSortOrder();
    fPhrasesTree->setVisible(!One);
    fDirTree->setRootIsDecorated(true);
    fDirModel->SetShowItems(One);
    // With LastSelected cleared, ItemChange does not take the item for the one already shown and
    // loads its frame again.
    LastSelected = nullptr;
    fInChange = was;
    if (keep && SelectDataNode(keep, true, true, false) >= 0)
        return;
    // The item is gone from view: the first row.
    SelectRow(ttDirTree, fDirModel->index(0, 0));
    LastFocusTree = ttDirTree;
    DoChangeSelection(ttDirTree);
}

void TPhraseViews::ResetPhraseSortOrder()
{
    Sort.ResetPhraseSortOrder();
    fPhrasesTree->header()->setSortIndicatorShown(false);
}

// Applies the sorting that Sort reports for the listed folder. When it reports none, the rows keep
// the order they have.
void TPhraseViews::UpdateSortOpts()
{
    if (!Sort.UpdateSortOpts(PrevFolder))
        return;
    ApplySortGlyph();
    fListModel->SortRows(Sort.SortColumn, Sort.Descending());
}

void TPhraseViews::ApplySortGlyph()
{
    QHeaderView *h = fPhrasesTree->header();
    h->setSortIndicatorShown(true);
    h->setSortIndicator(Sort.SortColumn, Sort.Descending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Keeps a history like that of a browser. Showing the entry at the current position again changes
// nothing, so the entries ahead of it survive.
void TPhraseViews::AddToHistory(TCustomQozData *Item)
{
    if (fHistoryPos >= 0 && fHistoryPos < fHistory.size() && fHistory[fHistoryPos] == Item)
        return;
    // A new item drops what lies ahead: with A, B, C and the position on A, adding D leaves A, D
    // and the position on D.
    while (fHistory.size() > fHistoryPos + 1)
        fHistory.removeLast();
    fHistory << Item;
    // The 101st entry pushes out the oldest, so the position ends at 99.
    if (fHistory.size() > 100)
        fHistory.removeFirst();
    fHistoryPos = int(fHistory.size()) - 1;
}

void TPhraseViews::GoBack()
{
    if (CanGoBack())
        ShowHistoryItem(fHistory[--fHistoryPos]);
}

void TPhraseViews::GoForward()
{
    if (CanGoForward())
        ShowHistoryItem(fHistory[++fHistoryPos]);
}

void TPhraseViews::GoToHistory(int Index)
{
    if (Index < 0 || Index >= fHistory.size() || Index == fHistoryPos)
        return;
    fHistoryPos = Index;
    ShowHistoryItem(fHistory[Index]);
}

void TPhraseViews::ShowHistoryItem(TCustomQozData *Item)
{
    // The step itself is not recorded again. While the result list shows,
    // the item is chosen there (an item no longer in it selects nothing).
    SkipHistory = true;
    if (!(SelectListNode && SelectListNode(Item)))
        SelectDataNode(Item, true, true, false);
    // This is early enough because the selection calls DoChangeSelection directly; through the
    // delay timer the step would be recorded after all.
    SkipHistory = false;
}

// Falls back to a visible tree when there is no item to select. The result list has priority if it
// accepts the focus.
void TPhraseViews::FocusVisibleTree()
{
    if (FocusList && FocusList()) {
        LastFocusTree = ttListTree;
        return;
    }
    const TTree t = fPhrasesTree->isHidden() ? ttDirTree : ttPhrasesTree;
    const bool was = fInChange;
    fInChange = true;
    // Clears the selected rows but keeps the current one, which the call below then shows.
    View(t)->selectionModel()->clearSelection();
    fInChange = was;
    LastFocusTree = t;
    DoChangeSelection(t);
}

// The counterpart of ItemChange for the result list, with the same order of saving, unlocking,
// locking and loading. It leaves the selections of the folder tree and the phrase list untouched.
void TPhraseViews::ShowListItem(TCustomQozData *Item)
{
    TCustomQozData *old = LastSelected;
    LastFocusTree = ttListTree;
    if (Item && Item == old)
        return;
    LastSelected = DragSelected = Item;
    DragTree = ttListTree;
    LastSelCount = Item ? 1 : 0;
    // The item shown before keeps its edits.
    if (old && isVisible() && fHost)
        fHost->SaveCurrentData(true, false);
    if (old && old != Item)
        old->SQLUnBlock();
    if (!Item) {
        if (fHost)
            fHost->ClearFrameData();
        emit CurrentItemChanged(nullptr);
        return;
    }
    if (!SkipHistory)
        AddToHistory(Item);
    if (Item->SQLBlock(false) || Item->IsFileNode()) {
        if (fHost)
            fHost->LoadFrame(Item, int(ttListTree));
        emit CurrentItemChanged(Item);
    }
}

// Removes the pointers to a node that is going away. The models come first and muted, as losing a
// row can move the current one and would otherwise start a selection change in between.
void TPhraseViews::NodeFreed(TCustomQozData *Node)
{
    if (!Node)
        return;
    const bool was = fInChange;
    fInChange = true;
    fListModel->NodeFreed(Node);
    fDirModel->NodeFreed(Node);
    fInChange = was;
    // The frame is cleared without a save, and the lock is not released through the node either,
    // because the item itself is ending.
    if (LastSelected == Node) {
        LastSelected = nullptr;
        if (fHost)
            fHost->ClearFrameData();
    }
    if (DragSelected == Node)
        DragSelected = nullptr;
    if (ContextFocus == Node)
        ContextFocus = nullptr;
    if (PrevFolder == Node)
        PrevFolder = nullptr;
    if (LastWorkData == Node)
        LastWorkData = nullptr;
    // Counts down so that removing an entry does not shift those still to be checked; an item can
    // occur more than once.
    for (int i = int(fHistory.size()) - 1; i >= 0; --i)
        if (fHistory[i] == Node) {
            fHistory.removeAt(i);
            // Keeps the position on the same entry: at position 3, removing entry 1 gives 2. If
            // the current entry itself goes, the one before it takes over.
            if (fHistoryPos >= i)
                --fHistoryPos;
        }
    // When the first entry was current and has gone, the position would be -1 although entries
    // remain, so it moves to the new first one.
    if (fHistoryPos < 0 && !fHistory.isEmpty())
        fHistoryPos = 0;
    Sort.Forget(Node);
}

} // namespace bvx
