#pragma once
#include "expansion/trigger_clock.h"

#include <QDate>
#include <QTime>

#include <atomic>

namespace bvx::test
{

class TFakeClock : public TTriggerClock
{
public:
    double Now() const override { return fNow.load(); }
    uint32_t TickCount() const override { return fTicks.load(); }

    void SetNow(double V) { fNow = V; }
    void SetTicks(uint32_t V) { fTicks = V; }
    void AddTicks(uint32_t V) { fTicks += V; }

private:
    std::atomic<double> fNow{0};
    std::atomic<uint32_t> fTicks{1000000};
};

// Day count of a local date and time.
inline double DayCount(const QDate &D, const QTime &T)
{
    return double(QDate(1899, 12, 30).daysTo(D)) + T.msecsSinceStartOfDay() / 86400000.0;
}

} // namespace bvx::test
