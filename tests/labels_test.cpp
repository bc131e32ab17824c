// The time labels, one table of values and the texts they give.
// SPDX-License-Identifier: MIT
#include "labels.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct LabelCase {
    std::string_view Function;
    std::uint16_t Value;
    const char *Text;
    std::uint16_t HourAfter; // what DayHalfLetter leaves in the running hour
};

const LabelCase Cases[] = {
    {"TwoDigitText", 0, "00", 0},        {"TwoDigitText", 7, "07", 0},
    {"TwoDigitText", 9, "09", 0},        {"TwoDigitText", 10, "10", 0},
    {"TwoDigitText", 59, "59", 0},       {"TwoDigitText", 100, "100", 0},
    {"TwoDigitText", 65535, "65535", 0}, {"HourLabel", 0, " 0", 0},
    {"HourLabel", 1, " 1", 0},           {"HourLabel", 9, " 9", 0},
    {"HourLabel", 10, "10", 0},          {"HourLabel", 12, "12", 0},
    {"MinuteLabel", 0, "00", 0},         {"MinuteLabel", 5, "05", 0},
    {"MinuteLabel", 45, "45", 0},        {"MinuteLabel", 59, "59", 0},
    {"DayHalfLetter", 0, "a", 0},        {"DayHalfLetter", 1, "a", 1},
    {"DayHalfLetter", 11, "a", 11},      {"DayHalfLetter", 12, "p", 12},
    {"DayHalfLetter", 13, "p", 1},       {"DayHalfLetter", 23, "p", 11},
};

TEST(Labels, GiveTheirTexts)
{
    for (const LabelCase &c : Cases) {
        SCOPED_TRACE(std::string(c.Function) + "(" + std::to_string(c.Value) + ")");
        if (c.Function == "TwoDigitText") {
            EXPECT_STREQ(TwoDigitText(c.Value).Text, c.Text);
        } else if (c.Function == "HourLabel") {
            EXPECT_STREQ(HourLabel(c.Value).Text, c.Text);
        } else if (c.Function == "MinuteLabel") {
            EXPECT_STREQ(MinuteLabel(c.Value).Text, c.Text);
        } else {
            std::uint16_t hour = c.Value;
            EXPECT_STREQ(DayHalfLetter(hour).Text, c.Text);
            EXPECT_EQ(hour, c.HourAfter);
        }
    }
}

} // namespace
