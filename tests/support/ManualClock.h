#pragma once
// A clock that stands still until a test moves it.

#include "platform/Clock.h"

#include <cstdint>

class TManualClock : public IClock {
public:
    TDateTime Now() override { return now; }
    std::uint32_t TickCount() override { return ticks; }
    TDateTime now = 0;
    std::uint32_t ticks = 0;
};
