// The clock: on the real binary, TZ decides the local hour and minute,
// from the first instant of a minute on, and past 2038; in the program's
// own code, the conversion of a reading to a local time of day, which may
// fail, up to the ends of the years it can show, and the line of a run
// with no time, up to the longest message it holds.
// SPDX-License-Identifier: MIT
#include "clock.h"
#include "notime.h"
#include "output.h"
#include "sheet.h"
#include "sheets.h"
#include "skips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <sched.h>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

std::string FirstRow(const std::string &sheet)
{
    const std::size_t start = sheet.find("\n\n") + 2;
    return sheet.substr(start, sheet.find('\n', start) - start);
}

TEST(Clock, TzDecidesTheLocalHourAndMinute)
{
    const struct {
        int Hour;
        int Minute;
        const char *FirstRow;
    } cases[] = {
        {14, 7, "-  2:07p "}, {0, 0, "-  0:00a "},  {11, 14, "- 11:14a "},
        {12, 51, "-  1:00 "}, {23, 59, "- 12:00 "},
    };
    // TZ is made for the minute that the clock shows before the run, and
    // the run made again where the clock shows another after it.
    const auto runShowing = [](int hour, int minute) {
        for (;;) {
            const std::int64_t before = CurrentMinute();
            Outcome run = RunProgram({.Tz = TzShowingAt(before * 60, hour, minute)});
            if (CurrentMinute() == before)
                return run;
        }
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.FirstRow);
        const Outcome run = runShowing(c.Hour, c.Minute);
        EXPECT_TRUE(ExitedWith(run.Status, 0)) << run.Status;
        EXPECT_EQ(run.Err, "");
        ExpectWholeSheet(run.Out);
        EXPECT_EQ(FirstRow(run.Out), c.FirstRow);
    }
}

// A launcher waits with the precise clock until a second begins and starts
// the program at once, under a TZ in which that second is the first of a
// minute. A clock that trails the precise one by a scheduler tick would
// still show the minute before: at 14:00 that is the 13:59 sheet, another
// shape altogether. The turns run side by side, as many at one second as
// this process has processors, each launcher on a processor of its own,
// so that each can start within microseconds of the second. A run that
// started later than a sixteenth of a tick might read the clock only
// after the tick and so show nothing of such a clock: its turn runs again
// at the next second. Where some turn never starts on time, as on a
// machine too busy, the test skips, and says so.
TEST(Clock, AMinuteShowsFromItsFirstInstant)
{
    timespec tick{};
    clock_getres(CLOCK_REALTIME_COARSE, &tick);
    const std::int64_t onTime = (tick.tv_sec * 1'000'000'000LL + tick.tv_nsec) / 16;
    // Each launcher on a processor of its own, where it waits alone.
    cpu_set_t processors;
    CPU_ZERO(&processors);
    sched_getaffinity(0, sizeof processors, &processors);
    std::vector<int> processor;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &processors))
            processor.push_back(cpu);
    const std::size_t together = std::max<std::size_t>(1, processor.size());

    std::vector<TimeOfDay> waiting = {{14, 0}, {14, 7}, {14, 14}, {14, 51}, {0, 0}};
    // No longer, at the most, than the five turns took one after the other.
    constexpr int Tries = 5;
    for (int attempt = 1; attempt <= Tries && !waiting.empty(); ++attempt) {
        // The next second that leaves the launchers time to get ready.
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const std::time_t start = now.tv_sec + (now.tv_nsec < 900'000'000 ? 1 : 2);
        // A turn runs on up to three processors where there are more than
        // turns, so that a busy one holds none back.
        const std::size_t count = std::min(together, 3 * waiting.size());
        std::vector<Launch> launches;
        for (std::size_t i = 0; i < count; ++i) {
            const TimeOfDay turn = waiting[i % waiting.size()];
            const int cpu = processor.empty() ? -1 : processor[i];
            launches.push_back({.Tz = TzShowingAt(start, turn.Hour, turn.Minute),
                                .StartAt = start,
                                .Prepare = [cpu] {
                                    if (cpu < 0)
                                        return;
                                    cpu_set_t one;
                                    CPU_ZERO(&one);
                                    CPU_SET(cpu, &one);
                                    sched_setaffinity(0, sizeof one, &one);
                                }});
        }
        std::vector<Outcome> runs(count);
        std::vector<std::thread> launchers;
        for (std::size_t i = 0; i < count; ++i)
            launchers.emplace_back([&, i] {
                runs[i] = RunProgram(launches[i]);
            });
        for (std::thread &launcher : launchers)
            launcher.join();
        std::vector<bool> onTimeOnce(waiting.size(), false);
        for (std::size_t i = 0; i < count; ++i) {
            const TimeOfDay turn = waiting[i % waiting.size()];
            SCOPED_TRACE(std::to_string(turn.Hour) + ":" + std::to_string(turn.Minute) +
                         ", started " + std::to_string(runs[i].StartDelay) + " ns late");
            EXPECT_TRUE(ExitedWith(runs[i].Status, 0)) << runs[i].Status << runs[i].Err;
            EXPECT_EQ(runs[i].Out, ExpectedSheet(turn.Hour, turn.Minute));
            if (runs[i].StartDelay <= onTime)
                onTimeOnce[i % waiting.size()] = true;
        }
        // The turns not run yet go first, then those that ran late, on
        // other processors than before.
        std::vector<TimeOfDay> next(
            waiting.begin() + static_cast<std::ptrdiff_t>(std::min(count, waiting.size())),
            waiting.end());
        for (std::size_t t = 0; t < std::min(count, waiting.size()); ++t)
            if (!onTimeOnce[t])
                next.push_back(waiting[t]);
        waiting = next;
    }
    std::string notOnTime;
    for (const TimeOfDay turn : waiting)
        notOnTime.append(" ")
            .append(std::to_string(turn.Hour))
            .append(":")
            .append(std::to_string(turn.Minute));
    if (!notOnTime.empty())
        notOnTime = "in " + std::to_string(Tries) + " tries, no run of" + notOnTime +
                    " started within a sixteenth of a tick of its second: the machine is too busy "
                    "for the test to show anything";
    SKIP_WHERE(notOnTime);
}

// libfaketime, preloaded, sets the clock of a dynamically linked process
// to when as it starts, from where it runs on. It is told how far that is
// from now, in seconds: a date would be read in the process's own zone, by
// the C library's rules, and an absolute count of seconds too. It is
// loaded before AddressSanitizer's runtime, which the sanitizer refuses
// unless told that the order is meant.
std::vector<std::string> ClockAt(std::time_t when)
{
    const long long ahead = static_cast<long long>(when - std::time(nullptr));
    return {std::string("LD_PRELOAD=") + QUILLHOUR_LIBFAKETIME,
            "FAKETIME=" + std::string(ahead >= 0 ? "+" : "") + std::to_string(ahead),
            "ASAN_OPTIONS=verify_asan_link_order=0"};
}

// libfaketime keeps its state in shared memory named for the process,
// which it removes as the process ends; the emulator ends without the
// library's cleanup, so what it left is removed here, by that name.
void RemoveFaketimeState(const Outcome &run)
{
    std::error_code ignored;
    for (const char *name : {"/dev/shm/faketime_shm_", "/dev/shm/sem.faketime_sem_"})
        std::filesystem::remove(name + std::to_string(run.Pid), ignored);
}

// The seconds that the probe's clock shows, set to when. Under an emulator
// the clock that libfaketime must move is the emulator's, a program of
// this machine like the probe, which therefore never runs under it.
std::string ProbeClockAt(std::time_t when)
{
    Launch probe{.Tz = "UTC0", .Env = ClockAt(when), .Program = QUILLHOUR_CLOCK_PROBE};
    const Outcome run = RunProgram(probe);
    std::string shown = run.Out + run.Err;
    while (!shown.empty() && shown.back() == '\n')
        shown.pop_back();
    return shown;
}

// The binary itself at chosen instants, under libfaketime: a dynamically
// linked build, or the dynamic qemu that runs a cross-built binary. Past
// 2038, where a 32-bit time_t would show 1969 or 1901, and past 2106,
// where an unsigned 32-bit count of seconds wraps too; and rules with
// dates whose changes cross into another year, which the program applies
// itself where glibc gets them wrong. The libfaketime of some Debian
// releases misses the 64-bit clock calls of 32-bit programs, or stops
// their clock in 2038; where the probe's clock does not show the instant,
// the test is skipped with what it showed. A static build leaves the test
// out (tests/CMakeLists.txt): faketime cannot move its clock.
TEST(Clock, PinnedInstants)
{
    ASSERT_TRUE(std::string(QUILLHOUR_LIBFAKETIME).ends_with("libfaketime.so.1"))
        << "libfaketime was not found when the tests were configured: " << QUILLHOUR_LIBFAKETIME;
    const struct {
        const char *Tz;
        const char *Instant; // in universal time
        TimeOfDay Shown;
    } runs[] = {
        {"UTC0", "2038-01-19 03:14:08", {3, 14}},
        {"UTC0", "2040-03-04 10:20:00", {10, 20}},
        {"UTC0", "2106-02-07 06:28:16", {6, 28}},
        // all year EDT, where glibc shows EST for the first five hours
        {"EST5EDT,0/0,J365/25", "2024-01-01 00:30:30", {20, 30}},
        {"XXX3EDT4,0/0,J365/23", "2025-01-01 02:00:00", {22, 0}},
        // 2024's start, 02:00 +03 on 1 January, is on 31 December in UTC
        {"AAA-3BBB,0,9", "2023-12-31 23:30:30", {3, 30}},
        // 2034's start came after its end: daylight saving until 2035's end
        {"Uml-0qNro,M3.1.6,60/47:15", "2035-03-01 06:02:30", {7, 2}},
        {"EST5EDT,0/0,J365/25", "2106-02-07 06:28:16", {2, 28}},
    };
    // Each instant is at least eight seconds from the end of its minute,
    // which the clock runs on into as the run goes.
    std::string unmoved;
    for (const auto &r : runs) {
        const std::time_t when = Utc(r.Instant);
        const std::string shown = ProbeClockAt(when);
        // a count of seconds, below zero where libfaketime's own time_t
        // cannot hold the instant
        const std::size_t start = shown.starts_with('-') ? 1 : 0;
        ASSERT_TRUE(shown.size() > start &&
                    shown.find_first_not_of("0123456789", start) == std::string::npos)
            << "the clock probe did not run: " << shown;
        const long long off = std::stoll(shown) - static_cast<long long>(when);
        if (unmoved.empty() && (off < 0 || off > 2))
            unmoved = "libfaketime cannot set a clock like the binary's to " +
                      std::string(r.Instant) + " here: the probe's clock showed " + shown +
                      ", not " + std::to_string(when);
    }
    SKIP_WHERE(unmoved);
    for (const auto &r : runs) {
        SCOPED_TRACE(std::string("TZ=") + r.Tz + " at " + r.Instant + " UTC");
        const Outcome run = RunProgram({.Tz = r.Tz, .Env = ClockAt(Utc(r.Instant))});
        RemoveFaketimeState(run);
        EXPECT_TRUE(ExitedWith(run.Status, 0)) << run.Status << run.Err;
        EXPECT_EQ(run.Out, ExpectedSheet(r.Shown.Hour, r.Shown.Minute));
    }
}

TEST(Clock, LocalTimeFollowsTzAndGoesPast2038)
{
    const struct {
        const char *Tz;
        std::time_t When;
        TimeOfDay Expected;
    } cases[] = {
        {"UTC0", 0, {0, 0}},
        {"NPT-05:45", 0, {5, 45}},
        {"UTC0", 2214469200, {10, 20}},      // 2040-03-04 10:20:00 UTC
        {"MART+09:30", 2214469259, {0, 50}}, // the seconds play no part
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Tz) + " at " + std::to_string(c.When));
        setenv("TZ", c.Tz, 1);
        const TimeOfDay local = LocalTimeAt(c.When);
        EXPECT_EQ(local.Hour, c.Expected.Hour);
        EXPECT_EQ(local.Minute, c.Expected.Minute);
    }
    unsetenv("TZ");
}

// The local time of day at when under TZ=tz, as "HH:MM" on standard
// output, from the program's own code in a child process; where there is
// none, the line on standard error, and status 1.
ChildOutcome TimeOfDayInChild(const char *tz, std::time_t when)
{
    return RunInChild([=] {
        setenv("TZ", tz, 1);
        const TimeOfDay local = LocalTimeAt(when);
        char shown[16];
        const int size = std::snprintf(shown, sizeof shown, "%02d:%02d", local.Hour, local.Minute);
        [[maybe_unused]] const ssize_t written =
            write(STDOUT_FILENO, shown, static_cast<std::size_t>(size));
        _exit(0);
    });
}

// As the tz code, the program shows no time whose year a struct tm cannot
// hold: the earliest instant it shows is 00:00:00 UTC on 1 January of the
// year 1900 + INT_MIN, -2147481748, and the latest 23:59:59 UTC on 31
// December of 1900 + INT_MAX, 2147485547, each as glibc's gmtime gives
// them (and refuses the second beyond). The limit holds for the local
// time, after the offset; a sum that overflows is out of range too.
// Universal time, an empty TZ, adds no second. And before 1970, the time
// of day at the turns of a minute and of a day.
TEST(Clock, TheEarliestAndTheLatestYearThatCanBeShown)
{
    const std::time_t earliest = -67768040609740800;
    const std::time_t latest = 67768036191676799;
    const std::string none =
        "quillhour: cannot convert the time to local time: the year is out of range\n";
    const struct {
        const char *Tz;
        std::time_t When;
        const char *Shown; // "": no time
    } cases[] = {
        {"UTC0", earliest, "00:00"},
        {"UTC0", earliest - 1, ""},
        {"UTC0", latest, "23:59"},
        {"UTC0", latest + 1, ""},
        {"<-01>1", earliest + 3600, "00:00"},
        {"<-01>1", earliest + 3599, ""},
        {"<+01>-1", latest - 3600, "23:59"},
        {"<+01>-1", latest - 3599, ""},
        {"<+01>-1", std::numeric_limits<std::time_t>::max(), ""},
        {"<-01>1", std::numeric_limits<std::time_t>::min(), ""},
        {"", latest, "23:59"},
        {"", 59, "00:00"},
        {"UTC0", -1, "23:59"},
        {"UTC0", -60, "23:59"},
        {"UTC0", -61, "23:58"},
        {"UTC0", -86400, "00:00"},
        {"UTC0", -86401, "23:59"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Tz) + " at " + std::to_string(c.When));
        const ChildOutcome run = TimeOfDayInChild(c.Tz, c.When);
        if (*c.Shown == '\0') {
            EXPECT_TRUE(ExitedWith(run.Status, 1)) << run.Status;
            EXPECT_EQ(run.Writes, std::vector<std::string>{});
            EXPECT_EQ(run.Err, none);
        } else {
            EXPECT_TRUE(ExitedWith(run.Status, 0)) << run.Status << run.Err;
            EXPECT_EQ(run.Writes, std::vector<std::string>{c.Shown});
            EXPECT_EQ(run.Err, "");
        }
    }
}

// The line of a run with no time holds at most 1536 bytes of its message,
// far more than any of the program's own: one of 1536 bytes whole, one of
// 1537 without its last.
TEST(Clock, TheLineOfNoTimeHoldsUpTo1536BytesOfItsMessage)
{
    const struct {
        std::size_t Size;
        std::size_t Shown;
    } cases[] = {{0, 0}, {1535, 1535}, {1536, 1536}, {1537, 1536}, {4000, 1536}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.Size) + " bytes");
        std::string message;
        for (std::size_t i = 0; i < c.Size; ++i)
            message += static_cast<char>('a' + i % 26);
        const ChildOutcome run = RunInChild([&] {
            Fail(message.data(), message.data() + message.size());
        });
        EXPECT_TRUE(ExitedWith(run.Status, 1)) << run.Status;
        EXPECT_EQ(run.Writes, std::vector<std::string>{});
        EXPECT_EQ(run.Err, "quillhour: " + message.substr(0, c.Shown) + "\n");
    }
}

// What cannot become a local time gives no sheet: the heading that waits in
// the buffer is dropped, one line goes to standard error, and the status is
// 1. A zone file that cannot be opened for want of a descriptor is one such;
// a POSIX rule in TZ needs no file. This runs the program's own code in a
// child process, so it holds for every build, the dynamically linked ones
// too.
TEST(Clock, WhatCannotBeConvertedEndsTheRunWithStatus1)
{
    const bool systemZone = access("/etc/localtime", F_OK) == 0;
    const struct {
        const char *Tz;      // nullptr: unset
        int DescriptorLimit; // 0: as inherited
        std::time_t When;
        std::string Err; // "": the heading, and status 0
    } cases[] = {
        {"UTC0", 0, std::numeric_limits<std::time_t>::max(),
         "quillhour: cannot convert the time to local time: the year is out of range\n"},
        // a rule with dates, which the program applies itself, alike
        {"EST5EDT,M3.2.0,M11.1.0", 0, std::numeric_limits<std::time_t>::max(),
         "quillhour: cannot convert the time to local time: the year is out of range\n"},
        {"EST5EDT,M3.2.0,M11.1.0", 0, std::numeric_limits<std::time_t>::min(),
         "quillhour: cannot convert the time to local time: the year is out of range\n"},
        {"Asia/Kathmandu", 3, 0,
         "quillhour: cannot use the time zone \"Asia/Kathmandu\": Too many open files\n"},
        {nullptr, 3, 0,
         systemZone ? "quillhour: cannot use the time zone /etc/localtime: Too many open files\n"
                    : ""},
        {"NPT-05:45", 3, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Tz != nullptr ? c.Tz : "TZ unset");
        const ChildOutcome run = RunInChild([&] {
            if (c.Tz != nullptr)
                setenv("TZ", c.Tz, 1);
            else
                unsetenv("TZ");
            DetectTerminal();
            WriteHeading();
            if (c.DescriptorLimit > 0)
                LimitDescriptors(c.DescriptorLimit, 0);
            LocalTimeAt(c.When);
            FinishRun();
        });
        EXPECT_TRUE(ExitedWith(run.Status, c.Err.empty() ? 0 : 1)) << run.Status;
        EXPECT_EQ(run.Writes.empty(), !c.Err.empty());
        EXPECT_EQ(run.Err, c.Err);
    }
}

} // namespace
