#pragma once
// Percent-encoding of texts for web addresses and the commands that carry
// URL-encoded arguments.

#include <QByteArray>
#include <QString>

namespace bvx
{

// Letters, digits and "'", ",", "-", ".", "_" are copied; a blank becomes
// "+" (BlankAsPlus) or "%20"; "&" and "?" become "%26"/"%3F" with
// EncodeAmpAndQuestion and are left out without it; "/" and ":" are copied
// with KeepSlashAndColon; every other character is "%" and its UTF-16 code
// in upper-case hexadecimal of at least two digits. The blank of " & "
// behind a left-out "&" is left out with it ("Tom & Jerry" gives
// "Tom+Jerry"); behind an encoded "&" it stays ("Tom+%26+Jerry").
QString URLEncode(const QString &S, bool BlankAsPlus, bool EncodeAmpAndQuestion,
                  bool KeepSlashAndColon);
// The same classes for each byte of an 8-bit text (callers pass UTF-8),
// always two hexadecimal digits; "&" and "?" are always left out.
QString URLEncodeBytes(const QByteArray &Bytes, bool BlankAsPlus, bool KeepSlashAndColon);
// "%" and two hexadecimal digits give the byte of that code (1..255); a run
// of such bytes that is valid UTF-8 gives its characters, any other byte the
// character of its code. An escape of 0 or one that is no hexadecimal number
// is left out; "+" and everything else are copied.
QString URLDecode(const QString &S);

} // namespace bvx
