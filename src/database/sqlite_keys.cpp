#include "database/sqlite_keys.h"

#include <QCryptographicHash>

#include <atomic>

namespace bvx {
namespace {

std::atomic<bool> gRawKeys{false};

} // namespace

void UseRawSQLiteKeysForTests()
{
    gRawKeys = true;
}

bool RawSQLiteKeys()
{
    return gRawKeys;
}

QByteArray SQLiteCipherKey(const QByteArray &Password)
{
    if (!gRawKeys || Password.isEmpty())
        return Password;
    // 32 bytes, one per password: distinct passwords stay distinct keys, so a
    // wrong password still fails to read the file.
    const QByteArray key = QCryptographicHash::hash(Password, QCryptographicHash::Sha256).toHex();
    return QByteArrayLiteral("x'") + key + QByteArrayLiteral("'");
}

} // namespace bvx
