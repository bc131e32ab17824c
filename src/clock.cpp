// The one reading of the clock, and the local time of day that it shows in
// the zone (zone.cpp). The C library only reads the clock here.
// SPDX-License-Identifier: MIT
#include "clock.h"

#include "notime.h"
#include "quote.h"
#include "rule.h"
#include "zone.h"

#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <string.h>

namespace {

// A 32-bit time_t runs out in January 2038. The build asks for 64-bit time
// on 32-bit targets; no target may do without it.
static_assert(sizeof(time_t) >= 8, "time_t must be 64 bits: build with -D_TIME_BITS=64");

// "quillhour: ", what failed, ": " and why.
[[noreturn]] void FailClock(const char *step, const char *reason)
{
    char message[256];
    char *end = Append(message, step);
    end = Append(end, ": ");
    Fail(message, Append(end, reason));
}

// The time of day at when, offset seconds later. Like the tz code, the
// program shows no time whose year a struct tm cannot hold.
TimeOfDay TimeOfDayAt(time_t when, int64_t offset)
{
    constexpr int64_t SecondsPerDay = 86400;
    constexpr int64_t Earliest = DaysBeforeYear(INT_MIN + 1900LL) * SecondsPerDay;
    constexpr int64_t Latest = DaysBeforeYear(INT_MAX + 1901LL) * SecondsPerDay - 1;
    int64_t local = 0;
    if (__builtin_add_overflow(static_cast<int64_t>(when), offset, &local) || local < Earliest ||
        local > Latest)
        FailClock("cannot convert the time to local time", "the year is out of range");
    const int64_t second = (local % SecondsPerDay + SecondsPerDay) % SecondsPerDay;
    return {static_cast<uint16_t>(second / 3600), static_cast<uint16_t>(second / 60 % 60)};
}

} // namespace

TimeOfDay LocalTimeAt(time_t when)
{
    const Zone zone = ReadZone();
    return TimeOfDayAt(when, ZoneOffsetAt(zone, when));
}

// The precise real-time clock: time() reads a coarse one that trails it by
// up to a scheduler tick, and a run started as a minute turns would show
// the minute before. The zone is read first, so the reading is as late as
// it can be.
TimeOfDay ReadLocalTime()
{
    const Zone zone = ReadZone();
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        FailClock("cannot read the clock", strerror(errno));
    return TimeOfDayAt(now.tv_sec, ZoneOffsetAt(zone, now.tv_sec));
}
