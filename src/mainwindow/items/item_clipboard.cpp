// Cut, copy and paste of tree items. Items travel as the archive of a phrase
// file (one entry "phrases.qzp" with their XML) under the program's private
// clipboard target, so any running program of the user can paste them. A cut
// marks the items and puts a cut marker beside the archive; only a paste of
// that very data that arrives in full deletes the cut items, after their
// copies exist.
#include "mainwindow/items/item_moves.h"

#include "foundation/clipboard.h"
#include "foundation/errors.h"
#include "foundation/system_users.h"
#include "foundation/system_versions.h"
#include "foundation/text_chars.h"
#include "foundation/value_codec.h"
#include "phrasedata/file_services.h"
#include "phrasedata/node_xml.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "phrasefiles/qzp_archive.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QSet>
#include <QUrl>

namespace bvx
{

namespace
{

// Beside the archive: which cut of which program the data belongs to.
constexpr char kClipboardCutFormat[] = "application/x-brevantix-cut";

TCustomQozFile *OwnFileOf(TCustomQozData *Item)
{
    if (!Item)
        return nullptr;
    if (Item->IsFileNode() && Item->DataType() != dtMainFile)
        return static_cast<TCustomQozFile *>(Item);
    return Item->ParentFile();
}

// The program stays disabled (no expansion, no input) until the scope ends,
// also when an error leaves it early.
struct TDisabledScope {
    const std::function<void(bool)> &Enable;
    explicit TDisabledScope(const std::function<void(bool)> &E) : Enable(E)
    {
        if (Enable)
            Enable(false);
    }
    ~TDisabledScope()
    {
        if (Enable)
            Enable(true);
    }
};

} // namespace

QByteArray TItemMoves::ItemsArchive(const QList<TCustomQozData *> &Items) const
{
    return ItemsArchive(Items, false);
}

QByteArray TItemMoves::ItemsArchive(const QList<TCustomQozData *> &Items, bool ForExport) const
{
    auto *file = dynamic_cast<TQozFile *>(OwnFileOf(Items.value(0)));
    QString x = file ? file->GenHeaderXML() : QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<phrases>\r\n");
    {
        QScopedValueRollback exporting(Flags().DataExporting, true);
        for (TCustomQozData *item : Items) {
            if (item->IsFolder() && item->IsTrashFolder())
                continue;
            // Database items read their content rows first.
            if (item->IsSQL()) {
                if (auto *f = item->AsFolder())
                    f->LoadAllSQL();
                else
                    item->CheckSQLLoaded(true);
            }
            x += item->GenXMLNode(true);
        }
    }
    // The file's global variables the items use (and those these use) go along.
    if (file) {
        std::vector<TCustomQozData *> nodes;
        for (TCustomQozData *item : Items)
            if (!(item->IsFolder() && item->IsTrashFolder()))
                nodes.push_back(item);
        x += file->SaveGlobalVarsForData(nodes);
    }
    x += file ? file->GenFooterXML() : QStringLiteral("</phrases>\r\n");
    QByteArray document("\xFF\xFE", 2);
    document.append(reinterpret_cast<const char *>(x.utf16()), x.size() * 2);
    // The running program's own version (major.minor.release).
    QStringList version = GetFileVersionStr(QCoreApplication::applicationFilePath()).split(u'.');
    while (version.size() < 3)
        version << QStringLiteral("0");
    QStringList comment{QString::fromLatin1(QzpMinReaderVersion), version.mid(0, 3).join(u'.'),
                        QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    if (ForExport) {
        // A folder exported alone passes its import flags on.
        const TCustomQozFolder *folder =
            Items.size() == 1 && !Items.first()->IsFileNode() ? Items.first()->AsFolder() : nullptr;
        if (folder) {
            const auto flag = [](bool On) { return On ? QStringLiteral("-1") : QStringLiteral("0"); };
            comment[2] = flag(folder->ImportOnly());
            comment[3] = flag(folder->Silent());
            comment[4] = flag(folder->Optimize());
            comment[5] = flag(folder->DoMerge());
        }
        if (!Flags().CleanExport) {
            TMainFile *main = MainFile ? MainFile() : nullptr;
            comment << GetWorkgroupName() << GetClientComputerName()
                    << (main ? main->GetUserName() : GetCurrentUserName());
        }
    }
    return WriteQzpArchive(document, comment, QzpArchivePassword());
}

bool TItemMoves::CopyItemsToClipboard()
{
    ClbTree = fViews.ActiveTree();
    QList<TCustomQozData *> items;
    for (TCustomQozData *item : PrunedSelection(ClbTree))
        if (!(item->IsFolder() && item->IsTrashFolder()))
            items << item;
    if (items.isEmpty() || items.first()->IsFileNode())
        return false;
    if (TravelAsDatabase(items)) {
        // Database items: a phrase database of their own in the private
        // temporary folder, offered as a file.
        QString path = ClipboardDBFile();
        if (!path.isEmpty())
            path = ExportFileData(path);
        if (path.isEmpty())
            return false;
        auto *mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(path)});
        mime->setData(QLatin1String(kClipboardIgnoreFormat), QByteArray("1"));
        if (IsCutting && !fCutMarker.isEmpty())
            mime->setData(QLatin1String(kClipboardCutFormat), fCutMarker.toUtf8());
        IgnoreNextClipboardChange = true;
        QGuiApplication::clipboard()->setMimeData(mime);
        DoLog(QStringLiteral("Copied %1 database items").arg(items.size()), 0);
        return true;
    }
    QByteArray archive;
    try {
        archive = ItemsArchive(items);
    } catch (const std::exception &e) {
        Error(2794, QStringLiteral("Items not copied: ") + QString::fromUtf8(e.what()));
        return false;
    }
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(kClipboardXmlFormat), archive);
    mime->setData(QLatin1String(kClipboardIgnoreFormat), QByteArray("1"));
    if (IsCutting && !fCutMarker.isEmpty())
        mime->setData(QLatin1String(kClipboardCutFormat), fCutMarker.toUtf8());
    IgnoreNextClipboardChange = true;
    QGuiApplication::clipboard()->setMimeData(mime);
    DoLog(QStringLiteral("Copied %1 items").arg(items.size()), 0);
    return true;
}

void TItemMoves::CopyNodeActExecute()
{
    CopyItemsToClipboard();
}

void TItemMoves::CutNodeActExecute()
{
    ClearCutList();
    ClbTree = fViews.ActiveTree();
    for (TCustomQozData *item : PrunedSelection(ClbTree))
        if (!(item->IsFolder() && item->IsTrashFolder()) && !item->IsFileNode())
            CutList << item;
    if (CutList.isEmpty())
        return;
    IsCutting = true;
    fCutMarker = InstanceId + u':' + QString::number(++fCutCount);
    if (!CopyItemsToClipboard())
        ClearCutList();
    fViews.DirTree()->viewport()->update();
    fViews.PhrasesTree()->viewport()->update();
}

void TItemMoves::ClearCutList()
{
    CutList.clear();
    IsCutting = false;
    fCutMarker.clear();
}

QList<TCustomQozData *> TItemMoves::PasteArchive(const QByteArray &Archive, TCustomQozFolder *Folder,
                                                 TCustomQozData *After, QString *Error)
{
    QList<TCustomQozData *> pasted;
    TQzpContents contents;
    try {
        contents = ReadQzpArchive(Archive, QzpArchivePassword(), true);
    } catch (const std::exception &) {
        if (Error)
            *Error = ItemText(2854, QStringLiteral("The file is not a valid phrase file."));
        return pasted;
    }
    return PasteDocument(contents.Document, Folder, After, Error);
}

QList<TCustomQozData *> TItemMoves::PasteDocument(const QByteArray &Document, TCustomQozFolder *Folder,
                                                  TCustomQozData *After, QString *Error, bool Phone)
{
    QList<TCustomQozData *> pasted;
    QSet<TCustomQozData *> before;
    for (TCustomQozData *c = Folder->FirstChild(); c; c = c->NextData())
        before.insert(c);
    // Pasted items go after After, or at the end before the trash.
    TCustomQozData *after = After;
    if (!after) {
        after = Folder->LastChild();
        if (after && after->IsFolder() && after->IsTrashFolder())
            after = after->PrevData();
    }
    const TAddMode oldMode = Folder->AddMode();
    Folder->SetAddMode(amInsert);
    Folder->SetAddAfter(after);
    try {
        QScopedValueRollback importing(Flags().DataImporting, true);
        QScopedValueRollback phone(EncryptedValueMode, Phone);
        ParseFolderXMLStream(Document, Folder);
    } catch (const std::exception &e) {
        if (Error)
            *Error = QString::fromUtf8(e.what());
    }
    Folder->SetAddMode(oldMode);
    Folder->SetAddAfter(nullptr);
    if (TCustomQozFile *file = OwnFileOf(Folder); file && file == Folder)
        file->ProcTrashFolder(true);
    for (TCustomQozData *c = Folder->FirstChild(); c; c = c->NextData())
        if (!before.contains(c))
            pasted << c;
    // Items placed among others of a database: the stored order follows.
    if (!pasted.isEmpty() && Folder->IsSQL())
        Folder->FixPositionsSQL();
    // Rows of the trees for the read items (their descriptions are known now).
    for (TCustomQozData *item : pasted)
        item->UpdateNodeVisibility(true);
    return pasted;
}

void TItemMoves::SelectItems(TPhraseViews::TTree Tree, const QList<TCustomQozData *> &Items)
{
    if (Items.isEmpty())
        return;
    // The trees take in the changed rows first.
    fViews.DirModel().Flush();
    fViews.ListModel().Flush();
    // The first through the normal selection (lists its folder), then the others.
    const bool folders = Tree == TPhraseViews::ttDirTree;
    const int shown = fViews.SelectDataNode(Items.first(), true, true, folders && Items.first()->IsFolder());
    if (shown < 0)
        return;
    QTreeView *view = shown == TPhraseViews::ttDirTree ? fViews.DirTree() : fViews.PhrasesTree();
    QItemSelectionModel *sel = view->selectionModel();
    for (TCustomQozData *item : Items.mid(1)) {
        const QModelIndex idx = shown == TPhraseViews::ttDirTree ? fViews.DirModel().RevealNode(item)
                                                                 : fViews.ListModel().IndexOfNode(item);
        if (idx.isValid())
            sel->select(idx, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    fViews.DoChangeSelection(TPhraseViews::TTree(shown));
    if (view->isVisible() && view->isEnabled())
        view->setFocus();
}

void TItemMoves::PasteNodeActExecute()
{
    const TPhraseViews::TTree tree = fViews.ActiveTree();
    TCustomQozData *current = fViews.GetCurrentData(tree);
    if (!current || current->DataType() == dtMainFile)
        return;
    if (!current->CheckCanChange(false, false)) {
        Error(996, QStringLiteral("The item may not be changed."));
        return;
    }
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return;
    DoLog(QStringLiteral("Paste after %1: %2").arg(current->NonEmptyDescription(), mime->formats().join(u',')), 3);
    if (mime->hasFormat(QLatin1String(kClipboardXmlFormat))) {
        const QByteArray archive = mime->data(QLatin1String(kClipboardXmlFormat));
        const QString marker = QString::fromUtf8(mime->data(QLatin1String(kClipboardCutFormat)));
        TCustomQozFolder *folder = current->AsFolder();
        TCustomQozData *after = nullptr;
        if (!folder || (folder->IsTrashFolder())) {
            folder = current->ParentData();
            after = current;
        }
        if (!folder || folder->IsInTrash() || folder->IsTrashFolder())
            return;
        TMainFile *main = MainFile ? MainFile() : nullptr;
        QString error;
        QList<TCustomQozData *> pasted;
        {
            const TDisabledScope disabled(EnableProgram);
            if (main)
                main->BeginUpdate();
            pasted = PasteArchive(archive, folder, after, &error);
            if (main)
                main->EndUpdate();
        }
        if (!error.isEmpty()) {
            Error(2854, error);
            if (pasted.isEmpty())
                return;
        }
        SelectItems(after ? TPhraseViews::ttPhrasesTree : tree, pasted);
        if (!pasted.isEmpty())
            FinishCutPaste(marker, !error.isEmpty());
        // Told once all of it is stored, the cut items' removal included.
        DoLog(QStringLiteral("Pasted %1 items").arg(pasted.size()), 0);
        return;
    }
    if (mime->hasUrls()) {
        // Files: phrase archives are read in after the current item (into a
        // current folder at its end).
        QStringList files;
        for (const QUrl &u : mime->urls())
            if (u.isLocalFile() && QFileInfo::exists(u.toLocalFile()))
                files << u.toLocalFile();
        TCustomQozFolder *folder = current->AsFolder();
        TCustomQozData *after = nullptr;
        if (!folder || folder->IsTrashFolder()) {
            folder = current->ParentData();
            after = current;
        }
        if (files.isEmpty() || !folder || folder->IsInTrash() || folder->IsTrashFolder())
            return;
        // Phrase databases (the temporary one of a Copy here or in another
        // running program) and phrase archives are read in.
        const QString marker = QString::fromUtf8(mime->data(QLatin1String(kClipboardCutFormat)));
        TMainFile *main = MainFile ? MainFile() : nullptr;
        QStringList rest;
        bool incomplete = false;
        QList<TCustomQozData *> pasted;
        {
            const TDisabledScope disabled(EnableProgram);
            if (main)
                main->BeginUpdate();
            pasted = ImportArchiveFiles(files, folder, after, &rest, &incomplete);
            // Other files are taken as a drop of them onto the folder would take them.
            if (!rest.isEmpty() && DropOtherFiles)
                pasted += DropOtherFiles(rest, folder, pasted.isEmpty() ? after : pasted.last());
            else
                for (const QString &f : rest)
                    DoLog(QStringLiteral("Pasted file not imported: ") + f, 1);
            if (main)
                main->EndUpdate();
        }
        SelectItems(after ? TPhraseViews::ttPhrasesTree : tree, pasted);
        if (!pasted.isEmpty())
            FinishCutPaste(marker, incomplete);
        DoLog(QStringLiteral("Pasted %1 items").arg(pasted.size()), 0);
        return;
    }
    if (mime->hasText())
        PasteClipboardAsPhrase(current, mime->text(), mime->hasFormat(QStringLiteral("text/rtf")));
}

void TItemMoves::FinishCutPaste(const QString &Marker, bool Incomplete)
{
    // Only the paste of this program's own pending cut deletes the cut items,
    // and only when all of it arrived: a cut item without its copy is kept.
    if (!IsCutting || Marker.isEmpty() || Marker != fCutMarker)
        return;
    if (Incomplete) {
        DoLog(QStringLiteral("The cut items stay where they are: the paste was incomplete"), 1);
        return;
    }
    DeleteCheckedData();
}

void TItemMoves::DuplicateActExecute()
{
    const TPhraseViews::TTree tree = fViews.ActiveTree();
    QList<TCustomQozData *> items;
    for (TCustomQozData *item : PrunedSelection(tree))
        if (!item->IsFileNode() && !(item->IsFolder() && item->IsTrashFolder()) && item->CheckCanCopy())
            items << item;
    if (items.isEmpty())
        return;
    if (TFrameHost *host = fViews.FrameHost())
        host->SaveCurrentData(false, false);
    QElapsedTimer tick;
    tick.start();
    TMainFile *main = MainFile ? MainFile() : nullptr;
    if (EnableProgram)
        EnableProgram(false);
    if (main)
        main->BeginUpdate();
    QList<TCustomQozData *> copies;
    // Items of one database: copied there with one statement per table.
    TCustomQozFile *file = items.first()->ParentFile();
    const bool bySQL = items.first()->IsSQL() && CanDuplicateSQL(file, items, nullptr);
    if (bySQL)
        copies = DuplicateItemsSQL(file, items, nullptr, nullptr);
    for (TCustomQozData *item : bySQL ? QList<TCustomQozData *>() : items) {
        QString error;
        try {
            copies += PasteArchive(ItemsArchive({item}), item->ParentData(), item, &error);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        if (!error.isEmpty()) {
            Error(2794, error);
            break;
        }
    }
    if (main)
        main->EndUpdate();
    if (EnableProgram)
        EnableProgram(true);
    DoLog(QStringLiteral("Duplicate time: %1").arg(tick.elapsed()), 0);
    SelectItems(tree, copies);
}

void TItemMoves::DeleteCheckedData()
{
    // Items other users edit, and protected folders, stay where they are.
    const QList<TCustomQozData *> cut = WithoutLocked(CutList);
    ClearCutList();
    TMainFile *main = MainFile ? MainFile() : nullptr;
    if (main)
        main->BeginUpdate();
    for (TCustomQozData *item : cut) {
        // An item another user edits stays where it is.
        if (item->DataLocked() || item->FailedToLock() || !item->CheckCanMove())
            continue;
        if (item->Delete(false) != 0)
            Error(2794, QStringLiteral("The item could not be deleted."));
    }
    if (main)
        main->EndUpdate();
}

void TItemMoves::PasteClipboardAsPhrase(TCustomQozData *Current, const QString &Text, bool Rtf)
{
    TCustomQozFolder *folder = Current->AsFolder();
    TCustomQozData *after = nullptr;
    if (!folder) {
        folder = Current->ParentData();
        after = Current;
    } else if (TFrameHost *host = fViews.FrameHost()) {
        host->SaveCurrentData(false, false);
    }
    if (!folder)
        return;
    TCustomQozData *phrase = NewPhraseFromText(folder, after, Text, {}, {}, QImage());
    if (!phrase)
        return;
    if (Rtf) {
        static_cast<TQozPhrase *>(phrase)->SetViewMode(1);
        phrase->SaveAllSQL(false);
    }
    fViews.SelectDataNode(phrase, true, true, false);
}

} // namespace bvx
