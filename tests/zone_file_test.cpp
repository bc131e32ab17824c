// A zone file that the program reads, or cannot: on the real binary, one
// that is there but cannot be read or used, a read that fails, a read that
// a signal interrupts, standard input closed, the longest path that can be
// opened, and the limit on descriptors, under which a zone that could not
// be read gives no sheet.
// SPDX-License-Identifier: MIT
#include "capabilities.h"
#include "sheets.h"
#include "skips.h"
#include "strace.h"
#include "zones.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

const char *const Kathmandu = "Asia/Kathmandu";

// With every descriptor that the limit allows already open, no zone file
// can be opened: there is no sheet then, for the system's zone and for
// UTC's own file too. A TZ that
// spells out a POSIX rule is applied all the same, once no file of its
// name can be opened. A dynamically linked binary cannot even load its
// libraries without a free descriptor, so there it is the loader that
// stops. Where a limit this tight stops programs before their loader,
// as an emulator in user mode does, which opens the program itself,
// another program of this build shows it: the rows under that limit
// cannot speak for the program then, and the test skips once the others
// have run.
TEST(ZoneFile, WithNoDescriptorLeftThereIsNoSheet)
{
    const bool systemZone = access("/etc/localtime", F_OK) == 0;
    std::string stoppedFirst;
    const Outcome probe = RunProgram({.DescriptorLimit = 3, .Program = QUILLHOUR_CLOCK_PROBE});
    if (!ExitedWith(probe.Status, 0) && !ExitedWith(probe.Status, 127))
        stoppedFirst = "with no descriptor left, a program of this build is stopped here before "
                       "it or its loader runs, as under an emulator in user mode: status " +
                       std::to_string(probe.Status) + ", \"" + probe.Err + "\"";
    const struct {
        std::optional<std::string> Tz;
        int Limit;
        int Extra;
        bool Applied; // the zone's sheet, status 0; else status 1
        long Offset;  // east of universal time, where it is applied
    } cases[] = {
        {Kathmandu, 3, 0, false, 0},
        {Kathmandu, 4, 1, false, 0},
        {"UTC", 3, 0, false, 0},
        {std::nullopt, 3, 0, !systemZone, 0},
        {"NPT-05:45", 3, 0, true, 5 * 3600 + 45 * 60},
        {Kathmandu, 16, 0, true, 5 * 3600 + 45 * 60},
    };
    for (const auto &c : cases) {
        if (c.Limit < 16 && !stoppedFirst.empty())
            continue;
        const bool loaderStops = c.Limit < 16 && !QUILLHOUR_STATIC_PROGRAM;
        SCOPED_TRACE(c.Tz.value_or("TZ unset") + ", limit " + std::to_string(c.Limit) + ", " +
                     std::to_string(c.Extra) + " more open");
        const Launch launch{.Tz = c.Tz, .DescriptorLimit = c.Limit, .ExtraDescriptors = c.Extra};
        if (loaderStops) {
            const Outcome limited = RunProgram(launch);
            EXPECT_TRUE(ExitedWith(limited.Status, 127)) << limited.Status << limited.Err;
            EXPECT_EQ(limited.Out, "");
        } else if (c.Applied) {
            const auto [limited, shown] = RunInOneMinute(launch, c.Offset);
            ExpectSheetOf(limited, shown, "the zone");
        } else {
            ExpectNoSheet(RunProgram(launch), ZoneLine(c.Tz, SystemError(EMFILE)));
        }
    }
    SKIP_WHERE(stoppedFirst);
}

// Zone files that are there but give no zone: one that may not be read,
// and one whose footer is no rule, which the C library would apply as
// universal time.
TEST(ZoneFile, ThereButUnusableGivesNoSheet)
{
    SKIP_WHERE(NoRunWithoutReadOverride());

    const std::string unreadable = ZoneFileOf("<+0545>-5:45");
    chmod(unreadable.c_str(), 0);
    const std::string malformed = ZoneFileOf("<X>-5:45");
    const std::pair<std::string, std::string> cases[] = {
        {unreadable, ZoneLine(unreadable, SystemError(EACCES))},
        {malformed,
         ZoneLine(malformed, DamagedZone("a footer that is no POSIX rule \"<X>-5:45\""))},
    };
    for (const auto &[zone, err] : cases) {
        SCOPED_TRACE(err);
        ExpectNoSheet(RunProgram({.Tz = zone, .NoReadOverride = true}), err);
    }
    std::remove(unreadable.c_str());
    std::remove(malformed.c_str());
}

// A read of the zone file that fails on the device, injected by strace
// into reads of that file alone.
TEST(ZoneFile, AFailedReadGivesNoSheet)
{
    SKIP_WHERE(NoTracing());
    const std::string zone = ZoneFileOf("<+0545>-5:45");
    const Outcome run = RunProgram({.Tz = zone, .Wrapper = Strace("", {"read:error=EIO"}, zone)});
    ExpectNoSheet(run, ZoneLine(zone, SystemError(EIO)));
    std::remove(zone.c_str());
}

// The zone file's descriptor is closed once the file is read, as strace
// sees the calls on that file: one close, which succeeds.
TEST(ZoneFile, IsClosedOnceRead)
{
    SKIP_WHERE(NoTracing());
    const std::string zone = ZoneFileOf("<+0545>-5:45");
    const std::string log = TempPath();
    const auto [run, shown] =
        RunInOneMinute({.Tz = zone, .Wrapper = Strace(log, {}, zone)}, 5 * 3600 + 45 * 60);
    ExpectSheetOf(run, shown, "the zone file");
    const std::string traced = ReadFile(log);
    std::vector<std::string> closes;
    std::istringstream lines(traced);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("close("))
            closes.push_back(line);
    ASSERT_EQ(closes.size(), 1U) << traced;
    EXPECT_TRUE(closes[0].ends_with(" = 0")) << traced;
    std::remove(zone.c_str());
    std::remove(log.c_str());
}

// A read of the zone file that a signal interrupts, once, injected by
// strace: it is read again, and the zone applied; an empty file read
// again is no zone file. A run that kept reading would meet the time limit.
TEST(ZoneFile, AnInterruptedReadIsReadAgain)
{
    SKIP_WHERE(NoTracing());
    const auto interrupted = [](const std::string &zone) {
        std::vector<std::string> wrapper = {"timeout", "60"};
        for (const std::string &word : Strace("", {"read:error=EINTR:when=1"}, zone))
            wrapper.push_back(word);
        return Launch{.Tz = zone, .Wrapper = wrapper};
    };
    const std::string zone = ZoneFileOf("<+0545>-5:45");
    const auto [run, shown] = RunInOneMinute(interrupted(zone), 5 * 3600 + 45 * 60);
    ExpectSheetOf(run, shown, "the zone file");
    const std::string empty = TempFileOf("");
    ExpectNoSheet(RunProgram(interrupted(empty)), ZoneLine(empty, NotAZone));
    std::remove(zone.c_str());
    std::remove(empty.c_str());
}

// With standard input closed, the zone file is opened as descriptor 0,
// and read as any other.
TEST(ZoneFile, WithStandardInputClosedTheZoneIsRead)
{
    const std::string zone = ZoneFileOf("<+0545>-5:45");
    const Launch launch{.Tz = zone, .Prepare = [] {
                            close(STDIN_FILENO);
                        }};
    const auto [run, shown] = RunInOneMinute(launch, 5 * 3600 + 45 * 60);
    ExpectSheetOf(run, shown, "the zone file");
    std::remove(zone.c_str());
}

// The longest path that Linux opens is 4095 bytes before its NUL: a zone
// named by a path that long, or by a name whose path under TZDIR is that
// long, is read; a byte more is too long, and so is one far longer.
// Slashes pad each out, in the path, in TZDIR and in the name, under a
// TZDIR of the longest and of the root alone.
TEST(ZoneFile, TheLongestPathThatLinuxOpensIsRead)
{
    const std::string folder = TempFolder();
    std::filesystem::create_directory(folder + "/Test");
    std::filesystem::rename(ZoneFileOf("<+0545>-5:45"), folder + "/Test/Closing");
    const std::string zone = folder + "/Test/Closing"; // +05:45
    const auto slashes = [](std::size_t length, std::size_t others) {
        return std::string(length - others, '/');
    };
    const std::string tooLong = SystemError(ENAMETOOLONG);
    const std::size_t longest = 4095;
    const std::string name = "Test/Closing";
    const struct {
        std::string Tz;
        std::optional<std::string> TzDir;
        std::string Reason; // "": the zone's sheet
    } cases[] = {
        {slashes(longest, zone.size()) + zone, std::nullopt, ""},
        {slashes(longest + 1, zone.size()) + zone, std::nullopt, tooLong},
        {name, folder + slashes(longest, folder.size() + 1 + name.size()), ""},
        {name, folder + slashes(longest + 1, folder.size() + 1 + name.size()), tooLong},
        {"Test" + slashes(longest, folder.size() + 1 + name.size()) + "/Closing", folder, ""},
        {"Test" + slashes(longest + 1, folder.size() + 1 + name.size()) + "/Closing", folder,
         tooLong},
        {folder.substr(1) + slashes(longest, folder.size() + 1 + name.size()) + name, "/", ""},
        {folder.substr(1) + slashes(longest + 1, folder.size() + 1 + name.size()) + name, "/",
         tooLong},
        {slashes(3 * longest, zone.size()) + zone, std::nullopt, tooLong},
        {"Test" + slashes(3 * longest, folder.size() + 1 + name.size()) + "/Closing", folder,
         tooLong},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("TZ of " + std::to_string(c.Tz.size()) + " bytes, TZDIR of " +
                     std::to_string(c.TzDir.value_or("").size()));
        Launch launch{.Tz = c.Tz};
        if (c.TzDir)
            launch.Env = {"TZDIR=" + *c.TzDir};
        if (!c.Reason.empty()) {
            ExpectNoSheet(RunProgram(launch), ZoneLine(c.Tz, c.Reason));
            continue;
        }
        const auto [run, shown] = RunInOneMinute(launch, 20700);
        ExpectSheetOf(run, shown, "the zone file");
    }
    std::filesystem::remove_all(folder);
}

} // namespace
