// Child lists of database folders: one query per folder in the order of the
// sort settings, new rows for inserted nodes, stored positions and subtree
// conditions.

#include "phrasedata/sql_rows.h"

#include "foundation/logger.h"
#include "database/row_helpers.h"
#include "phrasedata/file_services.h"
#include "phrasedata/permissions.h"
#include "phrasedata/phrase.h"

#include <QElapsedTimer>
#include <QSet>

namespace bvx {

using namespace sqlrows;

namespace {

// Rows per array statement of the position updates.
constexpr int kPositionArraySize = 1000;

QString Length(const QString &expr)
{
    return QStringLiteral("{IF MSSQL}LEN(%1){fi}{IF SQLite}LENGTH(%1){fi}{IF MySQL}LENGTH(%1){fi}"
                          "{IF FB}CHAR_LENGTH(%1){fi}")
        .arg(expr);
}

QString SortKey(int field, int mode)
{
    if (mode == 0) {
        switch (field) {
        case -2: return QStringLiteral("dt");
        case -1: return QStringLiteral("pos");
        case 0: return QStringLiteral("ld {IF SQLite}COLLATE NOCASE{fi}");
        case 3: return QStringLiteral("createdate");
        case 4: return QStringLiteral("moddate");
        case 5: return QStringLiteral("lastexec");
        case 6: return QStringLiteral("userstats.") + kCount;
        case 7: return QStringLiteral("lasteditor");
        case 12: return QStringLiteral("plain {IF SQLite}COLLATE NOCASE{fi}");
        default: return {};
        }
    }
    if (mode == 1) {
        switch (field) {
        case 0: return QStringLiteral("ld");
        // The editor's name by its column: a select alias cannot stand in an expression.
        case 7: return Length(QStringLiteral("users.") + kValue);
        case 12: return Length(QStringLiteral("plain"));
        default: return {};
        }
    }
    return {};
}

QString SortColumn(int field, int mode, int level)
{
    const QString desc = QStringLiteral("data.") + kDesc;
    const QString levelDesc =
        QStringLiteral("coalesce(datalevels.") + kDesc + QStringLiteral(", ") + desc + u')';
    if (field == -2 && mode == 0)
        return QStringLiteral("CASE datatype WHEN 10 THEN 3 ELSE datatype END as dt");
    if (field == 0 && mode == 0)
        return (level <= 1 ? desc : levelDesc) + QStringLiteral(" as ld");
    if (field == 0 && mode == 1)
        return Length(level <= 1 ? desc : levelDesc) + QStringLiteral(" as ld");
    // The lengths of the editor name and the plain text are ordered by their
    // expressions: a column "ld" of their own would clash with the description's.
    return {};
}

// Columns of the child queries from the level columns on, and the FROM part
// with the level join (and the content join in full-data mode).
QString ChildColumns(const TSortClause &sort, bool full)
{
    QString sql = QStringLiteral("datalevels.") + kDesc +
                  QStringLiteral(" as leveldesc, coalesce(datalevels.lid, 1) as curlid, ") +
                  sort.columns +
                  QStringLiteral("folders.popupvis, folders.active, folders.istemplate, folders.info, "
                                 "folders.ltextadd, folders.sortfield, folders.sortdir, "
                                 "folders.sortmode, folders.sortfield2, folders.sortdir2, "
                                 "folders.constr, folders.querystr, folders.fieldmap, "
                                 "folders.cachedyndata, folders.cachedate, ");
    if (full)
        sql += QStringLiteral("phrases.plain, phrases.rtf, phrases.html, phrases.rtf1, phrases.lang, "
                              "phrases.viewmode, ");
    sql += QStringLiteral("userstats.") + kCount +
           QStringLiteral(" as execcount, userstats.lastexec, users.") + kValue +
           QStringLiteral(" as lasteditor, floats.id as floatid, floats.x, floats.y, floats.width, "
                          "floats.height FROM data ");
    return sql;
}

QString LevelJoins(bool full)
{
    QString sql = QStringLiteral("LEFT OUTER JOIN datalevels ON (datalevels.id = data.id AND "
                                 "datalevels.lid = :lid) ");
    if (full)
        sql += QStringLiteral("LEFT OUTER JOIN phrases ON (data.id = phrases.id AND phrases.lid = "
                              "coalesce(datalevels.lid, 1)) ");
    return sql;
}

QString ChildJoins()
{
    return QStringLiteral("LEFT OUTER JOIN userstats ON (data.id = userstats.id AND userstats.uid "
                          "= :uid1) LEFT OUTER JOIN folders ON (data.id = folders.id) LEFT OUTER "
                          "JOIN floats ON (data.id = floats.id AND floats.uid = :uid2) LEFT OUTER "
                          "JOIN users ON (data.lastmoduser = users.uid) ");
}

TCustomQozFile *OwnFile(TCustomQozFolder *f)
{
    return f->IsFileNode() ? static_cast<TCustomQozFile *>(static_cast<TCustomQozData *>(f))
                           : f->ParentFile();
}

// The query a child load of folder F runs on (Query2 with second); null when
// there is none. A link folder loads no children: only its change mark goes.
TDBQuery *ChildLoadQuery(TCustomQozFolder *f, bool second, TCustomQozFile *&file)
{
    if (f->IsLink()) {
        f->DataModified = false;
        return nullptr;
    }
    file = OwnFile(f);
    if (!file || !f->IsSQL())
        return nullptr;
    return second ? file->Query2() : file->Query();
}

// The child query set up with the folder's level, the user and the parent key.
void PrepareChildQuery(TDBQuery *q, const QString &sql, int level, qint64 uid, const QString &pid)
{
    Prepared(q, sql);
    q->SetParam(QStringLiteral("lid"), level);
    q->SetParam(QStringLiteral("uid1"), uid);
    q->SetParam(QStringLiteral("uid2"), uid);
    q->SetParam(QStringLiteral("pid"), pid);
}

// The node kind of a child row; -1, logged, for a bad kind or key.
int RowKind(const TDBQuery &q, int schema)
{
    const QString key = Text(q, QStringLiteral("id"));
    const qint64 kind = Int(q, QStringLiteral("datatype"), -1);
    if (kind < 0 || kind > 10 || !ValidKey(key, schema)) {
        LogText(QStringLiteral("Error loading data: ") + key, -1);
        return -1;
    }
    return int(kind);
}

// The child takes its row; a failing row is logged and loading goes on.
bool TakeRow(TCustomQozData *child, TDBQuery &q)
{
    try {
        child->LoadFromDataQuery(q);
        return true;
    } catch (const std::exception &e) {
        LogText(QStringLiteral("Error loading data: ") + child->Description() + u' ' +
                    QString::fromUtf8(e.what()),
                -1);
        return false;
    }
}

struct LoadCounter {
    TCustomQozFile *f;
    explicit LoadCounter(TCustomQozFile *file) : f(file) { f->BeginLoadChildren(); }
    ~LoadCounter() { f->EndLoadChildren(); }
};

} // namespace

TSortClause BuildSortClause(int field, int mode, bool dir, int field2, bool dir2, int level,
                            bool fullDataMode)
{
    TSortClause r;
    QString order;
    QStringList columns;
    if (fullDataMode || field != 12) {
        order = SortKey(field, mode);
        columns << SortColumn(field, mode, level);
    }
    QString second;
    if (field != -1 && field != field2) {
        second = SortKey(field2, 0);
        if (!second.isEmpty()) {
            columns << SortColumn(field2, 0, level);
            if (dir2)
                second += QStringLiteral(" DESC");
        }
    }
    if (!order.isEmpty()) {
        if (dir)
            order += QStringLiteral(" DESC");
        if (!second.isEmpty())
            order = field2 == -2 ? second + QStringLiteral(", ") + order
                                 : order + QStringLiteral(", ") + second;
        r.orderBy = QStringLiteral("ORDER BY stag, ") + order;
    }
    for (const QString &c : columns)
        if (!c.isEmpty())
            r.columns += c + QStringLiteral(", ");
    return r;
}

// ---------------------------------------------------------------- loading children

void TCustomQozFolder::LoadSQLChildren(bool unblockUI)
{
    TCustomQozFile *file = nullptr;
    TDBQuery *q = ChildLoadQuery(this, false, file);
    if (!q)
        return;
    LoadCounter counter(file);
    const bool full = IsFullDataMode();
    const int level = CurrentLevelID();
    const TSortClause sort =
        BuildSortClause(fSortField, fSortMode, fSortDir, fSortField2, fSortDir2, level, full);
    const QString sql = QStringLiteral("SELECT data.*, CASE tag WHEN 11 THEN -2 ELSE tag END as stag, ") +
                        ChildColumns(sort, full) + LevelJoins(full) + ChildJoins() +
                        QStringLiteral("WHERE (pid = :pid) AND (datatype > 3 OR ") +
                        file->FolderReadCondition() + QStringLiteral(") ") + sort.orderBy;
    const int schema = SQLDBVersion();
    const TAddMode oldMode = fAddMode;
    fAddMode = amNoUpdate;
    try {
        PrepareChildQuery(q, sql, level, file->UserUID(), IDStr());
        q->Open();
        for (; !q->Eof(); q->Next()) {
            const int kind = RowKind(*q, schema);
            TCustomQozData *child = kind < 0 ? nullptr : Add(TQozDataType(kind), QString(), QString(), false);
            if (!child)
                continue;
            TakeRow(child, *q);
            if (unblockUI && fChildCount % 1000 == 0)
                KeepInterfaceResponsive();
        }
        q->Close();
        CommitIfActive(q);
    } catch (const std::exception &e) {
        LogText(QStringLiteral("Error loading data: ") + Description() + u' ' + QString::fromUtf8(e.what()), -1);
    }
    fAddMode = oldMode;
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
        if (auto *f = c->AsFolder()) {
            if (c->DataType() != dtDynamicFolder)
                f->LoadSQLChildren(unblockUI);
        } else {
            // A counter's value is read with the tree: its panel, the menus
            // and an output show the stored value from the start.
            if (c->DataType() == dtVariable)
                c->CheckSQLLoaded(false);
            if (schema < 16000008)
                if (auto *d = c->AsData()) {
                    d->UpdateAutotext();
                    d->UpdateHotkey();
                }
            c->UpdateVisuals();
        }
    }
    if (showToolbar) {
        needUpdate = true;
        if (TQozMainFile *main = ParentMainFile())
            main->AddToolbar(this);
    }
    UpdateVisuals();
    DataModified = false;
}

// ---------------------------------------------------------------- new rows and positions

void TCustomQozData::InsertRowSQL()
{
    TCustomQozFile *file = ParentFile();
    TDBQuery *q = file ? file->Query() : nullptr;
    if (!q || !fParentData)
        return;
    const QString parentKey = fParentData->GetIDStrNoReg();
    if (parentKey.isEmpty())
        return;
    const QString key = GetIDStrNoReg();
    if (!key.isEmpty() && ValidKey(key, SQLDBVersion())) {
        // An existing row moves: parent, position and modification time.
        try {
            TNodeTransaction tx(q, fDataLocked);
            q->Close();
            q->ClearParams();
            q->SetSQL(QStringLiteral("UPDATE data SET pid = :pid, pos = :pos, moddate = :now WHERE id = :id"));
            q->SetParam(QStringLiteral("pid"), parentKey);
            q->SetParam(QStringLiteral("pos"), fPosition);
            q->SetParam(QStringLiteral("now"), NowUTC());
            q->SetParam(QStringLiteral("id"), key);
            q->ExecSQL();
            if (q->RowsAffected() > 0)
                return;
            // MariaDB counts only rows that changed: is the row there?
            Prepared(q, QStringLiteral("SELECT COUNT(*) FROM data WHERE id = :id"));
            q->SetParam(QStringLiteral("id"), key);
            q->Open();
            const bool exists = !q->Eof() && q->AsInteger(0) > 0;
            q->Close();
            if (exists)
                return;
        } catch (const std::exception &) {
            return;
        }
    }
    QString newKey;
    if (!InsertDataRow(*q, Cut(StoredDescription(), 125), key, parentKey, -1, -1, fPosition, fDataType,
                       true, newKey) ||
        newKey == QLatin1String("-1"))
        return;
    if (newKey != key)
        SetUUID(newKey);
    if (auto *f = AsFolder())
        if (TQozPermissions *p = f->Permissions()) {
            // The new row carries the write right of everybody.
            p->OldReadUsers = QStringLiteral("*");
            p->OldWriteUsers = QStringLiteral("*");
        }
    DataModified = true;
    ForceSaveData = true;
}

void TCustomQozFolder::FixPositionsSQL()
{
    if (!IsSQL() || fChildCount < 2)
        return;
    TCustomQozFile *file = ParentFile();
    TDBQuery *q = file ? file->Query2() : nullptr;
    if (!q)
        return;
    QElapsedTimer timer;
    timer.start();
    try {
        TNodeTransaction tx(q, false);
        // One array statement; a row changes only when its position moved.
        q->SetSQL(QStringLiteral("UPDATE data SET pos = :pos, moddate = :now WHERE id = :id AND pos <> :pos2"));
        const QDateTime now = NowUTC();
        std::vector<std::vector<QVariant>> rows;
        rows.reserve(size_t(fChildCount));
        int pos = 0;
        for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
            c->fPosition = pos++;
            const QString key = c->GetIDStrNoReg();
            if (!key.isEmpty())
                rows.push_back({c->fPosition, now, key, c->fPosition});
        }
        q->ExecArray(rows, kPositionArraySize);
        tx.Commit();
    } catch (const std::exception &e) {
        LogText(QStringLiteral("Failed to set positions: ") + QString::fromUtf8(e.what()), -1);
        return;
    }
    LogText(QStringLiteral("Set positions time: %1 ms").arg(timer.elapsed()), -1);
}

// ---------------------------------------------------------------- subtree conditions

QString TCustomQozFolder::TreeSQLWHEREIDs(bool recurse, bool onlyWritable, bool includeTrash,
                                          const QString &field)
{
    if (IsTrashFolder() && !includeTrash)
        return {};
    if (IsFileNode() && recurse) {
        TCustomQozFolder *trash = static_cast<TCustomQozFile *>(static_cast<TCustomQozData *>(this))
                                      ->GetTrashFolder();
        if (!includeTrash && trash && !trash->GetIDStrNoReg().isEmpty())
            return QStringLiteral("%1 <> '%2'").arg(field, trash->GetIDStrNoReg());
        return {};
    }
    QStringList parts;
    // Keys are checked GUIDs or numbers, so they are safe inside the literal.
    const QString key = GetIDStrNoReg();
    if (ValidKey(key, SQLDBVersion()) && !(onlyWritable && !CheckCanChange(false, false)))
        parts << QStringLiteral("%1 = '%2'").arg(field, key);
    if (recurse)
        for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
            if (auto *f = c->AsFolder()) {
                const QString sub = f->TreeSQLWHEREIDs(true, onlyWritable, includeTrash, field);
                if (!sub.isEmpty())
                    parts << sub;
            }
    return parts.join(QStringLiteral(" OR "));
}


QString TCustomQozFolder::TreeSQLWHEREIDsEx(TDBQuery *q, bool recurse, bool onlyWritable,
                                            bool includeTrash, const QString &field)
{
    TCustomQozFile *file = OwnFile(this);
    if (recurse && fFolderCount > 500 && file)
        return SelectTreePIDs(q ? q : file->Query2(), field, true, onlyWritable, includeTrash);
    return TreeSQLWHEREIDs(recurse, onlyWritable, includeTrash, field);
}

QString TCustomQozFolder::SelectTreePIDs(TDBQuery *, const QString &field, bool dropIfExists,
                                         bool, bool includeTrash)
{
    TCustomQozFile *file = OwnFile(this);
    TDBQuery *q = file ? file->Query() : nullptr;
    const QString key = GetIDStrNoReg();
    // Nothing matches rather than everything when the folder has no usable key.
    if (!q || !ValidKey(key, SQLDBVersion()))
        return QStringLiteral("(1 = 0)");
    // The folder and every folder below it (kinds up to 3 and dynamic folders).
    auto cte = [&](const QString &root) {
        return QStringLiteral("cte (id, pid) AS (SELECT T.id, T.pid FROM data T WHERE T.id = %1 "
                              "UNION ALL SELECT T.id, T.pid FROM data T INNER JOIN cte C ON T.pid = "
                              "C.id WHERE (T.datatype < 4 OR T.datatype = 10)%2)")
            .arg(root, includeTrash ? QString() : QStringLiteral(" AND (T.tag <> 10)"));
    };
    if (q->DriverType() == dtFirebird) {
        // Firebird has no temporary tables without a schema change; the recursive
        // query runs as the subquery itself. The key is a checked GUID or number.
        return QStringLiteral("(%1 IN (WITH RECURSIVE %2 SELECT id FROM cte))")
            .arg(field, cte(u'\'' + key + u'\''));
    }
    if (dropIfExists)
        Prepared(q, QStringLiteral("{IF SQLite}DROP TABLE IF EXISTS temp.treeids{fi}"
                                   "{IF MySQL}DROP TEMPORARY TABLE IF EXISTS treeids{fi}"
                                   "{IF MSSQL}IF OBJECT_ID('tempdb..#treeids') IS NOT NULL DROP "
                                   "TABLE #treeids{fi}"))
            ->ExecSQL();
    // The working table lives on the connection, never in the file.
    Prepared(q, QStringLiteral("{IF SQLite}CREATE TEMP TABLE IF NOT EXISTS treeids (id TEXT){fi}"
                               "{IF MySQL}CREATE TEMPORARY TABLE IF NOT EXISTS treeids (id "
                               "VARCHAR(36)){fi}{IF MSSQL}IF OBJECT_ID('tempdb..#treeids') IS NULL "
                               "CREATE TABLE #treeids ([id] [nvarchar](36) COLLATE "
                               "DATABASE_DEFAULT){fi}"))
        ->ExecSQL();
    Prepared(q, QStringLiteral("{IF SQLite}DELETE FROM temp.treeids{fi}{IF MySQL}DELETE FROM "
                               "treeids{fi}{IF MSSQL}DELETE FROM #treeids{fi}"))
        ->ExecSQL();
    Prepared(q, QStringLiteral("{IF MSSQL}WITH %1 INSERT INTO #treeids SELECT id FROM cte{fi}"
                               "{IF SQLite}INSERT INTO treeids (id) WITH RECURSIVE %1 SELECT id "
                               "FROM cte{fi}{IF MySQL}INSERT INTO treeids (id) WITH RECURSIVE %1 "
                               "SELECT id FROM cte{fi}")
                    .arg(cte(QStringLiteral(":root"))));
    q->SetParam(QStringLiteral("root"), key);
    q->ExecSQL();
    CommitIfActive(q);
    return QStringLiteral("(%1 IN (SELECT id FROM {IF MSSQL}#{fi}treeids))").arg(field);
}

// ---------------------------------------------------------------- subtree loaders

void TCustomQozFile::LoadSQLPermissions(const QString &condition)
{
    TDBQuery *q = Query();
    if (!q || condition.isEmpty())
        return;
    const QString v = kValue;
    // The rights rows of every folder below, ordered by folder; the condition is
    // applied once (a MySQL temporary table may appear only once in a statement).
    const QString sql =
        QStringLiteral("SELECT p.id as id, p.ptype as ptype, p.%1 as %1, p.rights as rights FROM ("
                       "SELECT datausers.id as id, 1 as ptype, users.%1 as %1, datausers.rights as "
                       "rights FROM datausers INNER JOIN users ON datausers.uid = users.uid UNION "
                       "ALL SELECT dataworkgroups.id, 2, workgroups.%1, dataworkgroups.rights FROM "
                       "dataworkgroups INNER JOIN workgroups ON dataworkgroups.wid = workgroups.wid "
                       "UNION ALL SELECT datadomains.id, 3, domains.%1, datadomains.rights FROM "
                       "datadomains INNER JOIN domains ON datadomains.did = domains.did UNION ALL "
                       "SELECT data.id, 4, users.%1, 2 FROM data INNER JOIN users ON users.uid = "
                       "data.owner WHERE data.datatype = 3) p INNER JOIN data ON data.id = p.id "
                       "WHERE (data.datatype = 3) AND (%2) ORDER BY p.id, p.ptype")
            .arg(v, condition);
    Prepared(q, sql)->Open();
    while (!q->Eof()) {
        const QString id = Text(*q, QStringLiteral("id"));
        auto *folder = dynamic_cast<TCustomQozFolder *>(GetDataByID(id));
        if (!folder || !folder->Permissions()) {
            for (; !q->Eof() && Text(*q, QStringLiteral("id")) == id; q->Next()) {
            }
            continue;
        }
        folder->Permissions()->ClearRights();
        folder->Permissions()->QueryToData(*q, id);
        folder->PermissionsLoaded = true;
    }
    q->Close();
    CommitIfActive(q);
}

std::vector<int> TCustomQozFile::LevelsList()
{
    std::vector<int> levels;
    TDBQuery *q = Query();
    if (!q)
        return levels;
    Prepared(q, QStringLiteral("SELECT lid FROM levels ORDER BY lid"))->Open();
    for (; !q->Eof(); q->Next())
        levels.push_back(int(q->AsInteger(0)));
    q->Close();
    CommitIfActive(q);
    return levels;
}

void TCustomQozFolder::LoadChildrenPermissions()
{
    if (TCustomQozFile *file = OwnFile(this); file && IsSQL()) {
        const QString cond = TreeSQLWHEREIDsEx(file->Query(), true, false, false, QStringLiteral("pid"));
        // A file's whole tree has no restriction of its own.
        file->LoadSQLPermissions(cond.isEmpty() ? QStringLiteral("pid IS NOT NULL") : cond);
    }
}

void TCustomQozFolder::LoadChildrenTags()
{
    if (TCustomQozFile *file = OwnFile(this); file && IsSQL()) {
        const QString cond = TreeSQLWHEREIDsEx(file->Query(), true, false, false, QStringLiteral("pid"));
        file->LoadSQLTags(cond.isEmpty() ? QStringLiteral("pid IS NOT NULL") : cond);
    }
}

void TCustomQozFolder::LoadChildrenFiles()
{
    if (TCustomQozFile *file = OwnFile(this); file && IsSQL()) {
        const QString cond = TreeSQLWHEREIDsEx(file->Query(), true, false, false, QStringLiteral("pid"));
        file->LoadEmbFiles(
            QStringLiteral("SELECT embfiles.id, fid, type, filename, data, embfiles.lid FROM embfiles "
                           "INNER JOIN phrases ON (embfiles.id = phrases.id AND embfiles.lid = "
                           "phrases.lid) INNER JOIN data ON (data.id = phrases.id) WHERE "
                           "(embfiles.lid = %1) AND (%2);")
                .arg(CurrentLevelID())
                .arg(cond.isEmpty() ? QStringLiteral("pid IS NOT NULL") : cond));
    }
}

void TCustomQozFolder::ChildrenReloadDesc(bool recurse)
{
    if (TCustomQozFile *file = OwnFile(this))
        file->ReLoadDescriptions(TreeSQLWHEREIDsEx(nullptr, recurse, true, false, QStringLiteral("pid")));
}

void TCustomQozFolder::LoadPhrasesContainingText(const QString &whereStr, bool caseSensitive,
                                                 bool recurse)
{
    const DataModelSettings &s = Services().settings;
    // All content is loaded anyway.
    if (s.LoadAllSQLData || s.SizeColumnShown)
        return;
    if (TCustomQozFile *file = OwnFile(this))
        file->LoadPhraseContent(TreeSQLWHEREIDsEx(nullptr, recurse, true, false, QStringLiteral("pid")),
                                whereStr, caseSensitive);
}

void TCustomQozFolder::GetAllPhraseText(QString &s, bool)
{
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
        if (auto *p = dynamic_cast<TQozPhrase *>(c)) {
            const QString text = p->GetPlainText(true);
            if (!(text.contains(QLatin1String("{#")) && text.contains(u'}')))
                s += u'\r' + text;
            KeepInterfaceResponsive();
        } else if (auto *f = c->AsFolder()) {
            f->GetAllPhraseText(s, false);
        }
    }
}

// ---------------------------------------------------------------- partial reloads

void TCustomQozFolder::LoadSQLChildrenInsert(int, qint64 fromRow, bool selectNodes, bool unblockUI)
{
    TCustomQozFile *file = nullptr;
    TDBQuery *q = ChildLoadQuery(this, true, file);
    if (!q)
        return;
    std::vector<TCustomQozData *> added;
    {
        LoadCounter counter(file);
        const bool full = IsFullDataMode();
        const int level = CurrentLevelID();
        const QString sql =
            QStringLiteral("SELECT data.*, CASE tag WHEN 11 THEN -2 ELSE tag END as stag, ") +
            ChildColumns(TSortClause(), full) + LevelJoins(full) + ChildJoins() +
            QStringLiteral("WHERE (data.pid = :pid) AND (datatype > 3 OR ") +
            file->FolderReadCondition() + QStringLiteral(") AND (data.rowid > :fromrow) ORDER BY pos");
        const int schema = SQLDBVersion();
        const TAddMode oldMode = fAddMode;
        fAddMode = amNoUpdate;
        struct Restore {
            TCustomQozFolder *f;
            TAddMode m;
            ~Restore() { f->fAddMode = m; }
        } restore{this, oldMode};
        PrepareChildQuery(q, sql, level, file->UserUID(), IDStr());
        q->SetParam(QStringLiteral("fromrow"), fromRow);
        q->Open();
        for (; !q->Eof(); q->Next()) {
            const int kind = RowKind(*q, schema);
            if (kind < 0)
                continue;
            TCustomQozData *prev = ChildBeforePosition(int(Int(*q, QStringLiteral("pos"), 0)) - 1);
            TCustomQozData *child =
                InsertNewInternal(prev, TQozDataType(kind), QString(), QString(), false);
            if (child && TakeRow(child, *q)) {
                added.push_back(child);
                if (selectNodes)
                    child->SelectNode();
            }
            KeepInterfaceResponsive();
        }
        q->Close();
        CommitIfActive(q);
        for (TCustomQozData *c : added) {
            if (auto *f = c->AsFolder()) {
                f->SetExtraDataLoaded(false);
                f->LoadPermissionsSQL();
                if (c->DataType() == dtDynamicFolder)
                    continue;
                f->LoadSQLChildren(unblockUI);
                f->LoadChildrenPermissions();
            } else {
                if (c->DataType() == dtVariable)
                    c->CheckSQLLoaded(false);
                if (schema < 16000008)
                    if (auto *d = c->AsData()) {
                        d->UpdateAutotext();
                        d->UpdateHotkey();
                    }
                c->UpdateVisuals();
            }
        }
    }
    if (fSortField == -1)
        FixPositionsSQL();
    LoadChildrenTags();
    if (IsFullDataMode())
        LoadChildrenFiles();
    DataModified = false;
}

// ---------------------------------------------------------------- re-sorting

void TCustomQozFolder::SortSQL(bool unblockUI)
{
    TCustomQozFile *file = OwnFile(this);
    TDBQuery *q = file && IsSQL() ? file->Query() : nullptr;
    if (!q || !fFirstChild)
        return;
    const bool full = IsFullDataMode();
    const int level = CurrentLevelID();
    const TSortClause sort =
        BuildSortClause(fSortField, fSortMode, fSortDir, fSortField2, fSortDir2, level, full);
    LoadCounter counter(file);
    QElapsedTimer timer;
    timer.start();
    QString sql = QStringLiteral("SELECT data.id, data.") + kDesc +
                  QStringLiteral(", createdate, moddate, CASE tag WHEN 11 THEN -2 ELSE tag END as "
                                 "stag, datalevels.") +
                  kDesc + QStringLiteral(" as leveldesc, coalesce(datalevels.lid, 1) as curlid, ") +
                  sort.columns + QStringLiteral("userstats.") + kCount +
                  QStringLiteral(" as execcount, userstats.lastexec, users.") + kValue +
                  QStringLiteral(" as lasteditor");
    if (full)
        sql += QStringLiteral(", phrases.plain");
    sql += QStringLiteral(" FROM data ") + LevelJoins(full) +
           QStringLiteral("LEFT OUTER JOIN userstats ON (data.id = userstats.id AND userstats.uid = "
                          ":uid1) LEFT OUTER JOIN users ON (data.lastmoduser = users.uid) WHERE "
                          "(pid = :pid) AND (datatype > 3 OR ") +
           file->FolderReadCondition() + QStringLiteral(") ") + sort.orderBy;
    Prepared(q, sql);
    q->SetParam(QStringLiteral("lid"), level);
    q->SetParam(QStringLiteral("uid1"), file->UserUID());
    q->SetParam(QStringLiteral("pid"), IDStr());
    q->Open();
    LogText(QStringLiteral("Sort select time: %1 ms").arg(timer.restart()), -1);
    std::vector<TCustomQozData *> order;
    order.reserve(size_t(fChildCount));
    QSet<TCustomQozData *> linked;
    try {
        for (; !q->Eof(); q->Next()) {
            TCustomQozData *d = file->GetDataByID(Text(*q, QStringLiteral("id")));
            if (!d || d->fParentData != this || linked.contains(d))
                continue;
            order.push_back(d);
            linked.insert(d);
            if (unblockUI && order.size() % 1000 == 0)
                KeepInterfaceResponsive();
        }
    } catch (const std::exception &e) {
        LogText(QStringLiteral("Sort Error: %1").arg(QString::fromUtf8(e.what())), -1);
    }
    q->Close();
    CommitIfActive(q);
    // Children the rows did not name (not readable, or rows gone) stay in the
    // list, in their old order after the linked ones.
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        if (!linked.contains(c))
            order.push_back(c);
    const size_t n = order.size();
    for (size_t i = 0; i < n; ++i) {
        order[i]->fPrevData = i > 0 ? order[i - 1] : nullptr;
        order[i]->fNextData = i + 1 < n ? order[i + 1] : nullptr;
    }
    fFirstChild = order.front();
    fLastChild = order.back();
    if (fDataType == dtFile)
        static_cast<TCustomQozFile *>(static_cast<TCustomQozData *>(this))->ProcTrashFolder(false);
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        c->UpdateTreeNodePosition();
    LogText(QStringLiteral("Sort data time: %1 ms").arg(timer.elapsed()), -1);
}

// ---------------------------------------------------------------- one position

void TCustomQozData::SavePositionSQL()
{
    TCustomQozFile *file = ParentFile();
    const QString key = GetIDStrNoReg();
    TDBQuery *q = IsSQL() && file && !key.isEmpty() ? NodeQuery() : nullptr;
    if (!q)
        return;
    try {
        Prepared(q, QStringLiteral("UPDATE data SET lastmoduser = :muser, pid = :pid, pos = :pos, "
                                   "moddate = :mdate WHERE id = :id"));
        q->SetParam(QStringLiteral("muser"), file->UserUID());
        const QString pid = fParentData && !IsFileNode() ? fParentData->GetIDStrNoReg() : QString();
        q->SetParam(QStringLiteral("pid"), pid.isEmpty() ? QVariant() : QVariant(pid));
        q->SetParam(QStringLiteral("pos"), fPosition);
        q->SetParam(QStringLiteral("mdate"), fModDate.isValid() ? fModDate.toUTC() : NowUTC());
        q->SetParam(QStringLiteral("id"), key);
        q->ExecSQL();
    } catch (const std::exception &e) {
        LogText(QStringLiteral("Error saving position: ") + QString::fromUtf8(e.what()), -1);
    }
}

} // namespace bvx
