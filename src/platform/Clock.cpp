/*
 * Supplies the date-time and tick count through a replaceable clock, falling back to the system
 * clock while no other is installed.
 */
#include "platform/Clock.h"

#include <time.h>

namespace {

class TSystemClock final : public IClock {
public:
    TDateTime Now() override
    {
        timespec ts {};
        clock_gettime(CLOCK_REALTIME, &ts);
        return DateTimeFromUnix(ts.tv_sec, ts.tv_nsec);
    }
    std::uint32_t TickCount() override
    {
        timespec ts {};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        const auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                        static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
        // Keeps the low 32 bits, so the count wraps after about 49.7 days; an unsigned difference
        // of two ticks stays right across one wrap.
        return static_cast<std::uint32_t>(ms);
    }
};

TSystemClock systemClock;
IClock* installedClock = nullptr;

} // namespace

IClock& CurrentClock()
{
    return installedClock ? *installedClock : systemClock;
}

void SetClock(IClock* clock)
{
    installedClock = clock;
}

TScopedClock::TScopedClock(IClock& clock) : override_(installedClock, &clock) {}
