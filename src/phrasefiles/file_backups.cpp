// Backups of phrase files: one folder per file below the backup root, pruned
// to the backup count; SQLite databases are copied whole through the
// database module, local files byte for byte. Restores never leave a
// half-written file: the copy is made beside the target and renamed over it
// only once it is complete and opens as a phrase database.
#include "phrasefiles/phrase_file.h"

#include "database/any_db_data.h"
#include "database/row_helpers.h"
#include "foundation/durable_save.h"
#include "foundation/sql_text.h"
#include "foundation/system_drives.h"
#include "foundation/text_filenames.h"
#include "foundation/web_texts.h"
#include "phrasefiles/file_texts.h"
#include "phrasefiles/main_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <cstdio>

namespace bvx
{

namespace
{

const QString kBackupRole = QStringLiteral("VPUJPID");

// A backup is written once and never changed: its last write is the time it
// was made (birth times are not kept by every file system, nor by copies).
QDateTime BackupTime(const QFileInfo &fi)
{
    return fi.lastModified();
}

// The ".bak" files of a folder, oldest first.
QFileInfoList BackupFiles(const QString &folder)
{
    QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.bak")}, QDir::Files | QDir::Hidden);
    // Equal write times fall back to the file name, so the order is the same on each run.
    // MakeBackup deletes from the front of this list and ListBackups reads it from the back.
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const QDateTime ta = BackupTime(a), tb = BackupTime(b);
        return ta != tb ? ta < tb : a.fileName() < b.fileName();
    });
    return files;
}

// Copies a file completely or not at all.
bool CopyWhole(const QString &from, const QString &to, QString &error)
{
    // The target is touched only by Commit() at the end. Each earlier return leaves an existing
    // `to` as it was and puts the reason in `error`.
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return false;
    }
    TDurableSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) {
        error = out.errorString();
        return false;
    }
    while (!in.atEnd()) {
        // One chunk is at most 1 << 20 = 1,048,576 bytes, so a large file is never held in memory
        // as a whole.
        const QByteArray chunk = in.read(1 << 20);
        // An empty chunk alone is no failure; the file error tells a broken read from a plain end
        // of data.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            error = in.errorString();
            out.cancelWriting();
            return false;
        }
        // A short write, such as on a full disk, counts as a failure, as the copy would lack
        // bytes.
        if (out.write(chunk) != chunk.size()) {
            error = out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    if (!out.Commit()) {
        error = out.errorString();
        return false;
    }
    return true;
}

// Removes the temporary files of backups that a sudden end cut short.
void RemoveBackupLeftoversIn(const QString &folder)
{
    const QDir dir(folder);
    // The pattern matches a dot and six characters after ".bak", and the seven characters are cut
    // off again: "x.bak.AbC123" gives "x.bak", the final name whose leftovers are removed.
    for (const QString &name : dir.entryList({QStringLiteral("*.bak.??????")}, QDir::Files | QDir::Hidden))
        RemoveSaveLeftovers(dir.filePath(name.left(name.size() - 7)));
}

} // namespace

// Builds the path without creating the folder. The result is empty when there is no root or no
// Main(), and callers take that as "no backups possible". File types other than local and SQL get
// the bare root.
QString TQozFile::GetBackupPath(bool Fallback) const
{
    const QString root = Fallback ? FileServices().DataFolder : FileServices().BackupRoot;
    if (root.isEmpty() || !Main())
        return {};
    QString name, location;
    QString suffix = QStringLiteral("_Local");
    switch (fFileType) {
    case ftLocal:
        name = QFileInfo(LocalLocation()).completeBaseName();
        location = LocalLocation();
        break;
    case ftSQL:
        name = GetSQLPathDisplayName(fSQLLocation);
        location = fSQLLocation;
        if (!IsLocalSQLite())
            suffix = QStringLiteral("_SQL");
        break;
    default:
        return QDir::cleanPath(root);
    }
    // The hash covers the whole location, so two files called notes.xml in different folders get
    // different backup folders. It also means that a file moved elsewhere starts a new folder.
    const QString hash = MD5HexUtf8(location).left(6);
    return QDir::cleanPath(root + QStringLiteral("/BrevantixBackup/") + CleanFileName(name) + u'_' +
                           hash + suffix);
}

// Gives a name that is free at the moment of the call and creates nothing. A local notes.xml gets
// a time stamp followed by ".xml.bak"; a second backup within the same second gets " (2)" before
// ".xml.bak".
QString TQozFile::GetBackupFileName(bool Fallback) const
{
    const QString folder = GetBackupPath(Fallback);
    if (folder.isEmpty())
        return {};
    QString ext;
    if (fFileType == ftLocal) {
        const QString own = QFileInfo(LocalLocation()).suffix();
        if (!own.isEmpty())
            ext = u'.' + own;
    } else if (fFileType == ftSQL) {
        ext = IsLocalSQLite() ? QStringLiteral(".qozdb") : QStringLiteral(".mdf");
    }
    // Seconds keep two backups of one minute apart.
    const QString stamp =
        CleanFileName(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    QString path = folder + u'/' + stamp + ext + QStringLiteral(".bak");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path =
            folder + u'/' + stamp + QStringLiteral(" (%1)").arg(n) + ext + QStringLiteral(".bak");
    return path;
}

// Newest first, as absolute paths, from the configured folder only. Backups in the fallback folder
// appear here once MigrateBackups has moved them.
QStringList TQozFile::ListBackups() const
{
    const QString folder = GetBackupPath();
    QStringList out;
    if (folder.isEmpty())
        return out;
    const QFileInfoList files = BackupFiles(folder);
    for (auto it = files.crbegin(); it != files.crend(); ++it)
        out << it->absoluteFilePath();
    return out;
}

void TQozFile::RemoveBackupLeftovers()
{
    for (const bool fallback : {false, true})
        if (const QString folder = GetBackupPath(fallback); !folder.isEmpty() && QFileInfo(folder).isDir())
            RemoveBackupLeftoversIn(folder);
}

// True means "no failure", not "a backup exists": it is also returned when backups are off, for a
// server database, for other file types and for a local file that is not on disk. Async matters
// for SQL files only, where true says no more than that the copy was handed to BackupSQLAsync.
bool TQozFile::MakeBackup(bool Async)
{
    const PhraseFileServices &s = FileServices();
    if (s.BackupCount <= 0)
        return true;
    if (fFileType != ftLocal && fFileType != ftSQL)
        return true;
    if (fFileType == ftSQL && !IsLocalSQLite())
        return true;
    QString folder = GetBackupPath();
    if (folder.isEmpty())
        return true;
    bool fallback = false;
    if (QDir().mkpath(folder)) {
        // The configured folder is there (again): backups kept meanwhile in
        // the fallback folder join it.
        MigrateBackups();
    } else {
        // A configured folder on a drive that is away is replaced by the
        // fallback folder; a local one that cannot be made is an error.
        const QString other = GetBackupPath(true);
        // The order of the tests matters: the fallback folder is created only after the configured
        // path has proved to be remote.
        fallback = IsRemotePath(folder) && !other.isEmpty() && QDir().mkpath(other);
        if (!fallback) {
            fLastBackupError = QStringLiteral("Cannot create the backup folder %1").arg(folder);
            LogMessage(fLastBackupError, 1);
            if (s.ShowError)
                s.ShowError(TranslateStr(825), fLastBackupError);
            return false;
        }
        LogMessage(QStringLiteral("Backup folder not reachable, using %1").arg(other), 0);
        folder = other;
    }
    // Checked before the pruning below, so a missing source file does not cost any older backups.
    if (fFileType == ftLocal && !QFileInfo(LocalLocation()).isFile())
        return true;
    RemoveBackupLeftoversIn(folder);
    const QFileInfoList old = BackupFiles(folder);
    // Makes room for the backup to come, so one less than the count may stay. With a count of 5
    // and 7 old files, i runs over 0, 1 and 2 and three files go; the 4 left and the new one make
    // 5. A file that cannot be removed is logged and passed over.
    for (qsizetype i = 0; old.size() - i >= s.BackupCount; ++i)
        if (!QFile::remove(old.at(i).absoluteFilePath()))
            LogMessage(QStringLiteral("Failed to remove backup file: %1")
                           .arg(old.at(i).absoluteFilePath()),
                       1);
    // Chosen once, so each retry writes to the same name. The fallback flag must agree with
    // `folder`, or the file would land in a folder that was neither created nor pruned here.
    const QString path = GetBackupFileName(fallback);
    // A failed copy is offered again as long as the user answers Retry.
    const auto retry = [&] {
        // Reads fLastBackupError when called, so the error has to be stored before asking. Without
        // an AskRetry service the first failure is final.
        return s.AskRetry &&
               s.AskRetry(TranslateStr(825), FormatText(2991, path + QStringLiteral(": ") + fLastBackupError));
    };
    if (fFileType == ftSQL) {
        // No retry question on this path: a failure of the background copy is known only later, in
        // AsyncBackupEnded.
        if (Async)
            return BackupSQLAsync(path);
        while (!BackupSQL(path, true))
            if (!retry())
                return false;
        return true;
    }
    for (;;) {
        QString error;
        // A file that was loaded from its cache is backed up from the cache copy while that
        // exists. The choice is made anew on each retry, since either file may have come or gone
        // meanwhile.
        const QString source =
            fCacheLoaded && QFileInfo::exists(CachePath()) ? CachePath() : LocalLocation();
        if (CopyWhole(source, path, error))
            break;
        fLastBackupError = error;
        LogMessage(QStringLiteral("Backup failed: %1: %2").arg(path, error), 1);
        if (!retry())
            return false;
    }
    LogMessage(QStringLiteral("Backup written: ") + path, 0);
    return true;
}

// The event of the background copy (set when a copy ended) and its thread.
struct TQozFile::TAsyncBackup {
    // Guards Signalled, which the worker sets and the main thread reads and resets.
    std::mutex Lock;
    std::condition_variable Done;
    // False while a copy runs; true once it has ended or its thread could not be started.
    bool Signalled = false;
    std::thread Worker;
    TQozFile *Owner = nullptr; // read and cleared on the main thread only
};

// Turns false as soon as the worker has signalled, which can be shortly before AsyncBackupEnded
// has run on the main thread.
bool TQozFile::AsyncBackupRunning() const
{
    if (!fAsyncBackup)
        return false;
    std::lock_guard<std::mutex> l(fAsyncBackup->Lock);
    return !fAsyncBackup->Signalled;
}

// Starts the copy and returns; the outcome reaches AsyncBackupEnded through the event loop. True
// is also returned when no database is open or an earlier copy is still running, in which case no
// second one starts.
bool TQozFile::BackupSQLAsync(const QString &BackupPath)
{
    if (!DBData)
        return true;
    const QString where = GetCurrentFile(false);
    if (fAsyncBackup) {
        std::unique_lock<std::mutex> l(fAsyncBackup->Lock);
        // Gives a copy that is about to finish 200 ms. After that this request is dropped rather
        // than queued, so the main thread is not held up for long.
        if (!fAsyncBackup->Done.wait_for(l, std::chrono::milliseconds(200),
                                         [this] { return fAsyncBackup->Signalled; })) {
            LogMessage(QStringLiteral("Backup is still running: ") + where, 0);
            return true;
        }
        LogMessage(QStringLiteral("Reset async event: ") + where, 0);
        fAsyncBackup->Signalled = false;
        l.unlock();
        // The old thread must be joined before Worker is assigned again, because assigning to a
        // joinable std::thread terminates the program. The wait is short: a worker that has
        // signalled only has to post its result.
        if (fAsyncBackup->Worker.joinable())
            fAsyncBackup->Worker.join();
    } else {
        fAsyncBackup = std::make_shared<TAsyncBackup>();
        fAsyncBackup->Owner = this;
        LogMessage(QStringLiteral("New async event: ") + where, 0);
    }
    // What the trees hold but the database not yet goes into the copy too.
    if (fModified && !fSaving && !fLoading)
        SaveFile();
    const QString password = Password();
    // Paired with StopDBFileOperations in AsyncBackupEnded, which is reached after success, after
    // failure and when the thread cannot start, unless EndAsyncBackup cleared the owner first.
    StartDBFileOperations();
    const std::shared_ptr<TAsyncBackup> state = fAsyncBackup;
    const std::function<void()> gate = FileServices().AsyncBackupGate;
    try {
        // Everything is captured by value. The worker must not touch the fields of TQozFile, which
        // belong to the main thread; it opens its own connection from the copied path and
        // password.
        state->Worker = std::thread([state, gate, where, BackupPath, password] {
            bool ok = false;
            QString error;
            try {
                if (gate)
                    gate();
                // Not read-only: the copy is written through an attachment,
                // which a read-only connection would refuse.
                TAnyDBData db;
                const int r = db.OpenPhrasesDatabase(where, QString(), kBackupRole, false, dtSQLite, false,
                                                     false, nullptr, password, QString(), QString(), false);
                ok = r == 0 && db.Database.Connected() && db.Backup(BackupPath, QString(), password);
                if (!ok)
                    error = !db.LastDBError.isEmpty() ? db.LastDBError
                            : r != 0 ? QStringLiteral("The database could not be opened (%1)").arg(r)
                                     : QStringLiteral("The copy could not be written");
                db.Database.Close();
            } catch (const std::exception &e) {
                // An exception that left the thread function would end the program, so it becomes
                // an error text. Signalled is then still set below; otherwise later backups would
                // find this one running forever.
                ok = false;
                error = QString::fromUtf8(e.what());
            }
            {
                std::lock_guard<std::mutex> l(state->Lock);
                state->Signalled = true;
            }
            state->Done.notify_all();
            // The file's own connection opens again on the main thread.
            if (QCoreApplication *app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app,
                    [state, ok, error, BackupPath] {
                        // Owner is looked up here and not in the worker, because this part runs on
                        // the main thread. After EndAsyncBackup it is null and the result is
                        // dropped.
                        if (TQozFile *file = state->Owner)
                            file->AsyncBackupEnded(ok, error, BackupPath);
                    },
                    Qt::QueuedConnection);
        });
    } catch (const std::system_error &e) {
        {
            // No worker exists to signal, so it is done here; otherwise the next call would wait
            // for a copy that never began. The end handler is called directly for the same reason.
            std::lock_guard<std::mutex> l(state->Lock);
            state->Signalled = true;
        }
        AsyncBackupEnded(false, QString::fromUtf8(e.what()), BackupPath);
        return false;
    }
    return true;
}

void TQozFile::AsyncBackupEnded(bool Ok, const QString &Error, const QString &BackupPath)
{
    StopDBFileOperations();
    if (!Ok) {
        fLastBackupError = Error;
        LogMessage(QStringLiteral("Backup failed: %1: %2").arg(BackupPath, Error), 1);
        return;
    }
    // The backup now holds the state of the database, so BackupBeforeRestore can skip another copy
    // until fSQLModified is set again.
    fSQLModified = false;
    LogMessage(QStringLiteral("Backup written: ") + BackupPath, 0);
}

// Blocks until a running copy has finished; the copy is not cancelled.
void TQozFile::EndAsyncBackup()
{
    if (!fAsyncBackup)
        return;
    // Cleared before the join, so a result already posted to the event loop finds no file to call.
    // The posted call keeps the shared state alive by its own reference.
    fAsyncBackup->Owner = nullptr;
    if (fAsyncBackup->Worker.joinable())
        fAsyncBackup->Worker.join();
    // Only after the join: destroying a std::thread that is still joinable terminates the program.
    fAsyncBackup.reset();
}

// Expects the target folder to exist; MakeBackup creates it just before. MakeBackup calls this for
// local and SQL files only, whose fallback path is a folder of their own. Files move one at a
// time, and the first failure stops the run: those already moved stay moved, the rest wait for the
// next call.
bool TQozFile::MigrateBackups()
{
    const QString target = GetBackupPath(), from = GetBackupPath(true);
    if (target.isEmpty() || from.isEmpty() || QDir::cleanPath(target) == QDir::cleanPath(from) ||
        !QFileInfo(from).isDir())
        return true;
    for (const QFileInfo &fi : BackupFiles(from)) {
        QString to = target + u'/' + fi.fileName();
        // A name already taken gets a number before the last suffix: "a.xml.bak" becomes "a.xml
        // (2).bak", which still matches the "*.bak" filter.
        for (int n = 2; QFileInfo::exists(to); ++n)
            to = target + u'/' + fi.completeBaseName() + QStringLiteral(" (%1).").arg(n) +
                 fi.suffix();
        QString error;
        // A move to another drive is a copy; the original goes only when the copy is whole.
        const bool moved =
            QFile::rename(fi.absoluteFilePath(), to) ||
            (CopyWhole(fi.absoluteFilePath(), to, error) && QFile::remove(fi.absoluteFilePath()));
        if (!moved) {
            // `error` is still empty when the copy was written but the original could not be
            // deleted, hence the general text.
            fLastBackupError =
                error.isEmpty() ? QStringLiteral("Cannot move %1").arg(fi.fileName()) : error;
            LogMessage(QStringLiteral("Backup not moved: %1: %2").arg(to, fLastBackupError), 1);
            if (FileServices().ShowError)
                FileServices().ShowError(
                    TranslateStr(825),
                    FormatText(2991, to + QStringLiteral(": ") + fLastBackupError));
            return false;
        }
    }
    LogMessage(QStringLiteral("Backups moved from %1 to %2").arg(from, target), 0);
    // Reached only when each ".bak" file has been moved. Anything else in the folder is deleted
    // with it, and a failure here is only logged.
    if (!QDir(from).removeRecursively())
        LogMessage(QStringLiteral("Fallback backup folder not removed: ") + from, 1);
    return true;
}

// Copies through the file's own open connection and returns when the copy is done. It needs a
// connected SQLite database; a file that is not SQL counts as success with nothing done.
bool TQozFile::BackupSQL(const QString &BackupPath, bool DoEncrypt)
{
    fLastBackupError.clear();
    if (fFileType != ftSQL)
        return true;
    if (!DBData || !DBData->Database.Connected() || DBData->DBDriverType != dtSQLite) {
        fLastBackupError = QStringLiteral("Only an open local database can be backed up");
        LogMessage(QStringLiteral("Backup failed: %1: %2").arg(BackupPath, fLastBackupError), 1);
        return false;
    }
    // What the trees hold but the database not yet goes into the copy too.
    if (fModified && !fSaving && !fLoading)
        SaveFile();
    // The former value is put back afterwards instead of false, so a caller that had already set
    // the flag keeps it.
    const bool skip = fSkipSQLLock;
    fSkipSQLLock = true;
    const bool ok = DBData->Backup(BackupPath, QString(), DoEncrypt ? Password() : QString());
    fSkipSQLLock = skip;
    if (!ok) {
        fLastBackupError = DBData->LastDBError.isEmpty()
                               ? QStringLiteral("The copy could not be written")
                               : DBData->LastDBError;
        LogMessage(QStringLiteral("Backup failed: %1: %2").arg(BackupPath, fLastBackupError), 1);
        return false;
    }
    fSQLModified = false;
    LogMessage(QStringLiteral("Backup written: ") + BackupPath, 0);
    return true;
}

// Saves the present state before a restore replaces it; false must stop the restore. It does not
// prune, so the folder can exceed the count for a while: with a count of 5 there may be 6 files,
// and the next MakeBackup removes 2 before adding its own.
bool TQozFile::BackupBeforeRestore()
{
    if (FileServices().BackupCount <= 0)
        return true;
    const QString folder = GetBackupPath();
    if (folder.isEmpty())
        return true;
    if (!QDir().mkpath(folder)) {
        fLastBackupError = QStringLiteral("Cannot create the backup folder %1").arg(folder);
        return false;
    }
    // A database without changes since its last backup needs no further copy; BackupSQL runs only
    // when fSQLModified is set.
    if (fFileType == ftSQL)
        return !fSQLModified || BackupSQL(GetBackupFileName(), true);
    if (fFileType == ftLocal && QFileInfo(LocalLocation()).isFile()) {
        QString error;
        if (!CopyWhole(LocalLocation(), GetBackupFileName(), error)) {
            fLastBackupError = error;
            return false;
        }
    }
    return true;
}

bool TQozFile::RestoreBackupFile(const QString &AFile)
{
    fLastBackupError.clear();
    if (fFileType != ftLocal)
        return false;
    // Accepts the absolute paths that ListBackups returns as well as a bare file name, which is
    // looked up in the configured backup folder.
    const QString backup = QFileInfo(AFile).isAbsolute() ? AFile : GetBackupPath() + u'/' + AFile;
    if (!QFileInfo(backup).isFile()) {
        fLastBackupError = QStringLiteral("Backup not found: %1").arg(backup);
        return false;
    }
    if (!BackupBeforeRestore())
        return false;
    QString error;
    if (!CopyWhole(backup, LocalLocation(), error)) {
        fLastBackupError = error;
        LogMessage(QStringLiteral("Restore failed: %1: %2").arg(backup, error), 1);
        return false;
    }
    // Edits made before the restore no longer belong to the file on disk, so they must not count
    // as waiting to be saved when it is read again.
    fModified = false;
    return Refresh(false);
}

// Works on a staging copy, which must pass the checks before it takes the place of the database.
// Failures up to the rename leave the database file in place. A file that is not SQL returns true
// untouched.
bool TQozFile::RestoreSQL(const QString &BackupPath, bool ReLoad)
{
    fLastBackupError.clear();
    if (fFileType != ftSQL)
        return true;
    if (!IsLocalSQLite()) {
        fLastBackupError = QStringLiteral("Only local databases can be restored");
        return false;
    }
    if (!QFileInfo(BackupPath).isFile()) {
        fLastBackupError = QStringLiteral("Backup not found: %1").arg(BackupPath);
        return false;
    }
    // Has to come before ReleaseDatabase, since BackupSQL needs the open connection.
    if (!BackupBeforeRestore())
        return false;
    const QString target = GetCurrentFile(false);
    // Lies in the folder of the target, so the final rename stays within one file system and needs
    // no copying. A staging file left by an interrupted restore is removed first.
    const QString staging = target + QStringLiteral(".restoring");
    QFile::remove(staging);

    // The file lets go of its database while the copy is made.
    if (fModified && DBData && !fSaving && !fLoading)
        SaveFile();
    // The order counts: pending changes are saved while the database is open, then it is released,
    // and only then is the tree emptied. Clearing fModified afterwards keeps the emptied tree from
    // being saved as a change.
    ReleaseDatabase();
    Clear(true);
    fModified = false;

    bool ok = false;
    // Starts as the file's password. DBPasswordCallback gets its password by reference, so the
    // backup may turn out to need another one; the value left here opens the staging copy and is
    // compared again at the end.
    QString opened = Password();
    {
        // The block destroys this object before the staging file is opened for the check.
        TAnyDBData restore;
        ok = restore.Restore(
            BackupPath, staging, opened,
            [this](const QString &f, QString &p, int &e) { return DBPasswordCallback(f, p, e); });
        if (!ok)
            fLastBackupError = restore.LastDBError.isEmpty()
                                   ? QStringLiteral("The backup could not be read")
                                   : restore.LastDBError;
    }
    if (ok) {
        // Only a phrase database replaces the file; the copy leaves its
        // synchronisation (sync path, change counters, device).
        TAnyDBData check;
        const int r =
            check.OpenPhrasesDatabase(staging, QString(), kBackupRole, false, dtSQLite, false,
                                      false, nullptr, opened, QString(), QString(), false);
        ok = r == 0 && check.Database.Connected();
        if (ok) {
            try {
                check.Query.Open(QStringLiteral("SELECT version FROM options"));
                // Opening alone proves little, so the options table must have a row with a version
                // above 0. A database without that table throws and is refused in the same way.
                ok = !check.Query.Eof() && check.Query.AsInteger(0, 0) > 0;
                check.Query.Close();
            } catch (const std::exception &) {
                ok = false;
            }
        }
        if (!ok) {
            fLastBackupError = QStringLiteral("The backup is no phrase database");
        } else {
            try {
                if (!check.Transaction.Active())
                    check.Transaction.StartTransaction();
                check.Query.SetSQL(QStringLiteral(
                    "UPDATE files SET syncdate = :d, localpath = '', networkpath = '', "
                    "chid = 0, hubchrowid = 0"));
                check.Query.SetParam(QStringLiteral("d"), QDateTime::currentDateTimeUtc());
                check.Query.ExecSQL();
                check.Transaction.Commit();
            } catch (const std::exception &e) {
                // Only logged: `ok` stays true, and the restore goes on with the sync fields as
                // they came from the backup.
                LogMessage(
                    QStringLiteral("Restore: sync state kept: ") + QString::fromUtf8(e.what()), 1);
            }
        }
        // The staging file must be closed before it is renamed.
        check.Database.Close();
    }
    // On POSIX systems std::rename replaces an existing target in one step, while QFile::rename
    // refuses when the target exists.
    if (ok && std::rename(QFile::encodeName(staging).constData(),
                          QFile::encodeName(target).constData()) != 0) {
        ok = false;
        fLastBackupError = QStringLiteral("Cannot replace %1").arg(target);
    }
    // Clears up after a failure; after a successful rename there is nothing left under this name.
    QFile::remove(staging);
    if (ok) {
        // The remembered password no longer fits a database that was opened with a different one.
        if (opened != Password())
            fSavedLoadPwd.clear();
        // The identity and change counters in memory belong to the replaced database; the counters
        // go to 0 like chid and hubchrowid in the restored rows.
        fFileGUID.clear();
        fCHID = fHUBCHID = 0;
        LogMessage(QStringLiteral("Restored from backup: ") + BackupPath, 0);
    } else {
        LogMessage(QStringLiteral("Restore failed: %1: %2").arg(BackupPath, fLastBackupError), 1);
    }
    // The file shows its database again, restored or as it was.
    if (ReLoad)
        Refresh(false);
    return ok;
}

// Returns the number of deleted rows of `data` only, not those of the dependent tables. Database
// errors are thrown to the caller; OptimizeSQL catches them and rolls back.
int TQozFile::PurgeOrphanedRows()
{
    if (!DBData)
        return 0;
    TDBQuery &q = DBData->Query;
    q.ClearParams();
    int removed = 0;
    // Items whose folder is gone, down to the last level they hid.
    for (int pass = 0; pass < 1000; ++pass) {
        // Each pass removes one level. If the parent of B is gone and C lies in B and D in C, the
        // passes delete B, C and D in turn, and the fourth deletes nothing and ends the loop.
        // Top-level items have a null pid and are left alone. The limit of 1000 passes bounds the
        // work.
        q.ExecSQL(QStringLiteral(
            "DELETE FROM data WHERE pid IS NOT NULL AND pid NOT IN (SELECT id FROM data)"));
        const qint64 n = q.RowsAffected();
        removed += int(n);
        if (n <= 0)
            break;
    }
    // Rows of items that are gone.
    for (const char *table :
         {"folders", "files", "datalevels", "phrases", "vars", "embfiles", "floats", "datausers",
          "dataworkgroups", "datadomains", "editusers", "datatags", "comments"})
        q.ExecSQL(QStringLiteral(
                      "DELETE FROM %1 WHERE id IS NOT NULL AND id NOT IN (SELECT id FROM data)")
                      .arg(QLatin1String(table)));
    CommitIfActive(q);
    LogMessage(QStringLiteral("Orphaned items removed: %1").arg(removed), 0);
    return removed;
}

// Deletes the statistics of the current user id only; rows of other users stay. The counters in
// the loaded tree are cleared as well, so that memory and database agree.
void TQozFile::ResetStats()
{
    if (!DBData || !IsSQL())
        return;
    TDBQuery &q = DBData->Query;
    q.Close();
    q.ClearParams();
    q.SetParam(QStringLiteral("uid"), UID());
    q.ExecSQL(QStringLiteral("DELETE FROM userstats WHERE uid = :uid"));
    CommitIfActive(q);
    // A std::function because the lambda calls itself for subfolders. The two tests inside are
    // independent, since a node can have statistics of its own and children too.
    const std::function<void(TCustomQozFolder *)> clear = [&](TCustomQozFolder *Folder) {
        for (TCustomQozData *c = Folder->FirstChild(); c; c = c->NextData()) {
            if (auto *d = dynamic_cast<TQozData *>(c))
                d->ClearExecStats();
            if (TCustomQozFolder *f = c->AsFolder())
                clear(f);
        }
    };
    clear(this);
}

bool TQozFile::OptimizeSQL(QString &AError, bool CleanUpOrphanedItems)
{
    AError.clear();
    if (!DBData)
        return true;
    if (!IsLocalSQLite() || DBData->DBDriverType != dtSQLite) {
        AError = QStringLiteral("Only local databases can be optimized");
        return false;
    }
    if (CleanUpOrphanedItems) {
        try {
            PurgeOrphanedRows();
        } catch (const std::exception &e) {
            // A cleanup that failed halfway is undone as a whole, and the optimization is not
            // attempted.
            if (DBData->Query.Transaction() && DBData->Query.Transaction()->Active())
                DBData->Query.Transaction()->Rollback();
            AError = QString::fromUtf8(e.what());
            return false;
        }
    }
    // Taken from the live connection before StartDBFileOperations, so it is the password the
    // database is really open with.
    const QString password = DBData->Database.Params().Value(QStringLiteral("Password"), QString());
    StartDBFileOperations();
    bool ok = DBData->Optimize(GetCurrentFile(false), password);
    if (!ok)
        AError = DBData->LastDBError;
    StopDBFileOperations();
    // Tested only after StopDBFileOperations. Even a successful optimization is reported as failed
    // if the file is left without a connection; an error text already set is kept.
    if (!DBData->Database.Connected()) {
        ok = false;
        if (AError.isEmpty())
            AError = QStringLiteral("The database did not open again");
    }
    return ok;
}

} // namespace bvx
