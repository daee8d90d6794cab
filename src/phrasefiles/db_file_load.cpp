// Phrase files kept in a database: opening the database, the load in its
// fixed order (file row, levels, tree, tags, permissions), the file row, the
// rights conditions of the current user and the accessors of the module.

#include "phrasefiles/phrase_file.h"

#include "phrasedata/permissions.h"

#include "database/any_db_data.h"
#include "database/row_helpers.h"
#include "foundation/errors.h"
#include "foundation/sql_text.h"
#include "foundation/text_addresses.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasedata/sql_rows.h"
#include "phrasefiles/levels.h"
#include "phrasefiles/main_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>

#include <set>

namespace bvx {

using namespace sqlrows;

namespace {

// Role of the program's own connections to server databases.
const QString kPhrasesRole = QStringLiteral("VPUJPID");

// Column and alias names that the conditions name; anything else would change
// what a statement does.
bool SafeName(const QString &name)
{
    // Compiled once and anchored at both ends. Dots are allowed, so a qualified name such as
    // data.owner passes, while "1=1", "a b" or an empty string do not.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    return re.match(name).hasMatch();
}

// Returns the name unchanged or throws, so it can stand inline where a condition is put together.
// The names are pasted into the statement text because a bound parameter cannot stand for a
// column.
QString CheckedName(const QString &name)
{
    if (!SafeName(name))
        throw Error(QStringLiteral("Invalid column name: ") + name);
    return name;
}

// The limit to one row stands after SELECT on Firebird and SQL Server but at the end of the
// statement on SQLite and MySQL. A query therefore carries both parts, and the {IF} blocks leave
// only the one that fits the driver.
const QString kFirst = QStringLiteral("{IF FB}FIRST 1{fi}{IF MSSQL}TOP 1{fi}");
const QString kLimit = QStringLiteral("{IF SQLite}LIMIT 1{fi}{IF MySQL}LIMIT 1{fi}");

} // namespace

// ---------------------------------------------------------------- accessors

TDBQuery *TQozFile::Query() const
{
    // The pointer leads into DBData. It is null before the first load and after ReleaseDatabase,
    // and one kept across a reload points into a destroyed object, so fetch it anew for each use.
    return DBData ? &DBData->Query : nullptr;
}

TDBQuery *TQozFile::Query2() const
{
    return DBData ? &DBData->Query2 : nullptr;
}

// SaveSQL writes through this query instead of Query() while DataLocked() holds.
TDBQuery *TQozFile::LockQuery() const
{
    return DBData ? &DBData->LockQuery : nullptr;
}

TDBTransaction *TQozFile::LockTransaction() const
{
    return DBData ? &DBData->LockTransaction : nullptr;
}

bool TQozFile::SQLConnected() const
{
    // DBData alone proves nothing: LoadSQLFile creates it before the connection is opened.
    return DBData && DBData->Database.Connected();
}

int TQozFile::SQLDBVersion() const
{
    return DBData ? DBData->DBVersion : 0;
}

int TQozFile::DBDriverType() const
{
    if (DBData)
        return DBData->DBDriverType;
    // Without an open database the driver is read from the prefix of the stored location, so
    // callers get an answer before the first load and after a failed one.
    QString rest;
    int driver = 0;
    bool osAuth = false;
    ParseFlagIntPrefix(fSQLLocation, rest, driver, osAuth);
    return driver;
}

QString TQozFile::LastDBError() const
{
    // The text goes with DBData. LoadSQLFile therefore logs it before it calls ReleaseDatabase.
    return DBData ? DBData->LastDBError : QString();
}

QString TQozFile::DBPwd() const
{
    if (!DBData)
        return {};
    // The password is taken from the parameters of the connection, not from the saved one. A
    // connection without that parameter gives the bare prefix.
    return QStringLiteral("aes-ecb-256:") +
           DBData->Database.Params().Value(QStringLiteral("Password"), QString());
}

QString TQozFile::FolderReadCondition() const
{
    return SQLPermissionString(QStringLiteral("owner"), true);
}

// The handlers capture this file, so they must not outlive it. ReleaseDatabase clears the same two
// handlers itself, because by then DBData has already been moved away.
void TQozFile::BindDatabaseHandlers(bool bind)
{
    if (!DBData)
        return;
    if (!bind) {
        DBData->OnDBError = nullptr;
        DBData->Database.OnLost = nullptr;
        return;
    }
    DBData->OnDBError = [this](TAnyDBData &, std::unique_ptr<EDBEngineError> &e) {
        if (e)
            DatabaseError(*e);
    };
    DBData->Database.OnLost = [this] { ConnectionLost(); };
}

// Closes the connection and may be called at any time, also twice. LoadSQLFile runs it before
// every load, so a reload always starts on a new connection.
void TQozFile::ReleaseDatabase()
{
    // Stopped ahead of the null check: after a failed load there is no DBData, yet the reload
    // timer may be running.
    if (fReloadTimer)
        fReloadTimer->stop();
    if (!DBData)
        return;
    // Moved out first, so that Query(), SQLConnected() and the other accessors already report no
    // database while the connection is being closed. The handlers go next, so that closing is not
    // taken for a lost connection.
    std::unique_ptr<TAnyDBData> db = std::move(DBData);
    db->Database.OnLost = nullptr;
    db->OnDBError = nullptr;
    try {
        if (db->Database.Connected()) {
            // Open transactions are committed, not rolled back, so writes still pending are kept.
            // An exception here is swallowed, so that the connection is dropped below all the
            // same.
            if (db->Transaction.Active())
                db->Transaction.Commit();
            if (db->LockTransaction.Active())
                db->LockTransaction.Commit();
        }
    } catch (const std::exception &) {
    }
    try {
        db.reset();
    } catch (const std::exception &) {
    }
    // Both flags describe a lock held through the connection that has just gone.
    SetDataLocked(false);
    SetFailedToLock(false);
}

// ---------------------------------------------------------------- rights

QString TQozFile::SQLPermissionString(const QString &ownerField, bool includePrivateFolders) const
{
    // Special files and the master user see everything, hence a condition that is true for every
    // row. The user name is compared without regard to case, and an empty master name matches
    // nobody.
    const TMainFile *main = Main();
    const QString master = Services().settings.MasterUserName;
    if (IsSpecialFile() ||
        (main && !master.isEmpty() && main->GetUserName().compare(master, Qt::CaseInsensitive) == 0))
        return QStringLiteral("1=1");
    const QString owner = CheckedName(ownerField);
    QString extraOwner, extraUser;
    // The two ids differ only when the directory sign-in uses another name than the operating
    // system account. Rows of either id then count as the user's own: with fUID 7 and fLocalUID 9
    // the condition gains "OR (owner = 9)" and "OR uid = 9". A negative id means there is none.
    if (fLocalUID >= 0 && fLocalUID != fUID) {
        extraOwner = QStringLiteral("OR (%1 = %2)").arg(owner).arg(fLocalUID);
        extraUser = QStringLiteral("OR uid = %1").arg(fLocalUID);
    }
    // True for a row the user owns, or one with an entry for him, his domain or one of his
    // workgroups, "*" entries included. The value of rights is not looked at here. The text names
    // the table data, so it only fits queries over that table, and it needs usrworkgroups filled
    // by PrepareUserWorkgroups on the same connection. Each arg() fills the lowest number still
    // left, so the order of the calls must follow the numbers; the gap at %8 does no harm.
    const QString cond =
        QStringLiteral(
            "((%1 = %2) %3 OR ((EXISTS(SELECT %9 1 FROM datausers WHERE datausers.id = data.id AND "
            "(uid = %4 OR uid = %2 %5) %10)) OR (EXISTS(SELECT %9 1 FROM datadomains WHERE "
            "datadomains.id = data.id AND (did = %6 OR did = %7) %10)) OR (EXISTS(SELECT %9 1 FROM "
            "dataworkgroups WHERE dataworkgroups.id = data.id AND (wid IN (SELECT wid FROM "
            "{IF MSSQL}#{fi}usrworkgroups)) ))))")
            .arg(owner)
            .arg(fUID)
            .arg(extraOwner)
            .arg(fAllUID)
            .arg(extraUser)
            .arg(fAllDID)
            .arg(fDID)
            .arg(kFirst, kLimit);
    if (includePrivateFolders && PrivateFoldersActive())
        return QStringLiteral("(((tag = 11) AND (%1 = %2)) OR (%3))").arg(owner).arg(fUID).arg(cond);
    return cond;
}

namespace {

// The opposite of SQLPermissionString: true for rows the user neither owns nor reaches through a
// matching entry. The caller chooses the table or alias of the outer query and which values of
// rights count as a grant. Special files and the master user get no exception here.
QString NoRightsCondition(const QString &owner, const QString &table, qint64 uid, qint64 localUid,
                          qint64 allUid, qint64 allDid, qint64 did, const QString &rights)
{
    QString extraOwner, extraUser;
    // A second id must be excluded as well, so the owner test is joined with AND: with ids 7 and 9
    // a row matches only if its owner is neither. Inside NOT EXISTS the same id is joined with OR,
    // because an entry for either one is a grant.
    if (localUid >= 0 && localUid != uid) {
        extraOwner = QStringLiteral("AND (%1 <> %2)").arg(owner).arg(localUid);
        extraUser = QStringLiteral("OR uid = %1").arg(localUid);
    }
    // The three NOT EXISTS parts are joined with AND, so a single grant by user, domain or
    // workgroup is enough to make the condition false. The call with five arguments fills %3 to %7
    // at once; the later calls go on with %8 to %11.
    return QStringLiteral(
               "((%1 <> %2) %3 AND ((NOT EXISTS(SELECT %4 1 FROM datausers WHERE datausers.id = "
               "%6.id AND (%7) AND (uid = %8 OR uid = %2 %9) %5)) AND (NOT EXISTS(SELECT %4 1 FROM "
               "datadomains WHERE datadomains.id = %6.id AND (%7) AND (did = %10 OR did = %11) "
               "%5)) AND (NOT EXISTS(SELECT %4 1 FROM dataworkgroups WHERE dataworkgroups.id = "
               "%6.id AND (%7) AND (wid IN (SELECT wid FROM {IF MSSQL}#{fi}usrworkgroups)) ))))")
        .arg(owner)
        .arg(uid)
        .arg(extraOwner, kFirst, kLimit, table, rights)
        .arg(allUid)
        .arg(extraUser)
        .arg(allDid)
        .arg(did);
}

} // namespace

QString TQozFile::SQLNoPermissionString(const QString &ownerField, const QString &dataDBName) const
{
    // Only rights = 2 counts as a grant, so a row the user reaches through rights = 1 alone still
    // matches.
    return NoRightsCondition(CheckedName(ownerField), CheckedName(dataDBName), fUID, fLocalUID,
                             fAllUID, fAllDID, fDID, QStringLiteral("rights = 2"));
}

QString TQozFile::SQLNoReadPermissionString(const QString &ownerField,
                                            const QString &dataDBName) const
{
    // Any positive value of rights counts as a grant, so only rows without such an entry match.
    return NoRightsCondition(CheckedName(ownerField), CheckedName(dataDBName), fUID, fLocalUID,
                             fAllUID, fAllDID, fDID, QStringLiteral("rights > 0"));
}

namespace {

// Counting is never allowed to fail: without a query, without a result row or after an exception
// the caller gets the fallback. The commit ends a transaction that the reading may have opened.
int CountOf(TDBQuery *q, const QString &sql, int fallback)
{
    if (!q)
        return fallback;
    try {
        Prepared(q, sql)->Open();
        const int n = q->Eof() ? fallback : int(q->AsInteger(0, fallback));
        q->Close();
        CommitIfActive(q);
        return n;
    } catch (const std::exception &) {
        return fallback;
    }
}

} // namespace

int TQozFile::SQLTotalFolderCount()
{
    // Counts in the table itself and without a rights condition, so the number can differ from
    // FolderCount(), which serves as the fallback. Files of other types pass a null query and get
    // the fallback directly.
    return CountOf(fFileType == ftSQL ? Query() : nullptr,
                   QStringLiteral("SELECT COUNT(*) FROM data WHERE (datatype = 3) OR (datatype = 10)"),
                   FolderCount());
}

int TQozFile::SQLTotalPhraseCount()
{
    // Works like SQLTotalFolderCount, for the datatypes 4, 5 and 6.
    return CountOf(fFileType == ftSQL ? Query() : nullptr,
                   QStringLiteral("SELECT COUNT(*) FROM data WHERE (datatype > 3) AND (datatype < 7)"),
                   PhraseCount());
}

// Fills the temporary table that the rights conditions join for workgroups. fAllWID must be set
// before, and the table has to be filled again on every new connection.
void TQozFile::PrepareUserWorkgroups(bool batched)
{
    TDBQuery *q = Query();
    if (!q)
        return;
    const TMainFile *main = Main();
    // Groups are unique without regard to case and the first spelling wins: "Sales, sales ,IT"
    // gives Sales and IT, sorted to IT, Sales.
    std::set<QString> seen;
    QStringList groups;
    for (const QString &g : (main ? main->GetUserGroups() : QString()).split(u',', Qt::SkipEmptyParts)) {
        const QString name = g.trimmed();
        if (!name.isEmpty() && seen.insert(name.toLower()).second)
            groups << name;
    }
    std::sort(groups.begin(), groups.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // The id of the "*" group always comes first, so entries for everybody match even for a user
    // without groups, and the insert below never gets an empty list.
    std::vector<std::vector<QVariant>> rows{{QVariant(fAllWID)}};
    for (const QString &g : groups)
        rows.push_back({QVariant(GetWorkgroupIdOrInsert(*q, g))});
    // Workgroups inserted just now are committed before the table is created. Otherwise the
    // rollback in the Firebird branch would take them away again.
    CommitIfActive(q);
    const int driver = q->DriverType();
    // The table lives on the connection, never in the user's file.
    if (driver == dtFirebird) {
        // Firebird keeps the definition of a global temporary table in the database and only its
        // rows per connection. Creating it therefore fails once it is there, and that failure is
        // expected. ON COMMIT PRESERVE ROWS lets the rows outlive the commit at the end of this
        // method.
        try {
            Prepared(q, QStringLiteral("CREATE GLOBAL TEMPORARY TABLE usrworkgroups (wid Integer) "
                                       "ON COMMIT PRESERVE ROWS"))
                ->ExecSQL();
            // Firebird needs the new table committed before rows can go into it.
            CommitIfActive(q);
        } catch (const std::exception &) {
            // It exists from an earlier load.
            if (q->Transaction() && q->Transaction()->Active())
                q->Transaction()->Rollback();
        }
    } else {
        Prepared(q, QStringLiteral("{IF SQLite}CREATE TEMP TABLE IF NOT EXISTS usrworkgroups (wid "
                                   "Integer){fi}{IF MSSQL}IF OBJECT_ID('tempdb..#usrworkgroups') IS "
                                   "NULL CREATE TABLE #usrworkgroups ([wid] [int]){fi}{IF MySQL}CREATE "
                                   "TEMPORARY TABLE IF NOT EXISTS usrworkgroups (wid INT){fi}"))
            ->ExecSQL();
    }
    // Makes a repeated call on the same connection replace the groups instead of adding to them.
    Prepared(q, QStringLiteral("DELETE FROM {IF MSSQL}#{fi}usrworkgroups"))->ExecSQL();
    Prepared(q, QStringLiteral("INSERT INTO {IF MSSQL}#{fi}usrworkgroups (wid) VALUES (:wid)"))
        ->ExecArray(rows, batched ? 1000 : int(rows.size()));
    CommitIfActive(q);
}

// ---------------------------------------------------------------- the file row

bool TQozFile::LoadSQL()
{
    LogMessage(QStringLiteral("Loading file data: %1").arg(1), 0);
    if (!TCustomQozFolder::LoadSQL())
        return false;
    TDBQuery *q = Query();
    if (!q)
        return false;
    try {
        // Returns false both when the row is missing and when reading fails; only the second is
        // logged.
        Prepared(q, QStringLiteral("SELECT %1 * FROM files WHERE id = :id %2").arg(kFirst, kLimit));
        q->SetParam(QStringLiteral("id"), IDStr());
        q->Open();
        const bool found = !q->Eof();
        if (found) {
            fInfo = Text(*q, QStringLiteral("info"));
            fEmbedParams = Text(*q, QStringLiteral("ltextadd"));
            // The last argument is the default: a file whose row has no value here is shown and
            // active.
            fShowPopupItem = Flag(*q, QStringLiteral("popupvis"), true);
            fActive = Flag(*q, QStringLiteral("active"), true);
            fSortField = int(Int(*q, QStringLiteral("sortfield"), 0));
            fSortMode = int(Int(*q, QStringLiteral("sortmode"), 0));
            fSortDir = Flag(*q, QStringLiteral("sortdir"));
            fSortField2 = int(Int(*q, QStringLiteral("sortfield2"), -2));
            fSortDir2 = Flag(*q, QStringLiteral("sortdir2"));
            // A bit mask: 2 asks on opening, 4 on viewing, so 6 sets both. Bit 1, which SaveSQL
            // writes for fPwdOnLoad, is not read back, because DBPasswordCallback sets that flag
            // while the database is being opened.
            const qint64 passcheck = Int(*q, QStringLiteral("passcheck"), 0);
            fPwdOnOpen = (passcheck & 2) != 0;
            fPwdOnView = (passcheck & 4) != 0;
            // Only a remembered password is compared here. Without one, fCanView stays as it was.
            if (fPwdOnView && !fSavedPwd.isEmpty())
                fCanView = fSavedPwd == Text(*q, QStringLiteral("password"));
            const QString local = Text(*q, QStringLiteral("localpath"));
            // SaveSQL stores GetFileGUID() in this column; the first 8 characters are taken back
            // as the id. An empty column leaves the present id alone.
            if (!local.isEmpty())
                fFileGUID = local.left(8);
            fLastSyncDate = LocalTime(q->FieldByName(QStringLiteral("syncdate")));
            // Special files keep other fields in that column.
            if (!IsSpecialFile())
                fPrivateFolders = Int(*q, QStringLiteral("filetype"), 0) != 0;
            // The schema decides whether these columns exist, so they are looked for before they
            // are read.
            if (HasColumn(*q, QStringLiteral("chid")))
                fCHID = Int(*q, QStringLiteral("chid"), 0);
            if (HasColumn(*q, QStringLiteral("hubchrowid")))
                fHUBCHID = Int(*q, QStringLiteral("hubchrowid"), 0);
        }
        q->Close();
        CommitIfActive(q);
        return found;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Failed to load SQL file: %1").arg(QString::fromUtf8(e.what())), 1);
        return false;
    }
}

void TQozFile::SaveSQL()
{
    // Nothing is written for an unmodified file unless ForceSaveData is set, as SaveDatabaseFile
    // does to get the file row written in any case.
    if (fFileType != ftSQL || !IsSQL() || (!DataModified && !ForceSaveData))
        return;
    // While the data is locked, the write has to go through the query of the lock transaction.
    const bool locked = DataLocked();
    TDBQuery *q = locked ? LockQuery() : Query();
    if (!q || Flags().Merging)
        return;
    try {
        // The part saved by the base class and the file row belong together, so the commit comes
        // only after both.
        TNodeTransaction tx(q, locked);
        TCustomQozFolder::SaveSQL();
        // The flags are packed as LoadSQL unpacks them: a password on load and on view gives 1 | 4
        // = 5.
        const int passcheck = (fPwdOnLoad ? 1 : 0) | (fPwdOnOpen ? 2 : 0) | (fPwdOnView ? 4 : 0);
        Prepared(q, QStringLiteral(
                        "UPDATE files SET popupvis = :popupvis, active = :active, sortfield = :sf, "
                        "sortmode = :sm, sortdir = :sd, sortfield2 = :sf2, sortdir2 = :sd2, "
                        "passcheck = :pc, localpath = :lp, networkpath = :np, urlpath = :up, "
                        "ftppath = :fp, sqlpath = :sp, filetype = :ft, syncdate = :sync, info = "
                        ":NEWDATA, ltextadd = :NEWLDATA WHERE id = :id"));
        q->SetParam(QStringLiteral("popupvis"), fShowPopupItem ? 1 : 0);
        q->SetParam(QStringLiteral("active"), fActive ? 1 : 0);
        q->SetParam(QStringLiteral("sf"), fSortField);
        q->SetParam(QStringLiteral("sm"), fSortMode);
        // The two sort directions are stored as -1 or 0, unlike popupvis and active, which use 1
        // or 0.
        q->SetParam(QStringLiteral("sd"), fSortDir ? -1 : 0);
        q->SetParam(QStringLiteral("sf2"), fSortField2);
        q->SetParam(QStringLiteral("sd2"), fSortDir2 ? -1 : 0);
        q->SetParam(QStringLiteral("pc"), passcheck);
        q->SetParam(QStringLiteral("lp"), Cut(GetFileGUID(), 125));
        q->SetParam(QStringLiteral("np"), Cut(SyncPath(), 255));
        q->SetParam(QStringLiteral("up"), Cut(fURLLocation, 125));
        q->SetParam(QStringLiteral("fp"), QString());
        q->SetParam(QStringLiteral("sp"), Cut(fSQLLocation, 125));
        // Stored as -1 or 0; LoadSQL takes any value other than 0 as set.
        q->SetParam(QStringLiteral("ft"), PrivateFoldersActive() ? -1 : 0);
        // The time is stored in UTC. A file that was never synchronized gets 1970-01-01 00:00:00,
        // so the column always holds a valid date.
        q->SetParam(QStringLiteral("sync"),
                    (fLastSyncDate.isValid() ? fLastSyncDate : QDateTime::fromSecsSinceEpoch(0))
                        .toUTC()
                        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        q->SetParam(QStringLiteral("NEWDATA"), fInfo);
        q->SetParam(QStringLiteral("NEWLDATA"), fEmbedParams);
        q->SetParam(QStringLiteral("id"), IDStr());
        q->ExecSQL();
        tx.Commit();
    } catch (const std::exception &) {
        // The exception ends here, so a caller learns of a failed write only from the log.
        LogMessage(QStringLiteral("Failed to save sql for file: %1").arg(fID), 1);
    }
}

// ---------------------------------------------------------------- levels

bool TQozFile::LoadSQLLevels()
{
    // True without any work: special files, and files outside a main file, have no levels to
    // register.
    TMainFile *main = Main();
    TDBQuery *q = Query();
    if (!main || !q || IsSpecialFile())
        return true;
    // A reload registers all levels again, so the earlier ones of this file have to go first.
    main->UnRegisterFileLevels(this);
    bool hadCurrent = false;
    int last = 1;
    try {
        Prepared(q, QStringLiteral("SELECT * FROM levels ORDER BY lid"))->Open();
        for (; !q->Eof(); q->Next()) {
            const int lid = int(Int(*q, QStringLiteral("lid"), 1));
            const qint64 hk = Int(*q, QStringLiteral("hk"), 0);
            // The hotkey is narrowed to 16 bits below, where 65536 would turn into 0. One row out
            // of range ends the whole reading with false.
            if (hk < 0 || hk > 65535)
                throw Error(QStringLiteral("Invalid level hotkey: %1").arg(hk));
            QString abbr = Text(*q, QStringLiteral("abbr"));
            const QString desc = Text(*q, QStringLiteral("desc")).trimmed();
            // An abbreviation is derived from the description only where the row has none of its
            // own.
            if (abbr.isEmpty() && !desc.isEmpty())
                abbr = LanguageAbbreviationFor(desc);
            main->RegisterLevel(std::make_unique<TQozLevel>(desc, abbr, lid, quint16(hk), this));
            hadCurrent = hadCurrent || lid == fCurLevel;
            last = lid;
        }
        q->Close();
        CommitIfActive(q);
    } catch (const std::exception &e) {
        q->Close();
        LogMessage(QStringLiteral("Failed to load levels: %1").arg(QString::fromUtf8(e.what())), 1);
        return false;
    }
    // The level shown before is gone from the database. The rows come in order of lid, so the
    // highest one takes over: with levels 1, 2 and 5 a current level 3 becomes 5. An empty table
    // gives 1.
    if (!hadCurrent) {
        fCurLevel = last;
        DescLevel = last;
    }
    return true;
}

// ---------------------------------------------------------------- levels of database files

void TQozFile::SetCurPhraseLevel(int v)
{
    if (v == fCurLevel)
        return;
    fCurLevel = v;
    // During a load only the number is stored, because the load itself goes on to read
    // descriptions and tags. A file without a connection has nothing to read either.
    if (fFileType != ftSQL || !SQLConnected() || fLoading)
        return;
    // Descriptions, tags and (eagerly loaded) files of the new level; content
    // follows when a phrase is next read.
    TMainFile *main = Main();
    if (main)
        main->BeginUpdate();
    // The exception is caught inside, so EndLoadChildren and EndUpdate are reached even when the
    // switch fails half way.
    BeginLoadChildren();
    try {
        ProcLevelChangedRecurse();
        LoadSQLTags(QString());
        if (IsFullDataMode())
            LoadEmbFiles(QString());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Failed to switch level: ") + QString::fromUtf8(e.what()), 1);
    }
    EndLoadChildren();
    if (main)
        main->EndUpdate();
}

TQozLevel *TQozFile::AddNewGlobalLevel(const QString &desc)
{
    TMainFile *main = Main();
    TDBQuery *q = Query();
    if (!main || !q)
        return nullptr;
    const qint64 lid = AddLevel(*q);
    if (lid < 1)
        return nullptr;
    if (!desc.isEmpty()) {
        Prepared(q, QStringLiteral("UPDATE levels SET ") + kDesc + QStringLiteral(" = :d WHERE lid = :lid"));
        q->SetParam(QStringLiteral("d"), Cut(desc, 125));
        q->SetParam(QStringLiteral("lid"), lid);
        q->ExecSQL();
        CommitIfActive(q);
    }
    auto level = std::make_unique<TQozLevel>(desc, QString(), int(lid), 0, this);
    // The plain pointer is taken before the level is handed over to the main file. The caller gets
    // it for use, not to delete it.
    TQozLevel *result = level.get();
    main->RegisterLevel(std::move(level));
    return result;
}

// Returns the id of the level, or 1 when there is no database or the insert fails. Callers cannot
// tell that 1 from a real level 1.
int TQozFile::AddGlobalLevel(const QString &name, const QString &abbr, quint16 hotkey)
{
    TMainFile *main = Main();
    TDBQuery *q = Query();
    if (!q)
        return 1;
    // A level of the same name is only linked to this file.
    bool existed = false;
    qint64 lid = 1;
    try {
        // Started explicitly, so that a failure in the middle can be rolled back as a whole.
        if (!q->Transaction()->Active())
            q->Transaction()->StartTransaction();
        lid = GetOrAddLevel(*q, name, hotkey, existed, ID());
        CommitIfActive(q);
    } catch (const std::exception &e) {
        if (q->Transaction()->Active())
            q->Transaction()->Rollback();
        LogMessage(QStringLiteral("AddGlobalLevel Error: %1").arg(QString::fromUtf8(e.what())), 1);
        return 1;
    }
    // A level that existed before is not registered a second time.
    if (lid > 1 && !existed && main)
        main->RegisterLevel(std::make_unique<TQozLevel>(name.trimmed(), abbr.left(16), int(lid), hotkey, this));
    return int(lid);
}

bool TQozFile::DeleteGlobalLevel(int lid)
{
    TDBQuery *q = Query();
    if (!q)
        return false;
    try {
        // Items edited at this level go to level 1 before the level is deleted, so that none
        // refers to a level that is gone.
        Prepared(q, QStringLiteral("UPDATE data SET editlid = 1, cm = 0 WHERE editlid = :lid"));
        q->SetParam(QStringLiteral("lid"), lid);
        q->ExecSQL();
    } catch (const std::exception &) {
        if (FileServices().ShowError)
            FileServices().ShowError(TranslateStr(825), TranslateStr(3385));
        return false;
    }
    try {
        Prepared(q, QStringLiteral("DELETE FROM levels WHERE lid = :lid"));
        q->SetParam(QStringLiteral("lid"), lid);
        q->ExecSQL();
        CommitIfActive(q);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("DeleteGlobalLevel Error: %1").arg(QString::fromUtf8(e.what())), 1);
        return false;
    }
    // The level leaves the main file only after the database has let go of it; both failures above
    // return earlier and keep it registered.
    if (TMainFile *main = Main())
        main->DropFileLevel(this, lid);
    return true;
}

// ---------------------------------------------------------------- passwords of databases

bool TQozFile::DBPasswordCallback(const QString &fileName, QString &pwd, int &result)
{
    // A file of the list that opened without a password before: random
    // bytes look like an encrypted database, and a password would not help.
    // A file the user opens himself is still asked for.
    if (fOpenedUnlocked && !AskForPassword) {
        LogMessage(QStringLiteral("The key of a database that needed no password is refused: ") + fileName, 1);
        // This code makes LoadSQLFile report the file as damaged or not a phrase database instead
        // of asking again.
        result = TAnyDBData::kNotAPhraseDatabase;
        return false;
    }
    // Set as soon as a password is needed, even if the dialog is then cancelled. The end of
    // LoadSQLFile uses it to tell whether the database opened without one.
    fPwdOnLoad = true;
    const auto &ask = FileServices().AskPassword;
    if (!ask)
        return false;
    // The dialog's own prompt names the file.
    TPasswordRequest req;
    req.FileDesc = fileName;
    req.CanSave = true;
    req.ShowNoPassword = true;
    switch (ask(req)) {
    case paOK:
        pwd = req.Password;
        // The password is remembered only if the user asked for it; otherwise it serves this one
        // opening.
        if (req.DoSave)
            fSavedLoadPwd = StoredPasswordForm(req.Password);
        return true;
    case paNoPassword:
        // LoadSQLFile answers code 9 with WM_FILEERROR, and GetDBVersion takes it as a failure. A
        // plain cancel leaves the code untouched.
        result = 9;
        return false;
    default:
        return false;
    }
}

// Opens the SQLite file on a connection of its own and leaves DBData alone. The password callback
// is shared, though, so asking here still sets fPwdOnLoad. Returns 0 when no version can be read.
int TQozFile::GetDBVersion(const QString &path)
{
    TAnyDBData db;
    const int r = db.OpenPhrasesDatabase(
        path, QString(), kPhrasesRole, false, dtSQLite, false, false,
        [this](const QString &f, QString &p, int &e) { return DBPasswordCallback(f, p, e); },
        Password(), QString(), QString(), true);
    // Codes 5 and 6, a client or a database that is outdated, are let through on purpose: the
    // connection stands and the version can still be read.
    if (!db.Database.Connected() || (r >= 1 && r <= 4) || r == 9)
        return 0;
    try {
        db.Query.Open(QStringLiteral("SELECT version FROM options"));
        const int v = db.Query.Eof() ? 0 : int(db.Query.AsInteger(0, 0));
        db.Query.Close();
        return v;
    } catch (const std::exception &) {
        return 0;
    }
}

// ---------------------------------------------------------------- the load

bool TQozFile::LoadSQLFile(bool unblockUI, const QString &location)
{
    // An empty location is the normal load from fSQLLocation. With a location given, the file is
    // filled from that database, while the stored location, the cache flag and the cache copy stay
    // out of it.
    const bool own = location.isEmpty();
    QString path = location;
    if (own) {
        path = fSQLLocation;
        SetCacheLoaded(false);
        LogMessage(QStringLiteral("Loading SQL file: ") + path, 0);
    }
    fSQLModified = false;
    ReleaseDatabase();
    bool result = false;
    // Every return after this point goes through here. If the file's own load failed and a cache
    // copy exists, the reason set before is replaced by brCacheCopyExists, on which
    // LoadDatabaseFile loads the copy.
    auto finish = [&]() {
        if (!result && own && QFileInfo::exists(CachePath()))
            SetBlockReason(brCacheCopyExists);
        LogMessage(QStringLiteral("SQL Load end"), 0);
        return result;
    };

    QString connection;
    int driver = 0;
    bool osAuth = false;
    ParseFlagIntPrefix(path, connection, driver, osAuth);
    // Checked before anything is cleared: without a driver no connection can be made, so the load
    // ends here and no reload timer is started.
    if (driver == dtMSSQL) {
        const QString odbc = FindODBCDriver({QStringLiteral("SQL Server Native Client"),
                                             QStringLiteral("ODBC Driver 17"),
                                             QStringLiteral("ODBC Driver 13"),
                                             QStringLiteral("FreeTDS")},
                                            QStringLiteral("SQL Server Native Client"));
        if (!ODBCDriverExists(odbc)) {
            SetBlockReason(brNoODBCDriver);
            SetLoading(true);
            SetLoading(false);
            return finish();
        }
    }

    TMainFile *main = Main();
    fCanWrite = true;
    SetBlockReason(brNone);
    fReadOnly = false;
    fPwdOnLoad = fPwdOnOpen = fPwdOnView = false;
    // The level shown stays across reloads while the database still has it.
    const int level = fCurLevel;
    Clear(true);
    // LoadSQLLevels later moves to another level if the database no longer has this one.
    fCurLevel = level;
    SetLoading(true);
    fRealLoading = true;

    DBData = std::make_unique<TAnyDBData>();
    BindDatabaseHandlers(true);
    DBData->Database.OnLost = nullptr; // bound once the database is open
    // A file opened on its own (outside the main file) works as its owner.
    const QString user = main            ? main->GetUserName()
                         : Permissions() ? Permissions()->Owner()
                                         : QString();
    const int open = DBData->OpenPhrasesDatabase(
        connection, user, kPhrasesRole, osAuth, driver, driver == dtSQLite, driver == dtSQLite,
        [this](const QString &f, QString &p, int &e) { return DBPasswordCallback(f, p, e); },
        Password(), QString(), QString(), false);
    fFileVersion = DBData->DBVersion;
    // Common state of a load that was refused: read-only, and not marked as modified.
    auto blocked = [&](int reason) {
        SetBlockReason(reason);
        fReadOnly = true;
        UpdateTreeNode();
        fModified = false;
    };
    if (open != 0) {
        LogMessage(QStringLiteral("Failed to open database: ") + DBData->LastDBError, 1);
        // Code 5 stands for a client that is too old and 6 for a database that is too old; every
        // other code is a plain failure.
        blocked(open == 5 ? brClientOutdated : open == 6 ? brDatabaseOutdated : brLoadFailed);
        if (open == 9)
            if (MainWindowChannel *w = FileServices().window)
                w->PostMessage(WM_FILEERROR, 0, qintptr(this));
        if (open == TAnyDBData::kNotAPhraseDatabase && FileServices().ShowError)
            FileServices().ShowError(
                TranslateStrOr(825, "Error"),
                TranslateStrOr(5100, "%1 is damaged or not a phrase database.")
                    .arg(QDir::toNativeSeparators(connection)));
        ReleaseDatabase();
        // Trying again only makes sense for a server that may come back, not for a local file or a
        // version that does not fit. The timer has to be started after ReleaseDatabase, which
        // stops it.
        if (open != 5 && open != 6 && driver != dtSQLite)
            StartReloadTimer();
        fRealLoading = false;
        SetLoading(false);
        return finish();
    }
    try {
        DBData->CheckStartDate();
    } catch (const std::exception &e) {
        const QString m = QString::fromUtf8(e.what());
        LogMessage(QStringLiteral("Database check failed: ") + m, 1);
        if (main)
            main->OnLog(m, -1);
        blocked(brDatabaseCheckFailed);
        fRealLoading = false;
        SetLoading(false);
        return finish();
    }

    fConnectionGUID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Binds both handlers again, now including OnLost, which was held back while the database was
    // being opened.
    BindDatabaseHandlers(true);
    if (main)
        main->BeginUpdate();
    // The rows of the file itself are found by this id, so it has to be set before LoadMainSQL.
    SetID(1);
    try {
        TDBQuery &q = DBData->Query;
        // The "*" entries stand for every user, domain and workgroup. All these ids go into the
        // rights conditions and the workgroup table, so they must be known before anything is read
        // with them.
        fAllUID = GetUserIdOrInsert(q, QStringLiteral("*"));
        fAllDID = GetDomainIdOrInsert(q, QStringLiteral("*"));
        fAllWID = GetWorkgroupIdOrInsert(q, QStringLiteral("*"));
        fUID = GetUserIdOrInsert(q, user);
        fLocalUID = fUID;
        // Without a directory sign-in, or when both names are the same but for case, one id is
        // enough and fLocalUID stays equal to fUID.
        if (DirectorySignIn *s = Services().signIn; s && s->IsAuthorized() && !s->UserName().isEmpty()) {
            const QString local = s->OperatingSystemUserName();
            if (!local.isEmpty() && local.compare(user, Qt::CaseInsensitive) != 0)
                fLocalUID = GetUserIdOrInsert(q, local);
        }
        fDID = GetDomainIdOrInsert(q, main ? main->GetWorkDomain() : QString());
        CommitIfActive(q);
        PrepareUserWorkgroups(true);
        QElapsedTimer timer;
        timer.start();
        LoadMainSQL();
        LoadSQLLevels();
        // Comes before LoadSQLChildren, so a wrong password ends the load with no phrases in the
        // tree. This exit has to undo BeginUpdate and the loading flags itself, since it bypasses
        // the common end.
        try {
            CheckDatabaseLoadPassword();
        } catch (const EQozPassError &) {
            if (main)
                main->OnLog(QStringLiteral("Wrong password: ") + GetCurrentFile(false), 35);
            SetBlockReason(brWrongPassword);
            fModified = false;
            if (main)
                main->EndUpdate();
            fRealLoading = false;
            SetLoading(false);
            return finish();
        }
        // Tags and permissions follow the tree because they belong to the items read here. The
        // condition 1=1 reads the permissions without a restriction.
        LoadSQLChildren(unblockUI);
        LoadAutotextOptionRows(this, Query());
        LoadSQLTags(QString());
        LoadSQLPermissions(QStringLiteral("1=1"));
        if (IsFullDataMode())
            LoadEmbFiles(QString());
        // Databases of the old schema keep global variables in rows, later
        // ones in a table of their own.
        if (SQLDBVersion() < 16000008) {
            LoadSQLVariables();
        } else {
            LoadTableVariables();
            // A SQLite database that could only be opened for reading makes the whole file
            // read-only.
            if (DBData->DBDriverType == dtSQLite && DBData->IsReadOnly)
                fReadOnly = true;
        }
        if (fPrivateFolders)
            ProcPrivateFolder();
        LogMessage(QStringLiteral("File loaded in %1 ms: %2").arg(timer.elapsed()).arg(path), 0);
        fLastChanged = QDateTime::currentDateTimeUtc();
        if (Description().isEmpty())
            SetDescription(DescriptionFromLocation());
        // Remembered for the next load: only a SQLite file that opened with no question asked and
        // no password stored or set counts. DBPasswordCallback then refuses a sudden request for a
        // key.
        fOpenedUnlocked = DBData->DBDriverType == dtSQLite && !fPwdOnLoad && fSavedLoadPwd.isEmpty() &&
                          Password().isEmpty();
        result = true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Failed to load SQL file: %1").arg(QString::fromUtf8(e.what())), 1);
        SetBlockReason(brLoadFailed);
        fModified = false;
    }
    if (main)
        main->EndUpdate();
    fRealLoading = false;
    SetLoading(false);
    // Fired last and only on success, so that handlers find the file complete and no longer marked
    // as loading.
    if (result && main)
        Fire(main->Events.OnDataUpdated, this);
    return finish();
}

} // namespace bvx
