/*
 * Converts between numbers and text with a choice of decimal mark. Reading goes through one strict
 * parser, tried with the program's mark and then with an alternative. That mark comes from a
 * single packed atomic shared by all threads, or from the current default locale while the atomic
 * is 0. Byte sizes and fixed-decimal texts use the locale's mark directly, so changing the
 * program's format does not affect them.
 */
#include "foundation/text_numbers.h"

#include "foundation/text_chars.h"

#include <QLocale>

#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace bvx
{

namespace
{

QChar LocaleDecimalPoint()
{
    const QString dp = QLocale().decimalPoint();
    return dp.isEmpty() ? QLatin1Char('.') : dp.front();
}

// Both marks packed (decimal << 16 | thousands); 0 while the locale's apply.
std::atomic<std::uint32_t> gNumberFormat{0};

TNumberFormat LocaleNumberFormat()
{
    // The marks of the last locale seen on this thread (reading them is slow).
    thread_local QLocale seen = QLocale::c();
    thread_local TNumberFormat marks{};
    const QLocale l;
    // The null check forces a fill on the first call, even when the default locale equals the
    // initial C locale.
    if (marks.DecimalSeparator.isNull() || l != seen) {
        const QString d = l.decimalPoint();
        const QString g = l.groupSeparator();
        // A mark that is not exactly one UTF-16 unit cannot be packed or compared as a QChar, so a
        // plain "." or "," stands in.
        marks = {d.size() == 1 ? d[0] : QChar(u'.'), g.size() == 1 ? g[0] : QChar(u',')};
        if (marks.ThousandSeparator == marks.DecimalSeparator)
            marks.ThousandSeparator = marks.DecimalSeparator == u'.' ? QChar(u',') : QChar(u'.');
        seen = l;
    }
    return marks;
}

// Fixed notation with prec decimals and sep as separator.
QString Fixed(double x, int prec, QChar sep)
{
    // Large enough for the longest double with no decimals (309 digits and a sign), and for a
    // fractional value with the 300 decimals FloatToStrDec allows.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof(buf), x, std::chars_format::fixed, prec);
    QString r = QString::fromLatin1(buf, res.ptr - buf);
    r.replace(QLatin1Char('.'), sep);
    return r;
}

// Reads [blanks][sign]digits[sep digits][e[sign]digits][blanks]; the whole
// text must be a number.
bool ReadFloat(QStringView s, QChar sep, double &value)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    // An ASCII copy with "." as the mark, because from_chars knows no other. The sign is kept
    // apart, since from_chars refuses a leading "+".
    std::string t;
    t.reserve(size_t(e - b));
    qsizetype i = b;
    bool negative = false;
    if (i < e && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    int mantissaDigits = 0;
    for (; i < e && IsAsciiDigit(s[i]); ++i, ++mantissaDigits)
        t.push_back(char(s[i].unicode()));
    if (i < e && s[i] == sep) {
        t.push_back('.');
        for (++i; i < e && IsAsciiDigit(s[i]); ++i, ++mantissaDigits)
            t.push_back(char(s[i].unicode()));
    }
    // Digits on both sides of the mark are counted together, so "5." and ".5" pass while "." and
    // blank text fail.
    if (mantissaDigits == 0)
        return false;
    if (i < e && (s[i] == u'e' || s[i] == u'E')) {
        t.push_back('e');
        ++i;
        if (i < e && (s[i] == u'+' || s[i] == u'-'))
            t.push_back(char(s[i++].unicode()));
        int expDigits = 0;
        for (; i < e && IsAsciiDigit(s[i]); ++i, ++expDigits)
            t.push_back(char(s[i].unicode()));
        if (expDigits == 0)
            return false;
    }
    // Anything left over fails the whole text, including a second mark, so "1,234.5" is refused
    // with either separator.
    if (i != e)
        return false;
    double v = 0;
    const auto res = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    // Out-of-range input such as "1e999" fails too; value is written only on success.
    if (res.ec != std::errc() || res.ptr != t.data() + t.size() || !std::isfinite(v))
        return false;
    value = negative ? -v : v;
    return true;
}

double ReadFloatSwapSep(QStringView s, double fallback)
{
    const QChar sep = ProgramNumberFormat().DecimalSeparator;
    double v = 0;
    if (ReadFloat(s, sep, v))
        return v;
    // With "." as the program's mark, "1,5" stops at the comma in the first try and reads as 1.5
    // here. Thousands marks are not recognised, so "1,234" becomes 1.234.
    if (ReadFloat(s, sep == u'.' ? QLatin1Char(',') : QLatin1Char('.'), v))
        return v;
    return fallback;
}

} // namespace

TNumberFormat ProgramNumberFormat()
{
    // Both marks travel in one word, so a reader cannot see one old and one new mark, and relaxed
    // order is enough.
    const std::uint32_t v = gNumberFormat.load(std::memory_order_relaxed);
    if (v == 0)
        return LocaleNumberFormat();
    return {QChar(char16_t(v >> 16)), QChar(char16_t(v & 0xFFFF))};
}

void SetProgramNumberFormat(TNumberFormat Format)
{
    // Two null marks pack to 0, which switches back to following the locale.
    gNumberFormat.store(std::uint32_t(Format.DecimalSeparator.unicode()) << 16 |
                            Format.ThousandSeparator.unicode(),
                        std::memory_order_relaxed);
}

// Saves the raw word rather than the marks it yields, so an unset format is restored as unset and
// still follows later locale changes.
TNumberFormatSaver::TNumberFormatSaver() : fSaved(gNumberFormat.load(std::memory_order_relaxed)) {}

TNumberFormatSaver::~TNumberFormatSaver()
{
    gNumberFormat.store(fSaved, std::memory_order_relaxed);
}

QString FormatByteSize(qint64 N)
{
    const QChar sep = LocaleDecimalPoint();
    if (N < 1024)
        return QString::number(N) + QLatin1String(" B");
    // Each unit from KB up gives way at half of the next: 524287 bytes read "512 KB" and 524288
    // read "0.50 MB". Negative sizes have already left as plain bytes.
    if (N < 524288)
        return Fixed(double(N) / 1024.0, 0, sep) + QLatin1String(" KB");
    if (N < 536870912)
        return Fixed(double(N) / 1048576.0, 2, sep) + QLatin1String(" MB");
    if (N >= 549755813888LL)
        return Fixed(double(N) / 1099511627776.0, 2, sep) + QLatin1String(" TB");
    return Fixed(double(N) / 1073741824.0, 2, sep) + QLatin1String(" GB");
}

QString FloatToStrDec(int Decimals, double X)
{
    if (std::isfinite(X) && X == std::trunc(X)) {
        // The bound lies just under 2^63, about 9.22e18, so the cast to qint64 cannot overflow.
        if (std::fabs(X) < 9.2e18)
            return QString::number(qint64(X));
        return Fixed(X, 0, QLatin1Char('.'));
    }
    // Wholeness was tested before rounding, so 2.999 with two decimals gives "3.00" while 3.0
    // gives "3".
    return Fixed(X, qBound(0, Decimals, 300), LocaleDecimalPoint());
}

QString FloatToStrSep(QChar Sep, double X)
{
    if (std::isnan(X))
        return QStringLiteral("NAN");
    if (std::isinf(X))
        return X > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (X == 0)
        return QStringLiteral("0");
    // 15 significant digits, then the shortest of fixed and scientific form.
    char buf[64];
    // The absolute value keeps the first digit at index 0 and the point at index 1, which the
    // slicing below relies on. 1234.5 yields digits "12345" after trimming, and exponent 3.
    const auto res =
        std::to_chars(buf, buf + sizeof(buf), std::fabs(X), std::chars_format::scientific, 14);
    const std::string text(buf, res.ptr);
    const size_t ePos = text.find('e');
    std::string digits = text.substr(0, 1) + text.substr(2, ePos - 2);
    const int exponent = std::stoi(text.substr(ePos + 1));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    QString r;
    if (X < 0)
        r.append(QLatin1Char('-'));
    // Uses the exponent after rounding to 15 digits: 1e14 is written out in full, 1e15 becomes
    // "1E15", and 0.000001 becomes "1E-6".
    if (exponent >= 15 || exponent < -5) {
        r.append(QLatin1Char(digits[0]));
        if (digits.size() > 1) {
            r.append(Sep);
            r.append(QString::fromLatin1(digits.data() + 1, qsizetype(digits.size() - 1)));
        }
        r.append(QLatin1Char('E'));
        r.append(QString::number(exponent));
        return r;
    }
    if (exponent >= 0) {
        const size_t intDigits = size_t(exponent) + 1;
        // Trimmed zeros before the mark must be put back: 1200 has digits "12" and four integer
        // places, so two zeros follow.
        if (digits.size() <= intDigits) {
            r.append(QString::fromLatin1(digits.data(), qsizetype(digits.size())));
            r.append(QString(qsizetype(intDigits - digits.size()), QLatin1Char('0')));
        } else {
            r.append(QString::fromLatin1(digits.data(), qsizetype(intDigits)));
            r.append(Sep);
            r.append(QString::fromLatin1(digits.data() + intDigits,
                                         qsizetype(digits.size() - intDigits)));
        }
        return r;
    }
    r.append(QLatin1Char('0'));
    r.append(Sep);
    // The exponent counts the first digit's place after the mark, so 0.00012, with exponent -4,
    // needs three zeros before "12".
    r.append(QString(qsizetype(-exponent - 1), QLatin1Char('0')));
    r.append(QString::fromLatin1(digits.data(), qsizetype(digits.size())));
    return r;
}

double StrToFloatSwapSep(QStringView S)
{
    // A result of 0 can mean either a real zero or unreadable text; StrToFloatAnySep lets the
    // caller tell them apart through its Default.
    return ReadFloatSwapSep(S, 0.0);
}

double StrToFloatAnySep(QStringView S, double Default)
{
    return ReadFloatSwapSep(S, Default);
}

} // namespace bvx
