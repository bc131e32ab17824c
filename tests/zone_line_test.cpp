// The line about a zone that cannot be used, on the real binary: any
// value of TZ shown readably, on one line and within bounds.
// SPDX-License-Identifier: MIT
#include "expected.h"
#include "zones.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// The line shows any value of TZ on one line, readably, and within bounds:
// letters outside ASCII as they are; every byte of what is no UTF-8, of a
// control character, or of a character that breaks the line or turns its
// direction, as \xHH; a quote and a backslash escaped. Of a value longer
// than 96 bytes it shows the first 32 and the last 64, where a path names
// its zone, each in quotes with "..." between them; no character is cut in
// two.
TEST(ZoneLine, ShowsAnyValueReadablyOnOneLine)
{
    const auto cut = [](const std::string &tz) {
        return '"' + tz.substr(0, 32) + "\"...\"" + tz.substr(tz.size() - 64) + '"';
    };
    const std::string path = std::string(1, '/').append(120, 'a').append("/Europe/Brelin");
    const std::string letters = std::string(31, 'x') + "\xC3\xA4" + std::string(40, 'y') +
                                "\xC3\xBC" + std::string(63, 'z'); // \xBC at 74
    std::string controls;
    for (int i = 0; i < 32; ++i)
        controls += "\\x01";
    const struct {
        std::string Tz;
        std::string Shown;
        std::string Reason;
    } cases[] = {
        {"Europe/Z\xC3\xBCrich", "\"Europe/Z\xC3\xBCrich\"", NoSuchZone},
        {"Asia/\nKath\"man\\du\xC3\xA9", "\"Asia/\\x0aKath\\\"man\\\\du\xC3\xA9\"", NoSuchZone},
        // ESC, DEL, NEL (a C1 control), the line separator, right-to-left
        // override, Arabic letter mark; a clock face beyond the BMP
        {"Q\x1B[31mZ\x7F\xC2\x85\xE2\x80\xA8\xE2\x80\xAE\xD8\x9C\xF0\x9F\x95\x90",
         "\"Q\\x1b[31mZ\\x7f\\xc2\\x85\\xe2\\x80\\xa8\\xe2\\x80\\xae\\xd8\\x9c\xF0\x9F\x95\x90\"",
         NoSuchZone},
        // no UTF-8: a byte that never is, an overlong '/', a surrogate, past
        // U+10FFFF, a character cut short
        {"\xFF\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xE2\x82Z",
         "\"\\xff\\xc0\\xaf\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80\\xe2\\x82Z\"", NoSuchZone},
        {std::string(96, 'x'), '"' + std::string(96, 'x') + '"', NoSuchZone},
        {std::string(97, 'x'), cut(std::string(97, 'x')), NoSuchZone},
        {path, cut(path), NoSuchZone},
        {letters, '"' + std::string(31, 'x') + "\"...\"" + std::string(63, 'z') + '"', NoSuchZone},
        {std::string(100'000, '\x01'), '"' + controls + "\"...\"" + controls + controls + '"',
         std::strerror(ENAMETOOLONG)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("TZ=" + c.Tz.substr(0, 200));
        const Outcome run = RunQuillhour({.Tz = c.Tz});
        EXPECT_TRUE(ExitedWith(run.Status, 1)) << run.Status;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err,
                  "quillhour: cannot use the time zone " + c.Shown + ": " + c.Reason + "\n");
        EXPECT_EQ(Quoted(c.Tz), c.Shown) << "the tests' own rule for the line";
    }
}

} // namespace
