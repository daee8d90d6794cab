// Global variables kept in rows: databases of the old schema (integer node
// keys) have the tables variables, datavariables and varvariables; later
// databases keep them in a table of their own, globalvariables, made when the
// first one is stored. Also deleting variables with the checks of their
// users, and the variables a set of nodes needs.

#include "phrasefiles/global_variables.h"

#include "database/any_db_data.h"
#include "database/row_helpers.h"
#include "foundation/builtin_secrets.h"
#include "foundation/ciphers.h"
#include "foundation/text_encoding.h"
#include "foundation/value_codec.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasedata/sql_rows.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <set>

namespace bvx {

using namespace sqlrows;

namespace {

// The schema from which databases key nodes by UUID and keep no variables.
constexpr int kUUIDSchema = 16000008;

// Whether a node is, or lies inside, one of the listed nodes.
bool InsideAny(const TCustomQozData *node, const std::vector<TCustomQozData *> &nodes)
{
    // The walk begins with the node itself, so a listed node counts as lying inside itself, and it
    // ends above the topmost node, where ParentData gives null.
    for (const TCustomQozData *n = node; n; n = n->ParentData())
        if (std::find(nodes.begin(), nodes.end(), n) != nodes.end())
            return true;
    return false;
}

// Text columns of variables rows: Base64 of the text scrambled with the built-in key.
QString ColumnForm(const QString &text)
{
    // Empty text stays empty and is not scrambled, which lets ColumnText hand an empty column back
    // without unscrambling it.
    return text.isEmpty() ? QString() : Base64EncodeStr(ScrambleStr(text, GetBuiltinKey()));
}

// The reverse of ColumnForm. A NULL column becomes an empty string on conversion and so reads as
// empty text.
QString ColumnText(const QVariant &stored)
{
    const QString s = stored.toString();
    return s.isEmpty() ? QString() : UnscrambledColumn(s);
}

} // namespace

// ---------------------------------------------------------------- one variable

bool TGlobalVariable::IsSQL() const
{
    // True for a variable whose file is an open database of the old schema: version 16000007
    // passes, 16000008 does not. The row methods of this class therefore do nothing for later
    // schemas, whose variables go through TQozFile::SaveVariableRow.
    return fParentFile && fParentFile->FileType() == ftSQL && fParentFile->SQLConnected() &&
           fParentFile->SQLDBVersion() < kUUIDSchema;
}

// Runs one statement on a link table, with a as the variable that uses and b as what it uses. A
// negative a writes nothing.
void TGlobalVariable::LinkRow(const QString &sql, int a, int b)
{
    if (!IsSQL() || a < 0)
        return;
    TDBQuery *q = fParentFile->Query();
    try {
        Prepared(q, sql);
        q->SetParam(QStringLiteral("a"), a);
        q->SetParam(QStringLiteral("b"), b);
        q->ExecSQL();
        // While an import runs, a single link neither commits nor rolls back, since either would
        // end the transaction that the whole import shares.
        if (!Flags().DataImporting)
            CommitIfActive(q);
    } catch (const std::exception &) {
        // An existing link, a removed phrase: the lists in memory hold.
        if (!Flags().DataImporting && q->Transaction() && q->Transaction()->Active())
            q->Transaction()->Rollback();
    }
}

void TGlobalVariable::SaveUsedSQL()
{
    if (!IsSQL())
        return;
    // Links are inserted without a look at what is stored. Each is a statement of its own and,
    // outside an import, is committed on its own, so one that fails does not undo the ones before
    // it.
    for (int id : PhraseIDs())
        LinkRow(QStringLiteral("INSERT INTO datavariables (vid, id) VALUES (:a, :b)"), ID(), id);
    for (int id : VariableIDs())
        LinkRow(QStringLiteral("INSERT INTO varvariables (vid, usedvid) VALUES (:a, :b)"), ID(), id);
}

bool TGlobalVariable::SaveSQL()
{
    // Nothing to write counts as success, so SaveVariable goes on to store the links even when the
    // text of the variable has not changed.
    if (!IsSQL() || !DataModified || fID < 0)
        return true;
    // Cleared before the write and set again when the write fails, so that a later save tries the
    // row once more.
    DataModified = false;
    TDBQuery *q = fParentFile->Query();
    const bool own = !Flags().DataImporting;
    try {
        // Here own means that no import is running, not that the transaction began in this call.
        // One that is already open is joined and gets committed together with this row.
        if (own && !q->Transaction()->Active())
            q->Transaction()->StartTransaction();
        // Plain text and comment in the form this schema's loader reads.
        Prepared(q, QStringLiteral("UPDATE variables SET lastmoduser = :u, name = :n, singlemacroname = :m, "
                                   "comment = :c, plain = :p, rtf = :r WHERE vid = :vid"));
        q->SetParam(QStringLiteral("u"), fParentFile->UID());
        // Name and macro name are cut for the row while the values in memory keep their length: a
        // name of 130 characters loses its last five in the column.
        q->SetParam(QStringLiteral("n"), fName.left(125));
        q->SetParam(QStringLiteral("m"), fSingleMacroName.left(125));
        q->SetParam(QStringLiteral("c"), ColumnForm(fComment));
        q->SetParam(QStringLiteral("p"), ColumnForm(fPlainText));
        // Rich text goes in as raw bytes without scrambling, because ReadRow takes this column as
        // it stands.
        q->SetParam(QStringLiteral("r"), fRichText);
        q->SetParam(QStringLiteral("vid"), fID);
        q->ExecSQL();
        if (own)
            CommitIfActive(q);
    } catch (const std::exception &e) {
        if (own && q->Transaction()->Active())
            q->Transaction()->Rollback();
        DataModified = true;
        if (FileServices().ShowError)
            FileServices().ShowError(TranslateStr(825), QString::fromUtf8(e.what()));
        return false;
    }
    // The update sets no moddate, so the date the row carries now is read back. Outside an import
    // the row is committed by this point, which is why a failure here is just logged and the save
    // still returns true.
    try {
        Prepared(q, QStringLiteral("SELECT moddate FROM variables WHERE vid = :vid"));
        q->SetParam(QStringLiteral("vid"), fID);
        q->Open();
        // A missing row or a NULL date leaves the date in memory as it was.
        if (!q->Eof() && !q->Field(0).isNull())
            fModDate = LocalTime(q->Field(0));
        q->Close();
        if (own)
            CommitIfActive(q);
    } catch (const std::exception &) {
        fParentFile->LogMessage(QStringLiteral("Failed to save main SQL for variables: %1").arg(fID), 1);
    }
    return true;
}

// Fills the variable from the current row of the query in LoadSQLVariables. Columns are found by
// name, as that query selects variables.* and promises no order. DataModified is cleared last, so
// that loading does not lead to a save.
void TGlobalVariable::ReadRow(const TDBQuery &q)
{
    auto col = [&](const char *name) { return q.FieldByName(QLatin1String(name)); };
    // The vid becomes the variable's ID, the number by which the link tables refer to it; the
    // links can be resolved only after this.
    SetID(col("vid").toInt());
    if (const QVariant c = col("createdate"); !c.isNull())
        fCreateDate = LocalTime(c);
    if (const QVariant m = col("moddate"); !m.isNull())
        fModDate = LocalTime(m);
    fName = PrepareVariableName(col("name").toString());
    fPlainText = ColumnText(col("plain"));
    fComment = ColumnText(col("comment"));
    QByteArray rtf = col("rtf").toByteArray();
    // One closing zero byte is dropped, so text stored with a terminator equals text stored
    // without: "abc" plus a zero byte gives "abc".
    if (rtf.endsWith('\0'))
        rtf.chop(1);
    fRichText = rtf;
    fSingleMacroName = col("singlemacroname").toString();
    fLastEditor = col("lasteditor").toString();
    DataModified = false;
}

// ---------------------------------------------------------------- the variables table of later schemas

namespace {

// The table in each server's column types; the name is the key (variable
// names are compared ignoring case: the stored name is the one in memory).
QString VariableTableDDL(TDriverType driver)
{
    // The statements for MySQL, SQL Server and the default case test for the table themselves and
    // can run twice. The Firebird one has no such test and fails on an existing table, so it
    // depends on VariableTableReady asking first.
    switch (driver) {
    case dtMySQL:
        return QStringLiteral("CREATE TABLE IF NOT EXISTS globalvariables (name VARCHAR(125) NOT NULL PRIMARY "
                              "KEY, plain LONGTEXT, rtf LONGBLOB, comment LONGTEXT, singlemacroname "
                              "VARCHAR(125), createdate DATETIME, moddate DATETIME) ENGINE=InnoDB");
    case dtFirebird:
        return QStringLiteral("CREATE TABLE globalvariables (name VARCHAR(125) NOT NULL PRIMARY KEY, plain BLOB "
                              "SUB_TYPE TEXT, rtf BLOB, \"comment\" BLOB SUB_TYPE TEXT, singlemacroname "
                              "VARCHAR(125), createdate TIMESTAMP, moddate TIMESTAMP)");
    case dtMSSQL:
        return QStringLiteral("IF OBJECT_ID('globalvariables') IS NULL CREATE TABLE globalvariables (name "
                              "NVARCHAR(125) NOT NULL PRIMARY KEY, plain NVARCHAR(MAX), rtf VARBINARY(MAX), "
                              "comment NVARCHAR(MAX), singlemacroname NVARCHAR(125), createdate DATETIME, "
                              "moddate DATETIME)");
    default:
        return QStringLiteral("CREATE TABLE IF NOT EXISTS \"globalvariables\" (\"name\" TEXT NOT NULL PRIMARY "
                              "KEY, \"plain\" TEXT, \"rtf\" BLOB, \"comment\" TEXT, \"singlemacroname\" TEXT, "
                              "\"createdate\" DATETIME, \"moddate\" DATETIME)");
    }
}

QString VariableTableQuestion(TDriverType driver)
{
    // Each question gives one row whose first column is above zero when the table exists, and
    // VariableTableReady looks at nothing else.
    switch (driver) {
    case dtMySQL:
        // Limited to the current database, so that a table of the same name elsewhere on the
        // server does not count.
        return QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() "
                              "AND table_name = 'globalvariables'");
    case dtFirebird:
        // Firebird keeps names written without quotes in upper case, and the table is created
        // without quotes, hence the capitals here.
        return QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'GLOBALVARIABLES'");
    case dtMSSQL:
        return QStringLiteral("SELECT CASE WHEN OBJECT_ID('globalvariables') IS NULL THEN 0 ELSE 1 END");
    default:
        return QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = "
                              "'globalvariables'");
    }
}

QString CommentColumn(TDriverType driver)
{
    // The Firebird table is made with a quoted lower-case column name. Written without quotes it
    // would be looked up as COMMENT and not be found, so each statement that names the column
    // takes it from here.
    return driver == dtFirebird ? QStringLiteral("\"comment\"") : QStringLiteral("comment");
}

} // namespace

bool TQozFile::KeepsVariableTable() const
{
    // By schema version this is the opposite of TGlobalVariable::IsSQL. It does not test for an
    // open connection, so SaveVariableRow and DeleteVariableRow check SQLConnected themselves.
    return FileType() == ftSQL && DBData && SQLDBVersion() >= kUUIDSchema;
}

bool TQozFile::VariableTableReady(bool create)
{
    // fVariableTable remembers the answer: 0 is not asked yet, 1 is known to be missing, 2 is
    // ready. A 1 settles the matter for a caller that may not create the table, while a caller
    // that may asks again and makes it.
    if (fVariableTable == 2 || (fVariableTable == 1 && !create))
        return fVariableTable == 2;
    TDBQuery *q = Query();
    if (!q)
        return false;
    // Here own does mean that this call starts the transaction. One that is already open is
    // joined, and neither committed nor rolled back.
    const bool own = !Flags().DataImporting && q->Transaction() && !q->Transaction()->Active();
    try {
        if (own)
            q->Transaction()->StartTransaction();
        Prepared(q, VariableTableQuestion(q->DriverType()));
        q->Open();
        const bool there = !q->Eof() && q->AsInteger(0) > 0;
        // Closed before the table is made, as the same query object runs both statements.
        q->Close();
        if (!there && create) {
            Prepared(q, VariableTableDDL(q->DriverType()));
            q->ExecSQL();
        }
        if (own)
            CommitIfActive(q);
        // Set after the commit, so a failed creation leaves the old state and the next call tries
        // again. With create set, reaching this line means the table was there or has just been
        // made.
        fVariableTable = there || create ? 2 : 1;
    } catch (const std::exception &e) {
        if (own && q->Transaction()->Active())
            q->Transaction()->Rollback();
        LogMessage(QStringLiteral("Variables table not ready: ") + QString::fromUtf8(e.what()), 1);
        return false;
    }
    return fVariableTable == 2;
}

void TQozFile::LoadTableVariables()
{
    // Forgets the answer of an earlier load, so that the database is asked again. Passing false
    // below means that loading alone does not create the table.
    fVariableTable = 0;
    if (!KeepsVariableTable() || !VariableTableReady(false))
        return;
    TDBQuery *q = Query();
    const TDriverType driver = q->DriverType();
    try {
        // The fields are read by position, from 0 for the name to 6 for moddate, so this column
        // list and the reads below must change together.
        Prepared(q, QStringLiteral("SELECT name, plain, rtf, ") + CommentColumn(driver) +
                        QStringLiteral(" AS vcomment, singlemacroname, createdate, moddate FROM globalvariables"));
        q->Open();
        for (; !q->Eof(); q->Next()) {
            TGlobalVariable *v = GetOrAddVar(q->Field(0).toString(), nullptr, false);
            if (!v)
                continue;
            // This table holds plain text and comment as they are. ColumnText belongs to the old
            // schema and would garble them.
            v->fPlainText = q->Field(1).toString();
            QByteArray rtf = q->Field(2).toByteArray();
            if (rtf.endsWith('\0'))
                rtf.chop(1);
            v->fRichText = rtf;
            v->fComment = q->Field(3).toString();
            v->fSingleMacroName = q->Field(4).toString();
            // A NULL or unreadable date is passed over, and the variable keeps the one it already
            // has.
            if (const QDateTime c = LocalTime(q->Field(5)); c.isValid())
                v->fCreateDate = c;
            if (const QDateTime m = LocalTime(q->Field(6)); m.isValid())
                v->fModDate = m;
            // SaveVariableRow skips temporary variables, so one that came from a row must lose
            // that mark or its later edits would not be stored.
            v->fIsTemp = false;
            v->DataModified = false;
            v->ID();
        }
        q->Close();
        CommitIfActive(q);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Error loading variables: ") + QString::fromUtf8(e.what()), 1);
    }
    // Reset after an error too: what came out of the database is not a change that still has to be
    // saved.
    SetVarsChanged(false);
}

bool TQozFile::SaveVariableRow(TGlobalVariable *v)
{
    if (!v || !KeepsVariableTable() || !SQLConnected())
        return false;
    // A temporary variable is meant to have no row, so leaving it out is a success and not a
    // failure.
    if (v->IsTemp())
        return true;
    // A local database gets the table when the first variable is stored; the
    // client login of a server may not change its tables, so there the table
    // is used when the database's administrator made it, and without it the
    // values stay in memory as they always did.
    TDBQuery *q = Query();
    const TDriverType driver = q->DriverType();
    // On SQLite a table that is not ready means a failed save. On a server the answer is true
    // although nothing was written, and DataModified stays set because the line that clears it is
    // not reached.
    if (!VariableTableReady(driver == dtSQLite))
        return driver != dtSQLite;
    // Worked out after VariableTableReady, which may have opened and committed a transaction of
    // its own in the meantime.
    const bool own = !Flags().DataImporting && !q->Transaction()->Active();
    try {
        if (own)
            q->Transaction()->StartTransaction();
        // A portable replace: the old row of the name goes first.
        Prepared(q, QStringLiteral("DELETE FROM globalvariables WHERE name = :n"));
        // Delete and insert share one transaction, so when the insert fails in a transaction
        // started here, the rollback brings the old row back.
        q->SetParam(QStringLiteral("n"), v->fName);
        q->ExecSQL();
        Prepared(q, QStringLiteral("INSERT INTO globalvariables (name, plain, rtf, ") + CommentColumn(driver) +
                        QStringLiteral(", singlemacroname, createdate, moddate) VALUES (:n, :p, :r, :c, :m, :cd, "
                                       ":md)"));
        q->SetParam(QStringLiteral("n"), v->fName);
        q->SetParam(QStringLiteral("p"), v->fPlainText);
        // Empty rich text is stored as NULL, which the loader reads back as an empty byte array.
        q->SetParam(QStringLiteral("r"), v->fRichText.isEmpty() ? QVariant() : QVariant(v->fRichText));
        q->SetParam(QStringLiteral("c"), v->fComment);
        q->SetParam(QStringLiteral("m"), v->fSingleMacroName.left(125));
        q->SetParam(QStringLiteral("cd"), v->fCreateDate.toUTC());
        // The program sets this date itself, in UTC, whereas SaveSQL for the old schema reads it
        // back from the row.
        v->fModDate = QDateTime::currentDateTimeUtc();
        q->SetParam(QStringLiteral("md"), v->fModDate);
        q->ExecSQL();
        if (own)
            CommitIfActive(q);
    } catch (const std::exception &e) {
        if (own && q->Transaction()->Active())
            q->Transaction()->Rollback();
        LogMessage(QStringLiteral("Failed to save variable %1: %2").arg(v->fName, QString::fromUtf8(e.what())), 1);
        return false;
    }
    // Reached after a successful write, so a failed one leaves the variable marked as changed.
    v->DataModified = false;
    return true;
}

bool TQozFile::DeleteVariableRow(const QString &name)
{
    // Having no row to delete counts as done, and DeleteVarChecked then goes on to free the
    // variable. A failed statement returns false instead and keeps the variable in memory.
    if (!KeepsVariableTable() || !SQLConnected() || !VariableTableReady(false))
        return true;
    TDBQuery *q = Query();
    const bool own = !Flags().DataImporting && !q->Transaction()->Active();
    try {
        if (own)
            q->Transaction()->StartTransaction();
        Prepared(q, QStringLiteral("DELETE FROM globalvariables WHERE name = :n"));
        q->SetParam(QStringLiteral("n"), name);
        q->ExecSQL();
        if (own)
            CommitIfActive(q);
    } catch (const std::exception &e) {
        if (own && q->Transaction()->Active())
            q->Transaction()->Rollback();
        LogMessage(QStringLiteral("Failed to delete variable %1: %2").arg(name, QString::fromUtf8(e.what())), 1);
        return false;
    }
    return true;
}

bool TQozFile::SaveVariable(TGlobalVariable *v)
{
    if (!v)
        return false;
    // Outside a database the variables are part of the file, so storing one of them means writing
    // the whole file.
    if (FileType() != ftSQL)
        return SaveFile();
    if (!SQLConnected() || GetReadOnly(true))
        return false;
    if (KeepsVariableTable())
        return SaveVariableRow(v);
    // The old schema: the variable's own row (made when missing) and links.
    if (v->IsTemp())
        return true;
    // The variable's row has to be in place before its links, because SaveUsedSQL writes this ID
    // into each of them.
    if (v->ID() < 0 || !v->SaveSQL())
        return false;
    v->SaveUsedSQL();
    return true;
}

// ---------------------------------------------------------------- the file's variables

void TQozFile::LoadSQLVariables()
{
    TDBQuery *q = Query();
    // Databases from version 16000008 on are served by LoadTableVariables instead.
    if (!q || SQLDBVersion() >= kUUIDSchema)
        return;
    try {
        // The outer join keeps variables whose last editor is not in users. Their lasteditor is
        // NULL and reads as empty text; an inner join would lose those variables altogether.
        Prepared(q, QStringLiteral("SELECT variables.*, users.") + kValue +
                        QStringLiteral(" as lasteditor FROM variables LEFT OUTER JOIN users ON "
                                       "(variables.lastmoduser = users.uid)"));
        q->Open();
        for (; !q->Eof(); q->Next()) {
            // A row that cannot be read is logged and the loop moves on to the next. The outer
            // handler is for a failure of the query as a whole.
            try {
                const QString name = q->FieldByName(QStringLiteral("name")).toString();
                if (TGlobalVariable *v = GetOrAddVar(name, nullptr, false))
                    v->ReadRow(*q);
            } catch (const std::exception &e) {
                LogMessage(QStringLiteral("Error loading variable: ") + QString::fromUtf8(e.what()), 1);
            }
        }
        q->Close();
        CommitIfActive(q);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Error loading variables: ") + QString::fromUtf8(e.what()), 1);
    }
    SetVarsChanged(false);
}

namespace {

// Rows of a link table joined with the variables' names, ordered by vid:
// each known variable takes the second column of its own rows.
template <class Take>
void LoadLinks(TQozFile *file, const QString &table, const QString &errorRow, const QString &errorAll,
               Take &&take)
{
    TDBQuery *q = file->Query();
    if (!q || file->SQLDBVersion() >= kUUIDSchema)
        return;
    try {
        Prepared(q, QStringLiteral("SELECT ") + table + QStringLiteral(".*, variables.name FROM ") + table +
                        QStringLiteral(" INNER JOIN variables ON (") + table +
                        QStringLiteral(".vid = variables.vid) ORDER BY variables.vid"));
        q->Open();
        // Remembers which variables have had a row already. Rows for the variables 5, 5 and 7 call
        // take with first as true, false and true.
        std::set<TGlobalVariable *> cleared;
        for (; !q->Eof(); q->Next()) {
            try {
                // Links find their variable by name among those in memory, so the variables must
                // be loaded before this runs. Rows of unknown names are skipped.
                TGlobalVariable *v = file->GetVar(q->FieldByName(QStringLiteral("name")).toString());
                if (!v)
                    continue;
                // Field 1 is the second column of the link table itself, since its columns come
                // first in the query. This relies on each link table having vid first and the
                // linked number second.
                take(v, q->Field(1).toInt(), cleared.insert(v).second);
            } catch (const std::exception &e) {
                file->LogMessage(errorRow + QString::fromUtf8(e.what()), 1);
            }
        }
        q->Close();
        CommitIfActive(q);
    } catch (const std::exception &e) {
        file->LogMessage(errorAll + QString::fromUtf8(e.what()), 1);
    }
}

} // namespace

void TQozFile::LoadSQLVariablePhraseLinks()
{
    // The first row of a variable drops the phrases it had in memory and the rows after it add to
    // the new list. A variable without rows here keeps what it had.
    LoadLinks(this, QStringLiteral("datavariables"), QStringLiteral("Error loading variable phrases: "),
              QStringLiteral("Error loading variable phrase links: "),
              [](TGlobalVariable *v, int id, bool first) {
                  if (first)
                      for (int old : v->PhraseIDs())
                          v->RemovePhrase(old);
                  v->SetUsedInPhrase(id, false);
              });
}

void TQozFile::LoadSQLVariableVarLinks()
{
    // The stored number is turned into a variable in memory, so all variables need to be loaded
    // before their links to one another.
    LoadLinks(this, QStringLiteral("varvariables"), QStringLiteral("Error loading variable variables: "),
              QStringLiteral("Error loading variable links: "), [this](TGlobalVariable *v, int id, bool first) {
                  if (first)
                      for (int old : v->VariableIDs())
                          v->RemoveVariable(old);
                  v->SetUsedInVar(GetVariableByID(id), false);
              });
}

// The delete methods share their results: 0 is deleted, 1 is locked in the database, 2 is a row
// that could not be deleted, 3 is an unknown variable or a phrase that may not be changed.
int TQozFile::DeleteVar(const QString &name, bool onlyFromMemory)
{
    TGlobalVariable *v = GetVar(name);
    return v ? DeleteVarChecked(v, !onlyFromMemory) : 3;
}

int TQozFile::DeleteVar(TGlobalVariable *v)
{
    // The pointer is just compared with the owned ones, so a variable that was freed earlier gives
    // 3 without being read.
    if (!v || std::none_of(fVars.begin(), fVars.end(), [&](const auto &p) { return p.get() == v; }))
        return 3;
    return DeleteVarChecked(v, true);
}

// Works from the checks to the database and then to memory. The variable is freed last, so each
// return with an error leaves it in the list.
int TQozFile::DeleteVarChecked(TGlobalVariable *v, bool withRow)
{
    // Every phrase that uses it must let itself be changed.
    for (int id : v->PhraseIDs())
        if (TCustomQozData *p = GetDataByID(id); p && !p->CheckCanChange(false, false))
            return 3;
    if (withRow && v->IsSQL()) {
        TDBQuery *q = Query();
        // An error in these commits is passed over, as DeleteVariable reports by its own result
        // whether the row could go.
        try {
            // The file's own edit locks end and open work is committed first.
            if (DBData->LockTransaction.Active())
                DBData->LockTransaction.Commit();
            CommitIfActive(q);
            if (TDBQuery *q2 = Query2())
                CommitIfActive(q2);
        } catch (const std::exception &) {
        }
        const int r = DeleteVariable(*q, v->RawID());
        if (r != drDone) {
            LogMessage(QStringLiteral("Failed to delete variable with ID: %1 from database: %2")
                           .arg(v->RawID())
                           .arg(r == drLocked ? QStringLiteral("locked") : LastDBError()),
                       1);
            return r == drLocked ? 1 : 2;
        }
    }
    // At most one of the two database steps applies, as IsSQL needs a version below 16000008 and
    // KeepsVariableTable one from there on.
    if (withRow && KeepsVariableTable() && !DeleteVariableRow(v->Name()))
        return 2;
    FreeVariable(v);
    return 0;
}

void TQozFile::FreeVariable(TGlobalVariable *v)
{
    // Listeners are told first, while the variable and its links are still whole.
    if (OnFreeVariable)
        OnFreeVariable(v);
    // The other variables drop their link to this one, so that no ID is left behind that leads
    // nowhere.
    for (auto &other : fVars)
        if (other.get() != v)
            other->RemoveVariable(v->RawID());
    auto it = std::find_if(fVars.begin(), fVars.end(), [&](const auto &p) { return p.get() == v; });
    // The import list holds plain pointers and must let go before fVars, the owner, destroys the
    // variable. After that erase v may not be used any more.
    std::erase(fImportVarList, v);
    if (it != fVars.end())
        fVars.erase(it);
    SetVarsChanged(true);
    SetModified(true);
}

QString TQozFile::SaveGlobalVarsForData(const std::vector<TCustomQozData *> &nodes)
{
    std::set<int> written;
    QString body;
    // Depth first: a variable, then every variable it uses.
    std::function<void(TGlobalVariable *)> write = [&](TGlobalVariable *v) {
        // Marking a variable before following its links ends cycles. If A uses B and B uses A, the
        // second call for A returns here, and each variable is written once.
        if (!v || !written.insert(v->ID()).second)
            return;
        body += v->ToXML();
        for (int id : v->VariableIDs())
            write(GetVariableByID(id));
    };
    for (TCustomQozData *node : nodes) {
        for (auto &v : fVars) {
            for (int id : v->PhraseIDs()) {
                TCustomQozData *user = GetDataByID(id);
                // A phrase ID that is no longer found in the file is skipped. One phrase inside
                // the node is enough to bring the variable in, so the search stops there.
                if (user && InsideAny(user, {node})) {
                    write(v.get());
                    break;
                }
            }
        }
    }
    // Without variables there is no element at all, rather than an empty one.
    if (body.isEmpty())
        return {};
    return WriteXMLElement(QStringLiteral("variables"), {}, true, false, false) + body +
           WriteXMLElement(QStringLiteral("variables"), {}, false, true, false);
}

} // namespace bvx
