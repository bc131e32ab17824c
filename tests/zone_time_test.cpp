// The time that a zone file gives, as the program reads it: files made by
// zic, slim and fat, and files written byte by byte for what zic here does
// not make (version 1, and version 4 with leap seconds and an expiry), each
// at times around its changes and at their very second, worked out by
// hand. Before its first transition a slim file gives its first type,
// which some versions of zic make the type after it: only fat files are
// asked about those times.
// SPDX-License-Identifier: MIT
#include "sheets.h"
#include "zones.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
