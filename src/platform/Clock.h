#pragma once
// The clock seam: the current date-time and the tick count come from here,
// so tests can set them.

#include "host/Scoped.h"
#include "platform/DateTime.h"

#include <cstdint>

class IClock {
public:
    virtual ~IClock() = default;
    virtual TDateTime Now() = 0;                 // local date-time
    virtual std::uint32_t TickCount() = 0;       // milliseconds, wraps at 2^32
};

// The installed clock; the system clock unless a test installed another.
IClock& CurrentClock();
// Installs a clock (not owned); nullptr restores the system clock.
void SetClock(IClock* clock);

// Installs a clock for its own lifetime and puts back the one before.
class TScopedClock {
public:
    explicit TScopedClock(IClock& clock);

private:
    TScopedOverride<IClock*> override_;
};
