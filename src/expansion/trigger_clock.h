#pragma once
// Time sources of the trigger code: the local wall clock as a day count
// (days since 30 Dec 1899, the fraction the time of day) and a millisecond
// tick count. Tests install a fake.

#include <cstdint>

namespace bvx
{

class TTriggerClock
{
public:
    virtual ~TTriggerClock() = default;
    virtual double Now() const = 0;
    virtual uint32_t TickCount() const = 0;
};

// The system clock (local time, monotonic ticks).
TTriggerClock &SystemTriggerClock();

} // namespace bvx
