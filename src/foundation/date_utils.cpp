#include "foundation/date_utils.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace bvx
{

namespace
{

const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

qint64 WholeDays(TDateTime t)
{
    if (!std::isfinite(t))
        return 0;
    return qint64(std::trunc(t));
}

// Days as one straight line (fractions always forward), and back.
double ToLinear(TDateTime t)
{
    const double day = std::trunc(t);
    return day + std::fabs(t - day);
}

TDateTime FromLinear(double l)
{
    const double day = std::floor(l);
    const double frac = l - day;
    return day >= 0 ? day + frac : day - frac;
}

int TimeZoneOffsetSecs(TDateTime t, Qt::TimeSpec spec)
{
    const QDateTime dt = DateTimeToQt(t, spec);
    return spec == Qt::UTC ? dt.toLocalTime().offsetFromUtc() : dt.offsetFromUtc();
}

int N5(qint64 d)
{
    static const int t5[13] = {0, 0, 1, 2, 3, 4, 5, 5, 5, 6, 7, 8, 9};
    return int(5 * (d / 7) + t5[d % 7 + 6]);
}

int N6(qint64 d)
{
    static const int t6[13] = {0, 0, 1, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10};
    return int(6 * (d / 7) + t6[d % 7 + 6]);
}

int DaysBetween(TDateTime a, TDateTime b)
{
    return int(std::llabs(WholeDays(a) - WholeDays(b)));
}

} // namespace

TDateTime EncodeDateTime(const QDate &date, const QTime &time)
{
    const double day = double(kEpoch.daysTo(date));
    const double frac = time.isValid() ? time.msecsSinceStartOfDay() / kMsPerDay : 0.0;
    return day >= 0 ? day + frac : day - frac;
}

TDateTime DateTimeFromQt(const QDateTime &dt)
{
    return EncodeDateTime(dt.date(), dt.time());
}

QDateTime DateTimeToQt(TDateTime t, Qt::TimeSpec spec)
{
    const qint64 day = WholeDays(t);
    qint64 ms = std::llround(std::fabs(t - double(day)) * kMsPerDay);
    if (ms >= qint64(kMsPerDay))
        ms = qint64(kMsPerDay) - 1;
    return QDateTime(kEpoch.addDays(day), QTime::fromMSecsSinceStartOfDay(int(ms)), spec);
}

TDateTime NowUTC()
{
    return LocalToUTC(DateTimeFromQt(QDateTime::currentDateTime()));
}

TDateTime LocalToUTC(TDateTime T)
{
    if (T == 0)
        return 0;
    return FromLinear(ToLinear(T) - TimeZoneOffsetSecs(T, Qt::LocalTime) / 86400.0);
}

TDateTime UTCToLocal(TDateTime T)
{
    if (T == 0)
        return 0;
    return FromLinear(ToLinear(T) + TimeZoneOffsetSecs(T, Qt::UTC) / 86400.0);
}

int WorkDaysBetween(TDateTime A, TDateTime B)
{
    return std::abs(N5(WholeDays(A)) - N5(WholeDays(B)));
}

int WorkDaysBetweenSat(TDateTime A, TDateTime B)
{
    return std::abs(N6(WholeDays(A)) - N6(WholeDays(B)));
}

int WeekendDaysBetween(TDateTime A, TDateTime B)
{
    return DaysBetween(A, B) - WorkDaysBetween(A, B);
}

int SundaysBetween(TDateTime A, TDateTime B)
{
    return DaysBetween(A, B) - WorkDaysBetweenSat(A, B);
}

int WholeYearsBetween(TDateTime A, TDateTime B)
{
    if (ToLinear(A) < ToLinear(B))
        std::swap(A, B);
    const QDateTime a = DateTimeToQt(A, Qt::UTC);
    const QDateTime b = DateTimeToQt(B, Qt::UTC);
    int years = a.date().year() - b.date().year();
    const double dayA = a.date().day() + a.time().msecsSinceStartOfDay() / kMsPerDay;
    const double dayB = b.date().day() + b.time().msecsSinceStartOfDay() / kMsPerDay;
    if (a.date().month() < b.date().month() ||
        (a.date().month() == b.date().month() && dayA < dayB))
        --years;
    return years;
}

} // namespace bvx
