// POSIX rules for the tests, and the long way to the offset that one gives.
// SPDX-License-Identifier: MIT
#include "rules.h"

#include <chrono>
#include <cstdlib>

namespace {

using namespace std::chrono;

int Pick(std::mt19937 &random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

// Appends each text to text. (GCC 12 warns, wrongly, of a text put in
// front of a std::string that is about to go.)
template <class... Texts> std::string &Append(std::string &text, const Texts &...texts)
{
    (text.append(texts), ...);
    return text;
}

std::string NameFrom(std::mt19937 &random)
{
    std::string name;
    if (Pick(random, 0, 3) == 0)
        return Append(name, "<", Pick(random, 0, 1) == 0 ? "+" : "-",
                      std::to_string(Pick(random, 10, 99)), ">");
    name += 'Q';
    for (int i = Pick(random, 2, 4); i > 0; --i)
        name += static_cast<char>('A' + Pick(random, 0, 25));
    return name;
}

// [+-]hh[:mm[:ss]] with hh up to most.
std::string HoursFrom(std::mt19937 &random, int most)
{
    const int sign = Pick(random, 0, 2);
    std::string text = sign == 0 ? "-" : sign == 1 ? "+" : "";
    Append(text, std::to_string(Pick(random, 0, most)));
    if (Pick(random, 0, 1) == 0) {
        Append(text, ":", std::to_string(Pick(random, 0, 59)));
        if (Pick(random, 0, 3) == 0)
            Append(text, ":", std::to_string(Pick(random, 0, 59)));
    }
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
// fall into another year, and maybe its time.
std::string DateFrom(std::mt19937 &random)
{
    std::string text;
    switch (Pick(random, 0, 2)) {
    case 0:
        Append(text, "J", std::to_string(NearEndsFrom(random, 1, 365)));
        break;
    case 1:
        Append(text, std::to_string(NearEndsFrom(random, 0, 365)));
        break;
    default:
        const int month =
            Pick(random, 0, 1) == 0 ? Pick(random, 1, 12) : 1 + 11 * Pick(random, 0, 1);
        Append(text, "M", std::to_string(month), ".", std::to_string(Pick(random, 1, 5)), ".",
               std::to_string(Pick(random, 0, 6)));
    }
    if (Pick(random, 0, 2) > 0)
        Append(text, "/", HoursFrom(random, Pick(random, 0, 1) == 0 ? 24 : 167));
    return text;
}

// The day of a change in year: Jn is the n'th day of a common year on the
// calendar, whatever year it is.
sys_days DayOf(const RuleChange &change, int y)
{
    const year in{y};
    if (change.Kind == JulianDay) {
        const year_month_day common{sys_days{year{2001} / January / 1} + days{change.Day - 1}};
        return sys_days{in / common.month() / common.day()};
    }
    if (change.Kind == DayOfYear)
        return sys_days{in / January / 1} + days{change.Day};
    const month m{static_cast<unsigned>(change.Month)};
    const weekday d{static_cast<unsigned>(change.Day)};
    if (change.Week == 5)
        return sys_days{in / m / weekday_last{d}};
    return sys_days{in / m / weekday_indexed{d, static_cast<unsigned>(change.Week)}};
}

sys_seconds ChangeAt(const RuleChange &change, int y, long offset)
{
    return sys_seconds{DayOf(change, y)} + seconds{change.Time} - seconds{offset};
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

std::string RuleFrom(std::mt19937 &random)
{
    std::string rule = NameFrom(random);
    Append(rule, HoursFrom(random, 24));
    if (Pick(random, 0, 2) > 0) {
        Append(rule, NameFrom(random));
        if (Pick(random, 0, 1) == 0)
            Append(rule, HoursFrom(random, 24));
        if (Pick(random, 0, 4) > 0)
            Append(rule, ",", DateFrom(random), ",", DateFrom(random));
    }
    return rule;
}

long OffsetByCalendar(const RuleReading &rule, std::time_t when)
{
    const sys_seconds at{seconds{when}};
    const int y = static_cast<int>(year_month_day{floor<days>(at)}.year());
    const long standard = rule.Zones[0].Offset;
    const long daylight = rule.Zones[1].Offset;
    for (int each = y + 1; each >= y - 400; --each) {
        sys_seconds start = ChangeAt(rule.Changes[0], each, standard);
        sys_seconds end = ChangeAt(rule.Changes[1], each, daylight);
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
