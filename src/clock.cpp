// The one reading of the clock, and its conversion to the local time of
// day: a whole POSIX rule with dates by the program itself (rule.cpp),
// where glibc takes the wrong year's changes; anything else by the C
// library, whose zone is then judged (zone.cpp). How glibc reads TZ, and
// what the program trusts it with: CONTRIBUTING.md, "How glibc applies TZ".
// SPDX-License-Identifier: MIT
#include "clock.h"

#include "end.h"
#include "rule.h"
#include "zone.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#ifndef __GLIBC__
#error                                                                                             \
    "quillhour relies on how glibc reads TZ and converts by a rule or a zone file; no other C library is proved"
#endif

namespace {

// A 32-bit time_t runs out in January 2038. The build asks for 64-bit time
// on 32-bit targets; no target may do without it.
static_assert(sizeof(std::time_t) >= 8, "time_t must be 64 bits: build with -D_TIME_BITS=64");

// "quillhour: ", what failed, ": " and why.
[[noreturn]] void FailClock(const char *step, const char *reason)
{
    char message[256];
    char *end = Append(message, step);
    end = Append(end, ": ");
    Fail(message, Append(end, reason));
}

// The time of day at when, offset seconds east of universal time. Like
// the C library, the program converts no time whose year a struct tm
// cannot hold.
TimeOfDay TimeOfDayAt(std::time_t when, long offset)
{
    constexpr std::int64_t SecondsPerDay = 86400;
    constexpr std::int64_t Earliest = DaysBeforeYear(INT_MIN + 1900LL) * SecondsPerDay;
    constexpr std::int64_t Latest = DaysBeforeYear(INT_MAX + 1901LL) * SecondsPerDay - 1;
    std::int64_t local = 0;
    if (__builtin_add_overflow(static_cast<std::int64_t>(when), offset, &local) ||
        local < Earliest || local > Latest)
        FailClock("cannot convert the time to local time", "the year is out of range");
    const std::int64_t second = (local % SecondsPerDay + SecondsPerDay) % SecondsPerDay;
    return {static_cast<std::uint16_t>(second / 3600),
            static_cast<std::uint16_t>(second / 60 % 60)};
}

} // namespace

// Where the C library converts, a mark put into tzname before the
// conversion tells whether a zone file converted (it rewrites tzname) or a
// rule (it leaves it, and tzset wrote the rule's names there). A rule's
// conversion takes tm_zone from tzname, so the mark is put back, in both,
// before anything looks at them. What the C library did is read from
// these, never from errno, which it leaves set after failures that it
// recovered from.
TimeOfDay LocalTimeAt(std::time_t when)
{
    // A leading ':' before a rule is dropped, as the C library drops it.
    const char *tz = std::getenv("TZ");
    const char *text = tz != nullptr && *tz == ':' ? tz + 1 : tz;
    const RuleReading rule = text != nullptr && *text != '\0' ? ReadRule(text) : RuleReading{};
    // A text that names a zone file is that file, as the C library reads
    // it, even where it is a rule too.
    if (rule.Stop == nullptr && rule.Dated && !NamesZoneFile(tz))
        return TimeOfDayAt(when, RuleOffsetAt(rule, when));

    tzset();
    char *const standardName = tzname[0];
    static char mark[] = "";
    tzname[0] = mark;
    std::tm local{};
    const bool converted = localtime_r(&when, &local) != nullptr;
    const bool byZoneFile = tzname[0] != mark;
    if (!byZoneFile)
        tzname[0] = standardName;
    if (local.tm_zone == mark)
        local.tm_zone = standardName;
    if (!converted)
        FailClock("cannot convert the time to local time", "the year is out of range");
    CheckZoneApplied(tz, rule, local, byZoneFile);
    return {static_cast<std::uint16_t>(local.tm_hour), static_cast<std::uint16_t>(local.tm_min)};
}

// The precise real-time clock: time() reads a coarse one that trails it by
// up to a scheduler tick, and a run started as a minute turns would show
// the minute before.
TimeOfDay ReadLocalTime()
{
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        FailClock("cannot read the clock", std::strerror(errno));
    return LocalTimeAt(now.tv_sec);
}
