#include "foundation/text_scanning.h"

#include "foundation/text_chars.h"
#include "foundation/text_compare.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace bvx
{

namespace
{

const QString kMacroEscape = QStringLiteral("\\\\\\");

// True when the Escape.size() characters before 0-based idx equal Escape.
bool IsEscapedAt(QStringView s, qsizetype idx, QStringView escape)
{
    if (escape.isEmpty() || idx < escape.size())
        return false;
    return s.sliced(idx - escape.size(), escape.size()) == escape;
}

// Case folding maps no other character onto an ASCII character that is not a
// letter, so tokens made only of those (the macro tokens) are found by the
// faster exact search with the same result.
Qt::CaseSensitivity FoldingFor(QStringView sub)
{
    for (QChar c : sub) {
        if (c.unicode() >= 128 || IsAsciiLetter(c))
            return Qt::CaseInsensitive;
    }
    return Qt::CaseSensitive;
}

bool InChars(QChar c, QStringView chars)
{
    return chars.contains(c);
}

} // namespace

TCharSet CharSetOf(QStringView chars)
{
    TCharSet set;
    for (QChar c : chars) {
        if (c.unicode() < 256)
            set.set(c.unicode());
    }
    return set;
}

int PosTextUnescaped(QStringView S, QStringView Sub, int Start, int Last, QStringView Escape)
{
    if (Start < 1 || Start > Last || Sub.isEmpty())
        return 0;
    const qsizetype limit = std::min<qsizetype>(Last, S.size());
    const Qt::CaseSensitivity cs = FoldingFor(Sub);
    qsizetype from = Start - 1;
    while (from < limit) {
        const qsizetype idx = S.indexOf(Sub, from, cs);
        if (idx < 0 || idx + 1 > limit)
            return 0;
        if (!IsEscapedAt(S, idx, Escape))
            return int(idx + 1);
        from = idx + 1;
    }
    return 0;
}

int PosTextNoEscEx(QStringView Sub, QStringView S, int Offset)
{
    return PosTextUnescaped(S, Sub, Offset, int(S.size()), kMacroEscape);
}

int PosTextNoEsc(QStringView Sub, QStringView S)
{
    return PosTextNoEscEx(Sub, S, 1);
}

int FindUnescapedText(QStringView S, QStringView Sub, QStringView Escape, int Start)
{
    qsizetype from = Start <= 0 ? 0 : Start - 1;
    while (from < S.size()) {
        const qsizetype idx = IndexOfAscii(S, Sub, from);
        if (idx < 0)
            return 0;
        if (!IsEscapedAt(S, idx, Escape))
            return int(idx + 1);
        from = idx + 1;
    }
    return 0;
}

int RPosTextUnescaped(QStringView S, QStringView Sub, QStringView Escape, int From)
{
    if (From <= 0 || Sub.isEmpty() || Sub.size() > S.size())
        return 0;
    qsizetype idx = std::min<qsizetype>(From, S.size() - Sub.size() + 1) - 1;
    for (; idx >= 0; --idx) {
        if (MatchesAtAscii(S, idx, Sub) && !IsEscapedAt(S, idx, Escape))
            return int(idx + 1);
    }
    return 0;
}

int FindMatchingClose(QStringView S, int Start, QStringView OpenTok, QStringView Escape,
                      QStringView CloseTok)
{
    // The k-th unescaped opening after Start pairs with the k-th closing; the
    // first closing not preceded by its paired opening is the answer.
    int n = 1;
    int b = Start;
    int a = Start;
    for (;;) {
        b = FindUnescapedText(S, OpenTok, Escape, b + 1);
        a = FindUnescapedText(S, CloseTok, Escape, a + 1);
        if (a > 0)
            --n;
        if (b > 0 && b < a)
            ++n;
        if (a == 0 || n <= 0)
            return a;
    }
}

int FindMacroCall(QStringView S, QStringView Param, QStringView MacroName)
{
    const QString pattern =
        QStringLiteral("{#") +
        (MacroName.isEmpty() ? QStringLiteral("insert") : MacroName.toString()) + QLatin1Char(' ') +
        Param.toString();
    qsizetype from = 0;
    while (from + pattern.size() < S.size()) {
        const qsizetype idx = S.indexOf(pattern, from, Qt::CaseInsensitive);
        if (idx < 0 || idx + pattern.size() >= S.size())
            return 0;
        const QChar after = S[idx + pattern.size()];
        if (after == u'}' || after == u' ')
            return int(idx + 1);
        from = idx + 1;
    }
    return 0;
}

int PosUndoubledChar(QChar Ch, QStringView S, int Start)
{
    qsizetype i = std::max(Start, 1) - 1;
    while (i < S.size()) {
        if (S[i] == Ch) {
            if (i + 1 < S.size() && S[i + 1] == Ch) {
                i += 2;
                continue;
            }
            return int(i + 1);
        }
        ++i;
    }
    return 0;
}

int LastPosText(QStringView S, QStringView Sub)
{
    if (S.isEmpty() || Sub.isEmpty() || Sub.size() > S.size())
        return 0;
    return int(S.lastIndexOf(Sub, -1, Qt::CaseInsensitive) + 1);
}

int LastPosStr(QStringView S, QStringView Sub)
{
    if (S.isEmpty() || Sub.isEmpty() || Sub.size() > S.size())
        return 0;
    return int(S.lastIndexOf(Sub, -1, Qt::CaseSensitive) + 1);
}

int CountTextOccurrences(QStringView Sub, QStringView S)
{
    if (Sub.isEmpty())
        return 0;
    int count = 0;
    qsizetype idx = IndexOfAscii(S, Sub, 0);
    while (idx >= 0) {
        ++count;
        idx = IndexOfAscii(S, Sub, idx + Sub.size());
    }
    return count;
}

int PosAnyOf(QStringView S, const QStringList &Subs)
{
    for (const QString &sub : Subs) {
        if (sub.isEmpty())
            continue;
        const qsizetype idx = S.indexOf(sub, 0, Qt::CaseSensitive);
        if (idx >= 0)
            return int(idx + 1);
    }
    return 0;
}

QString CopyFromText(QStringView S, QStringView Sub)
{
    const qsizetype idx = IndexOfAscii(S, Sub, 0);
    return idx < 0 ? QString() : S.sliced(idx).toString();
}

QString CopyUntilAnyChar(QStringView S, QStringView Chars)
{
    for (qsizetype i = 0; i < S.size(); ++i) {
        if (InChars(S[i], Chars))
            return S.first(i).toString();
    }
    return S.toString();
}

int FirstCharInSet(const TCharSet &CharSet, QStringView S)
{
    for (qsizetype i = 0; i < S.size(); ++i) {
        const char16_t c = S[i].unicode();
        if (c < 256 && CharSet.test(c))
            return int(i + 1);
    }
    return 0;
}

int FindWordStart(QStringView S, int Pos, QStringView Delims)
{
    if (Pos < 1 || Pos > S.size())
        return Pos;
    qsizetype i = Pos - 1;
    if (InChars(S[i], Delims)) {
        while (i >= 0 && InChars(S[i], Delims))
            --i;
        if (i < 0)
            i = 0;
    }
    for (; i >= 0; --i) {
        if (InChars(S[i], Delims))
            return int(i + 1);
    }
    return 0;
}

void RemoveMacroComments(QString &S, bool UnescapeBraces, bool KeepEscapes)
{
    const qsizetype n = S.size();
    if (n < 2)
        return;
    // The scan runs from the end to the start and only ever deletes at or
    // right of the current position. The scanned (and edited) tail is kept
    // packed against the end of the buffer, d[t..n), its first character
    // being the one at the current position, so each deletion just moves t
    // and the whole pass is linear. Characters left of the current position
    // are still the original ones, since t never falls below it. Remembered
    // positions are tail sizes, which deletions at the front leave valid.
    char16_t *d = reinterpret_cast<char16_t *>(S.data());
    qsizetype t = n - 1;
    auto tail = [&] { return n - t; };
    auto textAt = [&](std::u16string_view tok) {
        if (tail() < qsizetype(tok.size()))
            return false;
        for (size_t k = 0; k < tok.size(); ++k) {
            if (d[t + qsizetype(k)] != tok[k])
                return false;
        }
        return true;
    };

    using namespace std::string_view_literals;
    qsizetype pendingEnd = 0; // tail size when its "*)" stood at the current position
    qsizetype escMarker = 0;  // the same for an escaped marker
    for (qsizetype i = n - 2; i >= 0; --i) { // i is the 0-based current position
        d[--t] = d[i];
        if (UnescapeBraces && (textAt(u"\\\\\\}"sv) || textAt(u"\\\\\\{#"sv)))
            t += 3;
        const bool backslashBefore = i > 0 && d[i - 1] == u'\\';
        if (i > 0 && textAt(u"*)"sv)) {
            if (backslashBefore)
                escMarker = tail();
            else
                pendingEnd = tail();
        } else if (textAt(u"(*"sv)) {
            if (pendingEnd == 0 || backslashBefore) {
                escMarker = tail();
            } else {
                t = n - (pendingEnd - 2);
                pendingEnd = 0;
                if (escMarker > tail())
                    escMarker = 0;
            }
        } else if (!KeepEscapes && d[t] == u'\\' && escMarker != 0 && escMarker + 1 == tail()) {
            ++t;
            escMarker = 0;
        }
    }
    S.remove(0, t);
}

QString RemoveEnclosedText(QStringView S, QStringView OpenTok, QStringView CloseTok)
{
    if (OpenTok.isEmpty() || CloseTok.isEmpty())
        return S.toString();
    QString r;
    r.reserve(S.size());
    int depth = 0;
    qsizetype i = 0;
    while (i < S.size()) {
        if (S.sliced(i).startsWith(OpenTok)) {
            ++depth;
            i += OpenTok.size();
        } else if (depth > 0 && S.sliced(i).startsWith(CloseTok)) {
            --depth;
            i += CloseTok.size();
        } else {
            if (depth == 0)
                r.append(S[i]);
            ++i;
        }
    }
    return r;
}

void RenameLastElement(QStringView OldTag, QStringView NewTag, QString &S)
{
    if (OldTag.isEmpty())
        return;
    const QString closeTag = QStringLiteral("</") + OldTag.toString() + QLatin1Char('>');
    const QString openTag = QLatin1Char('<') + OldTag.toString();
    qsizetype closeAt = -1;
    int level = 0;
    const QChar *chars = S.constData(); // read only: no copy of a shared text
    for (qsizetype i = S.size() - 1; i >= 0; --i) {
        // Both tags begin with "<".
        if (chars[i] != u'<')
            continue;
        if (MatchesAtAscii(S, i, closeTag)) {
            if (closeAt < 0)
                closeAt = i;
            ++level;
        } else if (closeAt >= 0 && MatchesAtAscii(S, i, openTag) && i + openTag.size() < S.size() &&
                   (chars[i + openTag.size()] == u'>' || chars[i + openTag.size()] == u' ')) {
            if (--level == 0) {
                // The later tag first, so the earlier position stays valid.
                S.replace(closeAt + 2, OldTag.size(), NewTag.toString());
                S.replace(i + 1, OldTag.size(), NewTag.toString());
                return;
            }
        }
    }
}

} // namespace bvx
