// The time that a zone file gives, as the program reads it: files made by
// zic, slim and fat, and files written byte by byte for what zic here does
// not make (version 1, version 4 with leap seconds and an expiry, the
// footer's rule after transitions at and around its changes, with leap
// seconds too, 64-bit instants, a footer that is no rule), each at times
// around its changes and at their very second, worked out by hand. Before
// its first transition a slim file gives its first type, which some
// versions of zic make the type after it: only fat files are asked about
// those times.
// SPDX-License-Identifier: MIT
#include "sheets.h"
#include "zones.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The tests' folder of zones: fat/ and slim/, leap/, one and four.
class ZoneTime : public ZoneFolder {};

// Checks one table of instants against literal local times, for zone files that ZoneFolder makes
// once for the whole suite; where the folder could not be made, SetUp skips the test before a row
// is read. The expected times rest on the zone sources and byte parts in zones.cpp, so a change to
// TimedZones, to the leap table or to the files one and four means working out the rows of that
// zone again.
TEST_F(ZoneTime, GivesTheTimeWorkedOutByHand)
{
    // Most changes are asked about on both sides of their second, so a comparison that is off by
    // one fails a row. In one, whose transition is at 1000000000, 999999999 is 01:46:39 UTC and
    // still takes +3600, which gives 02:46, while the next second takes +7200 and gives 03:46. In
    // four the correction comes off first: 1483228827 - 27 = 1483228800, midnight UTC, so +05:45
    // shows 05:45. The second before it, 1483228826, is the leap second and must stay in minute
    // 05:44.
    const struct {
        const char *Zone; // under the folder
        // The rows of leap/ and four give plain numbers because those files count leap seconds
        // too: there midnight UTC at the start of 2017 is 1483228801 and 1483228827, not
        // 1483228800. The type has to hold more than 32 bits, since the rows from 2039 on lie past
        // 2147483647.
        long long When;   // an instant of the file's own count
        // Hour and minute on a 24-hour clock, the seconds dropped and not rounded: 01:59:59 is
        // "01:59". The date is not part of it, so the 22:00 of Test/Late stands for the evening of
        // the day before the UTC date.
        const char *Shown;
        // Goes only into the failure message. Texts such as "and on" or "its last second before"
        // lean on the rows above them, so keep the rows of one change together and in order.
        const char *Why;
    } rows[] = {
        {"fat/Test/US", Utc("2000-07-01 12:00:00"), "07:00", "no daylight saving before 2007"},
        {"fat/Test/US", Utc("2026-03-08 06:59:30"), "01:59",
         "from the table: the start, 02:00 EST on Sunday 8 March, is 07:00 UTC"},
        {"fat/Test/US", Utc("2026-03-08 06:59:59"), "01:59", "its last second before"},
        {"fat/Test/US", Utc("2026-03-08 07:00:00"), "03:00", "EDT from its very second"},
        {"fat/Test/US", Utc("2026-03-08 07:00:30"), "03:00", "and on"},
        {"fat/Test/US", Utc("2026-11-01 05:59:30"), "01:59",
         "the end, 02:00 EDT on Sunday 1 November, is 06:00 UTC"},
        {"fat/Test/US", Utc("2026-11-01 05:59:59"), "01:59", "its last second before"},
        {"fat/Test/US", Utc("2026-11-01 06:00:00"), "01:00", "EST from its very second"},
        {"fat/Test/US", Utc("2026-11-01 06:00:30"), "01:00", "and on"},
        {"slim/Test/US", Utc("2026-03-08 06:59:30"), "01:59", "from the footer's rule"},
        {"slim/Test/US", Utc("2026-03-08 06:59:59"), "01:59", "its last second before"},
        {"slim/Test/US", Utc("2026-03-08 07:00:00"), "03:00", "EDT from its very second"},
        {"slim/Test/US", Utc("2026-03-08 07:00:30"), "03:00", "and on"},
        {"slim/Test/US", Utc("2026-11-01 05:59:30"), "01:59", "the end"},
        {"slim/Test/US", Utc("2026-11-01 05:59:59"), "01:59", "its last second before"},
        {"slim/Test/US", Utc("2026-11-01 06:00:00"), "01:00", "EST from its very second"},
        {"slim/Test/US", Utc("2026-11-01 06:00:30"), "01:00", "and on"},
        {"fat/Test/US", Utc("2040-03-11 06:59:30"), "01:59",
         "past the fat table's end in 2037, by the footer: Sunday 11 March 2040"},
        {"fat/Test/US", Utc("2040-03-11 06:59:59"), "01:59", "its last second before"},
        {"fat/Test/US", Utc("2040-03-11 07:00:00"), "03:00", "EDT from its very second"},
        {"fat/Test/US", Utc("2040-03-11 07:00:30"), "03:00", "and on"},
        {"slim/Test/US", Utc("2040-11-04 05:59:30"), "01:59", "Sunday 4 November 2040"},
        {"slim/Test/US", Utc("2040-11-04 05:59:59"), "01:59", "its last second before"},
        {"slim/Test/US", Utc("2040-11-04 06:00:00"), "01:00", "EST from its very second"},
        {"slim/Test/US", Utc("2040-11-04 06:00:30"), "01:00", "and on"},
        {"fat/Test/AllYear", Utc("2020-07-01 12:00:00"), "07:00", "EST until 2021"},
        {"fat/Test/AllYear", Utc("2021-01-01 04:59:30"), "23:59",
         "2021's start, 00:00 EST on 1 January, is 05:00 UTC"},
        {"slim/Test/AllYear", Utc("2021-01-01 05:00:30"), "01:00", "EDT from then"},
        {"slim/Test/AllYear", Utc("2025-01-01 04:59:30"), "00:59",
         "a footer of daylight saving all year: EDT across the turn of 2025"},
        {"fat/Test/AllYear", Utc("2025-01-01 05:00:30"), "01:00", "EDT across it, by the table"},
        {"slim/Test/AllYear", Utc("2040-07-01 12:00:00"), "08:00", "and far ahead"},
        {"slim/Test/Late", Utc("2040-03-01 00:59:30"), "01:59",
         "the last transition, past 2038: 02:00 QAT (+01) on 1 March 2040 is 01:00 UTC"},
        {"slim/Test/Late", Utc("2040-03-01 00:59:59"), "01:59", "its last second before"},
        {"slim/Test/Late", Utc("2040-03-01 01:00:00"), "22:00",
         "QBT (-03) from its very second, on 29 February"},
        {"slim/Test/Late", Utc("2040-03-01 01:00:30"), "22:00", "and on"},
        {"fat/Test/Late", Utc("2040-03-01 00:59:59"), "01:59", "QAT by the fat table too"},
        {"fat/Test/Late", Utc("2040-03-01 01:00:00"), "22:00", "and QBT from its very second"},
        {"fat/Test/Late", Utc("2040-03-01 01:00:30"), "22:00", "and on"},
        {"slim/Test/Late", Utc("2100-01-01 00:00:00"), "21:00", "QBT from then on"},
        {"fat/Test/Hour", Utc("2023-01-01 02:00:30"), "00:00",
         "zic's fat table goes to -02 and stays there to 2038; the footer's hour of -03 a year, "
         "02:00 to 03:00 UTC on 1 January, counts only after the table's last transition"},
        {"fat/Test/Hour", Utc("2040-01-01 02:00:30"), "23:00", "as it does in 2040"},
        {"fat/Test/Hour", Utc("2040-01-01 02:59:59"), "23:59", "its last second of -03"},
        {"fat/Test/Hour", Utc("2040-01-01 03:00:00"), "01:00", "-02 from its very second"},
        {"fat/Test/Hour", Utc("2040-01-01 03:00:30"), "01:00", "and on"},
        {"leap/Test/Leap", 1483228799, "05:44",
         "the instant before the leap second: 23:59:59 UTC, +05:45"},
        {"leap/Test/Leap", 1483228800, "05:44",
         "the leap second itself, 23:59:60 UTC: still minute 05:44"},
        {"leap/Test/Leap", 1483228801, "05:45", "after it: 00:00:00 UTC, one second counted"},
        {"leap/Test/Leap", 1483228860, "05:45", "00:00:59 UTC"},
        {"leap/Test/Leap", 1483228861, "05:46", "00:01:00 UTC"},
        {"one", 0, "01:00", "version 1: QAT (+01) before the first transition"},
        {"one", 999999999, "02:46", "01:46:39 UTC on 9 September 2001"},
        {"one", 1000000000, "03:46", "QBT (+02) from its transition on"},
        {"one", Utc("2039-09-18 23:06:40"), "01:06",
         "and past 2038, the bytes after the block unread"},
        {"four", 1400000000, "22:38", "before the first leap second, no correction"},
        {"four", 1483228825, "05:44", "23:59:59 UTC, 26 seconds counted"},
        {"four", 1483228826, "05:44", "the leap second, 23:59:60 UTC"},
        {"four", 1483228827, "05:45", "00:00:00 UTC, 27 seconds counted"},
        {"four", 1900000027, "23:31", "past the expiry, 27 still: 17:46:40 UTC"},
    };
    for (const auto &row : rows) {
        // Each row fails at the same source line, so the trace is what tells them apart; it lasts
        // until the end of this pass of the loop. The first operand must be a std::string, as two
        // C strings cannot be joined with +.
        SCOPED_TRACE(std::string(row.Zone) + " at " + std::to_string(row.When) + ": " + row.Why);
        // EXPECT_EQ and not ASSERT_EQ, so that a wrong row does not hide the ones after it.
        EXPECT_EQ(LocalTimeUnder(Folder + "/" + row.Zone, row.When), row.Shown);
    }
}

// An instant of a file's own count, the time of day shown there, and why.
struct Timed {
    long long When;
    const char *Shown;
    const char *Why;
};

// A file of New York's types and a third, -03, whose footer is New York's
// rule since 2007, of these transitions and leap seconds: for each, the
// local time at instants of the file's own count.
void ExpectTimes(const char *what, const std::vector<long long> &times,
                 const std::vector<int> &types,
                 const std::vector<std::pair<long long, long long>> &leaps,
                 const std::vector<Timed> &rows)
{
    const std::string zone =
        TempFileOf(TzifBytes({.Times = times,
                              .TimeTypes = types,
                              .Types = {{-18000, 0, 0}, {-14400, 1, 4}, {-10800, 0, 8}},
                              .Abbreviations = std::string("EST\0EDT\0-03", 12),
                              .Leaps = leaps,
                              .Footer = "\nEST5EDT,M3.2.0,M11.1.0\n"}));
    for (const Timed &row : rows) {
        SCOPED_TRACE(std::string(what) + " at " + std::to_string(row.When) + ": " + row.Why);
        EXPECT_EQ(LocalTimeUnder(zone, row.When), row.Shown);
    }
    std::remove(zone.c_str());
}

const int Est = 0;
const int Minus3 = 2;

// After the last transition, the footer's rule from its first change after
// that transition on; the type of that transition until then. A change of
// the rule at the very instant of the last transition does not come after
// it, unless that transition changes nothing and gives way to the rule;
// and no change of the rule before the very last transition counts, even
// where that transition changes nothing. Times by hand: EST is UTC-5, EDT
// UTC-4; New York's changes are at 07:00 UTC in March, 06:00 UTC in
// November.
TEST_F(ZoneTime, TheFootersRuleTakesOverAfterTheLastTransition)
{
    const long long nov2023 = 1699164000; // 2023-11-05 06:00:00 UTC
    const long long mar2024 = 1710054000; // 2024-03-10 07:00:00 UTC
    const long long nov2024 = 1730613600; // 2024-11-03 06:00:00 UTC
    const long long mar2025 = 1741503600; // 2025-03-09 07:00:00 UTC
    ExpectTimes("the last transition, to -03, at the rule's change", {nov2023, mar2024},
                {Est, Minus3}, {},
                {
                    {mar2024 - 1, "01:59", "EST before it"},
                    {mar2024, "04:00", "-03 from it, not the rule's EDT"},
                    {Utc("2024-07-01 12:00:00"), "09:00", "-03 in July"},
                    {nov2024 - 1, "02:59", "-03 until the rule's next change"},
                    {nov2024, "01:00", "EST from it, by the rule"},
                    {mar2025, "03:00", "and EDT from the next"},
                });
    ExpectTimes("the last transition, changing nothing, at the rule's change", {nov2023, mar2024},
                {Est, Est}, {},
                {
                    {mar2024 - 1, "01:59", "EST before it"},
                    {mar2024, "03:00", "EDT from it, by the rule"},
                    {Utc("2024-07-01 12:00:00"), "08:00", "EDT in July"},
                });
    ExpectTimes(
        "the last transition, changing nothing, after the rule's change", {nov2023, 1720000000},
        {Est, Est}, {},
        {
            {mar2024, "02:00", "EST at the rule's change before the last transition"},
            {Utc("2024-07-01 12:00:00"), "07:00", "EST in July, before it"},
            {Utc("2024-07-10 12:00:00"), "07:00", "EST after it, on 3 July 2024 at 09:46:40 UTC"},
            {mar2025 - 1, "01:59", "EST until the rule's first change after it"},
            {mar2025, "03:00", "EDT from it"},
        });
    ExpectTimes("two transitions at one instant, none before", {nov2023, nov2023}, {Est, Minus3},
                {},
                {
                    {nov2023 - 1, "00:59", "the first type before them, EST"},
                    {nov2023, "03:00", "the later of the two, -03"},
                    {mar2024 - 1, "03:59", "-03 until the rule's first change"},
                    {mar2024, "03:00", "EDT from it"},
                });
}

// Leap seconds and a footer's rule, which counts none: the rule's change
// comes at its instant plus the leap seconds counted by then, and
// after the last transition only. With 27 leap seconds by 2017, the last
// transition at the count of New York's change in March 2017 is 27
// seconds before it; with a correction of -1, the last transition at the
// count of New York's change in March 2024 is that change itself, which
// does not come after it.
TEST_F(ZoneTime, LeapSecondsWithAFootersRule)
{
    const long long mar2017 = 1489302000; // 2017-03-12 07:00:00 UTC
    const long long nov2017 = 1509861600; // 2017-11-05 06:00:00 UTC
    ExpectTimes("26 and 27 leap seconds, -03 from the count of March 2017's change",
                {1478412026, mar2017}, {Est, Minus3}, {{1435708825, 26}, {1483228826, 27}},
                {
                    {1400000000, "11:53", "before the first leap second, EST uncorrected"},
                    {-1000000000, "17:13", "and long before it, in 1938"},
                    {1483228825, "18:59", "23:59:59 UTC at the end of 2016, 26 counted"},
                    {1483228826, "18:59", "the leap second, 23:59:60 UTC"},
                    {1483228827, "19:00", "00:00:00 UTC, 27 counted"},
                    {mar2017 - 1, "01:59", "06:59:32 UTC, EST before the last transition"},
                    {mar2017, "03:59", "06:59:33 UTC, -03 from it"},
                    {mar2017 + 26, "03:59", "06:59:59 UTC, -03 still"},
                    {mar2017 + 27, "03:00", "07:00:00 UTC: EDT by the rule"},
                    {nov2017 + 26, "01:59", "05:59:59 UTC, EDT"},
                    {nov2017 + 27, "01:00", "06:00:00 UTC, EST by the rule"},
                    {Utc("2040-03-11 07:00:00") + 26, "01:59", "06:59:59 UTC in 2040"},
                    {Utc("2040-03-11 07:00:00") + 27, "03:00", "07:00:00 UTC, EDT"},
                });
    const long long mar2024 = 1710054000; // 2024-03-10 07:00:00 UTC
    const long long nov2024 = 1730613600; // 2024-11-03 06:00:00 UTC
    ExpectTimes("a correction of -1, -03 from 06:59:59 UTC on 10 March 2024", {mar2024 - 1},
                {Minus3}, {{1000000000, -1}},
                {
                    {mar2024 - 2, "01:59", "06:59:59 UTC, EST, the first type"},
                    {mar2024 - 1, "04:00", "07:00:00 UTC, -03, not the rule's EDT"},
                    {Utc("2024-07-01 12:00:00") - 1, "09:00", "-03 in July"},
                    {nov2024 - 2, "02:59", "05:59:59 UTC, -03"},
                    {nov2024 - 1, "01:00", "06:00:00 UTC, EST by the rule"},
                });
}

// Instants of the 64-bit data that 32 bits do not hold: a transition in
// 1811 and one in 2128, at their very seconds.
TEST_F(ZoneTime, TransitionsBefore1901AndAfter2106)
{
    const std::string zone =
        TempFileOf(TzifBytes({.Times = {-5000000000, 5000000000},
                              .TimeTypes = {1, 2},
                              .Types = {{3600, 0, 0}, {7200, 0, 4}, {10800, 0, 8}},
                              .Abbreviations = std::string("QAT\0QBT\0QCT", 12),
                              .Footer = "\n\n"}));
    const Timed rows[] = {
        {-5000000001, "16:06", "QAT (+01) before the first, 15:06:39 UTC on 23 July 1811"},
        {-5000000000, "17:06", "QBT (+02) from its very second"},
        {4999999999, "10:53", "QBT before the second, 08:53:19 UTC on 11 June 2128"},
        {5000000000, "11:53", "QCT (+03) from its very second"},
    };
    for (const Timed &row : rows) {
        SCOPED_TRACE(std::to_string(row.When) + ": " + row.Why);
        EXPECT_EQ(LocalTimeUnder(zone, row.When), row.Shown);
    }
    std::remove(zone.c_str());
}

// A footer that is no rule gives no time after the last transition, from
// its next second on, and none at all in a file with no transitions: the
// run ends with the line that names the footer. This runs the program's own
// code in a child process, at chosen instants.
TEST_F(ZoneTime, AFooterThatIsNoRuleGivesNoTimeAfterTheLastTransition)
{
    const auto file = [](std::vector<long long> times) {
        std::vector<int> types(times.size(), 1);
        return TempFileOf(TzifBytes({.Times = times,
                                     .TimeTypes = types,
                                     .Types = {{3600, 0, 0}, {7200, 0, 4}},
                                     .Abbreviations = std::string("QAT\0QBT", 8),
                                     .Footer = "\nQAT-1QBT,M3.5.0\n"}));
    };
    const std::string one = file({1000000000});
    const std::string none = file({});
    const struct {
        const std::string &Zone;
        long long When;
        const char *Shown; // "": no time
    } cases[] = {
        {one, 999999999, "02:46"},
        {one, 1000000000, "03:46"},
        {one, 1000000001, ""},
        {one, 2000000000, ""},
        {none, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Zone + " at " + std::to_string(c.When));
        const ChildOutcome run = RunInChild([&] {
            std::printf("%s\n", LocalTimeUnder(c.Zone, c.When).c_str());
            std::fflush(stdout);
            _exit(0);
        });
        if (*c.Shown == '\0') {
            EXPECT_TRUE(ExitedWith(run.Status, 1)) << run.Status;
            EXPECT_EQ(run.Writes, std::vector<std::string>{});
            EXPECT_EQ(run.Err, ZoneLine(c.Zone, DamagedZone("a footer that is no POSIX rule "
                                                            "\"QAT-1QBT,M3.5.0\"")));
        } else {
            EXPECT_TRUE(ExitedWith(run.Status, 0)) << run.Status << run.Err;
            EXPECT_EQ(run.Writes, std::vector<std::string>{std::string(c.Shown) + "\n"});
        }
    }
    std::remove(one.c_str());
    std::remove(none.c_str());
}

} // namespace
