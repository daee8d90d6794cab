#include "database/db_settings.h"

#include <mutex>

namespace bvx {

std::atomic<int> SQLLoginTimeout{3};
std::atomic<bool> SQLHighLatency{false};
std::atomic<bool> SQLRequireTLS{false};

namespace {
std::mutex gLock;
QString &KeyPrefix()
{
    static QString v = QStringLiteral("Bvx#LocalStore!18c");
    return v;
}
QString &ClientPassword()
{
    static QString v = QStringLiteral("Qoz!Client12");
    return v;
}
} // namespace

QString DBKeyPrefix()
{
    std::lock_guard l(gLock);
    return KeyPrefix();
}

void SetDBKeyPrefix(const QString &value)
{
    std::lock_guard l(gLock);
    KeyPrefix() = value;
}

QString SQLClientPassword()
{
    std::lock_guard l(gLock);
    return ClientPassword();
}

void SetSQLClientPassword(const QString &value)
{
    std::lock_guard l(gLock);
    ClientPassword() = value;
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
