// The items' own autotext options in databases of the later schemas. Their
// data rows have no columns for them (the triggers carry copies), so the
// boundary modes and characters and the four switches of an item whose
// options differ from the standard ones live in a table of their own,
// "autotextoptions", made when the first such item is stored. Readers that do
// not know the table pass it by.

#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "phrasedata/sql_rows.h"

namespace bvx
{

using namespace sqlrows;

namespace
{

// Files of a lower schema are passed by, both in saving and in loading.
constexpr int kUUIDSchema = 16000008;

// The id is the primary key, so an item has at most one row. The Firebird statement has no test
// for an existing table, unlike the others, so OptionsTableQuestion must be asked first. The
// default branch serves SQLite.
QString OptionsTableDDL(TDriverType driver)
{
    switch (driver) {
    case dtMySQL:
        return QStringLiteral(
            "CREATE TABLE IF NOT EXISTS autotextoptions (id VARCHAR(36) NOT NULL PRIMARY KEY, "
            "leftmode INT, rightmode INT, leftchars VARCHAR(512), rightchars VARCHAR(512), "
            "autopaste INT, replacetext INT, removechar INT, casesensitive INT) ENGINE=InnoDB");
    case dtFirebird:
        return QStringLiteral(
            "CREATE TABLE autotextoptions (id VARCHAR(36) NOT NULL PRIMARY KEY, leftmode "
            "INTEGER, rightmode INTEGER, leftchars VARCHAR(512), rightchars VARCHAR(512), "
            "autopaste INTEGER, replacetext INTEGER, removechar INTEGER, casesensitive INTEGER)");
    case dtMSSQL:
        return QStringLiteral(
            "IF OBJECT_ID('autotextoptions') IS NULL CREATE TABLE autotextoptions (id "
            "NVARCHAR(36) NOT NULL PRIMARY KEY, leftmode INT, rightmode INT, leftchars "
            "NVARCHAR(512), rightchars NVARCHAR(512), autopaste INT, replacetext INT, "
            "removechar INT, casesensitive INT)");
    default:
        return QStringLiteral(
            "CREATE TABLE IF NOT EXISTS \"autotextoptions\" (\"id\" TEXT NOT NULL PRIMARY KEY, "
            "\"leftmode\" Integer, \"rightmode\" Integer, \"leftchars\" TEXT, \"rightchars\" "
            "TEXT, \"autopaste\" Integer, \"replacetext\" Integer, \"removechar\" Integer, "
            "\"casesensitive\" Integer)");
    }
}

// Each driver answers with one number, above 0 when the table exists. Firebird stores unquoted
// names in capitals, hence the capitals in its question.
QString OptionsTableQuestion(TDriverType driver)
{
    switch (driver) {
    case dtMySQL:
        return QStringLiteral(
            "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() "
            "AND table_name = 'autotextoptions'");
    case dtFirebird:
        return QStringLiteral(
            "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'AUTOTEXTOPTIONS'");
    case dtMSSQL:
        return QStringLiteral(
            "SELECT CASE WHEN OBJECT_ID('autotextoptions') IS NULL THEN 0 ELSE 1 END");
    default:
        return QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = "
                              "'autotextoptions'");
    }
}

// Whether the table is there (made with create); the answer is kept on the file.
bool OptionsTableReady(TCustomQozFile *file, TDBQuery *q, bool create)
{
    // 0 is not asked yet, 1 not there, 2 there. A known 1 is asked again only when the table may
    // be made, so a table that appears later goes unnoticed by plain readers until the next load
    // resets the state. Being a reference, it writes straight to the file's field.
    int &state = file->AutotextOptionsTable;
    if (state == 2 || (state == 1 && !create))
        return state == 2;
    Prepared(q, OptionsTableQuestion(q->DriverType()));
    q->Open();
    const bool there = !q->Eof() && q->AsInteger(0) > 0;
    q->Close();
    if (!there && create) {
        Prepared(q, OptionsTableDDL(q->DriverType()));
        q->ExecSQL();
    }
    // Reached only after the statements have run, so an exception from them leaves the old state
    // and the next call asks again.
    state = there || create ? 2 : 1;
    return state == 2;
}

} // namespace

// Replaces the item's row under key, or removes it when the options are standard, so a missing row
// means standard options. Links and items without a file store nothing. No commit is called here.
void TQozData::SaveOwnAutotextOptionsSQL(TDBQuery *q, const QString &key)
{
    TCustomQozFile *file = ParentFile();
    if (!file || fIsLink || SQLDBVersion() < kUUIDSchema)
        return;
    const bool standard = StandardSettings();
    // Made in local databases only: a server's client login may not change
    // its tables (there the administrator's table is used when it exists).
    if (!OptionsTableReady(file, q, !standard && q->DriverType() == dtSQLite))
        return;
    // Deleting first lets the insert below succeed for an item stored before; otherwise its id
    // would break the primary key.
    Prepared(q, QStringLiteral("DELETE FROM autotextoptions WHERE id = :id"));
    q->SetParam(QStringLiteral("id"), key);
    q->ExecSQL();
    if (standard)
        return;
    // The removechar parameter is named rc2 because rc already carries the right characters.
    Prepared(q,
             QStringLiteral(
                 "INSERT INTO autotextoptions (id, leftmode, rightmode, leftchars, rightchars, "
                 "autopaste, replacetext, removechar, casesensitive) VALUES (:id, :lm, :rm, :lc, "
                 ":rc, :ap, :rp, :rc2, :cs)"));
    q->SetParam(QStringLiteral("id"), key);
    q->SetParam(QStringLiteral("lm"), fLeftAutoCharsMode);
    q->SetParam(QStringLiteral("rm"), fRightAutoCharsMode);
    // The limit of 512 is the width of the character columns in the table's definition.
    q->SetParam(QStringLiteral("lc"), Cut(fLeftChars, 512));
    q->SetParam(QStringLiteral("rc"), Cut(fRightChars, 512));
    q->SetParam(QStringLiteral("ap"), fAutoPaste ? 1 : 0);
    q->SetParam(QStringLiteral("rp"), fDoReplace ? 1 : 0);
    q->SetParam(QStringLiteral("rc2"), fRemoveChar ? 1 : 0);
    q->SetParam(QStringLiteral("cs"), fCaseSensitive ? 1 : 0);
    q->ExecSQL();
}

// Lays the stored rows over items already in the file, so the items must be loaded before this
// runs. An item without a row keeps the options it has.
void LoadAutotextOptionRows(TCustomQozFile *file, TDBQuery *q)
{
    if (!file || !q || file->SQLDBVersion() < kUUIDSchema)
        return;
    // Forgets the answer of an earlier load, so the database is asked afresh whether the table
    // exists.
    file->AutotextOptionsTable = 0;
    try {
        if (!OptionsTableReady(file, q, false)) {
            // The question itself may have opened a transaction, so it is ended on this path too.
            CommitIfActive(q);
            return;
        }
        Prepared(
            q, QStringLiteral(
                   "SELECT id, leftmode, rightmode, leftchars, rightchars, autopaste, replacetext, "
                   "removechar, casesensitive FROM autotextoptions"));
        q->Open();
        for (; !q->Eof(); q->Next()) {
            // Rows whose id leads to no TQozData are skipped, as are links, which are not saved
            // here either.
            auto *d = dynamic_cast<TQozData *>(file->GetDataByID(q->Field(0).toString()));
            if (!d || d->fIsLink)
                continue;
            const qint64 lm = q->AsInteger(1, 2), rm = q->AsInteger(2, 2);
            // A mode outside 0 to 13 leaves the item's own mode alone. An item with a regular
            // expression gets 13 on the left whatever valid mode is stored: 3 becomes 13, while 20
            // changes nothing.
            if (lm >= 0 && lm <= 13)
                d->fLeftAutoCharsMode = d->fRegEx.isEmpty() ? int(lm) : 13;
            if (rm >= 0 && rm <= 13)
                d->fRightAutoCharsMode = int(rm);
            d->fLeftChars = q->Field(3).toString();
            d->fRightChars = q->Field(4).toString();
            // Any number but 0 switches an option on.
            d->fAutoPaste = q->AsInteger(5, 1) != 0;
            d->fDoReplace = q->AsInteger(6, 1) != 0;
            d->fRemoveChar = q->AsInteger(7, 0) != 0;
            d->fCaseSensitive = q->AsInteger(8, 0) != 0;
        }
        q->Close();
        CommitIfActive(q);
    } catch (const std::exception &e) {
        // A failure is logged and goes no further, so the caller carries on. Items whose rows were
        // already read keep the new options, the others stay as they were.
        LogText(QStringLiteral("Autotext options not read: ") + QString::fromUtf8(e.what()), 8);
    }
}

} // namespace bvx
