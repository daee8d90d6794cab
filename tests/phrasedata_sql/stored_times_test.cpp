// Times stored in the rows are UTC, as text (SQLite) or as a time value (the
// servers); reading them back gives the same instant, in every time zone,
// also for a wall-clock time that does not exist locally.
#include "phrasedata/sql_rows.h"

#include <QDateTime>
#include <QTimeZone>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using namespace bvx;

namespace
{

// Sets TZ for the test's length and puts the old value back.
class TZoneFor
{
public:
    explicit TZoneFor(const char *Zone)
    {
        if (const char *old = std::getenv("TZ"))
            fOld = old;
        setenv("TZ", Zone, 1);
        tzset();
    }
    ~TZoneFor()
    {
        if (fOld)
            setenv("TZ", fOld->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> fOld;
};

struct TStoredTime {
    const char *Stored;
    const char *UtcIso; // empty: no time
};

TEST(StoredTimes, TextIsReadAsUtcInEveryZone)
{
    const TStoredTime cases[] = {
        {"2026-12-28 21:05:09", "2026-12-28T21:05:09Z"},
        {"2026-12-28T21:05:09", "2026-12-28T21:05:09Z"},
        {"2026-12-28 21:05:09.123", "2026-12-28T21:05:09Z"}, // fractions are not kept
        // 02:30 on this day does not exist on the clocks of Berlin; in UTC it does.
        {"2026-03-29 02:30:00", "2026-03-29T02:30:00Z"},
        {"2026-10-25 02:30:00", "2026-10-25T02:30:00Z"},
        {"2026-12-28", "2026-12-28T00:00:00Z"},
        {"", ""},
        {"not a time", ""},
        {"2026-13-01 10:00:00", ""},
    };
    for (const char *zone : {"UTC", "Europe/Berlin", "America/New_York", "Asia/Kolkata"}) {
        TZoneFor tz(zone);
        for (const TStoredTime &c : cases) {
            SCOPED_TRACE(std::string(zone) + " / " + c.Stored);
            const QDateTime got = sqlrows::LocalTime(QVariant(QString::fromLatin1(c.Stored)));
            if (!*c.UtcIso) {
                EXPECT_FALSE(got.isValid());
                continue;
            }
            ASSERT_TRUE(got.isValid());
            EXPECT_EQ(got.toUTC().toString(Qt::ISODate).toStdString(), c.UtcIso);
            // Handed back in local time, as the rest of the program shows it.
            EXPECT_EQ(got.timeSpec(), Qt::LocalTime);
        }
    }
}

TEST(StoredTimes, ServerTimeValuesAreUtcToo)
{
    TZoneFor tz("Europe/Berlin");
    const QDateTime raw(QDate(2026, 7, 1), QTime(12, 0, 0));
    const QDateTime got = sqlrows::LocalTime(QVariant(raw));
    EXPECT_EQ(got.toUTC().toString(Qt::ISODate).toStdString(), "2026-07-01T12:00:00Z");
    EXPECT_EQ(got.toString(QStringLiteral("hh:mm")).toStdString(), "14:00");
    EXPECT_FALSE(sqlrows::LocalTime(QVariant()).isValid());
}

} // namespace
