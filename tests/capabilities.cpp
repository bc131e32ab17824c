// Root's power to read whatever file modes say, dropped from the bounding
// set, and a run of the program without it.
// SPDX-License-Identifier: MIT
#include "capabilities.h"

#include "process.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// The drop takes effect at the next exec: the bounding set limits what a program started as root
// gains, not what this process already holds.
bool DropReadOverride()
{
    if (geteuid() == 0) {
        prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    }
    // The set is read back, so a refused drop gives false for root.
    return prctl(PR_CAPBSET_READ, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 || geteuid() != 0;
}

std::string NoRunWithoutReadOverride()
{
    // Static, so the fork and the trial run happen once per process.
    static const std::string why = [] {
        // Tried in a child, since a capability dropped from the bounding set cannot be put back.
        const pid_t pid = fork();
        if (pid == 0)
            _exit(DropReadOverride() ? 0 : 1);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!ExitedWith(status, 0))
            return std::string("root here cannot give up reading files that it may not read");
        const Outcome run = RunProgram({.Tz = "UTC0", .NoReadOverride = true});
        if (ExitedWith(run.Status, 0))
            return std::string();
        return "without root's power to read whatever file modes say, the program does not "
               "start here, as where an emulator opens it after exec: status " +
               std::to_string(run.Status) + ", \"" + run.Err + "\"";
    }();
    return why;
}
