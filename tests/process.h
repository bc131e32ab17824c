// Runs code of the program in a child process, or the real quillhour binary
// with a chosen standard output, time zone, environment, limits and
// arguments, within one minute of the real clock. The binary is the one
// built beside the tests, or QUILLHOUR_PROGRAM when that is set, run under
// the emulator in QUILLHOUR_EMULATOR when that is set: so the tests that
// can fail under an emulator also check a binary built for another
// architecture. What a run must print is in sheets.h; the line of a zone
// that cannot be used in zones.h.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct Launch {
    std::optional<std::string> Tz{};    // TZ is unset when absent
    std::vector<std::string> Env{};     // "NAME=value", in place of any NAME inherited;
                                        // TZDIR is not inherited
    std::vector<std::string> Args{};    // after the program's name
    std::vector<std::string> Wrapper{}; // run the program under this, e.g. strace
    int Stdout = -1;                    // -1: captured through a pipe
    bool CloseStdout = false;
    bool StderrToStdout = false; // standard error goes where standard output does
    bool IgnoreSigpipe = false;
    std::optional<std::time_t> StartAt{}; // exec at the first instant of this second
    int DescriptorLimit = 0;              // RLIMIT_NOFILE; 0 leaves it as it is
    int ExtraDescriptors = 0;             // with a limit: open at 3, 4, ... besides 0 to 2
    bool NoReadOverride = false;          // root, too, may read only what file modes allow
    std::string Program{};                // run this, found on PATH, in place of quillhour
    std::function<void()> Prepare{};      // called in the child just before exec
    bool FixedLayout = false;             // no random layout: the code where symbols.h finds it
};

struct Outcome {
    std::string Out; // empty unless standard output was captured
    std::string Err;
    int Status;                  // as waitpid gives it
    std::int64_t StartDelay = 0; // with StartAt: ns from that second's start to the exec
    int Pid = 0;                 // the process's id, which it keeps across the exec
};

Outcome RunProgram(const Launch &launch);

// The path of the binary under test: QUILLHOUR_PROGRAM where that is set,
// else the one built beside the tests.
std::string ProgramPath();

// All that a descriptor gives until its end, or a file's bytes.
std::string ReadAll(int fd);
std::string ReadFile(const std::string &path);

// The text that the C library of the binary under test gives for error:
// where QUILLHOUR_ERROR_TEXT names a program of that build, what it
// prints for the error's name, under QUILLHOUR_EMULATOR where that is set;
// else this process's own.
std::string SystemError(int error);

// Puts standard input on /dev/null, so that 0 to 2 are all open, opens
// count more descriptors from 3 on, left open across exec, and then sets
// the limit on open descriptors.
void LimitDescriptors(int limit, int count);

// Whether a wait status says that the process exited with code.
bool ExitedWith(int status, int code);

// The messages waiting on a SOCK_SEQPACKET socket, one per write.
std::vector<std::string> Messages(int socket);

struct ChildOutcome {
    std::vector<std::string> Writes; // to standard output, one per write
    std::string Err;
    int Status; // as waitpid gives it
};

// Calls body in a child process whose standard output is a SOCK_SEQPACKET
// socket, which keeps write boundaries, and whose standard error is
// captured, and from which TZDIR is gone. The body ends the child; if it
// returns, the status is 125; a body that hangs is ended by SIGALRM.
ChildOutcome RunInChild(const std::function<void()> &body);

// The writes of RunInChild, for a body that must end with status 0.
std::vector<std::string> WritesInChild(const std::function<void()> &body);

// Waits until the current minute has well begun and is far from its end.
// Returns that minute, counted from the epoch.
std::int64_t WaitForSteadyMinute();
std::int64_t CurrentMinute();

// Calls body and returns what it gives; calls it again, up to three times,
// while the real minute turned over as it ran, so that every run inside
// one call sees the same minute.
template <class Body> auto WithinOneMinute(Body body)
{
    for (int attempt = 1;; ++attempt) {
        const std::int64_t minute = WaitForSteadyMinute();
        auto result = body();
        if (CurrentMinute() == minute || attempt == 3)
            return result;
    }
}
