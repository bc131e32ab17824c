// The line about a zone that cannot be used, on the real binary: any
// value of TZ shown readably, on one line and within bounds; each kind of
// byte of UTF-8 at its bounds, shown and cut; and the most that quoting
// a text writes.
// SPDX-License-Identifier: MIT
#include "quote.h"
#include "zones.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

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

// Each character between 'Q' and 'Z', as the line shows it: as it is, or
// each of its bytes as \xHH. The ends of printable ASCII; then, for each
// kind of first byte of UTF-8, the least and the most of the bytes that
// may follow it and the bytes beside those, in each place of the
// character; and the characters on each side of each end of a span of
// those that must not reach the terminal as they are.
TEST(ZoneLine, ShowsACharacterAsItIsOrByItsBytes)
{
    const struct {
        std::string Bytes;
        std::string Shown;
    } cases[] = {
        {" ", " "},
        {"~", "~"},
        {"\x1F", "\\x1f"},
        {"\x7F", "\\x7f"},
        // bytes that follow the first of a character, standing alone
        {"\x80", "\\x80"},
        {"\xBF", "\\xbf"},
        // two bytes: C2 to DF, then 80 to BF
        {"\xC1\xBF", "\\xc1\\xbf"}, // an overlong DEL
        {"\xC2\xA0", "\xC2\xA0"},   // U+00A0, the first shown
        {"\xC2\x9F", "\\xc2\\x9f"}, // U+009F, the last C1 control
        {"\xC3\x80", "\xC3\x80"},
        {"\xC3\xBF", "\xC3\xBF"},
        {"\xC3\x7F", "\\xc3\\x7f"},
        {"\xC3\xC0", "\\xc3\\xc0"},
        {"\xDF\xBF", "\xDF\xBF"}, // U+07FF
        {"\xD8\x9B", "\xD8\x9B"}, // U+061B, beside the Arabic letter mark
        {"\xD8\x9D", "\xD8\x9D"}, // U+061D
        // three bytes: E0 then A0 to BF; ED then 80 to 9F; the rest of E0
        // to EF then 80 to BF; then 80 to BF
        {"\xE0\xA0\x80", "\xE0\xA0\x80"},    // U+0800
        {"\xE0\x9F\xBF", "\\xe0\\x9f\\xbf"}, // an overlong U+07FF
        {"\xE1\x80\x80", "\xE1\x80\x80"},    // U+1000
        {"\xE1\x7F\x80", "\\xe1\\x7f\\x80"},
        {"\xEC\xBF\xBF", "\xEC\xBF\xBF"}, // U+CFFF
        {"\xEC\xC0\x80", "\\xec\\xc0\\x80"},
        {"\xED\x9F\xBF", "\xED\x9F\xBF"}, // U+D7FF, before the surrogates
        {"\xED\x80\x80", "\xED\x80\x80"}, // U+D000
        {"\xEE\xBF\xBF", "\xEE\xBF\xBF"}, // U+EFFF
        {"\xEF\xBF\xBD", "\xEF\xBF\xBD"}, // U+FFFD
        {"\xE2\x82\x80", "\xE2\x82\x80"}, // U+2080
        {"\xE2\x82\xBF", "\xE2\x82\xBF"}, // U+20BF
        {"\xE2\x82\x7F", "\\xe2\\x82\\x7f"},
        {"\xE2\x82\xC0", "\\xe2\\x82\\xc0"},
        // four bytes: F0 then 90 to BF; F4 then 80 to 8F; F1 to F3 then 80
        // to BF; then 80 to BF twice
        {"\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},     // U+10000
        {"\xF0\x8F\xBF\xBF", "\\xf0\\x8f\\xbf\\xbf"}, // an overlong U+FFFF
        {"\xF1\x80\x80\x80", "\xF1\x80\x80\x80"},     // U+40000
        {"\xF3\xBF\xBF\xBF", "\xF3\xBF\xBF\xBF"},     // U+FFFFF
        {"\xF3\x7F\x80\x80", "\\xf3\\x7f\\x80\\x80"},
        {"\xF3\xC0\x80\x80", "\\xf3\\xc0\\x80\\x80"},
        {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},     // U+10FFFF, the last
        {"\xF4\x80\x80\x80", "\xF4\x80\x80\x80"},     // U+100000
        {"\xF5\x80\x80\x80", "\\xf5\\x80\\x80\\x80"}, // never UTF-8
        {"\xF0\x9F\x80\x80", "\xF0\x9F\x80\x80"},     // U+1F000
        {"\xF0\x9F\xBF\xBF", "\xF0\x9F\xBF\xBF"},     // U+1FFFF
        {"\xF0\x9F\x7F\x80", "\\xf0\\x9f\\x7f\\x80"},
        {"\xF0\x9F\xC0\x80", "\\xf0\\x9f\\xc0\\x80"},
        {"\xF0\x9F\x95\x80", "\xF0\x9F\x95\x80"}, // U+1F540
        {"\xF0\x9F\x95\xBF", "\xF0\x9F\x95\xBF"}, // U+1F57F
        {"\xF0\x9F\x95\x7F", "\\xf0\\x9f\\x95\\x7f"},
        {"\xF0\x9F\x95\xC0", "\\xf0\\x9f\\x95\\xc0"},
        // the marks of direction and the separators of lines, and the
        // characters beside them
        {"\xE2\x80\x8D", "\xE2\x80\x8D"},    // U+200D
        {"\xE2\x80\x8E", "\\xe2\\x80\\x8e"}, // U+200E
        {"\xE2\x80\x8F", "\\xe2\\x80\\x8f"}, // U+200F
        {"\xE2\x80\x90", "\xE2\x80\x90"},    // U+2010
        {"\xE2\x80\xA7", "\xE2\x80\xA7"},    // U+2027
        {"\xE2\x80\xA8", "\\xe2\\x80\\xa8"}, // U+2028
        {"\xE2\x80\xAE", "\\xe2\\x80\\xae"}, // U+202E
        {"\xE2\x80\xAF", "\xE2\x80\xAF"},    // U+202F
        {"\xE2\x81\xA5", "\xE2\x81\xA5"},    // U+2065
        {"\xE2\x81\xA6", "\\xe2\\x81\\xa6"}, // U+2066
        {"\xE2\x81\xA9", "\\xe2\\x81\\xa9"}, // U+2069
        {"\xE2\x81\xAA", "\xE2\x81\xAA"},    // U+206A
    };
    for (const auto &c : cases) {
        const std::string tz = "Q" + c.Bytes + "Z";
        SCOPED_TRACE("TZ=" + tz);
        const Outcome run = RunProgram({.Tz = tz});
        EXPECT_TRUE(ExitedWith(run.Status, 1)) << run.Status;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, "quillhour: cannot use the time zone \"Q" + c.Shown +
                               "Z\": " + NoSuchZone + "\n");
    }
}

// A value longer than 96 bytes is cut at whole characters: a character
// that the 32nd byte would cut is left out of the head, one that the
// 64th byte from the end would cut out of the tail, and a byte that
// starts no character is one of its own. So each kind of first byte, and
// of the bytes that may follow it, is put across the first cut, where
// the head shows the byte as one of its own or leaves the character out;
// and characters that end on a cut or start on it are shown whole.
TEST(ZoneLine, CutsALongValueBetweenCharacters)
{
    const std::string x(31, 'x');
    const std::string z64(64, 'z');
    const std::string tail = std::string(6, 'y') + z64; // the last 64 bytes are z64
    const std::string cut = "\"...\"";
    const struct {
        std::string Tz;
        std::string Shown;
    } cases[] = {
        // across the first cut: a character left out, or a byte of its own
        {x + "\x7F" + tail, "\"" + x + "\\x7f" + cut + z64 + "\""},
        {x + "\x80\x80" + tail, "\"" + x + "\\x80" + cut + z64 + "\""},
        {x + "\xBF\x80" + tail, "\"" + x + "\\xbf" + cut + z64 + "\""},
        {x + "\xC1\xBF" + tail, "\"" + x + "\\xc1" + cut + z64 + "\""},
        {x + "\xC2\x80" + tail, "\"" + x + cut + z64 + "\""},
        {x + "\xDF\xBF" + tail, "\"" + x + cut + z64 + "\""},
        {x + "\xC3\x7F" + tail, "\"" + x + "\\xc3" + cut + z64 + "\""},
        {x + "\xC3\xC0" + tail, "\"" + x + "\\xc3" + cut + z64 + "\""},
        {x + "\xE0\xA0\x80" + tail, "\"" + x + cut + z64 + "\""},
        {x + "\xE0\x9F\xBF" + tail, "\"" + x + "\\xe0" + cut + z64 + "\""},
        {x + "\xED\x9F\xBF" + tail, "\"" + x + cut + z64 + "\""},
        {x + "\xED\xA0\x80" + tail, "\"" + x + "\\xed" + cut + z64 + "\""},
        {x + "\xEF\xBF\xBF" + tail, "\"" + x + cut + z64 + "\""},
        {x + "\xE2\x82\x80" + tail, "\"" + x + cut + z64 + "\""},
        {x + "\xE2\x82\xBF" + tail, "\"" + x + cut + z64 + "\""},
        {x + "\xE2\x82\x7F" + tail, "\"" + x + "\\xe2" + cut + z64 + "\""},
        {x + "\xE2\x82\xC0" + tail, "\"" + x + "\\xe2" + cut + z64 + "\""},
        {x + "\xF0\x90\x80\x80" + tail, "\"" + x + cut + z64 + "\""},
        {x + "\xF0\x8F\xBF\xBF" + tail, "\"" + x + "\\xf0" + cut + z64 + "\""},
        {x + "\xF4\x8F\xBF\xBF" + tail, "\"" + x + cut + z64 + "\""},
        {x + "\xF4\x90\x80\x80" + tail, "\"" + x + "\\xf4" + cut + z64 + "\""},
        {x + "\xF5\x80\x80\x80" + tail, "\"" + x + "\\xf5" + cut + z64 + "\""},
        {x + "\xF0\x9F\x80\x80" + tail, "\"" + x + cut + z64 + "\""},
        {x + "\xF0\x9F\xBF\xBF" + tail, "\"" + x + cut + z64 + "\""},
        {x + "\xF0\x9F\x7F\x80" + tail, "\"" + x + "\\xf0" + cut + z64 + "\""},
        {x + "\xF0\x9F\xC0\x80" + tail, "\"" + x + "\\xf0" + cut + z64 + "\""},
        {x + "\xF0\x9F\x95\x80" + tail, "\"" + x + cut + z64 + "\""},
        {x + "\xF0\x9F\x95\xBF" + tail, "\"" + x + cut + z64 + "\""},
        {x + "\xF0\x9F\x95\x7F" + tail, "\"" + x + "\\xf0" + cut + z64 + "\""},
        {x + "\xF0\x9F\x95\xC0" + tail, "\"" + x + "\\xf0" + cut + z64 + "\""},
        // a character that ends on the first cut, or starts on the last,
        // is shown whole; one byte further, left out
        {std::string(30, 'x') + "\xC3\xA4" + tail,
         "\"" + std::string(30, 'x') + "\xC3\xA4" + cut + z64 + "\""},
        {std::string(28, 'x') + "\xF0\x9F\x95\x90" + tail,
         "\"" + std::string(28, 'x') + "\xF0\x9F\x95\x90" + cut + z64 + "\""},
        {std::string(29, 'x') + "\xF0\x9F\x95\x90" + tail,
         "\"" + std::string(29, 'x') + cut + z64 + "\""},
        {std::string(40, 'x') + "\xC3\xA4" + std::string(62, 'z'),
         "\"" + std::string(32, 'x') + cut + "\xC3\xA4" + std::string(62, 'z') + "\""},
        {std::string(40, 'x') + "\xC3\xA4" + std::string(63, 'z'),
         "\"" + std::string(32, 'x') + cut + std::string(63, 'z') + "\""},
        {std::string(40, 'x') + "\xF0\x9F\x95\x90" + std::string(60, 'z'),
         "\"" + std::string(32, 'x') + cut + "\xF0\x9F\x95\x90" + std::string(60, 'z') + "\""},
        {std::string(40, 'x') + "\xF0\x9F\x95\x90" + std::string(61, 'z'),
         "\"" + std::string(32, 'x') + cut + std::string(61, 'z') + "\""},
        // across the last cut, a byte that starts no character is one of
        // its own there too
        {std::string(40, 'x') + "\xC1\xBF" + std::string(63, 'z'),
         "\"" + std::string(32, 'x') + cut + "\\xbf" + std::string(63, 'z') + "\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("TZ=" + c.Tz);
        const Outcome run = RunProgram({.Tz = c.Tz});
        EXPECT_TRUE(ExitedWith(run.Status, 1)) << run.Status;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err,
                  "quillhour: cannot use the time zone " + c.Shown + ": " + NoSuchZone + "\n");
    }
}

// The line's buffer holds LongestQuoted bytes for each text it quotes: a
// text of bytes that are each shown as \xHH, cut in two, comes to just
// that many; one of 96 such bytes, shown whole, to fewer; and no text
// writes past them.
TEST(ZoneLine, QuotesNoTextLongerThanLongestQuoted)
{
    const struct {
        std::string Text;
        std::size_t Length;
    } cases[] = {
        {std::string(97, '\x01'), 391},
        {std::string(100'000, '\xFF'), 391},
        {std::string(96, '\x01'), 386},
        {std::string(200, '"'), 199},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text.substr(0, 40));
        std::vector<char> buffer(LongestQuoted + 16, '#');
        const char *const end = AppendQuoted(buffer.data(), c.Text.data(), c.Text.size());
        EXPECT_EQ(static_cast<std::size_t>(end - buffer.data()), c.Length);
        EXPECT_EQ(std::string(buffer.begin() + LongestQuoted, buffer.end()), std::string(16, '#'));
    }
    EXPECT_EQ(LongestQuoted, 391U);
}

} // namespace
