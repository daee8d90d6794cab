/*
 * Copies everything below the root of a phrase database file into a folder of a local phrase
 * database, using statements on the target's connection with the source file attached to it.
 * RunDatabaseImport builds the request from the target folder and, after a success, loads the new
 * rows into the tree. ImportPhraseDatabaseRows lets TImportRun work in one transaction, turns what
 * it throws into a result and puts the connection back in order. Two things tie the steps
 * together: the largest rowid before the import, which separates old rows from new, and
 * temp.dupids, which pairs clashing ids with fresh ones. Names must arrive before the items that
 * use them, and orphans are removed last.
 */
#include "datatools/database_import.h"

#include "datatools/main_data_tools.h"

#include "database/any_db_data.h"
#include "database/db_backend.h"
#include "database/sqlite_functions.h"
#include "database/sqlite_keys.h"
#include "datatools/attached_tables.h"
#include "foundation/errors.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/input_dialogs.h"
#include "ui/language.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QSet>

#include <vector>

namespace bvx
{

namespace
{

// The schema name the source is attached under. Many statements below spell impdb out in their
// text, so a new name has to be changed there too.
constexpr char kSource[] = "impdb";

// The macros that name a phrase by its id.
const QRegularExpression &ReferenceMacro()
{
    // Group 1 is the macro's head up to an optional quote, group 2 the id alone, so that a rewrite
    // can replace the id and leave the rest of the macro as it is. Both %1 markers take the same
    // pattern.
    static const QString guid =
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}");
    // An id with its braces or without any.
    static const QRegularExpression re(
        QStringLiteral("(\\{#(?:insert|msgbox|embed|docgen|formphrasecombo|setphrase)\\s+\"?)"
                       "(\\{%1\\}|%1)")
            .arg(guid),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// A file the key did not read that no password would read either: not whole
// pages of cipher text (a plain SQLite file, empty, cut inside a page).
bool CanBeEncryptedFile(const QString &Path)
{
    // Tells AttachSource whether asking for a password makes sense. An unreadable file counts as
    // one that no password opens, which ends the import instead of prompting again and again.
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = f.size();
    // The lower bound is needed besides the remainder: an empty file has a remainder of 0 and
    // would otherwise pass as whole pages.
    if (size < kSQLiteCipherPageSize || size % kSQLiteCipherPageSize != 0)
        return false;
    return !f.read(16).startsWith(QByteArrayLiteral("SQLite format 3"));
}

QString Quoted(QString Name)
{
    return QuotedSQLName(std::move(Name));
}

// A refusal that ends the import with its own status.
struct TStop {
    // Not derived from std::exception, so ImportPhraseDatabaseRows catches it separately and takes
    // over the status. Message stays empty for Cancelled and Empty, which are no errors.
    TDBImportResult::TStatus Status;
    QString Message;
};

// One import into one target. The request and the result are held by reference and must outlive
// the run; the result is filled in step by step, so it already carries the counts when a later
// step throws.
class TImportRun : public TAttachedTables
{
public:
    TImportRun(TAnyDBData &DB, const TDBImportRequest &R, TDBImportResult &Out)
        : TAttachedTables(DB), fReq(R), fOut(Out)
    {
    }

    void Run();

private:
    // The columns Table has in both files, in the target's order.
    QStringList CommonColumns(const QString &Table)
    {
        return TAttachedTables::CommonColumns(Table, QLatin1String(kSource), QStringLiteral("main"));
    }
    // Copies the rows of Table that belong to imported items (x the source
    // row, s its data row, d its id pair when re-identified): every common
    // column as it is, except those Exprs gives and those Skip leaves to the
    // target's defaults.
    void CopyRows(const QString &Table, const QHash<QString, QString> &Exprs, const QSet<QString> &Skip = {},
                  const QString &Verb = QStringLiteral("INSERT"))
    {
        // Column names are compared in lower case, so the keys of Exprs and Skip must be given in
        // lower case. A column that only one of the files has is not in the list and is never
        // named in the statement.
        QStringList cols, values;
        for (const QString &c : CommonColumns(Table)) {
            const QString key = c.toLower();
            if (Skip.contains(key))
                continue;
            cols << Quoted(c);
            values << Exprs.value(key, QStringLiteral("x.") + Quoted(c));
        }
        if (cols.isEmpty())
            return;
        // The inner join with the source's data table drops the root's own rows and rows without
        // an item. The outer join keeps items whose id did not clash; their d.newid is NULL, which
        // is why callers write COALESCE(d.newid, x.id).
        Exec(QStringLiteral("%1 INTO main.%2 (%3) SELECT %4 FROM %5.%2 x "
                            "INNER JOIN %5.data s ON s.id = x.id "
                            "LEFT OUTER JOIN temp.dupids d ON d.id = x.id WHERE s.pid IS NOT NULL")
                 .arg(Verb, Quoted(Table), cols.join(u','), values.join(u','), QLatin1String(kSource)),
             fBind);
    }
    static QString NameMap(const QString &Table, const QString &Key, const QString &Column, const QString &Source)
    {
        // Builds a subquery that translates a number of the source into the target's number for
        // the same name. If "*" has uid 1 in the source and uid 4 in the target, an x.uid of 1
        // yields 4. It yields NULL when the name is missing in the target, so Run adds the names
        // first.
        return QStringLiteral("(SELECT t.%2 FROM main.%1 t INNER JOIN %4.%1 o ON o.%3 = t.%3 WHERE o.%2 = %5)")
            .arg(Table, Key, Column, QLatin1String(kSource), Source);
    }
    void AttachSource();
    void RewriteReferences();
    void Position();
    void RemoveOrphans();

    const TDBImportRequest &fReq;
    TDBImportResult &fOut;
    // The named values shared by the statements: the source's root, the target folder, the user's
    // name and the largest old rowid. A statement names just those it needs.
    QHash<QString, QVariant> fBind;
    // Old id to new id for the clashing items, the same pairs as in temp.dupids. RewriteReferences
    // needs them in memory because the ids sit inside phrase texts.
    QHash<QString, QString> fNewIDs;
};

void TImportRun::AttachSource()
{
    // Must run outside a transaction, since SQLite attaches no database within one.
    const QFileInfo info(fReq.FileName);
    if (!info.isFile())
        throw TStop{TDBImportResult::Failed, QStringLiteral("The file does not exist")};
    // Whole pages or damaged: a cut file is refused before it is read.
    if (info.size() % kSQLiteCipherPageSize != 0)
        throw TStop{TDBImportResult::Failed, QStringLiteral("The file is damaged or not a phrase database")};
    QString password;
    // The first try is made with an empty password. After each failure the user is asked again,
    // until the file opens or the user gives up, which ends the import as Cancelled rather than
    // Failed.
    while (!fDB.AttachSQLiteDatabase(info.absoluteFilePath(), QLatin1String(kSource), password)) {
        if (!CanBeEncryptedFile(info.absoluteFilePath()))
            throw TStop{TDBImportResult::Failed, QStringLiteral("The file is damaged or not a phrase database")};
        if (!fReq.AskPassword || !fReq.AskPassword(fReq.FileName, password))
            throw TStop{TDBImportResult::Cancelled, QString()};
    }
}

void TImportRun::Run()
{
    // Each refusal leaves by throwing TStop; the rollback and the detaching are left to
    // ImportPhraseDatabaseRows.
    if (!fConn.Connected() || fConn.DriverType() != dtSQLite)
        throw TStop{TDBImportResult::Failed, QStringLiteral("The target is not a local phrase database")};
    AttachSource();
    try {
        // The first read from the attached file, so a file that is no phrase database shows itself
        // here: a missing options table becomes a plain message instead of the SQL error.
        fOut.SourceVersion = Value(QStringLiteral("SELECT version FROM impdb.options")).toInt();
    } catch (const Error &) {
        throw TStop{TDBImportResult::Failed, QStringLiteral("The file is damaged or not a phrase database")};
    }
    if (fOut.SourceVersion > PhraseDBVersionSQLite)
        throw TStop{TDBImportResult::Failed, QStringLiteral("The file was made by a newer version of the program")};

    // Rows arrive before the rows they refer to: the check comes at the end.
    fConn.ExecuteRaw(QStringLiteral("PRAGMA foreign_keys = 0"));
    fConn.StartTransaction({});

    fOut.ItemsBefore = Value(QStringLiteral("SELECT COUNT(*) FROM data")).toLongLong();
    fOut.ItemsAfter = fOut.ItemsBefore;
    // The root is not imported, so it is not counted: a file with a root and 5 items gives 5, one
    // with just a root gives 0 and ends as Empty below.
    const qint64 sourceItems = Value(QStringLiteral("SELECT COUNT(*) FROM impdb.data")).toLongLong() - 1;
    const QVariant maxRow = Value(QStringLiteral("SELECT MAX(rowid) FROM data"));
    // The border between old and new rows. SQLite gives a new row a rowid above the largest one,
    // so "rowid > :r" finds the imported items in all later steps. An empty table gives -1, below
    // any rowid that SQLite assigns.
    fOut.RowIDBefore = maxRow.isNull() ? -1 : maxRow.toLongLong();

    const TDBResult root = Exec(QStringLiteral("SELECT d.id, f.password FROM impdb.data d "
                                               "LEFT OUTER JOIN impdb.files f ON f.id = d.id "
                                               "WHERE d.pid IS NULL ORDER BY d.rowid LIMIT 1"));
    if (root.Rows.empty())
        throw TStop{TDBImportResult::Failed, QStringLiteral("The file has no root")};
    const QString rootID = root.Rows[0][0].toString();
    // The hook is asked even when the root has no row in files; the outer join then yields NULL,
    // which arrives as an empty string. No row has been written to the target yet.
    if (fReq.CheckRootPassword && !fReq.CheckRootPassword(root.Rows[0][1].toString()))
        throw TStop{TDBImportResult::Cancelled, QString()};
    if (Value(QStringLiteral("SELECT COUNT(*) FROM data WHERE id = :t"), {{QStringLiteral("t"), fReq.TargetID}})
            .toLongLong() == 0)
        throw TStop{TDBImportResult::Failed, QStringLiteral("The target folder is not stored")};
    if (sourceItems <= 0)
        throw TStop{TDBImportResult::Empty, QString()};

    fBind = {{QStringLiteral("root"), rootID},
             {QStringLiteral("target"), fReq.TargetID},
             {QStringLiteral("me"), fReq.UserName},
             {QStringLiteral("r"), fOut.RowIDBefore}};

    // OR IGNORE keeps a level of the target where the source has one with the same unique key.
    if (fReq.AddLevels) {
        const QStringList cols = CommonColumns(QStringLiteral("levels"));
        QStringList quoted;
        for (const QString &c : cols)
            quoted << Quoted(c);
        if (!quoted.isEmpty())
            Exec(QStringLiteral("INSERT OR IGNORE INTO main.levels (%1) SELECT %1 FROM impdb.levels")
                     .arg(quoted.join(u',')));
    }
    // Names are matched by their text, because the same user can have different numbers in the two
    // files. Only names the target lacks are added, and they get the target's own numbers.
    for (const char *table : {"users", "workgroups", "domains"})
        Exec(QStringLiteral("INSERT INTO main.%1 (value) SELECT DISTINCT value FROM impdb.%1 u "
                            "WHERE value IS NOT NULL AND NOT EXISTS (SELECT 1 FROM main.%1 WHERE value = u.value)")
                 .arg(QLatin1String(table)));
    Exec(QStringLiteral("INSERT INTO main.tags (name) SELECT DISTINCT name FROM impdb.tags u "
                        "WHERE name IS NOT NULL AND NOT EXISTS (SELECT 1 FROM main.tags WHERE name = u.name)"));
    // The current user may occur in neither file, but lastmoduser of every imported item looks up
    // this row.
    if (fReq.UserName.isEmpty() == false)
        Exec(QStringLiteral("INSERT INTO main.users (value) SELECT :me WHERE NOT EXISTS "
                            "(SELECT 1 FROM main.users WHERE value = :me)"),
             fBind);

    if (fReq.Position < 0 && !fReq.UpdatePackage) {
        // The root's levels and rights become the target's.
        Exec(QStringLiteral("INSERT OR REPLACE INTO main.datalevels (id, lid, \"desc\") "
                            "SELECT :target, lid, \"desc\" FROM impdb.datalevels WHERE id = :root"),
             fBind);
        const struct {
            const char *Table, *Key;
        } rights[] = {{"users", "uid"}, {"workgroups", "wid"}, {"domains", "did"}};
        for (const auto &r : rights) {
            const QString table = QStringLiteral("data") + QLatin1String(r.Table);
            const QString key = QLatin1String(r.Key);
            // A kind of right is replaced only if the root has rows of that kind. If the root has
            // user rights but no domain rights, the target's user rights are replaced and its
            // domain rights stay.
            if (Value(QStringLiteral("SELECT COUNT(*) FROM impdb.%1 WHERE id = :root").arg(table), fBind)
                    .toLongLong() == 0)
                continue;
            Exec(QStringLiteral("DELETE FROM main.%1 WHERE id = :target").arg(table), fBind);
            Exec(QStringLiteral("INSERT INTO main.%1 (id, %2, rights) SELECT :target, %3, x.rights "
                                "FROM impdb.%1 x WHERE x.id = :root")
                     .arg(table, key, NameMap(QLatin1String(r.Table), key, QStringLiteral("value"),
                                              QStringLiteral("x.") + key)),
                 fBind);
        }
    }

    // Ids both files have get new ones.
    Exec(QStringLiteral("DROP TABLE IF EXISTS temp.dupids"));
    // Filled in two steps: first the clashing ids, then a fresh id for each. The root is left out
    // of the comparison, since its row is not copied.
    Exec(QStringLiteral("CREATE TEMP TABLE dupids (id TEXT PRIMARY KEY, newid TEXT)"));
    Exec(QStringLiteral("INSERT INTO temp.dupids (id) SELECT id FROM impdb.data WHERE pid IS NOT NULL "
                        "INTERSECT SELECT id FROM main.data"));
    {
        std::vector<std::vector<QVariant>> rows;
        for (const auto &row : Exec(QStringLiteral("SELECT id FROM temp.dupids")).Rows) {
            const QString fresh = NewGUIDText();
            fNewIDs.insert(row[0].toString(), fresh);
            rows.push_back({fresh, row[0]});
        }
        fOut.ReIdentified = int(rows.size());
        qint64 changed = 0;
        // Each row holds the new id first and the old one second, in the order in which :v and :o
        // stand in the statement.
        if (!rows.empty() &&
            !fConn.ExecuteArray(QStringLiteral("UPDATE temp.dupids SET newid = :v WHERE id = :o"), rows, &changed))
            throw Error(fDB.LastDBError);
    }

    // Items: their parents, owners and autotext links follow the new ids.
    const QString parent =
        fReq.UpdatePackage
            ? QStringLiteral("COALESCE(p.newid, x.pid)")
            : QStringLiteral("CASE WHEN x.pid = :root THEN :target ELSE COALESCE(p.newid, x.pid) END");
    {
        // The parent's pair is joined as p, the item's own as d. If folder A clashes and becomes
        // N, its child B has x.pid = A and p.newid = N and lands under N, even when B keeps its
        // own id. With atexttype 2, allowedapps holds the id of another item and is translated in
        // the same way.
        QHash<QString, QString> exprs{
            {QStringLiteral("id"), QStringLiteral("COALESCE(d.newid, x.id)")},
            {QStringLiteral("pid"), parent},
            {QStringLiteral("owner"),
             NameMap(QStringLiteral("users"), QStringLiteral("uid"), QStringLiteral("value"),
                     QStringLiteral("x.owner"))},
            {QStringLiteral("lastmoduser"), QStringLiteral("(SELECT uid FROM main.users WHERE value = :me)")},
            {QStringLiteral("allowedapps"),
             QStringLiteral("CASE WHEN x.atexttype = 2 THEN COALESCE((SELECT newid FROM temp.dupids l "
                            "WHERE l.id = x.allowedapps), x.allowedapps) ELSE x.allowedapps END")}};
        const QSet<QString> skip{QStringLiteral("createdate"), QStringLiteral("moddate"), QStringLiteral("cm"),
                                 QStringLiteral("editlid"), QStringLiteral("restorepath")};
        QStringList cols, values;
        for (const QString &c : CommonColumns(QStringLiteral("data"))) {
            const QString key = c.toLower();
            if (skip.contains(key))
                continue;
            cols << Quoted(c);
            values << exprs.value(key, QStringLiteral("x.") + Quoted(c));
        }
        // The order by rowid gives the new rows rowids in the same sequence as in the source.
        Exec(QStringLiteral("INSERT INTO main.data (%1) SELECT %2 FROM impdb.data x "
                            "LEFT OUTER JOIN temp.dupids d ON d.id = x.id "
                            "LEFT OUTER JOIN temp.dupids p ON p.id = x.pid "
                            "WHERE x.pid IS NOT NULL ORDER BY x.rowid")
                 .arg(cols.join(u','), values.join(u',')),
             fBind);
    }
    // An update package keeps the parent ids it came with, so items go back below a folder the
    // target already has. Only those whose parent is not found hang under the target. A child of
    // the source's root R stays under R if the target has an item R, otherwise it moves to the
    // target.
    if (fReq.UpdatePackage)
        Exec(QStringLiteral("UPDATE main.data SET pid = :target WHERE rowid > :r AND "
                            "NOT EXISTS (SELECT 1 FROM main.data d2 WHERE d2.id = main.data.pid)"),
             fBind);

    const QString newID = QStringLiteral("COALESCE(d.newid, x.id)");
    for (const char *table : {"folders", "phrases", "vars", "datalevels"})
        CopyRows(QLatin1String(table), {{QStringLiteral("id"), newID}});
    CopyRows(QStringLiteral("embfiles"), {{QStringLiteral("id"), newID}}, {QStringLiteral("fid")});
    const struct {
        const char *Table, *Names, *Key, *Column;
    } mapped[] = {{"datausers", "users", "uid", "value"},
                  {"dataworkgroups", "workgroups", "wid", "value"},
                  {"datadomains", "domains", "did", "value"},
                  {"datatags", "tags", "tid", "name"},
                  {"floats", "users", "uid", "value"}};
    // Besides the item's id, these tables hold a number from a name table; copied unchanged, it
    // could point to another user, group or tag in the target.
    for (const auto &m : mapped) {
        const QString key = QLatin1String(m.Key);
        CopyRows(QLatin1String(m.Table),
                 {{QStringLiteral("id"), newID},
                  {key, NameMap(QLatin1String(m.Names), key, QLatin1String(m.Column), QStringLiteral("x.") + key)}});
    }
    {
        // The level names of the tags the imported items carry.
        QStringList cols, values;
        for (const QString &c : CommonColumns(QStringLiteral("taglevels"))) {
            cols << Quoted(c);
            values << (c.toLower() == QLatin1String("tid")
                           ? NameMap(QStringLiteral("tags"), QStringLiteral("tid"), QStringLiteral("name"),
                                     QStringLiteral("x.tid"))
                           : QStringLiteral("x.") + Quoted(c));
        }
        // Here x is taglevels itself, with no item joined, so CopyRows does not fit. Rows that
        // clash with a unique key of the target are passed over.
        if (!cols.isEmpty())
            Exec(QStringLiteral("INSERT OR IGNORE INTO main.taglevels (%1) SELECT %2 FROM impdb.taglevels x")
                     .arg(cols.join(u','), values.join(u',')));
    }

    // These steps work on the copied rows in the target, so they come after the copying.
    if (!fNewIDs.isEmpty())
        RewriteReferences();
    if (fReq.Position >= 0 && !fReq.UpdatePackage)
        Position();
    if (fReq.TargetInactive && !fReq.UpdatePackage)
        Exec(QStringLiteral("UPDATE main.folders SET active = 0 WHERE id IN "
                            "(SELECT id FROM main.data WHERE rowid > :r AND datatype <> 4)"),
             fBind);
    Exec(QStringLiteral("DROP TABLE IF EXISTS temp.dupids"));
    // Runs before the items are counted, so that ItemsAfter does not include rows removed here,
    // and before the commit, so that a failure still takes back the whole import.
    RemoveOrphans();
    fOut.ItemsAfter = Value(QStringLiteral("SELECT COUNT(*) FROM data")).toLongLong();
    fConn.Commit();
    // Set only after the commit has succeeded. Any other status makes ImportPhraseDatabaseRows
    // roll back.
    fOut.Status = TDBImportResult::Imported;
}

void TImportRun::RewriteReferences()
{
    // Macros name phrases by id, so texts that mention a re-identified phrase must follow it. The
    // LIKE only sorts out texts without a "#", which cannot hold such a macro. A viewmode of NULL
    // counts as 0.
    const TDBResult rows = Exec(QStringLiteral("SELECT p.rowid, p.plain, p.rtf, p.rtf1 FROM main.phrases p "
                                               "INNER JOIN main.data d ON d.id = p.id "
                                               "WHERE d.rowid > :r AND d.atexttype <> 2 AND "
                                               "COALESCE(p.viewmode, 0) < 2 AND "
                                               "(p.plain LIKE :pat OR p.rtf1 LIKE :pat OR CAST(p.rtf AS TEXT) LIKE :pat)"),
                                {{QStringLiteral("r"), fOut.RowIDBefore}, {QStringLiteral("pat"), QStringLiteral("%#%")}});
    // Compares without regard to case or braces, which a lookup in the hash could not do, and
    // gives the new id in the form the text used: a braced id gets a braced one, a bare id a bare
    // one. An empty result means the id did not change.
    const auto map = [this](const QString &Old) {
        const bool braced = Old.startsWith(u'{');
        const QString bare = braced ? Old.mid(1, Old.size() - 2) : Old;
        for (auto it = fNewIDs.cbegin(); it != fNewIDs.cend(); ++it) {
            const QString key = it.key().startsWith(u'{') ? it.key().mid(1, it.key().size() - 2) : it.key();
            if (key.compare(bare, Qt::CaseInsensitive) == 0) {
                QString fresh = it.value();
                if (fresh.startsWith(u'{') != braced)
                    fresh = braced ? u'{' + fresh + u'}' : fresh.mid(1, fresh.size() - 2);
                return fresh;
            }
        }
        return QString();
    };
    std::vector<std::vector<QVariant>> changed;
    for (const auto &row : rows.Rows) {
        QString plain = row[1].toString();
        QString rtf1 = row[3].toString();
        // Latin-1 maps each byte to one character and back, so the stored bytes survive the round
        // trip; the ids put in are plain ASCII.
        QString rtf = QString::fromLatin1(row[2].toByteArray());
        bool any = false;
        // Each text is rewritten in its own statement with |=. Joined with ||, the first change
        // would keep the other texts from being rewritten.
        any |= !row[1].isNull() && RewritePhraseReferences(plain, map);
        any |= !row[3].isNull() && RewritePhraseReferences(rtf1, map);
        const bool rtfChanged = !row[2].isNull() && RewritePhraseReferences(rtf, map);
        any |= rtfChanged;
        // NULL texts stay NULL, and an rtf without a change goes back as the bytes that were read.
        // The values follow the order of the placeholders, with the rowid last.
        if (any)
            changed.push_back({row[1].isNull() ? QVariant() : QVariant(plain),
                               rtfChanged ? QVariant(rtf.toLatin1()) : row[2],
                               row[3].isNull() ? QVariant() : QVariant(rtf1), row[0]});
    }
    qint64 n = 0;
    if (!changed.empty() &&
        !fConn.ExecuteArray(
            QStringLiteral("UPDATE main.phrases SET plain = :plain, rtf = :rvf, rtf1 = :rtf WHERE rowid = :o"),
            changed, &n))
        throw Error(fDB.LastDBError);
}

void TImportRun::Position()
{
    // Only direct children of the target are moved; deeper items keep their places within their
    // own folders.
    const TDBResult span = Exec(
        QStringLiteral("SELECT MIN(pos), MAX(pos) FROM main.data WHERE rowid > :r AND pid = :target"), fBind);
    if (span.Rows.empty() || span.Rows[0][0].isNull())
        return;
    // With Position 3, new items at 0 to 2 and old ones at 3 and 4, the new items move by 3 - 0 to
    // 3 to 5. The old ones then move by (3 - 0 + 2) - 3 + 1 = 3 to 6 and 7.
    const qint64 low = span.Rows[0][0].toLongLong();
    const qint64 high = span.Rows[0][1].toLongLong();
    QHash<QString, QVariant> p = fBind;
    p.insert(QStringLiteral("at"), fReq.Position);
    // Read before anything moves. Old and new rows are told apart by rowid, so they may share
    // positions between the two updates.
    const QVariant firstAfter = Value(
        QStringLiteral("SELECT MIN(pos) FROM main.data WHERE pos >= :at AND rowid <= :r AND pid = :target"), p);
    p.insert(QStringLiteral("shift"), qint64(fReq.Position) - low);
    Exec(QStringLiteral("UPDATE main.data SET pos = pos + :shift WHERE rowid > :r AND pid = :target"), p);
    if (!firstAfter.isNull()) {
        // Puts the first old item directly behind the last new one. The shift can be negative,
        // when the old items began further back than needed.
        const qint64 shift = (qint64(fReq.Position) - low + high) - firstAfter.toLongLong() + 1;
        if (shift != 0) {
            p.insert(QStringLiteral("shift"), shift);
            Exec(QStringLiteral("UPDATE main.data SET pos = pos + :shift "
                                "WHERE pos >= :at AND rowid <= :r AND pid = :target"),
                 p);
        }
    }
}

void TImportRun::RemoveOrphans()
{
    // Rows whose parent or referenced row is missing go, and with them the
    // rows that referred to those, until none is left.
    static const char *const tables[] = {"data",      "phrases",        "folders",     "datalevels",
                                         "embfiles",  "taglevels",      "vars",        "datausers",
                                         "datatags",  "dataworkgroups", "datadomains", "floats"};
    // Foreign keys are off, so deleting a row does not cascade. If folder A goes, its child B is
    // only reported by the next pass. The loop repeats only after a deletion, so it comes to an
    // end.
    for (bool again = true; again;) {
        again = false;
        for (const char *table : tables) {
            const TDBResult bad =
                Exec(QStringLiteral("PRAGMA main.foreign_key_check(%1)").arg(Quoted(QLatin1String(table))));
            // foreign_key_check gives one line per broken reference with the rowid in its second
            // column, so a row with two broken references is listed twice but deleted once. The
            // check covers the whole table, not just the imported rows.
            QSet<qint64> seen;
            std::vector<std::vector<QVariant>> rows;
            for (const auto &row : bad.Rows)
                if (row.size() > 1 && !row[1].isNull() && !seen.contains(row[1].toLongLong())) {
                    seen.insert(row[1].toLongLong());
                    rows.push_back({row[1]});
                }
            if (rows.empty())
                continue;
            qint64 n = 0;
            if (!fConn.ExecuteArray(
                    QStringLiteral("DELETE FROM main.%1 WHERE rowid = :r").arg(Quoted(QLatin1String(table))), rows,
                    &n))
                throw Error(fDB.LastDBError);
            again = true;
        }
    }
}

} // namespace

bool RewritePhraseReferences(QString &Text, const std::function<QString(const QString &OldID)> &Map)
{
    // A cheap way out for most texts: every macro looked for contains a "#".
    if (!Text.contains(u'#'))
        return false;
    QString out;
    qsizetype last = 0;
    bool changed = false;
    auto it = ReferenceMacro().globalMatch(Text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString fresh = Map(m.captured(2));
        if (fresh.isEmpty())
            continue;
        // Offsets refer to the unchanged Text, which is replaced only at the end. In "x{#insert
        // ID}y" with a bare 36-character id, the id spans 10 to 46: characters 0 to 9 are copied,
        // the new id follows, and last becomes 46. A skipped match leaves last alone, so its text
        // goes along with the next piece.
        out += QStringView(Text).mid(last, m.capturedStart(2) - last);
        out += fresh;
        last = m.capturedEnd(2);
        changed = true;
    }
    if (changed) {
        out += QStringView(Text).mid(last);
        Text = out;
    }
    return changed;
}

TDBImportResult ImportPhraseDatabaseRows(TAnyDBData &Target, const TDBImportRequest &Request)
{
    // Failures are reported in the result; what TImportRun throws as TStop or std::exception does
    // not reach the caller.
    TDBImportResult out;
    TImportRun run(Target, Request, out);
    TDBConnection &conn = Target.Database;
    try {
        run.Run();
    } catch (const TStop &stop) {
        out.Status = stop.Status;
        out.Error = stop.Message;
    } catch (const std::exception &e) {
        out.Status = TDBImportResult::Failed;
        out.Error = QString::fromUtf8(e.what());
    }
    if (out.Status != TDBImportResult::Imported) {
        // Nothing was imported, so the counts are made equal. An error in the rollback is
        // swallowed to keep the status and message of the real cause.
        out.ItemsAfter = out.ItemsBefore;
        try {
            if (conn.Connected() && conn.InTransaction())
                conn.Rollback();
        } catch (const std::exception &) {
        }
    }
    try {
        if (conn.Connected()) {
            if (conn.InTransaction())
                conn.Commit();
            conn.ExecuteRaw(QStringLiteral("DROP TABLE IF EXISTS temp.dupids"));
        }
    } catch (const std::exception &) {
    }
    // SQLite detaches no database inside a transaction, so this comes after the rollback or
    // commit. It also runs after a failure, so that the next import can use the name again.
    Target.DetachSQLiteDatabase(QLatin1String(kSource));
    try {
        if (conn.Connected() && conn.DriverType() == dtSQLite)
            conn.ExecuteRaw(QStringLiteral("PRAGMA foreign_keys = 1"));
    } catch (const std::exception &) {
    }
    return out;
}

qint64 TMainDataTools::ImportPhraseDatabase(TCustomQozFolder *Target, const QString &FileName, bool &NothingNew,
                                            bool RefreshLevels, int Position)
{
    return RunDatabaseImport(Target, FileName, NothingNew, RefreshLevels, Position, false);
}

qint64 TMainDataTools::ImportUpdatePackage(TCustomQozFolder *Target, const QString &FileName, bool &NothingNew)
{
    // Position -1 means no reordering. The root's levels and rights are still not handed to the
    // target, because Run excludes update packages from that step.
    return RunDatabaseImport(Target, FileName, NothingNew, true, -1, true);
}

qint64 TMainDataTools::RunDatabaseImport(TCustomQozFolder *Target, const QString &FileName, bool &NothingNew,
                                         bool RefreshLevels, int Position, bool UpdatePackage)
{
    // Set first, so that every early return reports nothing new. A return of 0 alone does not tell
    // a failure from a cancelled or empty import; only a failure fills fLastImportError.
    NothingNew = true;
    fLastImportError.clear();
    const auto log = [this](const QString &Text, int Level) {
        if (fHooks.Log)
            fHooks.Log(Text, Level);
    };
    auto *file = Target ? dynamic_cast<TQozFile *>(Target->IsFileNode() ? static_cast<TCustomQozFile *>(Target)
                                                                         : Target->ParentFile())
                        : nullptr;
    TAnyDBData *db = file && file->SQLConnected() ? file->AnyDBData() : nullptr;
    if (!db || db->DBDriverType != dtSQLite) {
        fLastImportError = QStringLiteral("The target is not a local phrase database");
        log(QStringLiteral("Error importing \"%1\": %2").arg(FileName, fLastImportError), 8);
        return 0;
    }
    // Must come before the import: Run refuses a target whose row is not stored, and takes the
    // largest rowid at its start, so rows stored later would count as imported.
    Target->SaveAllSQL(false);
    TMainFile *main = fHooks.MainFile ? fHooks.MainFile() : dynamic_cast<TMainFile *>(Target->ParentMainFile());
    TDBImportRequest request;
    request.FileName = FileName;
    request.TargetID = Target->GetIDStrNoReg();
    request.Position = Position;
    request.UpdatePackage = UpdatePackage;
    request.TargetInactive = !Target->Active();
    request.AddLevels = file->SyncPath().isEmpty();
    request.UserName = main ? main->GetUserName() : QString();
    request.AskPassword = [this](const QString &Name, QString &Password) {
        if (fHooks.AskDatabasePassword)
            return fHooks.AskDatabasePassword(Name, Password);
        bool remember = false, reset = false;
        QString typed;
        const int r = ShowPasswordDlg(AppTextOr(5400, "Enter the password of the phrase database %s"), Name,
                                      false, remember, reset, typed, false, false, false);
        if (r != mrOk)
            return false;
        // Password is changed only when the dialog was confirmed; returning false makes
        // AttachSource stop with Cancelled.
        Password = typed;
        return true;
    };
    // Captures FileName by reference, which works because the request is used only within this
    // call.
    request.CheckRootPassword = [file, &FileName](const QString &Stored) {
        bool reset = false, save = false;
        QString fresh;
        return file->DoCheckPassWord(Stored, AppTextOr(1933, "Enter the password to show the content of this phrase file"),
                                     FileName, false, false, reset, save, fresh);
    };
    QElapsedTimer timer;
    timer.start();
    const TDBImportResult result = ImportPhraseDatabaseRows(*db, request);
    log(QStringLiteral("Import end: %1 ms").arg(timer.elapsed()), 0);
    if (result.Status == TDBImportResult::Failed) {
        fLastImportError = result.Error;
        log(QStringLiteral("Error importing \"%1\": %2").arg(FileName, result.Error), 8);
        return 0;
    }
    if (result.Status != TDBImportResult::Imported)
        return 0;
    // Compares the counts after orphans were removed, so an import whose rows all went again
    // counts as nothing new.
    NothingNew = result.ItemsAfter == result.ItemsBefore;
    // The target shows what its database now holds.
    file->LoadSQLLevels();
    if ((RefreshLevels || UpdatePackage) && fHooks.PopulateLevels)
        fHooks.PopulateLevels();
    // There may be no main file; the new rows are then loaded without the update bracket, and the
    // link queries are left out.
    if (main)
        main->BeginUpdate();
    // Only the new rows are read: the items shown so far stay as they are.
    Target->LoadSQLChildrenInsert(0, result.RowIDBefore, false, false);
    if (main) {
        main->EndUpdate();
        main->ProcLinkQueries();
    }
    log(QStringLiteral("Imported %1 items from %2").arg(result.ItemsAfter - result.ItemsBefore).arg(FileName), 0);
    // The largest rowid before the import, so a caller can find the new rows above it. The -1 of
    // an empty table becomes 0.
    return result.RowIDBefore < 0 ? 0 : result.RowIDBefore;
}

} // namespace bvx
