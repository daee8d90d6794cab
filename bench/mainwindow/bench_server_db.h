#pragma once
// A phrase database of the benchmarks on the private MariaDB server of
// scripts/test.d/20-mariadb.sh (source it with BVX_TEST_TMP set, so that
// BVX_TEST_MYSQL_* are exported).
#include "support/client_database.h" // tests/

#include <QUuid>

namespace bvx::bench
{

// A new database on the test server, made with its administrator and opened
// to the program's own client login as the database tests do; the path, or
// empty with Error.
inline QString MariaDBClientDatabase(const QString &Prefix, QString &Error)
{
    const QString host = qEnvironmentVariable("BVX_TEST_MYSQL_HOST");
    if (host.isEmpty()) {
        Error = QStringLiteral("no MariaDB server (source scripts/test.d/20-mariadb.sh)");
        return {};
    }
    const test::TServer server{
        host + u':' + Prefix + QUuid::createUuid().toString(QUuid::Id128).left(10),
        qEnvironmentVariable("BVX_TEST_MYSQL_USER"), qEnvironmentVariable("BVX_TEST_MYSQL_PASSWORD")};
    // The steps' text is filled also when every step worked.
    QString steps;
    if (!test::CreateClientDatabase(dtMySQL, server, steps)) {
        Error = steps;
        return {};
    }
    return server.path;
}

} // namespace bvx::bench
