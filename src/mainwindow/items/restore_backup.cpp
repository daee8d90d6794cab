// Restore: items of the trash go back to the folder path they were deleted
// from; folders of that path that no longer exist are made again.
#include "mainwindow/items/item_moves.h"

#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <map>

namespace bvx
{

// The folder an item of the trash goes back to; missing folders of its path are made.
static TCustomQozFolder *RestoreTarget(TCustomQozData *Item)
{
    // The walk starts at the item's file, which is itself a folder, so a path of at most one
    // character leads to the file's top level. Each entry is then looked up in the folder the
    // previous one gave, which makes the order of the entries matter.
    TCustomQozFolder *target = Item->ParentFile();
    const QString path = Item->RestorePath();
    if (target && path.size() > 1)
        for (const QString &entry : RestorePathEntries(path))
            target = target->ProcRestoreFolder(entry);
    return target;
}

// Gives null when nothing is restored: for a null item, one outside the trash, the trash folder
// itself, or an item without a file. Callers go on with the returned node, not with the one passed
// in.
TCustomQozData *TItemMoves::RestoreItemFromTrash(TCustomQozData *Item)
{
    if (!Item || !Item->IsInTrash() || (Item->IsFolder() && Item->IsTrashFolder()))
        return nullptr;
    TCustomQozFile *file = Item->ParentFile();
    if (!file)
        return nullptr;
    return Item->RestoreFromTrash(RestoreTarget(Item));
}

// Groups the items by target folder and issues one move per group. With A and C going to X and B
// to Y, the first move takes A and C, the second B, so the result follows the groups and not
// strictly the order of Items.
QList<TCustomQozData *> TItemMoves::RestoreFromTrashSQL(TCustomQozFile *File,
                                                        const QList<TCustomQozData *> &Items)
{
    std::map<TCustomQozFolder *, QList<TCustomQozData *>> byTarget;
    QList<TCustomQozFolder *> order;
    for (TCustomQozData *item : Items) {
        if (!item->IsInTrash() || (item->IsFolder() && item->IsTrashFolder()) ||
            item->ParentFile() != File)
            continue;
        TCustomQozFolder *target = RestoreTarget(item);
        if (!target)
            continue;
        // The map sorts by pointer value, so this list keeps the order in which the targets first
        // appeared.
        if (!byTarget.count(target))
            order << target;
        byTarget[target] << item;
    }
    // One move per folder the items go back to, in their order.
    QList<TCustomQozData *> restored;
    for (TCustomQozFolder *target : order)
        restored += MoveItemsSQL(File, byTarget[target], target, nullptr);
    return restored;
}

// The grouped move needs a TQozFile that is stored in SQL and has a Query2(); everything else is
// restored item by item.
static bool RestoresBySQL(TCustomQozFile *File)
{
    auto *f = dynamic_cast<TQozFile *>(File);
    return f && File->IsSQL() && f->Query2();
}

void TItemMoves::RestoreFromTrashActExecute()
{
    const TPhraseViews::TTree tree = fViews.ActiveTree();
    const QList<TCustomQozData *> items = PrunedSelection(tree);
    TMainFile *main = MainFile ? MainFile() : nullptr;
    if (items.isEmpty() || !main)
        return;
    TCustomQozData *last = nullptr;
    int restored = 0;
    main->BeginUpdate();
    TCustomQozFile *file = items.first()->ParentFile();
    const bool bySQL = RestoresBySQL(file);
    if (bySQL) {
        const QList<TCustomQozData *> back = RestoreFromTrashSQL(file, items);
        restored = int(back.size());
        last = back.isEmpty() ? nullptr : back.last();
    }
    // In selection order: each item lands at the end of its folder.
    for (TCustomQozData *item : bySQL ? QList<TCustomQozData *>() : items)
        if (TCustomQozData *r = RestoreItemFromTrash(item)) {
            last = r;
            ++restored;
        }
    main->EndUpdate();
    DoLog(QStringLiteral("Restored from the trash: %1 items").arg(restored), 0);
    fViews.DirModel().Flush();
    fViews.ListModel().Flush();
    if (last)
        fViews.SelectDataNode(last, true, true, false);
    else
        fViews.DoChangeSelection(tree);
}

void TItemMoves::RestoreAllFromTrashActExecute()
{
    TCustomQozData *shown = fViews.LastSelected;
    if (!shown)
        return;
    // The shown node may be a file itself or something inside one. A main file node does not count
    // as such a file and is asked for its parent file instead.
    TCustomQozFile *file = shown->IsFileNode() && shown->DataType() != dtMainFile
                               ? static_cast<TCustomQozFile *>(shown)
                               : shown->ParentFile();
    TCustomQozFolder *trash = file ? file->GetTrashFolder() : nullptr;
    if (!trash || !trash->FirstChild())
        return;
    // A count of 1 is restored without a question; from 2 on the user has to agree.
    if (trash->Count() > 1 && !Ask(840, 3460, QStringLiteral("Restore all items of the trash?")))
        return;
    TMainFile *main = MainFile ? MainFile() : nullptr;
    if (main)
        main->BeginUpdate();
    // From the last item to the first; the first restored last is shown.
    TCustomQozData *select = nullptr;
    if (RestoresBySQL(file)) {
        QList<TCustomQozData *> all;
        // The siblings are collected before the move, because moving a node changes the links this
        // loop follows.
        for (TCustomQozData *c = trash->FirstChild(); c; c = c->NextData())
            all << c;
        const QList<TCustomQozData *> back = RestoreFromTrashSQL(file, all);
        // The list runs from first to last, so its first entry matches the item that the loop
        // below restores last.
        select = back.isEmpty() ? nullptr : back.first();
    } else {
        // The last child is fetched anew each round, since a restored item has left the trash. An
        // item that fails or still lies in the trash ends the loop, which would otherwise get the
        // same item again without end.
        while (TCustomQozData *item = trash->LastChild()) {
            TCustomQozData *r = RestoreItemFromTrash(item);
            if (!r || r->ParentData() == trash)
                break;
            select = r;
        }
    }
    if (main)
        main->EndUpdate();
    fViews.DirModel().Flush();
    fViews.ListModel().Flush();
    if (select)
        fViews.SelectDataNode(select, true, true, false);
}

} // namespace bvx
