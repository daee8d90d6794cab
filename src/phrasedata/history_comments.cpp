// Earlier versions of database phrases ("datahistory" with its content and
// file rows) and the comments of nodes: making, showing, listing, editing
// and searching them.

#include "phrasedata/sql_rows.h"

#include "database/row_helpers.h"
#include "foundation/sql_text.h"
#include "phrasedata/file_services.h"
#include "phrasedata/phrase.h"

namespace bvx {

using namespace sqlrows;

namespace {

const QString kTimestamp =
    QStringLiteral("{iif (MSSQL, timestamp, FB, \"timestamp\", SQLite, timestamp, MySQL, timestamp)}");

// A bound integer in a select list (Firebird needs its type).
QString IntParam(const char *name)
{
    return QStringLiteral("{IF FB}CAST(:%1 AS INTEGER){fi}{IF SQLite}:%1{fi}{IF MySQL}:%1{fi}"
                          "{IF MSSQL}:%1{fi}")
        .arg(QLatin1String(name));
}

QString What(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

TDBQuery *Reset(TDBQuery *q, const QString &sql)
{
    q->Close();
    q->ClearParams();
    q->SetSQL(sql);
    return q;
}

// Changes one comment row (its text when Text is given) in the node's transaction.
bool ExecCommentRow(TDBQuery *q, bool locked, const QString &sql, int cid, const QString *Text)
{
    if (!q)
        return false;
    try {
        TNodeTransaction tx(q, locked);
        Reset(q, sql);
        if (Text)
            q->SetParam(QStringLiteral("COMDATA"), *Text);
        q->SetParam(QStringLiteral("cid"), cid);
        q->ExecSQL();
        tx.Commit();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Starts a transaction when none is active; Commit ends only that one.
class OwnTransaction {
public:
    explicit OwnTransaction(TDBQuery *q)
        : fTx(q->Transaction()), fStarted(fTx && !fTx->Active())
    {
        if (fStarted)
            fTx->StartTransaction();
    }
    void Commit()
    {
        if (fStarted && fTx->Active())
            fTx->Commit();
        fStarted = false;
    }

private:
    TDBTransaction *fTx;
    bool fStarted;
};

// Runs "INSERT INTO ... SELECT ..." of one row and answers the key the
// server gave it.
qint64 InsertSelectKey(TDBQuery *q, const QString &insert, const QString &select,
                       const QString &key)
{
    const TDriverType driver = q->DriverType();
    if (driver == dtFirebird || driver == dtMSSQL) {
        q->SetSQL(driver == dtFirebird ? insert + u' ' + select + QStringLiteral(" RETURNING ") + key
                                       : insert + QStringLiteral(" OUTPUT INSERTED.") + key + u' ' +
                                             select);
        q->Open();
        const qint64 k = q->Eof() ? -1 : q->AsInteger(0, -1);
        q->Close();
        return k;
    }
    q->SetSQL(insert + u' ' + select);
    q->ExecSQL();
    if (q->RowsAffected() == 0)
        return -1;
    const QVariant id = q->Connection()->LastInsertId();
    return id.isNull() ? -1 : id.toLongLong();
}

// Copies the content row of a level and its files into version hid.
void CopyContentToVersion(TDBQuery *q, qint64 hid, const QString &key, int level)
{
    Reset(q, QStringLiteral("INSERT INTO phraseshistory (hid, plain, rtf, html, rtf1, rtfd, viewmode) "
                            "SELECT ") + IntParam("hid") + QStringLiteral(", phrases.plain, phrases.rtf, phrases.html, phrases.rtf1, "
                            "phrases.rtfd, phrases.viewmode FROM phrases WHERE (phrases.id = :id AND "
                            "phrases.lid = :lid)"));
    q->SetParam(QStringLiteral("hid"), hid);
    q->SetParam(QStringLiteral("id"), key);
    q->SetParam(QStringLiteral("lid"), level);
    q->ExecSQL();
    q->SetSQL(QStringLiteral("INSERT INTO historyfiles (hid, type, data, filename) SELECT ") + IntParam("hid") +
              QStringLiteral(", type, data, filename FROM embfiles WHERE (id = :id AND lid = :lid)"));
    q->ExecSQL();
}

// The folder's own key and its subtree as a condition on "data".
QString FolderCondition(TCustomQozFolder *folder)
{
    QString cond;
    const QString key = folder->GetIDStrNoReg();
    if (ValidKey(key, folder->SQLDBVersion()))
        cond = QStringLiteral("(data.id = '%1')").arg(key);
    const QString sub = folder->TreeSQLWHEREIDs(true, false, false, QStringLiteral("data.pid"));
    if (!sub.isEmpty())
        cond = cond.isEmpty() ? sub : cond + QStringLiteral(" OR ") + sub;
    return cond.isEmpty() ? QStringLiteral("1=0") : cond;
}

} // namespace

// ---------------------------------------------------------------- version rows

void TCustomQozData::RefreshFromDataQuery(TDBQuery &q)
{
    const QDateTime modified = LocalTime(q.FieldByName(QStringLiteral("moddate")));
    if (modified.isValid())
        fModDate = modified;
    const qint64 color = Int(q, QStringLiteral("color"), 0);
    fColor = color <= 0 || color > 0xFFFFFFFFLL ? NoColor : quint32(color);
    fIconIndex = int(Int(q, QStringLiteral("icon"), -1));
}

void TQozData::RefreshFromDataQuery(TDBQuery &q)
{
    TCustomQozData::RefreshFromDataQuery(q);
    fDescription = Text(q, QStringLiteral("desc"));
    const int textType = int(Int(q, QStringLiteral("atexttype"), 0));
    fIsLink = textType == 2;
    const bool oldSuppress = Flags().SuppressModified;
    Flags().SuppressModified = true;
    ReadRowTriggers(q, textType, true);
    Flags().SuppressModified = oldSuppress;
    DataModified = false;
}

void TQozData::SaveSQLHistory()
{
    TDBQuery *q = IsSQLite() ? NodeQuery() : nullptr;
    const QString key = GetIDStrNoReg();
    if (!q || key.isEmpty())
        return;
    const int level = CurrentLevelID();
    Reset(q, QStringLiteral("SELECT 1 FROM phrases WHERE id = :id AND lid = :lid"));
    q->SetParam(QStringLiteral("id"), key);
    q->SetParam(QStringLiteral("lid"), level);
    q->Open();
    const bool content = !q->Eof();
    q->Close();
    if (!content)
        return;
    OwnTransaction tx(q);
    const QString cols = QStringLiteral("lastmoduser, moddate, color, icon, ") + kDesc +
                         QStringLiteral(", atexttype, timingtype, timinginterval, allowedapps, "
                                        "declinedapps, comment, pastetarget, pasteparams, hint, ") +
                         kTrigger;
    Reset(q, {});
    q->SetParam(QStringLiteral("id"), key);
    q->SetParam(QStringLiteral("lid"), level);
    const qint64 hid = InsertSelectKey(
        q, QStringLiteral("INSERT INTO datahistory(id, lid, ") + cols + u')',
        QStringLiteral("SELECT id, ") + IntParam("lid") + QStringLiteral(", ") + cols + QStringLiteral(" FROM data WHERE id = :id"),
        QStringLiteral("hid"));
    if (hid > 0)
        CopyContentToVersion(q, hid, key, level);
    tx.Commit();
}

void TCustomQozFolder::ChildrenToHistory(bool recurse)
{
    TCustomQozFile *file = IsFileNode() ? static_cast<TCustomQozFile *>(static_cast<TCustomQozData *>(this))
                                        : ParentFile();
    TDBQuery *q = file && IsSQL() ? file->Query2() : nullptr;
    if (!q)
        return;
    QString cond = TreeSQLWHEREIDs(recurse, true, false, QStringLiteral("pid"));
    if (cond.isEmpty())
        cond = QStringLiteral("1=1");
    const int level = CurrentLevelID();
    QStringList keys;
    Reset(q, QStringLiteral("SELECT id FROM data WHERE datatype = 4 AND (%1)").arg(cond));
    q->Open();
    for (; !q->Eof(); q->Next())
        keys << q->AsString(0);
    q->Close();
    const QString cols = QStringLiteral("lastmoduser, moddate, color, icon, ");
    const QString rest = QStringLiteral(", atexttype, timingtype, timinginterval, allowedapps, "
                                        "declinedapps, comment, ") +
                         kTrigger;
    // One version per phrase under the key the server gives it, in one transaction.
    OwnTransaction tx(q);
    for (const QString &key : keys) {
        Reset(q, {});
        q->SetParam(QStringLiteral("id"), key);
        q->SetParam(QStringLiteral("lid"), level);
        const qint64 hid = InsertSelectKey(
            q, QStringLiteral("INSERT INTO datahistory(id, lid, ") + cols + kDesc + rest + u')',
            QStringLiteral("SELECT data.id, ") + IntParam("lid") + QStringLiteral(", ") + cols + QStringLiteral("coalesce(datalevels.") +
                kDesc + QStringLiteral(", data.") + kDesc + u')' + rest +
                QStringLiteral(" FROM data LEFT OUTER JOIN datalevels ON (datalevels.id = data.id AND "
                               "datalevels.lid = data.editlid) WHERE data.id = :id"),
            QStringLiteral("hid"));
        if (hid > 0)
            CopyContentToVersion(q, hid, key, level);
    }
    tx.Commit();
}

// ---------------------------------------------------------------- showing a version

bool TCustomQozData::LoadAllHistory(int hid)
{
    fHistoryLoaded = true;
    if (!LoadHistoryMainSQL(hid)) {
        fHistoryLoaded = false;
        return false;
    }
    fHistoryLoaded = LoadHistorySQL(hid);
    if (fHistoryLoaded)
        fLoadedHID = hid;
    return fHistoryLoaded;
}

bool TCustomQozData::LoadHistoryMainSQL(int)
{
    return true;
}

bool TCustomQozData::LoadHistorySQL(int)
{
    return true;
}

bool TQozData::LoadHistoryMainSQL(int hid)
{
    TDBQuery *q = IsSQL() ? NodeQuery() : nullptr;
    if (!q)
        return false;
    try {
        if (TriggerSink *sink = Services().triggers)
            sink->DeleteEvents(this, ~TriggerKinds(0), -1);
        Reset(q, QStringLiteral("SELECT * FROM datahistory WHERE hid = :hid"));
        q->SetParam(QStringLiteral("hid"), hid);
        q->Open();
        const bool found = !q->Eof();
        if (found)
            RefreshFromDataQuery(*q);
        q->Close();
        if (!fDataLocked)
            CommitIfActive(q);
        if (SQLDBVersion() < 16000008) {
            UpdateAutotext();
            UpdateHotkey();
        }
        UpdateVisuals();
        return found;
    } catch (const std::exception &) {
        LogText(QStringLiteral("Failed to load history main SQL: %1").arg(hid), 1);
        return false;
    }
}

bool TQozPhrase::LoadHistorySQL(int hid)
{
    TDBQuery *q = IsSQL() ? NodeQuery() : nullptr;
    if (!q)
        return false;
    try {
        fGraphicFileName.clear();
        fGraphicExt.clear();
        fGraphic.clear();
        fOLE.clear();
        fOLEFileName.clear();
        fNewRichFormat = true;
        LoadHistoryFiles(hid);
        Reset(q, QStringLiteral("SELECT {IF FB}FIRST 1{fi}{IF MSSQL}TOP 1{fi} * FROM phraseshistory "
                                "WHERE hid = :hid {IF SQLite}LIMIT 1{fi}{IF MySQL}LIMIT 1{fi}"));
        q->SetParam(QStringLiteral("hid"), hid);
        q->Open();
        const bool found = !q->Eof();
        if (found)
            LoadContentFromQuery(*q);
        q->Close();
        ContentModified = false;
        SkipDataCheck = true;
        fHistoryLoaded = hid >= 0;
        return found;
    } catch (const std::exception &e) {
        LogText(QStringLiteral("Failed to load SQL phrase history %1: %2").arg(hid).arg(What(e)), 8);
        return false;
    }
}

void TQozPhrase::EndLoadHistory()
{
    SkipDataCheck = false;
    fHistoryLoaded = false;
}

// ---------------------------------------------------------------- counting, deleting, version comments

int TQozData::HistoryCount()
{
    TCustomQozFile *file = ParentFile();
    TDBQuery *q = IsSQL() && file ? file->Query() : nullptr;
    if (!q)
        return 0;
    try {
        Reset(q, QStringLiteral("SELECT COUNT(*) FROM datahistory WHERE id = :id"));
        q->SetParam(QStringLiteral("id"), GetIDStrNoReg());
        q->Open();
        const int n = q->Eof() ? 0 : int(q->AsInteger(0, 0));
        q->Close();
        CommitIfActive(q);
        return n;
    } catch (const std::exception &e) {
        LogText(QStringLiteral("GetHistoryCount: ") + What(e), -1);
        return 0;
    }
}

bool TCustomQozData::DeleteHistory(int hid)
{
    TCustomQozFile *file = ParentFile();
    TDBQuery *q = IsSQL() && file ? file->Query() : nullptr;
    if (!q)
        return false;
    try {
        TNodeTransaction tx(q, false);
        Reset(q, QStringLiteral("DELETE FROM datahistory WHERE hid = :hid"));
        q->SetParam(QStringLiteral("hid"), hid);
        q->ExecSQL();
        tx.Commit();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TCustomQozData::EditHistoryComment(int hid, const QString &newText)
{
    TCustomQozFile *file = ParentFile();
    if (!IsSQL() || !file)
        return false;
    const bool current = hid < 0;
    TDBQuery *q = fDataLocked && current ? file->LockQuery() : file->Query();
    if (!q)
        return false;
    try {
        TNodeTransaction tx(q, fDataLocked && current);
        if (current) {
            Reset(q, QStringLiteral("UPDATE data SET comment = :COMDATA, cm = 0, editlid = :lid WHERE "
                                    "id = :id"));
            q->SetParam(QStringLiteral("lid"), CurrentLevelID());
            q->SetParam(QStringLiteral("id"), GetIDStrNoReg());
        } else {
            Reset(q, QStringLiteral("UPDATE datahistory SET comment = :COMDATA WHERE hid = :hid"));
            q->SetParam(QStringLiteral("hid"), hid);
        }
        q->SetParam(QStringLiteral("COMDATA"), newText);
        q->ExecSQL();
        tx.Commit();
        return true;
    } catch (const std::exception &e) {
        if (Services().showMessage)
            Services().showMessage(What(e));
        return false;
    }
}

// ---------------------------------------------------------------- comments

void TCustomQozData::LoadComments(const TLoadCommentEntryProc &rowCallback, bool includeSubItems,
                                  int fromHID, int fromCID)
{
    TCustomQozFile *file = ParentFile();
    TDBQuery *q = IsSQL() && file && rowCallback ? NodeQuery() : nullptr;
    if (!q)
        return;
    const QString key = GetIDStrNoReg();
    const QString user = QStringLiteral("users.") + kValue;
    auto *folder = AsFolder();
    const bool phrase = fDataType == dtPhrase;
    const bool subItems = folder && includeSubItems;
    try {
        if (phrase) {
            Reset(q, QStringLiteral(
                         "SELECT * FROM (SELECT 0 as iscomment, 0 as cid, hid, users.uid, moddate as %1, "
                         "%2 as editor, comment as text FROM datahistory INNER JOIN users ON (users.uid "
                         "= datahistory.lastmoduser) WHERE id = :id1 AND lid = :lid AND hid > :fhid "
                         "UNION SELECT 1 as iscomment, cid, 0 as hid, users.uid, moddate as %1, %2 as "
                         "editor, text FROM comments INNER JOIN users ON (users.uid = comments.uid) "
                         "WHERE comments.id = :id2 AND cid > :fcid UNION SELECT 0 as iscomment, 0 as "
                         "cid, -1 as hid, lastmoduser as uid, moddate as %1, %2 as editor, comment as "
                         "text FROM data INNER JOIN users ON (users.uid = data.lastmoduser) WHERE id = "
                         ":id3) a ORDER BY %1")
                         .arg(kTimestamp, user));
            q->SetParam(QStringLiteral("id1"), key);
            q->SetParam(QStringLiteral("id2"), key);
            q->SetParam(QStringLiteral("id3"), key);
            q->SetParam(QStringLiteral("lid"), CurrentLevelID());
            q->SetParam(QStringLiteral("fhid"), fromHID);
            q->SetParam(QStringLiteral("fcid"), fromCID);
        } else if (subItems) {
            const QString cond = FolderCondition(folder);
            Reset(q, QStringLiteral(
                         "SELECT * FROM (SELECT 0 as iscomment, datahistory.id, 0 as cid, hid, "
                         "users.uid, data.%3, data.createdate, datahistory.moddate as %1, %2 as "
                         "editor, datahistory.comment as text FROM datahistory INNER JOIN users ON "
                         "(users.uid = datahistory.lastmoduser) INNER JOIN data ON (data.id = "
                         "datahistory.id AND data.datatype = 4) WHERE lid = :lid AND hid > :fhid AND "
                         "(%4) UNION SELECT 1 as iscomment, comments.id, cid, 0 as hid, users.uid, "
                         "data.%3, data.createdate, commentdate as %1, %2 as editor, text FROM comments "
                         "INNER JOIN users ON (users.uid = comments.uid) INNER JOIN data ON (data.id = "
                         "comments.id) WHERE cid > :fcid AND (%4) UNION SELECT 0 as iscomment, id, 0 as "
                         "cid, -1 as hid, lastmoduser as uid, %3, createdate, moddate as %1, %2 as "
                         "editor, comment as text FROM data INNER JOIN users ON (users.uid = "
                         "data.lastmoduser) WHERE data.datatype = 4 AND (%4)) a ORDER BY %1")
                         .arg(kTimestamp, user, kDesc, cond));
            q->SetParam(QStringLiteral("lid"), CurrentLevelID());
            q->SetParam(QStringLiteral("fhid"), fromHID);
            q->SetParam(QStringLiteral("fcid"), fromCID);
        } else {
            Reset(q, QStringLiteral("SELECT 1 as iscomment, cid, 0 as hid, users.uid, commentdate as %1, "
                                    "%2 as editor, text FROM comments INNER JOIN users ON (users.uid = "
                                    "comments.uid) WHERE comments.id = :id AND cid > :fcid ORDER BY %1")
                         .arg(kTimestamp, user));
            q->SetParam(QStringLiteral("id"), key);
            q->SetParam(QStringLiteral("fcid"), fromCID);
        }
        q->Open();
        struct Row {
            bool isComment;
            QString id, desc, editor, text;
            int cid, hid, uid;
            QDateTime stamp;
        };
        std::vector<Row> rows;
        for (; !q->Eof(); q->Next())
            rows.push_back({Int(*q, QStringLiteral("iscomment"), 0) == 1,
                            subItems ? Text(*q, QStringLiteral("id")) : key,
                            subItems ? Text(*q, QStringLiteral("desc")) : Description(),
                            Text(*q, QStringLiteral("editor")), SQLStr(Text(*q, QStringLiteral("text"))),
                            int(Int(*q, QStringLiteral("cid"), 0)), int(Int(*q, QStringLiteral("hid"), 0)),
                            int(Int(*q, QStringLiteral("uid"), 0)),
                            LocalTime(q->FieldByName(QStringLiteral("timestamp")))});
        q->Close();
        if (!fDataLocked)
            CommitIfActive(q);
        // The callback may run statements of its own.
        for (const Row &r : rows)
            rowCallback(this, r.isComment, r.uid == file->UserUID(), false, r.id, r.cid, r.hid, r.uid,
                        r.stamp, r.desc, r.editor, r.text);
    } catch (const std::exception &e) {
        LogText(QStringLiteral("LoadComments: ") + What(e), -1);
    }
}

bool TCustomQozData::SaveComment(const QString &s, PComListData aComment)
{
    TCustomQozFile *file = ParentFile();
    TDBQuery *q = IsSQL() && file ? NodeQuery() : nullptr;
    const QString key = GetIDStrNoReg();
    if (!q || key.isEmpty())
        return false;
    try {
        TNodeTransaction tx(q, fDataLocked);
        Reset(q, {});
        q->SetParam(QStringLiteral("id"), key);
        q->SetParam(QStringLiteral("uid"), file->UserUID());
        q->SetParam(QStringLiteral("lid"), CurrentLevelID());
        q->SetParam(QStringLiteral("COMDATA"), s);
        const qint64 cid = InsertReturningKey(*q, QStringLiteral("comments"), QStringLiteral("id, uid, lid, text"),
                                              QStringLiteral(":id, :uid, :lid, :COMDATA"), QStringLiteral("cid"));
        Reset(q, QStringLiteral("SELECT cid, commentdate FROM comments WHERE cid = :cid"));
        q->SetParam(QStringLiteral("cid"), cid);
        q->Open();
        const bool found = !q->Eof();
        if (found && aComment) {
            TQozMainFile *main = ParentMainFile();
            *aComment = ComListData();
            aComment->IsComment = true;
            aComment->IsCurrentUser = true;
            aComment->ID = key;
            aComment->CID = int(q->AsInteger(0, 0));
            aComment->UID = int(file->UserUID());
            aComment->Timestamp = LocalTime(q->Field(1));
            aComment->Desc = Description();
            aComment->Text = s;
            aComment->User = main ? main->GetUserName() : QString();
        }
        q->Close();
        tx.Commit();
        return found;
    } catch (const std::exception &) {
        return false;
    }
}

bool TCustomQozData::EditComment(int cid, const QString &newText)
{
    return ExecCommentRow(IsSQL() ? NodeQuery() : nullptr, fDataLocked,
                          QStringLiteral("UPDATE comments SET text = :COMDATA WHERE cid = :cid"), cid,
                          &newText);
}

bool TCustomQozData::DeleteComment(int cid)
{
    return ExecCommentRow(IsSQL() ? NodeQuery() : nullptr, fDataLocked,
                          QStringLiteral("DELETE FROM comments WHERE cid = :cid"), cid, nullptr);
}

// ---------------------------------------------------------------- searching comments

TCustomQozData *TCustomQozFolder::ListPhrasesContainingComment(const QString &text, bool caseSensitive,
                                                               bool recurse,
                                                               std::map<TCustomQozData *, bool> &list)
{
    TCustomQozFile *file = IsFileNode() ? static_cast<TCustomQozFile *>(static_cast<TCustomQozData *>(this))
                                        : ParentFile();
    TDBQuery *q = file && IsSQL() ? file->Query2() : nullptr;
    if (!q)
        return nullptr;
    // Wildcards of the search text are matched literally on every server;
    // "[" is one on MS SQL only (Firebird refuses it escaped).
    QString pattern, escape;
    if (q->DriverType() == dtMSSQL) {
        SQLLikeEscape(text, u'~', pattern, escape);
    } else {
        for (const QChar c : text) {
            if (c == u'%' || c == u'_' || c == u'~')
                pattern += u'~';
            pattern += c;
        }
        if (pattern.size() != text.size())
            escape = QStringLiteral("ESCAPE '~'");
    }
    pattern = u'%' + pattern + u'%';
    QString like = QStringLiteral("%1");
    if (!caseSensitive)
        like += QStringLiteral(" {IF SQLite}COLLATE NOCASE{fi} ");
    if (!escape.isEmpty())
        like += u' ' + escape;
    QString cond = TreeSQLWHEREIDs(recurse, true, false, QStringLiteral("pid"));
    if (cond.isEmpty())
        cond = QStringLiteral("1=1");
    TCustomQozData *first = nullptr;
    try {
        Reset(q, QStringLiteral("SELECT DISTINCT id FROM (SELECT comments.id, data.pid FROM comments "
                                "INNER JOIN data ON (comments.id = data.id) WHERE text LIKE %1 UNION "
                                "SELECT datahistory.id, data.pid FROM datahistory INNER JOIN data ON "
                                "(datahistory.id = data.id) WHERE datahistory.comment LIKE %2 UNION "
                                "SELECT id, pid FROM data WHERE comment LIKE %3) res WHERE %4")
                     .arg(like.arg(QStringLiteral(":p1")), like.arg(QStringLiteral(":p2")),
                          like.arg(QStringLiteral(":p3")), cond));
        for (const char *p : {"p1", "p2", "p3"})
            q->SetParam(QLatin1String(p), pattern);
        q->Open();
        for (; !q->Eof(); q->Next())
            if (auto *phrase = dynamic_cast<TQozPhrase *>(file->GetDataByID(q->AsString(0)))) {
                list[phrase] = true;
                if (!first)
                    first = phrase;
            }
        q->Close();
        CommitIfActive(q);
    } catch (const std::exception &e) {
        LogText(QStringLiteral("ListPhrasesContainingComment: ") + What(e), -1);
    }
    return first;
}

bool TQozPhrase::HasCommentWithText(const QString &text, bool caseSensitive)
{
    TCustomQozFile *file = ParentFile();
    TDBQuery *q = IsSQL() && file ? file->Query2() : nullptr;
    if (!q)
        return false;
    try {
        Reset(q, QStringLiteral("SELECT {IF FB}FIRST 1{fi}{IF MSSQL}TOP 1{fi} id FROM comments WHERE (id = "
                                ":id) AND (text LIKE :p%1) {IF SQLite}LIMIT 1{fi}{IF MySQL}LIMIT 1{fi}")
                     .arg(caseSensitive ? QString() : QStringLiteral(" {IF SQLite}COLLATE NOCASE{fi}")));
        q->SetParam(QStringLiteral("id"), GetIDStrNoReg());
        q->SetParam(QStringLiteral("p"), u'%' + text + u'%');
        q->Open();
        const bool found = !q->Eof();
        q->Close();
        CommitIfActive(q);
        return found;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace bvx
