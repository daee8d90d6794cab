// "Move up" and "Move down": the selected items change places with their
// neighbours, or go to the top or the bottom of their folder with Ctrl held.
// The order is the folder's order made by hand: a database folder that
// sorts itself is asked once per folder whether it gives up its sorting,
// since otherwise the next start sorts the moved items back.
#include "mainwindow/items/item_moves.h"

#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"

#include <QGuiApplication>
#include <QSet>
#include <QTreeView>

#include <algorithm>

namespace bvx
{

namespace
{

bool IsSpecialFile(const TCustomQozData *D)
{
    return D && D->DataType() == dtExtendedFile;
}

bool IsTrash(const TCustomQozData *D)
{
    return D && D->IsFolder() && D->IsTrashFolder();
}

// Expansion off and the phrase files' updates held for the run, both given
// back however the run ends.
class TMoveBracket
{
public:
    TMoveBracket(const std::function<void(bool)> &Enable, TMainFile *Main)
        : fEnable(Enable), fMain(Main)
    {
        if (fEnable)
            fEnable(false);
        if (fMain)
            fMain->BeginUpdate();
    }
    ~TMoveBracket()
    {
        if (fMain)
            fMain->EndUpdate();
        if (fEnable)
            fEnable(true);
    }
    TMoveBracket(const TMoveBracket &) = delete;
    TMoveBracket &operator=(const TMoveBracket &) = delete;

private:
    std::function<void(bool)> fEnable;
    TMainFile *fMain;
};

} // namespace

QList<TCustomQozData *> TItemMoves::GatherSelectedMoveData(TPhraseViews::TTree Tree)
{
    QList<TCustomQozData *> movable;
    for (TCustomQozData *item : fViews.SelectedItems(Tree))
        if (item && !IsTrash(item) && item->CheckCanMove())
            movable << item;
    return WithoutLocked(movable);
}

void TItemMoves::OfferHandMadeOrder(TCustomQozFolder *Folder)
{
    if (!Folder || Folder->SortField() == -1 || !Folder->IsSQL())
        return;
    switch (AskOptional ? AskOptional(39) : 0) {
    case 6:
        if (SetAutoChangeSortField)
            SetAutoChangeSortField(true);
        break;
    case 7:
        if (SetAutoChangeSortField)
            SetAutoChangeSortField(false);
        break;
    default: // switched off: the last answer stands
        break;
    }
    if (AutoChangeSortField && AutoChangeSortField())
        Folder->SetSortingNoSort(-1, Folder->SortMode(), Folder->SortDir());
}

void TItemMoves::UpActExecute()
{
    MoveUpDown(true);
}

void TItemMoves::DownActExecute()
{
    MoveUpDown(false);
}

void TItemMoves::MoveUpDown(bool Up)
{
    const TPhraseViews::TTree tree = fViews.ActiveTree();
    QList<TCustomQozData *> items = GatherSelectedMoveData(tree);
    if (items.isEmpty())
        return;
    fViews.ResetPhraseSortOrder();
    const bool ctrl = CtrlHeld
                          ? CtrlHeld()
                          : bool(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
    // Move down walks from the last item to the first, so that neighbours
    // keep their order.
    if (!Up)
        std::reverse(items.begin(), items.end());
    QList<TCustomQozData *> moved;
    // Selected items that could not move (the first of their folder, or
    // stopped by one that could not): the next selected item stays behind them.
    QSet<TCustomQozData *> stuck;
    int count = 0;
    {
        TMoveBracket bracket(EnableProgram, MainFile ? MainFile() : nullptr);
        TCustomQozFolder *lastParent = nullptr;
        for (TCustomQozData *item : items) {
            TCustomQozFolder *parent = item->ParentData();
            if (!parent || IsSpecialFile(item))
                continue;
            moved << item;
            TCustomQozData *anchor = nullptr;
            if (Up)
                anchor = ctrl ? parent->FirstChild() : item->PrevData();
            else
                anchor = ctrl ? parent->LastNotTrashChild(nullptr) : item->NextData();
            if (anchor == item || IsSpecialFile(anchor) || (!Up && IsTrash(anchor)) ||
                stuck.contains(anchor) || (Up && !anchor)) {
                stuck.insert(item);
                continue;
            }
            if (parent != lastParent) {
                lastParent = parent;
                OfferHandMadeOrder(parent);
            }
            if (fViews.PrevFolder == item)
                fViews.PrevFolder = nullptr;
            const TAddMode mode = parent->AddMode();
            TCustomQozData *was = item->PrevData();
            parent->SetAddMode(amInsert);
            if (!parent->Remove(item)) {
                parent->SetAddMode(mode);
                continue;
            }
            bool placed = false;
            if (Up)
                placed = parent->InsertBefore(anchor, item, false, true);
            else
                // Without an anchor (the last item of a folder) the item goes
                // to the first place of its folder.
                placed = parent->InsertAfter(anchor, item, false, true, false);
            if (!placed) // back where it was
                parent->InsertAfter(was, item, false, true, false);
            parent->SetAddMode(mode);
            if (placed)
                ++count;
        }
    }
    fViews.DirModel().Flush();
    fViews.ListModel().Flush();
    DoLog(QStringLiteral("Items moved %1: %2")
              .arg(Up ? QStringLiteral("up") : QStringLiteral("down"))
              .arg(count),
          0);
    if (!Up)
        std::reverse(moved.begin(), moved.end());
    SelectItems(tree, moved);
    QTreeView *view = tree == TPhraseViews::ttDirTree ? fViews.DirTree() : fViews.PhrasesTree();
    if (view && view->currentIndex().isValid())
        view->scrollTo(view->currentIndex());
    if (UpdateMenuStates)
        UpdateMenuStates();
}

} // namespace bvx
