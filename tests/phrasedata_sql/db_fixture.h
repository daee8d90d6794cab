#pragma once
// Fixture of the database tests: a phrase file over a real data module on an
// SQLCipher file in a temporary folder or on the private MariaDB and Firebird
// servers of the test run (skipped when a server is not there).

#include "phrasedata_sql/sql_file.h"

#include "database/any_db_data.h"
#include "database/db_settings.h"
#include "database/row_helpers.h"
#include "foundation/sql_text.h"
#include "phrasedata/file_services.h"
#include "phrasedata/phrase.h"
#include "support/client_database.h"
#include "support/test_paths.h"

#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <optional>

namespace bvx::test {

inline std::optional<TServer> ServerFor(TDriverType driver, const QString &dir)
{
    const QString name = QStringLiteral("bvx_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    if (driver == dtSQLite)
        return TServer{dir + QStringLiteral("/phrases.qozdb"), {}, {}};
    const char *prefix = driver == dtMySQL ? "BVX_TEST_MYSQL_" : "BVX_TEST_FB_";
    auto env = [&](const char *n) { return EnvOr((QByteArray(prefix) + n).constData()); };
    const QString host = env("HOST");
    if (host.isEmpty())
        return std::nullopt;
    const QString db = driver == dtMySQL ? name : env("DIR") + u'/' + name + QStringLiteral(".fdb");
    return TServer{host + u':' + db, env("USER"), env("PASSWORD")};
}

class DBFixture : public ::testing::TestWithParam<TDriverType> {
protected:
    void SetUp() override
    {
        auto s = ServerFor(GetParam(), fDir.path());
        if (!s)
            GTEST_SKIP() << "no test server";
        fServer = *s;
        ASSERT_EQ(Open(fDB), 0) << fDB.LastDBError.toStdString();
    }

    int Open(TAnyDBData &db, bool canCreate = true)
    {
        auto once = [&](bool create) {
            return db.OpenPhrasesDatabase(fServer.path, QStringLiteral("owner"), QString(), false,
                                          GetParam(), create, true, {}, QString(), fServer.user,
                                          fServer.password, false);
        };
        const int r = once(canCreate);
        // A server database is created first and then opened again.
        return r == 0 && canCreate && (GetParam() != dtSQLite || !db.Database.Connected()) ? once(false) : r;
    }

    // A phrase file of the tree over an open data module, keyed like the file row.
    SQLFile *NewFile(TreeFixture &t, TAnyDBData &db) { return AddSQLFile(*t.main, db); }

    // A node written once, as a new node is.
    template <class T>
    static T *Saved(T *node)
    {
        node->SaveAllSQL(false);
        return node;
    }
    // The first value of a statement's first row.
    QVariant One(const QString &sql, const QHash<QString, QVariant> &params = {})
    {
        Bind(params).Open(sql);
        const QVariant v = fDB.Query.Eof() ? QVariant() : fDB.Query.Field(0);
        fDB.Query.Close();
        CommitIfActive();
        return v;
    }
    // Runs a statement and commits.
    void Exec(const QString &sql, const QHash<QString, QVariant> &params = {})
    {
        Bind(params).ExecSQL(sql);
        CommitIfActive();
    }
    void CommitIfActive()
    {
        if (fDB.Transaction.Active())
            fDB.Transaction.Commit();
    }
    TDBQuery &Bind(const QHash<QString, QVariant> &params)
    {
        fDB.Query.Close();
        fDB.Query.ClearParams();
        for (auto it = params.begin(); it != params.end(); ++it)
            fDB.Query.SetParam(it.key(), it.value());
        return fDB.Query;
    }

    QTemporaryDir fDir;
    TServer fServer;
    TAnyDBData fDB;
};

inline const QString kDescCol =
    QStringLiteral("{iif (MSSQL, \"desc\", FB, \"desc\", SQLite, \"desc\", MySQL, `desc`)}");

// Parameter names of the driver matrix.
inline std::string DriverName(const ::testing::TestParamInfo<TDriverType> &info)
{
    return info.param == dtSQLite ? std::string("SQLite")
           : info.param == dtMySQL ? std::string("MySQL")
                                   : std::string("FB");
}

} // namespace bvx::test
