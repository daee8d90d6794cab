// The upgrade chain of phrase databases and the two data conversions of old
// MS SQL databases (GUID keys, re-enciphered macro parameters).

#include "database/any_db_data.h"

#include "database/db_settings.h"
#include "database/phrase_upgrade.h"
#include "database/phrase_upgrade_conversions.h"
#include "database/row_helpers.h"
#include "database/sql_template.h"
#include "database/sqlite_functions.h"
#include "foundation/logger.h"
#include "foundation/macro_crypt.h"
#include "foundation/sql_text.h"

#include <QDate>
#include <QMutex>
#include <QUuid>

namespace bvx {

namespace {

// Guards gHook, which one thread may replace while another reports an error.
QMutex gHookLock;
TUpgradeErrorHook gHook;

// Tables and procedures of a Firebird phrase database that its role holds.
const char *const kFBRoleTables[] = {
    "DATA", "FOLDERS", "FILES", "PHRASES", "VARS", "EMBFILES", "FLOATS", "USERS", "WORKGROUPS",
    "DOMAINS", "DATAUSERS", "DATAWORKGROUPS", "DATADOMAINS", "OPTIONS", "DATAHISTORY",
    "PHRASESHISTORY", "HISTORYFILES", "USERSTATS", "LEVELS", "DATALEVELS", "EDITUSERS", "TAGS",
    "TAGLEVELS", "DATATAGS", "COMMENTS", "DELETEDITEMS", "SYNCEDCHANGES"};
const char *const kFBRoleProcedures[] = {"DELETEFOLDERLEVEL", "STARTEDIT"};

constexpr size_t kArrayRows = 1000;

// Runs Count row statements in transactions of at most kArrayRows rows.
void InBatches(TDBTransaction &t, size_t Count, const std::function<void(size_t)> &One)
{
    // With Count 2500 the commits come after rows 999, 1999 and 2499, counting from zero; with
    // Count 0 no transaction is started. If One throws, the batches already committed stay in the
    // database.
    for (size_t i = 0; i < Count; ++i) {
        // A transaction the caller has already opened is joined instead of started twice, so its
        // earlier work is committed together with the first batch.
        if (i % kArrayRows == 0 && !t.Active())
            t.StartTransaction();
        One(i);
        // The second test closes the last, shorter batch; without it, rows after the last full
        // thousand would stay uncommitted.
        if ((i + 1) % kArrayRows == 0 || i + 1 == Count)
            t.Commit();
    }
}

// Registers SQLite functions for one step and removes them when it ends.
class TStepFunctions {
public:
    // The connection is held by reference and must outlive this object. Each instance is therefore
    // a local of one upgrade block, where the functions exist just as long as the statements that
    // call them.
    TStepFunctions(TDBConnection &c, std::initializer_list<TSQLiteFunction> fs) : fC(c)
    {
        for (const auto &f : fs) {
            fC.RegisterFunction(f);
            // The name is noted after registration has succeeded, so the destructor removes just
            // what was really added.
            fNames << f.Name;
        }
    }
    ~TStepFunctions()
    {
        for (const QString &n : fNames) {
            // The destructor may run while an exception from a failed step is passing through, and
            // a second exception leaving it would end the program. Each name has its own try so
            // that one failure doesn't keep the others registered.
            try {
                fC.UnregisterFunction(n);
            } catch (...) {
            }
        }
    }

private:
    TDBConnection &fC;
    QStringList fNames;
};

// Day and month are padded to two digits, so the text is eight digits long and can go into file
// and database names without separators.
QString Today()
{
    return QDate::currentDate().toString(QStringLiteral("ddMMyyyy"));
}

} // namespace

// Replaces the hook for the whole process. Passing an empty hook sends later errors back to the
// log.
void SetUpgradeErrorHook(TUpgradeErrorHook Hook)
{
    QMutexLocker l(&gHookLock);
    gHook = std::move(Hook);
}

void ReportUpgradeError(const QString &Msg)
{
    // The hook is copied under the lock and called after the lock is released. A hook that itself
    // calls SetUpgradeErrorHook would otherwise deadlock on the non-recursive mutex, and a slow
    // one would block other threads.
    TUpgradeErrorHook h;
    {
        QMutexLocker l(&gHookLock);
        h = gHook;
    }
    if (h)
        h(Msg, QStringLiteral("Error"));
    else
        Log.Add(Msg, true, 8);
}

// Returns normally whether the script ran or not, so callers can't tell the difference and go on
// to the next step. Problems reach the user or the log through ReportUpgradeError.
void TAnyDBData::RunUpgradeScript(const QString &ResName)
{
    // Statements that fail are skipped by the runner; a script that cannot
    // run at all is reported and the chain goes on.
    try {
        QStringList lines;
        // A missing resource is thrown into the catch below, so it takes the same reporting path
        // as a failure of the runner.
        if (!LoadSQLScriptResource(ResName, lines))
            throw Error(QStringLiteral("Upgrade script %1 is missing").arg(ResName));
        Script.Run(lines.join(QLatin1Char('\n')));
    } catch (const std::exception &e) {
        ReportUpgradeError(QString::fromUtf8(e.what()));
    }
}

// Brings the open database from its stored version up to AVer. Steps run in ascending order and
// each compares its threshold with the version read at the start, which isn't changed on the way.
// Starting at 13000011, for example, the script of that number is skipped and the ones from
// 13000051 onwards run. Statements sent through exec let errors out and so stop the chain; those
// sent through tryExec may fail on an engine error.
void TAnyDBData::ProcVersionChangesPhrases(int AVer, bool CanUpdate, TDriverType DriverType)
{
    DBDriverType = DriverType;
    Query.ClearParams();
    Query.Open(QStringLiteral("SELECT oid, version FROM options"));
    // The oid and version from this row are needed to choose the steps and to write the new number
    // at the end, so nothing can be done without it.
    if (Query.Eof())
        throw Error(QStringLiteral("Options row is not filled correctly"));
    const qint64 oid = Query.AsInteger(0, 0);
    const int ver = int(Query.AsInteger(1, 0));
    Query.Close();
    DBVersion = ver;
    // A database newer than the client is refused before anything is written, since this code
    // knows no steps beyond AVer.
    if (ver > AVer)
        throw EQozSQLOutdated(QStringLiteral("SQL Client is outdated!"));
    if (ver == AVer)
        return;
    // Versions 16000008 to 16000085 are brought up to date without asking,
    // but a read-only file cannot be written.
    const bool silent = ver >= 16000008 && ver <= 16000085 && !IsReadOnly;
    // The caller is expected to catch this exception, ask, and call again with CanUpdate set. Up
    // to this point the database has only been read.
    if (!CanUpdate && !silent)
        throw EQozSQLUpdateNeeded(QStringLiteral("Database is outdated!"));

    const bool ms = DriverType == dtMSSQL;
    const bool lite = DriverType == dtSQLite;
    // SQL Server upgrades run with other connections shut out, except on cloud servers, where the
    // mode is left alone.
    const bool singleUser = ms && !IsCloudServer;
    const QString dbName = QuoteSQLIdentifier(Database.Params().Value(QStringLiteral("Database")), dtMSSQL);
    auto exec = [this](const QString &sql) {
        Query.ClearParams();
        Query.ExecSQL(sql);
    };
    // For statements whose failure is acceptable, such as creating a role or column that is
    // already there. Just engine errors are swallowed; anything else still ends the upgrade.
    auto tryExec = [&exec](const QString &sql) {
        try {
            exec(sql);
        } catch (const EDBEngineError &) {
        }
    };
    auto commit = [this] {
        if (Transaction.Active())
            Transaction.Commit();
    };
    // Starts a transaction only when none is active, so it can be called without knowing what
    // state the preceding script or helper left behind.
    auto begin = [this] {
        if (!Transaction.Active())
            Transaction.StartTransaction();
    };

    if (singleUser) {
        // SQL Server refuses ALTER DATABASE inside a user transaction, so open work is committed
        // first. ROLLBACK IMMEDIATE then disconnects other sessions and rolls back what they had
        // not committed.
        commit();
        exec(QStringLiteral("ALTER DATABASE %1 SET SINGLE_USER WITH ROLLBACK IMMEDIATE;").arg(dbName));
        commit();
    }
    // Gives the database back to other users on every way out of this method, whether by return or
    // by exception. Run stays empty when single-user mode was not set, and the destructor then
    // does nothing.
    struct TMultiUser {
        std::function<void()> Run;
        ~TMultiUser()
        {
            if (Run)
                Run();
        }
    } multiUser;
    if (singleUser)
        multiUser.Run = [this, dbName] {
            // This runs from a destructor, so no exception may leave it. dbName is captured by
            // value; after a successful ConvertPhrases16 that same name belongs to the converted
            // database, so the statement still reaches the right one.
            try {
                Query.ClearParams();
                Query.ExecSQL(QStringLiteral("ALTER DATABASE %1 SET MULTI_USER").arg(dbName));
            } catch (...) {
            }
        };

    const QString kind = ms ? QStringLiteral("MS") : QStringLiteral("FB");
    // Builds the resource name from threshold and kind: 11000048 becomes UPDATEPH11000048MS on SQL
    // Server and UPDATEPH11000048FB on the other engines, SQLite and MySQL included.
    auto script = [&](int threshold) {
        RunUpgradeScript(QStringLiteral("UPDATEPH%1%2").arg(threshold).arg(kind));
    };
    // Set once ConvertPhrases16 has moved the data into a newly created database. The later steps
    // that add columns test it, because adding a column that the new schema already has would
    // raise an error.
    bool converted = false;

    if (ver < 10000128) {
        RunUpgradeScript(QStringLiteral("UPDATE9"));
        // SQLite files have no roles.
        if (!lite) {
            begin();
            // The role may exist already, and that error must not stop the chain.
            tryExec(QStringLiteral("CREATE ROLE %1;").arg(QStringLiteral("QOZUSER")));
            tryExec(QStringLiteral("GRANT %1 TO %2;")
                        .arg(QStringLiteral("QOZUSER"), QuoteSQLIdentifier(SQLClientLogin(), dtFirebird)));
            commit();
        }
    }
    // Below 10005027 the texts stay in the form they were stored in.
    if (ver < 11000048)
        script(11000048);
    // Runs between the scripts for 11000048 and 12000031, and works through Query2 and
    // Transaction2, apart from the query and transaction used by the rest of the chain.
    if (ver < 11000128)
        MergeDuplicateNames();
    if (ver < 12000031) {
        script(12000031);
        begin();
        AddLevel(Query);
        // Harmless if the transaction opened before AddLevel is still active, and needed if
        // AddLevel has ended it.
        begin();
        // Existing rows date from before levels, so they are all assigned to level 1.
        exec(QStringLiteral("UPDATE phrases SET lid = 1"));
        exec(QStringLiteral("UPDATE embfiles SET lid = 1"));
        exec(QStringLiteral("UPDATE datahistory SET lid = 1"));
        exec(QStringLiteral("UPDATE DATA SET icon = icon + 12 WHERE icon IS NOT NULL"));
        commit();
    }
    if (ver < 13000011)
        script(13000011);
    if (ver < 13000051) {
        script(13000051);
        if (ms)
            tryExec(QStringLiteral("GRANT EXECUTE TO %1").arg(QuoteSQLIdentifier(SQLClientLogin(), dtFirebird)));
    }
    if (ver < 13005010)
        script(13005010);
    if (ver < 13005020)
        script(13005020);
    if (ver < 15000004)
        script(15000004);
    if (ver < 16000008) {
        if (ms) {
            // On failure the method leaves without writing a version number; the single-user guard
            // still runs. On success the connection is on the converted database and the remaining
            // steps continue there.
            if (!ConvertPhrases16())
                return;
            converted = true;
        } else if (DriverType == dtFirebird) {
            // Firebird databases below 16000008 stop here, after the earlier scripts, and their
            // version number is not raised by this method.
            return;
        }
    }
    if (lite && ver < 16000084) {
        // UTF8CONVERT is a C++ callback that SQLite calls for each row, so the texts are converted
        // inside the UPDATE without being fetched first. The object must stay alive until the last
        // statement that names the function has run.
        TStepFunctions f(Database, {{QStringLiteral("UTF8CONVERT"), 1, &SQLiteUtf8ConvFuncCalculate, nullptr}});
        begin();
        exec(QStringLiteral("UPDATE data SET \"desc\" = UTF8CONVERT(\"desc\");"));
        exec(QStringLiteral("UPDATE datalevels SET \"desc\" = UTF8CONVERT(\"desc\");"));
        exec(QStringLiteral("UPDATE phrases SET \"plain\" = UTF8CONVERT(\"plain\") WHERE \"plain\" IS NOT NULL;"));
        exec(QStringLiteral("UPDATE folders SET \"info\" = UTF8CONVERT(\"info\") WHERE \"info\" IS NOT NULL;"));
        exec(QStringLiteral("UPDATE files SET \"info\" = UTF8CONVERT(\"info\") WHERE \"info\" IS NOT NULL;"));
        commit();
    }
    if (lite && ver < 16000086) {
        TStepFunctions f(Database, {{QStringLiteral("ENCRYPTPLAINMACROS"), 1, &SQLiteEncPlainFuncCalculate, nullptr},
                                    {QStringLiteral("ENCRYPTRTFMACROS"), 1, &SQLiteEncRTFFuncCalculate, nullptr}});
        begin();
        // Files below 16000086 take this path, while a file at exactly 16000086 takes the separate
        // UPDENCRYPT step below. As ver keeps its starting value, no file goes through both in one
        // run.
        exec(QStringLiteral(
            "UPDATE phrases SET \"plain\" = ENCRYPTPLAINMACROS(\"plain\") WHERE \"plain\" IS NOT NULL;"));
        exec(QStringLiteral("UPDATE phrases SET \"rtf1\" = ENCRYPTRTFMACROS(\"rtf1\") WHERE \"rtf1\" IS NOT NULL;"));
        if (!converted) {
            exec(QStringLiteral("ALTER TABLE options ADD COLUMN \"historynum\" Integer DEFAULT 0;"));
            exec(QStringLiteral("ALTER TABLE options ADD COLUMN \"historydays\" Integer DEFAULT 0;"));
        }
        commit();
    }
    // An equality test, because just databases at this one version hold macros in the form that is
    // rewritten here.
    if (ver == 16000086) {
        if (lite) {
            TStepFunctions f(Database,
                             {{QStringLiteral("UPDENCRYPTPLAINMACROS"), 1, &SQLiteUpdEncPlainFuncCalculate, nullptr},
                              {QStringLiteral("UPDENCRYPTRTFMACROS"), 1, &SQLiteUpdEncRTFFuncCalculate, nullptr}});
            begin();
            // The LIKE filter limits the rewrite to texts that contain the marker {#, so other
            // rows are not touched. The plain and rtf1 columns are filtered separately, as either
            // may hold the marker without the other.
            exec(QStringLiteral("UPDATE phrases SET \"plain\" = UPDENCRYPTPLAINMACROS(\"plain\") "
                                "WHERE \"plain\" IS NOT NULL AND \"plain\" LIKE '%{#%';"));
            exec(QStringLiteral("UPDATE phrases SET \"rtf1\" = UPDENCRYPTRTFMACROS(\"rtf1\") "
                                "WHERE \"rtf1\" IS NOT NULL AND \"rtf1\" LIKE '%{#%';"));
            commit();
        } else if (ms && !ConvertMSEnc()) {
            return;
        }
    }
    // Firebird's schema has no such column; each kind gets its own syntax.
    if (!converted && ver >= 16000000 && ver <= 16000155 && DriverType != dtFirebird) {
        if (lite)
            exec(QStringLiteral("ALTER TABLE files ADD COLUMN \"hubchrowid\" Integer DEFAULT 0"));
        else if (ms)
            exec(QStringLiteral("ALTER TABLE files ADD [hubchrowid] [int] DEFAULT 0"));
        else
            exec(QStringLiteral("ALTER TABLE files ADD `hubchrowid` int DEFAULT 0"));
    }
    if (lite && ver < 16002000) {
        Query.ClearParams();
        // The table may already exist, and CREATE TABLE without IF NOT EXISTS would then throw out
        // of the chain. The cursor is closed before the schema is changed.
        Query.Open(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='synclog'"));
        const bool has = !Query.Eof();
        Query.Close();
        if (!has)
            exec(QStringLiteral("CREATE TABLE \"synclog\" (\"act\" Integer, \"id\" TEXT, \"desc\" TEXT, "
                                "\"datatype\" Integer DEFAULT 4, \"filename\" TEXT, \"uuid\" TEXT, \"uname\" TEXT, "
                                "\"syncdate\" DATETIME DEFAULT (DATETIME('now')))"));
    }
    // Each column is added in its own tolerant statement, so one that exists doesn't prevent the
    // other. The word desc is reserved in SQL, hence the different quoting for each engine.
    if (!converted && ver < 16002001) {
        switch (DriverType) {
        case dtSQLite:
            tryExec(QStringLiteral("ALTER TABLE deleteditems ADD COLUMN \"desc\" TEXT"));
            tryExec(QStringLiteral("ALTER TABLE deleteditems ADD COLUMN \"datatype\" Integer DEFAULT 4"));
            break;
        case dtFirebird:
            tryExec(QStringLiteral("ALTER TABLE DELETEDITEMS ADD \"desc\" VARCHAR(127) CHARACTER SET UTF8"));
            tryExec(QStringLiteral("ALTER TABLE DELETEDITEMS ADD DATATYPE SMALLINT DEFAULT 4"));
            break;
        case dtMySQL:
            tryExec(QStringLiteral("ALTER TABLE deleteditems ADD `desc` varchar(127)"));
            tryExec(QStringLiteral("ALTER TABLE deleteditems ADD `datatype` smallint DEFAULT 4"));
            break;
        default:
            tryExec(QStringLiteral("ALTER TABLE deleteditems ADD [desc] nvarchar(127) NULL"));
            tryExec(QStringLiteral("ALTER TABLE deleteditems ADD [datatype] smallint DEFAULT 4"));
            break;
        }
    }
    if (!converted && (lite || ms)) {
        // Adds one column in the syntax of the engine at hand. For pastetarget on data, SQLite
        // gets ADD COLUMN "pastetarget" Integer DEFAULT 0 and SQL Server gets ADD [pastetarget]
        // int DEFAULT 0. Errors are not swallowed, so the version tests around the calls must be
        // exact.
        auto add = [&](const QString &table, const QString &col, const QString &liteType, const QString &msType) {
            if (lite)
                exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN \"%2\" %3").arg(table, col, liteType));
            else
                exec(QStringLiteral("ALTER TABLE %1 ADD [%2] %3").arg(table, col, msType));
        };
        if (ver < 17000000) {
            add(QStringLiteral("data"), QStringLiteral("pastetarget"), QStringLiteral("Integer DEFAULT 0"),
                QStringLiteral("int DEFAULT 0"));
            add(QStringLiteral("data"), QStringLiteral("pasteparams"), QStringLiteral("TEXT"),
                QStringLiteral("nvarchar(512) NULL"));
        }
        if (ver < 17000004)
            add(QStringLiteral("data"), QStringLiteral("hint"), QStringLiteral("TEXT"),
                QStringLiteral("nvarchar(max) NULL"));
        if (ver < 17000009) {
            add(QStringLiteral("datahistory"), QStringLiteral("pastetarget"), QStringLiteral("Integer DEFAULT 0"),
                QStringLiteral("int DEFAULT 0"));
            add(QStringLiteral("datahistory"), QStringLiteral("pasteparams"), QStringLiteral("TEXT"),
                QStringLiteral("nvarchar(512) NULL"));
            add(QStringLiteral("datahistory"), QStringLiteral("hint"), QStringLiteral("TEXT"),
                QStringLiteral("nvarchar(max) NULL"));
        }
        if (ver < 18000003)
            add(QStringLiteral("levels"), QStringLiteral("abbr"), QStringLiteral("TEXT"),
                QStringLiteral("nvarchar(16) NULL"));
    }
    if (!converted && DriverType == dtFirebird) {
        // Paste target, its parameters and the hint, as the other servers have them.
        for (const char *table : {"DATA", "DATAHISTORY"}) {
            const QString t = QLatin1String(table);
            // The history table received these columns later than DATA did, so its thresholds
            // differ. At version 17000002, for example, DATA lacks just the hint, while
            // DATAHISTORY gets all three columns.
            const bool history = t == QLatin1String("DATAHISTORY");
            if (ver < (history ? 17000009 : 17000000)) {
                tryExec(QStringLiteral("ALTER TABLE %1 ADD pastetarget Integer DEFAULT 0").arg(t));
                tryExec(QStringLiteral("ALTER TABLE %1 ADD pasteparams VARCHAR(512)").arg(t));
            }
            if (ver < (history ? 17000009 : 17000004))
                tryExec(QStringLiteral("ALTER TABLE %1 ADD hint BLOB SUB_TYPE TEXT").arg(t));
        }
        // Firebird makes schema changes effective at commit, so the new columns are committed
        // before the grants and the version update.
        commit();
    }
    if (ms && ver < 18000029)
        RunUpgradeScript(QStringLiteral("UPDATEPH18000029MS"));
    if (lite && ver < 18000044)
        exec(QStringLiteral("ALTER TABLE options ADD COLUMN \"syncver\" Integer DEFAULT 0 "));

    if (DriverType == dtFirebird) {
        // Not tied to a version: the grants are repeated on every Firebird upgrade that gets this
        // far, so tables created by the scripts are covered too. Granting a right the role already
        // has does no harm.
        for (const char *t : kFBRoleTables)
            exec(QStringLiteral("GRANT ALL ON %1 TO %2;").arg(QLatin1String(t), QStringLiteral("QOZUSER")));
        for (const char *p : kFBRoleProcedures)
            exec(QStringLiteral("GRANT EXECUTE ON PROCEDURE %1 TO %2;")
                     .arg(QLatin1String(p), QStringLiteral("QOZUSER")));
    }
    // The version number is written last. If an earlier step throws, this statement is not
    // reached, and DBVersion still holds the number read at the start.
    begin();
    Query.ClearParams();
    Query.SetParam(QStringLiteral("v"), AVer);
    Query.SetParam(QStringLiteral("o"), oid);
    Query.ExecSQL(QStringLiteral("UPDATE options SET version = :v WHERE oid = :o"));
    Transaction.Commit();
    DBVersion = AVer;
}

// Merges users, workgroups and domains that share the same value, keeping the lowest key of each
// group and pointing the link tables to it. All three tables share one transaction: a failure
// rolls everything back, the duplicates stay, and the upgrade continues without an error.
void TAnyDBData::MergeDuplicateNames()
{
    struct TNames {
        const char *Table, *Key, *Link;
    };
    const TNames names[] = {{"workgroups", "wid", "dataworkgroups"},
                            {"domains", "did", "datadomains"},
                            {"users", "uid", "datausers"}};
    try {
        if (!Transaction2.Active())
            Transaction2.StartTransaction();
        for (const TNames &n : names) {
            const QString t = QLatin1String(n.Table), k = QLatin1String(n.Key), l = QLatin1String(n.Link);
            Query2.ClearParams();
            // Pairs every duplicate with the smallest key of its value. If keys 3, 5 and 8 share a
            // value, the result is (3, 5) and (3, 8): for 8 the join finds both 3 and 5, and MIN
            // picks 3. No link is therefore moved to a key that is itself about to be deleted.
            // NULL values don't match each other and are left alone.
            Query2.Open(QStringLiteral("SELECT MIN(w1.%2) ind, w2.%2 dupind FROM %1 w1 INNER JOIN %1 w2 ON "
                                       "(w1.value = w2.value) WHERE w2.%2 > w1.%2 GROUP BY w2.%2;")
                            .arg(t, k));
            // The pairs are collected first because Query2 is reused for the updates, which would
            // end the open cursor.
            std::vector<std::pair<qint64, qint64>> dups;
            for (; !Query2.Eof(); Query2.Next())
                dups.emplace_back(Query2.AsInteger(0), Query2.AsInteger(1));
            Query2.Close();
            for (const auto &[keep, dup] : dups) {
                Query2.ClearParams();
                Query2.SetParam(QStringLiteral("k"), keep);
                Query2.SetParam(QStringLiteral("d"), dup);
                // Links are moved before the duplicate is deleted; in the opposite order they
                // would point to a missing row or be lost with it.
                Query2.ExecSQL(QStringLiteral("UPDATE %1 SET %2 = :k WHERE %2 = :d").arg(l, k));
                Query2.ClearParams();
                Query2.SetParam(QStringLiteral("d"), dup);
                Query2.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE %2 = :d").arg(t, k));
            }
        }
        Transaction2.Commit();
    } catch (const std::exception &) {
        // The rollback can fail as well, for instance when the connection is gone, and that must
        // not escape either.
        try {
            Transaction2.Rollback();
        } catch (...) {
        }
    }
}

// Deciphers the macros in phrases and enciphers them again in the current form, on the client,
// since SQL Server has no callbacks like those used for SQLite. Returns false on any standard
// exception, and the caller then ends the upgrade without writing a new version.
bool TAnyDBData::ConvertMSEnc()
{
    try {
        std::vector<TEncConvPhraseContent> rows;
        Query.ClearParams();
        Query.Open(QStringLiteral("SELECT [id], [lid], [plain], [rtf1] FROM phrases WHERE [plain] LIKE '%{#%'"));
        for (; !Query.Eof(); Query.Next()) {
            const QString plain = Query.AsString(2);
            const QString newPlain = EncryptMacroText(DecryptMacroText(plain, false, false, true), false, false);
            // If the round trip gives back the same text, the row is already in the current form
            // and needs no write. Its rtf1 is not examined in that case.
            if (newPlain == plain)
                continue;
            TEncConvPhraseContent c;
            c.ID = Query.AsString(0);
            c.LID = int(Query.AsInteger(1));
            c.Plain = newPlain;
            // The third argument is false for plain text and true for RTF, and must be the same in
            // both calls. A NULL rtf1 leaves RTF empty.
            if (!Query.Field(3).isNull())
                c.RTF = EncryptMacroText(DecryptMacroText(Query.AsString(3), false, true, true), false, true);
            rows.push_back(c);
        }
        Query.Close();
        // Writing begins after the cursor is closed, because the same Query carries the updates.
        InBatches(Transaction, rows.size(), [&](size_t i) {
            Query.ClearParams();
            Query.SetParam(QStringLiteral("plain"), rows[i].Plain);
            // An empty RTF is written as NULL, so a row that had no rtf1 doesn't end up with an
            // empty string.
            Query.SetParam(QStringLiteral("rtf"), rows[i].RTF.isEmpty() ? QVariant() : QVariant(rows[i].RTF));
            Query.SetParam(QStringLiteral("id"), rows[i].ID);
            Query.SetParam(QStringLiteral("lid"), rows[i].LID);
            Query.ExecSQL(QStringLiteral("UPDATE phrases SET plain = :plain, rtf1 = :rtf WHERE id = :id AND lid = :lid"));
        });
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Copies an old SQL Server database with integer keys into a new one keyed by GUIDs, then swaps
// the names. The old database is read but its rows are not changed, and it remains under a name
// ending in _before16. Returns true only if no step was counted as an error and the connection
// could be reopened; some failures leave as exceptions instead.
bool TAnyDBData::ConvertPhrases16()
{
    DoLog(QStringLiteral("Initializing convertion to version 16"), false);
    // The connection parameters are read before the new database is created, because afterwards
    // the Database entry names the new one.
    const QString oldName = Database.Params().Value(QStringLiteral("Database"));
    const QString server = Database.Params().Value(QStringLiteral("Server"));
    const QString user = Database.Params().Value(QStringLiteral("User_Name"));
    const QString pwd = Database.Params().Value(QStringLiteral("Password"));
    const bool osAuth = Database.Params().BoolValue(QStringLiteral("OSAuthent"), false);
    const QString oldFile = LookupMSPhysicalFile(oldName);
    if (oldFile.isEmpty()) {
        DoLog(QStringLiteral("Could not determine a path for converted DB"), true);
        return false;
    }
    // Accepts both kinds of path separator, as the server may run on Windows or Linux. With no
    // separator at all the index is -1, so left(0) gives an empty folder.
    const qsizetype slash = std::max(oldFile.lastIndexOf(QLatin1Char('\\')), oldFile.lastIndexOf(QLatin1Char('/')));
    const QString folder = oldFile.left(slash + 1);
    // The eight hexadecimal digits from a fresh GUID keep a second attempt on the same day from
    // hitting the file of the first.
    const QString newFile = folder
        + QStringLiteral("phrases16_%1_%2").arg(Today(), QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper())
        + QStringLiteral(".mdf");
    if (CreatePhrasesDatabaseMS(server, newFile, osAuth, pwd, user) != 0) {
        DoLog(QStringLiteral("Failed to create DB for convertion"), true);
        return false;
    }
    const QString newName = Database.Params().Value(QStringLiteral("Database"));
    const QString qOld = QuoteSQLIdentifier(oldName, dtMSSQL);
    const QString qNew = QuoteSQLIdentifier(newName, dtMSSQL);
    // Gives the three-part name of an old table. Both databases are on the same server, so one
    // INSERT ... SELECT can copy between them without passing the rows through the client. Tables
    // written without this prefix belong to the new database.
    auto old = [&](const char *table) { return QStringLiteral("%1.dbo.%2").arg(qOld, QLatin1String(table)); };
    auto exec = [this](const QString &sql) {
        Query.ClearParams();
        Query.ExecSQL(sql);
    };
    int errors = 0;

    DoLog(QStringLiteral("Locking database"), false);
    // A failure is ignored here and the copying goes ahead without exclusive access.
    try {
        exec(QStringLiteral("ALTER DATABASE %1 SET SINGLE_USER WITH ROLLBACK IMMEDIATE;").arg(qNew));
    } catch (const std::exception &) {
    }
    DoLog(QStringLiteral("Initializing convertion parameters"), false);
    ApplyFetchOptions(dtMSSQL);
    MSSessionSettings(Query);
    Query.ClearParams();
    Query.SetParam(QStringLiteral("v"), PhraseDBVersionServer);
    // ProcVersionChangesPhrases throws if options is empty, so the new database needs this row
    // before it can be opened as a phrase database.
    Query.ExecSQL(QStringLiteral("INSERT INTO options (version) VALUES (:v)"));

    DoLog(QStringLiteral("Copying general data"), false);
    const char *dec = "dbo.DecodeUTF8String";
    // Copies a table together with its identity values, so uid, wid, did, lid and tid keep their
    // numbers and references to them need no translation. SQL Server allows IDENTITY_INSERT for
    // one table per session at a time, which is why it is switched off before the next table.
    auto identityCopy = [&](const char *table, const QString &cols, const QString &select) {
        exec(QStringLiteral("SET IDENTITY_INSERT [%1] ON").arg(QLatin1String(table)));
        exec(QStringLiteral("INSERT INTO [%1] (%2) SELECT %3 FROM %4").arg(QLatin1String(table), cols, select,
                                                                          old(table)));
        exec(QStringLiteral("SET IDENTITY_INSERT [%1] OFF").arg(QLatin1String(table)));
    };
    identityCopy("users", QStringLiteral("[uid], [value]"), QStringLiteral("[uid], %1([value])").arg(QLatin1String(dec)));
    identityCopy("workgroups", QStringLiteral("[wid], [value]"),
                 QStringLiteral("[wid], %1([value])").arg(QLatin1String(dec)));
    identityCopy("domains", QStringLiteral("[did], [value]"), QStringLiteral("[did], %1([value])").arg(QLatin1String(dec)));
    // Clears levels the new database may have been created with, whose lid could clash with the
    // copied ones.
    exec(QStringLiteral("DELETE FROM [levels]"));
    identityCopy("levels", QStringLiteral("[lid], [hk], [desc]"),
                 QStringLiteral("[lid], [hk], %1([desc])").arg(QLatin1String(dec)));
    identityCopy("tags", QStringLiteral("[tid], [name]"), QStringLiteral("[tid], %1([name])").arg(QLatin1String(dec)));
    exec(QStringLiteral("INSERT INTO [taglevels] ([tid], [lid], [name]) SELECT [tid], [lid], %1([name]) FROM %2")
             .arg(QLatin1String(dec), old("taglevels")));

    DoLog(QStringLiteral("Disabling constraints"), false);
    // With checks off, rows can be inserted in any order, even when a row they refer to comes
    // later.
    exec(QStringLiteral("EXEC sp_MSforeachtable \"ALTER TABLE ? NOCHECK CONSTRAINT all\";"));
    // Used on both the normal and the failing path. Each statement has its own try, so constraints
    // are switched on again even if #dupids was never created. WITH CHECK makes the server
    // validate the rows that were inserted meanwhile.
    auto restoreConstraints = [&] {
        for (const QString &sql : {QStringLiteral("DROP TABLE #dupids;"),
                                   QStringLiteral("exec sp_MSforeachtable \"ALTER TABLE ? WITH CHECK CHECK "
                                                  "CONSTRAINT all\";")}) {
            try {
                exec(sql);
            } catch (const std::exception &) {
            }
        }
    };
    TNodeKeyMap keyMap;
    try {
        DoLog(QStringLiteral("Converting IDs"), false);
        // Maps each old integer id to its new GUID and to that of its parent. As a temporary table
        // it belongs to this session, so the connection must stay open until the copy is done.
        // Temporary tables otherwise take the collation of tempdb, which could conflict with this
        // database's text columns in comparisons; DATABASE_DEFAULT prevents that.
        exec(QStringLiteral("CREATE TABLE #dupids ([rowid] [int] IDENTITY(1,1) PRIMARY KEY, [newid] [nvarchar](36) "
                            "COLLATE DATABASE_DEFAULT, [newpid] [nvarchar](36) COLLATE DATABASE_DEFAULT, [id] [int]);"));
        exec(QStringLiteral("INSERT INTO #dupids (id) SELECT id FROM %1;").arg(old("data")));
        Query.ClearParams();
        Query.Open(QStringLiteral("SELECT rowid, id FROM #dupids ORDER BY rowid"));
        std::vector<std::pair<qint64, qint64>> ids;
        for (; !Query.Eof(); Query.Next())
            ids.emplace_back(Query.AsInteger(0), Query.AsInteger(1));
        Query.Close();
        // Each GUID is stored twice: in #dupids for the joins on the server, and in keyMap, under
        // the old id, for the conversion of phrase content on the client. The update finds its row
        // by rowid, the primary key.
        InBatches(Transaction, ids.size(), [&](size_t i) {
            const QString g = NewGUIDText();
            keyMap.insert(ids[i].second, g);
            Query.ClearParams();
            Query.SetParam(QStringLiteral("newid"), g);
            Query.SetParam(QStringLiteral("o"), ids[i].first);
            Query.ExecSQL(QStringLiteral("UPDATE {IF MSSQL}#{fi}dupids SET newid = :newid WHERE rowid = :o"));
        });

        DoLog(QStringLiteral("Converting PIDS"), false);
        // Needs every newid to be filled in. If row 7 received G1 and row 9 has pid 7, row 9 gets
        // newpid G1. A row whose pid matches no id, such as a top-level one, keeps newpid NULL.
        exec(QStringLiteral("MERGE #dupids AS t USING (SELECT d.id, p.newid FROM %1 d JOIN #dupids p ON p.id = d.pid) "
                            "AS s ON t.id = s.id WHEN MATCHED THEN UPDATE SET t.newpid = s.newid;")
                 .arg(old("data")));

        DoLog(QStringLiteral("Copying data"), false);
        const QString dataCols = QStringLiteral(
            "[rowid], [id], [pid], [owner], [lastmoduser], [color], [icon], [createdate], [moddate], [pos], "
            "[datatype], [desc], [atexttype], [allowedapps], [declinedapps], [timingtype], [timinginterval], [cm], "
            "[editlid], [tag], [restorepath], [comment]");
        // The order must match dataCols position by position. The old integer id goes into rowid,
        // so it survives next to the new GUID.
        const QString dataSel = QStringLiteral(
            "o.[id], k.[newid], k.[newpid], o.[owner], o.[lastmoduser], o.[color], o.[icon], o.[createdate], "
            "o.[moddate], o.[pos], o.[datatype], %1(o.[desc]), o.[atexttype], %1(o.[allowedapps]), "
            "%1(o.[declinedapps]), o.[timingtype], o.[timinginterval], o.[cm], o.[editlid], o.[tag], "
            "%1(o.[restorepath]), %1(o.[comment])")
                                    .arg(QLatin1String(dec));
        Query.ClearParams();
        Query.Open(QStringLiteral("SELECT COUNT(*) FROM %1").arg(old("data")));
        const qint64 count = Query.AsInteger(0);
        Query.Close();
        auto paged = [&](const QString &head, const QString &tail) {
            if (count <= 20000) {
                exec(head + tail);
                return;
            }
            // Splits a large copy into several statements: a count of 45000 gives offsets 0, 20000
            // and 40000. SQL Server accepts OFFSET only after ORDER BY, so the tail passed in must
            // not carry an ordering of its own.
            for (qint64 off = 0; off < count; off += 20000)
                exec(head + tail + QStringLiteral(" ORDER BY o.[id] OFFSET %1 ROWS FETCH NEXT 20000 ROWS ONLY").arg(off));
        };
        paged(QStringLiteral("INSERT INTO [data] (%1) SELECT %2 ").arg(dataCols, dataSel),
              QStringLiteral("FROM %1 o JOIN #dupids k ON k.[id] = o.[id]").arg(old("data")));
        // Just the key is carried over for files. The inner join to #dupids, here and in the
        // copies below, leaves out rows whose id has no entry in the old data table.
        exec(QStringLiteral("INSERT INTO [files] ([id]) SELECT k.[newid] FROM %1 o JOIN #dupids k ON k.[id] = o.[id]")
                 .arg(old("files")));
        exec(QStringLiteral("INSERT INTO [folders] ([id], [popupvis], [active], [info], [ltextadd], [rtextadd]) "
                            "SELECT k.[newid], o.[popupvis], o.[active], %1(o.[info]), %1(o.[ltextadd]), "
                            "%1(o.[rtextadd]) FROM %2 o JOIN #dupids k ON k.[id] = o.[id]")
                 .arg(QLatin1String(dec), old("folders")));
        exec(QStringLiteral("INSERT INTO [vars] ([id], [value], [inc]) SELECT k.[newid], o.[value], o.[inc] FROM %1 o "
                            "JOIN #dupids k ON k.[id] = o.[id]")
                 .arg(old("vars")));
        // The plain, rtf, html and rtf1 columns are left out because they are converted on the
        // client and filled in by a later update.
        paged(QStringLiteral("INSERT INTO [phrases] ([id], [lid], [rtfd], [lang], [viewmode]) SELECT k.[newid], "
                             "o.[lid], CONVERT(varbinary(max), o.[rtfd]), o.[lang], o.[viewmode] "),
              QStringLiteral("FROM %1 o JOIN #dupids k ON k.[id] = o.[id]").arg(old("phrases")));
        paged(QStringLiteral("INSERT INTO [datalevels] ([id], [lid], [desc]) SELECT k.[newid], o.[lid], %1(o.[desc]) ")
                  .arg(QLatin1String(dec)),
              QStringLiteral("FROM %1 o JOIN #dupids k ON k.[id] = o.[id]").arg(old("datalevels")));
        exec(QStringLiteral("SET IDENTITY_INSERT [comments] ON"));
        exec(QStringLiteral("INSERT INTO [comments] ([cid], [id], [uid], [lid], [flag], [commentdate], [moddate], "
                            "[text]) SELECT o.[cid], k.[newid], o.[uid], o.[lid], o.[flag], o.[commentdate], "
                            "o.[moddate], %1(o.[text]) FROM %2 o JOIN #dupids k ON k.[id] = o.[id]")
                 .arg(QLatin1String(dec), old("comments")));
        exec(QStringLiteral("SET IDENTITY_INSERT [comments] OFF"));
        exec(QStringLiteral("SET IDENTITY_INSERT [embfiles] ON"));
        exec(QStringLiteral("INSERT INTO [embfiles] ([fid], [id], [lid], [type], [data], [filename]) SELECT o.[fid], "
                            "k.[newid], o.[lid], o.[type], o.[data], %1(o.[filename]) FROM %2 o JOIN #dupids k ON "
                            "k.[id] = o.[id]")
                 .arg(QLatin1String(dec), old("embfiles")));
        exec(QStringLiteral("SET IDENTITY_INSERT [embfiles] OFF"));
        exec(QStringLiteral("INSERT INTO [datatags] ([id], [tid]) SELECT k.[newid], o.[tid] FROM %1 o JOIN #dupids k "
                            "ON k.[id] = o.[id]")
                 .arg(old("datatags")));
        for (const char *t : {"datausers", "dataworkgroups", "datadomains"}) {
            // The link tables differ just in the name of their second key. Its values are copied
            // unchanged, since users, workgroups and domains kept their numbers.
            const QString key = QLatin1String(t) == QLatin1String("datausers") ? QStringLiteral("uid")
                : QLatin1String(t) == QLatin1String("dataworkgroups")          ? QStringLiteral("wid")
                                                                               : QStringLiteral("did");
            exec(QStringLiteral("INSERT INTO [%1] ([id], [%2], [rights]) SELECT k.[newid], o.[%2], o.[rights] FROM %3 "
                                "o JOIN #dupids k ON k.[id] = o.[id]")
                     .arg(QLatin1String(t), key, old(t)));
        }

        DoLog(QStringLiteral("Converting phrase content"), false);
        QString fileGUID;
        Query.ClearParams();
        Query.Open(QStringLiteral("SELECT TOP 1 [localpath] FROM %1").arg(old("files")));
        if (!Query.Eof())
            fileGUID = Query.AsString(0);
        Query.Close();
        // A failure here is counted and logged but doesn't stop the migration: the triggers are
        // still converted and the databases are still swapped.
        try {
            Query.ClearParams();
            // A comparison with NULL is not true, so a phrase is read only if at least one of its
            // content columns really holds something.
            Query.Open(QStringLiteral("SELECT k.[newid], o.[lid], o.[viewmode], o.[plain], o.[rtf], o.[html], "
                                      "o.[rtf1] FROM %1 o JOIN #dupids k ON k.[id] = o.[id] WHERE o.[plain] <> '' OR "
                                      "o.[rtf1] <> '' OR o.[html] <> '' OR o.[rtf] IS NOT NULL")
                           .arg(old("phrases")));
            struct TRow {
                QString ID;
                qint64 LID;
                TNewPhraseContent C;
            };
            std::vector<TRow> rows;
            for (; !Query.Eof(); Query.Next()) {
                TOldPhraseContent o;
                o.ViewMode = int(Query.AsInteger(2));
                o.Plain = Query.Field(3);
                o.Rtf = Query.Field(4);
                o.Html = Query.Field(5);
                o.Rtf1 = Query.Field(6);
                // Relies on keyMap being complete, so the loop that assigns the GUIDs must have
                // finished. All results are kept in memory until the cursor is closed and Query is
                // free for the updates.
                rows.push_back({Query.AsString(0), Query.AsInteger(1), ConvertPhraseContentRow(o, DBKeyPrefix(),
                                                                                            fileGUID, keyMap)});
            }
            Query.Close();
            InBatches(Transaction, rows.size(), [&](size_t i) {
                Query.ClearParams();
                Query.SetParam(QStringLiteral("plain"), rows[i].C.Plain);
                Query.SetParam(QStringLiteral("rtf"), rows[i].C.Rtf);
                Query.SetParam(QStringLiteral("html"), rows[i].C.Html);
                Query.SetParam(QStringLiteral("rtf1"), rows[i].C.Rtf1);
                Query.SetParam(QStringLiteral("id"), rows[i].ID);
                Query.SetParam(QStringLiteral("lid"), rows[i].LID);
                Query.ExecSQL(QStringLiteral("UPDATE phrases SET plain = :plain, rtf = :rtf, html = :html, rtf1 = "
                                             ":rtf1 WHERE id = :id AND lid = :lid"));
            });
        } catch (const std::exception &e) {
            ++errors;
            DoLog(QStringLiteral("Failed to convert phrase content: ") + QString::fromUtf8(e.what()), true);
        }

        DoLog(QStringLiteral("Converting triggers"), false);
        // Keeps this database trigger from firing on the updates below and altering the rows just
        // copied. It is enabled again after the inner try, whether or not the conversion
        // succeeded.
        exec(QStringLiteral("DISABLE TRIGGER DATA_SETDATES_UPD ON [data]"));
        try {
            Query.ClearParams();
            // Rows with nothing to convert are skipped: one with hk 0, an empty autotext and an
            // rcharsmode other than 12 gets no trigger value from this step. The same holds for a
            // NULL atexttype, because the comparison is then not true.
            Query.Open(QStringLiteral("SELECT k.[newid], o.[hk], o.[autotext], o.[atexttype], o.[autopaste], "
                                      "o.[replaceatext], o.[removechar], o.[casesens], o.[lcharsmode], o.[rcharsmode], "
                                      "o.[lchars], o.[rchars], o.[desc] FROM %1 o JOIN #dupids k ON k.[id] = o.[id] "
                                      "WHERE o.[atexttype] <> 2 AND (o.[hk] > 0 OR o.[autotext] <> '' OR "
                                      "o.[rcharsmode] = 12)")
                           .arg(old("data")));
            std::vector<std::pair<QString, QByteArray>> triggers;
            for (; !Query.Eof(); Query.Next()) {
                TOldTriggerFields f;
                f.Hotkey = int(Query.AsInteger(1));
                f.Autotext = Query.AsString(2);
                f.AutotextType = int(Query.AsInteger(3));
                f.AutoPaste = Query.AsInteger(4) != 0;
                f.Replace = Query.AsInteger(5) != 0;
                f.RemoveChar = Query.AsInteger(6) != 0;
                f.CaseSensitive = Query.AsInteger(7) != 0;
                f.LeftMode = int(Query.AsInteger(8));
                f.RightMode = int(Query.AsInteger(9));
                f.LeftChars = Query.AsString(10);
                f.RightChars = Query.AsString(11);
                f.Desc = Query.AsString(12);
                triggers.emplace_back(Query.AsString(0), BuildTriggerStreamV3(f));
            }
            Query.Close();
            InBatches(Transaction, triggers.size(), [&](size_t i) {
                Query.ClearParams();
                Query.SetParam(QStringLiteral("trigger"), triggers[i].second);
                Query.SetParam(QStringLiteral("id"), triggers[i].first);
                // The word trigger is reserved in SQL, so the template picks the quoted form that
                // suits the engine.
                Query.ExecSQL(QStringLiteral("UPDATE data SET {iif (MSSQL, \"trigger\", FB, \"trigger\", SQLite, "
                                             "\"trigger\", MySQL, `trigger`)} = :trigger WHERE id = :id"));
            });
        } catch (const std::exception &e) {
            ++errors;
            DoLog(QStringLiteral("Failed to convert triggers: ") + QString::fromUtf8(e.what()), true);
        }
        try {
            exec(QStringLiteral("ENABLE TRIGGER DATA_SETDATES_UPD ON [data]"));
        } catch (const std::exception &) {
        }
    } catch (...) {
        restoreConstraints();
        throw;
    }
    restoreConstraints();
    DoLog(QStringLiteral("Data migration complete"), false);

    const QString before = QStringLiteral("%1_%2_before16").arg(oldName, Today());
    struct TStep {
        QString Sql, Failure;
    };
    // The order matters, as a server can't hold two databases of the same name. The old one gives
    // up its name first and the new one then takes it. From the third statement on, qOld therefore
    // means the converted database, and the old one is reached through its _before16 name.
    const TStep steps[] = {
        {QStringLiteral("ALTER DATABASE %1 MODIFY NAME = %2;").arg(qOld, QuoteSQLIdentifier(before, dtMSSQL)),
         QStringLiteral("Failed to rename old DB: ")},
        {QStringLiteral("ALTER DATABASE %1 MODIFY NAME = %2;").arg(qNew, qOld), QStringLiteral("Failed to rename new DB: ")},
        {QStringLiteral("ALTER DATABASE %1 SET MULTI_USER").arg(qOld), QStringLiteral("Failed to unlock new DB: ")},
        {QStringLiteral("ALTER DATABASE %1 SET MULTI_USER").arg(QuoteSQLIdentifier(before, dtMSSQL)),
         QStringLiteral("Failed to unlock old DB: ")},
    };
    try {
        // Moves the session out of the new database, so that it isn't in use by this connection
        // while it is renamed.
        exec(QStringLiteral("USE master"));
    } catch (const std::exception &) {
    }
    // Every step is tried even if an earlier one failed, so that an error in renaming doesn't
    // leave the databases in single-user mode without an attempt to unlock them.
    for (const TStep &s : steps) {
        try {
            exec(s.Sql);
        } catch (const std::exception &e) {
            ++errors;
            DoLog(s.Failure + QString::fromUtf8(e.what()), true);
        }
    }
    try {
        Database.Close();
        // The old name now leads to the converted database. The session settings are lost when the
        // connection closes, so they are applied again after reopening.
        Database.Params().Add(QStringLiteral("Database"), oldName);
        Database.Open();
        MSSessionSettings(Query);
    } catch (const std::exception &e) {
        DoLog(QStringLiteral("Failed to reopen DB: ") + QString::fromUtf8(e.what()), true);
        return false;
    }
    if (errors == 0) {
        DoLog(QStringLiteral("Convertion complete successfully"), false);
        return true;
    }
    // The swap has been carried out as far as it went; the result just tells the caller not to
    // continue with the later upgrade steps.
    DoLog(QStringLiteral("Convertion complete with errors (%1)").arg(errors), true);
    return false;
}

} // namespace bvx
