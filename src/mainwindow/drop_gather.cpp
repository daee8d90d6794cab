// The rows a drop within the trees takes: the selection walked once in tree
// order, each item decided by its place, its kind and the drop's effect.
#include "mainwindow/item_moves.h"

#include "phrasedata/nodes.h"

#include <QSet>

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
    const QSet<TCustomQozData *> selected(Selected.cbegin(), Selected.cend());
    const bool toTrash = Target->IsTrashFolder() || Target->IsInTrash();
    bool first = true;
    for (TCustomQozData *item : Selected) {
        // Goes with its selected folder.
        bool under = false;
        for (TCustomQozFolder *a = item->ParentData(); a && !under && a->DataType() != dtMainFile;
             a = a->ParentData())
            under = selected.contains(a);
        if (under)
            continue;
        if (first) {
            first = false;
            TCustomQozData *prev = item->PrevData(), *next = item->NextData();
            g.Focus = prev && !selected.contains(prev)   ? prev
                      : next && !selected.contains(next) ? next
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
        } else if (g.Effect == deMove && !item->CheckCanMove()) {
            if (toTrash)
                continue;
            g.Effect = deCopy;
        }
        g.Items << item;
        ++g.Count;
        if (TCustomQozFolder *f = item->IsFolder() ? item->AsFolder() : nullptr)
            g.Count += f->TotalCount();
        if (item->ParentData() != Target)
            g.SourceParent = item->ParentData();
    }
    return g;
}

} // namespace bvx
