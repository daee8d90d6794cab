// Synchronisation of a local phrase database through a shared folder. Every
// participant keeps its own database; a run exchanges change files (encrypted
// SQLite files with the changes schema) through the folder, and the main user
// merges them into the hub, a whole copy of the database that a newly joining
// participant starts from. The newer modification time of a node wins.

#include "phrasefiles/cloud_sync.h"

#include "database/any_db_data.h"
#include "database/db_settings.h"
#include "database/row_helpers.h"
#include "database/sqlite_keys.h"
#include "foundation/durable_save.h"
#include "foundation/system_users.h"
#include "foundation/system_versions.h"
#include "phrasedata/sql_rows.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace bvx
{

using sqlrows::Cut;

namespace
{

const QString kChangeExt = QStringLiteral(".qozdbupd");
const QString kUserExt = QStringLiteral(".usr");
// A change file being written: matches no participant's list of change files.
const QString kChangePartExt = QStringLiteral(".part");

QDateTime NoDate()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc());
}

void Exec(TDBQuery &q, const QString &sql, const QHash<QString, QVariant> &params = {})
{
    q.ClearParams();
    for (auto it = params.begin(); it != params.end(); ++it)
        q.SetParam(it.key(), it.value());
    q.ExecSQL(sql);
}

QVariant One(TDBQuery &q, const QString &sql, const QHash<QString, QVariant> &params = {})
{
    q.ClearParams();
    for (auto it = params.begin(); it != params.end(); ++it)
        q.SetParam(it.key(), it.value());
    q.Open(sql);
    const QVariant v = q.Field(0);
    q.Close();
    return v;
}

qint64 OneInt(TDBQuery &q, const QString &sql, const QHash<QString, QVariant> &params = {})
{
    const QVariant v = One(q, sql, params);
    return v.isNull() ? 0 : v.toLongLong();
}

// Attaches a database file of the folder under Alias with Key. The cipher
// settings of the program's files (those every connection of the program
// sets for itself) are the defaults an attached file is read with.
void Attach(TDBQuery &q, const QString &Path, const QString &Alias, const QString &Key)
{
    CommitIfActive(q);
    Exec(q, QStringLiteral(
                "PRAGMA cipher_default_kdf_iter = 64000; PRAGMA cipher_default_page_size = 4096"));
    Exec(q, QStringLiteral("ATTACH DATABASE :f AS %1 KEY :k").arg(Alias),
         {{QStringLiteral("f"), Path}, {QStringLiteral("k"), QString::fromUtf8(SQLiteCipherKey(Key.toUtf8()))}});
}

void Detach(TDBQuery &q, const QString &Alias)
{
    try {
        CommitIfActive(q);
        Exec(q, QStringLiteral("DETACH DATABASE ") + Alias);
    } catch (const std::exception &) {
    }
}

// Work tables of a run live in the connection's temporary schema, never in
// the database file (nor so in a hub made from it).
void CreateImportedChanges(TDBQuery &q)
{
    Exec(q, QStringLiteral("DROP TABLE IF EXISTS temp.importedchanges; "
                           "CREATE TEMP TABLE importedchanges (id TEXT PRIMARY KEY)"));
}

void DropRunTables(TDBQuery &q)
{
    Exec(q, QStringLiteral("DROP TABLE IF EXISTS temp.importedchanges; "
                           "DROP TABLE IF EXISTS temp.exfiles; DROP TABLE IF EXISTS temp.exids"));
}

// Deletions stay known after they went out: a change file made before a
// deletion may still reach this database (or the hub) in a later run, and
// must not bring the deleted node back. One row per deleted node, kept in the
// database only (change files never carry it).
void EnsureSyncTombstones(TDBQuery &q)
{
    Exec(q, QStringLiteral("CREATE TABLE IF NOT EXISTS synctombstones (id TEXT PRIMARY KEY, "
                           "deldate DATETIME)"));
}

// The table must be there (EnsureSyncTombstones).
void KeepTombstones(TDBQuery &q, const QString &Source)
{
    Exec(q, QStringLiteral("INSERT OR REPLACE INTO synctombstones (id, deldate) SELECT s.id, "
                           "MAX(s.deldate, COALESCE(t.deldate, s.deldate)) FROM (SELECT id, "
                           "MAX(deldate) AS deldate FROM %1 GROUP BY id) s LEFT JOIN "
                           "synctombstones t ON t.id = s.id")
                .arg(Source));
}

// After the deletions went out in a change file.
void CleanUpSync(TDBQuery &q)
{
    EnsureSyncTombstones(q);
    KeepTombstones(q, QStringLiteral("deleteditems"));
    Exec(q, QStringLiteral("DELETE FROM deleteditems"));
    DropRunTables(q);
}

QStringList Columns(TDBQuery &q, const QString &Schema, const QString &Table)
{
    QStringList out;
    q.ClearParams();
    q.Open(QStringLiteral("PRAGMA %1.table_info(%2)").arg(Schema, Table));
    for (; !q.Eof(); q.Next())
        out << q.FieldByName(QStringLiteral("name")).toString();
    q.Close();
    return out;
}

// The columns both databases have, quoted, without Skip.
QStringList CommonColumns(TDBQuery &q, const QString &Table, const QStringList &Skip = {})
{
    const QStringList local = Columns(q, QStringLiteral("main"), Table);
    QStringList out;
    for (const QString &c : Columns(q, QStringLiteral("impdb"), Table))
        if (local.contains(c) && !Skip.contains(c))
            out << u'"' + c + u'"';
    return out;
}

// The local id of a user (workgroup, domain) of the change file by its value.
QString Mapped(const QString &Table, const QString &Key, const QString &Expr)
{
    return QStringLiteral(
               "(SELECT l.%2 FROM impdb.%1 x JOIN %1 l ON l.\"value\" = x.\"value\" WHERE "
               "x.%2 = %3)")
        .arg(Table, Key, Expr);
}

} // namespace

QString SyncUserFileName(const QString &DBName, const QString &UUID, int Number)
{
    // Joined, not formatted: a database name may hold "%1".
    return DBName + u'_' + UUID + u'_' + QString::number(Number) + kUserExt;
}

QString SyncUsersDBName(const QString &DBName)
{
    return DBName + QStringLiteral("_users.db");
}

QString SyncChangeFileName(const QString &DBName, const QString &UUID, qint64 Number)
{
    return DBName + u'_' + UUID + u'_' + QString::number(Number) + kChangeExt;
}

bool ParseSyncFileName(const QString &DBName, const QString &FileName, QString &AUUID)
{
    const QString prefix = DBName + u'_';
    if (!FileName.startsWith(prefix, Qt::CaseInsensitive) || FileName.size() <= DBName.size() + 10)
        return false;
    AUUID = FileName.mid(prefix.size(), 8);
    return true;
}

QString SyncUserFileText(const QString &Identity, int AppVersion)
{
    // Joined, not formatted: the identity (computer and user name) may hold "%1".
    const QString nl = QStringLiteral("\r\n");
    return QString::number(kSyncUserFileVersion) + nl + Identity + nl + QString::number(AppVersion) +
           nl + QStringLiteral("Linux") + nl + QString::number(kSyncDBVersion) + nl;
}

bool ReadSyncUsrData(const QString &UsrFilePath, TSyncUserData &AUserRec)
{
    QFile f(UsrFilePath);
    if (!f.open(QIODevice::ReadOnly))
        return true;
    ReadSyncUsrText(f.read(kSyncUserFileMaxBytes), AUserRec);
    return true;
}

void ReadSyncUsrText(const QByteArray &Bytes, TSyncUserData &AUserRec)
{
    const QStringList lines = QString::fromUtf8(Bytes).split(QStringLiteral("\r\n"));
    if (lines.size() > 1)
        AUserRec.User = lines[1];
    if (lines.size() > 2)
        AUserRec.AppVersion = lines[2].toInt();
    if (lines.size() > 3)
        AUserRec.OS = lines[3] == QLatin1String("Win") ? 0 : 1;
    if (lines.size() > 4)
        AUserRec.DBVersion = lines[4].toInt();
}

bool IsSyncParticipantId(const QString &UUID)
{
    if (UUID.size() != 8)
        return false;
    return std::all_of(UUID.begin(), UUID.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

QStringList ListSyncChangeFiles(const QString &SyncFolder, const QString &DBName,
                                QStringList *Skipped)
{
    struct TEntry {
        QString Name;
        QDateTime Time;
    };
    std::vector<TEntry> entries;
    const QString users = SyncUsersDBName(DBName);
    for (const QFileInfo &fi :
         QDir(SyncFolder).entryInfoList({u'*' + kChangeExt}, QDir::Files | QDir::Hidden)) {
        QString uuid;
        if (fi.fileName().compare(users, Qt::CaseInsensitive) == 0 ||
            !ParseSyncFileName(DBName, fi.fileName(), uuid))
            continue;
        if (!IsSyncParticipantId(uuid)) {
            if (Skipped)
                *Skipped << fi.fileName();
            continue;
        }
        entries.push_back({fi.fileName(), fi.lastModified()});
    }
    std::sort(entries.begin(), entries.end(), [](const TEntry &a, const TEntry &b) {
        if (a.Time != b.Time)
            return a.Time < b.Time;
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    QStringList out;
    for (const TEntry &e : entries)
        out << e.Name;
    return out;
}

// ---------------------------------------------------------------- the file's side

void TQozFile::SetSyncPath(const QString &Value)
{
    if (Value == fSyncPath)
        return;
    fSyncPath = Value;
    fModified = true;
    if (TMainFile *main = Main())
        main->SetModified(true);
}

QString TQozFile::ClientIdentity()
{
    const TMainFile *main = Main();
    return GetComputerNameStr() + u'\\' + (main ? main->GetUserName() : QString());
}

int TQozFile::ClientVersionNumber()
{
    return ProgramVersionNumber();
}

bool TQozFile::HasSyncLog()
{
    TDBQuery *q = Query();
    if (!q)
        return false;
    try {
        return OneInt(*q, QStringLiteral("SELECT COUNT(*) FROM synclog")) > 0;
    } catch (const std::exception &) {
        return false;
    }
}

void TQozFile::WriteSyncUsrData(const QString &UsrFilePath)
{
    // Written whole or not at all: a run reads the file only when it is
    // missing, so one cut short would stand for this participant for good.
    TDurableSaveFile f(UsrFilePath);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(f.errorString().toStdString());
    const QString text = SyncUserFileText(ClientIdentity(), ClientVersionNumber());
    if (f.write(text.toUtf8()) < 0 || !f.Commit())
        throw std::runtime_error(f.errorString().toStdString());
}

bool TQozFile::ExportSyncChanges(TDBQuery &q, const QString &DBName, const QString &SyncFolder,
                                 QString &OutFile, bool WriteLog, const QDateTime &SyncDate,
                                 const QDateTime &Since, const QString &SyncUUID)
{
    OutFile.clear();
    const QHash<QString, QVariant> dates{{QStringLiteral("since"), Since},
                                         {QStringLiteral("sd"), SyncDate}};
    const bool hasChanges =
        !One(q,
             QStringLiteral(
                 "SELECT 1 FROM data WHERE moddate >= :since AND id NOT IN (SELECT id FROM "
                 "temp.importedchanges) UNION SELECT 1 FROM userstats WHERE synccount > 0 UNION "
                 "SELECT 1 FROM deleteditems UNION SELECT 1 FROM syncedchanges WHERE syncdate = "
                 ":sd"),
             dates)
             .isNull();
    if (!hasChanges)
        return false;
    do {
        ++fCHID;
        OutFile = QDir(SyncFolder).filePath(SyncChangeFileName(DBName, SyncUUID, fCHID));
    } while (QFileInfo::exists(OutFile));
    LogMessage(QStringLiteral("Creating changes: %1").arg(OutFile), 0);
    // The file is filled under a name no participant lists and shows up
    // under its own name only when complete. Nothing of this database is
    // marked as sent before that: a file that cannot be made fails the run
    // and its changes wait for the next one.
    const QString partFile = OutFile + kChangePartExt;
    const QString failed = QStringLiteral("Failed to create changes: ") + OutFile;
    auto fail = [&]() {
        QFile::remove(partFile);
        LogMessage(failed, 1);
        throw std::runtime_error(failed.toStdString());
    };
    if (QFileInfo::exists(partFile) && !QFile::remove(partFile))
        fail();
    bool created = false;
    {
        TAnyDBData changes;
        created =
            changes.OpenChangesDatabase(partFile, Password(), QStringLiteral("CreateUTF8")) == 0;
        changes.Database.Close();
    }
    if (!created)
        fail();
    {
        try {
            Attach(q, partFile, QStringLiteral("expdb"), DBKeyPrefix() + Password());
        } catch (const std::exception &) {
            fail();
        }
        try {
            QString fileRow;
            if (PassEnabled())
                fileRow = QStringLiteral("(id = :fid) OR ");
            const QString sel =
                QStringLiteral(
                    "SELECT id FROM data WHERE %1 ((moddate >= :since) AND (id NOT IN (SELECT id "
                    "FROM temp.importedchanges)))")
                    .arg(fileRow);
            QHash<QString, QVariant> p = dates;
            p.insert(QStringLiteral("fid"), IDStr());
            Exec(q, QStringLiteral("DROP TABLE IF EXISTS temp.exids; CREATE TEMP TABLE exids (id "
                                   "TEXT PRIMARY KEY)"));
            Exec(q, QStringLiteral("INSERT INTO temp.exids ") + sel, p);
            Exec(q, QStringLiteral(
                        "INSERT INTO expdb.users SELECT * FROM users; "
                        "INSERT INTO expdb.workgroups SELECT * FROM workgroups; "
                        "INSERT INTO expdb.domains SELECT * FROM domains; "
                        "INSERT INTO expdb.levels SELECT * FROM levels; "
                        "INSERT INTO expdb.data (id, pid, owner, lastmoduser, color, icon, "
                        "createdate, moddate, pos, "
                        "datatype, \"desc\", atexttype, allowedapps, declinedapps, timingtype, "
                        "timinginterval, tag, "
                        "comment, pastetarget, pasteparams, hint, \"trigger\") SELECT id, pid, "
                        "owner, lastmoduser, "
                        "color, icon, createdate, moddate, pos, datatype, \"desc\", atexttype, "
                        "allowedapps, "
                        "declinedapps, timingtype, timinginterval, tag, comment, pastetarget, "
                        "pasteparams, hint, "
                        "\"trigger\" FROM data WHERE id IN (SELECT id FROM temp.exids); "
                        "INSERT INTO expdb.datalevels SELECT * FROM datalevels WHERE id IN (SELECT "
                        "id FROM temp.exids); "
                        "INSERT INTO expdb.folders SELECT * FROM folders WHERE id IN (SELECT id "
                        "FROM temp.exids); "
                        "INSERT INTO expdb.files SELECT * FROM files WHERE id IN (SELECT id FROM "
                        "temp.exids); "
                        "INSERT INTO expdb.phrases SELECT * FROM phrases WHERE id IN (SELECT id "
                        "FROM temp.exids); "
                        "INSERT INTO expdb.vars SELECT * FROM vars WHERE id IN (SELECT id FROM "
                        "temp.exids); "
                        "INSERT INTO expdb.floats SELECT * FROM floats WHERE id IN (SELECT id FROM "
                        "temp.exids); "
                        "INSERT INTO expdb.datausers SELECT * FROM datausers WHERE id IN (SELECT "
                        "id FROM temp.exids); "
                        "INSERT INTO expdb.dataworkgroups SELECT * FROM dataworkgroups WHERE id IN "
                        "(SELECT id FROM temp.exids); "
                        "INSERT INTO expdb.datadomains SELECT * FROM datadomains WHERE id IN "
                        "(SELECT id FROM temp.exids); "
                        "INSERT INTO expdb.embfiles SELECT * FROM embfiles WHERE id IN (SELECT id "
                        "FROM temp.exids); "
                        "INSERT INTO expdb.datatags SELECT * FROM datatags WHERE id IN (SELECT id "
                        "FROM temp.exids); "
                        "INSERT INTO expdb.tags SELECT * FROM tags WHERE tid IN (SELECT tid FROM "
                        "datatags WHERE id IN "
                        "(SELECT id FROM temp.exids)); "
                        "INSERT INTO expdb.taglevels SELECT * FROM taglevels WHERE tid IN (SELECT "
                        "tid FROM datatags "
                        "WHERE id IN (SELECT id FROM temp.exids)); "
                        "INSERT INTO expdb.userstats SELECT * FROM userstats WHERE synccount > 0; "
                        "INSERT INTO expdb.deleteditems SELECT * FROM deleteditems"));
            Exec(q,
                 QStringLiteral("INSERT INTO expdb.syncedchanges SELECT * FROM syncedchanges WHERE "
                                "uuid = :u AND "
                                "syncdate = :sd"),
                 {{QStringLiteral("u"), SyncUUID}, {QStringLiteral("sd"), SyncDate}});
        } catch (const std::exception &) {
            Detach(q, QStringLiteral("expdb"));
            fail();
        }
        Detach(q, QStringLiteral("expdb"));
        if (!QFile::rename(partFile, OutFile))
            fail();
        try {
            Exec(q, QStringLiteral("UPDATE userstats SET synccount = 0"));
            if (WriteLog) {
                QString trashID;
                for (TCustomQozData *d = FirstChild(); d; d = d->NextData())
                    if (d->IsFolder() && d->IsTrashFolder())
                        trashID = d->IDStr();
                const QHash<QString, QVariant> log{
                    {QStringLiteral("fn"), Cut(QFileInfo(OutFile).fileName(), 255)},
                    {QStringLiteral("u"), SyncUUID},
                    {QStringLiteral("un"), Cut(ClientIdentity(), 125)},
                    {QStringLiteral("since"), Since},
                    {QStringLiteral("sd"), SyncDate},
                    {QStringLiteral("trash"), trashID}};
                Exec(q,
                     QStringLiteral("INSERT INTO synclog (act, id, \"desc\", datatype, filename, "
                                    "uuid, uname, syncdate) "
                                    "SELECT CASE WHEN pid = :trash THEN 4 WHEN createdate >= "
                                    ":since THEN 0 ELSE 1 END, "
                                    "id, \"desc\", datatype, :fn, :u, :un, :sd FROM data WHERE "
                                    "id IN (SELECT id FROM temp.exids)"),
                     log);
                Exec(q,
                     QStringLiteral("INSERT INTO synclog (act, id, \"desc\", datatype, filename, "
                                    "uuid, uname, syncdate) "
                                    "SELECT 2, id, \"desc\", datatype, :fn, :u, :un, :sd FROM "
                                    "deleteditems"),
                     log);
            }
            Exec(q, QStringLiteral("DROP TABLE IF EXISTS temp.exids"));
        } catch (...) {
            Exec(q, QStringLiteral("DROP TABLE IF EXISTS temp.exids"));
            throw;
        }
    }
    Exec(
        q,
        QStringLiteral("INSERT INTO syncedchanges (filename, uuid, syncdate) VALUES(:fn, :u, :sd)"),
        {{QStringLiteral("fn"), Cut(QFileInfo(OutFile).fileName().toLower(), 255)},
         {QStringLiteral("u"), SyncUUID},
         {QStringLiteral("sd"), SyncDate}});
    return true;
}

bool TQozFile::ImportSyncChanges(TDBQuery &q, const QString &FileName, const QString &SyncFolder,
                                 bool CopySynced, bool RecordApplied, bool &ImportError,
                                 int &Version, const QDateTime &SyncDate, const QString &WriterName,
                                 const QString &Writer, const QString &SyncUUID)
{
    bool result = false;
    ImportError = false;
    Version = 0;
    LogMessage(QStringLiteral("Processing changes: %1").arg(FileName), 0);
    try {
        Attach(q, QDir(SyncFolder).filePath(FileName), QStringLiteral("impdb"),
               DBKeyPrefix() + Password());
    } catch (const std::exception &e) {
        ImportError = true;
        LogMessage(QStringLiteral("Error syncing changes: %1").arg(QString::fromUtf8(e.what())), 1);
        return false;
    }
    try {
        Version = int(OneInt(q, QStringLiteral("SELECT version FROM impdb.options")));
        if (Version >= kSyncNewerDBVersion) {
            ImportError = true;
            Detach(q, QStringLiteral("impdb"));
            return false;
        }
        // A change file protected by another password is not taken.
        auto filePassword = [&](const QString &schema) {
            q.ClearParams();
            q.Open(QStringLiteral("SELECT password, passcheck FROM %1.files LIMIT 1").arg(schema));
            const QString pwd = (q.AsInteger(1, 0) & 6) != 0 ? q.AsString(0) : QString();
            q.Close();
            return pwd;
        };
        const bool incomingHasFileRow =
            OneInt(q, QStringLiteral("SELECT COUNT(*) FROM impdb.files")) > 0;
        if (incomingHasFileRow &&
            filePassword(QStringLiteral("impdb")) != filePassword(QStringLiteral("main"))) {
            ImportError = true;
            LogMessage(QStringLiteral("Changes of another password not applied: %1").arg(FileName),
                       1);
            Detach(q, QStringLiteral("impdb"));
            return false;
        }
        CommitIfActive(q);
        // The conflict rule: an incoming node is taken when it is not here and
        // was not deleted here at or after its change, or when the copy here
        // is older. Its parent must be here or come along; an owner it names
        // must be known to the change file (nodes without owner are taken).
        // A deletion already sent counts as one made here.
        EnsureSyncTombstones(q);
        Exec(q, QStringLiteral("DROP TABLE IF EXISTS temp.uniqids; CREATE TEMP TABLE uniqids (id "
                               "TEXT PRIMARY KEY); "
                               "INSERT INTO temp.uniqids SELECT d.id FROM impdb.data d LEFT OUTER "
                               "JOIN data ON (data.id = d.id) "
                               "LEFT OUTER JOIN deleteditems ON (deleteditems.id = d.id) "
                               "LEFT OUTER JOIN synctombstones ON (synctombstones.id = d.id) WHERE "
                               "(((data.moddate IS NULL) AND (deleteditems.deldate IS NULL OR "
                               "deleteditems.deldate < d.moddate) AND (synctombstones.deldate IS "
                               "NULL OR synctombstones.deldate < d.moddate)) "
                               "OR data.moddate < d.moddate) AND (d.pid IS NULL OR d.pid IN "
                               "(SELECT id FROM data) OR d.pid IN "
                               "(SELECT id FROM impdb.data)) AND (d.owner IS NULL OR d.owner IN "
                               "(SELECT uid FROM impdb.users))"));
        const qint64 taken = OneInt(q, QStringLiteral("SELECT COUNT(*) FROM temp.uniqids"));
        Exec(q, QStringLiteral(
                    "INSERT OR IGNORE INTO temp.importedchanges SELECT id FROM temp.uniqids"));
        result = taken > 0;

        const bool hasLog =
            !Columns(q, QStringLiteral("main"), QStringLiteral("synclog")).isEmpty();
        const qint64 logStart = hasLog && !Writer.isEmpty()
                                    ? OneInt(q, QStringLiteral("SELECT MAX(rowid) FROM synclog"))
                                    : 0;
        const QHash<QString, QVariant> log{{QStringLiteral("fn"), Cut(FileName, 255)},
                                           {QStringLiteral("w"), Writer},
                                           {QStringLiteral("wn"), Cut(WriterName, 125)},
                                           {QStringLiteral("sd"), SyncDate}};
        if (hasLog && !Writer.isEmpty()) {
            QString trashID;
            for (TCustomQozData *d = FirstChild(); d; d = d->NextData())
                if (d->IsFolder() && d->IsTrashFolder())
                    trashID = d->IDStr();
            QHash<QString, QVariant> p = log;
            p.insert(QStringLiteral("trash"), trashID);
            Exec(q,
                 QStringLiteral("INSERT INTO synclog (act, id, \"desc\", datatype, filename, uuid, "
                                "uname, syncdate) "
                                "SELECT CASE WHEN l.id IS NULL THEN 0 WHEN l.pid IS NOT d.pid THEN "
                                "(CASE WHEN d.pid = "
                                ":trash THEN 4 ELSE 3 END) ELSE 1 END, d.id, d.\"desc\", "
                                "d.datatype, :fn, :w, :wn, :sd "
                                "FROM temp.uniqids u JOIN impdb.data d ON d.id = u.id LEFT JOIN "
                                "data l ON l.id = d.id"),
                 p);
        }

        // Identity tables by value: every name becomes known here.
        Exec(q, QStringLiteral("INSERT OR IGNORE INTO levels SELECT * FROM impdb.levels; "
                               "INSERT INTO users (\"value\") SELECT \"value\" FROM impdb.users "
                               "WHERE \"value\" NOT IN "
                               "(SELECT \"value\" FROM users); "
                               "INSERT INTO workgroups (\"value\") SELECT \"value\" FROM "
                               "impdb.workgroups WHERE \"value\" NOT IN "
                               "(SELECT \"value\" FROM workgroups); "
                               "INSERT INTO domains (\"value\") SELECT \"value\" FROM "
                               "impdb.domains WHERE \"value\" NOT IN "
                               "(SELECT \"value\" FROM domains); "
                               "INSERT INTO tags (name) SELECT name FROM impdb.tags WHERE name NOT "
                               "IN (SELECT name FROM tags)"));
        Exec(q,
             QStringLiteral("DELETE FROM embfiles WHERE id IN (SELECT id FROM temp.uniqids); "
                            "DELETE FROM datatags WHERE id IN (SELECT id FROM temp.uniqids); "
                            "DELETE FROM floats WHERE id IN (SELECT id FROM temp.uniqids); "
                            "DELETE FROM datausers WHERE id IN (SELECT id FROM temp.uniqids); "
                            "DELETE FROM dataworkgroups WHERE id IN (SELECT id FROM temp.uniqids); "
                            "DELETE FROM datadomains WHERE id IN (SELECT id FROM temp.uniqids)"));

        // Node rows: owner and last modifier by user name; new nodes first
        // (with their new parents in one statement), then the changed ones.
        const QString owner =
            Mapped(QStringLiteral("users"), QStringLiteral("uid"), QStringLiteral("d.owner"));
        const QString modUser =
            Mapped(QStringLiteral("users"), QStringLiteral("uid"), QStringLiteral("d.lastmoduser"));
        QStringList dataCols = CommonColumns(
            q, QStringLiteral("data"), {QStringLiteral("owner"), QStringLiteral("lastmoduser")});
        QStringList selCols;
        for (const QString &c : dataCols)
            selCols << QStringLiteral("d.") + c;
        Exec(q, QStringLiteral(
                    "INSERT INTO data (%1, owner, lastmoduser) SELECT %2, %3, %4 FROM impdb.data d "
                    "WHERE d.id "
                    "IN (SELECT id FROM temp.uniqids) AND d.id NOT IN (SELECT id FROM data)")
                    .arg(dataCols.join(u','), selCols.join(u','), owner, modUser));
        dataCols.removeAll(QStringLiteral("\"id\""));
        selCols.removeAll(QStringLiteral("d.\"id\""));
        {
            QStringList sets;
            for (qsizetype i = 0; i < dataCols.size(); ++i)
                sets << QStringLiteral("%1 = (SELECT %2 FROM impdb.data d WHERE d.id = data.id)")
                            .arg(dataCols[i], selCols[i]);
            sets << QStringLiteral("owner = (SELECT %1 FROM impdb.data d WHERE d.id = data.id)")
                        .arg(owner);
            sets << QStringLiteral(
                        "lastmoduser = (SELECT %1 FROM impdb.data d WHERE d.id = data.id)")
                        .arg(modUser);
            Exec(q, QStringLiteral("UPDATE data SET %1 WHERE id IN (SELECT id FROM temp.uniqids)")
                        .arg(sets.join(u',')));
        }

        // Rows that belong to the taken nodes.
        for (const QString &table : {QStringLiteral("datalevels"), QStringLiteral("phrases"),
                                     QStringLiteral("vars"), QStringLiteral("folders")}) {
            const QStringList cols = CommonColumns(q, table);
            Exec(q, QStringLiteral("INSERT OR REPLACE INTO %1 (%2) SELECT %2 FROM impdb.%1 WHERE "
                                   "id IN (SELECT id FROM "
                                   "temp.uniqids)")
                        .arg(table, cols.join(u',')));
        }
        {
            // The file row keeps this participant's own columns.
            const QStringList cols{QStringLiteral("popupvis"),   QStringLiteral("active"),
                                   QStringLiteral("info"),       QStringLiteral("ltextadd"),
                                   QStringLiteral("rtextadd"),   QStringLiteral("sortfield"),
                                   QStringLiteral("sortdir"),    QStringLiteral("sortmode"),
                                   QStringLiteral("sortfield2"), QStringLiteral("sortdir2"),
                                   QStringLiteral("password"),   QStringLiteral("passcheck"),
                                   QStringLiteral("filetype"),   QStringLiteral("doudp")};
            QStringList sel;
            for (const QString &c : cols)
                sel << QStringLiteral("f.") + c;
            QStringList sets;
            for (const QString &c : cols)
                sets << QStringLiteral(
                            "%1 = (SELECT f.%1 FROM impdb.files f WHERE f.id = files.id)")
                            .arg(c);
            Exec(q, QStringLiteral("UPDATE files SET %1 WHERE id IN (SELECT id FROM temp.uniqids) "
                                   "AND id IN (SELECT id "
                                   "FROM impdb.files)")
                        .arg(sets.join(u',')));
            Exec(q, QStringLiteral("INSERT INTO files (id, %1) SELECT f.id, %2 FROM impdb.files f "
                                   "WHERE f.id IN (SELECT "
                                   "id FROM temp.uniqids) AND f.id NOT IN (SELECT id FROM files)")
                        .arg(cols.join(u','), sel.join(u',')));
        }
        {
            const QStringList cols =
                CommonColumns(q, QStringLiteral("embfiles"), {QStringLiteral("fid")});
            Exec(q, QStringLiteral("INSERT INTO embfiles (%1) SELECT %1 FROM impdb.embfiles WHERE "
                                   "id IN (SELECT id FROM "
                                   "temp.uniqids)")
                        .arg(cols.join(u',')));
        }
        Exec(q,
             QStringLiteral("INSERT INTO datausers (id, uid, rights) SELECT x.id, %1, x.rights "
                            "FROM impdb.datausers x "
                            "WHERE x.id IN (SELECT id FROM temp.uniqids) AND %1 IS NOT NULL")
                 .arg(Mapped(QStringLiteral("users"), QStringLiteral("uid"),
                             QStringLiteral("x.uid"))),
             {});
        Exec(q, QStringLiteral("INSERT INTO datatags (id, tid) SELECT x.id, (SELECT l.tid FROM "
                               "impdb.tags t JOIN tags l ON "
                               "l.name = t.name WHERE t.tid = x.tid) FROM impdb.datatags x WHERE "
                               "x.id IN (SELECT id FROM "
                               "temp.uniqids)"));

        // Deletions win only over a copy changed before them.
        if (hasLog && !Writer.isEmpty())
            Exec(q,
                 QStringLiteral("INSERT INTO synclog (act, id, \"desc\", datatype, filename, uuid, "
                                "uname, syncdate) "
                                "SELECT 2, d.id, d.\"desc\", d.datatype, :fn, :w, :wn, :sd FROM "
                                "data d WHERE d.id IN "
                                "(SELECT id FROM impdb.deleteditems)"),
                 log);
        const qint64 deletions =
            OneInt(q, QStringLiteral("SELECT COUNT(*) FROM impdb.deleteditems"));
        if (deletions > 0) {
            LogMessage(QStringLiteral("Processing deleted items: %1").arg(deletions), 0);
            KeepTombstones(q, QStringLiteral("impdb.deleteditems"));
            CommitIfActive(q);
            if (DeleteDataItems(q, QString(), 2, logStart, dtSQLite) != 0)
                throw std::runtime_error("the deleted items were not removed");
            result = true;
        }

        // Usage counts add up per node and user name.
        const QString statUser =
            Mapped(QStringLiteral("users"), QStringLiteral("uid"), QStringLiteral("s.uid"));
        const QString incoming =
            QStringLiteral("(SELECT s.%2 FROM impdb.userstats s WHERE s.id = userstats.id AND %1 = "
                           "userstats.uid)")
                .arg(statUser);
        Exec(q, QStringLiteral("UPDATE userstats SET count = count + %1, lastexec = MAX(lastexec, "
                               "%2) WHERE %1 IS NOT NULL")
                    .arg(incoming.arg(QStringLiteral("synccount")),
                         incoming.arg(QStringLiteral("lastexec"))));
        Exec(q,
             QStringLiteral(
                 "INSERT INTO userstats (id, uid, count, synccount, lastexec) SELECT s.id, %1, "
                 "s.synccount, "
                 "0, s.lastexec FROM impdb.userstats s WHERE s.id IN (SELECT id FROM data) AND %1 "
                 "IS NOT "
                 "NULL AND NOT EXISTS (SELECT 1 FROM userstats l WHERE l.id = s.id AND l.uid = %1)")
                 .arg(statUser));
        if (OneInt(q,
                   QStringLiteral("SELECT COUNT(*) FROM impdb.userstats s WHERE %1 = :uid")
                       .arg(statUser),
                   {{QStringLiteral("uid"), fUID}}) > 0)
            result = true;

        if (CopySynced)
            Exec(q, QStringLiteral("INSERT INTO syncedchanges SELECT * FROM impdb.syncedchanges"));
        if (RecordApplied)
            Exec(q,
                 QStringLiteral(
                     "INSERT INTO syncedchanges (filename, uuid, syncdate) VALUES(:fn, :u, :sd)"),
                 {{QStringLiteral("fn"), Cut(FileName.toLower(), 255)},
                  {QStringLiteral("u"), SyncUUID},
                  {QStringLiteral("sd"), SyncDate}});
        Exec(q, QStringLiteral("DROP TABLE IF EXISTS temp.uniqids"));
    } catch (const std::exception &e) {
        ImportError = true;
        LogMessage(QStringLiteral("Error syncing changes: %1").arg(QString::fromUtf8(e.what())), 1);
        try {
            Exec(q, QStringLiteral("DROP TABLE IF EXISTS temp.uniqids"));
        } catch (const std::exception &) {
        }
    }
    Detach(q, QStringLiteral("impdb"));
    return result;
}

// ---------------------------------------------------------------- a run

bool TQozFile::SyncWithCloudDB(bool SyncConnect, bool FullReSync, int &ErrorCount, QString &ErrStr,
                               int &ErrVer, bool &HasOutdatedClients)
{
    ErrorCount = 0;
    ErrStr.clear();
    ErrVer = 0;
    HasOutdatedClients = false;
    if (fSyncPath.isEmpty() || !DBData || !Query())
        return false;
    const QFileInfo hub(fSyncPath);
    const QString folder = hub.absolutePath();
    const QString hubName = hub.fileName();
    const QString dbName = hub.completeBaseName();
    const QString usersPath = QDir(folder).filePath(SyncUsersDBName(dbName));
    bool isError = false;
    auto addError = [&](const QString &m) {
        ++ErrorCount;
        if (!m.isEmpty())
            ErrStr += (ErrStr.isEmpty() ? QString() : QStringLiteral("\r")) + m;
        isError = true;
    };
    if (!QDir().mkpath(folder)) {
        addError(QStringLiteral("Failed to create directory: ") + folder);
        return false;
    }
    fNewSyncConnect = false;
    const QString uuid = GetFileGUID();
    LogMessage(QStringLiteral("Sync start"), 0);
    // What the trees hold goes into the database before anything is sent.
    if (fModified && !fSaving && !fLoading)
        SaveFile();
    CommitIfActive(*Query());
    bool changed = false;

    // The users step: who takes part, and whether this participant is the
    // main user who keeps the users database and the hub.
    QHash<QString, TSyncUserData> users;
    QHash<QString, bool> usersFound;
    int userCount = 1;
    bool isMainUser = true;
    fConfigUUID.clear();
    auto logSkipped = [&](const QString &name) {
        LogMessage(QStringLiteral("Skipped, not a participant id: %1").arg(name), 1);
    };
    auto walkUserFiles = [&](const std::function<void(const QFileInfo &, TSyncUserData &)> &each) {
        WalkSyncUserFiles(folder, dbName,
                          [&](const QFileInfo &fi, TSyncUserData &rec) {
                              usersFound[rec.UUID] = true;
                              each(fi, rec);
                          },
                          logSkipped);
    };
    bool stepDone = false;
    // Why the users database could not be opened for writing, when it was not.
    QString writeOpenError;
    for (int retries = 0; !stepDone && !isError && retries < 5; ++retries) {
        try {
            if (QFileInfo::exists(usersPath)) {
                TAnyDBData udb;
                const int r =
                    udb.OpenUsersDatabase(usersPath, QStringLiteral("ReadOnly"), QString(), true);
                if (r == 5) {
                    addError(
                        QStringLiteral(
                            "Failed to read users DB [%1] as it was created by a newer version")
                            .arg(SyncUsersDBName(dbName)));
                    break;
                }
                if (r == 6 && udb.DBVersion < kSyncUserFileVersion) {
                    SyncConnect = true;
                } else if (r == 0 || r == 6) {
                    users.clear();
                    usersFound.clear();
                    udb.Query.ClearParams();
                    udb.Query.Open(QStringLiteral("SELECT uuid, uname FROM users"));
                    for (; !udb.Query.Eof(); udb.Query.Next()) {
                        TSyncUserData rec;
                        rec.UUID = udb.Query.AsString(0);
                        rec.User = udb.Query.AsString(1);
                        if (!IsSyncParticipantId(rec.UUID)) {
                            logSkipped(rec.UUID);
                            continue;
                        }
                        users.insert(rec.UUID, rec);
                        usersFound.insert(rec.UUID, false);
                    }
                    userCount = int(users.size());
                    QString master, first;
                    udb.Query.Open(QStringLiteral(
                        "SELECT uuid, ismaster FROM users ORDER BY rowid, ismaster"));
                    for (; !udb.Query.Eof(); udb.Query.Next()) {
                        if (!IsSyncParticipantId(udb.Query.AsString(0)))
                            continue;
                        if (first.isEmpty())
                            first = udb.Query.AsString(0);
                        const qint64 m = udb.Query.AsInteger(1, 0);
                        if (m & 1)
                            master = udb.Query.AsString(0);
                        if (m & 2)
                            fConfigUUID = udb.Query.AsString(0);
                    }
                    udb.Query.Close();
                    if (master.isEmpty())
                        master = first;
                    isMainUser = master.isEmpty() || master == uuid;
                }
                udb.Database.Close();
            } else if (hub.exists()) {
                addError(QStringLiteral("Wrong sync state. Users DB is missing."));
                break;
            }
            const QString own = QDir(folder).filePath(SyncUserFileName(dbName, uuid, 0));
            if (!QFileInfo::exists(own)) {
                SyncConnect = true;
                WriteSyncUsrData(own);
            }
            if (isMainUser) {
                LogMessage(QStringLiteral("Main user sync"), 0);
                if (FullReSync)
                    LogMessage(QStringLiteral("Full ReSync"), 0);
                TAnyDBData udb;
                if (const int r = udb.OpenUsersDatabase(usersPath, QStringLiteral("CreateUTF8"),
                                                        QString(), true);
                    r != 0) {
                    writeOpenError = QStringLiteral("(%1) %2").arg(r).arg(udb.LastDBError);
                    continue;
                }
                // The user files make the users database: rows for new
                // participants, none for those whose file is gone.
                int newest = kSyncDBVersion;
                walkUserFiles([&](const QFileInfo &fi, TSyncUserData &rec) {
                    if (rec.UUID == uuid)
                        rec.DBVersion = kSyncDBVersion;
                    newest = std::max(newest, rec.DBVersion);
                    if (!users.contains(rec.UUID))
                        InsertSyncUserRow(udb.Query, rec, fi.lastModified(),
                                          rec.UUID == uuid ? 1 : 0);
                    users.insert(rec.UUID, rec);
                });
                for (auto it = usersFound.begin(); it != usersFound.end(); ++it)
                    if (!it.value()) {
                        udb.Query.ClearParams();
                        udb.Query.SetParam(QStringLiteral("u"), it.key());
                        udb.Query.ExecSQL(QStringLiteral("DELETE FROM users WHERE uuid = :u"));
                        users.remove(it.key());
                    }
                for (const TSyncUserData &u : std::as_const(users))
                    if (u.DBVersion < newest)
                        HasOutdatedClients = true;
                CommitIfActive(udb.Query);
                udb.Database.Close();
            } else {
                walkUserFiles(
                    [&](const QFileInfo &, TSyncUserData &rec) { users.insert(rec.UUID, rec); });
            }
            auto self = users.constFind(uuid);
            if (self != users.constEnd() &&
                (self->User != ClientIdentity() || self->AppVersion != ClientVersionNumber()))
                WriteSyncUsrData(own);
            stepDone = true;
        } catch (const std::exception &e) {
            if (retries == 4)
                addError(QStringLiteral("Failed to connect to users DB [%1] ")
                             .arg(SyncUsersDBName(dbName)) +
                         QString::fromUtf8(e.what()));
        }
    }
    // Every try failed without an exception: the run ends with that error
    // instead of going on without the users database.
    if (!stepDone && !isError)
        addError(
            QStringLiteral("Failed to connect to users DB [%1] ").arg(SyncUsersDBName(dbName)) +
            writeOpenError);
    if (isError) {
        LogMessage(QStringLiteral("Sync end"), 0);
        return false;
    }

    // The main phase.
    TDBQuery *q = Query();
    const QDateTime syncDate = QDateTime::currentDateTimeUtc();
    QDateTime exportSince = NoDate();
    QStringList skippedFiles;
    const QStringList changeFiles = ListSyncChangeFiles(folder, dbName, &skippedFiles);
    for (const QString &name : skippedFiles)
        logSkipped(name);
    bool hubOnly = false;
    try {
        if (userCount < 2 && !hub.exists() && changeFiles.isEmpty()) {
            LogMessage(QStringLiteral("Create new Hub"), 0);
            QString optimizeError;
            OptimizeSQL(optimizeError, false);
            q = Query();
            if (!q || !BackupSQL(fSyncPath, true)) {
                addError(QStringLiteral("Failed to create HUB file: ") + fSyncPath);
            }
            hubOnly = true;
        }
        if (!hubOnly) {
            if (fNeedSyncRefresh) {
                SyncConnect = true;
                fNeedSyncRefresh = false;
                LogMessage(QStringLiteral("Refresh from Hub -> File order differs!"), 0);
            }
            Exec(*q, QStringLiteral("DROP TABLE IF EXISTS temp.exfiles; CREATE TEMP TABLE exfiles "
                                    "(filename TEXT)"));
            for (const QString &f : changeFiles)
                Exec(*q, QStringLiteral("INSERT INTO temp.exfiles (filename) VALUES(:f)"),
                     {{QStringLiteral("f"), Cut(f.toLower(), 255)}});
            Attach(*q, fSyncPath, QStringLiteral("impdb"), DBKeyPrefix() + Password());
            try {
                if (SyncConnect) {
                    LogMessage(QStringLiteral("Connecting or refreshing from Hub"), 0);
                } else {
                    LogMessage(QStringLiteral("Normal sync session"), 0);
                    const QHash<QString, QVariant> p{
                        {QStringLiteral("h"), fHUBCHID},
                        {QStringLiteral("like"),
                         u'%' + QStringLiteral("_") + uuid.toLower() + u'_' + u'%'},
                        {QStringLiteral("u"), uuid.toLower()},
                        {QStringLiteral("uu"), uuid}};
                    if (OneInt(*q,
                               QStringLiteral("SELECT 1 FROM impdb.syncedchanges sdb LEFT OUTER "
                                              "JOIN syncedchanges ON "
                                              "(sdb.filename = syncedchanges.filename) WHERE "
                                              "(sdb.rowid > :h) AND "
                                              "(sdb.filename NOT LIKE :like) AND "
                                              "(syncedchanges.filename IS NULL) LIMIT 1"),
                               p) >= 1) {
                        SyncConnect = true;
                        LogMessage(QStringLiteral("Refresh from Hub -> Missed changes!"), 0);
                    } else {
                        // The change files applied here, in the order the hub
                        // merged them and in the order they were applied here.
                        auto order = [&](const QString &sql) {
                            QStringList names;
                            q->ClearParams();
                            q->SetParam(QStringLiteral("u"), uuid.toLower());
                            q->Open(sql);
                            for (; !q->Eof(); q->Next())
                                if (!names.contains(q->AsString(0)))
                                    names << q->AsString(0);
                            q->Close();
                            return names;
                        };
                        const QStringList hubOrder = order(QStringLiteral(
                            "SELECT h.filename FROM impdb.syncedchanges h INNER JOIN syncedchanges "
                            "l ON (h.filename = "
                            "l.filename) WHERE lower(l.uuid) = :u ORDER BY h.syncdate, h.rowid"));
                        const QStringList localOrder = order(QStringLiteral(
                            "SELECT l.filename FROM syncedchanges l INNER JOIN impdb.syncedchanges "
                            "h ON (l.filename = "
                            "h.filename) WHERE lower(l.uuid) = :u ORDER BY l.syncdate, l.rowid"));
                        const qint64 differs = hubOrder == localOrder ? 0 : 1;
                        if (differs >= 1) {
                            SyncConnect = true;
                            LogMessage(QStringLiteral("Refresh from Hub -> Change order differs!"),
                                       0);
                        } else {
                            // Change files the hub has merged and the folder no
                            // longer holds are forgotten.
                            Exec(*q,
                                 QStringLiteral(
                                     "DELETE FROM syncedchanges WHERE filename IN (SELECT "
                                     "impdb.syncedchanges.filename FROM impdb.syncedchanges INNER "
                                     "JOIN "
                                     "syncedchanges AS local ON (impdb.syncedchanges.filename = "
                                     "local.filename) LEFT OUTER JOIN temp.exfiles ON "
                                     "(exfiles.filename = "
                                     "local.filename) WHERE local.uuid = :uu AND exfiles.filename "
                                     "IS NULL "
                                     "GROUP BY impdb.syncedchanges.filename)"),
                                 p);
                            fHUBCHID = OneInt(
                                *q, QStringLiteral("SELECT MAX(rowid) FROM impdb.syncedchanges"));
                        }
                    }
                    if (SyncConnect) {
                        // Own changes not sent yet go out before the hub's copy
                        // replaces this database.
                        CreateImportedChanges(*q);
                        QString out;
                        ExportSyncChanges(*q, dbName, folder, out, true, syncDate,
                                          fLastSyncDate.isValid() ? fLastSyncDate : NoDate(), uuid);
                        CleanUpSync(*q);
                    }
                }
            } catch (...) {
                Detach(*q, QStringLiteral("impdb"));
                throw;
            }
            Detach(*q, QStringLiteral("impdb"));

            if (SyncConnect) {
                if (fSQLModified && FileServices().MakeBackup)
                    FileServices().MakeBackup(this, false);
                const int hubVersion = GetDBVersion(fSyncPath);
                if (hubVersion >= kSyncNewerDBVersion) {
                    ErrVer = hubVersion;
                    addError(QString());
                    throw std::runtime_error(std::string());
                }
                LogMessage(QStringLiteral("Restore from Hub"), 0);
                changed = true;
                const QString syncPath = fSyncPath;
                const QString pathBefore = fPathBeforeSync;
                bool restored = false;
                for (int i = 0; i < 5 && !restored; ++i)
                    restored = RestoreSQL(syncPath, false);
                // The restore let go of the database: it opens again with the
                // hub's content, under this participant's id.
                fSyncPath = syncPath;
                fPathBeforeSync = pathBefore;
                fFileGUID = uuid;
                fNeedSyncRefresh = false;
                LoadFile(false);
                fSyncPath = syncPath;
                fFileGUID = uuid;
                q = Query();
                if (!restored || !q) {
                    addError(QStringLiteral("Failed to load HUB file: ") + syncPath);
                    throw std::runtime_error(std::string());
                }
            }

            if (!Columns(*q, QStringLiteral("main"), QStringLiteral("synclog")).isEmpty()) {
                Exec(*q, QStringLiteral("INSERT INTO synclog (act) VALUES(-1)"));
                const QVariant start = One(*q, QStringLiteral("SELECT MAX(rowid) FROM synclog"));
                if (!start.isNull())
                    fLastSyncLogStartID = start.toLongLong();
            }
            CreateImportedChanges(*q);
            if (SyncConnect) {
                Exec(*q, QStringLiteral(
                             "INSERT OR IGNORE INTO temp.importedchanges SELECT id FROM data; "
                             "UPDATE userstats SET synccount = 0"));
                fHUBCHID = OneInt(*q, QStringLiteral("SELECT MAX(rowid) FROM syncedchanges"));
                Exec(*q, QStringLiteral("DELETE FROM syncedchanges"));
            } else {
                QString out;
                ExportSyncChanges(*q, dbName, folder, out, true, syncDate,
                                  fLastSyncDate.isValid() ? fLastSyncDate : NoDate(), uuid);
                exportSince = QDateTime::currentDateTimeUtc();
            }

            for (const QString &name : changeFiles) {
                QString writer;
                ParseSyncFileName(dbName, name, writer);
                const QString writerName = users.value(writer).User;
                bool importError = false;
                const bool own = !SyncConnect && writer == uuid;
                if (!own) {
                    const bool applied =
                        OneInt(*q,
                               QStringLiteral("SELECT 1 FROM syncedchanges WHERE filename = :f AND "
                                              "uuid = :u LIMIT 1"),
                               {{QStringLiteral("f"), Cut(name.toLower(), 255)},
                                {QStringLiteral("u"), uuid}}) > 0;
                    if (!applied) {
                        LogMessage(QStringLiteral("Sync changes: %1").arg(name), 0);
                        int version = 0;
                        if (ImportSyncChanges(*q, name, folder, true, true, importError, version,
                                              syncDate, writerName, writer, uuid)) {
                            changed = true;
                        } else if (version >= kSyncNewerDBVersion) {
                            ErrVer = version;
                            addError(QString());
                            CleanUpSync(*q);
                            throw std::runtime_error(std::string());
                        } else if (importError) {
                            addError(QStringLiteral("Error syncing changes: %1").arg(name));
                        }
                    } else if (changed && !SyncConnect && !fNeedSyncRefresh) {
                        fNeedSyncRefresh = true;
                        LogMessage(QStringLiteral("Need refresh next time!"), 0);
                    }
                }
                if (!isMainUser || importError)
                    continue;
                // The main user merges a change file into the hub once every
                // participant has applied it.
                bool merge = FullReSync;
                if (!merge) {
                    merge = true;
                    for (auto it = users.constBegin(); it != users.constEnd() && merge; ++it) {
                        if (name.contains(it.key()))
                            continue;
                        merge = OneInt(*q,
                                       QStringLiteral("SELECT 1 FROM syncedchanges WHERE uuid = :u "
                                                      "AND filename = :f"),
                                       {{QStringLiteral("u"), it.key()},
                                        {QStringLiteral("f"), Cut(name.toLower(), 255)}}) > 0;
                    }
                }
                if (!merge)
                    continue;
                TAnyDBData hubDB;
                const TMainFile *main = Main();
                if (hubDB.OpenPhrasesDatabase(fSyncPath, main ? main->GetUserName() : QString(),
                                              QString(), false, dtSQLite, false, true, nullptr,
                                              Password(), QString(), QString(), false) != 0)
                    continue;
                try {
                    LogMessage(QStringLiteral("Sync changes to main DB: ") + name, 0);
                    CreateImportedChanges(hubDB.Query);
                    bool hubError = false;
                    int version = 0;
                    ImportSyncChanges(hubDB.Query, name, folder, false, true, hubError, version,
                                      syncDate, QString(), QString(), uuid);
                    if (hubError)
                        addError(QStringLiteral("Failed to update main DB: ") + name);
                    CleanUpSync(hubDB.Query);
                    CommitIfActive(hubDB.Query);
                    hubDB.Database.Close();
                    if (!hubError) {
                        LogMessage(QStringLiteral("Delete changes: %1").arg(name), 0);
                        QFile::remove(QDir(folder).filePath(name));
                    }
                } catch (const std::exception &e) {
                    LogMessage(QStringLiteral("Failed to update main DB: ") +
                                   QString::fromUtf8(e.what()),
                               1);
                }
            }
            // What came in during the run and was changed here since goes out.
            QString out;
            ExportSyncChanges(*q, dbName, folder, out, false, syncDate, exportSince, uuid);
            CleanUpSync(*q);
        }
        if (!isError) {
            fLastSyncDate = QDateTime::currentDateTimeUtc();
            Exec(*q,
                 QStringLiteral("UPDATE files SET syncdate = :d, localpath = :lp, networkpath = "
                                ":np, chid = :c, "
                                "hubchrowid = :h"),
                 {{QStringLiteral("d"), fLastSyncDate},
                  {QStringLiteral("lp"), Cut(uuid, 125)},
                  {QStringLiteral("np"), Cut(fSyncPath, 255)},
                  {QStringLiteral("c"), fCHID},
                  {QStringLiteral("h"), fHUBCHID}});
            CommitIfActive(*q);
        }
    } catch (const std::exception &e) {
        const QString m = QString::fromUtf8(e.what());
        if (!m.isEmpty() || !isError)
            addError(m);
        // A failed run keeps the deletions not sent yet for the next one.
        try {
            if (TDBQuery *c = Query())
                DropRunTables(*c);
        } catch (const std::exception &) {
        }
    }
    LogMessage(QStringLiteral("Sync end"), 0);
    if (changed)
        Refresh(false);
    fSyncPath = hub.absoluteFilePath();
    fFileGUID = uuid;
    UpdateTreeNode();
    return !isError;
}

void TQozFile::StopCloudSync()
{
    if (fSyncPath.isEmpty() || !DBData)
        return;
    const QFileInfo hub(fSyncPath);
    const QString folder = hub.absolutePath();
    const QString dbName = hub.completeBaseName();
    const QString uuid = GetFileGUID();
    const QStringList own = QDir(folder).entryList(
        {QStringLiteral("%1_%2_*%3").arg(dbName, uuid, kUserExt)}, QDir::Files | QDir::Hidden);
    if (!own.isEmpty()) {
        QFile f(QDir(folder).filePath(own.first()));
        if (!f.remove())
            LogMessage(QStringLiteral("Failed to delete sync user file %1: %2")
                           .arg(f.fileName(), f.errorString()),
                       1);
    }
    const QString config =
        QDir(folder).filePath(QStringLiteral("%1_config_%2.xml").arg(dbName, uuid));
    if (QFileInfo::exists(config) && !QFile::remove(config))
        LogMessage(QStringLiteral("Failed to delete shared config file %1").arg(config), 1);
    const QString usersPath = QDir(folder).filePath(SyncUsersDBName(dbName));
    if (QFileInfo::exists(usersPath)) {
        try {
            QString master, first;
            {
                TAnyDBData udb;
                if (udb.OpenUsersDatabase(usersPath, QStringLiteral("ReadOnly"), uuid, true) == 0) {
                    udb.Query.Open(QStringLiteral(
                        "SELECT uuid, ismaster FROM users ORDER BY rowid, ismaster"));
                    for (; !udb.Query.Eof(); udb.Query.Next()) {
                        if (!IsSyncParticipantId(udb.Query.AsString(0)))
                            continue;
                        if (first.isEmpty())
                            first = udb.Query.AsString(0);
                        if (master.isEmpty() && (udb.Query.AsInteger(1, 0) & 1))
                            master = udb.Query.AsString(0);
                    }
                    udb.Query.Close();
                }
                udb.Database.Close();
            }
            if (master.isEmpty())
                master = first;
            if (master.isEmpty() || master == uuid) {
                TAnyDBData udb;
                if (udb.OpenUsersDatabase(usersPath, QStringLiteral("CreateUTF8"), QString(),
                                          true) == 0) {
                    udb.Query.ClearParams();
                    udb.Query.SetParam(QStringLiteral("u"), uuid);
                    udb.Query.ExecSQL(QStringLiteral("DELETE FROM users WHERE uuid = :u"));
                    CommitIfActive(udb.Query);
                }
                udb.Database.Close();
            }
        } catch (const std::exception &e) {
            LogMessage(
                QStringLiteral("Failed to delete user from DB: ") + QString::fromUtf8(e.what()), 1);
        }
    }
    fSyncPath.clear();
    fNeedSyncRefresh = false;
    fPathBeforeSync.clear();
    fModified = true;
    if (TMainFile *main = Main())
        main->SetModified(true);
    if (TDBQuery *q = Query()) {
        try {
            Exec(*q, QStringLiteral("DELETE FROM syncedchanges; DELETE FROM synclog"));
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("Failed to cleanup sync: ") + QString::fromUtf8(e.what()), 1);
        }
        fFileGUID.clear();
        fCHID = 0;
        fConfigUUID.clear();
        fLastSyncLogStartID = 0;
        try {
            Exec(*q,
                 QStringLiteral(
                     "UPDATE files SET syncdate = :d, localpath = :lp, networkpath = '', chid = 0, "
                     "hubchrowid = :h"),
                 {{QStringLiteral("d"), fLastSyncDate.isValid() ? fLastSyncDate : NoDate()},
                  {QStringLiteral("lp"), GetFileGUID()},
                  {QStringLiteral("h"), fHUBCHID}});
            CommitIfActive(*q);
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("Failed to update sync info: ") + QString::fromUtf8(e.what()),
                       1);
        }
    }
    UpdateTreeNode();
}

} // namespace bvx
