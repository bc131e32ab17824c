// Zones for the tests, the one folder of them, and the line of a zone that
// cannot be used.
// SPDX-License-Identifier: MIT
#include "zones.h"

#include "skips.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

// Runs zic on the zones of source (zic's own language), into folder, in
// the table size that size names ("fat" or "slim"), with the table of
// leap seconds leaps where that is not empty.
void Zic(const std::string &folder, const std::string &source, const char *size,
         const std::string &leaps = "")
{
    const std::string file = TempFileOf(source);
    std::vector<std::string> args = {"-b", size, "-d", folder, file};
    if (!leaps.empty())
        args.insert(args.begin(), {"-L", leaps});
    const Outcome zic = RunProgram({.Args = args, .Program = "/usr/sbin/zic"});
    EXPECT_TRUE(ExitedWith(zic.Status, 0)) << "zic into " << folder << ": " << zic.Err;
    std::remove(file.c_str());
}

// The zones at times around their changes, in both sizes.
const char *const TimedZones = "Rule U 2007 max - Mar Sun>=8 2:00 1:00 D\n"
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

void MakeFolder(const std::string &folder)
{
    std::filesystem::create_directories(folder + "/Asia");
    std::filesystem::create_directories(folder + "/Test");
    std::filesystem::create_directories(folder + "/folder");
    std::filesystem::copy_file("/usr/share/zoneinfo/Asia/Kathmandu", folder + "/Asia/Kathmandu");
    // A zone file whose name is a whole rule with dates too.
    std::filesystem::copy_file(folder + "/Asia/Kathmandu", folder + "/QHT5QDT,M3.2.0,M11.1.0");
    std::filesystem::rename(ZoneFileOf("<+0545>-5:45"), folder + "/Test/Closing");
    std::filesystem::rename(ZoneFileOf("<X>-5:45"), folder + "/Test/BadRule");
    std::filesystem::copy_file(folder + "/Test/Closing", folder + "/unreadable");
    chmod((folder + "/unreadable").c_str(), 0);
    std::ofstream(folder + "/notzone.tab") << "NP\t+2743+08519\tAsia/Kathmandu\n";
    std::ofstream(folder + "/empty");
    std::string corrupt = "TZif2" + std::string(15, '\0') + std::string(12, '\0') +
                          std::string(4, '\x7F') + std::string(8, '\0');
    std::ofstream(folder + "/corrupt", std::ios::binary) << corrupt;
    std::ifstream whole("/usr/share/zoneinfo/Asia/Kathmandu", std::ios::binary);
    std::string head(60, '\0');
    whole.read(head.data(), 60);
    std::ofstream(folder + "/truncated", std::ios::binary) << head;
    std::filesystem::create_symlink("loop", folder + "/loop");
    std::filesystem::create_symlink("nothing", folder + "/dangling");
    // Zones whose daylight-saving or standard-time abbreviation is empty,
    // as zic makes them without a warning. With its table of changes
    // written out to 2037 ("fat"): a slim file, newer zic's default, leaves
    // today to the closing rule, which cannot name an empty abbreviation,
    // and no C library can apply it.
    Zic(folder,
        "Rule Q 2020 max - Mar lastSun 1:00u 1:00 -\n"
        "Rule Q 2020 max - Oct lastSun 1:00u 0 S\n"
        "Zone Test/EmptyDst 5:45 Q %s\n"
        "Rule R 2020 max - Mar lastSun 1:00u 1:00 D\n"
        "Rule R 2020 max - Oct lastSun 1:00u 0 -\n"
        "Zone Test/EmptyStd 0 R %s\n",
        "fat");
    for (const char *size : {"fat", "slim"})
        Zic(folder + "/" + size, TimedZones, size);
    // zic with a table of leap seconds: the instants count them.
    const std::string leaps = TempFileOf("Leap 2016 Dec 31 23:59:60 + S\n");
    Zic(folder + "/leap", "Zone Test/Leap 5:45 - +0545\n", "slim", leaps);
    std::remove(leaps.c_str());
    // New York's rules since 1990, as most systems have them in posixrules.
    Zic(folder + "/us",
        "Rule U 1990 2006 - Apr Sun>=1 2:00 1:00 D\n"
        "Rule U 1990 2006 - Oct lastSun 2:00 0 S\n"
        "Rule U 2007 max - Mar Sun>=8 2:00 1:00 D\n"
        "Rule U 2007 max - Nov Sun>=1 2:00 0 S\n"
        "Zone posixrules -5:00 U E%sT\n",
        "fat");
    // Version 1: one block of 32-bit times; the bytes after it are for
    // readers of later versions, and this is no rule.
    const TzifParts one{.Version = '\0',
                        .Times = {1000000000},
                        .TimeTypes = {1},
                        .Types = {{3600, 0, 0}, {7200, 0, 4}},
                        .Abbreviations = std::string("QAT\0QBT", 8),
                        .Footer = "\nnot a rule\n"};
    std::filesystem::rename(TempFileOf(TzifBytes(one)), folder + "/one");
    // Version 4: a table of leap seconds that starts at 26 and ends in an
    // expiry, a record that repeats the correction before it.
    const TzifParts four{.Version = '4',
                         .Types = {{5 * 3600 + 45 * 60, 0, 0}},
                         .Abbreviations = std::string("+0545", 6),
                         .Leaps = {{1435708825, 26}, {1483228826, 27}, {1800000000, 27}},
                         .Footer = "\n<+0545>-5:45\n"};
    std::filesystem::rename(TempFileOf(TzifBytes(four)), folder + "/four");
}

} // namespace

std::string ZoneFileOf(const std::string &rule)
{
    return TempFileOf(TzifBytes({.Times = {-(1LL << 40)},
                                 .TimeTypes = {0},
                                 .Types = {{5 * 3600 + 45 * 60, 0, 0}},
                                 .Abbreviations = std::string("+0545", 6),
                                 .Footer = "\n" + rule + "\n"}));
}

std::string Quoted(const std::string &text)
{
    const auto byte = [&](std::size_t i) {
        return static_cast<unsigned char>(text[i]);
    };
    bool plain = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (byte(i) == 0xC3 && i + 1 < text.size() && byte(i + 1) >= 0x80 && byte(i + 1) <= 0xBF)
            ++i;
        else if (byte(i) < ' ' || byte(i) > '~' || byte(i) == '"' || byte(i) == '\\')
            plain = false;
    }
    EXPECT_TRUE(plain) << "not a plain text, whose quoted form is itself: " << text;
    if (text.size() <= 96)
        return '"' + text + '"';
    // A byte of the second half of a letter starts no character.
    const auto starts = [&](std::size_t i) {
        return i == text.size() || byte(i) < 0x80 || byte(i) > 0xBF;
    };
    std::size_t head = 32;
    while (!starts(head))
        --head;
    std::size_t tail = text.size() - 64;
    while (!starts(tail))
        ++tail;
    return '"' + text.substr(0, head) + "\"...\"" + text.substr(tail) + '"';
}

std::string ZoneLine(const std::optional<std::string> &tz, const std::string &reason)
{
    const std::string shown = tz ? Quoted(*tz) : "/etc/localtime";
    return "quillhour: cannot use the time zone " + shown + ": " + reason + "\n";
}

std::string NoSuchZoneIn(const std::string &tzdir)
{
    return "no such zone in TZDIR " + Quoted(tzdir) + ", nor a POSIX rule";
}

void ExpectNoSheet(const Outcome &run, const std::string &line)
{
    EXPECT_TRUE(ExitedWith(run.Status, 1)) << run.Status << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, line);
}

void ZoneFolder::SetUpTestSuite()
{
    unsetenv("TZDIR"); // the forms without it must not inherit one
    try {
        Folder = TempFolder();
        MakeFolder(Folder);
    } catch (const std::filesystem::filesystem_error &error) {
        if (error.code() != std::errc::filename_too_long)
            throw;
        NoRoom =
            std::string("TMPDIR's path leaves no room for the test's zone folder: ") + error.what();
    }
}

void ZoneFolder::TearDownTestSuite()
{
    std::filesystem::remove_all(Folder);
}

void ZoneFolder::SetUp()
{
    if (!NoRoom.empty())
        SKIP_WHERE(NoRoom);
}
