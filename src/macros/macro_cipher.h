#pragma once
// Enciphering of the literal text inside macro parameters for phrases kept
// in shared databases: ordinary text, macro names and phrase references
// stay readable. Stretches go through the string cipher (AES-128-CBC over
// UTF-8, zero-filled to whole blocks, written as Base64).

#include <QByteArray>
#include <QString>

namespace bvx
{

// The key and initialisation vector (16 bytes each). They are a setting whose
// default is the program's own pair; they are never logged nor stored with
// the data.
struct TMacroCipherKeys {
    QByteArray Key;
    QByteArray IV;
};
TMacroCipherKeys &MacroCipherKeys();
void SetMacroCipherKeys(const QByteArray &Key, const QByteArray &IV);

QString EncryptMacroParams(const QString &Text, bool Inner = false, bool RtfMode = false);
QString DecryptMacroParams(const QString &Text, bool Inner = false, bool RtfMode = false);

// One stretch. Deciphering a stretch that is not Base64 of whole blocks
// gives it back unchanged.
QString EncryptMacroStretch(const QString &Plain);
QString DecryptMacroStretch(const QString &Cipher);

} // namespace bvx
