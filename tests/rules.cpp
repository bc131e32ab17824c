// POSIX rules drawn as fields, their text, and the long way to the offset
// that one gives.
// SPDX-License-Identifier: MIT
#include "rules.h"

#include <chrono>
#include <cstdlib>

namespace {

using namespace std::chrono;

// Appends each text to text. (GCC 12 warns, wrongly, of a text put in
// front of a std::string that is about to go.)
template <class... Texts> std::string &Append(std::string &text, const Texts &...texts)
{
    (text.append(texts), ...);
    return text;
}

std::string NameFrom(std::mt19937 &random)
{
    std::string name(1, Pick(random, 0, 3) == 0 ? '<' : 'Q');
    if (name == "<")
        return Append(name, Pick(random, 0, 1) == 0 ? "+" : "-",
                      std::to_string(Pick(random, 10, 99)), ">");
    for (int i = Pick(random, 2, 4); i > 0; --i)
        name += static_cast<char>('A' + Pick(random, 0, 25));
    return name;
}

// The hours, minutes and seconds of seconds, |seconds| below 168 hours,
// in as many parts as they need, or more.
DrawnHours HoursOf(long seconds, std::mt19937 &random)
{
    DrawnHours hours;
    hours.Sign = seconds < 0 ? -1 : 1;
    hours.PlusWritten = Pick(random, 0, 1) == 0;
    const long size = std::labs(seconds);
    hours.Hours = static_cast<int>(size / 3600);
    hours.Minutes = static_cast<int>(size / 60 % 60);
    hours.Seconds = static_cast<int>(size % 60);
    const int needed = hours.Seconds != 0 ? 3 : hours.Minutes != 0 ? 2 : 1;
    hours.Parts = Pick(random, needed, 3);
    return hours;
}

// [+-]hh[:mm[:ss]] with hh up to most.
DrawnHours HoursFrom(std::mt19937 &random, int most)
{
    DrawnHours hours;
    const int sign = Pick(random, 0, 2);
    hours.Sign = sign == 0 ? -1 : 1;
    hours.PlusWritten = sign == 1;
    hours.Hours = Pick(random, 0, most);
    hours.Parts = Pick(random, 1, 3);
    if (hours.Parts >= 2)
        hours.Minutes = Pick(random, 0, 59);
    if (hours.Parts == 3)
        hours.Seconds = Pick(random, 0, 59);
    return hours;
}

std::string TextOf(const DrawnHours &hours)
{
    std::string text = hours.Sign < 0 ? "-" : hours.PlusWritten ? "+" : "";
    Append(text, std::to_string(hours.Hours));
    if (hours.Parts >= 2)
        Append(text, ":", std::to_string(hours.Minutes));
    if (hours.Parts == 3)
        Append(text, ":", std::to_string(hours.Seconds));
    return text;
}

// A number from first to last, near one of the two ends half the time.
int NearEndsFrom(std::mt19937 &random, int first, int last)
{
    switch (Pick(random, 0, 3)) {
    case 0:
        return Pick(random, first, first + 7);
    case 1:
        return Pick(random, last - 7, last);
    default:
        return Pick(random, first, last);
    }
}

// A date of change, often near the ends of the year, where a change can
// fall into another year, and maybe its time, sometimes the default 2:00
// written out.
DrawnDate DateFrom(std::mt19937 &random)
{
    DrawnDate date;
    switch (Pick(random, 0, 2)) {
    case 0:
        date.Kind = 'J';
        date.Day = NearEndsFrom(random, 1, 365);
        break;
    case 1:
        date.Kind = 'n';
        date.Day = NearEndsFrom(random, 0, 365);
        break;
    default:
        date.Kind = 'M';
        date.Month = Pick(random, 0, 1) == 0 ? Pick(random, 1, 12) : 1 + 11 * Pick(random, 0, 1);
        date.Week = Pick(random, 1, 5);
        date.Day = Pick(random, 0, 6);
    }
    date.TimeWritten = Pick(random, 0, 2) > 0;
    if (date.TimeWritten)
        date.Time = Pick(random, 0, 4) == 0 ? HoursOf(2 * 3600, random)
                                            : HoursFrom(random, Pick(random, 0, 1) == 0 ? 24 : 167);
    return date;
}

std::string TextOf(const DrawnDate &date)
{
    std::string text;
    if (date.Kind == 'M')
        Append(text, "M", std::to_string(date.Month), ".", std::to_string(date.Week), ".",
               std::to_string(date.Day));
    else
        Append(text, date.Kind == 'J' ? "J" : "", std::to_string(date.Day));
    if (date.TimeWritten)
        Append(text, "/", TextOf(date.Time));
    return text;
}

// The United States' dates, which a rule without dates takes.
DrawnDate UnitedStates(int month, int week)
{
    return {.Kind = 'M', .Day = 0, .Week = week, .Month = month};
}

// The day of a change in year: Jn is the n'th day of a common year on the
// calendar, whatever year it is; n counts 29 February where there is one.
sys_days DayOf(const DrawnDate &date, int y)
{
    const year in{y};
    if (date.Kind == 'J') {
        const year_month_day common{sys_days{year{2001} / January / 1} + days{date.Day - 1}};
        return sys_days{in / common.month() / common.day()};
    }
    if (date.Kind == 'n')
        return sys_days{in / January / 1} + days{date.Day};
    const month m{static_cast<unsigned>(date.Month)};
    const weekday d{static_cast<unsigned>(date.Day)};
    if (date.Week == 5)
        return sys_days{in / m / weekday_last{d}};
    return sys_days{in / m / weekday_indexed{d, static_cast<unsigned>(date.Week)}};
}

// The instant of a change in year y, taken in the local time then in
// force, offset seconds east.
sys_seconds ChangeAt(const DrawnDate &date, int y, long offset)
{
    const long time = date.TimeWritten ? SecondsOf(date.Time) : 2 * 3600;
    return sys_seconds{DayOf(date, y)} + seconds{time} - seconds{offset};
}

} // namespace

std::mt19937 SeededRandom(std::string &seedTrace)
{
    const char *given = std::getenv("QUILLHOUR_SEED");
    const unsigned seed =
        given != nullptr && *given != '\0' ? std::stoul(given) : std::random_device()();
    seedTrace = "QUILLHOUR_SEED=" + std::to_string(seed);
    return std::mt19937(seed);
}

int Pick(std::mt19937 &random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

long SecondsOf(const DrawnHours &hours)
{
    return hours.Sign * (hours.Hours * 3600L + hours.Minutes * 60L + hours.Seconds);
}

DrawnRule DrawRule(std::mt19937 &random)
{
    DrawnRule rule;
    rule.Standard = NameFrom(random);
    rule.StandardOffset = HoursFrom(random, 24);
    rule.Daylight = Pick(random, 0, 2) > 0;
    if (!rule.Daylight)
        return rule;
    rule.DaylightName = NameFrom(random);
    rule.DaylightOffsetWritten = Pick(random, 0, 1) == 0;
    const long ahead = SecondsOf(rule.StandardOffset) - 3600; // the default, written out
    if (rule.DaylightOffsetWritten)
        rule.DaylightOffset = Pick(random, 0, 3) == 0 && std::labs(ahead) < 25 * 3600
                                  ? HoursOf(ahead, random)
                                  : HoursFrom(random, 24);
    rule.Dated = Pick(random, 0, 4) > 0;
    if (!rule.Dated)
        return rule;
    // The United States' dates, which are those of a rule without dates,
    // sometimes written out.
    const bool unitedStates = Pick(random, 0, 5) == 0;
    rule.Start = unitedStates ? UnitedStates(3, 2) : DateFrom(random);
    rule.End = unitedStates ? UnitedStates(11, 1) : DateFrom(random);
    return rule;
}

std::string TextOf(const DrawnRule &rule)
{
    std::string text = rule.Standard;
    Append(text, TextOf(rule.StandardOffset));
    if (!rule.Daylight)
        return text;
    Append(text, rule.DaylightName);
    if (rule.DaylightOffsetWritten)
        Append(text, TextOf(rule.DaylightOffset));
    if (rule.Dated)
        Append(text, ",", TextOf(rule.Start), ",", TextOf(rule.End));
    return text;
}

std::string BareName(const std::string &written)
{
    return written.starts_with('<') ? written.substr(1, written.size() - 2) : written;
}

long StandardEast(const DrawnRule &rule)
{
    return -SecondsOf(rule.StandardOffset); // a POSIX offset counts west
}

long DaylightEast(const DrawnRule &rule)
{
    return rule.DaylightOffsetWritten ? -SecondsOf(rule.DaylightOffset) : StandardEast(rule) + 3600;
}

long OffsetByCalendar(const DrawnRule &rule, std::time_t when)
{
    const long standard = StandardEast(rule);
    if (!rule.Daylight)
        return standard;
    const long daylight = DaylightEast(rule);
    const DrawnDate first = rule.Dated ? rule.Start : UnitedStates(3, 2);
    const DrawnDate last = rule.Dated ? rule.End : UnitedStates(11, 1);
    const sys_seconds at{seconds{when}};
    const int y = static_cast<int>(year_month_day{floor<days>(at)}.year());
    for (int each = y + 1; each >= y - 400; --each) {
        const sys_seconds start = ChangeAt(first, each, standard);
        const sys_seconds end = ChangeAt(last, each, daylight);
        const seconds length =
            sys_days{year{each + 1} / January / 1} - sys_days{year{each} / January / 1};
        // The year's changes, latest first, as (instant, offset after it).
        if (end < start) {
            if (start <= at)
                return daylight;
            if (end <= at)
                return standard;
        } else if (start < end && end - start < length) {
            if (end <= at)
                return standard;
            if (start <= at)
                return daylight;
        }
    }
    return daylight;
}
