// A zone file that the program reads, or cannot: on the real binary, one
// that is there but cannot be read or used, a read that fails, and the
// limit on descriptors, under which a zone that could not be read gives no
// sheet.
// SPDX-License-Identifier: MIT
#include "capabilities.h"
#include "sheets.h"
#include "skips.h"
#include "strace.h"
#include "zones.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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
        bool Applied;     // the zone's sheet, status 0; else status 1
        std::string Twin; // what TZ gives its sheet with descriptors to spare
    } cases[] = {
        {Kathmandu, 3, 0, false, ""},
        {Kathmandu, 4, 1, false, ""},
        {"UTC", 3, 0, false, ""},
        {std::nullopt, 3, 0, !systemZone, "UTC0"},
        {"NPT-05:45", 3, 0, true, "NPT-05:45"},
        {Kathmandu, 16, 0, true, "NPT-05:45"},
    };
    for (const auto &c : cases) {
        if (c.Limit < 16 && !stoppedFirst.empty())
            continue;
        const bool loaderStops = c.Limit < 16 && !QUILLHOUR_STATIC_PROGRAM;
        SCOPED_TRACE(c.Tz.value_or("TZ unset") + ", limit " + std::to_string(c.Limit) + ", " +
                     std::to_string(c.Extra) + " more open");
        const auto [limited, twin] = WithinOneMinute([&] {
            return std::pair{
                RunProgram({.Tz = c.Tz, .DescriptorLimit = c.Limit, .ExtraDescriptors = c.Extra}),
                RunProgram({.Tz = c.Twin})};
        });
        if (loaderStops) {
            EXPECT_TRUE(ExitedWith(limited.Status, 127)) << limited.Status << limited.Err;
            EXPECT_EQ(limited.Out, "");
        } else if (c.Applied) {
            EXPECT_TRUE(ExitedWith(limited.Status, 0)) << limited.Status << limited.Err;
            EXPECT_EQ(limited.Out, twin.Out);
        } else {
            ExpectNoSheet(limited, ZoneLine(c.Tz, SystemError(EMFILE)));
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

} // namespace
