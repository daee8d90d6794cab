#pragma once
// Character classes, word counts and small character edits.

#include <QChar>
#include <QString>
#include <QStringView>

namespace bvx
{

// ASCII classes only; QChar's own tests take every script's letters and digits.
constexpr bool IsAsciiDigit(QChar C)
{
    return C.unicode() >= u'0' && C.unicode() <= u'9';
}

constexpr bool IsAsciiLetter(QChar C)
{
    const char16_t u = C.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

constexpr bool IsAsciiLowerHex(QChar C)
{
    return IsAsciiDigit(C) || (C.unicode() >= u'a' && C.unicode() <= u'f');
}

constexpr bool IsAsciiHexDigit(QChar C)
{
    return IsAsciiLowerHex(C) || (C.unicode() >= u'A' && C.unicode() <= u'F');
}

// The value of an ASCII hexadecimal digit (either case), -1 for any other character.
constexpr int HexDigitValue(QChar C)
{
    const char16_t u = C.unicode();
    if (IsAsciiDigit(C))
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// S with its first character upper-cased when Enabled.
QString UpperFirstChar(QStringView S, bool Enabled = true);
bool HasUpperCaseChar(QStringView S);
bool HasAsciiLetter(QStringView S);
// S from its first to its last letter; empty without letters.
QString TrimToLetters(QStringView S);
// S from its first letter or digit on; empty without any.
QString TrimLeadingNonAlnum(QStringView S);
// Digits, ASCII punctuation, a few Latin-1 signs, CR and LF.
bool IsDelimiterChar(QChar Ch);
int CountWords(QStringView S, QStringView Separators);
int CountOtherChars(QStringView S, QChar Ch);
// The character at the 1-based Index - 1; a NUL character before the start.
QString CharBefore(QStringView S, int Index);
// The character at the 0-based Index; a NUL character beyond the end.
QString CharAt(QStringView S, int Index);
// Two spaces appended per "&" (menu captions lose the width of each "&").
QString PadForAmpersands(QStringView S);
// S trimmed, control characters 0..31 replaced by spaces.
QString ReplaceControlChars(QStringView S);
QString RemoveChars(QStringView S, QStringView Chars);
QString StripChars(QStringView S, QStringView Chars);
// Each run of characters of Chars becomes one Repl; the first character stays.
QString CollapseChars(QStringView S, QStringView Chars, QChar Repl);
// A trailing character of Chars kept once, its repetitions before it removed.
QString TrimTrailingRepeats(QStringView S, QStringView Chars);
// Every lone CR and lone LF becomes CR LF; CR LF pairs stay. One pass.
void NormalizeLineBreaks(QString &Text);

} // namespace bvx
