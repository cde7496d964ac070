#pragma once
// Date-times as the settings files count them: days since 1899-12-30
// 00:00 local time, the fraction being the time of day.

#include <ctime>

using TDateTime = double;

// Local date-time of a moment given as seconds (and nanoseconds) since the epoch.
TDateTime DateTimeFromUnix(std::time_t seconds, long nanoseconds = 0);
