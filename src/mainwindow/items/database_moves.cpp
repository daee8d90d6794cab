// Moves and copies inside one phrase database without writing the rows one
// by one. A move puts the keys into the connection's temporary list
// "moveids" (an array statement), one UPDATE per restore path gives them
// their new parent, and the target's positions are renumbered with one array
// statement; the nodes then move in memory without statements of their own.
// A copy lists old and new keys in "dupids" and copies the rows of every
// table with one INSERT ... SELECT each; the new rows are then read into the
// tree.
#include "mainwindow/items/item_moves.h"

#include "phrasedata/nodes.h"
#include "phrasedata/sql_rows.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include "foundation/text_encoding.h"

#include <QElapsedTimer>
#include <QSet>

#include <algorithm>
#include <map>

namespace bvx
{

namespace
{

const QString kDropMoveIds =
    QStringLiteral("{IF SQLite}DROP TABLE IF EXISTS temp.moveids{fi}{IF MySQL}DROP TEMPORARY TABLE "
                   "IF EXISTS moveids{fi}"
                   "{IF MSSQL}IF OBJECT_ID('tempdb..#moveids') IS NOT NULL DROP TABLE #moveids{fi}"
                   "{IF FB}DELETE FROM moveids{fi}");

void RollbackIfActive(TDBQuery *q)
{
    if (q->Transaction() && q->Transaction()->Active())
        q->Transaction()->Rollback();
}

// Empties a key list of the connection; one that is not there yet is no error.
void DropKeyTable(TDBQuery *q, const QString &Drop)
{
    try {
        sqlrows::Prepared(q, Drop)->ExecSQL();
        sqlrows::CommitIfActive(q);
    } catch (const std::exception &) {
        RollbackIfActive(q);
    }
}

// An empty key list on the connection (never in the user's file). In Firebird
// the table itself stays in the database and only its rows are the connection's.
void CreateKeyTable(TDBQuery *q, const QString &Drop, const QString &FirebirdCreate,
                    const QString &Create)
{
    DropKeyTable(q, Drop);
    if (q->DriverType() == dtFirebird) {
        try {
            sqlrows::Prepared(q, FirebirdCreate)->ExecSQL();
            sqlrows::CommitIfActive(q);
        } catch (const std::exception &) {
            RollbackIfActive(q); // made by an earlier move or copy
        }
        return;
    }
    sqlrows::Prepared(q, Create)->ExecSQL();
    sqlrows::CommitIfActive(q);
}

void CreateMoveIds(TDBQuery *q)
{
    CreateKeyTable(
        q, kDropMoveIds,
        QStringLiteral("CREATE GLOBAL TEMPORARY TABLE moveids (id VARCHAR(36), grp "
                       "INTEGER) ON COMMIT PRESERVE ROWS"),
        QStringLiteral("{IF SQLite}CREATE TEMP TABLE moveids (id TEXT, grp INTEGER){fi}"
                       "{IF MSSQL}CREATE TABLE #moveids ([id] [nvarchar](36) COLLATE "
                       "DATABASE_DEFAULT, [grp] [int]){fi}"
                       "{IF MySQL}CREATE TEMPORARY TABLE moveids (id VARCHAR(36), grp INT){fi}"));
}

void DropMoveIds(TDBQuery *q)
{
    DropKeyTable(q, kDropMoveIds);
}

bool InTrashFolder(const TCustomQozFolder *Folder)
{
    auto *f = const_cast<TCustomQozFolder *>(Folder);
    return f->IsTrashFolder() || f->IsInTrash();
}

} // namespace

QList<TCustomQozData *> TItemMoves::MoveItemsSQL(TCustomQozFile *File,
                                                 const QList<TCustomQozData *> &Items,
                                                 TCustomQozFolder *Target, TCustomQozData *After)
{
    auto *file = dynamic_cast<TQozFile *>(File);
    TDBQuery *q = file && Target ? file->Query2() : nullptr;
    if (!q || Items.isEmpty())
        return {};
    TCustomQozFolder *from = Items.first()->ParentData();
    if (from && !from->CheckCanChange(false, false))
        return {};
    QElapsedTimer tick;
    tick.start();

    // The items that go: not the target, nothing holding it, nothing of
    // another file, and only rows the database has.
    QList<TCustomQozData *> items;
    QSet<TCustomQozData *> moving;
    for (TCustomQozData *item : Items) {
        if (item == Target || Target->IsChildOf(item) || item->IsFileNode() ||
            item->ParentFile() != File || !item->ParentData() || moving.contains(item))
            continue;
        if (item->GetIDStrNoReg().isEmpty())
            return {}; // a node without its row: the callers' item-wise path writes it
        items << item;
        moving.insert(item);
    }
    if (items.isEmpty())
        return {};
    const bool intoTrash = InTrashFolder(Target);
    const bool deactivate = !intoTrash && !Target->IsActive(false);
    // A restore path per item (into the trash); one UPDATE for each distinct one.
    QHash<QString, int> groups;
    QList<QString> paths;
    std::vector<std::vector<QVariant>> rows;
    rows.reserve(size_t(items.size()));
    for (TCustomQozData *item : items) {
        const QString path =
            intoTrash ? (item->IsInTrash() ? item->RestorePath() : item->GenRestorePath())
                      : QString();
        auto g = groups.constFind(path);
        if (g == groups.constEnd()) {
            g = groups.insert(path, int(paths.size()));
            paths << path;
        }
        rows.push_back({item->GetIDStrNoReg().left(36), *g});
    }
    DoLog(QStringLiteral("Generate move list time: %1 ms").arg(tick.elapsed()), 7);

    // The rows first: a failing statement leaves the tree as it is.
    tick.restart();
    bool folders = false;
    for (TCustomQozData *item : items)
        folders = folders || item->IsFolder();
    try {
        CreateMoveIds(q);
        sqlrows::TNodeTransaction tx(q, false);
        sqlrows::Prepared(
            q, QStringLiteral("INSERT INTO {IF MSSQL}#{fi}moveids (id, grp) VALUES (:id, :grp)"));
        q->ExecArray(rows, 1000);
        const QDateTime now = sqlrows::NowUTC();
        for (int g = 0; g < paths.size(); ++g) {
            sqlrows::Prepared(
                q,
                QStringLiteral("UPDATE data SET pid = :pid, restorepath = :rpath, moddate = :mdate "
                               "WHERE id IN (SELECT id FROM {IF MSSQL}#{fi}moveids WHERE grp = "
                               ":grp)"));
            q->SetParam(QStringLiteral("pid"), Target->IDStr());
            q->SetParam(QStringLiteral("rpath"), paths[g]);
            // The client's clock in UTC: a Firebird server's own time is local.
            q->SetParam(QStringLiteral("mdate"), now);
            q->SetParam(QStringLiteral("grp"), g);
            q->ExecSQL();
        }
        if (deactivate && folders)
            sqlrows::Prepared(
                q, QStringLiteral("UPDATE folders SET active = 0 WHERE id IN (SELECT id FROM "
                                  "{IF MSSQL}#{fi}moveids)"))
                ->ExecSQL();
        tx.Commit();
    } catch (const std::exception &e) {
        RollbackIfActive(q);
        DropMoveIds(q);
        DoLog(QStringLiteral("Failed to move data: ") + QString::fromUtf8(e.what()), 8);
        Error(2794, QStringLiteral("The item could not be moved."));
        return {};
    }
    DropMoveIds(q);
    DoLog(QStringLiteral("Move query time: %1 ms").arg(tick.elapsed()), 7);

    // The nodes follow without statements of their own, in their order after
    // the anchor (an anchor that moves itself gives way to its predecessor).
    TCustomQozData *prev = After ? After : Target->LastNotTrashChild(nullptr);
    while (prev && moving.contains(prev))
        prev = prev->PrevData();
    if (prev && prev->ParentData() != Target)
        prev = Target->LastNotTrashChild(nullptr);
    const TAddMode mode = Target->AddMode();
    Target->SetAddMode(amNoUpdate);
    QList<TCustomQozData *> placed;
    for (qsizetype i = 0; i < items.size(); ++i) {
        TCustomQozData *item = items[i];
        if (item == fViews.PrevFolder)
            fViews.PrevFolder = nullptr;
        const QString keep = paths[rows[size_t(i)][1].toInt()];
        TCustomQozFolder *parent = item->ParentData();
        // Before it is linked in: the folder's row written then keeps it.
        if (auto *f = item->AsFolder(); f && deactivate)
            f->SetActive(false);
        if (!parent->Remove(item))
            continue;
        if (!Target->InsertAfter(prev, item, false, true, false)) {
            parent->InsertAfter(parent->LastChild(), item, false, true, false);
            continue;
        }
        item->SetRestorePath(keep);
        prev = item;
        placed << item;
    }
    Target->SetAddMode(mode);
    Target->FixPositionsSQL();
    return placed;
}

namespace
{

const QString kDropDupIds =
    QStringLiteral("{IF SQLite}DROP TABLE IF EXISTS temp.dupids{fi}{IF MySQL}DROP TEMPORARY TABLE "
                   "IF EXISTS dupids{fi}"
                   "{IF MSSQL}IF OBJECT_ID('tempdb..#dupids') IS NOT NULL DROP TABLE #dupids{fi}"
                   "{IF FB}DELETE FROM dupids{fi}");

void CreateDupIds(TDBQuery *q)
{
    CreateKeyTable(
        q, kDropDupIds,
        QStringLiteral("CREATE GLOBAL TEMPORARY TABLE dupids (newid VARCHAR(36), id "
                       "VARCHAR(36), pid VARCHAR(36), pos INTEGER, istop INTEGER) ON "
                       "COMMIT PRESERVE ROWS"),
        QStringLiteral("{IF SQLite}CREATE TEMP TABLE dupids (newid TEXT, id TEXT, pid TEXT, pos "
                       "INTEGER, istop INTEGER){fi}"
                       "{IF MSSQL}CREATE TABLE #dupids ([newid] [nvarchar](36) COLLATE "
                       "DATABASE_DEFAULT, [id] [nvarchar](36) COLLATE DATABASE_DEFAULT, [pid] "
                       "[nvarchar](36) COLLATE DATABASE_DEFAULT, [pos] [int], [istop] [int]){fi}"
                       "{IF MySQL}CREATE TEMPORARY TABLE dupids (newid VARCHAR(36), id "
                       "VARCHAR(36), pid VARCHAR(36), pos INT, istop INT){fi}"));
}

void DropDupIds(TDBQuery *q)
{
    DropKeyTable(q, kDropDupIds);
}

// One INSERT ... SELECT per table: the copied rows under the new keys.
QStringList CopyStatements()
{
    using sqlrows::kDesc;
    using sqlrows::kTrigger;
    using sqlrows::kValue;
    const QString d = QStringLiteral("{IF MSSQL}#{fi}dupids");
    const auto join = [&](const QString &Table) {
        return QStringLiteral(" FROM ") + Table + QStringLiteral(" INNER JOIN ") + d +
               QStringLiteral(" ON (") + d + QStringLiteral(".id = ") + Table +
               QStringLiteral(".id)");
    };
    QStringList s;
    // A copied top item takes its new parent now; the rows below it keep their
    // old parent until the last statement, so every parent key exists while
    // the rows go in.
    s << QStringLiteral("INSERT INTO data (id, pid, owner, color, icon, pos, datatype, ") + kDesc +
             QStringLiteral(
                 ", atexttype, allowedapps, declinedapps, timingtype, timinginterval, pastetarget, "
                 "pasteparams, hint, comment, ") +
             kTrigger + QStringLiteral(") SELECT ") + d + QStringLiteral(".newid, CASE WHEN ") + d +
             QStringLiteral(".istop = 1 THEN ") + d +
             QStringLiteral(".pid ELSE data.pid END, data.owner, data.color, "
                            "data.icon, ") +
             d + QStringLiteral(".pos, data.datatype, data.") + kDesc +
             QStringLiteral(
                 ", data.atexttype, data.allowedapps, data.declinedapps, data.timingtype, "
                 "data.timinginterval, data.pastetarget, data.pasteparams, data.hint, "
                 "data.comment, data.") +
             kTrigger + join(QStringLiteral("data"));
    s << QStringLiteral(
             "INSERT INTO folders (id, popupvis, active, istemplate, info, ltextadd, rtextadd, "
             "sortfield, "
             "sortdir, sortmode, sortfield2, sortdir2, constr, querystr, fieldmap, cachedyndata, "
             "cachedate) SELECT ") +
             d +
             QStringLiteral(".newid, popupvis, active, istemplate, info, ltextadd, rtextadd, "
                            "sortfield, sortdir, "
                            "sortmode, sortfield2, sortdir2, constr, querystr, fieldmap, "
                            "cachedyndata, cachedate") +
             join(QStringLiteral("folders"));
    s << QStringLiteral("INSERT INTO datalevels (id, lid, ") + kDesc + QStringLiteral(") SELECT ") +
             d + QStringLiteral(".newid, datalevels.lid, datalevels.") + kDesc +
             join(QStringLiteral("datalevels"));
    s << QStringLiteral("INSERT INTO phrases (id, lid, plain, rtf, html, rtf1, rtfd, lang, "
                        "viewmode) SELECT ") +
             d + QStringLiteral(".newid, lid, plain, rtf, html, rtf1, rtfd, lang, viewmode") +
             join(QStringLiteral("phrases"));
    s << QStringLiteral("INSERT INTO vars (id, ") + kValue + QStringLiteral(", inc) SELECT ") + d +
             QStringLiteral(".newid, vars.") + kValue + QStringLiteral(", inc") +
             join(QStringLiteral("vars"));
    s << QStringLiteral(
             "INSERT INTO embfiles (id, lid, {iif (MSSQL, type, FB, type, SQLite, type, MySQL, "
             "`type`)}, "
             "{iif (MSSQL, data, FB, data, SQLite, data, MySQL, `data`)}, filename) SELECT ") +
             d +
             QStringLiteral(
                 ".newid, embfiles.lid, embfiles.{iif (MSSQL, type, FB, type, SQLite, type, MySQL, "
                 "`type`)}, embfiles.{iif (MSSQL, data, FB, data, SQLite, data, MySQL, `data`)}, "
                 "embfiles.filename") +
             join(QStringLiteral("embfiles"));
    for (const auto &[table, columns] :
         {std::pair{QStringLiteral("datausers"), QStringLiteral("uid, rights")},
          std::pair{QStringLiteral("dataworkgroups"), QStringLiteral("wid, rights")},
          std::pair{QStringLiteral("datadomains"), QStringLiteral("did, rights")},
          std::pair{QStringLiteral("datatags"), QStringLiteral("tid")},
          std::pair{QStringLiteral("floats"), QStringLiteral("uid, x, y, width, height")}}) {
        QStringList qualified;
        for (const QString &c : columns.split(QStringLiteral(", ")))
            qualified << table + u'.' + c;
        s << QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (id, ") + columns +
                 QStringLiteral(") SELECT ") + d + QStringLiteral(".newid, ") +
                 qualified.join(QStringLiteral(", ")) + join(table);
    }
    // The rows below the copied folders under their copied parents.
    s << QStringLiteral("UPDATE data SET pid = COALESCE((SELECT ") + d +
             QStringLiteral(".pid FROM ") + d + QStringLiteral(" WHERE ") + d +
             QStringLiteral(".newid = data.id AND ") + d +
             QStringLiteral(".istop = 0), pid) WHERE rowid > :fromrow");
    return s;
}

// The rows of the folder's sub-tree: each under the new key of its parent's copy.
void ListCopiedTree(TCustomQozFolder *Folder, const QString &NewKey,
                    std::vector<std::vector<QVariant>> &Rows)
{
    for (TCustomQozData *c = Folder->FirstChild(); c; c = c->NextData()) {
        const QString key = c->GetIDStrNoReg();
        if (key.isEmpty())
            continue;
        const QString newKey = NewGUIDString();
        Rows.push_back({newKey, key.left(36), NewKey, c->Position(), 0});
        if (auto *f = c->AsFolder())
            ListCopiedTree(f, newKey, Rows);
    }
}

bool AllStored(TCustomQozData *Item)
{
    if (Item->GetIDStrNoReg().isEmpty())
        return false;
    if (auto *f = Item->AsFolder())
        for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
            if (!AllStored(c))
                return false;
    return true;
}

} // namespace

bool TItemMoves::CanDuplicateSQL(TCustomQozFile *File, const QList<TCustomQozData *> &Items,
                                 TCustomQozFolder *Target) const
{
    auto *file = dynamic_cast<TQozFile *>(File);
    if (!file || !file->Query2() || Items.isEmpty() || File->SQLDBVersion() < 16000008)
        return false;
    if (Target && (Target->ParentFile() != File && Target != static_cast<TCustomQozData *>(File)))
        return false;
    if (Target && InTrashFolder(Target))
        return false;
    for (TCustomQozData *item : Items)
        if (item->ParentFile() != File || item->IsFileNode() || !item->ParentData() ||
            InTrashFolder(item->ParentData()) || !AllStored(item))
            return false;
    return true;
}

QList<TCustomQozData *> TItemMoves::DuplicateItemsSQL(TCustomQozFile *File,
                                                      const QList<TCustomQozData *> &Items,
                                                      TCustomQozFolder *Target,
                                                      TCustomQozData *After)
{
    if (!CanDuplicateSQL(File, Items, Target))
        return {};
    TDBQuery *q = static_cast<TQozFile *>(File)->Query2();
    QElapsedTimer tick;
    tick.start();
    // The copies by folder: each item's own (right after it) or the target.
    std::map<TCustomQozFolder *, QList<TCustomQozData *>> byFolder;
    QList<TCustomQozFolder *> folders;
    for (TCustomQozData *item : Items) {
        if (Target && (item == Target || Target->IsChildOf(item)))
            continue; // never a folder into its own copy
        TCustomQozFolder *f = Target ? Target : item->ParentData();
        if (!byFolder.count(f))
            folders << f;
        byFolder[f] << item;
    }
    if (folders.isEmpty())
        return {};
    for (TCustomQozFolder *f : folders)
        if (!f->CheckCanChange(false, false))
            return {};

    qint64 fromRow = 0;
    std::vector<std::vector<QVariant>> rows;
    // Shifts of the rows after each insertion place: (folder key, after position, by).
    std::vector<std::vector<QVariant>> shifts;
    QStringList topKeys;
    try {
        q->Open(QStringLiteral("SELECT MAX(rowid) FROM data"));
        fromRow = q->Eof() ? 0 : q->Field(0).toLongLong();
        q->Close();
        sqlrows::CommitIfActive(q);
        for (TCustomQozFolder *f : folders) {
            // Stored positions equal to the tree's order first.
            f->FixPositionsSQL();
            QList<TCustomQozData *> &items = byFolder[f];
            const QString pid = f->IDStr();
            const auto place = [&](TCustomQozData *Item, int Pos) {
                const QString newKey = NewGUIDString();
                topKeys << newKey;
                rows.push_back({newKey, Item->GetIDStrNoReg().left(36), pid, Pos, 1});
                if (auto *sub = Item->AsFolder())
                    ListCopiedTree(sub, newKey, rows);
            };
            if (!Target) {
                // Each copy right after its item: the k-th of the folder moves
                // everything after its item by one.
                std::sort(items.begin(), items.end(), [](TCustomQozData *a, TCustomQozData *b) {
                    return a->Position() < b->Position();
                });
                for (qsizetype k = 0; k < items.size(); ++k)
                    place(items[k], items[k]->Position() + int(k) + 1);
                for (qsizetype k = items.size(); k-- > 0;)
                    shifts.push_back({1, pid, items[k]->Position()});
                // The tree's positions follow the rows'.
                for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData()) {
                    int before = 0;
                    for (TCustomQozData *x : items)
                        before += x->Position() < c->Position();
                    c->SetPosition(c->Position() + before);
                }
            } else {
                TCustomQozData *anchor =
                    After && After->ParentData() == f ? After : f->LastNotTrashChild(nullptr);
                const int base = anchor ? anchor->Position() : -1;
                for (qsizetype k = 0; k < items.size(); ++k)
                    place(items[k], base + int(k) + 1);
                shifts.push_back({int(items.size()), pid, base});
                for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
                    if (c->Position() > base)
                        c->SetPosition(c->Position() + int(items.size()));
            }
        }
    } catch (const std::exception &e) {
        RollbackIfActive(q);
        DoLog(QStringLiteral("Failed to copy data: ") + QString::fromUtf8(e.what()), 8);
        Error(2794, QStringLiteral("The item could not be copied."));
        return {};
    }
    const bool deactivate = Target && !Target->IsActive(false);
    try {
        CreateDupIds(q);
        sqlrows::TNodeTransaction tx(q, false);
        sqlrows::Prepared(q, QStringLiteral("INSERT INTO {IF MSSQL}#{fi}dupids (newid, id, pid, "
                                            "pos, istop) VALUES (:n, :i, :p, :o, :t)"));
        q->ExecArray(rows, 1000);
        sqlrows::Prepared(
            q, QStringLiteral("UPDATE data SET pos = pos + :by WHERE pid = :pid AND pos > :after"));
        q->ExecArray(shifts, 1000);
        for (const QString &sql : CopyStatements()) {
            sqlrows::Prepared(q, sql);
            if (sql.contains(QLatin1String(":fromrow")))
                q->SetParam(QStringLiteral("fromrow"), fromRow);
            q->ExecSQL();
        }
        if (deactivate) {
            sqlrows::Prepared(
                q, QStringLiteral(
                       "UPDATE folders SET active = 0 WHERE id IN (SELECT id FROM data WHERE "
                       "rowid > :fromrow AND datatype <> 4)"));
            q->SetParam(QStringLiteral("fromrow"), fromRow);
            q->ExecSQL();
        }
        tx.Commit();
    } catch (const std::exception &e) {
        RollbackIfActive(q);
        DropDupIds(q);
        DoLog(QStringLiteral("Failed to copy data: ") + QString::fromUtf8(e.what()), 8);
        Error(2794, QStringLiteral("The item could not be copied."));
        // The tree's positions as they are stored again.
        for (TCustomQozFolder *f : folders)
            f->FixPositionsSQL();
        return {};
    }
    DropDupIds(q);
    DoLog(QStringLiteral("Duplicate query time: %1 ms").arg(tick.elapsed()), 7);
    // The new rows into the tree, at their positions.
    for (TCustomQozFolder *f : folders)
        f->LoadSQLChildrenInsert(0, fromRow, false, false);
    QList<TCustomQozData *> copies;
    for (const QString &key : topKeys)
        if (TCustomQozData *c = static_cast<TQozFile *>(File)->GetDataByID(key))
            copies << c;
    return copies;
}

} // namespace bvx
