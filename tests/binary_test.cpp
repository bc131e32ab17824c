// The real binary's clock: TZ and the system's zone files decide the local
// hour and minute, from the first instant of a minute on, and past 2038;
// arguments change nothing.
// SPDX-License-Identifier: MIT
#include "child.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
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
    for (const auto &c : cases) {
        SCOPED_TRACE(c.FirstRow);
        const Outcome run =
            WithinOneMinute([&] { return RunQuillhour({.Tz = TzShowing(c.Hour, c.Minute)}); });
        EXPECT_TRUE(ExitedWith(run.Status, 0)) << run.Status;
        EXPECT_EQ(run.Err, "");
        ExpectWholeSheet(run.Out);
        EXPECT_EQ(FirstRow(run.Out), c.FirstRow);
    }
}

// Zones with half- and quarter-hour offsets and no daylight saving, each
// against the same offset spelt out in POSIX form; an empty TZ gives
// universal time. EST5EDT and PST8PDT must read as the zones that date(1)
// takes them for, with their daylight-saving rules: a C library that reads
// them as rule-less POSIX strings gets the hour wrong. What gives no sheet
// is ZoneRule's.
TEST(Clock, ReadsTheSystemZoneFiles)
{
    const std::pair<const char *, const char *> zones[] = {
        {"Asia/Kathmandu", "NPT-05:45"},
        {"Asia/Kolkata", "IST-05:30"},
        {"Australia/Eucla", "ACWST-08:45"},
        {"Pacific/Marquesas", "MART+09:30"},
        {"", "UTC0"},
        {"EST5EDT", "America/New_York"},
        {"PST8PDT", "America/Los_Angeles"},
    };
    for (const auto &zone : zones) {
        SCOPED_TRACE(zone.first);
        const auto [named, spelt] = WithinOneMinute([&] {
            return std::pair{RunQuillhour({.Tz = zone.first}), RunQuillhour({.Tz = zone.second})};
        });
        ExpectWholeSheet(named.Out);
        EXPECT_EQ(named.Out, spelt.Out);
    }
}

// A launcher waits with the precise clock until a second begins and starts
// the program at once, under a TZ in which that second is the first of a
// minute. A clock that trails the precise one by a scheduler tick would
// still show the minute before: at 14:00 that is the 13:59 sheet, another
// shape altogether.
TEST(Clock, AMinuteShowsFromItsFirstInstant)
{
    const TimeOfDay turns[] = {{14, 0}, {14, 7}, {14, 14}, {14, 51}, {0, 0}};
    for (const TimeOfDay turn : turns) {
        SCOPED_TRACE(std::to_string(turn.Hour) + ":" + std::to_string(turn.Minute));
        const std::string expected = SheetAt(turn);
        const std::time_t start = std::time(nullptr) + 2;
        const Outcome run =
            RunQuillhour({.Tz = TzShowingAt(start, turn.Hour, turn.Minute), .StartAt = start});
        EXPECT_TRUE(ExitedWith(run.Status, 0)) << run.Status << run.Err;
        EXPECT_EQ(run.Out, expected);
    }
}

// libfaketime, preloaded with an absolute FAKETIME, stops the clock of a
// dynamically linked process at that instant of its local time. It is
// loaded before AddressSanitizer's runtime, which the sanitizer refuses
// unless told that the order is meant.
std::vector<std::string> FrozenAt(const std::string &instant)
{
    return {std::string("LD_PRELOAD=") + QUILLHOUR_LIBFAKETIME, "FAKETIME=" + instant,
            "ASAN_OPTIONS=verify_asan_link_order=0"};
}

// The seconds that the probe's clock shows, frozen at instant in universal
// time. Under an emulator the clock that libfaketime must move is the
// emulator's, a program of this machine like the probe, which therefore
// never runs under it.
std::string ProbeClockAt(const std::string &instant)
{
    Launch probe{.Tz = "UTC0", .Env = FrozenAt(instant), .Program = QUILLHOUR_CLOCK_PROBE};
    const Outcome run = RunQuillhour(probe);
    std::string shown = run.Out + run.Err;
    while (!shown.empty() && shown.back() == '\n')
        shown.pop_back();
    return shown;
}

// The binary itself past 2038, under libfaketime: a dynamically linked
// build, or the dynamic qemu that runs a cross-built binary. A 32-bit
// time_t would show 1969 or 1901. The last instant is past 2106, where an
// unsigned 32-bit count of seconds wraps too. The libfaketime of some
// Debian releases misses the 64-bit clock calls of 32-bit programs, or
// stops their clock in 2038; where the probe's clock does not show the
// instant, the test is skipped with what it showed.
TEST(Clock, PinnedInstantsPast2038)
{
    const char *emulator = std::getenv("QUILLHOUR_EMULATOR");
    if (QUILLHOUR_STATIC_PROGRAM && (emulator == nullptr || *emulator == '\0'))
        GTEST_SKIP() << "faketime moves the clock of a dynamically linked process only; the "
                        "native conversion past 2038 is LocalTime.FollowsTzAndGoesPast2038";
    ASSERT_TRUE(std::string(QUILLHOUR_LIBFAKETIME).ends_with("libfaketime.so.1"))
        << "libfaketime was not found when the tests were configured: " << QUILLHOUR_LIBFAKETIME;
    const struct {
        const char *Instant;
        const char *Seconds;
        TimeOfDay Shown;
    } cases[] = {
        {"2038-01-19 03:14:08", "2147483648", {3, 14}},
        {"2040-03-04 10:20:00", "2214469200", {10, 20}},
        {"2106-02-07 06:28:16", "4294967296", {6, 28}},
    };
    for (const auto &c : cases) {
        const std::string shown = ProbeClockAt(c.Instant);
        // a count of seconds, below zero where libfaketime's own time_t
        // cannot hold the instant
        const std::size_t start = shown.starts_with('-') ? 1 : 0;
        ASSERT_TRUE(shown.size() > start &&
                    shown.find_first_not_of("0123456789", start) == std::string::npos)
            << "the clock probe did not run: " << shown;
        if (shown != c.Seconds)
            GTEST_SKIP() << "libfaketime cannot stop a clock like the binary's at " << c.Instant
                         << " here: the probe's clock showed " << shown << ", not " << c.Seconds;
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Instant);
        const Outcome run = RunQuillhour({.Tz = "UTC0", .Env = FrozenAt(c.Instant)});
        EXPECT_TRUE(ExitedWith(run.Status, 0)) << run.Status << run.Err;
        EXPECT_EQ(run.Out, SheetAt(c.Shown));
    }
}

TEST(Arguments, ChangeNothing)
{
    const auto [plain, given] = WithinOneMinute([] {
        return std::pair{RunQuillhour({}), RunQuillhour({.Args = {"--help", "-x", "now", ""}})};
    });
    ExpectWholeSheet(plain.Out);
    EXPECT_EQ(given.Out, plain.Out);
    EXPECT_EQ(given.Err, "");
    EXPECT_EQ(given.Status, plain.Status);
}

} // namespace
