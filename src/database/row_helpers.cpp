#include "database/row_helpers.h"

#include "database/sqlite_functions.h"
#include "database/sql_template.h"

#include <QMutex>
#include <QStringList>

namespace bvx {
namespace {

const QString kDescCol = QStringLiteral(
    "{iif (MSSQL, \"desc\", FB, \"desc\", SQLite, \"desc\", MySQL, `desc`)}");

const QString kValueCol = QStringLiteral(
    "{iif (MSSQL, \"value\", FB, \"value\", SQLite, \"value\", MySQL, `value`)}");

struct TRightsTable {
    const char *Table;
    const char *Key;
};
const TRightsTable kRights[3] = {{"datausers", "uid"}, {"dataworkgroups", "wid"}, {"datadomains", "did"}};

QString Cut(const QString &s)
{
    return s.left(SQLKeyTextLength);
}

// First column of the first row, or Fallback.
qint64 FirstInt(TDBQuery &q, qint64 fallback)
{
    if (q.Eof() || q.Field(0).isNull())
        return fallback;
    return q.AsInteger(0, fallback);
}

// Starts a transaction when none runs; true when this call started it.
bool EnsureTransaction(TDBQuery &q)
{
    TDBTransaction *t = q.Transaction();
    if (!t || t->Active())
        return false;
    t->StartTransaction();
    return true;
}

// Holders per connection; the statistics writer uses the helpers on its own thread.
QMutex gHeldLock;
QHash<const TDBConnection *, int> gHeld;

void RollbackIfOwn(TDBQuery &q, bool own)
{
    if (!own)
        return;
    try {
        if (TDBTransaction *t = q.Transaction(); t && t->Active())
            t->Rollback();
    } catch (...) {
    }
}

qint64 NameIdOrInsert(TDBQuery &q, const QString &name, const char *table, const char *key)
{
    if (name.isEmpty())
        return -1;
    const QString value = Cut(name).toLower();
    // latest: a locking read, which sees rows committed after the snapshot
    // of a running MySQL transaction.
    auto lookUp = [&](bool latest) {
        q.ClearParams();
        q.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :v%4")
                     .arg(QLatin1String(key), QLatin1String(table), kValueCol,
                          latest ? QStringLiteral(" {IF MySQL}LOCK IN SHARE MODE{fi}") : QString()));
        q.SetParam(QStringLiteral("v"), value);
        q.Open();
        return FirstInt(q, -1);
    };
    if (const qint64 found = lookUp(false); found >= 0)
        return found;
    try {
        q.ClearParams();
        q.SetParam(QStringLiteral("v"), value);
        return InsertReturningKey(q, QLatin1String(table), kValueCol, QStringLiteral(":v"), QLatin1String(key));
    } catch (const EDBEngineError &e) {
        // Another client stored the same name since the look-up: its key.
        if (e.Kind() != TDBErrorKind::UKViolated)
            return -1;
        try {
            return lookUp(true);
        } catch (const std::exception &) {
            return -1;
        }
    } catch (const std::exception &) {
        return -1;
    }
}

qint64 ResolveKey(TDBQuery &q, int kind, qint64 keyId, const QString &name)
{
    if (keyId >= 0)
        return keyId;
    switch (kind) {
    case 0: return GetUserIdOrInsert(q, name);
    case 1: return GetWorkgroupIdOrInsert(q, name);
    case 2: return GetDomainIdOrInsert(q, name);
    default: return -1;
    }
}

qint64 TagAtLevel(TDBQuery &q, qint64 level, const QString &name)
{
    q.ClearParams();
    q.SetSQL(QStringLiteral("SELECT tid FROM taglevels WHERE lid = :lid AND name = :name"));
    q.SetParam(QStringLiteral("lid"), level);
    q.SetParam(QStringLiteral("name"), name);
    q.Open();
    return FirstInt(q, -1);
}

void InsertTagLevel(TDBQuery &q, qint64 tid, qint64 lid, const QString &name)
{
    q.ClearParams();
    q.SetSQL(QStringLiteral("INSERT INTO taglevels (tid, lid, name) VALUES(:tid, :lid, :name)"));
    q.SetParam(QStringLiteral("tid"), tid);
    q.SetParam(QStringLiteral("lid"), lid);
    q.SetParam(QStringLiteral("name"), name);
    q.ExecSQL();
}

QString DetailTable(int dataType)
{
    switch (dataType) {
    case 1:
    case 2:
    case 7: return QStringLiteral("files");
    case 3:
    case 8:
    case 10: return QStringLiteral("folders");
    case 4:
    case 6:
    case 9: return QStringLiteral("phrases");
    case 5: return QStringLiteral("vars");
    default: return {};
    }
}

int StatusOf(const EDBEngineError &e)
{
    return e.Kind() == TDBErrorKind::RecordLocked ? drLocked : drFailed;
}

} // namespace

void CommitIfActive(TDBQuery &q)
{
    if (TDBTransaction *t = q.Transaction(); t && t->Active() && !TransactionHeld(q.Connection()))
        t->Commit();
}

void HoldTransaction(const TDBConnection *Connection)
{
    QMutexLocker lock(&gHeldLock);
    ++gHeld[Connection];
}

void ReleaseTransaction(const TDBConnection *Connection)
{
    QMutexLocker lock(&gHeldLock);
    auto it = gHeld.find(Connection);
    if (it != gHeld.end() && --it.value() <= 0)
        gHeld.erase(it);
}

bool TransactionHeld(const TDBConnection *Connection)
{
    QMutexLocker lock(&gHeldLock);
    return gHeld.contains(Connection);
}

qint64 InsertReturningKey(TDBQuery &q, const QString &table, const QString &columns,
                          const QString &values, const QString &key)
{
    const TDriverType driver = q.DriverType();
    if (driver == dtFirebird) {
        q.SetSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES(%3) RETURNING %4").arg(table, columns, values, key));
        q.Open();
        return FirstInt(q, -1);
    }
    if (driver == dtMSSQL) {
        q.SetSQL(QStringLiteral("INSERT INTO %1 (%2) OUTPUT INSERTED.%4 VALUES(%3)").arg(table, columns, values, key));
        q.Open();
        return FirstInt(q, -1);
    }
    q.SetSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES(%3)").arg(table, columns, values));
    q.ExecSQL();
    const QVariant id = q.Connection()->LastInsertId();
    return id.isNull() ? -1 : id.toLongLong();
}

qint64 GetUserIdOrInsert(TDBQuery &Query, const QString &Name)
{
    return NameIdOrInsert(Query, Name, "users", "uid");
}

qint64 GetWorkgroupIdOrInsert(TDBQuery &Query, const QString &Name)
{
    return NameIdOrInsert(Query, Name, "workgroups", "wid");
}

qint64 GetDomainIdOrInsert(TDBQuery &Query, const QString &Name)
{
    return NameIdOrInsert(Query, Name, "domains", "did");
}

bool SetItemRights(TDBQuery &Query, const QString &ID, int Kind, qint64 KeyID, const QString &Name, int Rights)
{
    if (Kind < 0 || Kind > 2)
        return false;
    try {
        const qint64 key = ResolveKey(Query, Kind, KeyID, Name);
        if (key < 0)
            return false;
        const QString table = QLatin1String(kRights[Kind].Table);
        const QString col = QLatin1String(kRights[Kind].Key);
        Query.ClearParams();
        Query.SetSQL(QStringLiteral("SELECT {IF FB}FIRST 1{fi}{IF MSSQL}TOP 1{fi} * FROM %1 WHERE %2 = :k AND id = :id "
                                    "{IF SQLite}LIMIT 1{fi}{IF MySQL}LIMIT 1{fi}").arg(table, col));
        Query.SetParam(QStringLiteral("k"), key);
        Query.SetParam(QStringLiteral("id"), ID);
        Query.Open();
        const bool exists = !Query.Eof();
        Query.ClearParams();
        if (exists)
            Query.SetSQL(QStringLiteral("UPDATE %1 SET rights = :r WHERE %2 = :k AND id = :id").arg(table, col));
        else
            Query.SetSQL(QStringLiteral("INSERT INTO %1 (%2, id, rights) VALUES(:k, :id, :r)").arg(table, col));
        Query.SetParam(QStringLiteral("k"), key);
        Query.SetParam(QStringLiteral("id"), ID);
        Query.SetParam(QStringLiteral("r"), Rights);
        Query.ExecSQL();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool DeleteItemRights(TDBQuery &Query, const QString &ID, int Kind, qint64 KeyID, const QString &Name, int Rights)
{
    if (Kind < 0 || Kind > 2)
        return false;
    try {
        const qint64 key = ResolveKey(Query, Kind, KeyID, Name);
        if (key < 0)
            return false;
        QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = :k AND id = :id")
                          .arg(QLatin1String(kRights[Kind].Table), QLatin1String(kRights[Kind].Key));
        if (Rights > 0)
            sql += QStringLiteral(" AND rights = :r");
        Query.ClearParams();
        Query.SetSQL(sql);
        Query.SetParam(QStringLiteral("k"), key);
        Query.SetParam(QStringLiteral("id"), ID);
        if (Rights > 0)
            Query.SetParam(QStringLiteral("r"), Rights);
        Query.ExecSQL();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

qint64 AddItemTag(TDBQuery &Query, const QString &TagName, qint64 LevelID, const QString &ID)
{
    const QString name = Cut(TagName);
    qint64 tid = TagAtLevel(Query, LevelID, name);
    if (tid < 0) {
        Query.ClearParams();
        Query.SetParam(QStringLiteral("name"), name);
        tid = InsertReturningKey(Query, QStringLiteral("tags"), QStringLiteral("name"), QStringLiteral(":name"),
                                 QStringLiteral("tid"));
        if (tid > 0) {
            if (LevelID != 1)
                InsertTagLevel(Query, tid, 1, name);
            InsertTagLevel(Query, tid, LevelID, name);
        }
    }
    if (tid < 0)
        return -1;
    // The link may exist already; only the pair matters.
    try {
        Query.ClearParams();
        Query.SetSQL(QStringLiteral("SELECT COUNT(*) FROM datatags WHERE tid = :tid AND id = :id"));
        Query.SetParam(QStringLiteral("tid"), tid);
        Query.SetParam(QStringLiteral("id"), ID);
        Query.Open();
        if (FirstInt(Query, 0) == 0) {
            Query.SetSQL(QStringLiteral("INSERT INTO datatags (tid, id) VALUES(:tid, :id)"));
            Query.ExecSQL();
        }
    } catch (const EDBEngineError &) {
    }
    return tid;
}

bool RemoveItemTag(TDBQuery &Query, qint64 TagID, const QString &ID)
{
    try {
        Query.ClearParams();
        Query.SetSQL(QStringLiteral("DELETE FROM datatags WHERE tid = :tid AND id = :id"));
        Query.SetParam(QStringLiteral("tid"), TagID);
        Query.SetParam(QStringLiteral("id"), ID);
        Query.ExecSQL();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void SetTagLevelName(TDBQuery &Query, const QString &TagName, const QString &NewName, qint64 LevelID)
{
    const QString name = Cut(TagName);
    const QString newName = Cut(NewName);
    qint64 tid = TagAtLevel(Query, LevelID, name);
    if (tid >= 0) {
        Query.ClearParams();
        Query.SetSQL(QStringLiteral("UPDATE taglevels SET name = :name WHERE tid = :tid AND lid = :lid"));
        Query.SetParam(QStringLiteral("name"), newName);
        Query.SetParam(QStringLiteral("tid"), tid);
        Query.SetParam(QStringLiteral("lid"), LevelID);
        Query.ExecSQL();
        return;
    }
    tid = TagAtLevel(Query, 1, name);
    if (tid >= 0)
        InsertTagLevel(Query, tid, LevelID, newName);
}

qint64 AddLevel(TDBQuery &Query)
{
    Query.ClearParams();
    Query.SetParam(QStringLiteral("d"), QString());
    Query.SetParam(QStringLiteral("hk"), 0);
    const qint64 lid = InsertReturningKey(Query, QStringLiteral("levels"), kDescCol + QStringLiteral(", hk"),
                                          QStringLiteral(":d, :hk"), QStringLiteral("lid"));
    CommitIfActive(Query);
    return lid;
}

qint64 GetOrAddLevel(TDBQuery &Query, const QString &Desc, int HK, bool &Existed, qint64 FolderID)
{
    QString desc = Desc;
    while (!desc.isEmpty() && desc.front().unicode() <= 32)
        desc.remove(0, 1);
    while (!desc.isEmpty() && desc.back().unicode() <= 32)
        desc.chop(1);
    Existed = false;
    qint64 lid = -1;
    Query.ClearParams();
    Query.Open(QStringLiteral("SELECT lid, ") + kDescCol + QStringLiteral(" FROM levels"));
    for (; !Query.Eof(); Query.Next()) {
        const QVariant v = Query.Field(1);
        const QString stored = v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray())
                                                                   : Utf8ConvertText(v.toString());
        if (stored.trimmed().compare(desc, Qt::CaseInsensitive) == 0) {
            lid = Query.AsInteger(0, -1);
            Existed = true;
            break;
        }
    }
    if (!Existed) {
        Query.ClearParams();
        Query.SetParam(QStringLiteral("d"), Cut(desc));
        Query.SetParam(QStringLiteral("hk"), HK);
        lid = InsertReturningKey(Query, QStringLiteral("levels"), kDescCol + QStringLiteral(", hk"),
                                 QStringLiteral(":d, :hk"), QStringLiteral("lid"));
        if (lid < 0)
            lid = 1;
    }
    if (lid > 1) {
        Query.ClearParams();
        Query.SetSQL(QStringLiteral("INSERT INTO folderlevels (lid, id) VALUES(:lid, :id)"));
        Query.SetParam(QStringLiteral("lid"), lid);
        Query.SetParam(QStringLiteral("id"), FolderID);
        Query.ExecSQL();
    }
    return lid;
}

bool InsertDataRow(TDBQuery &Query, const QString &Desc, const QString &ID, const QString &ParentID,
                   qint64 Owner, qint64 ParentIntID, int Pos, int DataType, bool IdIsKey, QString &NewID)
{
    NewID = QStringLiteral("-1");
    // Only a transaction started here ends here: a caller's transaction
    // (many rows, or the row with follow-up statements) stays the caller's.
    bool own = false;
    try {
        own = EnsureTransaction(Query);
        const QString desc = Cut(Desc);
        const QString guid = ID.isEmpty() ? NewGUIDText() : ID;
        Query.ClearParams();
        Query.SetParam(QStringLiteral("guid"), guid);
        if (IdIsKey)
            Query.SetParam(QStringLiteral("pid"), ParentID.isEmpty() ? QVariant() : QVariant(ParentID));
        else
            Query.SetParam(QStringLiteral("pid"), ParentIntID < 0 ? QVariant() : QVariant(ParentIntID));
        Query.SetParam(QStringLiteral("owner"), Owner < 0 ? QVariant() : QVariant(Owner));
        Query.SetParam(QStringLiteral("dt"), DataType);
        Query.SetParam(QStringLiteral("pos"), Pos);
        Query.SetParam(QStringLiteral("d"), desc.isEmpty() ? QVariant() : QVariant(desc));
        const QString columns = QStringLiteral("editlid, %1, pid, owner, lastmoduser, datatype, pos, ")
                                    .arg(IdIsKey ? QStringLiteral("id") : QStringLiteral("guid"))
            + kDescCol;
        const QString values = QStringLiteral("1, :guid, :pid, :owner, :owner, :dt, :pos, :d");
        if (IdIsKey) {
            Query.SetSQL(QStringLiteral("INSERT INTO data (%1) VALUES(%2)").arg(columns, values));
            Query.ExecSQL();
            NewID = guid;
        } else {
            const qint64 key = InsertReturningKey(Query, QStringLiteral("data"), columns, values, QStringLiteral("id"));
            if (key < 0) {
                RollbackIfOwn(Query, own);
                return false;
            }
            NewID = QString::number(key);
        }
        const QString detail = DetailTable(DataType);
        if (!detail.isEmpty()) {
            Query.ClearParams();
            Query.SetParam(QStringLiteral("id"), IdIsKey ? QVariant(NewID) : QVariant(NewID.toLongLong()));
            if (DataType == 4 || DataType == 6 || DataType == 9)
                Query.SetSQL(QStringLiteral("INSERT INTO %1 (id, lid) VALUES (:id, 1)").arg(detail));
            else
                Query.SetSQL(QStringLiteral("INSERT INTO %1 (id) VALUES (:id)").arg(detail));
            Query.ExecSQL();
        }
        if (DataType >= 1 && DataType <= 3) {
            // Write rights for every user. The node is new, so it has no
            // rights row to update: the row is inserted without a look-up.
            try {
                const qint64 everyone = GetUserIdOrInsert(Query, QStringLiteral("*"));
                if (everyone >= 0) {
                    Query.ClearParams();
                    Query.SetParam(QStringLiteral("k"), everyone);
                    Query.SetParam(QStringLiteral("id"), IdIsKey ? QVariant(NewID) : QVariant(NewID.toLongLong()));
                    Query.SetSQL(QStringLiteral("INSERT INTO datausers (%1, id, rights) VALUES(:k, :id, 2)")
                                     .arg(QLatin1String(kRights[0].Key)));
                    Query.ExecSQL();
                }
            } catch (const EDBEngineError &) {
            }
        }
        if (own)
            CommitIfActive(Query);
        return true;
    } catch (const std::exception &) {
        RollbackIfOwn(Query, own);
        NewID = QStringLiteral("-1");
        return false;
    }
}

static int DeleteOne(TDBQuery &q, const QString &sql, const QVariant &key)
{
    bool own = false;
    try {
        own = EnsureTransaction(q);
        q.ClearParams();
        q.SetSQL(sql);
        q.SetParam(QStringLiteral("k"), key);
        q.ExecSQL();
        CommitIfActive(q);
        return drDone;
    } catch (const EDBEngineError &e) {
        RollbackIfOwn(q, own);
        return StatusOf(e);
    } catch (const std::exception &) {
        RollbackIfOwn(q, own);
        return drFailed;
    }
}

int DeleteDataRow(TDBQuery &Query, const QString &ID)
{
    return DeleteOne(Query, QStringLiteral("DELETE FROM data WHERE id = :k"), ID);
}

int DeleteVariable(TDBQuery &Query, qint64 VID)
{
    return DeleteOne(Query, QStringLiteral("DELETE FROM variables WHERE vid = :k"), VID);
}

namespace {

void Exec(TDBQuery &q, const QString &sql, const QHash<QString, QVariant> &params = {})
{
    q.ClearParams();
    for (auto it = params.begin(); it != params.end(); ++it)
        q.SetParam(it.key(), it.value());
    q.SetSQL(sql);
    q.ExecSQL();
}

// Local nodes listed as deleted in the attached synchronisation database that
// may go: deleted after their own last change, with nothing below them
// changed since. Listed nodes that stay get a fresh moddate.
void CollectSyncDeletions(TDBQuery &q)
{
    q.ClearParams();
    q.Open(QStringLiteral("SELECT d.id, d.\"desc\", d.datatype, x.deldate FROM data d "
                          "JOIN impdb.deleteditems x ON x.id = d.id WHERE x.deldate > d.moddate"));
    struct Row {
        QString id;
        QVariant desc;
        QVariant datatype;
        QVariant deldate;
    };
    std::vector<Row> rows;
    for (; !q.Eof(); q.Next())
        rows.push_back({q.AsString(0), q.Field(1), q.Field(2), q.Field(3)});
    for (const Row &r : rows) {
        q.ClearParams();
        q.SetParam(QStringLiteral("id"), r.id);
        q.SetParam(QStringLiteral("dd"), r.deldate);
        q.Open(QStringLiteral(
            "WITH RECURSIVE sub(id, dt) AS (SELECT id, datatype FROM data WHERE id = :id "
            "UNION ALL SELECT c.id, c.datatype FROM data c JOIN sub ON c.pid = sub.id WHERE sub.dt < 4) "
            "SELECT COUNT(*) FROM sub JOIN data m ON m.id = sub.id WHERE m.id <> :id AND m.moddate >= :dd"));
        if (FirstInt(q, 0) == 0)
            Exec(q, QStringLiteral("INSERT INTO deldata (id, \"desc\", datatype) VALUES(:id, :d, :dt)"),
                 {{QStringLiteral("id"), r.id}, {QStringLiteral("d"), r.desc}, {QStringLiteral("dt"), r.datatype}});
    }
    Exec(q, QStringLiteral("UPDATE data SET moddate = DATETIME('now') WHERE id IN "
                           "(SELECT id FROM impdb.deleteditems EXCEPT SELECT id FROM deldata)"));
}

const char *const kDropDeleteTables =
    "DROP TABLE IF EXISTS temp.deldata; DROP TABLE IF EXISTS temp.delfolders; "
    "DROP TABLE IF EXISTS temp.delphrases; DROP TABLE IF EXISTS temp.delhistory;";

} // namespace

int DeleteDataItems(TDBQuery &Query, const QString &Where, int Kind, qint64 SyncRowID,
                    TDriverType DriverType, const QHash<QString, QVariant> &WhereParams, bool KeepSkipped)
{
    if (DriverType != dtSQLite) {
        bool own = false;
        try {
            own = EnsureTransaction(Query);
            const QString where =
                KeepSkipped ? QStringLiteral("(") + Where +
                                  QStringLiteral(") AND (id NOT IN (SELECT id FROM {IF MSSQL}#{fi}skipdeldata))")
                            : Where;
            Exec(Query, QStringLiteral("DELETE FROM data WHERE ") + where, WhereParams);
            CommitIfActive(Query);
            return drDone;
        } catch (const EDBEngineError &e) {
            RollbackIfOwn(Query, own);
            return StatusOf(e);
        } catch (const std::exception &) {
            RollbackIfOwn(Query, own);
            return drFailed;
        }
    }
    int status = drDone;
    bool keysOff = false;
    try {
        EnsureTransaction(Query);
        // Working lists live in the connection's temporary schema, never in the file.
        Exec(Query, QLatin1String(kDropDeleteTables));
        Exec(Query, QStringLiteral(
            "CREATE TEMP TABLE deldata (id TEXT, \"desc\" TEXT, datatype Integer); "
            "CREATE TEMP TABLE delfolders (id TEXT); CREATE TEMP TABLE delphrases (id TEXT); "
            "CREATE TEMP TABLE delhistory (hid Integer);"));
        if (Kind == 2)
            CollectSyncDeletions(Query);
        else
            Exec(Query, QStringLiteral("INSERT INTO deldata (id, \"desc\", datatype) SELECT id, \"desc\", datatype "
                                       "FROM data WHERE ") + Where, WhereParams);
        // Rows the caller listed to survive stay.
        if (KeepSkipped)
            Exec(Query, QStringLiteral("DELETE FROM deldata WHERE id IN (SELECT id FROM temp.skipdeldata)"));
        Exec(Query, QStringLiteral(
            "INSERT INTO delfolders (id) SELECT id FROM deldata WHERE datatype = 3; "
            "INSERT INTO delphrases (id) SELECT id FROM deldata WHERE datatype > 3; "
            "INSERT INTO delhistory (hid) SELECT hid FROM datahistory WHERE id IN (SELECT id FROM delphrases);"));
        CommitIfActive(Query);
        Exec(Query, QStringLiteral("PRAGMA foreign_keys = 0;"));
        keysOff = true;
        EnsureTransaction(Query);
        Exec(Query, QStringLiteral(
            "DELETE FROM data WHERE id IN (SELECT id FROM deldata); "
            "DELETE FROM folders WHERE id IN (SELECT id FROM delfolders); "
            "DELETE FROM phrases WHERE id IN (SELECT id FROM delphrases); "
            "DELETE FROM vars WHERE id IN (SELECT id FROM delphrases); "
            "DELETE FROM embfiles WHERE id IN (SELECT id FROM delphrases); "
            "DELETE FROM userstats WHERE id IN (SELECT id FROM delphrases); "
            "DELETE FROM datatags WHERE id IN (SELECT id FROM delphrases); "
            "DELETE FROM phraseshistory WHERE hid IN (SELECT hid FROM delhistory); "
            "DELETE FROM historyfiles WHERE hid IN (SELECT hid FROM delhistory); "
            "DELETE FROM datahistory WHERE hid IN (SELECT hid FROM delhistory); "
            "DELETE FROM datalevels WHERE id IN (SELECT id FROM deldata); "
            "DELETE FROM floats WHERE id IN (SELECT id FROM delfolders); "
            "DELETE FROM datausers WHERE id IN (SELECT id FROM delfolders); "
            "DELETE FROM dataworkgroups WHERE id IN (SELECT id FROM delfolders); "
            "DELETE FROM datadomains WHERE id IN (SELECT id FROM delfolders); "
            "DELETE FROM editusers WHERE id IN (SELECT id FROM deldata); "
            "DELETE FROM comments WHERE id IN (SELECT id FROM deldata);"));
        if (Kind == 1)
            Exec(Query, QStringLiteral("INSERT INTO deleteditems (id, \"desc\", datatype) "
                                       "SELECT id, \"desc\", datatype FROM deldata"));
        else if (Kind == 2)
            Exec(Query, QStringLiteral("DELETE FROM synclog WHERE rowid > :r AND act = 2 AND id IN "
                                       "(SELECT id FROM impdb.deleteditems EXCEPT SELECT id FROM deldata)"),
                 {{QStringLiteral("r"), SyncRowID}});
        Exec(Query, QLatin1String(kDropDeleteTables));
    } catch (const EDBEngineError &e) {
        status = StatusOf(e);
    } catch (const std::exception &) {
        status = drFailed;
    }
    try {
        CommitIfActive(Query);
        if (keysOff || status != drDone)
            Exec(Query, QStringLiteral("PRAGMA foreign_keys = 1;"));
        if (status != drDone)
            Exec(Query, QLatin1String(kDropDeleteTables));
        CommitIfActive(Query);
    } catch (const EDBEngineError &e) {
        if (status == drDone)
            status = StatusOf(e);
    }
    return status;
}

bool PurgeMarkedItems(TDBQuery &Query)
{
    bool keysOff = false;
    try {
        EnsureTransaction(Query);
        Exec(Query, QStringLiteral("DROP TABLE IF EXISTS temp.deldata; DROP TABLE IF EXISTS temp.delhistory; "
                                   "CREATE TEMP TABLE deldata (id TEXT, datatype Integer); "
                                   "CREATE TEMP TABLE delhistory (hid Integer);"));
        Exec(Query, QStringLiteral(
            "INSERT INTO deldata (id, datatype) "
            "WITH RECURSIVE reach(id) AS (SELECT id FROM data WHERE pid IS NULL OR pid = '' "
            "UNION SELECT d.id FROM data d JOIN reach r ON d.pid = r.id) "
            "SELECT id, datatype FROM data WHERE id NOT IN (SELECT id FROM reach); "
            "INSERT INTO delhistory (hid) SELECT hid FROM datahistory WHERE id IN (SELECT id FROM deldata);"));
        CommitIfActive(Query);
        Exec(Query, QStringLiteral("PRAGMA foreign_keys = 0;"));
        keysOff = true;
        EnsureTransaction(Query);
        QString del;
        for (const char *t : {"data", "folders", "phrases", "vars", "embfiles", "userstats", "datatags",
                              "datalevels", "floats", "datausers", "dataworkgroups", "datadomains",
                              "editusers", "comments"})
            del += QStringLiteral("DELETE FROM %1 WHERE id IN (SELECT id FROM deldata); ").arg(QLatin1String(t));
        for (const char *t : {"datahistory", "phraseshistory", "historyfiles"})
            del += QStringLiteral("DELETE FROM %1 WHERE hid IN (SELECT hid FROM delhistory); ").arg(QLatin1String(t));
        Exec(Query, del);
        CommitIfActive(Query);
        Exec(Query, QStringLiteral("PRAGMA foreign_keys = 1;"));
        keysOff = false;
        Exec(Query, QStringLiteral("DROP TABLE temp.deldata; DROP TABLE temp.delhistory;"));
        return true;
    } catch (const std::exception &) {
        try {
            if (TDBTransaction *t = Query.Transaction(); t && t->Active())
                t->Rollback();
            if (keysOff)
                Exec(Query, QStringLiteral("PRAGMA foreign_keys = 1;"));
            Exec(Query, QStringLiteral("DROP TABLE IF EXISTS temp.deldata; DROP TABLE IF EXISTS temp.delhistory;"));
        } catch (const std::exception &) {
        }
        return false;
    }
}

bool SaveFloatPos(TDBQuery &Query, const QString &ID, qint64 UID, int X, int Y, int Width, int Height)
{
    try {
        const QHash<QString, QVariant> p{{QStringLiteral("id"), ID},   {QStringLiteral("uid"), UID},
                                         {QStringLiteral("x"), X},     {QStringLiteral("y"), Y},
                                         {QStringLiteral("w"), Width}, {QStringLiteral("h"), Height}};
        Query.ClearParams();
        Query.SetParam(QStringLiteral("id"), ID);
        Query.SetParam(QStringLiteral("uid"), UID);
        Query.Open(QStringLiteral("SELECT COUNT(*) FROM floats WHERE id = :id AND uid = :uid"));
        if (FirstInt(Query, 0) > 0)
            Exec(Query, QStringLiteral("UPDATE floats SET x = :x, y = :y, width = :w, height = :h "
                                       "WHERE id = :id AND uid = :uid"), p);
        else
            Exec(Query, QStringLiteral("INSERT INTO floats (id, uid, x, y, width, height) "
                                       "VALUES(:id, :uid, :x, :y, :w, :h)"), p);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

qint64 SaveEmbeddedFile(TDBQuery &Query, const QString &ID, qint64 LID, bool Overwrite,
                        const QByteArray &Data, const QString &FileName, int FileType)
{
    const QString name = Cut(FileName);
    Query.ClearParams();
    Query.SetParam(QStringLiteral("id"), ID);
    Query.SetParam(QStringLiteral("lid"), LID);
    Query.SetParam(QStringLiteral("type"), FileType);
    Query.SetParam(QStringLiteral("filename"), name);
    Query.Open(QStringLiteral("SELECT fid FROM embfiles WHERE id = :id AND lid = :lid AND type = :type "
                              "AND filename = :filename"));
    qint64 fid = FirstInt(Query, -1);
    if (fid < 0) {
        Query.ClearParams();
        Query.SetParam(QStringLiteral("id"), ID);
        Query.SetParam(QStringLiteral("lid"), LID);
        Query.SetParam(QStringLiteral("type"), FileType);
        Query.SetParam(QStringLiteral("filename"), name);
        Query.SetParam(QStringLiteral("filedata"), Data.isNull() ? QByteArray("") : Data);
        fid = InsertReturningKey(Query, QStringLiteral("embfiles"), QStringLiteral("id, lid, type, filename, data"),
                                 QStringLiteral(":id, :lid, :type, :filename, :filedata"), QStringLiteral("fid"));
    } else if (Overwrite) {
        Exec(Query, QStringLiteral("UPDATE embfiles SET data = :filedata WHERE fid = :fid"),
             {{QStringLiteral("filedata"), Data.isNull() ? QByteArray("") : Data}, {QStringLiteral("fid"), fid}});
    }
    return fid;
}

qint64 GetVariableIdOrInsert(TDBQuery &Query, const QString &Name, bool OwnTransaction)
{
    try {
        const QString name = Cut(Name);
        Query.ClearParams();
        Query.SetParam(QStringLiteral("name"), name);
        Query.Open(QStringLiteral("SELECT {IF FB}FIRST 1{fi}{IF MSSQL}TOP 1{fi} vid FROM variables WHERE name = :name "
                                  "{IF SQLite}LIMIT 1{fi}{IF MySQL}LIMIT 1{fi}"));
        if (!Query.Eof())
            return FirstInt(Query, -1);
        if (OwnTransaction)
            EnsureTransaction(Query);
        Query.ClearParams();
        Query.SetParam(QStringLiteral("name"), name);
        const qint64 vid = InsertReturningKey(Query, QStringLiteral("variables"), QStringLiteral("name"),
                                              QStringLiteral(":name"), QStringLiteral("vid"));
        if (OwnTransaction)
            CommitIfActive(Query);
        return vid;
    } catch (const std::exception &) {
        return -1;
    }
}

static qint64 StatsKeyOrInsert(TDBQuery &q, const QString &value, const char *table, const char *key,
                               const char *column)
{
    if (value.isEmpty())
        return -1;
    try {
        const QString v = Cut(value).toLower();
        q.ClearParams();
        q.SetParam(QStringLiteral("v"), v);
        q.Open(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :v")
                   .arg(QLatin1String(key), QLatin1String(table), QLatin1String(column)));
        if (!q.Eof())
            return FirstInt(q, -1);
        q.ClearParams();
        q.SetParam(QStringLiteral("v"), v);
        return InsertReturningKey(q, QLatin1String(table), QLatin1String(column), QStringLiteral(":v"),
                                  QLatin1String(key));
    } catch (const std::exception &) {
        return -1;
    }
}

qint64 GetStatsFileId(TDBQuery &Query, const QString &FileGUID)
{
    return StatsKeyOrInsert(Query, FileGUID, "files", "fid", "guid");
}

qint64 ReadStatsOfFile(TDBQuery &Query, const QString &FileGUID,
                       const std::function<void(TDBQuery &Row)> &EachRow)
{
    if (FileGUID.isEmpty())
        return 0;
    Query.ClearParams();
    Query.SetParam(QStringLiteral("guid"), Cut(FileGUID).toLower());
    Query.Open(QStringLiteral("SELECT fid FROM files WHERE guid = :guid"));
    const qint64 fid = Query.Eof() ? 0 : Query.AsInteger(0, 0);
    if (fid <= 0)
        return 0;
    // Runs of an item: executed (5), executed from a hotkey (11) or an autotext (12).
    Query.ClearParams();
    Query.SetParam(QStringLiteral("fid"), fid);
    Query.Open(QStringLiteral(
        "SELECT dataid, COUNT(*) AS exec, MAX({iif MSSQL, \"date\", FB, \"date\", SQLite, \"date\", "
        "MySQL, `date`}) AS lastexec FROM actions WHERE fid = :fid AND datatype > 3 AND "
        "{iif MSSQL, \"action\", FB, \"action\", SQLite, \"action\", MySQL, `action`} IN (5, 11, 12) "
        "GROUP BY dataid ORDER BY dataid"));
    for (; !Query.Eof(); Query.Next())
        EachRow(Query);
    return fid;
}

qint64 GetStatsDomainId(TDBQuery &Query, const QString &Name)
{
    return StatsKeyOrInsert(Query, Name, "domains", "did", "name");
}

qint64 GetStatsUserId(TDBQuery &Query, const QString &Name, const QString &Domain, const QString &Groups)
{
    if (Name.isEmpty())
        return -1;
    try {
        const qint64 did = GetStatsDomainId(Query, Domain);
        const QString name = Cut(Name).toLower();
        const QString groups = QLatin1Char('(') + QString(Groups).replace(QLatin1String(","), QLatin1String("),("))
            + QLatin1Char(')');
        Query.ClearParams();
        Query.SetParam(QStringLiteral("name"), name);
        Query.SetParam(QStringLiteral("did"), did);
        Query.Open(QStringLiteral("SELECT uid FROM users WHERE name = :name AND did = :did"));
        if (!Query.Eof()) {
            const qint64 uid = FirstInt(Query, -1);
            Exec(Query, QStringLiteral("UPDATE users SET groups = :newdata WHERE uid = :uid"),
                 {{QStringLiteral("newdata"), groups}, {QStringLiteral("uid"), uid}});
            return uid;
        }
        Query.ClearParams();
        Query.SetParam(QStringLiteral("did"), did);
        Query.SetParam(QStringLiteral("name"), name);
        Query.SetParam(QStringLiteral("newdata"), groups);
        return InsertReturningKey(Query, QStringLiteral("users"), QStringLiteral("did, name, groups"),
                                  QStringLiteral(":did, :name, :newdata"), QStringLiteral("uid"));
    } catch (const std::exception &) {
        return -1;
    }
}

} // namespace bvx
