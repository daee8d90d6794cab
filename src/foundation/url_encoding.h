#pragma once
// Percent-encoding of texts for web addresses and the commands that carry
// URL-encoded arguments.

#include <QString>

namespace bvx
{

// Letters, digits and "'", ",", "-", ".", "_" are copied; a blank becomes
// "+" (BlankAsPlus) or "%20"; "&" and "?" become "%26"/"%3F" with
// EncodeAmpAndQuestion and are left out without it; "/" and ":" are copied
// with KeepSlashAndColon; every other character is "%" and its UTF-16 code
// in upper-case hexadecimal of at least two digits.
QString URLEncode(const QString &S, bool BlankAsPlus, bool EncodeAmpAndQuestion,
                  bool KeepSlashAndColon);
// "%" and two hexadecimal digits become the character of that code (1..255),
// and are left out for any other code; "+" and everything else are copied.
QString URLDecode(const QString &S);

} // namespace bvx
