// Change brackets of phrase files and, for database files, their
// transactions, edit locks, engine errors, lost connections and the timer
// that retries a blocked database.

#include "phrasefiles/phrase_file.h"

#include "database/any_db_data.h"
#include "database/row_helpers.h"
#include "foundation/errors.h"
#include "phrasedata/services.h"
#include "phrasedata/sql_rows.h"
#include "phrasefiles/file_threads.h"
#include "phrasefiles/main_file.h"

#include <QCoreApplication>
#include <QTimer>

namespace bvx {

using namespace sqlrows;

namespace {

constexpr int kReloadIntervalMs = 60000;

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

bool TQozFile::DatabaseChangedElsewhere()
{
    TDBQuery *q = Query();
    if (!q || !fLastChanged.isValid())
        return false;
    // Firebird's triggers stamp the server's local time.
    const int offset = DBData ? DBData->ServerTimeOffsetMinutes : 0;
    const QDateTime since = fLastChanged.addSecs(qint64(offset) * 60);
    try {
        Prepared(q, QStringLiteral("SELECT {IF FB}FIRST 1{fi}{IF MSSQL}TOP 1{fi} id FROM data WHERE "
                                   "(lastmoduser IS NULL OR lastmoduser <> :uid) AND (moddate > "
                                   ":since OR createdate > :since) {IF SQLite}LIMIT 1{fi}"
                                   "{IF MySQL}LIMIT 1{fi}"));
        q->SetParam(QStringLiteral("uid"), fUID);
        q->SetParam(QStringLiteral("since"),
                    q->DriverType() == dtSQLite
                        ? QVariant(since.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                        : QVariant(since.toUTC()));
        q->Open();
        const bool changed = !q->Eof();
        q->Close();
        CommitIfActive(q);
        return changed;
    } catch (const std::exception &) {
        return false;
    }
}

bool TQozFile::BeginChanges(bool shouldReloadIfChanged)
{
    fLastSessionDate = QDateTime::currentDateTimeUtc();
    if (++fChangeCount > 1)
        return true;
    if (fFileType == ftSQL) {
        if (shouldReloadIfChanged && !fCacheLoaded && DatabaseChangedElsewhere())
            Refresh(false);
        else
            fLastChanged = QDateTime::currentDateTimeUtc();
        return true;
    }
    if (fFileType == ftNetwork && !GetReadOnly(true))
        return fFullyConnected;
    return true;
}

void TQozFile::EndChanges()
{
    if (fChangeCount > 0 && --fChangeCount > 0)
        return;
    if (fFileType != ftSQL || !DBData)
        return;
    try {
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
    if (fLoading || fSaving || IsFileClearing())
        return false;
    if (GetReadOnly(false))
        return true;
    bool result = true;
    if (fFileType == ftSQL) {
        if (SQLConnected()) {
            try {
                SaveFile();
                TDBQuery *q = Query();
                if (!q->Transaction()->Active())
                    q->Transaction()->StartTransaction();
                Prepared(q, QStringLiteral("DELETE FROM editusers WHERE (uid = :uid)"));
                q->SetParam(QStringLiteral("uid"), fUID);
                q->ExecSQL();
                CommitIfActive(q);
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
    fSQLModified = false;
    if (fModified || (doSync && (fFileType == ftLocal || fFileType == ftFTP || fFileType == ftDropBox))) {
        const bool open = fChangeCount > 0;
        if (!open && !BeginChanges(true)) {
            EndChanges();
            return false;
        }
        result = SaveFile();
        if (result || fCacheLoaded)
            fModified = false;
        if (!open)
            EndChanges();
        fLastSessionDate = QDateTime::currentDateTimeUtc();
    }
    return result;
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
    SetReadOnly(true);
    if (fReconnecting)
        return;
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
    if (fReloadTimer)
        fReloadTimer->stop();
    try {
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
    if (!fReloadTimer) {
        fReloadTimer = std::make_unique<QTimer>();
        fReloadTimer->setInterval(kReloadIntervalMs);
        QObject::connect(fReloadTimer.get(), &QTimer::timeout, ThreadContext(), [this] { OnReloadTimer(); });
    }
    fReloadTimer->start();
}

bool TQozFile::ReloadTimerActive() const
{
    return fReloadTimer && fReloadTimer->isActive();
}

void TQozFile::OnReloadTimer()
{
    if (fReloadTimer)
        fReloadTimer->stop();
    if (TFileCheckThread::IsShutDown() || QCoreApplication::closingDown())
        return;
    LogMessage(QStringLiteral("Check database connection: ") + fSQLLocation, 0);
    fFileCheckCompleted = false;
    new TFileCheckThread(fSQLLocation, this, ftSQL);
}

} // namespace bvx
