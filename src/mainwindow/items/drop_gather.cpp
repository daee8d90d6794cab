// The rows a drop within the trees takes: the selection walked once in tree
// order, each item decided by its place, its kind and the drop's effect.
#include "mainwindow/items/item_moves.h"

#include "phrasedata/nodes.h"

#include <QSet>

#include <vector>

namespace bvx
{

TItemMoves::TDropGather TItemMoves::GatherDropItems(const QList<TCustomQozData *> &Selected,
                                                    TDropEffect Effect, TCustomQozData *TargetPrev,
                                                    TCustomQozFolder *Target)
{
    TDropGather g;
    g.Effect = Effect;
    if (Selected.isEmpty() || !Target || Effect == deNone)
        return g;
    // Only folders hold other rows: the walk up looks for them alone, once
    // for each run of rows with the same parent.
    QSet<TCustomQozData *> folders;
    std::vector<TCustomQozFolder *> asFolder(size_t(Selected.size()), nullptr);
    for (qsizetype i = 0; i < Selected.size(); ++i)
        if ((asFolder[size_t(i)] = Selected.at(i)->AsFolder()))
            folders.insert(Selected.at(i));
    const bool toTrash = Target->IsTrashFolder() || Target->IsInTrash();
    bool first = true;
    TCustomQozFolder *lastParent = nullptr;
    bool lastUnder = false;
    // Whether a row may move depends, for a row that holds no others and did
    // not fail to lock, only on its parent folders and its file: one answer
    // serves the run of such rows under one parent.
    TCustomQozFolder *askedParent = nullptr;
    bool parentAllowsMove = true;
    for (qsizetype i = 0; i < Selected.size(); ++i) {
        TCustomQozData *item = Selected.at(i);
        // Goes with its selected folder.
        TCustomQozFolder *parent = item->ParentData();
        if (parent != lastParent) {
            lastParent = parent;
            lastUnder = false;
            if (!folders.isEmpty())
                for (TCustomQozFolder *a = parent; a && !lastUnder && a->DataType() != dtMainFile;
                     a = a->ParentData())
                    lastUnder = folders.contains(a);
        }
        if (lastUnder)
            continue;
        if (first) {
            first = false;
            TCustomQozData *prev = item->PrevData(), *next = item->NextData();
            g.Focus = prev && !Selected.contains(prev)   ? prev
                      : next && !Selected.contains(next) ? next
                                                         : nullptr;
        }
        // Moved to where it already lies: the drop changes nothing.
        if (g.Effect == deMove && (item == TargetPrev || (item->ParentData() == Target &&
                                                          item->PrevData() == TargetPrev)))
            break;
        if (item == Target)
            continue;
        if (g.Effect == deLink && (item->IsLink() || item->IsTemplate()))
            continue;
        if (TCustomQozFolder *parent = item->ParentData();
            parent && parent->DataType() == dtDynamicFolder) {
            // What a dynamic folder shows comes from its source: copied, never taken out.
            if (toTrash)
                continue;
            g.Effect = deCopy;
            g.ForcedCopy = true;
        } else if (g.Effect == deMove) {
            bool canMove;
            if (!asFolder[size_t(i)] && !item->FailedToLock()) {
                if (parent != askedParent) {
                    askedParent = parent;
                    parentAllowsMove = item->CheckCanMove();
                }
                canMove = parentAllowsMove;
            } else {
                canMove = item->CheckCanMove();
            }
            if (!canMove) {
                if (toTrash)
                    continue;
                g.Effect = deCopy;
            }
        }
        g.Items << item;
        ++g.Count;
        if (TCustomQozFolder *f = asFolder[size_t(i)])
            g.Count += f->TotalCount();
        if (item->ParentData() != Target)
            g.SourceParent = item->ParentData();
    }
    return g;
}

} // namespace bvx
