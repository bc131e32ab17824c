// The test harness: child processes, the real binary under a chosen
// standard output and TZ, pseudo-terminals and strace logs.
// SPDX-License-Identifier: MIT
#include "process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/capability.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// Runs programs or test bodies in forked children and hands back what they wrote and how they
// ended. RunProgram builds the argument list and environment, forks, sets up the child step by
// step, executes it, then reads its pipes to their end before waiting for it; RunInChild does the
// same for a function, over a socket. The probes for strace and for root's powers are built on
// these and keep their answer in a static for the life of the process. Pseudo-terminals, temporary
// files, strace logs and the minute's clock have helpers of their own.
extern char **environ;

namespace {

// Builds the null-terminated array that exec takes. The pointers lead into the strings of words,
// so words must outlive the result and must not grow or change while it is in use.
std::vector<char *> Pointers(std::vector<std::string> &words)
{
    std::vector<char *> pointers;
    for (std::string &word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

timespec Now()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

// Sleeps until just before the second at, then spins on the precise clock,
// so that the caller goes on within microseconds of the second's start.
void WaitForSecond(std::time_t at)
{
    constexpr long Early = 2'000'000; // ns: well over any oversleep
    // For at = 100 this is 99.998 s; the loop on Now() below covers the last 2 ms. A second
    // already past makes both loops end at once.
    const timespec almost{at - 1, 1'000'000'000 - Early};
    // The deadline is absolute, so a sleep cut short by a signal starts again towards the same
    // instant. The call returns its error number and leaves errno alone.
    while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &almost, nullptr) == EINTR) {
    }
    while (Now().tv_sec < at) {
    }
}

// Both sides of a new pseudo-terminal; the slave side is -1, with errno
// saying why, where none can be had.
Terminal TryOpenTerminal()
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return {-1, -1};
    const char *name = grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
    const int slave = name != nullptr ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    if (slave < 0) {
        // close may set errno itself, and callers print it as the reason, so it is kept across the
        // call.
        const int error = errno;
        close(master);
        errno = error;
        return {-1, -1};
    }
    return {master, slave};
}

} // namespace

// A read that a signal interrupts is tried again; any other error ends the text just as the real
// end does. On a pipe the end comes only once every copy of the write end is closed, so callers
// close their own first.
std::string ReadAll(int fd)
{
    std::string text;
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n > 0)
            text.append(chunk, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            return text;
    }
}

std::string ReadFile(const std::string &path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path << ": " << std::strerror(errno);
    std::string text = fd >= 0 ? ReadAll(fd) : "";
    close(fd);
    return text;
}

std::string SystemError(int error)
{
    const char *probe = std::getenv("QUILLHOUR_ERROR_TEXT");
    if (probe == nullptr || *probe == '\0')
        return std::strerror(error);
    Launch launch{.Args = {std::to_string(error)}, .Program = probe};
    // RunProgram puts the emulator in front only when Program is empty, so for the probe it has to
    // be passed as the wrapper.
    if (const char *emulator = std::getenv("QUILLHOUR_EMULATOR"); emulator && *emulator)
        launch.Wrapper = {emulator};
    const Outcome text = RunProgram(launch);
    EXPECT_TRUE(ExitedWith(text.Status, 0)) << probe << ": " << text.Err;
    return text.Out;
}

Outcome RunProgram(const Launch &launch)
{
    // The command line grows in running order: wrapper, emulator, program, arguments. With strace
    // as wrapper and an emulator set, strace therefore traces the emulator that runs the program.
    std::vector<std::string> args = launch.Wrapper;
    const char *emulator = std::getenv("QUILLHOUR_EMULATOR");
    if (emulator != nullptr && *emulator != '\0' && launch.Program.empty())
        args.emplace_back(emulator);
    const char *program = std::getenv("QUILLHOUR_PROGRAM");
    if (!launch.Program.empty())
        args.push_back(launch.Program);
    else
        args.emplace_back(program != nullptr && *program != '\0' ? program : QUILLHOUR_PATH);
    args.insert(args.end(), launch.Args.begin(), launch.Args.end());
    std::vector<std::string> env = launch.Env;
    if (launch.Tz)
        env.push_back("TZ=" + *launch.Tz);
    // Only the first given entries are the test's own; inherited ones are compared with these, not
    // with each other.
    const std::size_t given = env.size();
    // The zone is the test's to name: TZ and TZDIR that the caller exported
    // are not passed on.
    for (char **entry = environ; *entry != nullptr; ++entry) {
        const std::string inherited = *entry;
        // The name keeps its '=', so that "TZ=" does not match a variable whose name merely begins
        // with TZ.
        const std::string name = inherited.substr(0, inherited.find('=') + 1);
        const auto same = [&](const std::string &e) {
            return e.starts_with(name);
        };
        if (name != "TZ=" && name != "TZDIR=" &&
            std::none_of(env.begin(), env.begin() + given, same))
            env.push_back(inherited);
    }
    // Taken only now that both lists are complete, since a later push_back could move the strings
    // and leave the pointers dangling.
    std::vector<char *> argv = Pointers(args);
    std::vector<char *> envp = Pointers(env);

    const bool capture = launch.Stdout < 0 && !launch.CloseStdout;
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    // Both ends close on exec. The copies that dup2 makes on 1 and 2 do not, so the program gets
    // those and no stray pipe end.
    if ((capture && pipe2(out, O_CLOEXEC) != 0) || pipe2(err, O_CLOEXEC) != 0)
        ADD_FAILURE() << "pipe: " << std::strerror(errno);

    // Text still in stdio's buffers would be copied into the child by fork and could come out
    // twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (launch.CloseStdout)
            close(STDOUT_FILENO);
        else
            dup2(capture ? out[1] : launch.Stdout, STDOUT_FILENO);
        // Comes after standard output is in place, because StderrToStdout copies whatever
        // descriptor 1 is by then.
        dup2(launch.StderrToStdout ? STDOUT_FILENO : err[1], STDERR_FILENO);
        // An ignored signal stays ignored across exec, so the choice is set either way and does
        // not depend on how the tests were started.
        signal(SIGPIPE, launch.IgnoreSigpipe ? SIG_IGN : SIG_DFL);
        // The descriptors opened here may land on the pipe ends at 3 and above. That does no harm
        // now, as 1 and 2 already hold their copies.
        if (launch.DescriptorLimit > 0)
            LimitDescriptors(launch.DescriptorLimit, launch.ExtraDescriptors);
        if (launch.NoReadOverride)
            DropReadOverride();
        if (launch.Prepare)
            launch.Prepare();
        // The last step before exec, so that none of the setup above delays the start past the
        // chosen second.
        if (launch.StartAt)
            WaitForSecond(*launch.StartAt);
        execvpe(argv[0], argv.data(), envp.data());
        // Reached only when exec fails; 127 is what a shell gives for a command not found. _exit
        // leaves out the exit handlers inherited from the test process.
        _exit(127);
    }

    Outcome outcome{};
    if (capture) {
        // While this process holds the write end, ReadAll would never see the end of the pipe.
        close(out[1]);
        outcome.Out = ReadAll(out[0]);
        close(out[0]);
    }
    close(err[1]);
    outcome.Err = ReadAll(err[0]);
    close(err[0]);
    // Waits after the reads: a child blocked on a full pipe would never exit.
    waitpid(pid, &outcome.Status, 0);
    return outcome;
}

void LimitDescriptors(int limit, int count)
{
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    for (int fd = 3; fd < 3 + count; ++fd)
        dup2(null, fd);
    // The descriptor from open may itself be one of those wanted. With count 2, 3 and 4 stay open:
    // a null of 3 is kept, while one of 7 is surplus and closed.
    if (null >= 3 + count)
        close(null);
    // Set last, since dup2 refuses a descriptor at or above the limit. Soft and hard limits are
    // the same, so an unprivileged program cannot raise it again.
    const rlimit descriptors{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    setrlimit(RLIMIT_NOFILE, &descriptors);
}

bool DropReadOverride()
{
    if (geteuid() == 0) {
        // The bounding set limits what root gains at the next exec; this process keeps the powers
        // it already holds.
        prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    }
    // Asks the kernel for the outcome, as the drops fail in a process without the right to make
    // them.
    return prctl(PR_CAPBSET_READ, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 || geteuid() != 0;
}

// In TMPDIR's folder as the kernel names it, with no link, "." or "//" on
// the way: strace -P finds a descriptor's file by that name, and says on
// standard error, among the program's own lines, that it resolved any
// other.
std::string TempPath()
{
    const char *folder = std::getenv("TMPDIR");
    const std::string given = folder != nullptr && *folder != '\0' ? folder : "/tmp";
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(given, error);
    EXPECT_FALSE(error) << given << ": " << error.message();
    // mkstemp replaces the six X's in place, so path then holds the name of the file it made.
    std::string path = (error ? given : real.string()) + "/quillhour-test-XXXXXX";
    const int fd = mkstemp(path.data());
    EXPECT_GE(fd, 0) << path << ": " << std::strerror(errno);
    close(fd);
    return path;
}

std::string TempFolder()
{
    const std::string folder = TempPath();
    // The file only served to find an unused name, and has to go before a folder can take it.
    std::filesystem::remove(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::string NoRunWithoutReadOverride()
{
    static const std::string why = [] {
        // A dropped capability cannot be put back into the bounding set, so the trial is made in a
        // child and the tests' own process keeps its powers.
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

// Never blocks: it takes what has already arrived and stops when nothing more is waiting or the
// other side is closed.
std::vector<std::string> Messages(int socket)
{
    std::vector<std::string> messages;
    // Each message is taken whole, whatever its size: a peek gives it.
    for (ssize_t n; (n = recv(socket, nullptr, 0, MSG_DONTWAIT | MSG_PEEK | MSG_TRUNC)) > 0;) {
        std::string message(static_cast<std::size_t>(n), '\0');
        // The peek left the message in the queue; this call removes it, into a buffer of exactly
        // its size.
        recv(socket, message.data(), message.size(), MSG_DONTWAIT);
        messages.push_back(message);
    }
    return messages;
}

bool ExitedWith(int status, int code)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

ChildOutcome RunInChild(const std::function<void()> &body)
{
    int ends[2];
    int err[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0 ||
        pipe2(err, O_CLOEXEC) != 0)
        ADD_FAILURE() << "socketpair or pipe: " << std::strerror(errno);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(ends[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        unsetenv("TZDIR"); // as in RunProgram: the zone is the body's to name
        body();
        // Also keeps a body that returns from running on into the rest of the tests as a second
        // test process.
        _exit(125);
    }
    close(ends[1]);
    close(err[1]);
    ChildOutcome outcome{};
    outcome.Err = ReadAll(err[0]);
    close(err[0]);
    waitpid(pid, &outcome.Status, 0);
    // Read only after the child has ended, when all its writes are queued. Nothing empties the
    // socket before that, so what a body writes must fit in its buffer.
    outcome.Writes = Messages(ends[0]);
    close(ends[0]);
    return outcome;
}

std::vector<std::string> WritesInChild(const std::function<void()> &body)
{
    ChildOutcome outcome = RunInChild(body);
    EXPECT_TRUE(ExitedWith(outcome.Status, 0)) << "status " << outcome.Status;
    EXPECT_EQ(outcome.Err, "");
    return outcome.Writes;
}

// Keeps a call's runs clear of the minute's turn at both ends: a few runs
// take a moment, and all of them must see the same minute.
std::int64_t WaitForSteadyMinute()
{
    // Nanoseconds into a minute pass 2^31, where a 32-bit long ends.
    constexpr std::int64_t Nano = 1'000'000'000;
    constexpr std::int64_t Earliest = Nano / 4; // 0.25 s into the minute
    constexpr std::int64_t Latest = 55 * Nano;  // 5 s before its end
    for (;;) {
        const timespec now = Now();
        const std::int64_t into = now.tv_sec % 60 * Nano + now.tv_nsec;
        if (into >= Earliest && into < Latest)
            return now.tv_sec / 60;
        // At 57 s into the minute the wait is 3 + 0.25 + 0.05 = 3.3 s, which lands 0.3 s into the
        // next; at 0.1 s it is 0.3 s, landing at 0.4 s. The extra 0.05 s puts the wake-up clear of
        // the bound.
        const std::int64_t wait = (into < Earliest ? 0 : 60 * Nano - into) + Earliest + Nano / 20;
        const timespec pause{static_cast<std::time_t>(wait / Nano), static_cast<long>(wait % Nano)};
        // A sleep cut short needs no care, as the loop looks at the clock again.
        nanosleep(&pause, nullptr);
    }
}

std::int64_t CurrentMinute()
{
    return Now().tv_sec / 60;
}

std::string NoTerminal()
{
    const Terminal terminal = TryOpenTerminal();
    if (terminal.Slave < 0)
        return std::string("no pseudo-terminal here: ") + std::strerror(errno);
    close(terminal.Slave);
    close(terminal.Master);
    return "";
}

std::string NoTracing()
{
    static const std::string why = [] {
        Launch traced;
        // The trace goes to /dev/null, which leaves standard error to strace's own complaint, the
        // text of the reason. Where strace is missing, exec fails without a word and Err is empty.
        traced.Wrapper = {"strace", "-qq", "-o", "/dev/null"};
        const Outcome run = RunProgram(traced);
        if (ExitedWith(run.Status, 0))
            return std::string();
        return "strace cannot trace here: " + (run.Err.empty() ? "it does not start" : run.Err);
    }();
    return why;
}

std::string NoteSkip(const std::string &why)
{
    const char *log = std::getenv("QUILLHOUR_SKIPPED");
    if (why.empty() || log == nullptr || *log == '\0')
        return why;
    // Null when no test is running; the line then holds the reason alone.
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    std::string line = why;
    if (test != nullptr)
        line = std::string(test->test_suite_name()) + "." + test->name() + ": " + why;
    // A reason may quote several lines of a program's errors, and each skip must stay one line. A
    // final newline becomes a space, which the next step trims.
    std::replace(line.begin(), line.end(), '\n', ' ');
    line.erase(line.find_last_not_of(' ') + 1);
    line += '\n';
    // Opened for appending and written in one call, so that test processes sharing the log add
    // whole lines.
    const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0 && write(fd, line.data(), line.size()) < 0)
        ADD_FAILURE() << log << ": " << std::strerror(errno);
    close(fd);
    return why;
}

Terminal OpenTerminal()
{
    const Terminal terminal = TryOpenTerminal();
    EXPECT_GE(terminal.Slave, 0) << std::strerror(errno);
    termios modes{};
    tcgetattr(terminal.Slave, &modes);
    // With output processing on, the terminal would turn each "\n" into "\r\n" before the master
    // side reads it.
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(terminal.Slave, TCSANOW, &modes);
    return terminal;
}

std::string DrainTerminal(Terminal terminal)
{
    // With the slave side closed everywhere, the master side gives what is
    // left and then EIO.
    close(terminal.Slave);
    std::string text;
    pollfd ready{terminal.Master, POLLIN, 0};
    char chunk[4096];
    // Each wait is limited to 5 s, so a slave side still open in some process ends the drain late
    // instead of hanging it.
    while (poll(&ready, 1, 5000) > 0) {
        const ssize_t n = read(terminal.Master, chunk, sizeof chunk);
        if (n <= 0)
            break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    close(terminal.Master);
    return text;
}

// Counts only lines that begin with the call itself, so a log with process numbers in front gives
// nothing. strace shortens long strings unless told otherwise, and only the bytes it shows come
// back.
std::vector<std::string> WritesToStdout(const std::string &logPath)
{
    std::vector<std::string> writes;
    std::ifstream log(logPath);
    const std::string lead = "write(1, \"";
    for (std::string line; std::getline(log, line);) {
        if (!line.starts_with(lead))
            continue;
        std::string bytes;
        // Each byte takes four characters, "\x" and two hex digits: \x41\x0a gives "A" and a
        // newline. The closing quote ends the loop.
        for (std::size_t at = lead.size(); line.compare(at, 2, "\\x") == 0; at += 4)
            bytes += static_cast<char>(std::stoi(line.substr(at + 2, 2), nullptr, 16));
        writes.push_back(bytes);
    }
    return writes;
}
