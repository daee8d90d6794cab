// Links to many items of a phrase database in one pass of statements: a work
// table lists the links to make (new key, target, folder, position), the
// items behind each block move down, the link rows and the targets' rights
// are copied in one statement each, and the folders load the new rows.
#include "mainwindow/items/new_items.h"
#include "mainwindow/frame/main_window.h"

#include "database/db_connection.h"
#include "database/db_errors.h"
#include "foundation/text_encoding.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/sql_rows.h"
#include "phrasefiles/phrase_file.h"

#include <QHash>

namespace bvx
{

namespace
{

using sqlrows::CommitIfActive;
using sqlrows::Prepared;

// One planned link, which becomes one row of the work table. NewId is the key of the link's own
// row, TargetId the key of the item it points to.
struct TLinkRow {
    QString NewId, TargetId, FolderId;
    int Pos = 0;
};

// The links that go into one folder take consecutive positions. With Start 4 and Count 3 they get
// 5, 6 and 7.
struct TFolderBlock {
    TCustomQozFolder *Folder = nullptr;
    int Start = 0; // the links follow this position
    int Count = 0;
};

void Run(TDBQuery *q, const QString &Sql)
{
    Prepared(q, Sql)->ExecSQL();
}

} // namespace

// Returns the number of links planned, or 0 when there is no usable query, no row in the table or
// no item to link. A database error is logged, cleaned up after and thrown on, so callers must
// expect an exception.
int TNewItems::CreateLinksSQL(TQozFile *File, int Tree, TCustomQozData *After, TCustomQozData *TargetFolder,
                              const QList<TCustomQozData *> *Items)
{
    TDBQuery *q = File && File->FileType() == ftSQL ? File->Query2() : nullptr;
    if (!q)
        return 0;
    // Read before the inserts: the folders get this value at the end, together with the first new
    // position, to load what was added after it.
    Prepared(q, QStringLiteral("SELECT MAX(rowid) FROM data"))->Open();
    const qint64 maxRow = q->Eof() || q->Field(0).isNull() ? -1 : q->AsInteger(0, -1);
    q->Close();
    CommitIfActive(q);
    // An empty table: nothing to link.
    if (maxRow < 0)
        return 0;

    // The targets and where their links go.
    QList<TCustomQozData *> rows;
    // A list from the caller is taken as it is; CheckCanCopy filters the tree selection alone.
    if (Items)
        rows = *Items;
    else if (W.PhraseViews())
        for (TCustomQozData *d : W.PhraseViews()->SelectedItems(TPhraseViews::TTree(Tree)))
            if (d->CheckCanCopy())
                rows << d;
    std::vector<TLinkRow> links;
    std::vector<TFolderBlock> blocks;
    QHash<TCustomQozFolder *, size_t> blockOf;
    for (TCustomQozData *row : rows) {
        // The insert below finds a target by its key in this database, so items of other files
        // cannot take part.
        if (!row || row->ParentFile() != File || row->IsFileNode())
            continue;
        // A link to a link points to the item behind it. If that item is not known, the link row
        // itself is the target.
        TCustomQozData *target = row->IsLink() && row->LinkData() ? row->LinkData() : row;
        // Without a TargetFolder a link goes beside its item, so one call can fill blocks in
        // several folders.
        auto *folder = TargetFolder ? TargetFolder->AsFolder() : row->ParentData() ? row->ParentData()->AsFolder() : nullptr;
        if (!folder)
            continue;
        auto it = blockOf.find(folder);
        if (it == blockOf.end()) {
            // With a target folder but no After, -1 puts the first link at 0 and moves the whole
            // folder down. With neither, the links take the place of the folder's first listed
            // item: for an item at 4, Start is 3, the first link gets 4 and the item moves behind
            // the block.
            const int start = After ? After->Position() : TargetFolder ? -1 : row->Position() - 1;
            blocks.push_back({folder, start, 0});
            // The map holds an index, not a pointer, because a later push_back may move the blocks
            // in memory.
            it = blockOf.insert(folder, blocks.size() - 1);
        }
        TFolderBlock &b = blocks[*it];
        ++b.Count;
        // The key is made here and bound with its row on every server.
        links.push_back({NewGUIDString(), target->IDStr(), folder->IDStr(), b.Start + b.Count});
    }
    if (links.empty())
        return 0;

    const bool sqlite = q->DriverType() == dtSQLite;
    const bool firebird = q->DriverType() == dtFirebird;
    // These tell cleanUp what has been done, so that it undoes no step that was not reached.
    bool tableMade = false, keysOff = false;
    // Runs after success and after failure. It catches its own errors, so the exception that
    // stopped the work is still the one thrown on.
    auto cleanUp = [&] {
        try {
            if (tableMade)
                Run(q, firebird ? QStringLiteral("DELETE FROM dupids")
                                : QStringLiteral("DROP TABLE {IF SQLite}temp.{fi}{IF MSSQL}#{fi}dupids"));
            CommitIfActive(q);
            if (keysOff) {
                Run(q, QStringLiteral("{IF SQLite}PRAGMA foreign_keys = 1{fi}"
                                      "{IF MSSQL}ALTER TABLE data ENABLE TRIGGER DATA_SETDATES_UPD{fi}"));
                CommitIfActive(q);
            }
        } catch (const std::exception &e) {
            W.DoLog(QStringLiteral("Links: clean-up failed: ") + QString::fromUtf8(e.what()), 8);
        }
    };
    try {
        // For the same reason no transaction may be open when the foreign keys are switched off.
        CommitIfActive(q);
        if (sqlite || q->DriverType() == dtMSSQL) {
            Run(q, QStringLiteral("{IF SQLite}PRAGMA foreign_keys = 0{fi}"
                                  "{IF MSSQL}ALTER TABLE data DISABLE TRIGGER DATA_SETDATES_UPD{fi}"));
            keysOff = true;
        }
        if (firebird) {
            // A global temporary table is schema: made once, emptied per pass.
            try {
                Run(q, QStringLiteral("CREATE GLOBAL TEMPORARY TABLE dupids (newid VARCHAR(36), id VARCHAR(36), "
                                      "pid VARCHAR(36), pos Integer) ON COMMIT PRESERVE ROWS"));
                CommitIfActive(q);
            } catch (const std::exception &) {
                // The create fails when the table is there from an earlier pass. The rollback ends
                // the failed transaction, so the next statement does not run inside it.
                if (q->Transaction() && q->Transaction()->Active())
                    q->Transaction()->Rollback();
            }
            tableMade = true;
            // ON COMMIT PRESERVE ROWS keeps the rows for as long as the connection lasts, so those
            // of an earlier pass have to go first.
            Run(q, QStringLiteral("DELETE FROM dupids"));
        } else {
            Run(q, QStringLiteral("{IF SQLite}DROP TABLE IF EXISTS temp.dupids{fi}"
                                  "{IF MySQL}DROP TEMPORARY TABLE IF EXISTS dupids{fi}"
                                  "{IF MSSQL}IF OBJECT_ID('tempdb..#dupids') IS NOT NULL DROP TABLE #dupids{fi}"));
            // On SQL Server a temporary table would otherwise take the collation of tempdb, and
            // comparing its keys with those of the data table could fail with a collation
            // conflict.
            Run(q, QStringLiteral("{IF SQLite}CREATE TEMP TABLE dupids (newid TEXT, id TEXT, pid TEXT, pos INTEGER){fi}"
                                  "{IF MySQL}CREATE TEMPORARY TABLE dupids (newid VARCHAR(36), id VARCHAR(36), "
                                  "pid VARCHAR(36), pos INT){fi}"
                                  "{IF MSSQL}CREATE TABLE #dupids ([newid] [nvarchar](36) COLLATE DATABASE_DEFAULT, "
                                  "[id] [nvarchar](36) COLLATE DATABASE_DEFAULT, [pid] [nvarchar](36) COLLATE "
                                  "DATABASE_DEFAULT, [pos] [int]){fi}"));
            tableMade = true;
        }
        for (const TLinkRow &l : links) {
            Prepared(q, QStringLiteral("INSERT INTO {IF MSSQL}#{fi}dupids (newid, id, pid, pos) "
                                       "VALUES (:newid, :id, :pid, :pos)"));
            q->SetParam(QStringLiteral("newid"), l.NewId);
            q->SetParam(QStringLiteral("id"), l.TargetId);
            q->SetParam(QStringLiteral("pid"), l.FolderId);
            q->SetParam(QStringLiteral("pos"), l.Pos);
            q->ExecSQL();
        }
        // The items behind each block make room for it.
        for (const TFolderBlock &b : blocks) {
            // Has to run before the links are inserted, or they would be moved too. With Start 2
            // and Count 2, the rows at 3, 4 and 5 go to 5, 6 and 7, which leaves 3 and 4 free.
            Prepared(q, QStringLiteral("UPDATE data SET pos = pos + :n WHERE pid = :pid AND pos > :s"));
            q->SetParam(QStringLiteral("n"), b.Count);
            q->SetParam(QStringLiteral("pid"), b.Folder->IDStr());
            q->SetParam(QStringLiteral("s"), b.Start);
            q->ExecSQL();
        }
        const QString w = QStringLiteral("{IF MSSQL}#{fi}dupids");
        // desc is a reserved word in SQL, so the column name needs the quotes of each server.
        const QString desc = QStringLiteral("{iif (MSSQL, \"desc\", SQLite, \"desc\", MySQL, `desc`, FB, \"desc\")}");
        // The columns without a prefix come from the target's row; id, pid and pos exist in both
        // tables and need one. The key of the target goes into allowedapps.
        Run(q, QStringLiteral("INSERT INTO data (id, pid, owner, color, icon, pos, datatype, %2, atexttype, "
                              "allowedapps) SELECT %1.newid, %1.pid, owner, color, icon, %1.pos, datatype, %2, 2, "
                              "%1.id FROM data INNER JOIN %1 ON (%1.id = data.id)")
                   .arg(w, desc));
        // These inserts name no columns, so they depend on the tables holding the item key, the
        // user, group or domain key and the rights in this order.
        for (const char *table : {"datausers", "dataworkgroups", "datadomains"}) {
            const QString t = QLatin1String(table);
            const QString col = t == QLatin1String("datausers") ? QStringLiteral("uid")
                                : t == QLatin1String("dataworkgroups") ? QStringLiteral("wid")
                                                                       : QStringLiteral("did");
            Run(q, QStringLiteral("INSERT INTO %1 SELECT %2.newid, %3, rights FROM %1 INNER JOIN %2 ON (%2.id = %1.id)")
                       .arg(t, w, col));
        }
    } catch (const std::exception &e) {
        W.DoLog(QStringLiteral("Links failed: ") + QString::fromUtf8(e.what()), 8);
        cleanUp();
        throw;
    }
    // Comes before the folders load, so that they read committed rows.
    cleanUp();
    // The folders show the new rows without a full reload.
    for (const TFolderBlock &b : blocks)
        b.Folder->LoadSQLChildrenInsert(b.Start + 1, maxRow, false, false);
    W.DoLog(QStringLiteral("Links made in the database: %1").arg(links.size()), 0);
    return int(links.size());
}

} // namespace bvx
