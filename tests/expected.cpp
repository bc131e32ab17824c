// What the program must give: sheets at chosen times, as its own sheet
// writer writes them, a text as its line quotes it, the line and the
// status of a run with no sheet, and the sheet of the time that date(1)
// shows.
// SPDX-License-Identifier: MIT
#include "expected.h"

#include "output.h"
#include "sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// The length of the UTF-8 character at byte at of text, with its code
// point in code; or 0 where no character starts there (a stray or missing
// continuation byte, an overlong form, a surrogate, a value past U+10FFFF).
std::size_t Utf8Character(const std::string &text, std::size_t at, char32_t &code)
{
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    const unsigned lead = byte(0);
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC0 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                                             : 4;
    if (length == 0 || lead > 0xF4)
        return 0;
    code = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(i) & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// The part from..to of a TZ value as the line shows it: '"' and '\\'
// escaped by a backslash; printable ASCII and the UTF-8 characters that
// neither control the terminal (C1) nor break the line or turn its
// direction as they are; every other byte as \xHH.
std::string Shown(const std::string &tz, std::size_t from, std::size_t to)
{
    std::string shown;
    while (from < to) {
        char32_t code = 0;
        const std::size_t length = Utf8Character(tz, from, code);
        const bool hidden = code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x61C ||
                            (code >= 0x200E && code <= 0x200F) ||
                            (code >= 0x2028 && code <= 0x202E) ||
                            (code >= 0x2066 && code <= 0x2069);
        if (length == 0 || hidden) {
            for (std::size_t i = 0; i < std::max<std::size_t>(length, 1); ++i) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(tz[from + i]));
                shown += hex;
            }
        } else {
            if (code == '"' || code == '\\')
                shown += '\\';
            shown.append(tz, from, length);
        }
        from += std::max<std::size_t>(length, 1);
    }
    return shown;
}

} // namespace

std::string RowsAt(TimeOfDay now)
{
    const std::vector<std::string> writes = WritesInChild([now] {
        DetectTerminal();
        WriteHourBlocks(now);
        FinishRun();
    });
    std::string rows;
    for (const std::string &write : writes)
        rows += write;
    return rows;
}

std::string SheetAt(TimeOfDay now)
{
    return "### Quillhour\n\n" + RowsAt(now);
}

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

bool IsWriteFailedReport(const std::string &text)
{
    const std::string lead = "An unhandled exception occurred at $";
    const std::string digits =
        text.substr(0, lead.size()) == lead ? text.substr(lead.size(), 16) : "";
    return digits.size() == 16 &&
           digits.find_first_not_of("0123456789ABCDEF") == std::string::npos &&
           text == lead + digits + ":\nEInOutError: Disk Full\n  $" + digits + "\n\n";
}

void ExpectWholeSheet(const std::string &text)
{
    EXPECT_EQ(text.substr(0, 15), "### Quillhour\n\n");
    EXPECT_TRUE(text.ends_with(" \n")) << text;
    std::size_t rows = 0;
    for (std::size_t at = 15; at < text.size(); ++rows) {
        const std::size_t end = text.find('\n', at);
        ASSERT_NE(end, std::string::npos) << text;
        const std::string row = text.substr(at, end - at);
        EXPECT_TRUE(row.starts_with("- ") && row.ends_with(" ")) << '"' << row << '"';
        at = end + 1;
    }
    EXPECT_GE(rows, 20u);
    EXPECT_LE(rows, 24u);
}

// Whole up to 96 bytes; else its first 32 bytes and its last 64, each in
// quotes, with "..." between them, and no character cut in two.
std::string Quoted(const std::string &tz)
{
    if (tz.size() <= 96)
        return '"' + Shown(tz, 0, tz.size()) + '"';
    char32_t code = 0;
    std::size_t head = 0;
    while (head + std::max<std::size_t>(Utf8Character(tz, head, code), 1) <= 32)
        head += std::max<std::size_t>(Utf8Character(tz, head, code), 1);
    std::size_t tail = head;
    while (tail < tz.size() - 64)
        tail += std::max<std::size_t>(Utf8Character(tz, tail, code), 1);
    return '"' + Shown(tz, 0, head) + "\"...\"" + Shown(tz, tail, tz.size()) + '"';
}

std::string SystemError(int error)
{
    const char *probe = std::getenv("QUILLHOUR_ERROR_TEXT");
    if (probe == nullptr || *probe == '\0')
        return std::strerror(error);
    Launch launch{.Args = {std::to_string(error)}, .Program = probe};
    if (const char *emulator = std::getenv("QUILLHOUR_EMULATOR"); emulator && *emulator)
        launch.Wrapper = {emulator};
    const Outcome text = RunProgram(launch);
    EXPECT_TRUE(ExitedWith(text.Status, 0)) << probe << ": " << text.Err;
    return text.Out;
}

std::string ZoneLine(const std::optional<std::string> &tz, const std::string &reason)
{
    return "quillhour: cannot use the time zone " +
           (tz ? Quoted(*tz) : std::string("/etc/localtime")) + ": " + reason + "\n";
}

void ExpectNoSheet(const Outcome &run, const std::string &line)
{
    EXPECT_TRUE(ExitedWith(run.Status, 1)) << run.Status << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, line);
}

std::pair<Outcome, Outcome> RunBesideDate(const Launch &launch)
{
    Launch date = launch;
    date.Program = "date";
    date.Args = {"+%H:%M"};
    date.NoReadOverride = false;
    return WithinOneMinute([&] { return std::pair{RunProgram(launch), RunProgram(date)}; });
}

std::string SheetOfHourMinute(const std::string &hourMinute)
{
    static std::map<std::string, std::string> sheets;
    auto &sheet = sheets[hourMinute];
    if (sheet.empty() && hourMinute.size() == 6 && hourMinute[2] == ':' && hourMinute[5] == '\n')
        sheet = SheetAt({static_cast<std::uint16_t>(std::stoi(hourMinute.substr(0, 2))),
                         static_cast<std::uint16_t>(std::stoi(hourMinute.substr(3, 2)))});
    return sheet;
}

std::string HourMinute(std::time_t when, long offset)
{
    const long second = static_cast<long>(((when + offset) % 86400 + 86400) % 86400);
    char text[16];
    std::snprintf(text, sizeof text, "%02ld:%02ld\n", second / 3600, second / 60 % 60);
    return text;
}

void ExpectSheetOf(const Outcome &run, const std::string &hourMinute, const std::string &source)
{
    EXPECT_TRUE(ExitedWith(run.Status, 0)) << run.Status << run.Err;
    EXPECT_EQ(run.Err, "");
    ASSERT_FALSE(SheetOfHourMinute(hourMinute).empty())
        << source << " shows no time: \"" << hourMinute << '"';
    EXPECT_EQ(run.Out, SheetOfHourMinute(hourMinute)) << source << " shows " << hourMinute;
}

void ExpectSheetOfDate(const Launch &launch)
{
    const auto [run, date] = RunBesideDate(launch);
    ASSERT_TRUE(ExitedWith(date.Status, 0)) << date.Err;
    ExpectSheetOf(run, date.Out, "date");
}
