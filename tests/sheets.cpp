// What a run must print, worked out from the sheet's rules: the first
// block cut by the minute's band, five whole hours after it on the 12-hour
// dial; and the times that the tests pin.
// SPDX-License-Identifier: MIT
#include "sheets.h"

#include "clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

// Builds the text a run should print and checks real output against it. ExpectedSheet puts the
// heading before the rows made here, and ExpectSheetOf compares a run with that sheet for an hour
// and minute read from a text such as "14:07\n". RunBesideDate and RunInOneMinute obtain that text
// for the same minute as the run, so that a minute turning over between the two is no mismatch.
// The other helpers convert between instants, TZ rules and shown times, or recognise one failure
// report.
std::string ExpectedRows(int hour, int minute)
{
    // The dial: 0 stays 0 and 12 stays 12 in the first row; 13 to 23 are
    // 1 to 11 in the afternoon.
    const int dial = hour > 12 ? hour - 12 : hour;
    std::string rows;
    char row[32];
    if (minute <= 50) {
        std::snprintf(row, sizeof row, "- %2d:%02d%c \n", dial, minute, hour >= 12 ? 'p' : 'a');
        rows += row;
    }
    // A quarter row is kept while its mark is still some minutes ahead.
    if (minute <= 13)
        rows += "-   :15 \n";
    if (minute <= 20)
        rows += "-   :30 \n";
    if (minute <= 39)
        rows += "-   :45 \n";
    // The next five clock hours, 1 to 12 on the dial: noon and midnight
    // show 12.
    for (int k = 1; k <= 5; ++k) {
        // The remainder is taken before adding 1, so the hour is never 0: at 23:25 dial is 11,
        // which gives 12, 1, 2, 3 and 4.
        std::snprintf(row, sizeof row, "- %2d:00 \n", (dial + k - 1) % 12 + 1);
        rows += row;
        rows += "-   :15 \n-   :30 \n-   :45 \n";
    }
    return rows;
}

std::string ExpectedSheet(int hour, int minute)
{
    return "### Quillhour\n\n" + ExpectedRows(hour, minute);
}

// Checks the sheet's shape without knowing the time: five later blocks of four rows make 20, and
// the first block adds at most four.
void ExpectWholeSheet(const std::string &text)
{
    EXPECT_EQ(text.substr(0, 15), "### Quillhour\n\n");
    EXPECT_TRUE(text.ends_with(" \n")) << text;
    std::size_t rows = 0;
    for (std::size_t at = 15; at < text.size(); ++rows) {
        const std::size_t end = text.find('\n', at);
        // Stops here on a row without its newline, since npos + 1 wraps to 0 and the loop would
        // start over without end.
        ASSERT_NE(end, std::string::npos) << text;
        const std::string row = text.substr(at, end - at);
        EXPECT_TRUE(row.starts_with("- ") && row.ends_with(" ")) << '"' << row << '"';
        at = end + 1;
    }
    EXPECT_GE(rows, 20u);
    EXPECT_LE(rows, 24u);
}

std::optional<std::uint64_t> ReportedAddress(const std::string &text)
{
    const std::string lead = "An unhandled exception occurred at $";
    const std::string digits =
        text.substr(0, lead.size()) == lead ? text.substr(lead.size(), 16) : "";
    // Comparing the whole text requires the same address in both places and nothing after it.
    // Sixteen hexadecimal digits also fit the 64 bits that stoull fills.
    if (digits.size() != 16 || digits.find_first_not_of("0123456789ABCDEF") != std::string::npos ||
        text != lead + digits + ":\nEInOutError: Disk Full\n  $" + digits + "\n\n")
        return std::nullopt;
    return std::stoull(digits, nullptr, 16);
}

bool IsWriteFailedReport(const std::string &text)
{
    return ReportedAddress(text).has_value();
}

// A text with only a date means midnight, as fields that are not read stay 0. "1970-01-02
// 01:00:00" gives 86400 + 3600 = 90000.
std::time_t Utc(const char *text)
{
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    long hour = 0;
    long minute = 0;
    long second = 0;
    std::sscanf(text, "%d-%u-%u %ld:%ld:%ld", &year, &month, &day, &hour, &minute, &second);
    const std::chrono::sys_days date{std::chrono::year{year} / month / day};
    return date.time_since_epoch().count() * 86400L + hour * 3600 + minute * 60 + second;
}

// The seconds of when go into the offset too, so local time is exactly hour:minute:00 at when. To
// show 23:50 at 00:10 UTC, 600 - 85800 = -85200 wraps to 1200, hence "QHT+00:20:00".
std::string TzShowingAt(std::time_t when, int hour, int minute)
{
    constexpr long SecondsPerDay = 24 * 60 * 60;
    // POSIX offsets count west of Greenwich: local time is UTC less this.
    const long west =
        ((when - (hour * 60 + minute) * 60L) % SecondsPerDay + SecondsPerDay) % SecondsPerDay;
    char tz[32];
    std::snprintf(tz, sizeof tz, "QHT+%02ld:%02ld:%02ld", west / 3600, west / 60 % 60, west % 60);
    return tz;
}

std::string TzShowing(int hour, int minute)
{
    return TzShowingAt(CurrentMinute() * 60, hour, minute);
}

std::string HourMinute(std::time_t when, long offset)
{
    // Adding a day after the first remainder keeps the result from 0 to 86399 for instants before
    // 1970 or offsets that reach back past midnight.
    const long second = static_cast<long>(((when + offset) % 86400 + 86400) % 86400);
    char text[16];
    std::snprintf(text, sizeof text, "%02ld:%02ld\n", second / 3600, second / 60 % 60);
    return text;
}

// Runs the program again until the clock shows the same minute before and after it, so launch may
// be run more than once.
std::pair<Outcome, std::string> RunInOneMinute(const Launch &launch, long offset)
{
    for (;;) {
        timespec before{};
        clock_gettime(CLOCK_REALTIME, &before);
        Outcome run = RunProgram(launch);
        timespec after{};
        clock_gettime(CLOCK_REALTIME, &after);
        std::string shown = HourMinute(before.tv_sec, offset);
        if (HourMinute(after.tv_sec, offset) == shown)
            return {std::move(run), std::move(shown)};
    }
}

// TZ is changed for the whole process and is left unset afterwards, whatever it held before. The
// result has no newline, unlike HourMinute's.
std::string LocalTimeUnder(const std::string &tz, std::time_t when)
{
    setenv("TZ", tz.c_str(), 1);
    const TimeOfDay local = LocalTimeAt(when);
    unsetenv("TZ");
    char shown[16];
    std::snprintf(shown, sizeof shown, "%02d:%02d", local.Hour, local.Minute);
    return shown;
}

// The copy keeps launch's other settings, so both programs start alike.
std::pair<Outcome, Outcome> RunBesideDate(const Launch &launch)
{
    Launch date = launch;
    date.Program = "date";
    date.Args = {"+%H:%M"};
    date.NoReadOverride = false;
    return WithinOneMinute([&] {
        return std::pair{RunProgram(launch), RunProgram(date)};
    });
}

void ExpectSheetOf(const Outcome &run, const std::string &hourMinute, const std::string &source)
{
    EXPECT_TRUE(ExitedWith(run.Status, 0)) << run.Status << run.Err;
    EXPECT_EQ(run.Err, "");
    const bool isTime = hourMinute.size() == 6 && hourMinute[2] == ':' && hourMinute[5] == '\n' &&
                        hourMinute.find_first_not_of("0123456789:\n") == std::string::npos;
    // Checked before the conversions below; "24:00\n" passes here and is stopped by the range
    // check.
    ASSERT_TRUE(isTime) << source << " shows no time: \"" << hourMinute << '"';
    const int hour = std::stoi(hourMinute.substr(0, 2));
    const int minute = std::stoi(hourMinute.substr(3, 2));
    ASSERT_TRUE(hour < 24 && minute < 60) << source << " shows " << hourMinute;
    EXPECT_EQ(run.Out, ExpectedSheet(hour, minute)) << source << " shows " << hourMinute;
}

void ExpectSheetOfDate(const Launch &launch)
{
    const auto [run, date] = RunBesideDate(launch);
    // A failed date is reported as such, before its output is taken for a time.
    ASSERT_TRUE(ExitedWith(date.Status, 0)) << date.Err;
    ExpectSheetOf(run, date.Out, "date");
}
