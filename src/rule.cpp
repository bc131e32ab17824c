// The POSIX TZ grammar, read strictly, and a rule with dates applied:
// where a text stops being a rule, and the offset that a whole rule gives
// at an instant, from the changes of the years around it taken in order,
// as POSIX.1-2024 and RFC 9636 define them and the IANA tz code applies
// them.
// SPDX-License-Identifier: MIT
#include "rule.h"

#include <stdint.h>
#include <string.h>

namespace {

constexpr long SecondsPerHour = 3600;
constexpr long MostOffsetHours = 24;
constexpr long MostTimeHours = 167; // RFC 9636's extension of POSIX's 24
constexpr long DefaultTime = 2 * SecondsPerHour;
constexpr int MinimumNameLength = 3;

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The decimal number at at, from least to most, with at moved past it;
// -1, with at left where it was, where there is none in that range.
long ReadNumber(const char *&at, long least, long most)
{
    const char *end = at;
    long value = 0;
    while (IsDigit(*end)) {
        if (value <= most)
            value = value * 10 + (*end - '0');
        ++end;
    }
    if (end == at || value < least || value > most)
        return -1;
    at = end;
    return value;
}

// A zone's name, moved past; false, with at where the name starts, where
// there is none.
bool ReadName(const char *&at, RuleZone &zone)
{
    const char *end = at;
    if (*at != '<') {
        while (IsLetter(*end))
            ++end;
        if (end - at < MinimumNameLength)
            return false;
        zone.Name = at;
        zone.Length = static_cast<size_t>(end - at);
        at = end;
        return true;
    }
    ++end;
    while (IsLetter(*end) || IsDigit(*end) || *end == '+' || *end == '-')
        ++end;
    if (*end != '>' || end - at - 1 < MinimumNameLength)
        return false;
    zone.Name = at + 1;
    zone.Length = static_cast<size_t>(end - at - 1);
    at = end + 1;
    return true;
}

// [+-]hh[:mm[:ss]] with hh up to mostHours, in seconds, with at moved
// past it. Where it fails, at is left at the part that is wrong: the
// hours with their sign, or the ':' before minutes or seconds.
bool ReadHours(const char *&at, long mostHours, long &seconds)
{
    const char *part = at;
    const char *digits = at + (*at == '+' || *at == '-' ? 1 : 0);
    const long hours = ReadNumber(digits, 0, mostHours);
    if (hours < 0)
        return false;
    const long sign = *part == '-' ? -1 : 1;
    seconds = hours * SecondsPerHour;
    at = digits;
    for (long unit = SecondsPerHour / 60; unit >= 1 && *at == ':'; unit /= 60) {
        const char *next = at + 1;
        const long value = ReadNumber(next, 0, 59);
        if (value < 0)
            return false;
        seconds += value * unit;
        at = next;
    }
    seconds *= sign;
    return true;
}

// A date of change and its optional time, moved past; where it fails, at
// is left at the number or the part that is wrong.
bool ReadDate(const char *&at, RuleChange &change)
{
    long number = 0;
    if (*at == 'M') {
        change.Kind = WeekdayOfMonth;
        ++at;
        if ((number = ReadNumber(at, 1, 12)) < 0 || *at != '.')
            return false;
        change.Month = static_cast<int>(number);
        ++at;
        if ((number = ReadNumber(at, 1, 5)) < 0 || *at != '.')
            return false;
        change.Week = static_cast<int>(number);
        ++at;
        if ((number = ReadNumber(at, 0, 6)) < 0)
            return false;
    } else {
        const bool julian = *at == 'J';
        change.Kind = julian ? JulianDay : DayOfYear;
        at += julian ? 1 : 0;
        if ((number = ReadNumber(at, julian ? 1 : 0, 365)) < 0)
            return false;
    }
    change.Day = static_cast<int>(number);
    change.Time = DefaultTime;
    if (*at != '/')
        return true;
    const char *time = at;
    const char *hours = ++at;
    if (ReadHours(at, MostTimeHours, change.Time))
        return true;
    if (at == hours)
        at = time;
    return false;
}

// Dates and times of universal time, counted in days and seconds from
// 1 January 1970.
constexpr int64_t SecondsPerDay = 86400;
constexpr int64_t EpochYear = 1970;
// The Gregorian calendar repeats itself, days of the week and all, every
// 400 years, and so does every rule's list of changes.
constexpr int64_t DaysPerCycle = 146097;
constexpr int DaysBeforeMonth[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

bool IsLeap(int64_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Sunday 0 to Saturday 6; 1 January 1970 was a Thursday.
int Weekday(int64_t day)
{
    return static_cast<int>(((day + 4) % 7 + 7) % 7);
}

// The day of the year, from 0, on which the change falls; 365 in a common
// year is 1 January of the next.
int DayOfChange(const RuleChange &change, int64_t year)
{
    const int leap = IsLeap(year) ? 1 : 0;
    if (change.Kind == JulianDay)
        return change.Day - 1 + (change.Day >= 60 ? leap : 0);
    if (change.Kind == DayOfYear)
        return change.Day;
    const int first = DaysBeforeMonth[change.Month - 1] + (change.Month > 2 ? leap : 0);
    const int length = DaysBeforeMonth[change.Month] - DaysBeforeMonth[change.Month - 1] +
                       (change.Month == 2 ? leap : 0);
    int day = (change.Day - Weekday(DaysBeforeYear(year) + first) + 7) % 7 + 7 * (change.Week - 1);
    if (day >= length)
        day -= 7; // week 5 is the last such day, in the fourth week or the fifth
    return first + day;
}

// The instant of the change in year, taken in the local time then in
// force, at offset.
int64_t ChangeAt(const RuleChange &change, int64_t year, long offset)
{
    return (DaysBeforeYear(year) + DayOfChange(change, year)) * SecondsPerDay + change.Time -
           offset;
}

struct Change {
    int64_t At;
    bool ToDaylight;
};

// The changes that year makes, in order: daylight saving from its start to
// its end, or, where the end comes first, standard time from the end to
// the start. None where daylight saving would start as it ends, or last a
// whole year or more: such a year keeps what the years before it left.
int ChangesIn(const RuleReading &rule, int64_t year, Change changes[2])
{
    const int64_t start = ChangeAt(rule.Changes[0], year, rule.Zones[0].Offset);
    const int64_t end = ChangeAt(rule.Changes[1], year, rule.Zones[1].Offset);
    if (end < start) {
        changes[0] = {end, false};
        changes[1] = {start, true};
        return 2;
    }
    if (start == end || end - start >= (IsLeap(year) ? 366 : 365) * SecondsPerDay)
        return 0;
    changes[0] = {start, true};
    changes[1] = {end, false};
    return 2;
}

// Whether any year makes a change. A year's changes depend only on whether
// it is a leap year and on the day of the week it starts on, and the years
// from 2000 to 2027 hold each of those fourteen kinds.
bool AnyYearChanges(const RuleReading &rule)
{
    Change changes[2];
    for (int64_t year = 2000; year < 2028; ++year)
        if (ChangesIn(rule, year, changes) > 0)
            return true;
    return false;
}

// The change in force at when, from 1970 to 2369, as an instant of that
// span. The changes are taken year by year, each year's in order: the last
// year with a change at or before when decides, by the last such change.
// A year's changes fall within a week or so of the year, so no year after
// the one that follows when's can have one, and a cycle back holds every
// kind of year. Where no year has any, daylight saving lasts all year, as
// RFC 9636 has it, and no change put it in force.
Change ChangeInForce(const RuleReading &rule, int64_t when)
{
    if (!AnyYearChanges(rule))
        return {NoChange, true};
    // A year of 365 days counts no more than one year too many in a cycle.
    int64_t year = EpochYear + when / (365 * SecondsPerDay);
    if (DaysBeforeYear(year) * SecondsPerDay > when)
        --year;
    Change changes[2];
    for (int64_t y = year + 1; y >= year - 400; --y) {
        for (int i = ChangesIn(rule, y, changes) - 1; i >= 0; --i)
            if (changes[i].At <= when)
                return changes[i];
    }
    return {NoChange, true};
}

} // namespace

RuleReading ReadRule(const char *text)
{
    RuleReading rule{};
    const char *at = text;
    long seconds = 0;
    if (!ReadName(at, rule.Zones[0])) {
        rule.Stop = at;
        return rule;
    }
    rule.Started = *at == '+' || *at == '-' || IsDigit(*at);
    if (!ReadHours(at, MostOffsetHours, seconds)) {
        rule.Stop = at;
        return rule;
    }
    rule.ZoneCount = 1;
    rule.Zones[0].Offset = -seconds; // POSIX counts west of Greenwich
    if (*at == '\0')
        return rule;
    if (!ReadName(at, rule.Zones[1])) {
        rule.Stop = at;
        return rule;
    }
    rule.ZoneCount = 2;
    rule.Zones[1].Offset = rule.Zones[0].Offset + SecondsPerHour;
    if (*at == '+' || *at == '-' || IsDigit(*at)) {
        if (!ReadHours(at, MostOffsetHours, seconds)) {
            rule.Stop = at;
            return rule;
        }
        rule.Zones[1].Offset = -seconds;
    }
    // Both dates, or none: a date that fails leaves at on its wrong part.
    if (*at == ',') {
        if (!ReadDate(++at, rule.Changes[0]) || *at != ',' || !ReadDate(++at, rule.Changes[1])) {
            rule.Stop = at;
            return rule;
        }
        rule.Dated = true;
    } else {
        rule.Changes[0] = {WeekdayOfMonth, 0, 2, 3, DefaultTime};
        rule.Changes[1] = {WeekdayOfMonth, 0, 1, 11, DefaultTime};
    }
    rule.Stop = *at == '\0' ? nullptr : at;
    return rule;
}

RuleTime RuleTimeAt(const RuleReading &rule, int64_t when)
{
    if (rule.ZoneCount < 2)
        return {rule.Zones[0].Offset, NoChange};
    // The same instant of the cycle that starts in 1970.
    constexpr int64_t Cycle = DaysPerCycle * SecondsPerDay;
    const int64_t instant = (when % Cycle + Cycle) % Cycle;
    const Change change = ChangeInForce(rule, instant);
    RuleTime time{rule.Zones[change.ToDaylight ? 1 : 0].Offset, NoChange};
    // The change, taken back to when's own cycle; at the ends of the
    // 64-bit range it may not fit, and none of those times can be shown.
    int64_t cycleStart = 0;
    if (change.At != NoChange && !__builtin_sub_overflow(when, instant, &cycleStart) &&
        !__builtin_add_overflow(change.At, cycleStart, &time.Since))
        return time;
    time.Since = NoChange;
    return time;
}
