#pragma once
// Stored values of the program's simple XML files: the element writer, the
// five value encodings and the helpers around them.
//
// Encodings (numbers are part of the file formats):
//   1 XOR stage of the scrambling as UTF-8, Base64 (built-in key)
//   2 bytes XORed with the built-in key, Base64
//   3 Base64 of the UTF-8 bytes, CR LF after every 76 characters
//   4 XML entities, the UTF-8 bytes carried one byte per character
//   5 AES with the codec key and IV, Base64
//   anything else: XML entities

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace bvx
{

// Process-wide writer modes, both off at start. They are not synchronised:
// writing under a mode and writing that expects none must not overlap.
// While set, encoded values are written in encoding 5 ...
extern bool EncryptedValueMode;
// ... and, when EncryptedValueMode is off, in encoding 4. Neither: encoding 3.
extern bool EscapedValueMode;

// One element: "<Tag[ l="N"]>value" when Open and Value is not empty,
// "<Tag>" (plus CR LF unless Close) when Open and Value is empty, and
// "</Tag>" CR LF when Close. With Encode the value is written in the encoding
// the writer modes select; WithLength adds the length of the written value.
QString WriteXMLElement(const QString &Tag, const QString &Value, bool Open, bool Close,
                        bool Encode, bool WithLength = false);
// The same for raw bytes: not encoded they become 8-bit text; encoding 3 is
// the Base64 of the bytes, encodings 4 and 5 take the bytes as 8-bit text.
QString WriteXMLElementBytes(const QString &Tag, const QByteArray &Value, bool Open, bool Close,
                             bool Encode, bool WithLength = false);

// Decodes a stored value written in encoding EncType.
QString DecodeStoredValue(const QString &S, int EncType);

// The five entities &amp; &lt; &gt; &quot; &apos; and back (one level only;
// numeric references are neither written nor read).
QString XMLEscape(const QString &S);
QString XMLUnescape(const QString &S);

// Base64 text to UTF-8 text, to 8-bit bytes, and 8-bit bytes to Base64 text
// with CR LF after every 76 characters (the last two behave the same).
QString Base64DecodeUtf8(const QString &S);
QByteArray Base64DecodeAnsi(const QString &S);
QString Base64EncodeAnsi(const QByteArray &B);
QString Base64EncodeBytesStr(const QByteArray &B);

enum class TStreamEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// Reads the next 6 bytes and returns the encoding their byte-order mark names
// (8-bit ANSI without one). Throws EQozFileError when fewer are left.
TStreamEncoding DetectStreamEncoding(QIODevice &Stream);

} // namespace bvx
