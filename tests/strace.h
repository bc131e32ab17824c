// strace for the tests: the one way to run a program under it, with a
// fault injected into its syscalls; why it cannot trace here; and the
// writes to standard output that its log shows.
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// The words that run a program under strace, before the program's own
// (Launch's Wrapper): quiet, and logging to log, or to /dev/null where it
// is "", every write and close and the syscalls of the faults, with all
// their bytes in hex. Each fault is what strace's inject= takes, such as
// "write:error=EIO:when=3", one for each syscall at most; given a path,
// only the syscalls on that file are traced and so faulted.
std::vector<std::string> Strace(const std::string &log = "",
                                const std::vector<std::string> &faults = {},
                                const std::string &path = "");

// Why strace cannot trace the program here, as a build chroot or a
// container may forbid it, or "" where it can. A test skips with the
// reason rather than pass.
std::string NoTracing();

// The bytes of each write to standard output in a log of Strace's.
std::vector<std::string> WritesToStdout(const std::string &logPath);
