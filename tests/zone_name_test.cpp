// What each form of TZ names, on the real binary beside date(1): a file
// under TZDIR or the zone folder, with or without a leading ':', or by its
// path, universal time, POSIX rules, and texts that are none of these;
// the zone's sheet where it could be used, else no sheet and the line that
// says why; and the system's zone files against the offsets they hold.
// SPDX-License-Identifier: MIT
#include "capabilities.h"
#include "sheets.h"
#include "zones.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace {

// The tests' folder of zones, for TZDIR and absolute paths.
class ZoneName : public ZoneFolder {};

// Every file that TZ can name, and each outcome, in every form: a name
// under TZDIR (set, empty, or pointing to a folder without the name), with
// and without a leading ':', and as an absolute path.
TEST_F(ZoneName, EveryFormOfAFileName)
{
    const bool noOverride = NoRunWithoutReadOverride().empty();
    const std::string system = "/usr/share/zoneinfo";
    const std::string sheet;
    // No file of the name: each form says where it looked.
    const std::string missing = "missing";
    const std::string notADirectory = SystemError(ENOTDIR);
    const std::string directory = "a directory, not a zone file";
    const std::string BadFooter = DamagedZone("a footer that is no POSIX rule \"<X>-5:45\"");
    const struct {
        std::string Name;
        std::string InFolder; // the outcome under the test's folder: "" is a sheet
        std::string InSystem; // under the system's
    } names[] = {
        {"Asia/Kathmandu", sheet, sheet},
        {"Test/EmptyDst", sheet, missing},
        {"Test/EmptyStd", sheet, missing},
        {"Test/Closing", sheet, missing},
        {"Test/BadRule", BadFooter, missing},
        {"notzone.tab", NotAZone, missing},
        {"zone.tab", missing, NotAZone},
        {"empty", NotAZone, missing},
        {"corrupt", DamagedZone("more transitions than 2000"), missing},
        {"truncated", DamagedZone("cut short in its version-1 data"), missing},
        {"loop", SystemError(ELOOP), missing},
        {"dangling", missing, missing},
        {"Europe/Brelin", missing, missing},
        {"Asia", directory, directory},
        {"folder", directory, missing},
        {"notzone.tab/x", notADirectory, missing},
        {"zone.tab/x", missing, notADirectory},
        {"unreadable", SystemError(EACCES), missing},
    };
    for (const auto &n : names) {
        if (n.Name == "unreadable" && !noOverride)
            continue; // its mode cannot keep it from the program here
        const struct {
            std::string Tz;
            std::optional<std::string> TzDir;
            const std::string &Expected;
            std::string Missing; // the reason where the file is not there
        } forms[] = {
            {n.Name, Folder, n.InFolder, NoSuchZoneIn(Folder)},
            {":" + n.Name, Folder, n.InFolder, NoSuchZoneIn(Folder)},
            {Folder + "/" + n.Name, std::nullopt, n.InFolder, NoSuchFile},
            {":" + Folder + "/" + n.Name, system, n.InFolder, NoSuchFile},
            {n.Name, std::nullopt, n.InSystem, NoSuchZone},
            {n.Name, "", n.InSystem, NoSuchZone},
            {":" + n.Name, "", n.InSystem, NoSuchZone},
            {system + "/" + n.Name, Folder, n.InSystem, NoSuchFile},
        };
        for (const auto &f : forms) {
            SCOPED_TRACE("TZ=" + f.Tz + (f.TzDir ? " TZDIR=" + *f.TzDir : ""));
            Launch launch{.Tz = f.Tz, .NoReadOverride = noOverride};
            if (f.TzDir)
                launch.Env = {"TZDIR=" + *f.TzDir};
            if (f.Expected.empty())
                ExpectSheetOfDate(launch);
            else
                ExpectNoSheet(RunProgram(launch),
                              ZoneLine(f.Tz, f.Expected == missing ? f.Missing : f.Expected));
        }
    }
}

// What TZ holds besides file names: universal time itself, POSIX rules
// (one without dates, which takes New York's, as date takes them from
// posixrules here, and one whose name a zone file has, which is that
// zone), and texts that are no rule. A rule whose daylight-saving name
// cannot be read is no rule either, though date shows its standard time.
TEST_F(ZoneName, EveryKindOfValue)
{
    const struct {
        std::string Tz;
        std::optional<std::string> TzDir;
        std::optional<std::string> Line; // absent: the zone's sheet
    } cases[] = {
        {"", std::nullopt, std::nullopt},
        {"", Folder, std::nullopt}, // no "Universal" there: still universal time
        {":", std::nullopt, std::nullopt},
        {"NPT-05:45", std::nullopt, std::nullopt},
        {":NPT-05:45", Folder, std::nullopt},
        {"<+0545>-5:45", std::nullopt, std::nullopt},
        {"QHT5QDT", std::nullopt, std::nullopt},
        {"QHT5QDT", Folder, std::nullopt}, // no posixrules there: glibc's own dates
        {"QHT-5:45QDT,M3.5.0,M10.5.0/3", std::nullopt, std::nullopt},
        // a zone file of that name comes first: Kathmandu's time
        {"QHT5QDT,M3.2.0,M11.1.0", Folder, std::nullopt},
        {":QHT5QDT,M3.2.0,M11.1.0", Folder, std::nullopt},
        {"QAB", std::nullopt, ZoneLine("QAB", NoSuchZone)},
        {"<X>5", std::nullopt, ZoneLine("<X>5", NoSuchZone)},
        {"QA5", std::nullopt, ZoneLine("QA5", NoSuchZone)},
        {"QAB5QD,M3.2.0,M11.1.0", std::nullopt,
         ZoneLine("QAB5QD,M3.2.0,M11.1.0",
                  "not a POSIX rule: \"QD,M3.2.0,M11.1.0\" after \"QAB5\"")},
        {"/dev/null", std::nullopt, ZoneLine("/dev/null", "a character device, not a zone file")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("TZ=" + c.Tz + (c.TzDir ? " TZDIR=" + *c.TzDir : ""));
        Launch launch{.Tz = c.Tz};
        if (c.TzDir)
            launch.Env = {"TZDIR=" + *c.TzDir};
        if (c.Line)
            ExpectNoSheet(RunProgram(launch), *c.Line);
        else
            ExpectSheetOfDate(launch);
    }
}

// The names that the tz database gives universal time for ever, Etc/UTC and
// Etc/GMT and their links, with and without "Etc/", are universal time
// where no file of theirs is there, as in a container without zone files:
// here TZDIR names an empty folder. Names one letter or one part away from
// them are not, nor is a path; and where a file of such a name is there,
// it is read: the tests' folder has a "UTC" that is Kathmandu's zone.
TEST_F(ZoneName, NamesOfUniversalTimeNeedNoFile)
{
    const std::string empty = TempFolder();
    const std::string universal = "universal time";
    const struct {
        std::string Tz;
        std::string Expected; // universal, or the reason for no sheet
    } cases[] = {
        {"UTC", universal},
        {"UCT", universal},
        {"Universal", universal},
        {"Zulu", universal},
        {"GMT", universal},
        {"GMT0", universal},
        {"GMT+0", universal},
        {"GMT-0", universal},
        {"Greenwich", universal},
        {"Etc/UTC", universal},
        {"Etc/UCT", universal},
        {"Etc/Universal", universal},
        {"Etc/Zulu", universal},
        {"Etc/GMT", universal},
        {"Etc/GMT0", universal},
        {"Etc/GMT+0", universal},
        {"Etc/GMT-0", universal},
        {"Etc/Greenwich", universal},
        {":UTC", universal},
        {":Etc/UTC", universal},
        {"utc", NoSuchZoneIn(empty)},
        {"UTCx", NoSuchZoneIn(empty)},
        {"xUTC", NoSuchZoneIn(empty)},
        {"Zul", NoSuchZoneIn(empty)},
        {"EtcUTC", NoSuchZoneIn(empty)},
        {"Etc_UTC", NoSuchZoneIn(empty)},
        {"Etc/", NoSuchZoneIn(empty)},
        {"Etc/Etc/UTC", NoSuchZoneIn(empty)},
        {"Etc/UTC/", NoSuchZoneIn(empty)},
        {"etc/UTC", NoSuchZoneIn(empty)},
        {"Etc/GMT-1", NoSuchZoneIn(empty)},
        {"Etc/GMT+1", NoSuchZoneIn(empty)},
        {"posix/UTC", NoSuchZoneIn(empty)},
        {"/UTC", NoSuchFile},
        {empty + "/UTC", NoSuchFile},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("TZ=" + c.Tz + " TZDIR=" + empty);
        const Launch launch{.Tz = c.Tz, .Env = {"TZDIR=" + empty}};
        if (c.Expected != universal) {
            ExpectNoSheet(RunProgram(launch), ZoneLine(c.Tz, c.Expected));
            continue;
        }
        const auto [run, shown] = RunInOneMinute(launch, 0);
        ExpectSheetOf(run, shown, universal);
    }
    std::filesystem::remove_all(empty);

    // A file of such a name is read, and one that is no zone file is not
    // passed over for universal time.
    const std::string zones = TempFolder();
    std::filesystem::create_directory(zones + "/Etc");
    std::filesystem::copy_file(Folder + "/Asia/Kathmandu", zones + "/UTC");
    std::filesystem::copy_file(Folder + "/empty", zones + "/Etc/GMT");
    std::filesystem::create_directory(zones + "/Zulu");
    const auto [kathmandu, shown] =
        RunInOneMinute({.Tz = "UTC", .Env = {"TZDIR=" + zones}}, 5 * 3600 + 45 * 60);
    ExpectSheetOf(kathmandu, shown, "Kathmandu's file");
    ExpectNoSheet(RunProgram({.Tz = "Etc/GMT", .Env = {"TZDIR=" + zones}}),
                  ZoneLine("Etc/GMT", NotAZone));
    // nor is a folder of such a name, nor one that cannot be looked in
    ExpectNoSheet(RunProgram({.Tz = "Zulu", .Env = {"TZDIR=" + zones}}),
                  ZoneLine("Zulu", "a directory, not a zone file"));
    ExpectNoSheet(RunProgram({.Tz = "GMT", .Env = {"TZDIR=" + zones + "/UTC"}}),
                  ZoneLine("GMT", SystemError(ENOTDIR)));
    std::filesystem::remove_all(zones);
}

// Zones with half- and quarter-hour offsets and no daylight saving, each
// against the same offset spelt out in POSIX form; an empty TZ gives
// universal time. EST5EDT and PST8PDT must read as the zone files that
// date(1) takes them for, with their daylight-saving rules, not as rules
// without dates; and daylight saving all year. What gives no sheet is in
// the zone tests.
TEST_F(ZoneName, ReadsTheSystemZoneFiles)
{
    const std::pair<const char *, const char *> zones[] = {
        {"Asia/Kathmandu", "NPT-05:45"},
        {"Asia/Kolkata", "IST-05:30"},
        {"Australia/Eucla", "ACWST-08:45"},
        {"Pacific/Marquesas", "MART+09:30"},
        {"", "UTC0"},
        {"EST5EDT", "America/New_York"},
        {"PST8PDT", "America/Los_Angeles"},
        // daylight saving all year, which the program applies itself
        {"EST5EDT,0/0,J365/25", "EDT4"},
        {":EST5EDT,0/0,J365/25", "EDT4"},
    };
    for (const auto &zone : zones) {
        SCOPED_TRACE(zone.first);
        const auto [named, spelt] = WithinOneMinute([&] {
            return std::pair{RunProgram({.Tz = zone.first}), RunProgram({.Tz = zone.second})};
        });
        ExpectWholeSheet(named.Out);
        EXPECT_EQ(named.Out, spelt.Out);
    }
}

} // namespace
