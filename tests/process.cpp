// The test harness: the real binary, or another program, under a chosen
// standard output, TZ, environment and limits, and the program's own code
// in a child process.
// SPDX-License-Identifier: MIT
#include "process.h"

#include "capabilities.h"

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
#include <poll.h>
#include <sys/mman.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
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
    // By its name: another architecture may number it otherwise.
    const char *name = strerrorname_np(error);
    EXPECT_NE(name, nullptr) << error;
    Launch launch{.Args = {name != nullptr ? name : ""}, .Program = probe};
    if (const char *emulator = std::getenv("QUILLHOUR_EMULATOR"); emulator && *emulator)
        launch.Wrapper = {emulator};
    const Outcome text = RunProgram(launch);
    EXPECT_TRUE(ExitedWith(text.Status, 0)) << probe << ": " << text.Err;
    return text.Out;
}

std::string ProgramPath()
{
    const char *program = std::getenv("QUILLHOUR_PROGRAM");
    return program != nullptr && *program != '\0' ? program : QUILLHOUR_PATH;
}

Outcome RunProgram(const Launch &launch)
{
    std::vector<std::string> args = launch.Wrapper;
    const char *emulator = std::getenv("QUILLHOUR_EMULATOR");
    if (emulator != nullptr && *emulator != '\0' && launch.Program.empty())
        args.emplace_back(emulator);
    args.push_back(launch.Program.empty() ? ProgramPath() : launch.Program);
    args.insert(args.end(), launch.Args.begin(), launch.Args.end());
    std::vector<std::string> env = launch.Env;
    if (launch.Tz)
        env.push_back("TZ=" + *launch.Tz);
    const std::size_t given = env.size();
    // The zone is the test's to name: TZ and TZDIR that the caller exported
    // are not passed on.
    for (char **entry = environ; *entry != nullptr; ++entry) {
        const std::string inherited = *entry;
        const std::string name = inherited.substr(0, inherited.find('=') + 1);
        const auto same = [&](const std::string &e) {
            return e.starts_with(name);
        };
        if (name != "TZ=" && name != "TZDIR=" &&
            std::none_of(env.begin(), env.begin() + given, same))
            env.push_back(inherited);
    }
    std::vector<char *> argv = Pointers(args);
    std::vector<char *> envp = Pointers(env);

    const bool capture = launch.Stdout < 0 && !launch.CloseStdout;
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if ((capture && pipe2(out, O_CLOEXEC) != 0) || pipe2(err, O_CLOEXEC) != 0)
        ADD_FAILURE() << "pipe: " << std::strerror(errno);

    // The child puts there how late it came to exec, with no syscall
    // between its look at the clock and the exec.
    void *const shared = launch.StartAt
                             ? mmap(nullptr, sizeof(std::int64_t), PROT_READ | PROT_WRITE,
                                    MAP_SHARED | MAP_ANONYMOUS, -1, 0)
                             : MAP_FAILED;
    if (launch.StartAt && shared == MAP_FAILED)
        ADD_FAILURE() << "mmap: " << std::strerror(errno);
    auto *const delay = shared != MAP_FAILED ? static_cast<std::int64_t *>(shared) : nullptr;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (launch.CloseStdout)
            close(STDOUT_FILENO);
        else
            dup2(capture ? out[1] : launch.Stdout, STDOUT_FILENO);
        dup2(launch.StderrToStdout ? STDOUT_FILENO : err[1], STDERR_FILENO);
        signal(SIGPIPE, launch.IgnoreSigpipe ? SIG_IGN : SIG_DFL);
        if (launch.DescriptorLimit > 0)
            LimitDescriptors(launch.DescriptorLimit, launch.ExtraDescriptors);
        if (launch.NoReadOverride)
            DropReadOverride();
        if (launch.Prepare)
            launch.Prepare();
        if (launch.FixedLayout)
            personality(ADDR_NO_RANDOMIZE);
        if (launch.StartAt && delay != nullptr) {
            WaitForSecond(*launch.StartAt);
            const timespec now = Now();
            *delay = (now.tv_sec - *launch.StartAt) * 1'000'000'000LL + now.tv_nsec;
        }
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }

    Outcome outcome{};
    if (capture) {
        close(out[1]);
        outcome.Out = ReadAll(out[0]);
        close(out[0]);
    }
    close(err[1]);
    outcome.Err = ReadAll(err[0]);
    close(err[0]);
    waitpid(pid, &outcome.Status, 0);
    outcome.Pid = pid;
    if (delay != nullptr) {
        outcome.StartDelay = *delay;
        munmap(delay, sizeof(std::int64_t));
    }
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

// A body that hangs is stopped by SIGALRM after this long.
constexpr unsigned ChildSeconds = 30;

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
        alarm(ChildSeconds);
        body();
        _exit(125);
    }
    close(ends[1]);
    close(err[1]);
    ChildOutcome outcome{};
    // The writes are taken as they come, until standard error closes as
    // the child ends, so that a child that writes more than the socket
    // holds goes on to its end. A wake with no message to take is the
    // socket's end, or a write of nothing, after which the rest is taken
    // when the child has ended.
    pollfd ready[2] = {{err[0], POLLIN, 0}, {ends[0], POLLIN, 0}};
    while (ready[0].fd >= 0) {
        if (poll(ready, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            ADD_FAILURE() << "poll: " << std::strerror(errno);
            break;
        }
        if (ready[1].revents != 0) {
            const std::vector<std::string> writes = Messages(ends[0]);
            outcome.Writes.insert(outcome.Writes.end(), writes.begin(), writes.end());
            if (writes.empty())
                ready[1].fd = -1;
        }
        if (ready[0].revents != 0) {
            char chunk[4096];
            const ssize_t n = read(err[0], chunk, sizeof chunk);
            if (n > 0)
                outcome.Err.append(chunk, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                ready[0].fd = -1;
        }
    }
    close(err[0]);
    waitpid(pid, &outcome.Status, 0);
    const std::vector<std::string> rest = Messages(ends[0]);
    outcome.Writes.insert(outcome.Writes.end(), rest.begin(), rest.end());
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
