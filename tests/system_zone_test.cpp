// The system's zone, TZ unset, on the real binary in a mount namespace of
// its own: /etc/localtime read, missing or a link to nothing (universal
// time), or there but unusable (no sheet, and the line names it).
// SPDX-License-Identifier: MIT
#include "sheets.h"
#include "skips.h"
#include "zones.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Runs the child in a mount namespace of its own where /etc is a copy of
// the real one, each entry a link to it, but for /etc/localtime: a link to
// target, or none where target is empty. Ends the child with status 120
// where the namespace cannot be made, 121 where a path under realEtc is
// too long for Linux, as under a TMPDIR of nearly the longest path.
void WithSystemZone(const std::string &target, const std::string &realEtc)
{
    const auto fail = [] {
        _exit(errno == ENAMETOOLONG ? 121 : 120);
    };
    if (unshare(CLONE_NEWNS) != 0) {
        // Not root: a user namespace of its own may make one.
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            _exit(120);
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("/etc", realEtc.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0 ||
        mount("tmpfs", "/etc", "tmpfs", 0, "mode=755") != 0)
        fail();
    for (const auto &entry : std::filesystem::directory_iterator(realEtc)) {
        const std::string name = entry.path().filename();
        if (name != "localtime" && symlink(entry.path().c_str(), ("/etc/" + name).c_str()) != 0)
            fail();
    }
    if (!target.empty() && symlink(target.c_str(), "/etc/localtime") != 0)
        fail();
}

// The zone folder of the tests, for /etc/localtime to link to.
class SystemZone : public ZoneFolder {};

// TZ unset: the system's zone, /etc/localtime, read; missing, or a link to
// nothing, which is universal time; or there but unusable, which gives no
// sheet and names /etc/localtime. TZDIR plays no part.
TEST_F(SystemZone, IsReadOrUniversalTimeOrNoSheet)
{
    const std::string realEtc = Folder + "/real-etc";
    std::filesystem::create_directory(realEtc);
    const auto probe = RunProgram({.Program = "true", .Prepare = [&] {
                                       WithSystemZone("", realEtc);
                                   }});
    SKIP_WHERE(ExitedWith(probe.Status, 121)
                   ? "TMPDIR's path leaves no room for links to the entries of /etc under " +
                         realEtc
               : !ExitedWith(probe.Status, 0)
                   ? "no mount namespace of its own here, as root or in a user namespace"
                   : "");
    const std::string fifo = Folder + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string Target; // "": no /etc/localtime
        std::optional<std::string> TzDir;
        std::optional<std::string> Reason; // absent: the zone's sheet
    } cases[] = {
        {Folder + "/Asia/Kathmandu", std::nullopt, std::nullopt},
        {Folder + "/Asia/Kathmandu", "/nowhere", std::nullopt},
        {Folder + "/Test/EmptyDst", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {Folder + "/dangling", std::nullopt, std::nullopt},
        {"/etc/localtime", std::nullopt, SystemError(ELOOP)},
        {Folder + "/folder", std::nullopt, "a directory, not a zone file"},
        {Folder + "/notzone.tab", std::nullopt, NotAZone},
        {Folder + "/empty", std::nullopt, NotAZone},
        {Folder + "/corrupt", std::nullopt, DamagedZone("more transitions than 2000")},
        // a path the system sets, opened without a look first, as a zone
        // folder's names are: neither is a zone file, and neither waits
        {"/dev/null", std::nullopt, NotAZone},
        {fifo, std::nullopt, NotAZone},
        {Folder + "/Test/BadRule", std::nullopt,
         DamagedZone("a footer that is no POSIX rule \"<X>-5:45\"")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("/etc/localtime -> " + (c.Target.empty() ? "none" : c.Target));
        Launch launch{.Prepare = [&] {
            WithSystemZone(c.Target, realEtc);
        }};
        if (c.TzDir)
            launch.Env = {"TZDIR=" + *c.TzDir};
        if (c.Reason)
            ExpectNoSheet(RunProgram(launch), ZoneLine(std::nullopt, *c.Reason));
        else
            ExpectSheetOfDate(launch);
    }

    // No /etc/localtime, and no descriptor left to open one with: still
    // universal time, as the system names no zone. A dynamically linked
    // binary's loader stops first.
    const auto [limited, universal] = WithinOneMinute([&] {
        return std::pair{RunProgram({.Prepare =
                                         [&] {
                                             WithSystemZone("", realEtc);
                                             LimitDescriptors(3, 0);
                                         }}),
                         RunProgram({.Tz = "UTC0"})};
    });
    SCOPED_TRACE("no /etc/localtime, no descriptor left");
    if (QUILLHOUR_STATIC_PROGRAM) {
        EXPECT_TRUE(ExitedWith(limited.Status, 0)) << limited.Status << limited.Err;
        EXPECT_EQ(limited.Out, universal.Out);
    } else {
        EXPECT_TRUE(ExitedWith(limited.Status, 127)) << limited.Status << limited.Err;
    }
}

} // namespace
