#pragma once
// A phrase database of the benchmarks on the private MariaDB server of
// scripts/test.d/20-mariadb.sh (source it with BVX_TEST_TMP set, so that
// BVX_TEST_MYSQL_* are exported).
#include "database/any_db_data.h"
#include "database/db_errors.h"
#include "database/db_settings.h"
#include "foundation/sql_text.h"

#include <QUuid>

namespace bvx::bench
{

// A new database on the test server, made with its administrator and opened
// to the program's own client login as the database tests do; the path, or
// empty with Error.
inline QString MariaDBClientDatabase(const QString &Prefix, QString &Error)
{
    const QString host = qEnvironmentVariable("BVX_TEST_MYSQL_HOST"),
                  user = qEnvironmentVariable("BVX_TEST_MYSQL_USER"),
                  password = qEnvironmentVariable("BVX_TEST_MYSQL_PASSWORD");
    if (host.isEmpty()) {
        Error = QStringLiteral("no MariaDB server (source scripts/test.d/20-mariadb.sh)");
        return {};
    }
    const QString path = host + u':' + Prefix + QUuid::createUuid().toString(QUuid::Id128).left(10);
    TAnyDBData admin;
    const auto open = [&](bool Create) {
        return admin.OpenPhrasesDatabase(path, QStringLiteral("anna"), QString(), false, dtMySQL,
                                         Create, true, {}, QString(), user, password, false);
    };
    if (open(true) != 0 || (!admin.Database.Connected() && open(false) != 0)) {
        Error = admin.LastDBError;
        return {};
    }
    admin.Database.Close();
    QString dbPart = path;
    const QString server = ExtractSQLHost(dbPart);
    TAnyDBData users;
    users.CreateUser(user, password, SQLClientLogin(), SQLClientPassword(), server, false, false,
                     dtMySQL);
    if (!users.GrantAccessToUser(path, user, password, SQLClientLogin(), false, false, dtMySQL)) {
        Error = users.LastDBError;
        return {};
    }
    return path;
}

} // namespace bvx::bench
