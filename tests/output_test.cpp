// Where the sheet goes and what happens when it cannot get there, on the
// real binary with real files, sockets, pipes and pseudo-terminals.
// SPDX-License-Identifier: MIT
#include "sheets.h"
#include "skips.h"
#include "strace.h"
#include "symbols.h"
#include "tempfiles.h"
#include "terminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// On a terminal at 14:07 every flush is one write: the heading, the empty
// line that closes it, then one write per row.
std::vector<std::string> TerminalWritesAt1407()
{
    const char *const quarters[] = {"-   :15 \n", "-   :30 \n", "-   :45 \n"};
    std::vector<std::string> writes = {"### Quillhour", "\n\n", "-  2:07p \n"};
    for (int hour = 3; hour <= 8; ++hour) {
        writes.insert(writes.end(), std::begin(quarters), std::end(quarters));
        if (hour <= 7)
            writes.push_back("-  " + std::to_string(hour) + ":00 \n");
    }
    return writes;
}

std::string Joined(const std::vector<std::string> &writes, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += writes[i];
    return text;
}

// The functions that find a failure, as the symbol table names them: a
// write that fails, during the run or at the end, fails in FlushOutput;
// the close, in FinishRun, or, where the build put FinishRun in line, as
// a build with link-time optimisation does, in main, its one caller.
const std::string InFlushOutput = "_Z11FlushOutputv";
std::string InFinishRun()
{
    return HasFunction("_Z9FinishRunv") ? "_Z9FinishRunv" : "main";
}

// The run ended as a failed write ends it: status 217, and the report,
// whose code address lies in the function that found the failure. The run
// must have a fixed layout, so that the address can be named. Where the
// functions cannot be named, as in a stripped binary, the test skips once
// the rest is checked.
void ExpectReportFrom(const Outcome &run, const std::string &function)
{
    EXPECT_TRUE(ExitedWith(run.Status, 217)) << run.Status;
    const std::optional<std::uint64_t> address = ReportedAddress(run.Err);
    ASSERT_TRUE(address) << "no report of a failed write: \"" << run.Err << '"';
    SKIP_WHERE(NoFunctionNames());
    EXPECT_EQ(FunctionReturnedTo(*address), function) << run.Err;
}

struct TracedRun {
    Outcome Run;
    std::string Arrived;             // what reached standard output's file or terminal
    std::vector<std::string> Writes; // the writes to standard output, as traced
};

// Runs the program under strace, with the faults given, and with a
// regular file as standard output, tracing the syscalls on that file
// alone.
TracedRun RunToFile(const std::vector<std::string> &faults = {},
                    const std::optional<std::string> &tz = std::nullopt)
{
    const std::string file = TempPath();
    const std::string log = TempPath();
    const int fd = open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    TracedRun run;
    run.Run = RunProgram(
        {.Tz = tz, .Wrapper = Strace(log, faults, file), .Stdout = fd, .FixedLayout = true});
    close(fd);
    run.Arrived = ReadFile(file);
    run.Writes = WritesToStdout(log);
    std::remove(file.c_str());
    std::remove(log.c_str());
    return run;
}

// Runs the program at 14:07 with a pseudo-terminal as standard output,
// under strace, which fails the given write with EIO when it is not 0.
TracedRun RunOnTerminalAt1407(int failingWrite)
{
    return WithinOneMinute([&] {
        const std::string log = TempPath();
        std::vector<std::string> faults;
        if (failingWrite != 0)
            faults.push_back("write:error=EIO:when=" + std::to_string(failingWrite));
        const Terminal terminal = OpenTerminal();
        TracedRun run;
        run.Run = RunProgram({.Tz = TzShowing(14, 7),
                              .Wrapper = Strace(log, faults),
                              .Stdout = terminal.Slave,
                              .FixedLayout = true});
        run.Arrived = DrainTerminal(terminal);
        run.Writes = WritesToStdout(log);
        std::remove(log.c_str());
        return run;
    });
}

TEST(Output, LeavesInOneWriteWhenNotATerminal)
{
    // A SOCK_SEQPACKET socket keeps the boundaries of the writes.
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    const Outcome run = RunProgram({.Stdout = ends[1]});
    close(ends[1]);
    EXPECT_TRUE(ExitedWith(run.Status, 0)) << run.Status;
    const std::vector<std::string> messages = Messages(ends[0]);
    close(ends[0]);
    ASSERT_EQ(messages.size(), 1u);
    ExpectWholeSheet(messages[0]);

    // The same for a regular file, counted by strace.
    SKIP_WHERE(NoTracing());
    const TracedRun traced = RunToFile();
    EXPECT_TRUE(ExitedWith(traced.Run.Status, 0)) << traced.Run.Status << traced.Run.Err;
    ASSERT_EQ(traced.Writes.size(), 1u);
    EXPECT_EQ(traced.Writes[0], traced.Arrived);
    ExpectWholeSheet(traced.Arrived);
}

TEST(Output, AnInterruptedWriteIsRetriedAndAShortOneFails)
{
    SKIP_WHERE(NoTracing());
    const TracedRun interrupted = RunToFile({"write:error=EINTR:when=1"});
    EXPECT_TRUE(ExitedWith(interrupted.Run.Status, 0)) << interrupted.Run.Status;
    ASSERT_EQ(interrupted.Writes.size(), 2u);
    EXPECT_EQ(interrupted.Writes[1], interrupted.Writes[0]);
    EXPECT_EQ(interrupted.Arrived, interrupted.Writes[1]);
    ExpectWholeSheet(interrupted.Arrived);

    // strace returns 100 without writing anything: the rest is dropped.
    const TracedRun shortened = RunToFile({"write:retval=100:when=1"});
    ExpectReportFrom(shortened.Run, InFlushOutput);
    EXPECT_EQ(shortened.Writes.size(), 1u);
    EXPECT_EQ(shortened.Arrived, "");
}

// A write that takes nothing has failed, though errno still says EINTR:
// here from isatty's ioctl, failed with EINTR by strace, since strace
// fails one call of a syscall alone. TZ is empty, universal time, which
// reads no file that could leave another error in errno before the write.
TEST(Output, AWriteThatTakesNothingFailsAfterAnInterruptedCall)
{
    SKIP_WHERE(NoTracing());
    const TracedRun run = RunToFile({"ioctl:error=EINTR", "write:retval=0:when=1"}, "");
    ExpectReportFrom(run.Run, InFlushOutput);
    EXPECT_EQ(run.Writes.size(), 1u) << "a write that takes nothing is not tried again";
    EXPECT_EQ(run.Arrived, "");
}

// A sheet is out only once standard output is closed: a failed close is a
// failed write, an interrupted one is not (the descriptor is closed).
TEST(Output, AFailedCloseIsAFailedWrite)
{
    SKIP_WHERE(NoTracing());
    const struct {
        const char *Fault;
        int Status;
    } cases[] = {{"close:error=EIO", 217}, {"close:error=EDQUOT", 217}, {"close:error=EINTR", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Fault);
        const TracedRun run = RunToFile({c.Fault});
        if (c.Status != 0) {
            ExpectReportFrom(run.Run, InFinishRun());
        } else {
            EXPECT_TRUE(ExitedWith(run.Run.Status, 0)) << run.Run.Status;
            EXPECT_EQ(run.Run.Err, "");
        }
        ExpectWholeSheet(run.Arrived);
    }
}

TEST(Output, OnATerminalEachLineLeavesAsItEnds)
{
    SKIP_WHERE(NoTerminal());
    SKIP_WHERE(NoTracing());
    const TracedRun run = RunOnTerminalAt1407(0);
    const std::vector<std::string> expected = TerminalWritesAt1407();
    EXPECT_TRUE(ExitedWith(run.Run.Status, 0)) << run.Run.Status << run.Run.Err;
    EXPECT_EQ(run.Run.Err, "");
    EXPECT_EQ(run.Writes, expected);
    EXPECT_EQ(run.Arrived, Joined(expected, expected.size()));
}

// The heading goes out before the clock is read: on a terminal it shows,
// and then the line that says why there is no sheet.
TEST(Output, OnATerminalTheHeadingShowsBeforeAZoneThatCannotBeUsed)
{
    SKIP_WHERE(NoTerminal());
    const Terminal terminal = OpenTerminal();
    const Outcome run =
        RunProgram({.Tz = "Europe/Brelin", .Stdout = terminal.Slave, .StderrToStdout = true});
    EXPECT_TRUE(ExitedWith(run.Status, 1)) << run.Status;
    EXPECT_EQ(DrainTerminal(terminal),
              "### Quillhour\n\nquillhour: cannot use the time zone \"Europe/Brelin\": no such "
              "zone in /usr/share/zoneinfo, nor a POSIX rule\n");
}

TEST(Output, FailedTerminalWriteEndsTheRunWithTheReport)
{
    SKIP_WHERE(NoTerminal());
    SKIP_WHERE(NoTracing());
    const std::vector<std::string> expected = TerminalWritesAt1407();
    for (std::size_t failing : {std::size_t{1}, std::size_t{2}, std::size_t{3}, expected.size()}) {
        SCOPED_TRACE("write " + std::to_string(failing) + " fails");
        const TracedRun run = RunOnTerminalAt1407(static_cast<int>(failing));
        ExpectReportFrom(run.Run, InFlushOutput);
        EXPECT_EQ(run.Writes.size(), failing) << "nothing more is written after the failure";
        EXPECT_EQ(run.Arrived, Joined(expected, failing - 1));
    }
}

// Where the sheet leaves only at the end, a failure there is reported all
// the same: a lost sheet must not end with status 0.
TEST(Output, AFailedLastFlushIsReported)
{
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    close(pipeEnds[0]);

    const struct {
        const char *Name;
        Launch How;
    } cases[] = {
        {"/dev/full", {.Stdout = full, .FixedLayout = true}},
        {"closed standard output", {.CloseStdout = true, .FixedLayout = true}},
        {"pipe without reader, SIGPIPE ignored",
         {.Stdout = pipeEnds[1], .IgnoreSigpipe = true, .FixedLayout = true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectReportFrom(RunProgram(c.How), InFlushOutput);
    }
    close(full);
    close(pipeEnds[1]);
}

TEST(Output, AHungUpTerminalIsReported)
{
    SKIP_WHERE(NoTerminal());
    Terminal hungUp = OpenTerminal();
    close(hungUp.Master);
    ExpectReportFrom(RunProgram({.Stdout = hungUp.Slave, .FixedLayout = true}), InFlushOutput);
    close(hungUp.Slave);
}

TEST(Output, AVanishedReaderEndsItThroughTheBrokenPipeSignal)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    close(pipeEnds[0]);
    const Outcome run = RunProgram({.Stdout = pipeEnds[1]});
    close(pipeEnds[1]);
    EXPECT_TRUE(WIFSIGNALED(run.Status) && WTERMSIG(run.Status) == SIGPIPE) << run.Status;
    EXPECT_EQ(run.Err, "");
}

} // namespace
