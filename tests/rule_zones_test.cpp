// The zones that a whole POSIX rule names, as the rule reader gives them,
// and whether it gives the dates of its changes.
// SPDX-License-Identifier: MIT
#include "rule.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The zones that a whole rule names: names without their angle brackets,
// offsets east of Greenwich, daylight saving an hour ahead of standard
// time where the rule gives no offset.
TEST(RuleZones, AsTheRuleNamesThem)
{
    const struct {
        const char *Text;
        std::string Standard;
        long StandardOffset;
        std::string Daylight; // "": none
        long DaylightOffset;
    } cases[] = {
        {"JST-9", "JST", 9 * 3600, "", 0},
        {"<+0545>-5:45", "+0545", 5 * 3600 + 45 * 60, "", 0},
        {"EST5EDT,M3.2.0,M11.1.0", "EST", -5 * 3600, "EDT", -4 * 3600},
        {"<-03>3<-02>,M3.5.0/-2,M10.5.0/-1", "-03", -3 * 3600, "-02", -2 * 3600},
        {"QHT+1:02:03QDT-0:30", "QHT", -3723, "QDT", 1800},
        // Offsets at their limits, to the second: 24 hours, 59 minutes and
        // 59 seconds each way, and none; daylight saving an hour ahead of
        // the furthest standard time.
        {"QHT+24:59:59QDT-24:59:59", "QHT", -89999, "QDT", 89999},
        {"QHT-24:59:59QDT", "QHT", 89999, "QDT", 93599},
        {"QHT24QDT", "QHT", -86400, "QDT", -82800},
        {"QHT-0:00:00QDT+0", "QHT", 0, "QDT", 0},
        {"QHT0:0:1QDT-0:0:1", "QHT", -1, "QDT", 1},
        {"QHT0000000000000000000005:0000000000000000000059", "QHT", -18000 - 3540, "", 0},
        // The ends of the classes of bytes that names take.
        {"azAZ5", "azAZ", -18000, "", 0},
        {"<az09+-AZ>5<-+Z9>", "az09+-AZ", -18000, "-+Z9", -14400},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        const RuleReading rule = ReadRule(c.Text);
        EXPECT_EQ(rule.Stop, nullptr);
        ASSERT_EQ(rule.ZoneCount, c.Daylight.empty() ? 1 : 2);
        EXPECT_EQ(std::string(rule.Zones[0].Name, rule.Zones[0].Length), c.Standard);
        EXPECT_EQ(rule.Zones[0].Offset, c.StandardOffset);
        if (c.Daylight.empty())
            continue;
        EXPECT_EQ(std::string(rule.Zones[1].Name, rule.Zones[1].Length), c.Daylight);
        EXPECT_EQ(rule.Zones[1].Offset, c.DaylightOffset);
    }
}

// A whole rule with daylight saving gives the dates of its changes, or
// takes the United States'; one without daylight saving has none.
TEST(RuleZones, SayWhetherTheRuleGivesItsDates)
{
    const struct {
        const char *Text;
        bool Dated;
    } cases[] = {
        {"JST-9", false},          {"EST5EDT", false},
        {"EST5EDT4", false},       {"EST5EDT,M3.2.0,M11.1.0", true},
        {"EST5EDT4,J1/0,0", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        const RuleReading rule = ReadRule(c.Text);
        EXPECT_EQ(rule.Stop, nullptr);
        EXPECT_EQ(rule.Dated, c.Dated);
    }
}

} // namespace
