// What TZ may name besides a zone file, on the real binary: a FIFO, a pipe,
// a device, a folder, a socket. Each run ends at once with its line and no
// sheet; a run that waited would be killed by the time limit and fail.
// Names with and without a ".." part, which is looked at first. And the
// transitions at one instant of a zone file: the later stands, before the
// footer's rule takes over as after it.
// SPDX-License-Identifier: MIT
#include "capabilities.h"
#include "process.h"
#include "sheets.h"
#include "skips.h"
#include "terminal.h"
#include "zones.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

// Far longer than any run: only a run that waits for input reaches it.
const std::vector<std::string> TimeLimit = {"timeout", "60"};

std::string NotAZoneFile(const std::string &what)
{
    return what + ", not a zone file";
}

TEST(ZoneKind, AFifoWithNoWriterEndsTheRunAtOnce)
{
    const std::string folder = TempFolder();
    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string &tz : {fifo, ":" + fifo})
        ExpectNoSheet(RunProgram({.Tz = tz, .Wrapper = TimeLimit}),
                      ZoneLine(tz, NotAZoneFile("a FIFO")));
    std::filesystem::remove_all(folder);
}

// Standard input is a pipe whose writer stays open the whole run.
TEST(ZoneKind, StandardInputOnAnOpenPipeEndsTheRunAtOnce)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const int reader = ends[0];
    const Outcome run = RunProgram({.Tz = "/dev/stdin", .Wrapper = TimeLimit, .Prepare = [&] {
                                        dup2(reader, STDIN_FILENO);
                                        close(ends[1]);
                                    }});
    close(ends[0]);
    close(ends[1]);
    ExpectNoSheet(run, ZoneLine("/dev/stdin", NotAZoneFile("a FIFO")));
}

TEST(ZoneKind, ADeviceOrAFolderEndsTheRunAtOnce)
{
    const std::string folder = TempFolder();
    const struct {
        std::string Tz;
        std::string What;
    } cases[] = {
        {"/dev/null", "a character device"},
        {"/dev/../dev/null", "a character device"},
        {folder, "a directory"},
        {folder + "/", "a directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("TZ=" + c.Tz);
        ExpectNoSheet(RunProgram({.Tz = c.Tz, .Wrapper = TimeLimit}),
                      ZoneLine(c.Tz, NotAZoneFile(c.What)));
    }
    // Under TZDIR, a name that climbs out of it is looked at too: a ".."
    // for each folder on the way down to it leads to the root.
    std::string climb;
    for (const char c : folder)
        if (c == '/')
            climb += "../";
    climb += "dev/null";
    ExpectNoSheet(RunProgram({.Tz = climb, .Env = {"TZDIR=" + folder}, .Wrapper = TimeLimit}),
                  ZoneLine(climb, NotAZoneFile("a character device")));
    std::filesystem::remove_all(folder);
}

// A folder of zones, for TZDIR, in a folder of its own: FIFOs beside it
// and in it, and folders and FIFOs in it whose names are dots that make no
// ".." part.
std::string FolderOfFifos()
{
    const std::string folder = TempFolder();
    const std::string zones = folder + "/zones";
    for (const char *name : {"sub", ".f", "..x", "x..", "..."})
        std::filesystem::create_directories(zones + "/" + name);
    for (const char *fifo :
         {"/fifo", "/zones/fifo", "/zones/.f/fifo", "/zones/..x/fifo", "/zones/x../fifo",
          "/zones/.../fifo", "/zones/sub/.f", "/zones/sub/..x", "/zones/sub/x..", "/zones/sub/..."})
        EXPECT_EQ(mkfifo((folder + fifo).c_str(), 0600), 0) << fifo;
    return folder;
}

// A name under TZDIR with a ".." part may lead out of it, and is looked at
// before it is opened, wherever the part stands: a FIFO is named so. A
// name without one is opened, without waiting for a writer, and what it
// reads is no zone file: dots that make no ".." part are such names.
TEST(ZoneKind, ANameWithADotDotPartIsLookedAtFirst)
{
    const std::string folder = FolderOfFifos();
    const std::string fifo = NotAZoneFile("a FIFO");
    const struct {
        const char *Tz;
        std::string Reason;
    } cases[] = {
        {"../fifo", fifo},      {"sub/../fifo", fifo},  {"fifo", NotAZone},
        {"./fifo", NotAZone},   {".f/fifo", NotAZone},  {"..x/fifo", NotAZone},
        {"x../fifo", NotAZone}, {".../fifo", NotAZone}, {"sub/.f", NotAZone},
        {"sub/..x", NotAZone},  {"sub/x..", NotAZone},  {"sub/...", NotAZone},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("TZ=") + c.Tz);
        ExpectNoSheet(
            RunProgram({.Tz = c.Tz, .Env = {"TZDIR=" + folder + "/zones"}, .Wrapper = TimeLimit}),
            ZoneLine(c.Tz, c.Reason));
    }
    std::filesystem::remove_all(folder);
}

// A ".." at the end of a name, or alone, leads to a folder, which is
// looked at too: in a folder that may be searched but not read, it is a
// folder, where "." alone, opened as any name is, cannot be read. None of
// these names a FIFO, and the program runs without the time limit's
// wrapper: without root's power to search any folder, the wrapper could
// not run it in a build chroot whose folders are another user's.
TEST(ZoneKind, ANameThatEndsInADotDotPartIsLookedAtFirst)
{
    SKIP_WHERE(NoRunWithoutReadOverride());
    const std::string folder = FolderOfFifos();
    const std::string zones = folder + "/zones";
    chmod(zones.c_str(), 0300);
    chmod(folder.c_str(), 0300);
    const std::pair<const char *, std::string> cases[] = {
        {"sub/..", NotAZoneFile("a directory")},
        {"..", NotAZoneFile("a directory")},
        {".", SystemError(EACCES)},
    };
    for (const auto &[tz, reason] : cases) {
        SCOPED_TRACE(std::string("TZ=") + tz);
        ExpectNoSheet(RunProgram({.Tz = tz, .Env = {"TZDIR=" + zones}, .NoReadOverride = true}),
                      ZoneLine(tz, reason));
    }
    chmod(folder.c_str(), 0700);
    chmod(zones.c_str(), 0700);
    std::filesystem::remove_all(folder);
}

// A socket, bound to a name in a folder of its own: a name relative to
// that folder, since the path of a socket has a bound of its own.
TEST(ZoneKind, ASocketEndsTheRunAtOnce)
{
    const std::string folder = TempFolder();
    const ChildOutcome bound = RunInChild([&] {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, "socket");
        _exit(chdir(folder.c_str()) == 0 && fd >= 0 &&
                      bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
                  ? 0
                  : 1);
    });
    ASSERT_TRUE(ExitedWith(bound.Status, 0)) << bound.Status;
    const std::string socket = folder + "/socket";
    ExpectNoSheet(RunProgram({.Tz = socket, .Wrapper = TimeLimit}),
                  ZoneLine(socket, NotAZoneFile("a socket")));
    std::filesystem::remove_all(folder);
}

// A block device, the first that /dev holds: a machine without one, as a
// container may be, cannot show it.
TEST(ZoneKind, ABlockDeviceEndsTheRunAtOnce)
{
    std::string device;
    for (const auto &entry : std::filesystem::directory_iterator("/dev"))
        if (entry.is_block_file() && !entry.is_symlink()) {
            device = entry.path();
            break;
        }
    SKIP_WHERE(device.empty() ? "no block device in /dev here" : "");
    ExpectNoSheet(RunProgram({.Tz = device, .Wrapper = TimeLimit}),
                  ZoneLine(device, NotAZoneFile("a block device")));
}

// A terminal, named by its path, is a character device like any other: it
// is neither read nor made the controlling terminal.
TEST(ZoneKind, ATerminalEndsTheRunAtOnce)
{
    SKIP_WHERE(NoTerminal());
    const Terminal terminal = OpenTerminal();
    char name[256];
    ASSERT_EQ(ttyname_r(terminal.Slave, name, sizeof name), 0);
    const Outcome run = RunProgram({.Tz = name, .Wrapper = TimeLimit});
    DrainTerminal(terminal);
    ExpectNoSheet(run, ZoneLine(std::string(name), NotAZoneFile("a character device")));
}

// Transitions at 1700000000 to EST, at 1705000000 to a type of -10000 s
// (-02:46:40), and two at 1710054000 (07:00 UTC on 10 March 2024, when
// EST5EDT,M3.2.0,M11.1.0 starts daylight saving) to EDT and that type
// again, which stands. As the file without the transition to EDT, the
// last two transitions change nothing, and the rule takes over from the
// type before them: EDT from 1710054000 to the end in November.
TEST(ZoneKind, OfTransitionsAtOneInstantTheLaterStands)
{
    TzifParts parts{.Times = {1700000000, 1705000000, 1710054000, 1710054000},
                    .TimeTypes = {0, 1, 2, 1},
                    .Types = {{-18000, 0, 0}, {-10000, 0, 4}, {-14400, 1, 8}},
                    .Abbreviations = std::string("EST\0QXT\0EDT", 12),
                    .Footer = "\nEST5EDT,M3.2.0,M11.1.0\n"};
    const std::string doubled = TempFileOf(TzifBytes(parts));
    parts.Times = {1700000000, 1705000000, 1710054000};
    parts.TimeTypes = {0, 1, 1};
    const std::string single = TempFileOf(TzifBytes(parts));
    const struct {
        long long When;
        const char *Shown;
        const char *Why;
    } rows[] = {
        {1704999999, "14:06", "19:06:39 UTC on 11 January 2024, EST"},
        {1705000000, "16:20", "19:06:40 UTC, -02:46:40 from then"},
        {1710053999, "04:13", "06:59:59 UTC on 10 March 2024, still -02:46:40"},
        {1710054000, "03:00", "07:00:00 UTC, EDT by the rule"},
        {Utc("2024-07-01 12:00:00"), "08:00", "EDT in July"},
        {Utc("2024-11-03 05:59:59"), "01:59", "the end, 02:00 EDT on 3 November, is 06:00 UTC"},
        {Utc("2024-11-03 06:00:00"), "01:00", "EST from then"},
    };
    for (const std::string &zone : {doubled, single})
        for (const auto &row : rows) {
            SCOPED_TRACE((zone == doubled ? "with" : "without") +
                         std::string(" the duplicate at ") + std::to_string(row.When) + ": " +
                         row.Why);
            EXPECT_EQ(LocalTimeUnder(zone, row.When), row.Shown);
        }
    std::filesystem::remove(doubled);
    std::filesystem::remove(single);
}

} // namespace
