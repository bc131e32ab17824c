// POSIX rules drawn as fields, their text, and the long way to the offset
// that one gives.
// SPDX-License-Identifier: MIT
#include "rules.h"

#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

using namespace std::chrono;

// Appends each text to text. (GCC 12 warns, wrongly, of a text put in
// front of a std::string that is about to go.)
template <class... Texts> std::string &Append(std::string &text, const Texts &...texts)
{
    (text.append(texts), ...);
    return text;
}

// A letter of either case, half the time one at an end of its run.
char LetterFrom(std::mt19937 &random)
{
    if (Pick(random, 0, 1) == 0)
        return "azAZ"[Pick(random, 0, 3)];
    const int letter = Pick(random, 0, 51);
    return static_cast<char>(letter < 26 ? 'a' + letter : 'A' + letter - 26);
}

// What a name in angle brackets holds besides letters: a digit, often an
// end of their run, or a sign.
char DigitOrSignFrom(std::mt19937 &random)
{
    switch (Pick(random, 0, 3)) {
    case 0:
        return "09"[Pick(random, 0, 1)];
    case 1:
        return "+-"[Pick(random, 0, 1)];
    default:
        return static_cast<char>('0' + Pick(random, 0, 9));
    }
}

// A name of three to five letters, 'Q' and then letters of either case
// (no zone file's name starts so), or one in angle brackets: a sign and
// two digits, as the tz database writes them, or three to five letters,
// digits and signs.
std::string NameFrom(std::mt19937 &random)
{
    if (Pick(random, 0, 3) > 0) {
        std::string name = "Q";
        for (int i = Pick(random, 2, 4); i > 0; --i)
            name += LetterFrom(random);
        return name;
    }
    std::string name = "<";
    if (Pick(random, 0, 1) == 0)
        return Append(name, Pick(random, 0, 1) == 0 ? "+" : "-",
                      std::to_string(Pick(random, 10, 99)), ">");
    for (int i = Pick(random, 3, 5); i > 0; --i)
        name += Pick(random, 0, 1) == 0 ? DigitOrSignFrom(random) : LetterFrom(random);
    return name + ">";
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

// A number from low to high, one of the two a fifth of the time.
int EndOrAnyFrom(std::mt19937 &random, int low, int high)
{
    if (Pick(random, 0, 4) == 0)
        return Pick(random, 0, 1) == 0 ? low : high;
    return Pick(random, low, high);
}

// [+-]hh[:mm[:ss]] with hh up to most, each part often at an end of its
// range.
DrawnHours HoursFrom(std::mt19937 &random, int most)
{
    DrawnHours hours;
    const int sign = Pick(random, 0, 2);
    hours.Sign = sign == 0 ? -1 : 1;
    hours.PlusWritten = sign == 1;
    hours.Hours = EndOrAnyFrom(random, 0, most);
    hours.Parts = Pick(random, 1, 3);
    if (hours.Parts >= 2)
        hours.Minutes = EndOrAnyFrom(random, 0, 59);
    if (hours.Parts == 3)
        hours.Seconds = EndOrAnyFrom(random, 0, 59);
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

// A day of the year from first to last: near one of the two ends, or
// near the end of February, where a leap day falls, often.
int NearEndsFrom(std::mt19937 &random, int first, int last)
{
    switch (Pick(random, 0, 4)) {
    case 0:
        return Pick(random, first, first + 7);
    case 1:
        return Pick(random, last - 7, last);
    case 2:
        return Pick(random, 56, 62);
    default:
        return Pick(random, first, last);
    }
}

// A date of change, often near the ends of the year, where a change can
// fall into another year, or near a leap day: in January, February, March
// or December half the time for a day of a month. And maybe its time,
// sometimes the default 2:00 written out.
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
        constexpr int AroundFebruary[] = {1, 2, 3, 12};
        date.Month =
            Pick(random, 0, 1) == 0 ? Pick(random, 1, 12) : AroundFebruary[Pick(random, 0, 3)];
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

// A time of change of that many seconds, which must be within 167 hours.
DrawnDate WithTime(DrawnDate date, long time, std::mt19937 &random)
{
    date.TimeWritten = true;
    date.Time = HoursOf(time, random);
    return date;
}

// Dates of change tied to each other, where a year's changes stop: the
// start on 1 January and the end a year later give or take a second or a
// day, by J365, which is 31 December in every year, or by 365, which is 1
// January of the next in a common year; or the start on the first of a
// month and the end on the first of a day of the week in it, or the other
// way round, so that the two fall at one instant in the years where the
// month starts on that day. Daylight saving of a year or more, or none,
// keeps what the year before left; all year where every year is so.
void TiedDates(DrawnRule &rule, std::mt19937 &random)
{
    // The start's time, and the end's that falls at the same instant on
    // the same day; with offsets within 25 hours, each time stays within
    // 167 hours.
    const long time = Pick(random, -100 * 3600, 40 * 3600);
    const long meet = time + DaylightEast(rule) - StandardEast(rule);
    if (Pick(random, 0, 1) == 0) {
        constexpr int Apart[] = {-86400, -1, 0, 1, 86399, 86400};
        const DrawnDate start{.Kind = 'n', .Day = 0};
        const DrawnDate end{.Kind = Pick(random, 0, 1) == 0 ? 'J' : 'n', .Day = 365};
        rule.Start = WithTime(start, time, random);
        rule.End = WithTime(end, meet + 86400 + Apart[Pick(random, 0, 5)], random);
        return;
    }
    const int month = Pick(random, 1, 12);
    const days before = sys_days{year{2001} / month / 1} - sys_days{year{2001} / January / 1};
    const DrawnDate first{.Kind = 'J', .Day = static_cast<int>(before.count()) + 1};
    const DrawnDate weekday{.Kind = 'M', .Day = Pick(random, 0, 6), .Week = 1, .Month = month};
    const bool firstStarts = Pick(random, 0, 1) == 0;
    rule.Start = WithTime(firstStarts ? first : weekday, time, random);
    rule.End = WithTime(firstStarts ? weekday : first, meet, random);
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
    switch (Pick(random, 0, 5)) {
    case 0:
        // The United States' dates, which are those of a rule without
        // dates, written out.
        rule.Start = UnitedStates(3, 2);
        rule.End = UnitedStates(11, 1);
        break;
    case 1:
        TiedDates(rule, random);
        break;
    default:
        rule.Start = DateFrom(random);
        rule.End = DateFrom(random);
    }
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
    return TimeByCalendar(rule, when).Offset;
}

CalendarTime TimeByCalendar(const DrawnRule &rule, std::time_t when)
{
    if (!rule.Daylight)
        return {StandardEast(rule), std::nullopt};
    const int y = static_cast<int>(year_month_day{floor<days>(sys_seconds{seconds{when}})}.year());
    for (int each = y + 1; each >= y - 400; --each) {
        const std::vector<CalendarChange> changes = ChangesByCalendar(rule, each);
        for (auto change = changes.rbegin(); change != changes.rend(); ++change)
            if (change->At <= when)
                return {change->Offset, change->At};
    }
    return {DaylightEast(rule), std::nullopt};
}

std::vector<CalendarChange> ChangesByCalendar(const DrawnRule &rule, int y)
{
    if (!rule.Daylight)
        return {};
    const long standard = StandardEast(rule);
    const long daylight = DaylightEast(rule);
    const DrawnDate first = rule.Dated ? rule.Start : UnitedStates(3, 2);
    const DrawnDate last = rule.Dated ? rule.End : UnitedStates(11, 1);
    const sys_seconds start = ChangeAt(first, y, standard);
    const sys_seconds end = ChangeAt(last, y, daylight);
    const seconds length = sys_days{year{y + 1} / January / 1} - sys_days{year{y} / January / 1};
    const auto at = [](sys_seconds change) {
        return change.time_since_epoch().count();
    };
    if (end < start)
        return {{at(end), standard}, {at(start), daylight}};
    if (start < end && end - start < length)
        return {{at(start), daylight}, {at(end), standard}};
    return {};
}
