// Zones for the tests: zone files written byte by byte, folders of zones
// made by zic, the folder that several tests share, and the reasons that
// the program gives where it looks at a zone's file itself.
// SPDX-License-Identifier: MIT
#pragma once

#include "process.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The reasons beside the system's own error texts.
inline const std::string NoSuchZone = "no such zone, nor a POSIX rule";
inline const std::string NotAZone = "not a zone file";

// The reason for a zone file that is damaged so.
inline std::string DamagedZone(const std::string &damage)
{
    return "a damaged zone file: " + damage;
}

// The parts of a zone file in TZif, to be written byte by byte as they
// stand, right or wrong: each data block is written from the same parts,
// with 32-bit times in the first; Footer is the bytes after the last block.
struct TzifParts {
    char Version = '2'; // '\0' for version 1, which has one block alone
    std::vector<long long> Times{};
    std::vector<int> TimeTypes{};
    struct Type {
        long long Offset;
        int Daylight;
        int Abbreviation;
    };
    std::vector<Type> Types{{0, 0, 0}};
    std::string Abbreviations = std::string("UTC", 4);
    std::vector<std::pair<long long, long long>> Leaps{}; // instant, correction
    std::string Footer = "\nUTC0\n";
};

// The bytes of a zone file of these parts.
std::string TzifBytes(const TzifParts &parts);

// A new file in TMPDIR with these bytes, for the caller to remove.
std::string TempFileOf(const std::string &bytes);

// A new zone file in TMPDIR, for the caller to remove, of one zone type,
// +05:45 under the abbreviation "+0545", which the zone changes to in the
// distant past, and whose footer, for the times after that change, is
// rule.
std::string ZoneFileOf(const std::string &rule);

// Runs zic on the zones of source (zic's own language), into folder, in
// the table size that size names ("fat" or "slim").
Outcome Zic(const std::string &folder, const std::string &source, const char *size);

// A folder of zones of the tests' own, for TZDIR and for absolute paths:
// Asia/Kathmandu, and a copy of it named QHT5QDT,M3.2.0,M11.1.0, which is
// a rule too; zones that zic made with an empty daylight-saving or
// standard-time name (Test/EmptyDst, Test/EmptyStd); zone files with a
// good closing rule and a bad one (Test/Closing, Test/BadRule); and files
// that give no zone: unreadable, notzone.tab, empty, corrupt, truncated,
// a loop of links, a link to nothing, and a folder. A TMPDIR whose path
// comes within a few names of the longest that Linux opens has no room for
// the folder's names: the tests skip then, and say why.
class ZoneFolder : public testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static inline std::string Folder;
    static inline std::string NoRoom; // why the folder could not be made
};
