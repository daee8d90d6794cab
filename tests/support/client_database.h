#pragma once
// A phrase database on one of the private servers of the test run, made as a
// program's database file is. Without gtest, so that benchmarks use it too.

#include "database/any_db_data.h"
#include "database/db_settings.h"
#include "foundation/sql_text.h"

namespace bvx::test {

struct TServer {
    QString path, user, password;
};

// A server database made with the server's administrator and opened to the
// program's own client login, as a program's database file is; false with
// Error telling the step when one fails.
inline bool CreateClientDatabase(TDriverType Driver, const TServer &Server, QString &Error)
{
    TAnyDBData admin;
    const auto open = [&](bool Create) {
        return admin.OpenPhrasesDatabase(Server.path, QStringLiteral("anna"), QString(), false, Driver, Create,
                                         true, {}, QString(), Server.user, Server.password, false);
    };
    if (open(true) != 0 || (!admin.Database.Connected() && open(false) != 0)) {
        Error = admin.LastDBError;
        return false;
    }
    admin.Database.Close();
    QString dbPart = Server.path;
    const QString host = ExtractSQLHost(dbPart);
    TAnyDBData users;
    const bool made = users.CreateUser(Server.user, Server.password, SQLClientLogin(), SQLClientPassword(), host,
                                       false, false, Driver);
    const bool granted =
        users.GrantAccessToUser(Server.path, Server.user, Server.password, SQLClientLogin(), false, false, Driver);
    Error = QStringLiteral("user %1, grant %2: ").arg(made).arg(granted) + users.LastDBError;
    // A MariaDB user is made before its rights, which the grant gives.
    return granted && (made || Driver == dtMySQL);
}

} // namespace bvx::test
