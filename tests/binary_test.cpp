// The real binary's clock: TZ and the system's zone files decide the local
// hour and minute, and arguments change nothing.
// SPDX-License-Identifier: MIT
#include "child.h"

#include <gtest/gtest.h>

#include <utility>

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
// against the same offset spelt out in POSIX form; a zone that cannot be
// found gives universal time. EST5EDT and PST8PDT must read as the zones
// that date(1) takes them for, with their daylight-saving rules: a C
// library that reads them as rule-less POSIX strings gets the hour wrong.
TEST(Clock, ReadsTheSystemZoneFiles)
{
    const std::pair<const char *, const char *> zones[] = {
        {"Asia/Kathmandu", "NPT-05:45"},    {"Asia/Kolkata", "IST-05:30"},
        {"Australia/Eucla", "ACWST-08:45"}, {"Pacific/Marquesas", "MART+09:30"},
        {"Nowhere/Atlantis", "UTC0"},       {"EST5EDT", "America/New_York"},
        {"PST8PDT", "America/Los_Angeles"},
    };
    for (const auto &[zone, offset] : zones) {
        SCOPED_TRACE(zone);
        const auto [named, spelt] = WithinOneMinute([&] {
            return std::pair{RunQuillhour({.Tz = zone}), RunQuillhour({.Tz = offset})};
        });
        ExpectWholeSheet(named.Out);
        EXPECT_EQ(named.Out, spelt.Out);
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
