/*
 * Turns a Unix time into a local day count with the time of day as its fraction; local noon on
 * 1970-01-01 gives 25569.5.
 */
#include "platform/DateTime.h"

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // Years start in March here, which puts the leap day last. For 1970-01-01, y becomes 1969, era
    // 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

constexpr long long kUnixEpochDay = 25569;   // 1970-01-01 as a day count since 1899-12-30

} // namespace

TDateTime DateTimeFromUnix(std::time_t seconds, long nanoseconds)
{
    struct tm local {};
    localtime_r(&seconds, &local);
    const long long days = DaysFromCivil(local.tm_year + 1900LL, static_cast<unsigned>(local.tm_mon + 1),
                                         static_cast<unsigned>(local.tm_mday)) +
                           kUnixEpochDay;
    const double secondsOfDay = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                                static_cast<double>(nanoseconds) / 1e9;
    return static_cast<double>(days) + secondsOfDay / 86400.0;
}
