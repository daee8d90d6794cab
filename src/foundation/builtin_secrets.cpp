#include "foundation/builtin_secrets.h"

#include "foundation/errors.h"
#include "foundation/text_chars.h"

#include <mutex>

namespace bvx
{

namespace
{

std::mutex gLock;

TBuiltinSecrets &Current()
{
    static TBuiltinSecrets secrets = DefaultBuiltinSecrets();
    return secrets;
}

QString &DatabasePassword()
{
    static QString password;
    return password;
}

void Wipe(QString &S)
{
    S.fill(QChar(0));
    S.clear();
}

bool AllOf(const QString &S, bool (*Pred)(QChar))
{
    for (QChar c : S)
        if (!Pred(c))
            return false;
    return true;
}

// Printable ASCII only: the values become 8-bit key bytes and login passwords.
bool IsKeyChar(QChar c)
{
    return c.unicode() > 0x20 && c.unicode() < 0x7F;
}

void Require(bool Ok, const char *What)
{
    if (!Ok)
        throw EArgumentError(
            QStringLiteral("Invalid value for the built-in secret %1").arg(QLatin1String(What)));
}

} // namespace

TBuiltinSecrets DefaultBuiltinSecrets()
{
    TBuiltinSecrets s;
    s.BuiltinKey = QStringLiteral("Bv7xQz4mLr9TpK2wNc");
    s.SQLAdminPassword = QStringLiteral("Ad7mQv3zXp9L");
    s.SQLClientPassword = QStringLiteral("Cl4nTq8wRz2K");
    s.SQLiteCheckKey = QStringLiteral("Sq3LcHk8ZvN5bW1xYe");
    s.CodecKey = QStringLiteral("7c3e9a1f5b2d8e04");
    s.CodecIV = QStringLiteral("4815162342108357");
    s.MacroKey = QStringLiteral("e5a90c2b7d41f368");
    return s;
}

void SetBuiltinSecrets(const TBuiltinSecrets &S)
{
    Require(S.BuiltinKey.size() == 18 && AllOf(S.BuiltinKey, IsKeyChar), "BuiltinKey");
    Require(S.SQLAdminPassword.size() == 12 && AllOf(S.SQLAdminPassword, IsKeyChar),
            "SQLAdminPassword");
    Require(S.SQLClientPassword.size() == 12 && AllOf(S.SQLClientPassword, IsKeyChar),
            "SQLClientPassword");
    Require(S.SQLiteCheckKey.size() == 18 && AllOf(S.SQLiteCheckKey, IsKeyChar), "SQLiteCheckKey");
    Require(S.CodecKey.size() == 16 && AllOf(S.CodecKey, IsAsciiLowerHex), "CodecKey");
    Require(S.CodecIV.size() == 16 && AllOf(S.CodecIV, IsAsciiDigit), "CodecIV");
    Require(S.MacroKey.size() == 16 && AllOf(S.MacroKey, IsAsciiLowerHex), "MacroKey");
    std::lock_guard lock(gLock);
    Current() = S;
}

void ResetBuiltinSecrets()
{
    std::lock_guard lock(gLock);
    Current() = DefaultBuiltinSecrets();
}

#define BVX_SECRET_GETTER(Name, Field)                                                             \
    QString Name()                                                                                 \
    {                                                                                              \
        std::lock_guard lock(gLock);                                                               \
        return Current().Field;                                                                    \
    }

BVX_SECRET_GETTER(GetBuiltinKey, BuiltinKey)
BVX_SECRET_GETTER(GetSQLAdminPassword, SQLAdminPassword)
BVX_SECRET_GETTER(GetSQLClientPassword, SQLClientPassword)
BVX_SECRET_GETTER(GetSQLiteCheckKey, SQLiteCheckKey)
BVX_SECRET_GETTER(GetCodecKey, CodecKey)
BVX_SECRET_GETTER(GetCodecIV, CodecIV)
BVX_SECRET_GETTER(GetMacroKey, MacroKey)

#undef BVX_SECRET_GETTER

void SetDatabasePasswordInUse(const QString &Password)
{
    std::lock_guard lock(gLock);
    Wipe(DatabasePassword());
    DatabasePassword() = Password;
}

QString GetDatabasePasswordInUse()
{
    std::lock_guard lock(gLock);
    return DatabasePassword();
}

void ClearDatabasePasswordInUse()
{
    std::lock_guard lock(gLock);
    Wipe(DatabasePassword());
}

} // namespace bvx
