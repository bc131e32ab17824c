// Zones for the tests: zone files in temporary files, written by tzif.h,
// the one folder of zones, made by zic and byte by byte, that the tests of
// zones share, and the line, the reasons and the status of a run whose
// zone cannot be used.
// SPDX-License-Identifier: MIT
#pragma once

#include "process.h"
#include "tempfiles.h"
#include "tzif.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// A text as the line shows it, in quotes. The text must be plain, its
// quoted form the text itself: printable ASCII without '"' or '\\', and
// the letters of Latin-1 (U+00C0 to U+00FF, two bytes each), which a
// user's folder names may hold. Of a text past 96 bytes, the line shows
// the whole characters within its first 32 bytes and within its last 64.
// How the line shows any other text is ZoneLine's own test, with literal
// lines.
std::string Quoted(const std::string &text);

// The line for a zone that was not applied, TZ shown as Quoted shows it;
// TZ unset names /etc/localtime.
std::string ZoneLine(const std::optional<std::string> &tz, const std::string &reason);

// No sheet: status 1, nothing on standard output, and the line.
void ExpectNoSheet(const Outcome &run, const std::string &line);

// The reasons beside the system's own error texts: a name that is no
// rule and that no file has under the system's zone folder, or under the
// folder that TZDIR names; a path to nothing; a file of another kind.
inline const std::string NoSuchZone = "no such zone in /usr/share/zoneinfo, nor a POSIX rule";
std::string NoSuchZoneIn(const std::string &tzdir);
inline const std::string NoSuchFile = "no such file";
inline const std::string NotAZone = "not a zone file";

// The reason for a zone file that is damaged so.
inline std::string DamagedZone(const std::string &damage)
{
    return "a damaged zone file: " + damage;
}

// A new zone file in TMPDIR, for the caller to remove, of one zone type,
// +05:45 under the abbreviation "+0545", which the zone changes to in the
// distant past, and whose footer, for the times after that change, is
// rule.
std::string ZoneFileOf(const std::string &rule);

// The one folder of zones of the tests, for TZDIR and for absolute paths,
// made afresh for each suite that derives from it:
//  - Asia/Kathmandu, and a copy of it named QHT5QDT,M3.2.0,M11.1.0, which
//    is a rule too;
//  - zones that zic made with an empty daylight-saving or standard-time
//    name (Test/EmptyDst, Test/EmptyStd); zone files with a good closing
//    rule and a bad one (Test/Closing, Test/BadRule);
//  - files that give no zone: unreadable, notzone.tab, empty, corrupt,
//    truncated, a loop of links, a link to nothing, and a folder;
//  - zones made by zic in both sizes, fat/ and slim/: Test/US (the United
//    States' rules since 2007), Test/AllYear (daylight saving all year
//    since 2021), Test/Late (a last transition in 2040), Test/Hour (an
//    hour of -03 each new year since 2021);
//  - leap/Test/Leap, +05:45 with zic's leap second of 2016;
//  - one, a file of version 1, +01 "QAT" and from 1000000000 on +02
//    "QBT", with a footer that readers of version 1 do not read;
//  - four, version 4, +05:45 with leap seconds from 26 and an expiry;
//  - us/posixrules, New York's rules since 1990 in a table to 2037, as
//    date(1) takes a rule's dates from there, for TZDIR=Folder/us.
// A TMPDIR whose path comes within a few names of the longest that Linux
// opens has no room for the folder's names: the tests skip then, and say
// why.
class ZoneFolder : public testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static inline std::string Folder;
    static inline std::string NoRoom; // why the folder could not be made
};
