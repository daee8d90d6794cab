#pragma once
// Base64, UTF-8 and hex texts, and new GUID texts.
// Base64 is the standard alphabet; encoded text breaks lines with CR LF after
// every 76 characters, and decoding ignores line breaks.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringView>

namespace bvx
{

void Base64EncodeStream(QIODevice &Input, QIODevice &Output);
void Base64DecodeStream(QIODevice &Input, QIODevice &Output);
// Base64 of the UTF-8 bytes of S, and back.
QString Base64EncodeStr(const QString &S);
QString Base64DecodeStr(const QString &S);
// The bytes an 8-bit Base64 text stands for.
QByteArray Base64DecodeToBytes(const QByteArray &S);
// The UTF-8 bytes of S, one 8-bit character per byte.
QString Utf8EncodeStr(const QString &S);
// Upper-case hex pairs read as UTF-16 big-endian text, returned as 8-bit
// text; throws EConvertError on any other character.
QByteArray HexToUtf16BEText(QStringView S);
// The first Count characters (all for 0) are hex digits of either case.
bool IsHexStr(QStringView S, int Count = 0);
// Length a positive multiple of 4, only Base64 bytes, CR, LF and zeros.
bool IsBase64Block(const QByteArray &B);
QString EncodeSpacesForURL(QStringView S);
// A random UUID as 36 upper-case hex characters in groups, without braces.
QString NewGUIDString();

} // namespace bvx
