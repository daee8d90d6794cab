#include "expansion/trigger_clock.h"

#include <QDateTime>

#include <chrono>

namespace bvx
{

namespace
{
class TSystemClock : public TTriggerClock
{
public:
    double Now() const override
    {
        const QDateTime now = QDateTime::currentDateTime();
        static const QDate epoch(1899, 12, 30);
        const double days = double(epoch.daysTo(now.date()));
        return days + double(now.time().msecsSinceStartOfDay()) / 86400000.0;
    }
    uint32_t TickCount() const override
    {
        using namespace std::chrono;
        return uint32_t(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
};
} // namespace

TTriggerClock &SystemTriggerClock()
{
    static TSystemClock clock;
    return clock;
}

} // namespace bvx
