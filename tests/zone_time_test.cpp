// The time that a zone file gives, as the program reads it: files made by
// zic, slim and fat, and files written byte by byte for what zic here does
// not make (version 1, and version 4 with leap seconds and an expiry), each
// at times around its changes, worked out by hand. Before its first
// transition a slim file gives its first type, which some versions of zic
// make the type after it: only fat files are asked about those times.
// SPDX-License-Identifier: MIT
#include "clock.h"
#include "expected.h"
#include "zones.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Zones made by zic into a folder of the tests' own, both sizes, and zone
// files written byte by byte.
class ZoneFileTime : public testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        Folder = TempFolder();
        const std::string source = "Rule U 2007 max - Mar Sun>=8 2:00 1:00 D\n"
                                   "Rule U 2007 max - Nov Sun>=1 2:00 0 S\n"
                                   "Zone Test/US -5:00 U E%sT\n"
                                   "Rule Y 2021 max - Jan 1 0:00 1:00 D\n"
                                   "Rule Y 2021 max - Dec 31 25:00 0 S\n"
                                   "Zone Test/AllYear -5:00 Y E%sT\n"
                                   "Zone Test/Late 1:00 - QAT 2040 Mar 1 2:00\n"
                                   "\t\t-3:00 - QBT\n"
                                   "Rule H 2021 max - Jan 1 0:00 1:00 -\n"
                                   "Rule H 2021 max - Dec 31 24:00 0 -\n"
                                   "Zone Test/Hour -3:00 H %z\n";
        for (const char *size : {"fat", "slim"})
            Made = Made && ExitedWith(Zic(Folder + "/" + size, source, size).Status, 0);
        // zic with a table of leap seconds: the instants count them.
        const std::string leaps = TempFileOf("Leap 2016 Dec 31 23:59:60 + S\n");
        const std::string zone = TempFileOf("Zone Test/Leap 5:45 - +0545\n");
        const Outcome zic = RunProgram(
            {.Args = {"-L", leaps, "-d", Folder + "/leap", zone}, .Program = "/usr/sbin/zic"});
        Made = Made && ExitedWith(zic.Status, 0);
        std::remove(leaps.c_str());
        std::remove(zone.c_str());
        // Version 1: one block of 32-bit times; the bytes after it are for
        // readers of later versions, and this is no rule.
        const TzifParts one{.Version = '\0',
                            .Times = {1000000000},
                            .TimeTypes = {1},
                            .Types = {{3600, 0, 0}, {7200, 0, 4}},
                            .Abbreviations = std::string("QAT\0QBT", 8),
                            .Footer = "\nnot a rule\n"};
        std::filesystem::rename(TempFileOf(TzifBytes(one)), Folder + "/one");
        // Version 4: a table of leap seconds that starts at 26 and ends in
        // an expiry, a record that repeats the correction before it.
        const TzifParts four{.Version = '4',
                             .Types = {{5 * 3600 + 45 * 60, 0, 0}},
                             .Abbreviations = std::string("+0545", 6),
                             .Leaps = {{1435708825, 26}, {1483228826, 27}, {1800000000, 27}},
                             .Footer = "\n<+0545>-5:45\n"};
        std::filesystem::rename(TempFileOf(TzifBytes(four)), Folder + "/four");
    }

    static void TearDownTestSuite()
    {
        std::filesystem::remove_all(Folder);
    }

    static inline std::string Folder;
    static inline bool Made = true;
};

TEST_F(ZoneFileTime, GivesTheTimeWorkedOutByHand)
{
    ASSERT_TRUE(Made) << "zic could not make the zones";
    const struct {
        const char *Zone; // under the folder
        long long When;   // an instant of the file's own count
        const char *Shown;
        const char *Why;
    } rows[] = {
        {"fat/Test/US", Utc("2000-07-01 12:00:00"), "07:00", "no daylight saving before 2007"},
        {"fat/Test/US", Utc("2026-03-08 06:59:30"), "01:59",
         "from the table: the start, 02:00 EST on Sunday 8 March, is 07:00 UTC"},
        {"fat/Test/US", Utc("2026-03-08 07:00:30"), "03:00", "EDT from then"},
        {"fat/Test/US", Utc("2026-11-01 05:59:30"), "01:59",
         "the end, 02:00 EDT on Sunday 1 November, is 06:00 UTC"},
        {"fat/Test/US", Utc("2026-11-01 06:00:30"), "01:00", "EST from then"},
        {"slim/Test/US", Utc("2026-03-08 06:59:30"), "01:59", "from the footer's rule"},
        {"slim/Test/US", Utc("2026-03-08 07:00:30"), "03:00", "EDT from then"},
        {"slim/Test/US", Utc("2026-11-01 05:59:30"), "01:59", "the end"},
        {"slim/Test/US", Utc("2026-11-01 06:00:30"), "01:00", "EST from then"},
        {"fat/Test/US", Utc("2040-03-11 06:59:30"), "01:59",
         "past the fat table's end in 2037, by the footer: Sunday 11 March 2040"},
        {"fat/Test/US", Utc("2040-03-11 07:00:30"), "03:00", "EDT from then"},
        {"slim/Test/US", Utc("2040-11-04 05:59:30"), "01:59", "Sunday 4 November 2040"},
        {"slim/Test/US", Utc("2040-11-04 06:00:30"), "01:00", "EST from then"},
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
        {"slim/Test/Late", Utc("2040-03-01 01:00:30"), "22:00",
         "QBT (-03) from then, on 29 February"},
        {"fat/Test/Late", Utc("2040-03-01 01:00:30"), "22:00", "QBT by the fat table too"},
        {"slim/Test/Late", Utc("2100-01-01 00:00:00"), "21:00", "QBT from then on"},
        {"fat/Test/Hour", Utc("2023-01-01 02:00:30"), "00:00",
         "zic's fat table goes to -02 and stays there to 2038; the footer's hour of -03 a year, "
         "02:00 to 03:00 UTC on 1 January, counts only after the table's last transition"},
        {"fat/Test/Hour", Utc("2040-01-01 02:00:30"), "23:00", "as it does in 2040"},
        {"fat/Test/Hour", Utc("2040-01-01 03:00:30"), "01:00", "and -02 from 03:00 UTC"},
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
        SCOPED_TRACE(std::string(row.Zone) + " at " + std::to_string(row.When) + ": " + row.Why);
        setenv("TZ", (Folder + "/" + row.Zone).c_str(), 1);
        const TimeOfDay local = LocalTimeAt(row.When);
        char shown[16];
        std::snprintf(shown, sizeof shown, "%02d:%02d", local.Hour, local.Minute);
        EXPECT_STREQ(shown, row.Shown);
    }
    unsetenv("TZ");
}

} // namespace
