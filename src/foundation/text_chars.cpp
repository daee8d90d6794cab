#include "foundation/text_chars.h"

#include "foundation/text_splitting.h"

#include <algorithm>

namespace bvx
{

namespace
{

// 0-based index of the first / one past the last code point passing pred.
// Code point at 0-based i and its length in code units.
char32_t CodePointAt(QStringView s, qsizetype i, qsizetype &len)
{
    if (QChar::isHighSurrogate(s[i].unicode()) && i + 1 < s.size() &&
        QChar::isLowSurrogate(s[i + 1].unicode())) {
        len = 2;
        return QChar::surrogateToUcs4(s[i], s[i + 1]);
    }
    len = 1;
    return s[i].unicode();
}

template <typename Pred> qsizetype FirstIndex(QStringView s, Pred pred)
{
    qsizetype len = 1;
    for (qsizetype i = 0; i < s.size(); i += len) {
        if (pred(CodePointAt(s, i, len)))
            return i;
    }
    return -1;
}

template <typename Pred> qsizetype LastEnd(QStringView s, Pred pred)
{
    qsizetype end = -1;
    qsizetype len = 1;
    for (qsizetype i = 0; i < s.size(); i += len) {
        if (pred(CodePointAt(s, i, len)))
            end = i + len;
    }
    return end;
}

} // namespace

QString UpperFirstChar(QStringView S, bool Enabled)
{
    if (!Enabled || S.isEmpty())
        return S.toString();
    // One character for one: "ß" stays "ß" rather than growing into "SS".
    qsizetype firstLen = 1;
    const char32_t upper = QChar::toUpper(CodePointAt(S, 0, firstLen));
    return QString::fromUcs4(&upper, 1) + S.sliced(firstLen).toString();
}

bool HasUpperCaseChar(QStringView S)
{
    return FirstIndex(S, [](char32_t c) { return QChar::isUpper(c); }) >= 0;
}

bool HasAsciiLetter(QStringView S)
{
    return std::any_of(S.begin(), S.end(), IsAsciiLetter);
}

QString TrimToLetters(QStringView S)
{
    auto letter = [](char32_t c) { return QChar::isLetter(c); };
    const qsizetype b = FirstIndex(S, letter);
    if (b < 0)
        return QString();
    return S.sliced(b, LastEnd(S, letter) - b).toString();
}

QString TrimLeadingNonAlnum(QStringView S)
{
    const qsizetype b =
        FirstIndex(S, [](char32_t c) { return QChar::isLetter(c) || QChar::isDigit(c); });
    return b < 0 ? QString() : S.sliced(b).toString();
}

bool IsDelimiterChar(QChar Ch)
{
    static const QString table = QStringLiteral("0123456789~`!@#$%^&*()-_=+{}[];:\"'<>,.?/|\\") +
                                 QChar(0x00A4) + QChar(0x00B0) + QChar(0x00A7) + QChar(0x00E7) +
                                 QChar(0x00A8) + QChar(0x00A3) + QChar(0x00DF) +
                                 QLatin1String("\r\n");
    return table.contains(Ch);
}

int CountWords(QStringView S, QStringView Separators)
{
    int count = TrimCtl(S).isEmpty() ? 0 : 1;
    bool seenWordChar = false;
    for (qsizetype i = 0; i < S.size(); ++i) {
        const bool sep = Separators.contains(S[i]);
        if (!sep) {
            seenWordChar = true;
        } else if (seenWordChar && i + 1 < S.size() && !Separators.contains(S[i + 1])) {
            ++count;
        }
    }
    return count;
}

int CountOtherChars(QStringView S, QChar Ch)
{
    return int(S.size() - S.count(Ch));
}

QString CharBefore(QStringView S, int Index)
{
    if (Index < 2 || Index - 2 >= S.size())
        return QString(QChar(0));
    return QString(S[Index - 2]);
}

QString CharAt(QStringView S, int Index)
{
    if (Index < 0 || Index >= S.size())
        return QString(QChar(0));
    return QString(S[Index]);
}

QString PadForAmpersands(QStringView S)
{
    return S.toString() + QString(S.count(u'&') * 2, QLatin1Char(' '));
}

QString ReplaceControlChars(QStringView S)
{
    QString r = TrimCtl(S);
    for (QChar &c : r) {
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    }
    return r;
}

QString RemoveChars(QStringView S, QStringView Chars)
{
    QString r;
    r.reserve(S.size());
    for (QChar c : S) {
        if (!Chars.contains(c))
            r.append(c);
    }
    return r;
}

QString StripChars(QStringView S, QStringView Chars)
{
    return RemoveChars(S, Chars);
}

QString CollapseChars(QStringView S, QStringView Chars, QChar Repl)
{
    // Each character's fate depends only on the unchanged character before it.
    QString r;
    r.reserve(S.size());
    for (qsizetype i = 0; i < S.size(); ++i) {
        if (i == 0 || !Chars.contains(S[i])) {
            r.append(S[i]);
        } else if (S[i - 1] != Repl && !Chars.contains(S[i - 1])) {
            r.append(Repl);
        }
    }
    return r;
}

QString TrimTrailingRepeats(QStringView S, QStringView Chars)
{
    if (S.isEmpty() || !Chars.contains(S.back()))
        return S.toString();
    const QChar last = S.back();
    qsizetype b = S.size() - 1;
    while (b > 0 && S[b - 1] == last)
        --b;
    return S.first(b + 1).toString();
}

void NormalizeLineBreaks(QString &Text)
{
    const qsizetype n = Text.size();
    const char16_t *s = reinterpret_cast<const char16_t *>(Text.constData());
    qsizetype lone = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] == u'\r') {
            if (i + 1 < n && s[i + 1] == u'\n')
                ++i;
            else
                ++lone;
        } else if (s[i] == u'\n') {
            ++lone;
        }
    }
    if (lone == 0)
        return;
    QString out(n + lone, Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c == u'\r' || c == u'\n') {
            *d++ = u'\r';
            *d++ = u'\n';
            if (c == u'\r' && i + 1 < n && s[i + 1] == u'\n')
                ++i;
        } else {
            *d++ = c;
        }
    }
    Text = std::move(out);
}

} // namespace bvx
