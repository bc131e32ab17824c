// The time labels: a table of values and the texts they give for each
// function.
// SPDX-License-Identifier: MIT
#include "labels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

struct Case {
    std::uint16_t Value;
    const char *Text;
};

// A label's text, which a NUL within the label must end.
std::string TextOf(const Label &label)
{
    const bool ended = std::memchr(label.Text, '\0', sizeof label.Text) != nullptr;
    EXPECT_TRUE(ended) << "no NUL within the label ends its text";
    return ended ? std::string(label.Text) : std::string(label.Text, sizeof label.Text);
}

TEST(Labels, TwoDigitText)
{
    const Case cases[] = {{0, "00"},  {7, "07"},  {9, "09"},    {10, "10"},
                          {59, "59"}, {99, "99"}, {100, "100"}, {65535, "65535"}};
    for (const Case &c : cases)
        EXPECT_EQ(TextOf(TwoDigitText(c.Value)), c.Text) << c.Value;
}

TEST(Labels, HourLabel)
{
    const Case cases[] = {{0, " 0"}, {1, " 1"}, {9, " 9"}, {10, "10"}, {12, "12"}};
    for (const Case &c : cases)
        EXPECT_EQ(TextOf(HourLabel(c.Value)), c.Text) << c.Value;
}

TEST(Labels, MinuteLabel)
{
    const Case cases[] = {{0, "00"}, {5, "05"}, {45, "45"}, {59, "59"}};
    for (const Case &c : cases)
        EXPECT_EQ(TextOf(MinuteLabel(c.Value)), c.Text) << c.Value;
}

// The letter, and the running hour that DayHalfLetter leaves.
TEST(Labels, DayHalfLetter)
{
    const struct {
        std::uint16_t Hour;
        const char *Letter;
        std::uint16_t HourAfter;
    } cases[] = {{0, "a", 0},   {1, "a", 1},  {11, "a", 11},
                 {12, "p", 12}, {13, "p", 1}, {23, "p", 11}};
    for (const auto &c : cases) {
        std::uint16_t hour = c.Hour;
        EXPECT_EQ(TextOf(DayHalfLetter(hour)), c.Letter) << c.Hour;
        EXPECT_EQ(hour, c.HourAfter) << c.Hour;
    }
}

} // namespace
