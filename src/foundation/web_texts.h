#pragma once
// Small text routines of web work: digests as hexadecimal text and the
// line-break forms of web answers and form fields.

#include <QString>

namespace bvx
{

// MD5 of the text taken as 7-bit ASCII (every other character counts as
// "?"), as 32 upper-case hexadecimal digits.
QString MD5Hex(const QString &Text);
// MD5 of the text's UTF-8 bytes, as 32 upper-case hexadecimal digits (the
// cache and desktop names of phrase files).
QString MD5HexUtf8(const QString &Text);

// Every "<br/>" and "<br>" (any letter case, blanks before the end allowed,
// so "<br />" too) becomes CR LF.
QString BrToCRLF(const QString &Text);
// CR LF, LF, CR, "&" and blank, in this order and each everywhere, become "+".
QString LineBreaksToPlus(const QString &Text);
// Every "\u0026quot;" becomes a double quote, then every doubled backslash
// one backslash (case-sensitive).
QString UnescapeJSONQuotes(const QString &Text);

} // namespace bvx
