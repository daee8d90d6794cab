#include "foundation/text_compare.h"

#include <unicode/ucol.h>

namespace bvx
{

namespace
{

// One root collator for the process; ucol_strcoll only reads it.
UCollator *RootCollator()
{
    static UCollator *collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator *c = ucol_open("", &status);
        if (U_FAILURE(status))
            return static_cast<UCollator *>(nullptr);
        ucol_setStrength(c, UCOL_SECONDARY);
        return c;
    }();
    return collator;
}

} // namespace

int CompareTextInvariant(QStringView a, QStringView b)
{
    if (UCollator *c = RootCollator()) {
        const UCollationResult r =
            ucol_strcoll(c, reinterpret_cast<const UChar *>(a.utf16()), int32_t(a.size()),
                         reinterpret_cast<const UChar *>(b.utf16()), int32_t(b.size()));
        return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
    }
    const int r = a.compare(b, Qt::CaseInsensitive);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool SameTextInvariant(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int CompareTextAscii(QStringView a, QStringView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    const char16_t *pa = a.utf16();
    const char16_t *pb = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = AsciiUpper(pa[i]);
        const char16_t cb = AsciiUpper(pb[i]);
        if (ca != cb)
            return int(ca) - int(cb);
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool SameTextAscii(QStringView a, QStringView b)
{
    return a.size() == b.size() && CompareTextAscii(a, b) == 0;
}

int CompareStrExact(QStringView a, QStringView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    const char16_t *pa = a.utf16();
    const char16_t *pb = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (pa[i] != pb[i])
            return int(pa[i]) - int(pb[i]);
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

QString AsciiLowerText(QStringView s)
{
    QString r(s.size(), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(r.data());
    for (qsizetype i = 0; i < s.size(); ++i)
        d[i] = AsciiLower(s.utf16()[i]);
    return r;
}

QString AsciiUpperText(QStringView s)
{
    QString r(s.size(), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(r.data());
    for (qsizetype i = 0; i < s.size(); ++i)
        d[i] = AsciiUpper(s.utf16()[i]);
    return r;
}

bool MatchesAtAscii(QStringView s, qsizetype pos, QStringView sub)
{
    if (pos < 0 || sub.size() > s.size() - pos)
        return false;
    const char16_t *ps = s.utf16() + pos;
    const char16_t *pq = sub.utf16();
    for (qsizetype i = 0; i < sub.size(); ++i) {
        if (AsciiUpper(ps[i]) != AsciiUpper(pq[i]))
            return false;
    }
    return true;
}

qsizetype IndexOfAscii(QStringView s, QStringView sub, qsizetype from)
{
    if (sub.isEmpty())
        return -1;
    if (from < 0)
        from = 0;
    const char16_t first = AsciiUpper(sub.utf16()[0]);
    const char16_t *ps = s.utf16();
    for (qsizetype i = from; i + sub.size() <= s.size(); ++i) {
        if (AsciiUpper(ps[i]) == first && MatchesAtAscii(s, i, sub))
            return i;
    }
    return -1;
}

} // namespace bvx
