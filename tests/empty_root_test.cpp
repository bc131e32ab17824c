// The static binary alone in an empty root, as in a container that holds no
// zone files: universal time where no zone is named, or where a name of
// universal time is; the time of a rule, which needs no file; and for any
// other zone no sheet, with the line that says where it was looked for.
// SPDX-License-Identifier: MIT
#include "sheets.h"
#include "skips.h"
#include "zones.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Makes root the child's root: root may, and so may an ordinary user in a
// user namespace of its own. Ends the child with status 120 where neither
// can.
void EnterRoot(const std::string &root)
{
    if (geteuid() != 0) {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER) != 0)
            _exit(120);
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    if (chroot(root.c_str()) != 0 || chdir("/") != 0)
        _exit(120);
}

// A folder that holds the binary under test and, where it runs under an
// emulator, that emulator, and nothing else; and how to run it there.
struct EmptyRoot {
    std::string Folder;
    Launch Run;
};

EmptyRoot MakeEmptyRoot()
{
    EmptyRoot root{TempFolder(), {}};
    std::filesystem::copy_file(ProgramPath(), root.Folder + "/quillhour");
    root.Run.Program = "/quillhour";
    if (const char *emulator = std::getenv("QUILLHOUR_EMULATOR"); emulator && *emulator) {
        std::filesystem::copy_file(emulator, root.Folder + "/emulator");
        root.Run.Wrapper = {"/emulator"};
    }
    const std::string folder = root.Folder;
    root.Run.Prepare = [folder] {
        EnterRoot(folder);
    };
    return root;
}

TEST(EmptyRoot, UniversalTimeOrTheLineThatSaysWhereItLooked)
{
    SKIP_WHERE(QUILLHOUR_STATIC_PROGRAM ? ""
                                        : "the binary under test is linked dynamically: an empty "
                                          "root has no loader for it");
    const EmptyRoot root = MakeEmptyRoot();
    Launch probe = root.Run;
    probe.Tz = "UTC0";
    const Outcome probed = RunProgram(probe);
    SKIP_WHERE(ExitedWith(probed.Status, 120)
                   ? "no root of its own here: neither root nor a user namespace may chroot"
                   : "");
    const std::string universal = "universal time";
    const struct {
        std::optional<std::string> Tz;
        std::optional<std::string> TzDir;
        long Offset;        // east of universal time, where there is a sheet
        std::string Reason; // else why there is none
    } cases[] = {
        {std::nullopt, std::nullopt, 0, ""},
        {"", std::nullopt, 0, ""},
        {"UTC", std::nullopt, 0, ""},
        {"Etc/UTC", std::nullopt, 0, ""},
        {"GMT", std::nullopt, 0, ""},
        {"Etc/Zulu", std::nullopt, 0, ""},
        {"UTC", "/zones", 0, ""},
        {"JST-9", std::nullopt, 9 * 3600, ""},
        {"Europe/Berlin", std::nullopt, 0, NoSuchZone},
        {"Europe/Berlin", "/zones", 0, NoSuchZoneIn("/zones")},
        {"/usr/share/zoneinfo/UTC", std::nullopt, 0, NoSuchFile},
        {"/usr/share/zoneinfo/Europe/Berlin", std::nullopt, 0, NoSuchFile},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("TZ=" + c.Tz.value_or("(unset)") + (c.TzDir ? " TZDIR=" + *c.TzDir : ""));
        Launch launch = root.Run;
        launch.Tz = c.Tz;
        if (c.TzDir)
            launch.Env = {"TZDIR=" + *c.TzDir};
        if (!c.Reason.empty()) {
            ExpectNoSheet(RunProgram(launch), ZoneLine(c.Tz, c.Reason));
            continue;
        }
        const auto [run, shown] = RunInOneMinute(launch, c.Offset);
        ExpectSheetOf(run, shown, c.Offset == 0 ? universal : "the rule");
    }
    std::filesystem::remove_all(root.Folder);
}

} // namespace
