// A TZ text read as a POSIX rule: where it stops being one, the zones
// (name and offset) that it names, and, for a rule with dates, the offset
// that it gives at an instant, which the program works out itself.
// SPDX-License-Identifier: MIT
#pragma once

#include <stddef.h>
#include <stdint.h>

// A zone that a rule names: its name, as the C library stores it (no
// angle brackets), and its offset east of universal time in seconds.
struct RuleZone {
    const char *Name;
    size_t Length;
    long Offset;
};

// The day of a change: Jn (1 to 365, 29 February never counted), n (0 to
// 365, counted) or Mm.w.d (the d'th day of the week, Sunday 0, in week w
// of month m, week 5 the last); and its local time, in seconds.
enum RuleDay { JulianDay, DayOfYear, WeekdayOfMonth };
struct RuleChange {
    RuleDay Kind;
    int Day; // the day of the year, or of the week
    int Week;
    int Month;
    long Time;
};

// What a TZ text gives as a rule. Stop is where it stops being one, or
// null where the whole text is one. Started: a standard time's name and
// the start of an offset came first, so that the text was meant as a
// rule rather than as a zone's name. A rule with daylight saving and no
// dates takes the United States' dates, M3.2.0,M11.1.0 at 02:00, as the
// IANA tz code takes them.
struct RuleReading {
    const char *Stop;
    bool Started;
    int ZoneCount;         // 1, or 2 with daylight saving
    RuleZone Zones[2];     // standard time, then daylight saving
    bool Dated;            // the text gives the dates of its changes
    RuleChange Changes[2]; // the start and the end of daylight saving
};

// Reads text, without a leading ':', as
//   std offset [dst [offset] [,date[/time],date[/time]]]
// names of three letters or more, or of three or more letters, digits,
// '+' and '-' in angle brackets; offsets [+-]hh[:mm[:ss]] of up to 24
// hours; dates Jn (1 to 365), n (0 to 365) or Mm.w.d (month 1 to 12, week
// 1 to 5, day 0 to 6); times as offsets but of -167 to 167 hours, as
// RFC 9636 allows.
RuleReading ReadRule(const char *text);

// The days from 1 January 1970 to 1 January of year, in the Gregorian
// calendar, taken back before its start as well.
constexpr int64_t DaysBeforeYear(int64_t year)
{
    const int64_t before = year - 1;
    const auto floorDivide = [](int64_t a, int64_t b) {
        return a / b - (a % b < 0 ? 1 : 0);
    };
    const int64_t sinceYearOne =
        before * 365 + floorDivide(before, 4) - floorDivide(before, 100) + floorDivide(before, 400);
    return sinceYearOne - 719162; // the days from 1 January of year 1 to 1970's
}

// What a whole rule gives at an instant: the offset east of universal
// time, in seconds, and the instant of the change that put it in force;
// NoChange where none did, as with no daylight saving, or daylight saving
// all year.
constexpr int64_t NoChange = INT64_MIN;
struct RuleTime {
    long Offset;
    int64_t Since;
};

// A whole rule at when: its standard offset where it has no daylight
// saving; else its daylight-saving offset from each start to the next end,
// its standard offset from each end to the next start.
RuleTime RuleTimeAt(const RuleReading &rule, int64_t when);
