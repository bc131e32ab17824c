// The output stream's buffer, seen from a child process whose standard
// output keeps write boundaries and is no terminal; and the conversion of
// the clock's reading to a local time of day, which may fail.
// SPDX-License-Identifier: MIT
#include "child.h"
#include "platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <unistd.h>

namespace {

TEST(Stream, APieceThatDoesNotFitFillsTheBufferFirst)
{
    const std::string as(250, 'a');
    const std::string bs(252, 'b');
    const std::vector<std::string> writes = WritesInChild([&] {
        OpenOutput();
        WritePiece(as.c_str());
        WritePiece("cdefghijk"); // "cdefgh" fills the buffer
        EndLine();
        WritePiece(bs.c_str()); // fills it to exactly 256 bytes again
        WriteChar('!');
        EndWrite();
        FinishRun();
    });
    const std::vector<std::string> expected = {as + "cdefgh", "ijk\n" + bs, "!"};
    EXPECT_EQ(writes, expected);
}

TEST(LocalTime, FollowsTzAndGoesPast2038)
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
        tzset();
        const TimeOfDay local = LocalTimeAt(c.When);
        EXPECT_EQ(local.Hour, c.Expected.Hour);
        EXPECT_EQ(local.Minute, c.Expected.Minute);
    }
    unsetenv("TZ");
    tzset();
}

// What cannot become a local time gives no sheet: the heading that waits in
// the buffer is dropped, one line goes to standard error, and the status is
// 1. A zone file that cannot be opened for want of a descriptor is one such;
// a POSIX rule in TZ needs no file. This runs the program's own code in a
// child process, so it holds for every build, the dynamically linked ones
// too.
TEST(LocalTime, WhatCannotBeConvertedEndsTheRunWithStatus1)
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
            // This process has read zones before: the child reads afresh.
            setenv("TZ", "QHT0", 1);
            tzset();
            if (c.Tz != nullptr)
                setenv("TZ", c.Tz, 1);
            else
                unsetenv("TZ");
            OpenOutput();
            WritePiece("### Quillhour");
            EndWrite();
            WriteChar('\n');
            EndLine();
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
