#include "foundation/text_shortening.h"

#include "foundation/errors.h"
#include "foundation/text_splitting.h"

#include <algorithm>

namespace bvx
{

namespace
{

const QChar kEllipsis(0x2026);

QString Head(QStringView s, qsizetype n)
{
    return s.first(std::clamp<qsizetype>(n, 0, s.size())).toString();
}

QString Tail(QStringView s, qsizetype n)
{
    return s.last(std::clamp<qsizetype>(n, 0, s.size())).toString();
}

} // namespace

QString ShortenText(QStringView S, int MaxLen, int MinLeft, int MinRight, QStringView BreakChars)
{
    const qsizetype len = S.size();
    if (len <= MaxLen)
        return S.toString();
    const qsizetype m = qsizetype(MaxLen) - 1; // one place for the ellipsis
    if (qsizetype(MinLeft) + MinRight > m)
        throw EArgumentError(QStringLiteral("Wrong minimum values!"));
    if (MinRight == 0)
        return Head(S, m) + kEllipsis;
    if (MinLeft == 0)
        return kEllipsis + Tail(S, m);

    // The right part starts at the last break character that leaves room.
    qsizetype best = -1;
    for (QChar bc : BreakChars) {
        const qsizetype idx = S.lastIndexOf(QStringView(&bc, 1), -1, Qt::CaseInsensitive);
        if (idx < 0)
            continue;
        const qsizetype p = idx + 1;
        if (len - p >= MinRight && len - p + MinLeft <= m)
            best = std::max(best, p);
    }
    const qsizetype r = best > 0 ? len - best : MinRight;

    // The left part ends at the last break character that still fits.
    qsizetype l = -1;
    for (qsizetype p = MinLeft + 1; p <= m - r - 1 && p <= len; ++p) {
        if (BreakChars.contains(S[p - 1]))
            l = p;
    }
    if (l < 0)
        l = std::max<qsizetype>(MinLeft, m - r - 1);
    // MinLeft + MinRight may use up all the room, and the right part carries
    // one character more; the left part gives way so the result fits MaxLen.
    if (l + 1 + (r + 1) > MaxLen)
        l = MaxLen - 1 - (r + 1);
    return Head(S, l) + kEllipsis + Tail(S, r + 1);
}

QString TruncateText(QStringView S, int MaxLen)
{
    if (S.size() > MaxLen)
        return Head(S, MaxLen) + kEllipsis;
    return S.toString();
}

bool MatchesWildcard(QStringView Pattern, QStringView S)
{
    const QString p = TrimCtl(Pattern).toLower();
    const QString s = TrimCtl(S).toLower();
    if (p == QLatin1String("*"))
        return !s.isEmpty();
    const bool starts = p.startsWith(QLatin1Char('*'));
    const bool ends = p.size() > 1 && p.endsWith(QLatin1Char('*'));
    if (starts && ends)
        return s.contains(QStringView(p).sliced(1, p.size() - 2));
    if (starts) {
        // Ends with the rest, which must not be all of S.
        const QStringView rest = QStringView(p).sliced(1);
        return s.size() > rest.size() && s.endsWith(rest);
    }
    if (ends)
        return s.startsWith(QStringView(p).first(p.size() - 1));
    return p == s;
}

} // namespace bvx
