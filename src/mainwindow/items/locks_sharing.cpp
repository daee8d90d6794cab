// Items other users are editing, and folders the user may not change, in a
// phrase database on a server: a lock under the user's own id is none; a
// locked item also blocks every folder above it, a protected folder or file
// every folder above it. Moves, pasted cuts and drops leave such items where
// they are.
#include "mainwindow/items/item_moves.h"

#include "database/db_connection.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <QHash>

#include <stdexcept>

namespace bvx
{

namespace
{

TQozFile *ServerFileOf(TCustomQozData *Item)
{
    if (!Item || Item->IsFileNode())
        return nullptr;
    auto *file = dynamic_cast<TQozFile *>(Item->ParentFile());
    return file && file->IsSQL() && !file->IsSQLite() ? file : nullptr;
}

// The rows' first column into Ids; true when a row came.
bool CollectIds(TDBQuery *Q, QHash<QString, bool> *Ids)
{
    bool any = false;
    for (; !Q->Eof(); Q->Next()) {
        any = true;
        if (Ids)
            Ids->insert(Q->AsString(0), true);
    }
    Q->Close();
    return any;
}

} // namespace

bool TItemMoves::GatherLockedIDs(TCustomQozData *ForData, QHash<QString, bool> *NoAccIds,
                                 QHash<QString, bool> *NoPermIds)
{
    TQozFile *file = ServerFileOf(ForData);
    TDBQuery *q = file ? file->Query() : nullptr;
    if (!q)
        return false;
    // The recursion bound: one more than the folders of the database.
    int bound = 1;
    q->ClearParams();
    if (q->Open(QStringLiteral("SELECT COUNT(*) FROM data WHERE (datatype = 3) OR (datatype = 10)")) && !q->Eof())
        bound = q->AsString(0).toInt() + 1;
    q->Close();
    const QString maxRecursion = QStringLiteral("{IF MSSQL}OPTION (MAXRECURSION %1){fi}").arg(bound);
    q->ClearParams();
    q->SetParam(QStringLiteral("uid"), file->UserUID());
    if (!q->Open(QStringLiteral("SELECT DISTINCT id FROM editusers WHERE uid <> :uid ")))
        throw std::runtime_error("the lock query failed");
    const bool locked = CollectIds(q, NoAccIds);
    if (locked && !NoAccIds)
        return true;
    if (bound > 1) {
        try {
            q->ClearParams();
            q->SetParam(QStringLiteral("uid"), file->UserUID());
            if (q->Open(QStringLiteral("WITH {IF MySQL}RECURSIVE{fi}{IF FB}RECURSIVE{fi} cte AS (SELECT T.id, T.pid "
                                       "FROM data T INNER JOIN editusers ON (editusers.id = T.id) WHERE uid <> :uid "
                                       "UNION ALL SELECT T.id, T.pid FROM data T INNER JOIN cte C ON T.id = C.pid) "
                                       "SELECT DISTINCT pid FROM cte WHERE pid IS NOT NULL ") +
                        maxRecursion) &&
                CollectIds(q, NoAccIds) && !NoAccIds)
                return true;
            // The root user is never kept out of folders.
            TMainFile *main = MainFile ? MainFile() : nullptr;
            const bool root = main && !RootUserName.isEmpty() &&
                              main->GetUserName().compare(RootUserName, Qt::CaseInsensitive) == 0;
            if (!root) {
                q->ClearParams();
                if (q->Open(QStringLiteral("WITH {IF MySQL}RECURSIVE{fi}{IF FB}RECURSIVE{fi} cte AS (SELECT T.id, "
                                           "T.pid FROM data T WHERE (datatype < 4) AND (%1) UNION ALL SELECT T.id, "
                                           "T.pid FROM data T INNER JOIN cte C ON T.id = C.pid WHERE (datatype < 4)) "
                                           "SELECT DISTINCT pid FROM cte WHERE pid IS NOT NULL ")
                                .arg(file->SQLNoPermissionString(QStringLiteral("owner"), QStringLiteral("T"))) +
                            maxRecursion) &&
                    CollectIds(q, NoPermIds) && !NoPermIds)
                    return true;
            }
        } catch (const std::exception &e) {
            DoLog(QStringLiteral("Access check failed: ") + QString::fromUtf8(e.what()), 8);
        }
    }
    return (NoAccIds && !NoAccIds->isEmpty()) || (NoPermIds && !NoPermIds->isEmpty());
}

QList<TCustomQozData *> TItemMoves::WithoutLocked(const QList<TCustomQozData *> &Items)
{
    QList<TCustomQozData *> out;
    QHash<QString, bool> noAcc, noPerm;
    TQozFile *asked = nullptr;
    for (TCustomQozData *item : Items) {
        TQozFile *file = ServerFileOf(item);
        if (!file) {
            out << item;
            continue;
        }
        // Each file is asked once for a run of its items.
        if (file != asked) {
            asked = file;
            try {
                GatherLockedIDs(item, &noAcc, &noPerm);
            } catch (const std::exception &e) {
                // Without the answer nothing of the file is moved.
                Error(2794, QStringLiteral("The locks could not be read: ") + QString::fromUtf8(e.what()));
                noAcc.insert(QStringLiteral("*"), true);
            }
        }
        const QString key = item->GetIDStrNoReg();
        if (noAcc.contains(QStringLiteral("*")) || noAcc.contains(key) || noPerm.contains(key)) {
            DoLog(QStringLiteral("Locked, stays: ") + item->NonEmptyDescription(), 1);
            continue;
        }
        out << item;
    }
    return out;
}

} // namespace bvx
