// Items as files of their own. Items of a phrase database travel as a new
// phrase database (".qozdb") holding them below its root: Copy puts such a
// file of the private temporary folder on the clipboard, a drag out offers
// one, and a paste or drop reads one back in. Other items travel as a phrase
// archive (".qzp"). A database file is always read from a private copy, so
// opening it (which records the user in it) never changes the given file.
#include "mainwindow/items/item_moves.h"

#include "database/any_db_data.h"
#include "database/row_helpers.h"
#include "datatools/database_export.h"
#include "foundation/text_chars.h"
#include "foundation/text_shortening.h"
#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace bvx
{

namespace
{

constexpr char kClipboardDBName[] = "qoz_clb_tmp.qozdb";

// Removes Path (a link itself, never its target); true when nothing is there now.
bool RemoveExisting(const QString &Path)
{
    const QByteArray local = QFile::encodeName(Path);
    struct stat st;
    if (::lstat(local.constData(), &st) != 0)
        return errno == ENOENT;
    return ::unlink(local.constData()) == 0;
}

// Copies Source into the new file Target, which must not exist yet (no link followed).
bool CopyToNewFile(const QString &Source, const QString &Target)
{
    QFile in(Source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local = QFile::encodeName(Target);
    const int fd =
        ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = true;
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFile::NoError)
            ok = false;
        qsizetype done = 0;
        while (ok && done < chunk.size()) {
            const ssize_t n = ::write(fd, chunk.constData() + done, size_t(chunk.size() - done));
            ok = n > 0;
            done += ok ? n : 0;
        }
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        ::unlink(local.constData());
    return ok;
}

// A phrase database opened on its own, outside the program's phrase files.
std::unique_ptr<TQozFile> OpenStandAlone(const QString &Path, const QString &User)
{
    auto file = std::make_unique<TQozFile>(nullptr, nullptr, nullptr,
                                           QFileInfo(Path).completeBaseName(), User);
    file->SetLocation(QStringLiteral("12|") + Path, ftSQL, true, false);
    if (!file->SQLConnected())
        return nullptr;
    return file;
}

// The stored items below F: a data-fed folder that does not keep its
// phrases stores none of them (they come from its source at each reading).
int StoredBelow(TCustomQozFolder *F)
{
    if (F->IsLink())
        return 0;
    if (auto *dyn = dynamic_cast<TDynamicFolder *>(F); dyn && !dyn->CacheDynData())
        return 0;
    int n = 0;
    for (TCustomQozData *c = F->FirstChild(); c; c = c->NextData()) {
        ++n;
        if (TCustomQozFolder *sub = c->AsFolder())
            n += StoredBelow(sub);
    }
    return n;
}

// The rows read items are expected to add at least, counted like the
// moves count them (a folder by what it holds, at least one).
int RowsToStore(const QList<TCustomQozData *> &Items)
{
    int n = 0;
    for (TCustomQozData *item : Items) {
        TCustomQozFolder *f = item->AsFolder();
        n += f ? std::max(1, StoredBelow(f)) : 1;
    }
    return n;
}

// The rows of items in File's database; -1 when they cannot be counted.
qint64 StoredRows(TQozFile *File)
{
    TDBQuery *q = File->Query();
    if (!q)
        return -1;
    try {
        q->Close();
        q->ClearParams();
        q->Open(QStringLiteral("SELECT COUNT(*) FROM data"));
        const qint64 n = q->Eof() ? 0 : q->AsInteger(0, 0);
        q->Close();
        CommitIfActive(*q);
        return n;
    } catch (const std::exception &) {
        return -1;
    }
}

// The phrase file Folder belongs to (Folder itself for a file).
TCustomQozFile *OwnFileOfFolder(TCustomQozFolder *Folder)
{
    return Folder->IsFileNode() ? static_cast<TCustomQozFile *>(Folder) : Folder->ParentFile();
}

// The local phrase database all of Items are stored in, with a stored
// parent each (the root of the new file); null for any other source.
TAnyDBData *LocalSourceDatabase(const QList<TCustomQozData *> &Items)
{
    TCustomQozData *first = Items.value(0);
    if (!first || !first->ParentData() || !first->IsSQLite())
        return nullptr;
    auto *file = dynamic_cast<TQozFile *>(first->ParentFile());
    TAnyDBData *db = file && file->SQLConnected() ? file->AnyDBData() : nullptr;
    if (!db || db->DBDriverType != dtSQLite)
        return nullptr;
    for (TCustomQozData *item : Items)
        if (item->ParentFile() != file || !item->ParentData() ||
            item->DataType() == dtDynamicFolder || item->ParentData()->DataType() == dtDynamicFolder)
            return nullptr;
    return db;
}

// Every phrase among Items and below them reads its text.
bool ContentReadable(const QList<TCustomQozData *> &Items)
{
    for (TCustomQozData *item : Items) {
        if (auto *p = dynamic_cast<TQozPhrase *>(item)) {
            p->GetPlainText(true);
            if (p->ContentLoadFailed())
                return false;
        } else if (TCustomQozFolder *f = item->AsFolder()) {
            QList<TCustomQozData *> children;
            for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
                children << c;
            if (!ContentReadable(children))
                return false;
        }
    }
    return true;
}

} // namespace

bool TItemMoves::TravelAsDatabase(const QList<TCustomQozData *> &Items)
{
    TCustomQozData *first = Items.value(0);
    if (!first || !first->IsSQL())
        return false;
    const TCustomQozFolder *parent = first->ParentData();
    return first->DataType() != dtDynamicFolder &&
           !(parent && parent->DataType() == dtDynamicFolder);
}

QString TItemMoves::ClipboardDBFile() const
{
    const QString folder = TempFolder ? TempFolder() : QString();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QLatin1String(kClipboardDBName));
}

bool TItemMoves::ExportDataToFile(const QList<TCustomQozData *> &Items, const QString &FileName,
                                  bool Silent)
{
    QList<TCustomQozData *> items;
    for (TCustomQozData *item : Items)
        if (item && !item->IsFileNode() && !(item->IsFolder() && item->IsTrashFolder()))
            items << item;
    if (items.isEmpty() || FileName.isEmpty())
        return false;
    if (!RemoveExisting(FileName)) {
        if (!Silent)
            Error(2230,
                  QStringLiteral("The file \"%s\" cannot be replaced: it could not be deleted."),
                  ShortenText(FileName, 60, 8, 6, u"/\\"));
        return false;
    }
    QDir().mkpath(QFileInfo(FileName).absolutePath());
    if (!FileName.endsWith(QLatin1String(".qozdb"), Qt::CaseInsensitive)) {
        QByteArray archive;
        try {
            archive = ItemsArchive(items, true);
        } catch (const std::exception &e) {
            DoLog(QStringLiteral("Export Error: ") + QString::fromUtf8(e.what()), 8);
            return false;
        }
        QFile out(FileName);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            out.write(archive) != archive.size()) {
            out.remove();
            return false;
        }
        return true;
    }
    // Items of one local phrase database: its rows are copied set-wise.
    if (TAnyDBData *source = LocalSourceDatabase(items)) {
        QString error;
        if (!ContentReadable(items)) {
            error = QStringLiteral("The text of an item could not be read");
        } else {
            for (TCustomQozData *item : items)
                item->SaveAllSQL(false);
            TDBExportRequest request;
            request.FileName = FileName;
            request.RootID = items.first()->ParentData()->GetIDStrNoReg();
            request.DummyMain = true;
            for (TCustomQozData *item : items)
                request.ItemIDs << item->GetIDStrNoReg();
            const TDBExportResult result = ExportPhraseDatabaseRows(*source, request);
            if (!result.Ok)
                error = result.Error;
            else
                DoLog(QStringLiteral("Exported %1 items to %2").arg(result.Items).arg(FileName), 0);
        }
        if (error.isEmpty())
            return true;
        DoLog(QStringLiteral("Export SQLite Error: ") + error, 8);
        if (!Silent && ShowError)
            ShowError(825, error);
        return false;
    }
    // A new empty phrase database (with its default level, which the items'
    // content rows name), then the items are read into its root.
    {
        TAnyDBData creator;
        if (creator.CreatePhrasesDatabase(FileName, PhraseDBVersionSQLite, QString(), true,
                                          dtSQLite, false, QString(), QString()) != 0) {
            DoLog(QStringLiteral("Export database not created: ") + creator.LastDBError, 1);
            RemoveExisting(FileName);
            return false;
        }
    }
    TMainFile *main = MainFile ? MainFile() : nullptr;
    QString error;
    int written = 0;
    {
        std::unique_ptr<TQozFile> target =
            OpenStandAlone(FileName, main ? main->GetUserName() : QString());
        if (!target) {
            DoLog(QStringLiteral("Export database not opened: ") + FileName, 1);
            RemoveExisting(FileName);
            return false;
        }
        QByteArray archive;
        try {
            archive = ItemsArchive(items);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        const qint64 before = error.isEmpty() ? StoredRows(target.get()) : 0;
        if (error.isEmpty()) {
            const QList<TCustomQozData *> pasted =
                PasteArchive(archive, target.get(), nullptr, &error);
            written = int(pasted.size());
            if (written > 0 && error.isEmpty() && !target->AcceptChanges(false, false))
                error = target->LastDBError();
            // A row that could not be stored fails the export, not only the log.
            if (written > 0 && error.isEmpty() &&
                StoredRows(target.get()) - before < RowsToStore(pasted))
                error = QStringLiteral("Not every item was stored");
        }
    }
    if (!error.isEmpty() || written == 0) {
        DoLog(QStringLiteral("Export SQLite Error: ") + error, 1);
        RemoveExisting(FileName);
        if (!Silent && !error.isEmpty() && ShowError)
            ShowError(825, error);
        return false;
    }
    // The root only holds the exported items: a paste places them, not a
    // folder named after the file.
    {
        TAnyDBData marker;
        if (marker.ExecOnDB(FileName, QString(), false, dtSQLite,
                            QStringLiteral("UPDATE files SET sqlpath = '1'")) < 0)
            DoLog(QStringLiteral("Export database not marked: ") + marker.LastDBError, 1);
    }
    DoLog(QStringLiteral("Exported %1 items to %2").arg(written).arg(FileName), 0);
    return true;
}

bool TItemMoves::CheckDBFileSqlPathFlag(const QString &Path) const
{
    TAnyDBData data;
    if (data.OpenPhrasesDatabase(Path, QString(), QString(), false, dtSQLite, false, false, nullptr,
                                 QString(), QString(), QString(), true) != 0)
        return true;
    try {
        data.Query.Close();
        data.Query.ClearParams();
        data.Query.Open(QStringLiteral("SELECT sqlpath FROM files ORDER BY id"));
        const bool container = !data.Query.Eof() && data.Query.AsString(0) == QLatin1String("1");
        data.Query.Close();
        return !container;
    } catch (const std::exception &) {
        return true;
    }
}

QString TItemMoves::ExportFileData(const QString &FileName)
{
    QList<TCustomQozData *> items;
    for (TCustomQozData *item : PrunedSelection(fViews.ActiveTree()))
        if (!(item->IsFolder() && item->IsTrashFolder()))
            items << item;
    const QFileInfo info(FileName);
    const QString path =
        QDir(info.path())
            .filePath(info.completeBaseName() + (items.isEmpty() || TravelAsDatabase(items)
                                                     ? QStringLiteral(".qozdb")
                                                     : QStringLiteral(".qzp")));
    return ExportDataToFile(items, path, false) ? path : QString();
}

QString TItemMoves::ExportSelectionTo(const QString &FileName)
{
    QList<TCustomQozData *> items;
    for (TCustomQozData *item : PrunedSelection(fViews.ActiveTree()))
        if (!(item->IsFolder() && item->IsTrashFolder()))
            items << item;
    if (items.isEmpty())
        return {};
    const QFileInfo info(FileName);
    const bool archive = !TravelAsDatabase(items) ||
                         info.suffix().compare(QLatin1String("qzp"), Qt::CaseInsensitive) == 0;
    const QString path = QDir(info.path()).filePath(
        info.completeBaseName() + (archive ? QStringLiteral(".qzp") : QStringLiteral(".qozdb")));
    return ExportDataToFile(items, path, false) ? path : QString();
}

QList<TCustomQozData *> TItemMoves::ImportFileIntoFolder(TPhraseViews::TTree Tree,
                                                         const QString &FileName,
                                                         bool IntoNewFolder, TCustomQozData *After,
                                                         TCustomQozFolder *Folder, bool *Incomplete)
{
    QList<TCustomQozData *> placed;
    if (!Folder || FileName.isEmpty())
        return placed;
    if (TFrameHost *host = fViews.FrameHost())
        host->SaveCurrentData(false, false);
    auto tell = [&] {
        Error(862, QStringLiteral("The file %s could not be imported."), FileName);
        if (Incomplete)
            *Incomplete = true;
    };
    auto failed = [&] {
        tell();
        return placed;
    };
    // A private copy is read: the given file stays as it is.
    const QString folder = TempFolder ? TempFolder() : QString();
    if (folder.isEmpty())
        return failed();
    QDir().mkpath(folder);
    QString copy;
    for (int n = 0; copy.isEmpty() && n < 100; ++n) {
        const QString candidate =
            QDir(folder).filePath(QStringLiteral("qoz_imp_%1_%2.qozdb").arg(::getpid()).arg(n));
        if (CopyToNewFile(FileName, candidate))
            copy = candidate;
        else if (!QFileInfo::exists(candidate))
            break;
    }
    if (copy.isEmpty())
        return failed();
    TMainFile *main = MainFile ? MainFile() : nullptr;
    const QString user = main ? main->GetUserName() : QString();
    QByteArray archive;
    QString error;
    {
        std::unique_ptr<TQozFile> source = OpenStandAlone(copy, user);
        QList<TCustomQozData *> items;
        if (source)
            for (TCustomQozData *c = source->FirstChild(); c; c = c->NextData())
                if (!(c->IsFolder() && c->IsTrashFolder()))
                    items << c;
        if (!items.isEmpty()) {
            try {
                archive = ItemsArchive(items);
            } catch (const std::exception &e) {
                error = QString::fromUtf8(e.what());
            }
        } else if (!source) {
            error = QStringLiteral("not a phrase database");
        }
    }
    RemoveExisting(copy);
    if (!error.isEmpty()) {
        DoLog(QStringLiteral("Import of %1 failed: %2").arg(FileName, error), 1);
        return failed();
    }
    if (archive.isEmpty()) {
        DoLog(QStringLiteral("Nothing to import in ") + FileName, 0);
        return placed;
    }
    if (EnableProgram)
        EnableProgram(false);
    if (main)
        main->BeginUpdate();
    TCustomQozFolder *target = Folder;
    TCustomQozData *after = After;
    TCustomQozFolder *newFolder = nullptr;
    if (IntoNewFolder) {
        QString desc = ReplaceControlChars(QFileInfo(FileName).completeBaseName()).trimmed();
        TCustomQozData *prev = After;
        if (!prev) {
            prev = Folder->LastChild();
            if (prev && prev->IsFolder() && prev->IsTrashFolder())
                prev = prev->PrevData();
        }
        TCustomQozData *made = Folder->InsertNew(prev, dtFolder, desc, user, true);
        newFolder = made ? made->AsFolder() : nullptr;
        if (newFolder)
            newFolder->SaveAllSQL(false);
        target = newFolder;
        after = nullptr;
    }
    QList<TCustomQozData *> items;
    // A database target: every read item must have its stored row (a row
    // the database refused leaves the item in the tree only).
    auto *targetFile =
        target && target->IsSQL() ? dynamic_cast<TQozFile *>(OwnFileOfFolder(target)) : nullptr;
    const qint64 rowsBefore = targetFile ? StoredRows(targetFile) : -1;
    if (target)
        items = PasteArchive(archive, target, after, &error);
    if (error.isEmpty() && !items.isEmpty() && rowsBefore >= 0 &&
        StoredRows(targetFile) - rowsBefore < RowsToStore(items))
        error = QStringLiteral("Not every item was stored");
    if (newFolder && items.isEmpty()) {
        newFolder->Delete(false);
        newFolder = nullptr;
    }
    if (main)
        main->EndUpdate();
    if (EnableProgram)
        EnableProgram(true);
    if (!error.isEmpty()) {
        DoLog(QStringLiteral("Import of %1: %2").arg(FileName, error), 1);
        // What was read stays; the error says that it is not all.
        if (items.isEmpty())
            return failed();
        tell();
    }
    placed = newFolder ? QList<TCustomQozData *>{newFolder} : items;
    DoLog(QStringLiteral("Imported %1 items from %2").arg(items.size()).arg(FileName), 0);
    SelectItems(Tree, placed);
    return placed;
}

} // namespace bvx
