// Restore: items of the trash go back to the folder path they were deleted
// from; folders of that path that no longer exist are made again.
#include "mainwindow/item_moves.h"

#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"

namespace bvx
{

TCustomQozData *TItemMoves::RestoreItemFromTrash(TCustomQozData *Item)
{
    if (!Item || !Item->IsInTrash() || (Item->IsFolder() && Item->IsTrashFolder()))
        return nullptr;
    TCustomQozFile *file = Item->ParentFile();
    if (!file)
        return nullptr;
    const QString path = Item->RestorePath();
    TCustomQozFolder *target = file;
    if (path.size() > 1)
        for (const QString &entry : RestorePathEntries(path))
            target = target->ProcRestoreFolder(entry);
    return Item->RestoreFromTrash(target);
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
    // In selection order: each item lands at the end of its folder.
    for (TCustomQozData *item : items)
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
    TCustomQozFile *file = shown->IsFileNode() && shown->DataType() != dtMainFile
                               ? static_cast<TCustomQozFile *>(shown)
                               : shown->ParentFile();
    TCustomQozFolder *trash = file ? file->GetTrashFolder() : nullptr;
    if (!trash || !trash->FirstChild())
        return;
    if (trash->Count() > 1 && !Ask(840, 3460, QStringLiteral("Restore all items of the trash?")))
        return;
    TMainFile *main = MainFile ? MainFile() : nullptr;
    if (main)
        main->BeginUpdate();
    // From the last item to the first; the first restored last is shown.
    TCustomQozData *select = nullptr;
    while (TCustomQozData *item = trash->LastChild()) {
        TCustomQozData *r = RestoreItemFromTrash(item);
        if (!r || r->ParentData() == trash)
            break;
        select = r;
    }
    if (main)
        main->EndUpdate();
    fViews.DirModel().Flush();
    fViews.ListModel().Flush();
    if (select)
        fViews.SelectDataNode(select, true, true, false);
}

} // namespace bvx
