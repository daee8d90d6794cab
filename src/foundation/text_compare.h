#pragma once
// The three ways texts are compared throughout the program:
//  - invariant-ignore-case: Unicode case folding for equality, the root
//    collation (accents count, case does not) for order;
//  - ASCII-ignore-case: code units compared after mapping only a..z to A..Z;
//  - exact: code units compared as they are.

#include <QString>
#include <QStringView>

namespace bvx
{

// -1, 0 or 1 by the locale-independent collation, ignoring case.
int CompareTextInvariant(QStringView a, QStringView b);
// Equality by Unicode case folding.
bool SameTextInvariant(QStringView a, QStringView b);

inline char16_t AsciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}
inline char16_t AsciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

// Ordinal comparison after ASCII upper-casing: <0, 0 or >0.
int CompareTextAscii(QStringView a, QStringView b);
bool SameTextAscii(QStringView a, QStringView b);
// Ordinal comparison of code units: <0, 0 or >0.
int CompareStrExact(QStringView a, QStringView b);

// S with only the ASCII letters mapped to lower / upper case.
QString AsciiLowerText(QStringView s);
QString AsciiUpperText(QStringView s);

// 0-based index of sub in s at or after from, ASCII-ignore-case; -1 when absent.
// An empty sub is never found.
qsizetype IndexOfAscii(QStringView s, QStringView sub, qsizetype from = 0);
// True when sub stands in s at the 0-based index pos, ASCII-ignore-case.
bool MatchesAtAscii(QStringView s, qsizetype pos, QStringView sub);

} // namespace bvx
