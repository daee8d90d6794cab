#include "foundation/date_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace bvx
{

namespace
{

TDateTime D(int y, int m, int d, int h = 0, int min = 0)
{
    return EncodeDateTime(QDate(y, m, d), QTime(h, min));
}

// Runs with the given TZ and restores the previous one.
class ZoneScope
{
public:
    explicit ZoneScope(const char *tz)
    {
        if (const char *old = getenv("TZ"))
            fOld = old;
        fHad = getenv("TZ") != nullptr;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ZoneScope()
    {
        if (fHad)
            setenv("TZ", fOld.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string fOld;
    bool fHad = false;
};

} // namespace

TEST(DateUtils, ValuesCountDaysFrom1899)
{
    EXPECT_DOUBLE_EQ(D(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(D(1900, 1, 1, 12), 2.5);
    EXPECT_DOUBLE_EQ(D(1899, 12, 29, 6), -1.25);
    EXPECT_EQ(DateTimeToQt(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(DateTimeToQt(45000.75), QDateTime(QDate(2023, 3, 15), QTime(18, 0)));
    EXPECT_DOUBLE_EQ(DateTimeFromQt(QDateTime(QDate(2023, 3, 15), QTime(18, 0))), 45000.75);
}

TEST(DateUtils, LocalAndUtc)
{
    ZoneScope zone("Europe/Berlin");
    EXPECT_EQ(LocalToUTC(0), 0);
    EXPECT_EQ(UTCToLocal(0), 0);
    // Winter +1 h, summer +2 h.
    EXPECT_EQ(DateTimeToQt(LocalToUTC(D(2024, 1, 10, 12))),
              QDateTime(QDate(2024, 1, 10), QTime(11, 0)));
    EXPECT_EQ(DateTimeToQt(LocalToUTC(D(2024, 7, 10, 12))),
              QDateTime(QDate(2024, 7, 10), QTime(10, 0)));
    EXPECT_EQ(DateTimeToQt(UTCToLocal(D(2024, 7, 10, 23))),
              QDateTime(QDate(2024, 7, 11), QTime(1, 0)));
    // Across the epoch: the result still reads as the right wall clock.
    EXPECT_EQ(DateTimeToQt(LocalToUTC(D(1899, 12, 30, 0, 30))),
              QDateTime(QDate(1899, 12, 29), QTime(23, 30)));
    const TDateTime before = DateTimeFromQt(QDateTime::currentDateTimeUtc()) - 1.0 / 86400;
    const TDateTime now = NowUTC();
    const TDateTime after = DateTimeFromQt(QDateTime::currentDateTimeUtc()) + 1.0 / 86400;
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

TEST(DateUtils, CountingDays)
{
    struct Case {
        TDateTime a, b;
        int work, workSat, weekend, sundays;
    } cases[] = {
        {D(2024, 6, 1), D(2024, 6, 8), 5, 6, 2, 1},     // Saturday to Saturday
        {D(2024, 6, 8), D(2024, 6, 1, 18), 5, 6, 2, 1}, // order and time do not matter
        {D(2024, 6, 3), D(2024, 6, 3), 0, 0, 0, 0},     // a date with itself
        {D(2024, 6, 3), D(2024, 6, 4), 1, 1, 0, 0},     // Monday to Tuesday
        {D(2024, 6, 7), D(2024, 6, 10), 1, 2, 2, 1},    // Friday to Monday
        {D(1899, 12, 29), D(1900, 1, 5), 5, 6, 2, 1},   // negative day numbers
        {D(1899, 12, 23), D(1899, 12, 30), 5, 6, 2, 1},
        {D(2024, 1, 1), D(2024, 12, 31), 261, 313, 104, 52},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(WorkDaysBetween(c.a, c.b), c.work) << c.a << " " << c.b;
        EXPECT_EQ(WorkDaysBetweenSat(c.a, c.b), c.workSat) << c.a << " " << c.b;
        EXPECT_EQ(WeekendDaysBetween(c.a, c.b), c.weekend) << c.a << " " << c.b;
        EXPECT_EQ(SundaysBetween(c.a, c.b), c.sundays) << c.a << " " << c.b;
    }
}

TEST(DateUtils, WholeYears)
{
    EXPECT_EQ(WholeYearsBetween(D(2000, 3, 1, 12), D(2001, 3, 1, 11)), 0);
    EXPECT_EQ(WholeYearsBetween(D(2000, 3, 1, 12), D(2001, 3, 1, 13)), 1);
    EXPECT_EQ(WholeYearsBetween(D(2001, 3, 1, 13), D(2000, 3, 1, 12)), 1);
    EXPECT_EQ(WholeYearsBetween(D(2000, 5, 1), D(2010, 4, 30)), 9);
    EXPECT_EQ(WholeYearsBetween(D(1899, 12, 29, 6), D(1901, 12, 29, 7)), 2);
}

} // namespace bvx
