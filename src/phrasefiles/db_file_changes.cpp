// Change brackets of phrase files and, for database files, their
// transactions, edit locks, engine errors, lost connections and the timer
// that retries a blocked database.

#include "phrasefiles/phrase_file.h"

#include "database/any_db_data.h"
#include "database/row_helpers.h"
#include "foundation/errors.h"
#include "foundation/system_files.h"
#include "phrasedata/services.h"
#include "phrasedata/sql_rows.h"
#include "phrasefiles/file_threads.h"
#include "phrasefiles/main_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

namespace bvx {

using namespace sqlrows;

namespace {

// An empty label for any other driver tells DatabaseError to leave out its second log line.
QString DriverLabel(const EDBEngineError &e)
{
    switch (e.Driver()) {
    case dtMSSQL:
        return QStringLiteral("DB Error MS %1").arg(e.NativeCode());
    case dtFirebird:
        return QStringLiteral("DB Error FB %1 Kind: %2").arg(e.NativeCode()).arg(int(e.Kind()));
    case dtSQLite:
        return QStringLiteral("DB Error SQLite %1").arg(e.NativeCode());
    default:
        return {};
    }
}

} // namespace

// ---------------------------------------------------------------- brackets

bool TQozFile::DatabaseChangedElsewhere(QString *error)
{
    // Without a query or a known load time there is nothing to compare with, so the answer is "not
    // changed". A failed query gives the same answer, and only the error text tells the two apart.
    TDBQuery *q = Query();
    if (!q || !fLastChanged.isValid())
        return false;
    // Firebird's triggers stamp the server's local time.
    const int offset = DBData ? DBData->ServerTimeOffsetMinutes : 0;
    // Stored times keep whole seconds: a change in the second of the load counts.
    QDateTime since = fLastChanged.addSecs(qint64(offset) * 60);
    // Dropping the milliseconds makes the >= test work on whole seconds. With a load at
    // 10:15:30.750 and an offset of 120 minutes, since becomes 12:15:30, so a row stamped 12:15:30
    // is still found; with .750 kept it would be missed.
    since.setTime(QTime(since.time().hour(), since.time().minute(), since.time().second()));
    try {
        // One matching row is enough, so each dialect limits the result to one. The NULL test is
        // needed because NULL <> :uid is not true in SQL, and rows without a last user would
        // otherwise go unnoticed.
        Prepared(q, QStringLiteral("SELECT {IF FB}FIRST 1{fi}{IF MSSQL}TOP 1{fi} id FROM data WHERE "
                                   "(lastmoduser IS NULL OR lastmoduser <> :uid) AND (moddate >= "
                                   ":since OR createdate >= :since) {IF SQLite}LIMIT 1{fi}"
                                   "{IF MySQL}LIMIT 1{fi}"));
        q->SetParam(QStringLiteral("uid"), fUID);
        // SQLite has no date type of its own, so the time goes in as text whose alphabetical order
        // is also its time order.
        q->SetParam(QStringLiteral("since"),
                    q->DriverType() == dtSQLite
                        ? QVariant(since.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                        : QVariant(since.toUTC()));
        q->Open();
        const bool changed = !q->Eof();
        q->Close();
        CommitIfActive(q);
        return changed;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

// Special files and files blocked for writing never ask for an update. Database and local files
// are checked for a newer state; the remaining types have no check here and answer true.
bool TQozFile::CheckNeedUpdate()
{
    if (IsSpecialFile() || GetBlockWrite())
        return false;
    switch (fFileType) {
    case ftSQL: {
        QString error;
        // A transaction left open could keep showing the data as it was when it began, so it is
        // ended before the query looks for other users' changes.
        if (TDBQuery *q = Query())
            CommitIfActive(q);
        const bool changed = DatabaseChangedElsewhere(&error);
        if (!error.isEmpty())
            LogMessage(QStringLiteral("CheckNeedUpdateSQL failed: %1").arg(error), 8);
        return changed;
    }
    case ftLocal: {
        const QFileInfo info(ExpandEnvVars(fLocalLocation));
        // A missing file counts as unchanged, while an existing one with no remembered date counts
        // as changed. Both times are compared in UTC.
        return info.exists() && (!fLastFileDate.isValid() || info.lastModified().toUTC() > fLastFileDate);
    }
    default:
        return true;
    }
}

// Releases the database so that its file can be worked on, and must be paired with
// StopDBFileOperations, which turns edit locks and handlers back on and reopens it. Pending work
// in both transactions is committed before the close, not rolled back.
void TQozFile::StartDBFileOperations()
{
    if (fFileType != ftSQL || !DBData)
        return;
    SetSkipSQLLock(true);
    BindDatabaseHandlers(false);
    try {
        if (DBData->Database.Connected()) {
            if (DBData->Transaction.Active())
                DBData->Transaction.Commit();
            if (DBData->LockTransaction.Active())
                DBData->LockTransaction.Commit();
        }
        DBData->Database.Close();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Failed to close the database: ") + QString::fromUtf8(e.what()), 1);
    }
}

void TQozFile::StopDBFileOperations()
{
    if (fFileType != ftSQL || !DBData)
        return;
    SetSkipSQLLock(false);
    BindDatabaseHandlers(true);
    try {
        DBData->Database.Open();
        // SQLite keeps added functions per connection, so they have to be registered again after
        // each Open; Reconnect does the same.
        if (DBData->DBDriverType == dtSQLite)
            DBData->ActivateSQLiteFuncs();
        PrepareUserWorkgroups(DBData->DBDriverType == dtMSSQL || DBData->DBDriverType == dtMySQL);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Failed to open the database again: ") + QString::fromUtf8(e.what()), 1);
    }
}

// Brackets nest: only the outermost call checks for changes or asks the server, and inner ones
// just raise the count. The count goes up before the server is asked, so a refused call also needs
// its EndChanges, as AcceptChanges shows.
bool TQozFile::BeginChanges(bool shouldReloadIfChanged)
{
    fLastSessionDate = QDateTime::currentDateTimeUtc();
    if (++fChangeCount > 1)
        return true;
    if (fFileType == ftSQL) {
        // The database is queried only when the caller accepts a reload and the cache is not
        // loaded. Otherwise the present moment becomes the new starting point for
        // DatabaseChangedElsewhere.
        if (shouldReloadIfChanged && !fCacheLoaded && DatabaseChangedElsewhere())
            Refresh(false);
        else
            fLastChanged = QDateTime::currentDateTimeUtc();
        return true;
    }
    if (fFileType == ftNetwork && !GetReadOnly(true))
        return AskServerToChange();
    return true;
}

namespace {

// How long a change waits for the server's answer.
constexpr int kNetworkAnswerWaitMs = 4000;

// Waits on the main thread, the queue kept moving, until Done holds or the
// time is up.
template <class Pred> void WaitWithEvents(Pred Done)
{
    // Nothing is returned on a timeout, so the caller has to look at its own state afterwards.
    // Events are handled during the wait, which means other code of this object can run before the
    // call returns.
    QElapsedTimer waited;
    waited.start();
    while (!Done() && waited.elapsed() < kNetworkAnswerWaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::msleep(1);
    }
}

} // namespace

// False covers a refusal, an answer that did not come in time and a missing connection alike.
bool TQozFile::AskServerToChange()
{
    if (fConnected && fFullyConnected && fConnection) {
        // The server grants the change to one program at a time; its answer
        // comes back as a status report on this thread.
        CanChangeOK = ncsWaiting;
        // The state is set to waiting before the command goes out, so an old answer cannot be
        // taken for the new one.
        SendNetworkCommand(QStringLiteral("TRYFILEMOD"));
        WaitWithEvents([this] { return CanChangeOK != ncsWaiting; });
        if (CanChangeOK == ncsOK)
            return true;
    }
    // No answer within the 4000 ms counts as a refusal. EndChanges then finds no ncsOK and sends
    // no ENDFILEMOD for a hold that was never granted.
    if (CanChangeOK == ncsWaiting)
        CanChangeOK = ncsBAD;
    LogMessage(QStringLiteral("Network -> The server %1 did not let this program change the file: "
                              "another program is changing it")
                   .arg(ConnectionServer),
               1);
    if (TMainFile *main = Main())
        Fire(main->Events.OnChangeRefused, this);
    return false;
}

void TQozFile::EndChanges()
{
    // With a count of 2 this lowers it to 1 and returns; with 1 it reaches 0 and the closing work
    // below runs.
    if (fChangeCount > 0 && --fChangeCount > 0)
        return;
    // The server's hold ends with the outermost bracket.
    if (fFileType == ftNetwork) {
        if (CanChangeOK == ncsOK && fConnection)
            SendNetworkCommand(QStringLiteral("ENDFILEMOD"));
        CanChangeOK = ncsBAD;
        return;
    }
    if (fFileType != ftSQL || !DBData)
        return;
    try {
        // A transaction that TransactionHeld reports as held is left open for its holder to end.
        // The lock transaction is committed in either case.
        if (DBData->Transaction.Active() && !TransactionHeld(&DBData->Database))
            DBData->Transaction.Commit();
        if (DBData->LockTransaction.Active())
            DBData->LockTransaction.Commit();
    } catch (const std::exception &) {
        LogMessage(QStringLiteral("Failed to end changes"), 1);
    }
}

bool TQozFile::AcceptChanges(bool doSync, bool doBackup)
{
    // Saving in the middle of a load, another save or a clearing would work on half-finished data,
    // so the call is turned down. A read-only file has nothing to write and counts as accepted.
    if (fLoading || fSaving || IsFileClearing())
        return false;
    if (GetReadOnly(false))
        return true;
    bool result = true;
    // What could not be written stays in memory: the file is not read again
    // over it, and the failure is reported.
    bool saved = true;
    if (fFileType == ftSQL) {
        if (SQLConnected()) {
            try {
                saved = SaveFile();
                if (!saved)
                    result = false;
                TDBQuery *q = Query();
                // The DELETE needs a running transaction, whatever state SaveFile left behind.
                if (!q->Transaction()->Active())
                    q->Transaction()->StartTransaction();
                // Removes every edit mark of this user in the database, not just that of one
                // record. This happens even when SaveFile reported a failure.
                Prepared(q, QStringLiteral("DELETE FROM editusers WHERE (uid = :uid)"));
                q->SetParam(QStringLiteral("uid"), fUID);
                q->ExecSQL();
                CommitIfActive(q);
                // The backup comes after the commit, so it holds the saved data, and before
                // fSQLModified is cleared below, because that flag decides whether one is made.
                if (doBackup && fSQLModified && IsLocalSQLite() && !IsSpecialFile() &&
                    FileServices().MakeBackup)
                    FileServices().MakeBackup(this, false);
            } catch (const std::exception &e) {
                result = false;
                LogMessage(QStringLiteral("Failed to accept changes: ") + QString::fromUtf8(e.what()), 1);
            }
        } else {
            result = false;
        }
    }
    if (saved)
        fSQLModified = false;
    if (fModified || (doSync && (fFileType == ftLocal || fFileType == ftFTP || fFileType == ftDropBox))) {
        // A bracket the caller already holds is reused and left open. Otherwise this method opens
        // its own and closes it again, also when BeginChanges refuses.
        const bool open = fChangeCount > 0;
        if (!open && !BeginChanges(saved)) {
            EndChanges();
            return false;
        }
        result = SaveFile();
        if (result || fCacheLoaded)
            fModified = false;
        // The upload is under way before the right to change is given back.
        if (fFileType == ftNetwork)
            WaitWithEvents([this] { return !WaitSend; });
        if (!open)
            EndChanges();
        fLastSessionDate = QDateTime::currentDateTimeUtc();
    }
    return result;
}

// ---------------------------------------------------------------- optimised delete

namespace {

// On Firebird the rows are deleted and the table stays, because the definition of a global
// temporary table is a lasting part of the database. The other three drop the table itself.
const QString kDropSkips = QStringLiteral(
    "{IF SQLite}DROP TABLE IF EXISTS temp.skipdeldata{fi}{IF MySQL}DROP TEMPORARY TABLE IF EXISTS "
    "skipdeldata{fi}{IF MSSQL}IF OBJECT_ID('tempdb..#skipdeldata') IS NOT NULL DROP TABLE #skipdeldata{fi}"
    "{IF FB}DELETE FROM skipdeldata{fi}");

} // namespace

void TQozFile::StartOptimizedDelete()
{
    // Calls nest, and only the outermost builds the list of ids to skip. The order is
    // StartOptimizedDelete, AddOptimizedDeleteSkip for each id to keep, ExecOptimizedDelete, then
    // EndOptimizedDelete.
    if (fOptimizedDeletes++ > 0)
        return;
    SetSkipSQLLock(true);
    FileServices().OptimizedDeleteRunning = true;
    TDBQuery *q = fFileType == ftSQL ? Query2() : nullptr;
    if (!q)
        return;
    try {
        // A list left on this connection by an earlier delete would make CREATE fail or, on
        // Firebird, bring its old ids into the new one.
        Prepared(q, kDropSkips)->ExecSQL();
        CommitIfActive(q);
    } catch (const std::exception &) {
        // Not there yet.
        if (q->Transaction()->Active())
            q->Transaction()->Rollback();
    }
    try {
        // The id list lives on the connection, never in the user's file.
        if (q->DriverType() == dtFirebird) {
            // From the second delete on, the table already exists in a Firebird database and
            // CREATE fails, which is expected and rolled back. PRESERVE ROWS matters because
            // AddOptimizedDeleteSkip commits after each insert, and the ids would otherwise vanish
            // at once.
            try {
                Prepared(q, QStringLiteral("CREATE GLOBAL TEMPORARY TABLE skipdeldata (id VARCHAR(36)) ON "
                                           "COMMIT PRESERVE ROWS"))
                    ->ExecSQL();
                CommitIfActive(q);
            } catch (const std::exception &) {
                if (q->Transaction()->Active())
                    q->Transaction()->Rollback();
            }
        } else {
            Prepared(q, QStringLiteral("{IF SQLite}CREATE TEMP TABLE skipdeldata (id TEXT){fi}{IF MSSQL}CREATE "
                                       "TABLE #skipdeldata ([id] [nvarchar](36) COLLATE DATABASE_DEFAULT){fi}"
                                       "{IF MySQL}CREATE TEMPORARY TABLE skipdeldata (id VARCHAR(36)){fi}"))
                ->ExecSQL();
        }
        CommitIfActive(q);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Failed to start the delete: ") + QString::fromUtf8(e.what()), 1);
    }
}

void TQozFile::AddOptimizedDeleteSkip(const QString &id)
{
    TDBQuery *q = fFileType == ftSQL ? Query2() : nullptr;
    if (!q || fOptimizedDeletes == 0)
        return;
    Prepared(q, QStringLiteral("INSERT INTO {IF MSSQL}#{fi}skipdeldata (id) VALUES (:id)"));
    // The id column is 36 characters wide, so a longer id is cut to fit. A failing insert is not
    // caught here and reaches the caller.
    q->SetParam(QStringLiteral("id"), id.left(36));
    q->ExecSQL();
    CommitIfActive(q);
}

int TQozFile::ExecOptimizedDelete(const QString &pidStr, const QHash<QString, QVariant> &Params)
{
    TDBQuery *q = fFileType == ftSQL ? Query2() : nullptr;
    if (!q)
        return drFailed;
    // The last argument says whether a skip list is in use, so a delete outside a bracket also
    // works, just without one.
    return DeleteDataItems(*q, pidStr, HasSyncFolder() ? 1 : 0, 0, q->DriverType(), Params, fOptimizedDeletes > 0);
}

void TQozFile::EndOptimizedDelete()
{
    // A call without a matching start is ignored, and inner calls only lower the count.
    if (fOptimizedDeletes == 0 || --fOptimizedDeletes > 0)
        return;
    FileServices().OptimizedDeleteRunning = false;
    if (TDBQuery *q = fFileType == ftSQL ? Query2() : nullptr) {
        try {
            // A failure can be ignored, since the next StartOptimizedDelete clears any leftover
            // list first.
            Prepared(q, kDropSkips)->ExecSQL();
            CommitIfActive(q);
        } catch (const std::exception &) {
        }
    }
    SetSkipSQLLock(false);
}

// ---------------------------------------------------------------- errors and lost connections

void TQozFile::DatabaseError(const EDBEngineError &error)
{
    LogMessage(QStringLiteral("DB Error: ") + QString::fromUtf8(error.what()) + QStringLiteral(" for ") +
                   fSQLLocation,
               1);
    const QString label = DriverLabel(error);
    if (!label.isEmpty())
        LogMessage(label, 1);
}

void TQozFile::ConnectionLost()
{
    LogMessage(QStringLiteral("DB Connection lost: ") + fSQLLocation, 1);
    // The file turns read-only at once, before any reconnect, so that edits are held off while the
    // database is away. Reconnect restores the setting from DBData.
    SetReadOnly(true);
    if (fReconnecting)
        return;
    // Several statements may fail on the same loss; this flag lets only the first one queue a
    // reconnect. It stays set while Reconnect runs, so a loss reported from there queues no second
    // attempt.
    fReconnecting = true;
    // The failing statement is still running: the reconnect waits for the
    // main thread's next turn.
    QMetaObject::invokeMethod(
        ThreadContext(),
        [this] {
            const bool ok = Reconnect();
            fReconnecting = false;
            MainWindowChannel *w = FileServices().window;
            if (ok) {
                if (w)
                    w->PostMessage(WM_FILERECONNECTED, 0, qintptr(this));
                return;
            }
            // The reason is set before the window is told, so it is in place when the message is
            // handled. The timer started afterwards keeps looking for the database.
            SetBlockReason(brLoadFailed);
            if (w)
                w->PostMessage(WM_FILESELECT, brLoadFailed, qintptr(this));
            StartReloadTimer();
        },
        Qt::QueuedConnection);
}

bool TQozFile::Reconnect()
{
    if (!DBData)
        return false;
    // A pending timer tick would start its own check beside this attempt. ConnectionLost starts
    // the timer again if the attempt fails.
    if (fReloadTimer)
        fReloadTimer->stop();
    try {
        // The broken connection may still count as open, so it is closed before a new one is made.
        DBData->Database.Close();
        DBData->Database.Open();
        if (!DBData->Database.Connected())
            return false;
        if (DBData->DBDriverType == dtSQLite)
            DBData->ActivateSQLiteFuncs();
        fCanWrite = true;
        SetBlockReason(brNone);
        SetReadOnly(DBData->IsReadOnly);
        PrepareUserWorkgroups(DBData->DBDriverType == dtMSSQL || DBData->DBDriverType == dtMySQL);
        return true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Reconnect failed: ") + QString::fromUtf8(e.what()), 1);
        return false;
    }
}

void TQozFile::StartReloadTimer()
{
    LogMessage(QStringLiteral("Reload timer started for the file: %1").arg(GetCurrentFile(true)), 0);
    // The timer object is made once and reused until StopReloadTimer destroys it. Calling this
    // while it runs starts the waiting time afresh with the present interval setting.
    if (!fReloadTimer) {
        fReloadTimer = std::make_unique<QTimer>();
        QObject::connect(fReloadTimer.get(), &QTimer::timeout, ThreadContext(), [this] { OnReloadTimer(); });
    }
    fReloadTimer->setInterval(FileServices().ReloadIntervalMs);
    fReloadTimer->start();
}

void TQozFile::StopReloadTimer()
{
    if (!fReloadTimer)
        return;
    LogMessage(QStringLiteral("Reload timer stop for the file: %1").arg(GetCurrentFile(true)), 0);
    fReloadTimer->stop();
    fReloadTimer.reset();
}

bool TQozFile::ReloadTimerActive() const
{
    return fReloadTimer && fReloadTimer->isActive();
}

int TQozFile::ReloadTimerInterval() const
{
    // A timer that is stopped but not destroyed still reports its interval; 0 means there is none.
    return fReloadTimer ? fReloadTimer->interval() : 0;
}

void TQozFile::OnReloadTimer()
{
    // Each tick starts one check and the timer then rests, so slow checks cannot pile up. Running
    // it again takes another StartReloadTimer.
    if (fReloadTimer)
        fReloadTimer->stop();
    if (TFileCheckThread::IsShutDown() || QCoreApplication::closingDown())
        return;
    LogMessage(QStringLiteral("Check database connection: ") + fSQLLocation, 0);
    // The flag is cleared before the thread is created, otherwise a quick result could be
    // overwritten.
    fFileCheckCompleted = false;
    new TFileCheckThread(fSQLLocation, this, ftSQL);
}

} // namespace bvx
