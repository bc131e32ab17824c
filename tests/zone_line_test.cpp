// The line about a zone that cannot be used, on the real binary: any
// value of TZ shown readably, on one line and within bounds.
// SPDX-License-Identifier: MIT
#include "zones.h"

#include <gtest/gtest.h>

#include <cerrno>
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
    const std::string x32(32, 'x');
    const std::string x63(63, 'x');
    const std::string x64(64, 'x');
    const std::string a120(120, 'a');
    const std::string q = "\"";        // a quote around a part shown
    const std::string cut = "\"...\""; // between the first part and the last
    const auto times = [](int count, const std::string &text) {
        std::string repeated;
        while (count-- > 0)
            repeated += text;
        return repeated;
    };
    const struct {
        std::string Tz;
        std::string Shown;
        std::string Reason;
    } cases[] = {
        {"Europe/Z\xC3\xBCrich", "\"Europe/Z\xC3\xBCrich\"", NoSuchZone},
        {"Asia/Kath\"man\\du", "\"Asia/Kath\\\"man\\\\du\"", NoSuchZone},
        {"Asia/\nKathmandu", "\"Asia/\\x0aKathmandu\"", NoSuchZone},
        {"Q\x1B[31mZ", "\"Q\\x1b[31mZ\"", NoSuchZone},                    // escape
        {"Q\x7FZ", "\"Q\\x7fZ\"", NoSuchZone},                            // delete
        {"Q\xC2\x85Z", "\"Q\\xc2\\x85Z\"", NoSuchZone},                   // NEL, a C1 control
        {"Q\xE2\x80\xA8Z", "\"Q\\xe2\\x80\\xa8Z\"", NoSuchZone},          // line separator
        {"Q\xE2\x80\xAEZ", "\"Q\\xe2\\x80\\xaeZ\"", NoSuchZone},          // right-to-left override
        {"Q\xD8\x9CZ", "\"Q\\xd8\\x9cZ\"", NoSuchZone},                   // Arabic letter mark
        {"Q\xF0\x9F\x95\x90Z", "\"Q\xF0\x9F\x95\x90Z\"", NoSuchZone},     // a clock face, shown
        {"Q\xFFZ", "\"Q\\xffZ\"", NoSuchZone},                            // never UTF-8
        {"Q\xC0\xAFZ", "\"Q\\xc0\\xafZ\"", NoSuchZone},                   // an overlong '/'
        {"Q\xED\xA0\x80Z", "\"Q\\xed\\xa0\\x80Z\"", NoSuchZone},          // a surrogate
        {"Q\xF4\x90\x80\x80Z", "\"Q\\xf4\\x90\\x80\\x80Z\"", NoSuchZone}, // past U+10FFFF
        {"Q\xE2\x82Z", "\"Q\\xe2\\x82Z\"", NoSuchZone},                   // a character cut short
        // 96 bytes whole; 97 as the first 32 and the last 64
        {x32 + x64, q + x32 + x64 + q, NoSuchZone},
        {x32 + "y" + x64, q + x32 + cut + x64 + q, NoSuchZone},
        {"/" + a120 + "/Europe/Brelin",
         q + "/" + std::string(31, 'a') + cut + std::string(50, 'a') + "/Europe/Brelin" + q,
         NoSuchFile},
        // "\xC3\xA4" would end at byte 33 and "\xC3\xBC" start at byte 74 of
        // 138: neither is cut, each is left out whole
        {std::string(31, 'x') + "\xC3\xA4" + std::string(40, 'y') + "\xC3\xBC" + x63,
         q + std::string(31, 'x') + cut + x63 + q, NoSuchZone},
        // control bytes escaped in the head and the tail alike
        {std::string(100'000, '\x01'), q + times(32, "\\x01") + cut + times(64, "\\x01") + q,
         SystemError(ENAMETOOLONG)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("TZ=" + c.Tz.substr(0, 200));
        const Outcome run = RunProgram({.Tz = c.Tz});
        EXPECT_TRUE(ExitedWith(run.Status, 1)) << run.Status;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err,
                  "quillhour: cannot use the time zone " + c.Shown + ": " + c.Reason + "\n");
    }
}

} // namespace
