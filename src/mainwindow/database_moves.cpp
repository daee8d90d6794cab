// Moves inside one phrase database without writing the moved rows one by one:
// the keys go into the connection's temporary list "moveids" (an array
// statement), one UPDATE per restore path gives them their new parent, and
// the target's positions are renumbered with one array statement. The nodes
// then move in memory without any statement of their own.
#include "mainwindow/item_moves.h"

#include "phrasedata/nodes.h"
#include "phrasedata/sql_rows.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <QElapsedTimer>
#include <QSet>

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

// An empty key list on the connection (never in the user's file).
void CreateMoveIds(TDBQuery *q)
{
    try {
        sqlrows::Prepared(q, kDropMoveIds)->ExecSQL();
        sqlrows::CommitIfActive(q);
    } catch (const std::exception &) {
        // Not there yet.
        RollbackIfActive(q);
    }
    if (q->DriverType() == dtFirebird) {
        // The table itself stays in the database; its rows are the connection's.
        try {
            sqlrows::Prepared(
                q, QStringLiteral("CREATE GLOBAL TEMPORARY TABLE moveids (id VARCHAR(36), grp "
                                  "INTEGER) ON COMMIT PRESERVE ROWS"))
                ->ExecSQL();
            sqlrows::CommitIfActive(q);
        } catch (const std::exception &) {
            RollbackIfActive(q); // made by an earlier move
        }
        return;
    }
    sqlrows::Prepared(
        q, QStringLiteral("{IF SQLite}CREATE TEMP TABLE moveids (id TEXT, grp INTEGER){fi}"
                          "{IF MSSQL}CREATE TABLE #moveids ([id] [nvarchar](36) COLLATE "
                          "DATABASE_DEFAULT, [grp] [int]){fi}"
                          "{IF MySQL}CREATE TEMPORARY TABLE moveids (id VARCHAR(36), grp INT){fi}"))
        ->ExecSQL();
    sqlrows::CommitIfActive(q);
}

void DropMoveIds(TDBQuery *q)
{
    try {
        sqlrows::Prepared(q, kDropMoveIds)->ExecSQL();
        sqlrows::CommitIfActive(q);
    } catch (const std::exception &) {
        RollbackIfActive(q);
    }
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

} // namespace bvx
