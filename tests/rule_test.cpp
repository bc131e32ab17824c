// Which TZ texts are POSIX rules, on the real binary beside date(1): a
// whole rule gives the sheet of date's time; a text that begins as a rule
// and stops being one gives no sheet, and the line says where it stops;
// a rule whose zone the C library did not apply gives no sheet either.
// Each element of the grammar at its limits and one past them, and the
// texts that glibc reads only in part, which is where it differs from
// version to version.
// SPDX-License-Identifier: MIT
#include "child.h"
#include "rule.h"
#include "rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

namespace {

// The reason for a text that stops being a rule at stop.
std::string StopsAt(const std::string &tz, std::size_t stop)
{
    return "not a POSIX rule: " + (stop == tz.size() ? "nothing" : ShownZone(tz.substr(stop))) +
           " after " + ShownZone(tz.substr(0, stop));
}

const std::string NoSuchZone = "no such zone, nor a rule that the C library could apply";

struct Row {
    std::string Tz;
    std::string Reason;     // "": the sheet of date's time
    std::string Why{};      // where date shows a time and the program none
    bool SlimRules = false; // posixrules' table ends in 2006, and not in 2037
};

// The text up to where it stops being a rule, and what follows; the
// reason is built from the two.
Row Stops(const std::string &before, const std::string &after, const std::string &why)
{
    return {before + after, StopsAt(before + after, before.size()), why};
}

const std::string Trailing = "glibc ignores what follows a rule, and the C libraries differ "
                             "on what they keep of one that a byte spoils";
const std::string Clamped = "glibc takes the nearest value in range; the text names no zone "
                            "that POSIX knows";
const std::string OutOfRange = "glibc reads a date out of range as none and keeps what it "
                               "had, or reads outside its month table";
const std::string Partial = "glibc reads this much and fills in the rest itself";
const std::string NoRule = "glibc reads no rule and shows universal time under the name it read";

// The texts that 1.4.0 gave a sheet for, and the classes it refused
// alike with its own reason, come first.
// Rules with dates where date(1) is right at every instant; those where
// glibc gets a change across a new year wrong are RuleTime's.
const Row Rows[] = {
    // A text spoilt after a whole standard time: glibc applies the
    // standard time with an empty universal-time zone around New Year.
    Stops("JST-9", " ", Trailing),
    Stops("IST-5:30", " ", Trailing),
    Stops("JST-9", "\r", Trailing),
    Stops("JST-9", ";", Trailing),
    Stops("EST5", ",M3.2.0,M11.1.0",
          "dates need a daylight-saving name; glibc applies them to "
          "a nameless zone at universal time"),
    // Whole rules but for a byte at the end, or a date out of range: 1.4.0
    // gave a sheet.
    Stops("EST5EDT,M3.2.0,M11.1.0", " ", Trailing),
    // The line shows a long text before the stop by its head and its tail.
    Stops("<" + std::string(100, 'Q') + ">5", " ", Trailing),
    Stops("EST5EDT,M", "13.2.0,M11.1.0", OutOfRange),
    Stops("EST5EDT,M", "0.2.0,M11.1.0", OutOfRange),
    Stops("EST5EDT,M3.2.0,M", ".1.1", OutOfRange),
    Stops("EST5EDT,M3.2.0,M", "x", OutOfRange),
    Stops("EST5EDT,M3.", "6.0,M11.1.0", OutOfRange),
    Stops("EST5EDT,M3.", "0.0,M11.1.0", OutOfRange),
    Stops("EST5EDT,M3.2.", "7,M11.1.0", OutOfRange),
    Stops("EST5EDT,J", "0,J365", OutOfRange),
    Stops("EST5EDT,J1,J", "366", OutOfRange),
    Stops("EST5EDT,", "366,1", OutOfRange),
    // A rule without dates takes posixrules' dates. Past the last change
    // in its table, glibc takes posixrules' own closing rule, names and
    // all: here a table that ends in 2006, as zic -b slim writes it.
    {"CET-1CEST", ""},
    {"CET-1CEST", "the C library applied", "date shows New York's time, which the rule never named",
     true},
    // Each element at its limits.
    {"QHT24", ""},
    {"QHT-24", ""},
    {"QHT+24:59:59", ""},
    {"QHT-0", ""},
    Stops("QHT", "25", Clamped),
    Stops("QHT", "-25", Clamped),
    Stops("QHT5", ":60", Clamped),
    Stops("QHT5:59", ":60", Clamped),
    Stops("QHT5QDT", "25", Clamped),
    {"QHT5QDT-24,J1/0,J365/24", ""},
    {"QHT5QDT,J1,J365", ""},
    {"QHT5QDT,M1.1.0,M12.5.6", ""},
    {"QHT5QDT,M3.5.0/0,M10.5.0/24:59:59", ""},
    // Names of three letters or more, or three or more letters, digits and
    // signs in angle brackets.
    {"QHT5QDT", ""},
    {"<+0545>-5:45", ""},
    {"<QHT>5<+QDT4>", ""},
    {"<-03>3<-02>,M3.5.0/-2,M10.5.0/-1", ""},
    {"QH5", NoSuchZone, NoRule},
    {"<QH>5", NoSuchZone, NoRule},
    {"<QH_T>5", NoSuchZone, NoRule},
    {"<+0545-5:45", NoSuchZone, NoRule},
    Stops("QHT5", "QD", "glibc keeps no daylight-saving name then, and some versions none at all"),
    Stops("QHT5", "<QD_T>", "glibc keeps no daylight-saving name then"),
    // Times of change in RFC 9636's range, -167 to 167 hours.
    {"QHT5QDT,M3.2.0/167,M11.1.0/-167", ""},
    {"QHT5QDT,M3.2.0/+2,M11.1.0/-1:30:15", ""},
    Stops("QHT5QDT,M3.2.0", "/168,M11.1.0", Clamped),
    Stops("QHT5QDT,M3.2.0,M11.1.0", "/-168", Clamped),
    Stops("QHT5QDT,M3.2.0,M11.1.0/2", ":60", Clamped),
    // A leading ':' is the C library's own syntax, which it reads as a file
    // name first and a rule then.
    {":JST-9", ""},
    Stops(":JST-9", " ", Trailing),
    {"::JST-9", NoSuchZone, NoRule},
    // Texts that glibc reads only in part.
    Stops("JST-9", ":", Partial),
    Stops("JST", "- 9", Partial),
    Stops("JST", "--9", Partial),
    Stops("QHT5QDT", "-", Partial),
    Stops("QHT5QDT,", "", Partial),
    Stops("QHT5QDT,M3.2.0", "", Partial),
    Stops("QHT5QDT,M3.2.0", "/,M11.1.0", Partial),
    Stops("QHT5QDT,M3.2.0,", "", Partial),
};

// Two folders for TZDIR whose posixrules hold New York's rules since
// 1990: in "fat", in a table up to 2037, as most systems have them; in
// "slim", in a table up to 2006 and the closing rule after that, so that
// a rule without dates converts by that closing rule today.
class RuleTable : public testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        Folder = TempPath();
        std::filesystem::remove(Folder);
        std::filesystem::create_directories(Folder);
        const std::string source = Folder + "/rules.zi";
        std::ofstream(source) << "Rule U 1990 2006 - Apr Sun>=1 2:00 1:00 D\n"
                                 "Rule U 1990 2006 - Oct lastSun 2:00 0 S\n"
                                 "Rule U 2007 max - Mar Sun>=8 2:00 1:00 D\n"
                                 "Rule U 2007 max - Nov Sun>=1 2:00 0 S\n"
                                 "Zone posixrules -5:00 U E%sT\n";
        for (const char *size : {"fat", "slim"}) {
            const Outcome zic = RunQuillhour(
                {.Args = {"-b", size, "-d", Folder + "/" + size, source}, .Program = Zic});
            Made = Made && ExitedWith(zic.Status, 0);
        }
    }

    static void TearDownTestSuite()
    {
        std::filesystem::remove_all(Folder);
    }

    static inline std::string Folder;
    static inline bool Made = true;
    static constexpr const char *Zic = "/usr/sbin/zic";
};

TEST_F(RuleTable, AgreesWithDateOrSaysWhereTheRuleStops)
{
    ASSERT_TRUE(Made) << Zic << " could not make the folders";
    for (const Row &row : Rows) {
        SCOPED_TRACE("TZ=" + row.Tz + (row.SlimRules ? " with the slim posixrules" : ""));
        Launch launch{.Tz = row.Tz};
        launch.Env = {"TZDIR=" + Folder + (row.SlimRules ? "/slim" : "/fat")};
        Launch date = launch;
        date.Program = "date";
        date.Args = {"+%H:%M"};
        const auto [run, shown] = WithinOneMinute([&] {
            return std::pair{RunQuillhour(launch), RunQuillhour(date)};
        });
        ASSERT_TRUE(ExitedWith(shown.Status, 0)) << shown.Err;
        if (row.Reason.empty()) {
            EXPECT_TRUE(ExitedWith(run.Status, 0)) << run.Status << run.Err;
            ASSERT_EQ(shown.Out.size(), 6U) << shown.Out;
            EXPECT_EQ(run.Out,
                      SheetAt({static_cast<std::uint16_t>(std::stoi(shown.Out.substr(0, 2))),
                               static_cast<std::uint16_t>(std::stoi(shown.Out.substr(3, 2)))}))
                << "date shows " << shown.Out;
            continue;
        }
        EXPECT_TRUE(ExitedWith(run.Status, 1)) << run.Status << run.Out;
        EXPECT_EQ(run.Out, "");
        const std::string line = "quillhour: cannot use the time zone " + ShownZone(row.Tz) + ": ";
        if (row.SlimRules) {
            const std::string tail = ", which is none of the rule's zones\n";
            EXPECT_TRUE(run.Err == line + "the C library applied \"EST\" at UTC-05:00" + tail ||
                        run.Err == line + "the C library applied \"EDT\" at UTC-04:00" + tail)
                << run.Err;
        } else {
            EXPECT_EQ(run.Err, line + row.Reason + "\n")
                << "date shows " << shown.Out << " (" << row.Why << ")";
        }
    }
}

// The zones that a whole rule names, as the C library stores them: names
// without their angle brackets, offsets east of Greenwich, daylight
// saving an hour ahead of standard time where the rule gives no offset.
TEST(RuleZones, AsTheCLibraryStoresThem)
{
    const struct {
        const char *Text;
        std::string Standard;
        long StandardOffset;
        std::string Daylight; // "": none
        long DaylightOffset;
    } cases[] = {
        {"JST-9", "JST", 9 * 3600, "", 0},
        {"<+0545>-5:45", "+0545", 5 * 3600 + 45 * 60, "", 0},
        {"EST5EDT,M3.2.0,M11.1.0", "EST", -5 * 3600, "EDT", -4 * 3600},
        {"<-03>3<-02>,M3.5.0/-2,M10.5.0/-1", "-03", -3 * 3600, "-02", -2 * 3600},
        {"QHT+1:02:03QDT-0:30", "QHT", -3723, "QDT", 1800},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        const RuleReading rule = ReadRule(c.Text);
        EXPECT_EQ(rule.Stop, nullptr);
        ASSERT_EQ(rule.ZoneCount, c.Daylight.empty() ? 1 : 2);
        EXPECT_EQ(std::string(rule.Zones[0].Name, rule.Zones[0].Length), c.Standard);
        EXPECT_EQ(rule.Zones[0].Offset, c.StandardOffset);
        EXPECT_TRUE(RuleNamesZone(rule, c.Standard.c_str(), c.StandardOffset));
        EXPECT_FALSE(RuleNamesZone(rule, c.Standard.c_str(), c.StandardOffset + 3600));
        if (c.Daylight.empty())
            continue;
        EXPECT_EQ(std::string(rule.Zones[1].Name, rule.Zones[1].Length), c.Daylight);
        EXPECT_EQ(rule.Zones[1].Offset, c.DaylightOffset);
        EXPECT_TRUE(RuleNamesZone(rule, c.Daylight.c_str(), c.DaylightOffset));
    }
}

// A conversion by a rule leaves tzname as tzset left it: the mark that
// tells a rule from a zone file is put back.
TEST(RuleZones, TznameIsPutBackAfterTheConversion)
{
    for (const char *tz : {"NPT-05:45", "QHT5QDT,M3.2.0,M11.1.0"}) {
        SCOPED_TRACE(tz);
        setenv("TZ", tz, 1);
        tzset();
        const std::string standard = tzname[0];
        const std::string daylight = tzname[1];
        LocalTimeAt(std::time(nullptr));
        EXPECT_EQ(tzname[0], standard);
        EXPECT_EQ(tzname[1], daylight);
    }
    unsetenv("TZ");
    tzset();
}

// The local time that a rule with dates gives, worked out by hand from the
// rule, one line of reasoning a row; date(1) and glibc get every row here
// of a change that crosses into another year wrong.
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
        {"Uml-0qNro,M3.1.6,60/47:15", "2035-03-01 06:02:30", "07:02",
         "2034's start, Saturday 4 March, came after its end, 3 March 22:15 UTC: qNro until "
         "2035's end on 3 March"},
        {"EST5EDT,M3.2.0/24,M11.1.0/-2", "2026-03-09 04:59:30", "23:59",
         "the start, 24:00 EST on Sunday 8 March, is 05:00 UTC on the 9th"},
        {"EST5EDT,M3.2.0/24,M11.1.0/-2", "2026-03-09 05:00:30", "01:00", "and EDT from then"},
        {"EST5EDT,M3.2.0/24,M11.1.0/-2", "2026-11-01 01:59:30", "21:59",
         "the end, -2:00 EDT on Sunday 1 November, is 02:00 UTC that day"},
        {"EST5EDT,M3.2.0/24,M11.1.0/-2", "2026-11-01 02:00:30", "21:00", "and EST from then"},
        {"QUT0QST,J60/0,J300/0", "2024-02-29 12:00:00", "12:00",
         "J60 is 1 March in a leap year too: 29 February is never counted"},
        {"QUT0QST,J60/0,J300/0", "2024-03-01 00:00:30", "01:00", "the start, 1 March 00:00"},
        {"QUT0QST,59/0,J300/0", "2024-02-29 00:00:30", "01:00",
         "day 59, counted from 0, is 29 February in a leap year"},
        {"QUT0QST,59/0,J300/0", "2023-02-28 12:00:00", "12:00", "and 1 March in a common year"},
        {"QUT0QST,59/0,J300/0", "2023-03-01 00:00:30", "01:00", "the start, 1 March 2023"},
        {"QUT0QST,M2.5.4/0,M10.5.0", "2024-02-22 12:00:00", "12:00",
         "February 2024 has five Thursdays: week 5 is the 29th, not the 22nd"},
        {"QUT0QST,M2.5.4/0,M10.5.0", "2024-02-29 00:00:30", "01:00", "the start, 29 February"},
        {"QUT0QST,M2.5.4/0,M10.5.0", "2023-02-23 00:00:30", "01:00",
         "February 2023 has four: the last, the 23rd"},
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
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string("TZ=") + row.Tz + " at " + row.Utc + " UTC: " + row.Why);
        setenv("TZ", row.Tz, 1);
        const TimeOfDay local = LocalTimeAt(Utc(row.Utc));
        char shown[16];
        std::snprintf(shown, sizeof shown, "%02d:%02d", local.Hour, local.Minute);
        EXPECT_STREQ(shown, row.Shown);
    }
    unsetenv("TZ");
}

// Daylight saving all year is daylight saving at every instant of a common
// year and of a leap year, and of the turns of the years around them.
TEST(RuleTime, AllYearIsDaylightSavingAtEveryInstant)
{
    setenv("TZ", "EST5EDT,0/0,J365/25", 1);
    const std::time_t end = Utc("2026-01-01 00:00:00");
    for (std::time_t when = Utc("2024-01-01 00:00:00") - 3600; when <= end; when += 900) {
        const TimeOfDay local = LocalTimeAt(when);
        const long edt = ((when - 4 * 3600) % 86400 + 86400) % 86400;
        ASSERT_EQ(local.Hour * 3600 + local.Minute * 60, edt - edt % 60) << "at " << when;
    }
    unsetenv("TZ");
}

// Rules made at random, at instants near the turn of a year and anywhere
// in one, from before 1900 to far ahead: the offset is the one that the
// calendar of <chrono>, taken the long way, gives. The seed is printed on
// failure; QUILLHOUR_SEED sets it.
TEST(RuleTime, AgreesWithTheCalendarForRulesMadeAtRandom)
{
    std::string seed;
    std::mt19937 random = SeededRandom(seed);
    SCOPED_TRACE(seed);
    const auto pick = [&](long long low, long long high) {
        return std::uniform_int_distribution<long long>(low, high)(random);
    };
    int rules = 0;
    while (rules < 3000) {
        const std::string text = RuleFrom(random);
        const RuleReading rule = ReadRule(text.c_str());
        ASSERT_EQ(rule.Stop, nullptr) << text;
        if (!rule.Dated)
            continue;
        ++rules;
        const long long year = pick(0, 3) == 0 ? pick(-30000, 30000) : pick(1890, 2500);
        const std::time_t newYear = Utc((std::to_string(year) + "-01-01 00:00:00").c_str());
        const long long day = 86400;
        for (const std::time_t when : {newYear + pick(-12 * day, 12 * day),
                                       newYear + pick(0, 365 * day), newYear + pick(-60, 60)}) {
            ASSERT_EQ(RuleOffsetAt(rule, when), OffsetByCalendar(rule, when))
                << "TZ=" << text << " at " << when;
        }
    }
}

} // namespace
