// The key an encrypted SQLite file is opened with.
//
// The program hands SQLCipher its passwords, which SQLCipher stretches by
// key derivation on every open (64,000 rounds: the file format). Test
// programs whose tests are about neither the derivation nor the format may
// switch, once at start, to SQLCipher's raw-key form: a key made from the
// password by one hash, used as it stands. A file such a program writes
// opens only in such a program; a file written with the real derivation
// (by the program, or checked in) still opens there, through a second try.
#pragma once

#include <QByteArray>

namespace bvx {

// The cipher settings every encrypted file is written with (its format).
constexpr int kSQLiteKdfIter = 64000;
constexpr int kSQLiteCipherPageSize = 4096;

// For test programs only, before their first database: raw keys from then on.
void UseRawSQLiteKeysForTests();
bool RawSQLiteKeys();

// What SQLCipher is given for Password: Password itself, or with raw keys
// the raw-key form x'<64 hex digits>' made from it (empty stays empty).
QByteArray SQLiteCipherKey(const QByteArray &Password);

} // namespace bvx
