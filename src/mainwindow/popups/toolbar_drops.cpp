// Files and text dropped on a floating toolbar: the same import and new
// phrase as a drop from another program on a folder of the trees.
#include "mainwindow/popups/popup_commands.h"

#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/item_moves.h"
#include "phrasedata/menu_items_toolbars.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"

#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace bvx
{

bool TPopupCommands::ToolbarDropTarget(TExCustomMenuItem *DropItem, TCustomQozFolder *&Folder,
                                       TCustomQozData *&After)
{
    Folder = nullptr;
    After = nullptr;
    if (!DropItem)
        return false;
    TExPopupMenu *menu = DropItem->Menu();
    TExMenuItem *root = menu ? &menu->Items() : nullptr;
    if (DropItem != root && DropItem->Data) {
        Folder = DropItem->Data->ParentData();
        After = DropItem->Data;
    } else if (root && root->Data) {
        Folder = root->Data->AsFolder();
    }
    if (!Folder || Folder->IsTrashFolder() || Folder->IsInTrash() ||
        !Folder->CheckCanChange(false, false))
        return false;
    TCustomQozFile *file = Folder->ParentFile();
    return !(file && file->DataType() == dtExtendedFile);
}

void TPopupCommands::ToolbarDrop(TExCustomMenuItem *DropItem, const QList<QUrl> &Files,
                                 const QString &Text, const QString &Html)
{
    TCustomQozFolder *folder = nullptr;
    TCustomQozData *after = nullptr;
    if (!ToolbarDropTarget(DropItem, folder, after) || !W.PhraseFiles())
        return;
    auto data = std::make_shared<QMimeData>();
    QList<QUrl> local;
    for (const QUrl &u : Files)
        if (u.isLocalFile())
            local << u;
    if (!local.isEmpty()) {
        data->setUrls(local);
    } else if (Files.isEmpty()) {
        if (!Text.isEmpty())
            data->setText(Text);
        if (!Html.isEmpty())
            data->setHtml(Html);
    }
    if (data->formats().isEmpty())
        return;
    // The items are looked up again once the drop is over: the toolbar may
    // have been rebuilt and the items freed meanwhile. A file's own node
    // is found among the open files.
    const bool fileRoot = folder->IsFileNode();
    TCustomQozFile *const rootFile = fileRoot ? dynamic_cast<TCustomQozFile *>(folder) : nullptr;
    if (fileRoot && !rootFile)
        return;
    const QString folderPath = fileRoot ? QString() : folder->GetUniqueDataPath();
    const QString afterPath = after ? after->GetUniqueDataPath() : QString();
    QTimer::singleShot(0, this, [this, data, rootFile, folderPath, afterPath] {
        if (!W.PhraseFiles() || !W.ItemMoves())
            return;
        TMainFile &main = W.PhraseFiles()->MainFile();
        TCustomQozFolder *target = nullptr;
        if (rootFile) {
            const auto &files = main.Files();
            if (std::find(files.begin(), files.end(), rootFile) != files.end())
                target = rootFile;
        } else if (TCustomQozData *d = main.FindDataByPath(folderPath, false)) {
            target = d->AsFolder();
        }
        if (!target || !target->CheckCanChange(false, false))
            return;
        TCustomQozData *place = afterPath.isEmpty() ? nullptr : main.FindDataByPath(afterPath, false);
        if (place && place->ParentData() != target)
            place = nullptr;
        const QList<TCustomQozData *> placed = W.ItemMoves()->DropFromOutside(*data, target, place);
        W.DoLog(QStringLiteral("Toolbar drop: %1 item(s) into %2")
                    .arg(placed.size())
                    .arg(target->NonEmptyDescription()),
                0);
    });
}

} // namespace bvx
