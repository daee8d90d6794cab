#pragma once
// Keys and passwords that every installation sharing the same files and
// databases must agree on. Each has a project default; start-up may replace
// them once from the program's settings before any file or database is read.
// None of these values is ever written to a log.

#include <QString>

namespace bvx
{

struct TBuiltinSecrets {
    QString BuiltinKey;        // 18 characters: scrambling and local database key prefix
    QString SQLAdminPassword;  // 12 characters: built-in server administrator login
    QString SQLClientPassword; // 12 characters: built-in server client login
    QString SQLiteCheckKey;    // 18 characters: key used when checking local databases
    QString CodecKey;          // 16 lower-case hex characters: AES-128 key of stored values
    QString CodecIV;           // 16 decimal digits: initialisation vector of codec and macro key
    QString MacroKey;          // 16 lower-case hex characters: AES-128 key of macro parameters
};

// The values every installation uses unless its settings say otherwise.
TBuiltinSecrets DefaultBuiltinSecrets();

// Replaces the secrets in use. Throws EArgumentError, changing nothing, when
// a value does not have its required form (length, hex or decimal digits).
void SetBuiltinSecrets(const TBuiltinSecrets &Secrets);
// Back to the defaults.
void ResetBuiltinSecrets();

QString GetBuiltinKey();
QString GetSQLAdminPassword();
QString GetSQLClientPassword();
QString GetSQLiteCheckKey();
QString GetCodecKey();
QString GetCodecIV();
QString GetMacroKey();

// The database password in use, set by start-up and the data module.
void SetDatabasePasswordInUse(const QString &Password);
QString GetDatabasePasswordInUse();
// Overwrites and empties the stored password (at program end).
void ClearDatabasePasswordInUse();

} // namespace bvx
