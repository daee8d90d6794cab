// Shared state of database phrase files beside the node rows: execution
// statistics of all users and edit locks ("editusers" registrations that
// other clients see and retry every 2000 ms).

#include "phrasedata/sql_rows.h"

#include "foundation/sql_text.h"
#include "phrasedata/file_services.h"
#include "phrasedata/phrase.h"

#include <QTimeZone>
#include <QTimer>

namespace bvx {

using namespace sqlrows;

namespace {

// The node whose lock is being retried (at most one).
TCustomQozData *gRetryingNode = nullptr;

// Pause between attempts. A refused SQLBlock sets the failed flag, which starts the node's timer;
// the tick calls SQLBlock again, and this goes on until the lock is obtained, the row is gone or
// the flag is cleared.
constexpr int kLockRetryMs = 2000;
// A registration this many whole hours old is ignored.
constexpr qint64 kLockHours = 9;

QString What(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Registrations stay local on SQLite and for items that a dynamic folder
// does not keep in the database.
bool LocalLock(const TCustomQozData *node)
{
    // For these nodes SQLBlock only sets the flags and writes no editusers row, so the release
    // paths must ask the same question before deleting one.
    if (node->IsSQLite())
        return true;
    auto *dyn = dynamic_cast<TDynamicFolder *>(node->IsInDynFolder());
    return dyn && !dyn->CacheDynData();
}

} // namespace

TDBTransaction *TCustomQozFile::LockTransaction() const
{
    // Null without a lock query, so callers test the result before committing.
    TDBQuery *q = LockQuery();
    return q ? q->Transaction() : nullptr;
}

// ---------------------------------------------------------------- lock state

void TCustomQozData::SetFailedToLock(bool v)
{
    // Views are told only about a change, but the timer is handled on every call: a second failure
    // in a row redraws nothing and still has to start the next wait.
    if (v != fFailedToLock) {
        fFailedToLock = v;
        UpdateTreeNode();
        if (TQozMainFile *main = ParentMainFile())
            main->OnDataUpdated(this);
    }
    // A removed row can never be locked, so waiting for it would be pointless.
    if (!v || fDataRemoved)
        StopLockRetry();
    else
        StartLockRetry();
}

void TCustomQozData::StartLockRetry()
{
    gRetryingNode = this;
    if (!fLockRetryTimer) {
        // Created on first use and without a parent. The slot captures this node, so the timer
        // must not outlive it; ReleaseLockState deletes it.
        fLockRetryTimer = new QTimer();
        fLockRetryTimer->setInterval(kLockRetryMs);
        QObject::connect(fLockRetryTimer, &QTimer::timeout, [this] { OnLockRetryTimer(); });
    }
    fLockRetryTimer->start();
}

void TCustomQozData::StopLockRetry()
{
    // Another node may have taken over the retry meanwhile, and its entry must stay.
    if (gRetryingNode == this)
        gRetryingNode = nullptr;
    // Kept until the node goes: this may run inside the timer's own signal.
    if (fLockRetryTimer)
        fLockRetryTimer->stop();
}

bool TCustomQozData::LockRetryActive() const
{
    return fLockRetryTimer && fLockRetryTimer->isActive() &&
           fLockRetryTimer->interval() == kLockRetryMs;
}

int TCustomQozData::LockRetryInterval() const
{
    return fLockRetryTimer && fLockRetryTimer->isActive() ? fLockRetryTimer->interval() : 0;
}

void TCustomQozData::OnLockRetryTimer()
{
    // The timer repeats by itself. Stopping it first gives one attempt per tick, and a new failure
    // starts it again through SetFailedToLock.
    if (fLockRetryTimer)
        fLockRetryTimer->stop();
    if (fFailedToLock)
        SQLBlock(true);
}

void TCustomQozData::ReleaseLockState()
{
    // Cleared so that the global pointer does not outlast the node's lock state.
    if (gRetryingNode == this)
        gRetryingNode = nullptr;
    delete fLockRetryTimer;
    fLockRetryTimer = nullptr;
    // Only a lock that was registered in the database has a row to delete.
    if (fDataLocked && IsSQL() && !LocalLock(this))
        SQLEndEdit(false, true);
    fDataLocked = false;
}

// ---------------------------------------------------------------- registering an edit

bool TCustomQozData::SQLBlock(bool /*isRetry*/)
{
    // The result does not say that the lock is held. True is also returned when somebody else is
    // editing, with the failed flag set and the node unlocked; callers must look at the flags.
    // False means that the row has gone or that the node may not be read.
    TCustomQozFile *file = ParentFile();
    if ((file && file->SkipSQLLock()) || fDataLocked)
        return true;
    // Only one node retries at a time. Clearing the flag of the previous one stops its timer, and
    // an error there does not keep this node from being locked.
    if (gRetryingNode && gRetryingNode != this) {
        try {
            gRetryingNode->SetFailedToLock(false);
        } catch (const std::exception &e) {
            LogText(QStringLiteral("Could not unlock last locked data: ") + What(e), -1);
        }
    }
    if (IsSQL() && LocalLock(this)) {
        SetDataLocked(true);
        SetFailedToLock(false);
        return true;
    }
    // A refused lock is retried, so the refusal itself does not count here.
    if (!IsSQL() || !file || !CheckCanChange(false, true)) {
        // Nothing to register here, so no retry is left running and only the right to read
        // decides.
        SetFailedToLock(false);
        SetDataLocked(false);
        return CheckCanRead();
    }
    TDBQuery *q = file->LockQuery();
    const QString key = GetIDStrNoReg();
    // Without a key there is no row to register, so the flags stay as they are.
    if (!q || !q->Transaction() || key.isEmpty())
        return true;
    try {
        if (!q->Transaction()->Active())
            q->Transaction()->StartTransaction();
    } catch (const std::exception &e) {
        LogText(QStringLiteral("SQLBlock failed -> Error: ") + What(e), -1);
        SQLEndEdit(false, true);
        return true;
    }
    try {
        q->Close();
        q->ClearParams();
        // Both joins are outer, so an existing row comes back even with no registrations, and an
        // empty result means that it was deleted. The user's own registrations are excluded in the
        // join condition, because in WHERE the test would also drop the row with nulls. Two other
        // editors give two rows, none gives one row with a null uguid.
        q->SetSQL(QStringLiteral("SELECT moddate, editusers.uguid, editusers.editdate, ") + kValue +
                  QStringLiteral(" AS editor FROM data LEFT OUTER JOIN editusers ON (editusers.id = "
                                 "data.id AND editusers.uid <> :uid) LEFT OUTER JOIN users ON "
                                 "(editusers.uid = users.uid) WHERE data.id = :id"));
        q->SetParam(QStringLiteral("uid"), file->UserUID());
        q->SetParam(QStringLiteral("id"), key);
        q->Open();
        if (q->Eof()) {
            q->Close();
            LogText(QStringLiteral("SQLBlock failed -> Removed"), -1);
            // Must be set before SetFailedToLock, which would otherwise start the retry timer for
            // a deleted row.
            fDataRemoved = true;
            SetFailedToLock(true);
            SetDataLocked(false);
            SQLEndEdit(false, true);
            Delete(true);
            return false;
        }
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime modified = LocalTime(q->FieldByName(QStringLiteral("moddate")));
        for (; !q->Eof(); q->Next()) {
            if (IsNull(*q, QStringLiteral("uguid")))
                continue;
            const QDateTime edited = LocalTime(q->FieldByName(QStringLiteral("editdate")));
            // Whole hours count: 8 h 59 min divides to 8 and still blocks, 9 h does not. The
            // absolute value treats a date ahead of this client's clock the same way, and an
            // unreadable date never blocks.
            if (!edited.isValid() || qAbs(edited.secsTo(now)) / 3600 >= kLockHours)
                continue;
            LogText(QStringLiteral("SQLBlock failed -> Is being edited"), -1);
            // The first live registration decides. This starts the retry, and the editor's name
            // and date are kept for display.
            SetFailedToLock(true);
            SetDataLocked(false);
            fCurrentEditor = SQLStr(Text(*q, QStringLiteral("editor")));
            fCurentEditDate = edited;
            q->Close();
            CommitIfActive(q);
            return true;
        }
        // Compared before fModDate is overwritten below. SkipSQLUpdate suppresses the reload for
        // this pass only, and a loaded history is not replaced.
        const bool reload = modified != fModDate && !SkipSQLUpdate && !fHistoryLoaded;
        if (modified.isValid())
            fModDate = modified;
        SkipSQLUpdate = false;
        q->Close();
        // Ends the read before SQLStartEdit writes through the file's other query.
        CommitIfActive(q);
        // A second attempt is made only if ProcLevelRemoved returns true; it reads CurrentLevelID
        // again.
        if (!SQLStartEdit() && ProcLevelRemoved())
            SQLStartEdit();
        SetDataLocked(true);
        // Read again after registering, so that editing starts from the content another client
        // saved earlier.
        if (reload) {
            SetExtraDataLoaded(false);
            LoadMainSQL();
        }
        SetFailedToLock(false);
    } catch (const std::exception &e) {
        LogText(QStringLiteral("SQLBlock failed -> Is being edited ") + What(e), -1);
        // Any error counts as a refusal and is retried. The user's registrations are withdrawn
        // first, and errors during this cleanup are swallowed so that the flags below are still
        // set.
        try {
            SQLEndEdit(true, true);
        } catch (...) {
        }
        SetFailedToLock(true);
        SetDataLocked(false);
        try {
            q->Close();
            if (q->Transaction()->Active())
                q->Transaction()->Rollback();
        } catch (...) {
        }
    }
    return true;
}

bool TCustomQozData::SQLStartEdit()
{
    TCustomQozFile *file = ParentFile();
    TDBQuery *q = file ? file->Query() : nullptr;
    const QString key = GetIDStrNoReg();
    if (!q || key.isEmpty())
        return false;
    try {
        // Rolls back when an exception leaves the block, unless it is nested in another node
        // transaction, which then decides.
        TNodeTransaction tx(q, false);
        const QString guid = file->ConnectionGUID();
        auto bind = [&] {
            q->SetParam(QStringLiteral("id"), key);
            q->SetParam(QStringLiteral("lid"), CurrentLevelID());
            q->SetParam(QStringLiteral("uid"), file->UserUID());
            q->SetParam(QStringLiteral("guid"), guid);
        };
        q->Close();
        q->ClearParams();
        if (q->DriverType() == dtSQLite) {
            // Clears what this connection registered before, so it holds one registration at a
            // time. The parameters stay bound for the INSERT that follows.
            q->SetSQL(QStringLiteral("DELETE FROM editusers WHERE (uid = :uid) AND (uguid = :guid)"));
            bind();
            q->ExecSQL();
            q->SetSQL(QStringLiteral("INSERT INTO editusers (id, lid, uid, uguid) VALUES(:id, :lid, "
                                     ":uid, :guid)"));
            q->ExecSQL();
        } else {
            q->SetSQL(QStringLiteral("{IF FB}EXECUTE PROCEDURE STARTEDIT(:id, :lid, :uid, :guid){fi}"
                                     "{IF MSSQL}EXEC STARTEDIT :id, :lid, :uid, :guid{fi}"
                                     "{IF MySQL}CALL STARTEDIT(:id, :lid, :uid, :guid){fi}"));
            bind();
            q->ExecSQL();
            // Firebird 3 knows only its local time; registrations are read as UTC.
            if (q->DriverType() == dtFirebird) {
                // The stamp is replaced by the client's UTC time. On a server at UTC+9 a fresh
                // local stamp would seem 9 hours off, and SQLBlock would ignore it at once.
                q->ClearParams();
                q->SetSQL(QStringLiteral(
                    "UPDATE editusers SET editdate = :now WHERE uid = :uid AND uguid = :guid"));
                bind();
                q->SetParam(QStringLiteral("now"), NowUTC());
                q->ExecSQL();
            }
        }
        tx.Commit();
        return true;
    } catch (const std::exception &e) {
        LogText(QStringLiteral("SQLStartEdit Error: %1").arg(What(e)), 8);
        return false;
    }
}

void TCustomQozData::SQLEndEdit(bool refreshEditor, bool deleteOwn)
{
    TCustomQozFile *file = ParentFile();
    TDBQuery *q = file ? file->Query() : nullptr;
    if (!q || !q->Transaction())
        return;
    try {
        if (!q->Transaction()->Active())
            q->Transaction()->StartTransaction();
        // Runs before the refresh so that the user's own registration cannot be reported as the
        // current editor. It matches the user alone, so registrations on other nodes and
        // connections go too.
        if (deleteOwn) {
            q->Close();
            q->ClearParams();
            q->SetSQL(QStringLiteral("DELETE FROM editusers WHERE (uid = :uid)"));
            q->SetParam(QStringLiteral("uid"), file->UserUID());
            q->ExecSQL();
        }
        if (refreshEditor) {
            q->Close();
            q->ClearParams();
            // Newest first, and only the first row is read. A registration without a matching user
            // does not appear.
            q->SetSQL(QStringLiteral("SELECT ") + kValue +
                      QStringLiteral(" AS editor, editdate FROM users INNER JOIN editusers ON "
                                     "(editusers.uid = users.uid ) WHERE editusers.id = :id ORDER "
                                     "BY editusers.editdate DESC"));
            q->SetParam(QStringLiteral("id"), GetIDStrNoReg());
            q->Open();
            if (q->Eof()) {
                fCurrentEditor.clear();
                fCurentEditDate = QDateTime();
            } else {
                fCurrentEditor = SQLStr(Text(*q, QStringLiteral("editor")));
                fCurentEditDate = LocalTime(q->FieldByName(QStringLiteral("editdate")));
            }
            q->Close();
        }
    } catch (const std::exception &e) {
        LogText(QStringLiteral("SQLEndEdit Error: %1").arg(What(e)), 8);
    }
    // Tried separately, so that a failed refresh does not leave the deletion uncommitted.
    try {
        CommitIfActive(q);
    } catch (const std::exception &e) {
        LogText(QStringLiteral("SQLEndEdit Error: %1").arg(What(e)), 8);
    }
}

void TCustomQozData::SQLUnBlock()
{
    // A refused lock has no registration to remove; clearing the flags also ends the retry.
    if (!IsSQL() || fFailedToLock) {
        SetFailedToLock(false);
        SetDataLocked(false);
        return;
    }
    if (!fDataLocked) {
        SetFailedToLock(false);
        return;
    }
    if (!LocalLock(this)) {
        try {
            if (TDBTransaction *tx = ParentFile()->LockTransaction()) {
                // Detached first, so this commit does not trigger the callback.
                tx->AfterCommit = nullptr;
                if (tx->Active())
                    tx->Commit();
            }
            SQLEndEdit(false, true);
        } catch (const std::exception &) {
            LogText(QStringLiteral("Failed to unblock data with ID: %1").arg(fID), 8);
        }
    }
    // Reached after a database error as well, so the node never stays locked locally.
    SetFailedToLock(false);
    SetDataLocked(false);
}

// ---------------------------------------------------------------- statistics

void TQozData::LoadSQLStats(TDBQuery &q)
{
    // Column 1 holds the count and column 2 the time as text; a shorter result leaves the present
    // values alone.
    if (q.Columns().size() < 3)
        return;
    SetSQLStats(int(q.AsInteger(1, 0)), q.AsString(2));
}

void TQozData::SetSQLStats(int ExecCount, const QString &LastExecText)
{
    // Set before the text is parsed, so the count is taken over even when the time is unreadable
    // and fLastExec keeps its old value.
    fExecCount = ExecCount;
    try {
        const QDateTime t = SQLStrToDateTime(LastExecText);
        // The parsed digits are relabelled as UTC, not converted, and then shifted: 10:00 becomes
        // 12:00 at UTC+2.
        fLastExec = QDateTime(t.date(), t.time(), QTimeZone::utc()).toLocalTime();
    } catch (const std::exception &) {
    }
}

void TCustomQozFolder::UpdateTotalStats(bool recurse)
{
    TCustomQozFile *file = ParentFile();
    // A file node is its own file, so the parent lookup is replaced.
    if (IsFileNode())
        file = static_cast<TCustomQozFile *>(static_cast<TCustomQozData *>(this));
    TDBQuery *q = file && IsSQL() ? file->Query2() : nullptr;
    if (!q)
        return;
    // An empty condition means no WHERE clause, and the totals then cover the whole table.
    QString where = TreeSQLWHEREIDs(recurse, false, true, QStringLiteral("pid"));
    if (!where.isEmpty())
        where = QStringLiteral("WHERE ") + where;
    try {
        q->Close();
        q->ClearParams();
        // Adds up the counts of all users: 3 and 4 give 7. Nodes without statistics are missing
        // from the result and keep their earlier total.
        q->SetSQL(QStringLiteral("SELECT data.id, SUM(userstats.") + kCount +
                  QStringLiteral(") AS total FROM data INNER JOIN userstats ON (userstats.id = "
                                 "data.id) %1 GROUP BY data.id")
                      .arg(where));
        q->Open();
        // Rows whose node is not found in the file, or is not a TQozData, are passed over.
        for (; !q->Eof(); q->Next())
            if (auto *d = dynamic_cast<TQozData *>(file->GetDataByID(q->AsString(0))))
                d->SetAllExecCount(int(q->AsInteger(1, 0)));
        q->Close();
        CommitIfActive(q);
    } catch (const std::exception &e) {
        LogText(QStringLiteral("UpdateTotalStats: ") + What(e), -1);
    }
}

} // namespace bvx
