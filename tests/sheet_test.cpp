// The rows under the heading for chosen times of day: literal sheets at
// each edge of the minute's bands and across the day's halves, which both
// the sheet writer, run in a child process, and the tests' own expected
// sheet must give; every minute of the day, the writer against the tests'
// sheet; and arguments, which change nothing.
// SPDX-License-Identifier: MIT
#include "output.h"
#include "sheet.h"
#include "sheets.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The rows that the sheet writer writes at now, the unit under test.
std::string WrittenRows(std::uint16_t hour, std::uint16_t minute)
{
    const std::vector<std::string> writes = WritesInChild([hour, minute] {
        DetectTerminal();
        WriteHourBlocks({hour, minute});
        FinishRun();
    });
    std::string rows;
    for (const std::string &write : writes)
        rows += write;
    return rows;
}

// A full-hour row and its three quarter rows.
std::string HourBlock(int hour)
{
    char row[16];
    std::snprintf(row, sizeof row, "- %2d:00 \n", hour);
    return row + std::string("-   :15 \n-   :30 \n-   :45 \n");
}

struct SheetCase {
    TimeOfDay Now;
    std::vector<const char *> FirstBlock;
    std::array<int, 5> LaterHours;
};

const char *const Q15 = "-   :15 ";
const char *const Q30 = "-   :30 ";
const char *const Q45 = "-   :45 ";

const SheetCase Cases[] = {
    {{14, 7}, {"-  2:07p ", Q15, Q30, Q45}, {3, 4, 5, 6, 7}},
    {{10, 5}, {"- 10:05a ", Q15, Q30, Q45}, {11, 12, 1, 2, 3}},
    {{8, 13}, {"-  8:13a ", Q15, Q30, Q45}, {9, 10, 11, 12, 1}},
    {{12, 13}, {"- 12:13p ", Q15, Q30, Q45}, {1, 2, 3, 4, 5}},
    {{13, 13}, {"-  1:13p ", Q15, Q30, Q45}, {2, 3, 4, 5, 6}},
    {{13, 14}, {"-  1:14p ", Q30, Q45}, {2, 3, 4, 5, 6}},
    {{11, 14}, {"- 11:14a ", Q30, Q45}, {12, 1, 2, 3, 4}},
    {{13, 20}, {"-  1:20p ", Q30, Q45}, {2, 3, 4, 5, 6}},
    {{13, 21}, {"-  1:21p ", Q45}, {2, 3, 4, 5, 6}},
    {{13, 39}, {"-  1:39p ", Q45}, {2, 3, 4, 5, 6}},
    {{23, 25}, {"- 11:25p ", Q45}, {12, 1, 2, 3, 4}},
    {{13, 40}, {"-  1:40p "}, {2, 3, 4, 5, 6}},
    {{12, 40}, {"- 12:40p "}, {1, 2, 3, 4, 5}},
    {{13, 50}, {"-  1:50p "}, {2, 3, 4, 5, 6}},
    {{0, 50}, {"-  0:50a "}, {1, 2, 3, 4, 5}},
    {{0, 51}, {}, {1, 2, 3, 4, 5}},
    {{13, 51}, {}, {2, 3, 4, 5, 6}},
    {{12, 51}, {}, {1, 2, 3, 4, 5}},
    {{9, 55}, {}, {10, 11, 12, 1, 2}},
    {{23, 59}, {}, {12, 1, 2, 3, 4}},
    {{0, 0}, {"-  0:00a ", Q15, Q30, Q45}, {1, 2, 3, 4, 5}},
    {{12, 0}, {"- 12:00p ", Q15, Q30, Q45}, {1, 2, 3, 4, 5}},
    {{11, 59}, {}, {12, 1, 2, 3, 4}},
    {{11, 0}, {"- 11:00a ", Q15, Q30, Q45}, {12, 1, 2, 3, 4}},
    {{19, 30}, {"-  7:30p ", Q45}, {8, 9, 10, 11, 12}},
};

// The writer, and the tests' own expected sheet, which the other tests
// compare runs with, give each literal sheet.
TEST(Sheet, RowsFollowTheMinuteAndTheClockHours)
{
    for (const SheetCase &c : Cases) {
        SCOPED_TRACE(std::to_string(c.Now.Hour) + ":" + std::to_string(c.Now.Minute));
        std::string expected;
        for (const char *row : c.FirstBlock)
            expected += row + std::string("\n");
        for (int hour : c.LaterHours)
            expected += HourBlock(hour);
        EXPECT_EQ(WrittenRows(c.Now.Hour, c.Now.Minute), expected);
        EXPECT_EQ(ExpectedRows(c.Now.Hour, c.Now.Minute), expected) << "the tests' own sheet";
    }
}

// Every minute of the day: the rows are the tests' own sheet's, the five
// later blocks are the next five clock hours on the 12-hour dial, and the
// sheet's size stays in its bounds.
TEST(Sheet, EveryMinuteEndsWithTheNextFiveClockHours)
{
    for (std::uint16_t hour = 0; hour < 24; ++hour) {
        for (std::uint16_t minute = 0; minute < 60; ++minute) {
            SCOPED_TRACE(std::to_string(hour) + ":" + std::to_string(minute));
            std::string later;
            for (int k = 1; k <= 5; ++k)
                later += HourBlock((hour + k + 11) % 12 + 1);
            const std::string rows = WrittenRows(hour, minute);
            EXPECT_EQ(rows, ExpectedRows(hour, minute));
            ASSERT_GE(rows.size(), later.size());
            EXPECT_EQ(rows.substr(rows.size() - later.size()), later);
            const std::size_t sheetSize = rows.size() + 15; // with the heading
            EXPECT_GE(sheetSize, 195u);
            EXPECT_LE(sheetSize, 232u);
        }
    }
}

TEST(Sheet, ArgumentsChangeNothing)
{
    const auto [plain, given] = WithinOneMinute([] {
        return std::pair{RunProgram({}), RunProgram({.Args = {"--help", "-x", "now", ""}})};
    });
    ExpectWholeSheet(plain.Out);
    EXPECT_EQ(given.Out, plain.Out);
    EXPECT_EQ(given.Err, "");
    EXPECT_EQ(given.Status, plain.Status);
}

} // namespace
