#include "database/db_settings.h"

#include "foundation/builtin_secrets.h"

namespace bvx {

std::atomic<int> SQLLoginTimeout{3};
std::atomic<bool> SQLHighLatency{false};
std::atomic<bool> SQLRequireTLS{false};

QString DBKeyPrefix()
{
    return GetBuiltinKey();
}

QString SQLClientPassword()
{
    return GetSQLClientPassword();
}

QString SQLAdminPassword()
{
    return GetSQLAdminPassword();
}

QString SQLClientLogin()
{
    return QStringLiteral("qozclient_BrevantixSQL");
}

QString SQLAdminLogin()
{
    return QStringLiteral("qoz_sql_admin");
}

} // namespace bvx
