/*
 * Writes part of an open SQLite phrase database into a new database file. ExportPhraseDatabaseRows
 * creates the file under a temporary name, attaches it to the source's connection and lets
 * TExportRun copy the rows in one transaction. It then detaches the file and renames it to the
 * requested name, or removes it after a failure. The work happens on the source's own connection,
 * so temporary tables, foreign key checks and the attachment have to be put back on the way out.
 */
#include "datatools/database_export.h"

#include "database/any_db_data.h"
#include "database/db_backend.h"
#include "datatools/attached_tables.h"
#include "foundation/errors.h"
#include "phrasedata/nodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUuid>

#include <cstdio>
#include <vector>

namespace bvx
{

namespace
{

// Schema name of the attached file. The statements in Run also spell it out as "expdb", so both
// must change together.
constexpr char kTarget[] = "expdb";

QString Quoted(QString Name)
{
    return QuotedSQLName(std::move(Name));
}

// One export over an already attached target. Run fills fBind before the first Copy whose
// condition names a parameter.
class TExportRun : public TAttachedTables
{
public:
    TExportRun(TAnyDBData &DB, const TDBExportRequest &R) : TAttachedTables(DB), fReq(R) {}

    int Run();

private:
    // The columns Table has in both files, in the new file's order.
    QStringList CommonColumns(const QString &Table)
    {
        return TAttachedTables::CommonColumns(Table, QStringLiteral("main"), QLatin1String(kTarget));
    }
    // Copies rows of Table (x) chosen by Where: every common column as it
    // is except those Exprs gives.
    void Copy(const QString &Table, const QString &Where, const QHash<QString, QString> &Exprs = {},
              const QString &Verb = QStringLiteral("INSERT"))
    {
        QStringList cols, values;
        for (const QString &c : CommonColumns(Table)) {
            // The two lists stay in step, one value for each column. Exprs is looked up by the
            // lower-case column name, so its keys must be in lower case.
            cols << Quoted(c);
            values << Exprs.value(c.toLower(), QStringLiteral("x.") + Quoted(c));
        }
        // A table that one of the files does not have shares no columns and is passed over without
        // an error.
        if (cols.isEmpty())
            return;
        // Where is the last part of the statement, so a caller may add an ORDER BY to it, as the
        // copy of the items does.
        Exec(QStringLiteral("%1 INTO %2.%3 (%4) SELECT %5 FROM main.%3 x WHERE %6")
                 .arg(Verb, QLatin1String(kTarget), Quoted(Table), cols.join(u','), values.join(u','), Where),
             fBind);
    }

    const TDBExportRequest &fReq;
    // Values for the named parameters of the copy statements; a single statement may use only some
    // of them.
    QHash<QString, QVariant> fBind;
};

int TExportRun::Run()
{
    fConn.ExecuteRaw(QStringLiteral("PRAGMA foreign_keys = 0"));
    fConn.StartTransaction({});
    for (const char *table : {"users", "workgroups", "domains", "levels"})
        Copy(QLatin1String(table), QStringLiteral("1 = 1"));
    qint64 allUID = 1, ownerUID = 2;
    // A clean export keeps only the "*" user and adds one neutral user, so that no other user,
    // group or domain of the source goes into the new file.
    if (fReq.Clean) {
        const QVariant all = Value(QStringLiteral("SELECT uid FROM expdb.users WHERE value = '*'"));
        allUID = all.isNull() ? 1 : all.toLongLong();
        Exec(QStringLiteral("DELETE FROM expdb.users WHERE uid <> :a"), {{QStringLiteral("a"), allUID}});
        Exec(QStringLiteral("DELETE FROM expdb.workgroups"));
        Exec(QStringLiteral("DELETE FROM expdb.domains"));
        Exec(QStringLiteral("INSERT INTO expdb.users (value) VALUES (:v)"),
             {{QStringLiteral("v"), QString::fromLatin1(kCleanExportUser)}});
        // The database chose the new user's uid, so it is read back. After the delete above, the
        // added row is the only one whose uid differs from allUID.
        const QVariant owner = Value(QStringLiteral("SELECT uid FROM expdb.users WHERE uid <> :a ORDER BY uid LIMIT 1"),
                                     {{QStringLiteral("a"), allUID}});
        ownerUID = owner.isNull() ? 2 : owner.toLongLong();
    }
    fBind = {{QStringLiteral("root"), fReq.RootID},
             {QStringLiteral("all"), allUID},
             {QStringLiteral("owner"), ownerUID},
             {QStringLiteral("trash"), TrashFolderTag}};
    const TDBResult root =
        Exec(QStringLiteral("SELECT datatype FROM main.data WHERE id = :root"), {{QStringLiteral("root"), fReq.RootID}});
    // Thrown inside the transaction; as with every error in Run, the caller rolls back.
    if (root.Rows.empty())
        throw Error(QStringLiteral("The exported item is not stored"));
    const int rootType = root.Rows[0][0].toInt();

    // The exported rows: the items and everything below them, the trash left out.
    Exec(QStringLiteral("DROP TABLE IF EXISTS temp.expseeds"));
    // Temporary tables live as long as the connection, so ones left by an earlier run would make
    // the CREATE fail.
    Exec(QStringLiteral("DROP TABLE IF EXISTS temp.expids"));
    Exec(QStringLiteral("CREATE TEMP TABLE expseeds (id TEXT PRIMARY KEY)"));
    Exec(QStringLiteral("CREATE TEMP TABLE expids (id TEXT PRIMARY KEY)"));
    // With DummyMain the start rows are the chosen items, without the root, which is copied on its
    // own. Otherwise they are the root's direct children. OR IGNORE takes care of an id listed
    // twice.
    if (fReq.DummyMain) {
        std::vector<std::vector<QVariant>> seeds;
        for (const QString &id : fReq.ItemIDs)
            if (id != fReq.RootID)
                seeds.push_back({id});
        qint64 n = 0;
        if (!seeds.empty() &&
            !fConn.ExecuteArray(QStringLiteral("INSERT OR IGNORE INTO temp.expseeds (id) VALUES (:i)"), seeds, &n))
            throw Error(fDB.LastDBError);
    } else {
        Exec(QStringLiteral("INSERT INTO temp.expseeds (id) SELECT id FROM main.data WHERE pid = :root"), fBind);
    }
    // Both halves test the tag, so the walk does not go through a trash folder and what lies below
    // it is not reached from there. UNION drops ids already found, so an item chosen together with
    // its parent counts once. COALESCE keeps rows without a tag, for which a plain comparison
    // would give NULL and lose them.
    Exec(QStringLiteral("WITH RECURSIVE t(id) AS ("
                        "SELECT d.id FROM main.data d INNER JOIN temp.expseeds s ON s.id = d.id "
                        "WHERE COALESCE(d.tag, -1) <> :trash "
                        "UNION SELECT d.id FROM main.data d INNER JOIN t ON d.pid = t.id "
                        "WHERE COALESCE(d.tag, -1) <> :trash) "
                        "INSERT OR IGNORE INTO temp.expids (id) SELECT id FROM t"),
         fBind);
    // Remembered for the comparison with the rows really written at the end.
    const qint64 wanted = Value(QStringLiteral("SELECT COUNT(*) FROM temp.expids")).toLongLong();

    const QString owner = fReq.Clean ? QStringLiteral(":owner") : QStringLiteral("x.owner");
    const QString lastmod = fReq.Clean ? QStringLiteral(":owner") : QStringLiteral("x.lastmoduser");
    // The root: the new file's single file row.
    Copy(QStringLiteral("data"), QStringLiteral("x.id = :root"),
         {{QStringLiteral("pid"), QStringLiteral("NULL")},
          {QStringLiteral("pos"), QStringLiteral("0")},
          {QStringLiteral("datatype"), QStringLiteral("2")},
          {QStringLiteral("cm"), QStringLiteral("0")},
          {QStringLiteral("owner"), owner},
          {QStringLiteral("lastmoduser"), lastmod}});
    // A folder can be the root too. Its settings are then read from folders, but the row still
    // goes into the new file's files table.
    const QString rootTable =
        rootType == dtFile || rootType == dtMainFile || rootType == dtExtendedFile ? QStringLiteral("files") : QStringLiteral("folders");
    {
        // A copy of the bindings, since only the statements in this block use sqlpath. The
        // source's password and passcheck are not carried over.
        QHash<QString, QVariant> p = fBind;
        p.insert(QStringLiteral("sqlpath"), fReq.DummyMain ? QStringLiteral("1") : QString());
        TDBResult r;
        if (!fConn.Execute(QStringLiteral("INSERT INTO expdb.files (id, popupvis, active, info, ltextadd, rtextadd, "
                                          "sortfield, sortdir, sortmode, sortfield2, sortdir2, password, passcheck, "
                                          "sqlpath) SELECT id, popupvis, active, info, ltextadd, rtextadd, sortfield, "
                                          "sortdir, sortmode, sortfield2, sortdir2, '', 0, :sqlpath FROM main.%1 "
                                          "WHERE id = :root")
                               .arg(rootTable),
                           p, &r))
            throw Error(fDB.LastDBError);
        // The INSERT above adds nothing when the root has no row in rootTable. A minimal row is
        // then written, so the new file has its files row either way.
        if (Value(QStringLiteral("SELECT COUNT(*) FROM expdb.files")).toLongLong() == 0)
            Exec(QStringLiteral("INSERT INTO expdb.files (id, password, passcheck, sqlpath) VALUES (:root, '', 0, :sqlpath)"),
                 p);
    }
    Copy(QStringLiteral("datalevels"), QStringLiteral("x.id = :root"));
    const QString rights = QStringLiteral("x.id = :root");
    // A clean export gives the root one rights entry for the "*" user instead of copying the
    // source's entries, whose users are no longer in the new file.
    if (fReq.Clean) {
        Exec(QStringLiteral("INSERT INTO expdb.datausers (id, uid, rights) VALUES (:root, :all, 2)"), fBind);
    } else {
        for (const char *table : {"floats", "datausers", "dataworkgroups", "datadomains"})
            Copy(QLatin1String(table), rights);
    }

    // The items.
    const QString inSet = QStringLiteral("x.id IN (SELECT id FROM temp.expids)");
    // Ordering by rowid inserts the items in the order of their rows in the source. Without Clean,
    // owner and lastmod name the source's own columns, so the values stay the same.
    Copy(QStringLiteral("data"), inSet + QStringLiteral(" ORDER BY x.rowid"),
         {{QStringLiteral("cm"), QStringLiteral("0")},
          {QStringLiteral("owner"), owner},
          {QStringLiteral("lastmoduser"), lastmod}});
    // Selected items whose parent stays behind hang below the root.
    Exec(QStringLiteral("UPDATE expdb.data SET pid = :root WHERE pid IS NOT NULL AND "
                        "pid NOT IN (SELECT id FROM expdb.data)"),
         fBind);
    for (const char *table : {"folders", "phrases", "vars", "datalevels", "datatags"})
        Copy(QLatin1String(table), inSet);
    Copy(QStringLiteral("embfiles"), inSet);
    // Only tags used by exported items are taken. OR IGNORE passes over a row that would break a
    // uniqueness rule of the new file.
    Copy(QStringLiteral("tags"), QStringLiteral("x.tid IN (SELECT tid FROM main.datatags WHERE id IN "
                                                "(SELECT id FROM temp.expids))"),
         {}, QStringLiteral("INSERT OR IGNORE"));
    Copy(QStringLiteral("taglevels"), QStringLiteral("x.tid IN (SELECT tid FROM main.datatags WHERE id IN "
                                                     "(SELECT id FROM temp.expids))"),
         {}, QStringLiteral("INSERT OR IGNORE"));
    // As for the root, but only items of the datatypes tested here get an entry.
    if (fReq.Clean) {
        Exec(QStringLiteral("INSERT INTO expdb.datausers (id, uid, rights) SELECT id, :all, 2 FROM main.data "
                            "WHERE id IN (SELECT id FROM temp.expids) AND (datatype < 4 OR datatype = 10)"),
             fBind);
    } else {
        for (const char *table : {"floats", "datausers", "dataworkgroups", "datadomains"})
            Copy(QLatin1String(table), inSet);
    }
    // One is taken off for the root: with 5 ids in expids the table must hold 6 rows, and 6 - 1 =
    // 5 matches wanted. A difference throws before the commit, so nothing incomplete is kept.
    const qint64 written = Value(QStringLiteral("SELECT COUNT(*) FROM expdb.data")).toLongLong() - 1;
    if (written != wanted)
        throw Error(QStringLiteral("Not every item was stored"));
    Exec(QStringLiteral("DROP TABLE IF EXISTS temp.expseeds"));
    Exec(QStringLiteral("DROP TABLE IF EXISTS temp.expids"));
    fConn.Commit();
    return int(written);
}

// A free name beside Target for the file being written.
QString PartName(const QString &Target)
{
    // In the target's own folder the final rename stays on one file system. For "a.db" the name is
    // ".a.db.", a new GUID and ".part".
    const QFileInfo info(Target);
    return info.dir().filePath(QStringLiteral(".%1.%2.part")
                                   .arg(info.fileName(), QUuid::createUuid().toString(QUuid::WithoutBraces)));
}

} // namespace

TDBExportResult ExportPhraseDatabaseRows(TAnyDBData &Source, const TDBExportRequest &Request)
{
    TDBExportResult out;
    TDBConnection &conn = Source.Database;
    if (!conn.Connected() || conn.DriverType() != dtSQLite) {
        out.Error = QStringLiteral("The source is not a local phrase database");
        return out;
    }
    const QString part = PartName(Request.FileName);
    {
        // The inner block ends the creator's life before the file is attached to the source's
        // connection.
        TAnyDBData creator;
        if (creator.CreatePhrasesDatabase(part, PhraseDBVersionSQLite, Request.EncPwd, false, dtSQLite, false,
                                          QString(), QString()) != 0) {
            out.Error = creator.LastDBError.isEmpty() ? QStringLiteral("The file could not be created")
                                                      : creator.LastDBError;
            QFile::remove(part);
            return out;
        }
    }
    // Needs the same password the file was created with above.
    if (!Source.AttachSQLiteDatabase(part, QLatin1String(kTarget), Request.EncPwd)) {
        out.Error = Source.LastDBError;
        QFile::remove(part);
        return out;
    }
    TExportRun run(Source, Request);
    try {
        out.Items = run.Run();
        out.Ok = true;
    } catch (const std::exception &e) {
        out.Error = QString::fromUtf8(e.what());
        // The rollback has to come before the detach, which SQLite refuses inside a transaction.
        // Its own failure is swallowed, so the first error stays in out.Error and the cleanup goes
        // on.
        try {
            if (conn.InTransaction())
                conn.Rollback();
        } catch (const std::exception &) {
        }
    }
    try {
        // IF EXISTS makes these do nothing when Run has already dropped the tables.
        conn.ExecuteRaw(QStringLiteral("DROP TABLE IF EXISTS temp.expseeds"));
        conn.ExecuteRaw(QStringLiteral("DROP TABLE IF EXISTS temp.expids"));
    } catch (const std::exception &) {
    }
    // Detaching closes the file on this connection before it is renamed or removed.
    Source.DetachSQLiteDatabase(QLatin1String(kTarget));
    try {
        // Run switched the checks off for the connection, not just for its transaction, so they
        // are turned on again after success and failure alike.
        conn.ExecuteRaw(QStringLiteral("PRAGMA foreign_keys = 1"));
    } catch (const std::exception &) {
    }
    // The requested name is not touched before this point, so a failed copy leaves a file already
    // there as it was. If the rename fails, Ok is taken back and the temporary file is removed
    // below.
    if (out.Ok && std::rename(QFile::encodeName(part).constData(), QFile::encodeName(Request.FileName).constData()) != 0) {
        out.Ok = false;
        out.Error = QStringLiteral("The file could not be given its name");
    }
    if (!out.Ok)
        QFile::remove(part);
    return out;
}

} // namespace bvx
