// "Move to": the selected items go into a folder picked in the item picker,
// or copies of them with "Copy instead of move". Drops of the trees use the
// same transfer: within one file the items themselves move; into another
// file the copies are made first and each source goes only once its copy
// exists.
#include "mainwindow/items/item_moves.h"

#include "foundation/text_shortening.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"

namespace bvx
{

namespace
{

TCustomQozFile *TransferFileOf(TCustomQozData *Item)
{
    if (!Item)
        return nullptr;
    if (Item->IsFileNode() && Item->DataType() != dtMainFile)
        return static_cast<TCustomQozFile *>(Item);
    return Item->ParentFile();
}

// A formatted phrase, or a folder holding one at any depth.
bool ContainsRichPhrase(TCustomQozData *Item)
{
    if (auto *p = dynamic_cast<TQozPhrase *>(Item))
        return p->StoredViewMode() == 1;
    if (TCustomQozFolder *f = Item->AsFolder())
        for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
            if (ContainsRichPhrase(c))
                return true;
    return false;
}

} // namespace

int TItemMoves::CountListItems(const QList<TCustomQozData *> &Items)
{
    int n = 0;
    for (TCustomQozData *item : Items) {
        TCustomQozFolder *f = item->AsFolder();
        n += f ? std::max(1, f->TotalCount()) : 1;
    }
    return n;
}

void TItemMoves::MoveActExecute()
{
    const TPhraseViews::TTree tree = fViews.ActiveTree();
    const QList<TCustomQozData *> selected = PrunedSelection(tree);
    if (selected.isEmpty() || !PickTarget)
        return;
    QString caption;
    if (selected.size() > 1) {
        caption = ItemText(2797, QStringLiteral("Move the selected items to:"));
    } else {
        caption = ItemText(2799, QStringLiteral("Move \"%s\" to:"));
        caption.replace(QLatin1String("%s"),
                        ShortenText(selected.first()->NonEmptyDescription(), 60, 8, 6, u" "));
    }
    bool copy = false;
    TCustomQozData *target = PickTarget(caption, copy);
    if (!target)
        return;
    // A link stands for the folder it points to.
    if (target->IsLink() && target->CachedLinkData())
        target = target->CachedLinkData();
    TCustomQozFolder *folder = target->AsFolder();
    if (!folder || target->DataType() == dtMainFile || target->DataType() == dtExtendedFile)
        return;
    if (!folder->CheckCanChange(false, false)) {
        Error(996, QStringLiteral("The item may not be changed."));
        return;
    }
    const QList<TCustomQozData *> placed = copy ? CopySelectedTo(tree, folder) : MoveSelectedTo(tree, folder);
    const QString where = folder->GetDataPath(QStringLiteral("/"), false);
    DoLog(QStringLiteral("%1 to %2: %3 items")
              .arg(copy ? QStringLiteral("Copied") : QStringLiteral("Moved"),
                   (where.isEmpty() ? QString() : where + u'/') + folder->NonEmptyDescription())
              .arg(placed.size()),
          0);
    if (!placed.isEmpty())
        SelectItems(tree, placed);
}

QList<TCustomQozData *> TItemMoves::SelectionFor(TPhraseViews::TTree Tree, const TCustomQozFolder *Folder) const
{
    QList<TCustomQozData *> items;
    for (TCustomQozData *item : PrunedSelection(Tree)) {
        // Not the target itself, nothing that holds it, no files, no trash.
        if (item == Folder || Folder->IsChildOf(item) || item->IsFileNode() ||
            (item->IsFolder() && item->IsTrashFolder()) || !item->CheckCanMove())
            continue;
        items << item;
    }
    return items;
}

QList<TCustomQozData *> TItemMoves::CopySelectedTo(TPhraseViews::TTree Tree, TCustomQozFolder *Folder)
{
    return TransferItems(SelectionFor(Tree, Folder), Folder, nullptr, true);
}

QList<TCustomQozData *> TItemMoves::MoveSelectedTo(TPhraseViews::TTree Tree, TCustomQozFolder *Folder)
{
    QList<TCustomQozData *> items = WithoutLocked(SelectionFor(Tree, Folder));
    // Formatted phrases into a phone phrase file lose their format.
    if (Folder->IsMobile())
        for (TCustomQozData *item : items)
            if (!item->IsMobile() && ContainsRichPhrase(item)) {
                if (!Ask(823, 2594,
                         QStringLiteral("Formatted phrases become plain text in a phone phrase file. Go on?")))
                    return {};
                break;
            }
    return TransferItems(items, Folder, nullptr, false);
}

QList<TCustomQozData *> TItemMoves::TransferItems(const QList<TCustomQozData *> &Items, TCustomQozFolder *Folder,
                                                  TCustomQozData *After, bool Copy)
{
    QList<TCustomQozData *> placed;
    ProgressShown = 0;
    if (Items.isEmpty() || !Folder)
        return placed;
    TCustomQozFile *target = TransferFileOf(Folder);
    bool crossing = false, keyless = false;
    for (TCustomQozData *item : Items) {
        crossing = crossing || TransferFileOf(item) != target;
        keyless = keyless || item->GetIDStrNoReg().isEmpty();
    }
    if (!crossing && !keyless && Folder->IsSQL() && target &&
        (!Copy || CanDuplicateSQL(target, Items, Folder))) {
        // Inside one database: one statement set for all of them.
        if (TFrameHost *host = fViews.FrameHost())
            host->SaveCurrentData(false, true);
        TMainFile *main = MainFile ? MainFile() : nullptr;
        if (main)
            main->BeginUpdate();
        placed = Copy ? DuplicateItemsSQL(target, Items, Folder, After)
                      : MoveItemsSQL(target, Items, Folder, After);
        if (main)
            main->EndUpdate();
        return placed;
    }
    const int count = crossing || Folder->IsSQL() ? CountListItems(Items) : 0;
    const bool progress = count > 9;
    if (TFrameHost *host = fViews.FrameHost())
        host->SaveCurrentData(false, true);
    TMainFile *main = MainFile ? MainFile() : nullptr;
    if (EnableProgram)
        EnableProgram(false);
    if (main)
        main->BeginUpdate();
    if (progress && StartWaitProgress) {
        StartWaitProgress(ItemText(2949, QStringLiteral("Please wait...")), true, count);
        ProgressShown = count;
    }
    int done = 0;
    TCustomQozData *after = After;
    for (TCustomQozData *item : Items) {
        if (progress && ProgressCancelled && ProgressCancelled())
            break;
        if (item == fViews.PrevFolder && !Copy)
            fViews.PrevFolder = nullptr;
        const int size = CountListItems({item});
        if (!Copy && TransferFileOf(item) == target) {
            // Within one file the item itself moves.
            TCustomQozFolder *from = item->ParentData();
            TCustomQozData *prev = after ? after : Folder->LastNotTrashChild(item);
            if (prev == item)
                prev = item->PrevData();
            if (!from || !from->Remove(item))
                continue;
            if (!Folder->InsertAfter(prev, item, false, true, true)) {
                from->InsertAfter(from->LastChild(), item, false, true, false);
                Error(2794, QStringLiteral("The item could not be moved."));
                continue;
            }
            item->SaveAllSQL(false);
            after = item;
            placed << item;
        } else {
            // The copy first; a move deletes the source only once it exists.
            QString error;
            QList<TCustomQozData *> copies;
            try {
                copies = PasteArchive(ItemsArchive({item}), Folder, after, &error);
            } catch (const std::exception &e) {
                error = QString::fromUtf8(e.what());
            }
            if (!error.isEmpty() || copies.isEmpty()) {
                Error(2794, error.isEmpty() ? QStringLiteral("The item could not be copied.") : error);
                break;
            }
            placed += copies;
            after = copies.last();
            if (!Copy && item->Delete(false) != 0)
                Error(2794, QStringLiteral("The item could not be deleted."));
        }
        done += size;
        if (progress && UpdateWaitProgress)
            UpdateWaitProgress(done);
    }
    if (progress && StopWaitProgress)
        StopWaitProgress();
    if (main)
        main->EndUpdate();
    if (EnableProgram)
        EnableProgram(true);
    return placed;
}

} // namespace bvx
