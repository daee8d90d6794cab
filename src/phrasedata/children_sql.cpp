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

namespace bvx {

using namespace sqlrows;

namespace {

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
        case 7: return Length(QStringLiteral("lasteditor"));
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
    if (field == 7 && mode == 1)
        return Length(QStringLiteral("lasteditor")) + QStringLiteral(" as ld");
    if (field == 12 && mode == 1)
        return Length(QStringLiteral("plain")) + QStringLiteral(" as ld");
    return {};
}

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
    if (fIsLink) {
        DataModified = false;
        return;
    }
    TCustomQozFile *file = IsFileNode() ? static_cast<TCustomQozFile *>(static_cast<TCustomQozData *>(this))
                                        : ParentFile();
    TDBQuery *q = file && IsSQL() ? file->Query() : nullptr;
    if (!q)
        return;
    file->BeginLoadChildren();
    struct End {
        TCustomQozFile *f;
        ~End() { f->EndLoadChildren(); }
    } end{file};
    const bool full = IsFullDataMode();
    const int level = CurrentLevelID();
    const TSortClause sort =
        BuildSortClause(fSortField, fSortMode, fSortDir, fSortField2, fSortDir2, level, full);
    QString sql = QStringLiteral("SELECT data.*, CASE tag WHEN 11 THEN -2 ELSE tag END as stag, "
                                 "datalevels.") +
                  kDesc + QStringLiteral(" as leveldesc, coalesce(datalevels.lid, 1) as curlid, ") +
                  sort.columns +
                  QStringLiteral("folders.popupvis, folders.active, folders.istemplate, folders.info, "
                                 "folders.ltextadd, folders.sortfield, folders.sortdir, "
                                 "folders.sortmode, folders.sortfield2, folders.sortdir2, ");
    if (full)
        sql += QStringLiteral("phrases.plain, phrases.rtf, phrases.html, phrases.rtf1, phrases.lang, "
                              "phrases.viewmode, ");
    sql += QStringLiteral("userstats.") + kCount +
           QStringLiteral(" as execcount, userstats.lastexec, users.") + kValue +
           QStringLiteral(" as lasteditor, floats.id as floatid, floats.x, floats.y, floats.width, floats.height FROM data "
                          "LEFT OUTER JOIN datalevels ON (datalevels.id = data.id AND "
                          "datalevels.lid = :lid) ");
    if (full)
        sql += QStringLiteral("LEFT OUTER JOIN phrases ON (data.id = phrases.id AND phrases.lid = "
                              "coalesce(datalevels.lid, 1)) ");
    sql += QStringLiteral("LEFT OUTER JOIN userstats ON (data.id = userstats.id AND userstats.uid "
                          "= :uid1) LEFT OUTER JOIN folders ON (data.id = folders.id) LEFT OUTER "
                          "JOIN floats ON (data.id = floats.id AND floats.uid = :uid2) LEFT OUTER "
                          "JOIN users ON (data.lastmoduser = users.uid) WHERE (pid = :pid) AND "
                          "(datatype > 3 OR ") +
           file->FolderReadCondition() + QStringLiteral(") ") + sort.orderBy;
    const int schema = SQLDBVersion();
    const TAddMode oldMode = fAddMode;
    fAddMode = amNoUpdate;
    try {
        q->Close();
        q->ClearParams();
        q->SetSQL(sql);
        q->SetParam(QStringLiteral("lid"), level);
        q->SetParam(QStringLiteral("uid1"), file->UserUID());
        q->SetParam(QStringLiteral("uid2"), file->UserUID());
        q->SetParam(QStringLiteral("pid"), IDStr());
        q->Open();
        for (; !q->Eof(); q->Next()) {
            const QString key = Text(*q, QStringLiteral("id"));
            const qint64 kind = Int(*q, QStringLiteral("datatype"), -1);
            if (kind < 0 || kind > 10 || !ValidKey(key, schema)) {
                LogText(QStringLiteral("Error loading data: ") + key, -1);
                continue;
            }
            TCustomQozData *child = Add(TQozDataType(kind), QString(), QString(), false);
            if (!child)
                continue;
            try {
                child->LoadFromDataQuery(*q);
            } catch (const std::exception &e) {
                LogText(QStringLiteral("Error loading data: ") + child->Description() + u' ' +
                            QString::fromUtf8(e.what()),
                        -1);
            }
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
        int pos = 0;
        for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
            c->fPosition = pos++;
            const QString key = c->GetIDStrNoReg();
            if (key.isEmpty())
                continue;
            q->Close();
            q->ClearParams();
            q->SetSQL(QStringLiteral("UPDATE data SET pos = :pos, moddate = :now WHERE id = :id AND "
                                     "pos <> :pos2"));
            q->SetParam(QStringLiteral("pos"), c->fPosition);
            q->SetParam(QStringLiteral("now"), NowUTC());
            q->SetParam(QStringLiteral("id"), key);
            q->SetParam(QStringLiteral("pos2"), c->fPosition);
            q->ExecSQL();
        }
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

} // namespace bvx
