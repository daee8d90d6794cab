/*
 * Holds the phrase database schema the tests expect and reads the real one from a server's own
 * catalogue. ExpectedPhraseColumns builds the column lists for one driver; TableColumns and
 * TableNames query an open database and return names in the same form, lower case where Firebird
 * stores upper case, so the two sides can be compared directly. For tests on a real server,
 * ServerFor reads its access data from the environment, NewDatabase makes up a name on it and
 * PathOf joins host and name for the openers.
 */
#include "db_test_support.h"

#include "support/test_paths.h"

#include <QUuid>

namespace bvx::test {

QMap<QString, QStringList> ExpectedPhraseColumns(TDriverType driver)
{
    // MS SQL has no flag: a driver that is none of these three takes the final branch of each
    // choice below.
    const bool fb = driver == dtFirebird, my = driver == dtMySQL, lite = driver == dtSQLite;
    // Splits at each single blank, so the pieces of a long literal must keep the blank at their
    // seam, or two column names run together.
    auto cols = [](const char *s) { return QString::fromLatin1(s).split(QLatin1Char(' ')); };
    // The map sorts by table name, which is also the order TableNames returns.
    QMap<QString, QStringList> m;
    m[QStringLiteral("users")] = cols("uid value");
    m[QStringLiteral("workgroups")] = cols("wid value");
    m[QStringLiteral("domains")] = cols("did value");
    QStringList data = cols("id pid owner lastmoduser color icon createdate moddate pos datatype desc atexttype "
                            "allowedapps declinedapps timingtype timinginterval pastetarget pasteparams hint cm "
                            "editlid tag restorepath comment trigger");
    const QStringList paste = cols("pastetarget pasteparams hint");
    // Column order counts. For Firebird the three paste columns leave their place after
    // timinginterval and return at the end: "... trigger rowid pastetarget pasteparams hint".
    if (fb)
        for (const QString &c : paste)
            data.removeAll(c);
    if (!lite)
        data << QStringLiteral("rowid");
    // Firebird has the paste columns after the row number.
    if (fb)
        data << paste;
    m[QStringLiteral("data")] = data;
    m[QStringLiteral("folders")] = cols("id popupvis active istemplate info ltextadd rtextadd sortfield sortdir "
                                        "sortmode sortfield2 sortdir2 constr querystr fieldmap cachedyndata cachedate");
    QStringList files = cols("id popupvis active info ltextadd rtextadd sortfield sortdir sortmode sortfield2 "
                             "sortdir2 password passcheck localpath networkpath urlpath ftppath sqlpath filetype "
                             "doudp syncdate chid hubchrowid");
    if (fb)
        files.removeAll(QStringLiteral("hubchrowid"));
    m[QStringLiteral("files")] = files;
    m[QStringLiteral("levels")] = fb || my ? cols("lid hk desc") : cols("lid hk desc abbr");
    m[QStringLiteral("datalevels")] = cols("id lid desc");
    m[QStringLiteral("phrases")] = cols("id lid plain rtf html rtf1 rtfd lang viewmode");
    m[QStringLiteral("vars")] = cols("id value inc");
    m[QStringLiteral("embfiles")] = cols("fid id lid type data filename");
    m[QStringLiteral("floats")] = cols("id uid x y width height");
    m[QStringLiteral("datausers")] = cols("id uid rights");
    m[QStringLiteral("dataworkgroups")] = cols("id wid rights");
    m[QStringLiteral("datadomains")] = cols("id did rights");
    m[QStringLiteral("editusers")] = cols("id lid uid editdate uguid");
    // Two columns on Firebird, five on SQLite, four elsewhere.
    m[QStringLiteral("options")] = fb ? cols("oid version") : lite ? cols("oid version historynum historydays syncver")
                                                                   : cols("oid version historynum historydays");
    QStringList hist = cols("hid id lid lastmoduser color icon moddate desc atexttype allowedapps declinedapps "
                            "timingtype timinginterval");
    // The tails differ in order as well as content: SQLite and MySQL have no tag column here,
    // Firebird has it first, and the last branch has it after hint.
    if (lite)
        hist << cols("comment pastetarget pasteparams hint trigger");
    else if (fb)
        hist << cols("tag comment trigger pastetarget pasteparams hint");
    else if (my)
        hist << cols("pastetarget pasteparams hint comment trigger");
    else
        hist << cols("pastetarget pasteparams hint tag comment trigger");
    m[QStringLiteral("datahistory")] = hist;
    m[QStringLiteral("phraseshistory")] = cols("hid plain rtf html rtf1 rtfd viewmode");
    m[QStringLiteral("historyfiles")] = cols("hid type data filename");
    m[QStringLiteral("userstats")] = cols("id uid count synccount lastexec");
    m[QStringLiteral("tags")] = cols("tid name");
    m[QStringLiteral("datatags")] = cols("id tid");
    m[QStringLiteral("taglevels")] = cols("tid lid name");
    m[QStringLiteral("comments")] = cols("cid id uid lid flag commentdate moddate text");
    m[QStringLiteral("deleteditems")] = lite ? cols("id deldate desc datatype")
                                        : fb ? cols("rowid id deldate")
                                             : cols("rowid id deldate desc datatype");
    m[QStringLiteral("syncedchanges")] = cols("filename uuid syncdate");
    // On other drivers the key is absent from the map, so the table is not expected at all.
    if (lite || my)
        m[QStringLiteral("synclog")] = cols("act id desc datatype filename uuid uname syncdate");
    return m;
}

QStringList TableColumns(TAnyDBData &db, const QString &table)
{
    TDBQuery q(&db.Database);
    QStringList out;
    switch (db.Database.DriverType()) {
    case dtSQLite:
        q.Open(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        for (; !q.Eof(); q.Next())
            out << q.FieldByName(QStringLiteral("name")).toString();
        break;
    case dtMySQL:
        q.SetParam(QStringLiteral("t"), table);
        // Without the DATABASE() condition, a table of the same name in another database on the
        // server would add its columns.
        q.Open(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                              "AND TABLE_NAME = :t ORDER BY ORDINAL_POSITION"));
        for (; !q.Eof(); q.Next())
            out << q.AsString(0);
        break;
    case dtFirebird:
        q.SetParam(QStringLiteral("t"), table.toUpper());
        // Firebird stores unquoted names in upper case and pads them with blanks, hence the
        // upper-case parameter, the TRIM and the lower-casing of each result.
        q.Open(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE "
                              "UPPER(TRIM(RDB$RELATION_NAME)) = :t ORDER BY RDB$FIELD_POSITION"));
        for (; !q.Eof(); q.Next())
            out << q.AsString(0).toLower();
        break;
    default:
        break;
    }
    return out;
}

QStringList TableNames(TAnyDBData &db)
{
    TDBQuery q(&db.Database);
    QStringList out;
    switch (db.Database.DriverType()) {
    case dtSQLite:
        // SQLite's own sqlite_sequence is listed too if a table uses AUTOINCREMENT.
        q.Open(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
        break;
    case dtMySQL:
        q.Open(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                              "ORDER BY TABLE_NAME"));
        break;
    case dtFirebird:
        // The two conditions leave out system tables and views, which share this catalogue table.
        q.Open(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                              "AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
        break;
    default:
        break;
    }
    for (; !q.Eof(); q.Next())
        out << q.AsString(0).toLower();
    // Sorted again after lower-casing, so the order does not depend on a server's collation.
    out.sort();
    return out;
}

std::optional<TServer> ServerFor(TDriverType driver)
{
    // Every driver but MySQL is given the Firebird variables, so ask only for those two kinds. The
    // host alone decides whether there is a server; an empty user or password is passed on.
    TServer s{driver, {}, {}, {}, {}};
    if (driver == dtMySQL) {
        s.Host = EnvOr("BVX_TEST_MYSQL_HOST");
        s.User = EnvOr("BVX_TEST_MYSQL_USER");
        s.Password = EnvOr("BVX_TEST_MYSQL_PASSWORD");
    } else {
        s.Host = EnvOr("BVX_TEST_FB_HOST");
        s.User = EnvOr("BVX_TEST_FB_USER");
        s.Password = EnvOr("BVX_TEST_FB_PASSWORD");
        s.Dir = EnvOr("BVX_TEST_FB_DIR");
    }
    if (s.Host.isEmpty())
        return std::nullopt;
    return s;
}

QString NewDatabase(const TServer &s, const QString &name)
{
    // Id128 has no braces or dashes, so "bvx_" and 12 hex digits form a plain identifier. Nothing
    // is created here. With Dir "/tmp/fb" and name "a", Firebird gets "/tmp/fb/a.fdb" and MySQL
    // just "a".
    const QString n = name.isEmpty() ? QStringLiteral("bvx_") + QUuid::createUuid().toString(QUuid::Id128).left(12)
                                     : name;
    return s.Driver == dtMySQL ? n : s.Dir + QLatin1Char('/') + n + QStringLiteral(".fdb");
}

QString PathOf(const TServer &s, const QString &db)
{
    return s.Host + QLatin1Char(':') + db;
}

qint64 CountRows(TDBQuery &q, const QString &sql, const QHash<QString, QVariant> &params)
{
    // The query object may be reused, so parameters of an earlier statement must go before the new
    // ones are set.
    q.ClearParams();
    for (auto it = params.begin(); it != params.end(); ++it)
        q.SetParam(it.key(), it.value());
    q.Open(sql);
    // The fallback of -1 cannot be a count, which keeps it apart from a real 0.
    return q.AsInteger(0, -1);
}

} // namespace bvx::test
