// Delete in the search result list: the listed items that are selected go
// into the trash (or for good with Shift and "Force delete") after one
// question; the list drops their rows and those of their descendants, and
// the row after the last one takes the focus.
#include "mainwindow/items/item_moves.h"

#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "popupmenu/find_box.h"

#include <QGuiApplication>
#include <QTreeView>

#include <algorithm>

namespace bvx
{

// The list also counts as active when it was the last focused tree and neither of the other two
// trees has the focus now, for example while a button or an edit field holds it.
bool TItemMoves::SearchListActive() const
{
    QTreeView *list = SearchList ? SearchList() : nullptr;
    return list && list->isVisible() &&
           (list->hasFocus() || (fViews.LastFocusTree == TPhraseViews::ttListTree &&
                                 !fViews.DirTree()->hasFocus() && !fViews.PhrasesTree()->hasFocus()));
}

// Qt gives selected rows in no promised order, so they are sorted to return the items as listed
// from top to bottom. Without a list, or with another model behind it, the result is empty.
QList<TCustomQozData *> TItemMoves::SearchListSelection() const
{
    QTreeView *list = SearchList ? SearchList() : nullptr;
    auto *model = list ? qobject_cast<TSearchResultModel *>(list->model()) : nullptr;
    QList<TCustomQozData *> items;
    if (!model)
        return items;
    QModelIndexList rows = list->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &A, const QModelIndex &B) { return A.row() < B.row(); });
    for (const QModelIndex &r : rows)
        if (TCustomQozData *d = model->Item(r.row()))
            items << d;
    return items;
}

// Works in three steps: pick the row to show afterwards, remove and delete item by item, then look
// that row up again. Pointers to a node are dropped before the node goes.
void TItemMoves::DelActListExecute()
{
    QTreeView *list = SearchList ? SearchList() : nullptr;
    auto *model = list ? qobject_cast<TSearchResultModel *>(list->model()) : nullptr;
    if (!model)
        return;
    QModelIndexList rows = list->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &A, const QModelIndex &B) { return A.row() < B.row(); });
    QList<TCustomQozData *> items;
    for (const QModelIndex &r : rows)
        if (TCustomQozData *d = model->Item(r.row()))
            items << d;
    if (items.isEmpty())
        return;
    // The focus goes to the entry after the last selected one, else the one before the first.
    TCustomQozData *candidate = nullptr;
    // Looks below the last selected row first, then above the first one; gaps inside the selection
    // are not considered. With rows 0 to 5 and 2 and 4 selected, row 5 is taken; with 2 and 5
    // selected, it is row 1.
    for (int r = rows.last().row() + 1; r < model->rowCount() && !candidate; ++r)
        if (!items.contains(model->Item(r)))
            candidate = model->Item(r);
    for (int r = rows.first().row() - 1; r >= 0 && !candidate; --r)
        if (!items.contains(model->Item(r)))
            candidate = model->Item(r);
    // Read once before any question appears, so the key state at the start holds for all items.
    const bool shift =
        ShiftHeld ? ShiftHeld() : (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
    TMainFile *main = MainFile ? MainFile() : nullptr;
    // The loop below is left by break and not by return, so that the matching EndUpdate and
    // EnableProgram(true) still run when the user declines.
    if (EnableProgram)
        EnableProgram(false);
    if (main)
        main->BeginUpdate();
    bool asked = false;
    int trashed = 0, deleted = 0;
    items = WithoutLocked(items);
    for (TCustomQozData *item : items) {
        // An item freed by an earlier one (it lay inside it) has left the list.
        if (model->RowOf(item) < 0)
            continue;
        // Must stay behind the row check: that one only passes the pointer on, while this is the
        // first call on the item itself.
        if (!item->CheckCanMove())
            continue;
        const int kind = item->DataType();
        if (kind == dtMainFile)
            continue;
        if (kind == dtFile) {
            // Files are confirmed one by one, all other items share a single question. A refusal
            // stops the loop, but items handled before it stay deleted.
            if (!ConfirmUnload(item))
                break;
        } else if (!asked) {
            asked = true;
            if (!Ask(824, 3578, QStringLiteral("Delete the selected items?")))
                break;
        }
        // The rows of the item and of everything inside it go.
        for (TCustomQozData *d : QList<TCustomQozData *>(model->Items()))
            if (d == item || d->IsChildOf(item))
                model->RemoveItem(d);
        // A neighbour inside the deleted item goes with it. If a folder is selected and the next
        // row is a phrase in that folder, no candidate remains and the selection is cleared at the
        // end.
        if (candidate && (candidate == item || candidate->IsChildOf(item)))
            candidate = nullptr;
        if (item == fViews.PrevFolder)
            fViews.PrevFolder = nullptr;
        if (item == fViews.LastSelected) {
            fViews.LastSelected = nullptr;
            if (TFrameHost *host = fViews.FrameHost())
                host->ClearFrameData();
        }
        TCustomQozFile *file = item->IsFileNode() ? nullptr : item->ParentFile();
        const bool extended = kind == dtExtendedFile || (file && file->DataType() == dtExtendedFile);
        // The trash takes an item only if all of this holds. Something already in the trash, a
        // file node, or content of an extended file is deleted for good even without Shift.
        const bool toTrash = !shift && !ForceDelete && !item->IsInTrash() && !item->IsFileNode() && !extended;
        if (toTrash) {
            if (MoveItemToTrash(item))
                ++trashed;
            else if (!(item->IsFolder() && item->IsTrashFolder()))
                Error(2794, QStringLiteral("The item could not be deleted."));
        } else if (item->Delete(false) != 0) {
            Error(2794, QStringLiteral("The item could not be deleted."));
        } else {
            ++deleted;
        }
    }
    if (main)
        main->EndUpdate();
    if (EnableProgram)
        EnableProgram(true);
    DoLog(QStringLiteral("Deleted from the search list: %1 to the trash, %2 for good").arg(trashed).arg(deleted), 0);
    // The row is looked up again because the removals have shifted the numbers: a candidate at row
    // 5 stands at row 3 after two rows above it are gone.
    const int row = candidate ? model->RowOf(candidate) : -1;
    if (row >= 0) {
        list->selectionModel()->setCurrentIndex(model->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        if (list->isVisible() && list->isEnabled())
            list->setFocus();
    } else {
        // With no row to go to, the frame is emptied too, so it does not go on showing an earlier
        // item.
        list->selectionModel()->clearSelection();
        fViews.LastSelected = nullptr;
        if (TFrameHost *host = fViews.FrameHost())
            host->ClearFrameData();
    }
}

} // namespace bvx
