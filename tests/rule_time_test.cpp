// The time that a POSIX rule gives, as the program applies it: worked out
// by hand, rules without dates among them, with the instant of the change
// that put it in force and the days before a year that it counts by; at
// every quarter hour of two years for daylight saving all year; and
// against the calendar taken the long way for rules drawn at random.
// SPDX-License-Identifier: MIT
#include "rule.h"
#include "rules.h"
#include "sheets.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ctime>
#include <random>
#include <string>

namespace {

// The local time that a rule gives, worked out by hand from the rule, one
// line of reasoning a row: changes that cross into another year, rules
// without dates east and west of Greenwich, each change at its very
// second, the second before it and the minutes around it.
TEST(RuleTime, GivesTheTimeWorkedOutByHand)
{
    const struct {
        const char *Tz;
        const char *Utc;
        const char *Shown; // HH:MM
        const char *Why;
    } rows[] = {
        {"EST5EDT,0/0,J365/25", "2024-01-01 00:30:30", "20:30",
         "all year EDT: 2024's start, 00:00 EST on 1 January, is 2023's end, 25:00 EDT on 31 "
         "December"},
        {"XXX3EDT4,0/0,J365/23", "2025-01-01 02:00:00", "22:00",
         "RFC 9636's all-year form where daylight saving is behind: EDT, -04, all year"},
        {"AAA-3BBB,0,9", "2023-12-31 23:30:30", "03:30",
         "2024's start, 02:00 AAA (+03) on 1 January, is 23:00 UTC on 31 December 2023"},
        {"AAA-3BBB,0,9", "1971-12-31 23:30:30", "03:30",
         "and 1972's at 23:00 UTC on 31 December 1971, in the second year of the cycle of 400 "
         "from 1970"},
        {"Uml-0qNro,M3.1.6,60/47:15", "2035-03-01 06:02:30", "07:02",
         "2034's start, Saturday 4 March, came after its end, 3 March 22:15 UTC: qNro until "
         "2035's end on 3 March"},
        {"EST5EDT,M3.2.0/24,M11.1.0/-2", "2026-03-09 04:59:30", "23:59",
         "the start, 24:00 EST on Sunday 8 March, is 05:00 UTC on the 9th"},
        {"EST5EDT,M3.2.0/24,M11.1.0/-2", "2026-03-09 04:59:59", "23:59", "its second before"},
        {"EST5EDT,M3.2.0/24,M11.1.0/-2", "2026-03-09 05:00:00", "01:00", "EDT from its second"},
        {"EST5EDT,M3.2.0/24,M11.1.0/-2", "2026-03-09 05:00:30", "01:00", "and on"},
        {"EST5EDT,M3.2.0/24,M11.1.0/-2", "2026-11-01 01:59:30", "21:59",
         "the end, -2:00 EDT on Sunday 1 November, is 02:00 UTC that day"},
        {"EST5EDT,M3.2.0/24,M11.1.0/-2", "2026-11-01 01:59:59", "21:59", "its second before"},
        {"EST5EDT,M3.2.0/24,M11.1.0/-2", "2026-11-01 02:00:00", "21:00", "EST from its second"},
        {"EST5EDT,M3.2.0/24,M11.1.0/-2", "2026-11-01 02:00:30", "21:00", "and on"},
        {"QUT0QST,J60/0,J300/0", "2024-02-29 12:00:00", "12:00",
         "J60 is 1 March in a leap year too: 29 February is never counted"},
        {"QUT0QST,J60/0,J300/0", "2024-03-01 00:00:30", "01:00", "the start, 1 March 00:00"},
        {"QUT0QST,59/0,J300/0", "2024-02-29 00:00:30", "01:00",
         "day 59, counted from 0, is 29 February in a leap year"},
        {"QUT0QST,59/0,J300/0", "2023-02-28 12:00:00", "12:00", "and 1 March in a common year"},
        {"QUT0QST,59/0,J300/0", "2023-03-01 00:00:30", "01:00", "the start, 1 March 2023"},
        {"QUT0QST,J59/0,J300/0", "2024-02-28 00:00:30", "01:00",
         "J59 is 28 February in a leap year too"},
        {"QUT0QST,J60/0,J300/0", "2000-02-29 12:00:00", "12:00",
         "2000 is a leap year, as every 400th is: J60 is 1 March"},
        {"QUT0QST,J60/0,J300/0", "2100-03-01 00:00:30", "01:00",
         "2100 is none, as a 100th is not: J60, the 60th day, is 1 March"},
        {"QUT0QST,M2.5.4/0,M10.5.0", "2024-02-22 12:00:00", "12:00",
         "February 2024 has five Thursdays: week 5 is the 29th, not the 22nd"},
        {"QUT0QST,M2.5.4/0,M10.5.0", "2024-02-29 00:00:30", "01:00", "the start, 29 February"},
        {"QUT0QST,M2.5.4/0,M10.5.0", "2023-02-23 00:00:30", "01:00",
         "February 2023 has four: the last, the 23rd"},
        {"QUT0QST,M2.1.4/0,M10.5.0", "2024-02-01 00:00:30", "01:00",
         "1 February 2024 is a Thursday, the month's first: the leap day comes after it"},
        {"QUT0QST,M2.5.3/0,M10.5.0", "2023-02-22 00:00:30", "01:00",
         "February 2023 starts on a Wednesday, so a fifth would be 1 March: week 5 is the 22nd"},
        {"QUT0QST,M1.5.2/0,M10.5.0", "2023-01-31 00:00:30", "01:00",
         "January 2023 has five Tuesdays, the last on its last day"},
        {"QUT0QST,M3.5.0/1,M12.5.6/0", "2026-12-25 22:59:30", "23:59",
         "QST until the last Saturday of December 2026, the 26th, at 00:00 QST"},
        {"QUT0QST,M3.5.0/1,M12.5.6/0", "2026-12-25 23:00:30", "23:00",
         "which is 23:00 UTC on the 25th: QUT from then"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", "2025-12-31 13:30:00", "00:30",
         "the southern summer across the new year: AEDT, +11"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", "2026-04-04 15:59:30", "02:59",
         "the end, 03:00 AEDT on Sunday 5 April, is 16:00 UTC on the 4th"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", "2026-04-04 16:00:30", "02:00", "and AEST from then"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", "2026-07-01 00:00:00", "10:00", "the southern winter"},
        {"LHST-10:30LHDT-11,M10.1.0,M4.1.0", "2026-01-15 00:00:00", "11:00",
         "half an hour of daylight saving: +11 in summer"},
        {"LHST-10:30LHDT-11,M10.1.0,M4.1.0", "2026-07-15 00:00:00", "10:30", "+10:30 in winter"},
        {"EST5EDT,0/0,J365/25", "2024-02-29 12:00:00", "08:00", "all year EDT, on a leap day"},
        {"EST5EDT,0/0,J365/25", "2024-12-31 23:30:00", "19:30", "all year EDT, at the year's end"},
        {"EST5EDT,0/0,J365/25", "2025-01-01 04:59:30", "00:59",
         "all year EDT, just before 2025's start, where glibc shows 23:59 EST"},
        {"EST5EDT,0/0,J365/25", "2025-01-01 05:00:30", "01:00", "and just after it"},
        {"EST5EDT,0/0,J365/24:59:59", "2025-01-01 04:59:58", "00:59",
         "daylight saving a second short of the leap year 2024, until 04:59:59 UTC"},
        {"EST5EDT,0/0,J365/24:59:59", "2025-01-01 04:59:59", "23:59", "and EST for that second"},
        {"EST5EDT,0/0,J365/1", "2024-07-01 12:00:00", "08:00",
         "daylight saving from 1 January to 31 December 01:00 is a day short of a leap year: "
         "2024 has its changes"},
        {"QUT0QST,M1.1.5/0,365/150", "2000-07-01 12:00:00", "13:00",
         "a year's first Friday to 150 hours after its day 365 is less than a year only in a leap "
         "year whose first Friday is the 7th, one that starts on a Saturday: 2000's changes"},
        {"QUT0QST,M1.1.5/0,365/150", "2026-07-01 12:00:00", "12:00",
         "the years from 2001 make none, and keep 2000's end, 6 January 2001 at 05:00 UTC"},
        {"QUT0QST,M1.1.5/0,365/150", "2028-07-01 12:00:00", "13:00", "until 2028, the next"},
        {"QUT0QST,M1.1.5/0,365/150", "2123-07-01 12:00:00", "12:00",
         "2100 is no leap year: after 2084 the next is 2124, and 2084's end stands for 39 years"},
        // The same from the first of each other day of the week: each rule
        // changes only in the leap years that start on the day after it,
        // one of them from 2000 to 2027, and keeps that one's end in 2026.
        {"QUT0QST,M1.1.0/0,365/150", "2026-07-01 12:00:00", "12:00", "a Monday, 2024's"},
        {"QUT0QST,M1.1.1/0,365/150", "2026-07-01 12:00:00", "12:00", "a Tuesday, 2008's"},
        {"QUT0QST,M1.1.2/0,365/150", "2026-07-01 12:00:00", "12:00", "a Wednesday, 2020's"},
        {"QUT0QST,M1.1.3/0,365/150", "2026-07-01 12:00:00", "12:00", "a Thursday, 2004's"},
        {"QUT0QST,M1.1.4/0,365/150", "2026-07-01 12:00:00", "12:00", "a Friday, 2016's"},
        {"QUT0QST,M1.1.6/0,365/150", "2026-07-01 12:00:00", "12:00", "a Sunday, 2012's"},
        {"QHT5QDT4,J1/0,J365/24", "2025-01-01 03:30:00", "23:30",
         "2024's end, 24:00 QDT on 31 December, is 04:00 UTC on 1 January 2025"},
        {"QHT5QDT4,J1/0,J365/24", "2025-01-01 04:30:00", "23:30",
         "QHT from then, an hour before 2025's start at 05:00 UTC"},
        {"<QHT>5<+QDT4>4,J1/0,J365/24", "2025-01-01 05:30:00", "01:30", "and +QDT after it"},
        {"QHT5QDT,0,365", "2026-01-01 05:30:00", "01:30",
         "day 365 of the common year 2025 is 1 January 2026: the end, 02:00 QDT, is 06:00 UTC"},
        {"QHT5QDT,0,365", "2026-01-01 06:30:00", "01:30", "QHT from then"},
        {"EST5EDT,M3.2.0,M11.1.0", "2038-07-01 12:00:00", "08:00", "a summer past 2038"},
        {"EST5EDT,M3.2.0,M11.1.0", "2106-02-07 06:28:16", "01:28",
         "a winter past 2106, 2^32 seconds on"},
        {"EST5EDT,M3.2.0,M11.1.0", "2106-07-01 12:00:00", "08:00", "a summer past 2106"},
        {"EST5EDT,M3.2.0,M11.1.0", "29999-07-01 12:00:00", "08:00", "a summer far ahead"},
        {"EST5EDT,0/0,J365/25", "29999-01-01 00:30:00", "20:30", "all year EDT, far ahead"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", "1901-01-01 00:00:00", "11:00",
         "a southern summer before 1970, and before a 32-bit clock's first second"},
        {"CET-1CEST", "2026-03-08 00:59:30", "01:59",
         "no dates: the United States' start, 02:00 CET on Sunday 8 March, is 01:00 UTC"},
        {"CET-1CEST", "2026-03-08 01:30:00", "03:30",
         "CEST from then; glibc waits until 13:00 UTC, New York's 02:00 EST"},
        {"CET-1CEST", "2026-03-08 12:30:00", "14:30", "CEST, where glibc shows 13:30 CET"},
        {"CET-1CEST", "2026-10-31 23:59:30", "01:59",
         "the end, 02:00 CEST on Sunday 1 November, is 00:00 UTC"},
        {"CET-1CEST", "2026-11-01 00:00:30", "01:00", "CET from then"},
        {"CET-1CEST", "2040-07-01 12:00:00", "14:00", "a summer past 2037"},
        {"QHT5QDT", "2026-03-08 06:59:30", "01:59",
         "west of Greenwich too: the start, 02:00 QHT, is 07:00 UTC"},
        {"QHT5QDT", "2026-03-08 06:59:59", "01:59", "its second before"},
        {"QHT5QDT", "2026-03-08 07:00:00", "03:00", "QDT from its second"},
        {"QHT5QDT", "2026-03-08 07:00:30", "03:00", "and on"},
        {"QHT5QDT", "2026-11-01 05:59:30", "01:59", "the end, 02:00 QDT, is 06:00 UTC"},
        {"QHT5QDT", "2026-11-01 05:59:59", "01:59", "its second before"},
        {"QHT5QDT", "2026-11-01 06:00:00", "01:00", "QHT from its second"},
        {"QHT5QDT", "2026-11-01 06:00:30", "01:00", "and on"},
        {"<-03>3<-02>", "2026-03-08 04:59:30", "01:59",
         "the start, 02:00 -03, is 05:00 UTC; a daylight-saving offset an hour ahead"},
        {"<-03>3<-02>", "2026-03-08 05:00:30", "03:00", "-02 from then"},
        {"NZST-12NZDT", "2026-07-01 00:00:00", "13:00",
         "the United States' dates south of the equator too: daylight saving in July"},
        {"NZST-12NZDT", "2026-01-15 00:00:00", "12:00", "and standard time in January"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string("TZ=") + row.Tz + " at " + row.Utc + " UTC: " + row.Why);
        EXPECT_EQ(LocalTimeUnder(row.Tz, Utc(row.Utc)), row.Shown);
    }
}

// The first Sunday of each month: the first day of a month that starts on
// a Sunday, the 7th of one that starts on a Monday; and the last Sunday of
// December where a fifth would fall into the next year, and where the
// fifth is the 31st.
TEST(RuleTime, FindsTheFirstSundayOfEachMonth)
{
    const struct {
        int Month;
        const char *StartsOnSunday; // the first second of the month, and 30 more
        const char *StartsOnMonday; // the last half minute of its 6th day
    } months[] = {
        {1, "2023-01-01 00:00:30", "2024-01-06 23:59:30"},
        {2, "2026-02-01 00:00:30", "2021-02-06 23:59:30"},
        {3, "2026-03-01 00:00:30", "2021-03-06 23:59:30"},
        {3, "2020-03-01 00:00:30", "2004-03-06 23:59:30"}, // in leap years
        {4, "2029-04-01 00:00:30", "2024-04-06 23:59:30"},
        {5, "2022-05-01 00:00:30", "2023-05-06 23:59:30"},
        {6, "2025-06-01 00:00:30", "2026-06-06 23:59:30"},
        {7, "2029-07-01 00:00:30", "2024-07-06 23:59:30"},
        {8, "2021-08-01 00:00:30", "2022-08-06 23:59:30"},
        {9, "2024-09-01 00:00:30", "2025-09-06 23:59:30"},
        {10, "2023-10-01 00:00:30", "2029-10-06 23:59:30"},
        {11, "2026-11-01 00:00:30", "2021-11-06 23:59:30"},
        {12, "2024-12-01 00:00:30", "2025-12-06 23:59:30"},
    };
    for (const auto &m : months) {
        const std::string tz = "QUT0QST,M" + std::to_string(m.Month) + ".1.0/0,J365/23";
        SCOPED_TRACE("TZ=" + tz);
        EXPECT_EQ(LocalTimeUnder(tz, Utc(m.StartsOnSunday)), "01:00") << m.StartsOnSunday;
        EXPECT_EQ(LocalTimeUnder(tz, Utc(m.StartsOnMonday)), "23:59") << m.StartsOnMonday;
    }
    // December 2022's Sundays are the 4th to the 25th; 2023's the 3rd to
    // the 31st.
    EXPECT_EQ(LocalTimeUnder("QUT0QST,M12.5.0/0,J365/23", Utc("2022-12-25 00:00:30")), "01:00");
    EXPECT_EQ(LocalTimeUnder("QUT0QST,M12.5.0/0,J365/23", Utc("2023-12-30 23:59:30")), "23:59");
    EXPECT_EQ(LocalTimeUnder("QUT0QST,M12.5.0/0,J365/23", Utc("2023-12-31 00:00:30")), "01:00");
}

// The change that put a whole rule's time in force, as an instant: the
// change itself at its very second, the one before it at the second
// before; none for a rule without daylight saving, nor for daylight
// saving all year, in any cycle of 400 years; and at the ends of the
// 64-bit range, the change where it fits, none where it does not.
TEST(RuleTime, GivesTheInstantOfTheChangeInForce)
{
    const struct {
        const char *Tz;
        std::int64_t When;
        long Offset;
        std::int64_t Since;
    } rows[] = {
        {"EST5EDT,M3.2.0,M11.1.0", Utc("2026-07-01 12:00:00"), -4 * 3600,
         Utc("2026-03-08 07:00:00")},
        {"EST5EDT,M3.2.0,M11.1.0", Utc("2026-03-08 07:00:00"), -4 * 3600,
         Utc("2026-03-08 07:00:00")},
        {"EST5EDT,M3.2.0,M11.1.0", Utc("2026-03-08 06:59:59"), -5 * 3600,
         Utc("2025-11-02 06:00:00")},
        {"EST5EDT,M3.2.0,M11.1.0", Utc("2400-07-01 12:00:00"), -4 * 3600,
         Utc("2400-03-12 07:00:00")},
        {"EST5EDT,M3.2.0,M11.1.0", Utc("1901-07-01 12:00:00"), -4 * 3600,
         Utc("1901-03-10 07:00:00")},
        {"EST5", Utc("2400-07-01 12:00:00"), -5 * 3600, NoChange},
        {"EST5EDT,0/0,J365/25", Utc("2026-07-01 12:00:00"), -4 * 3600, NoChange},
        {"EST5EDT,0/0,J365/25", Utc("2400-07-01 12:00:00"), -4 * 3600, NoChange},
        {"EST5EDT,0/0,J365/25", Utc("1901-07-01 12:00:00"), -4 * 3600, NoChange},
        // the ends of the cycle of 400 years that starts in 1970, where
        // each year's daylight saving starts at 23:00 UTC the day before
        {"AAA-3BBB,0,9", Utc("1970-01-01 00:00:00"), 4 * 3600, Utc("1969-12-31 23:00:00")},
        {"AAA-3BBB,0,9", Utc("1969-12-31 23:59:59"), 4 * 3600, Utc("1969-12-31 23:00:00")},
        {"AAA-3BBB,0,9", Utc("1969-12-31 22:59:59"), 3 * 3600, Utc("1969-01-09 22:00:00")},
        {"AAA-3BBB,0,9", Utc("2369-12-31 23:59:59"), 4 * 3600, Utc("2369-12-31 23:00:00")},
        {"AAA-3BBB,0,9", Utc("2370-01-01 00:00:00"), 4 * 3600, Utc("2369-12-31 23:00:00")},
        {"AAA-3BBB,0,9", Utc("2369-12-31 22:59:59"), 3 * 3600, Utc("2369-01-09 22:00:00")},
        // 1 March 2026 is the first Sunday of March: 2026 makes no change,
        // and 2025's end stands
        {"QUT0QST,J60/0,M3.1.0/1", Utc("2026-07-01 12:00:00"), 0, Utc("2025-03-02 00:00:00")},
        // the last instant falls where 4 December 2196 falls in its cycle
        // of 400 years: standard time since the change that stands for 6
        // November 2196 06:00 there
        {"EST5EDT,M3.2.0,M11.1.0", INT64_MAX, -5 * 3600, 9223372036852322400},
        {"EST5EDT,M3.2.0,M11.1.0", INT64_MIN, -5 * 3600, NoChange},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string("TZ=") + row.Tz + " at " + std::to_string(row.When));
        const RuleReading rule = ReadRule(row.Tz);
        ASSERT_EQ(rule.Stop, nullptr);
        const RuleTime time = RuleTimeAt(rule, row.When);
        EXPECT_EQ(time.Offset, row.Offset);
        EXPECT_EQ(time.Since, row.Since);
    }
}

// The days from 1 January 1970 to 1 January of a year, in the Gregorian
// calendar taken back before its start: across leap years of 4, 100 and
// 400 years, on both sides of 1970 and of the year 0, and at the ends of
// the years that the clock shows.
TEST(RuleTime, CountsTheDaysBeforeAYear)
{
    const struct {
        std::int64_t Year;
        std::int64_t Days;
    } rows[] = {
        {1970, 0},
        {1971, 365},
        {1973, 1096},
        {1969, -365},
        {1968, -731},
        {2000, 10957},
        {2001, 11323},
        {2100, 47482},
        {2101, 47847},
        {2370, 146097},
        {1570, -146097},
        {1, -719162},
        {0, -719528},
        {-1, -719893},
        {-3, -720623},
        {-4, -720989},
        {-99, -755687},
        {-100, -756052},
        {-101, -756417},
        {-399, -865259},
        {-400, -865625},
        {-401, -865990},
        {INT_MIN + 1900LL, -784352321872},
        {INT_MAX + 1901LL, 784352270737},
    };
    for (const auto &row : rows)
        EXPECT_EQ(DaysBeforeYear(row.Year), row.Days) << "the year " << row.Year;
}

// Daylight saving all year is daylight saving at every instant of a common
// year and of a leap year, and of the turns of the years around them, with
// no change that put it in force; and the clock shows it so at each
// quarter hour of the turns of those years, around 05:00 UTC, where each
// year's start would meet the end of the year before.
TEST(RuleTime, AllYearIsDaylightSavingAtEveryInstant)
{
    const char *const tz = "EST5EDT,0/0,J365/25";
    const RuleReading rule = ReadRule(tz);
    ASSERT_EQ(rule.Stop, nullptr);
    const std::time_t end = Utc("2026-01-01 00:00:00");
    for (std::time_t when = Utc("2024-01-01 00:00:00") - 3600; when <= end; when += 900) {
        const RuleTime time = RuleTimeAt(rule, when);
        ASSERT_EQ(time.Offset, -4 * 3600) << "at " << when;
        ASSERT_EQ(time.Since, NoChange) << "at " << when;
    }
    for (const char *turn : {"2024-01-01 00:00:00", "2025-01-01 00:00:00", "2026-01-01 00:00:00"}) {
        for (std::time_t when = Utc(turn); when <= Utc(turn) + 10 * 3600; when += 900) {
            std::string edt = HourMinute(when, -4 * 3600);
            edt.pop_back();
            ASSERT_EQ(LocalTimeUnder(tz, when), edt) << "at " << when;
        }
    }
}

// Rules drawn at random as fields and written out, at instants near the
// turn of a year and anywhere in one, from before 1900 to far ahead, in
// the first years of a cycle of 400 and around the years of a hundred
// often; and at each change of four years from there and the second
// before it. The reader takes every such text whole, with the names and
// offsets drawn; the offset is the one that the calendar of <chrono>,
// taken the long way from the drawn fields, gives, and so is the instant
// of the change that put it in force, which came at or before the instant
// and gives the same there. The seed is printed on failure;
// QUILLHOUR_SEED sets it.
TEST(RuleTime, AgreesWithTheCalendarForRulesMadeAtRandom)
{
    std::string seed;
    std::mt19937 random = SeededRandom(seed);
    SCOPED_TRACE(seed);
    const auto pick = [&](long long low, long long high) {
        return std::uniform_int_distribution<long long>(low, high)(random);
    };
    for (int rules = 0; rules < 3000; ++rules) {
        const DrawnRule drawn = DrawRule(random);
        const std::string text = TextOf(drawn);
        SCOPED_TRACE("TZ=" + text);
        const RuleReading rule = ReadRule(text.c_str());
        ASSERT_EQ(rule.Stop, nullptr);
        ASSERT_EQ(rule.ZoneCount, drawn.Daylight ? 2 : 1);
        EXPECT_EQ(std::string(rule.Zones[0].Name, rule.Zones[0].Length), BareName(drawn.Standard));
        EXPECT_EQ(rule.Zones[0].Offset, StandardEast(drawn));
        if (drawn.Daylight) {
            EXPECT_EQ(std::string(rule.Zones[1].Name, rule.Zones[1].Length),
                      BareName(drawn.DaylightName));
            EXPECT_EQ(rule.Zones[1].Offset, DaylightEast(drawn));
        }
        // The year: any from -30000 to 30000, or from 1890 to 2500; or one
        // of the first 31 of a cycle of 400 years as the program counts
        // them from 1970, which 2000 ends; or a year of a hundred, where
        // the leap years of 100 and 400 fall, or one beside it.
        long long year = pick(1890, 2500);
        switch (pick(0, 5)) {
        case 0:
            year = pick(-30000, 30000);
            break;
        case 1:
            year = 1970 + 400 * pick(-79, 70) + pick(0, 30);
            break;
        case 2:
            year = 1900 + 100 * pick(0, 3) + 400 * pick(-79, 70) + pick(-1, 1);
            break;
        }
        const std::time_t newYear = Utc((std::to_string(year) + "-01-01 00:00:00").c_str());
        const long long day = 86400;
        for (const std::time_t when : {newYear + pick(-12 * day, 12 * day),
                                       newYear + pick(0, 365 * day), newYear + pick(-60, 60)}) {
            SCOPED_TRACE("at " + std::to_string(when));
            const CalendarTime expected = TimeByCalendar(drawn, when);
            const RuleTime time = RuleTimeAt(rule, when);
            ASSERT_EQ(time.Offset, expected.Offset);
            ASSERT_EQ(time.Since, expected.Since.value_or(NoChange));
            if (time.Since == NoChange)
                continue;
            ASSERT_LE(time.Since, when);
            ASSERT_EQ(OffsetByCalendar(drawn, time.Since), time.Offset) << "at " << time.Since;
            ASSERT_EQ(RuleTimeAt(rule, time.Since).Since, time.Since) << "at " << time.Since;
            // The second before the change, which the change before it decides.
            const std::time_t before = time.Since - 1;
            const CalendarTime earlier = TimeByCalendar(drawn, before);
            const RuleTime then = RuleTimeAt(rule, before);
            ASSERT_EQ(then.Offset, earlier.Offset) << "at " << before;
            ASSERT_EQ(then.Since, earlier.Since.value_or(NoChange)) << "at " << before;
        }
        // Each change of the year and of the three after it, a leap year
        // among them, at its very second and the second before.
        for (long long y = year; y < year + 4; ++y) {
            for (const CalendarChange &change : ChangesByCalendar(drawn, static_cast<int>(y))) {
                for (const std::time_t when : {change.At, change.At - 1}) {
                    const CalendarTime expected = TimeByCalendar(drawn, when);
                    const RuleTime time = RuleTimeAt(rule, when);
                    ASSERT_EQ(time.Offset, expected.Offset) << "at " << when;
                    ASSERT_EQ(time.Since, expected.Since.value_or(NoChange)) << "at " << when;
                }
            }
        }
    }
}

} // namespace
