// Damaged zone files on the real binary: each kind of damage gives no
// sheet, status 1, and a line that names the zone and what is wrong, never
// universal time in its place; and each limit of the format, on it, where
// the file is read and its time shown, and one past it, where it is not.
// SPDX-License-Identifier: MIT
#include "sheets.h"
#include "zones.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A good file: +01 "QAT" until 2001-09-09, +02 "QBT" after it, then the
// footer's rule.
TzifParts Good()
{
    // The transition at 1000000000 s selects type 1, the 7200 s one; type 0, at 3600 s, holds
    // before it. The abbreviations need their length of 8 given: built from the literal alone, the
    // string would stop at the first NUL. Index 4 is where "QBT" starts, after "QAT" and its NUL.
    return {.Times = {1000000000},
            .TimeTypes = {1},
            .Types = {{3600, 0, 0}, {7200, 1, 4}},
            .Abbreviations = std::string("QAT\0QBT", 8),
            .Footer = "\nQAT-1QBT,M3.5.0,M10.5.0/3\n"};
}

// The bytes of a part changed at an offset: a header's count, say.
std::string Patched(std::string bytes, std::size_t at, const std::string &with)
{
    // The replacement has the length of what it replaces, so later offsets still hold. The copy is
    // taken by value, which leaves the caller's string as it was for the next case.
    return bytes.replace(at, with.size(), with);
}

TEST(ZoneDamage, EachKindGivesNoSheetAndSaysWhat)
{
    const std::string good = TzifBytes(Good());
    // Where the parts of the good file start: the first header, its 32-bit
    // data (one transition, two types, eight bytes of abbreviations, two
    // indicators each), the second header, its 64-bit data, the footer.
    const std::size_t firstData = 44;
    const std::size_t second = firstData + 4 + 1 + 12 + 8 + 4;
    const std::size_t footer = second + 44 + 8 + 1 + 12 + 8 + 4;
    ASSERT_EQ(good.substr(footer, 6), "\nQAT-1");
    const auto with = [](const std::function<void(TzifParts &)> &change) {
        TzifParts parts = Good();
        change(parts);
        return TzifBytes(parts);
    };
    const struct {
        const char *What;
        std::string Bytes;
        std::string Reason;
    } cases[] = {
        {"good", good, ""},
        {"a wrong magic", Patched(good, 0, "TZiF"), NotAZone},
        {"version 5", Patched(good, 4, "5"), DamagedZone("a version other than 1 to 4")},
        {"version '1'", Patched(good, 4, "1"), DamagedZone("a version other than 1 to 4")},
        {"2001 transitions", Patched(good, 32, std::string("\0\0\x07\xD1", 4)),
         DamagedZone("more transitions than 2000")},
        {"257 types", Patched(good, second + 36, std::string("\0\0\x01\x01", 4)),
         DamagedZone("more local time types than 256")},
        {"257 abbreviation bytes", Patched(good, 40, std::string("\0\0\x01\x01", 4)),
         DamagedZone("more bytes of abbreviations than 256")},
        {"51 leap seconds", Patched(good, second + 28, std::string("\0\0\0\x33", 4)),
         DamagedZone("more leap seconds than 50")},
        {"counts past the end of the 32-bit data", Patched(good, 32, std::string("\0\0\0\x40", 4)),
         DamagedZone("cut short in its version-1 data")},
        {"counts past the end of the 64-bit data",
         Patched(good, second + 32, std::string("\0\0\0\x40", 4)),
         DamagedZone("cut short in its data")},
        {"cut in the header", good.substr(0, 30), DamagedZone("cut short in its header")},
        {"cut in the 32-bit data", good.substr(0, firstData + 10),
         DamagedZone("cut short in its version-1 data")},
        {"cut in the second header", good.substr(0, second + 20),
         DamagedZone("cut short in its second header")},
        {"cut in the 64-bit data", good.substr(0, second + 50),
         DamagedZone("cut short in its data")},
        {"cut before the footer", good.substr(0, footer),
         DamagedZone("cut short before its footer")},
        {"cut in the footer", good.substr(0, good.size() - 1),
         DamagedZone("a footer without its newlines")},
        {"a footer without its newlines", with([](TzifParts &p) {
             p.Footer = "QAT-1";
         }),
         DamagedZone("a footer without its newlines")},
        {"a footer that is no rule", with([](TzifParts &p) {
             p.Footer = "\nQAT-1QBT,M3.5.0\n";
         }),
         DamagedZone("a footer that is no POSIX rule \"QAT-1QBT,M3.5.0\"")},
        {"a footer of a name alone", with([](TzifParts &p) {
             p.Footer = "\nQAT\n";
         }),
         DamagedZone("a footer that is no POSIX rule \"QAT\"")},
        {"a footer of two lines", with([](TzifParts &p) {
             p.Footer = "\nQAT-1\nQAT-1\n";
         }),
         DamagedZone("a footer that is no POSIX rule \"QAT-1\\x0aQAT-1\"")},
        {"a transition to a type not there", with([](TzifParts &p) {
             p.TimeTypes = {2};
         }),
         DamagedZone("a transition to a local time type that is not there")},
        {"transitions out of order", with([](TzifParts &p) {
             p.Times = {2000000000, 1000000000};
             p.TimeTypes = {1, 0};
         }),
         DamagedZone("transitions out of order")},
        {"no types", with([](TzifParts &p) {
             p.Times = {};
             p.TimeTypes = {};
             p.Types = {};
         }),
         DamagedZone("no local time types")},
        {"a daylight-saving flag of 2", with([](TzifParts &p) {
             p.Types[1].Daylight = 2;
         }),
         DamagedZone("a daylight-saving flag other than 0 or 1")},
        {"an abbreviation past the end", with([](TzifParts &p) {
             p.Types[1].Abbreviation = 8;
         }),
         DamagedZone("an abbreviation past the end of the abbreviations")},
        {"an offset of -2^31", with([](TzifParts &p) {
             p.Types[0].Offset = -2147483648LL;
         }),
         DamagedZone("a local time type at an offset of -2^31 seconds")},
        {"leap seconds out of order", with([](TzifParts &p) {
             p.Leaps = {{100, 1}, {50, 2}};
         }),
         DamagedZone("leap seconds out of order, or before 1970")},
        {"a leap second before 1970", with([](TzifParts &p) {
             p.Leaps = {{-1, 1}};
         }),
         DamagedZone("leap seconds out of order, or before 1970")},
        {"a leap correction that steps by two", with([](TzifParts &p) {
             p.Leaps = {{100, 1}, {200, 3}};
         }),
         DamagedZone("a leap-second correction that steps by more than one second")},
        {"an indicator of 2", Patched(good, footer - 1, std::string(1, '\x02')),
         DamagedZone("an indicator other than 0 or 1")},
        {"larger than any zone file", good.substr(0, footer) + "\n" + std::string(70000, 'Q'),
         DamagedZone("larger than a zone file can be")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        const std::string zone = TempFileOf(c.Bytes);
        const Outcome run = RunProgram({.Tz = zone});
        if (c.Reason.empty()) {
            EXPECT_TRUE(ExitedWith(run.Status, 0)) << run.Status << run.Err;
            ExpectWholeSheet(run.Out);
        } else {
            ExpectNoSheet(run, ZoneLine(zone, c.Reason));
        }
        std::remove(zone.c_str());
    }
}

// A case of the limits below: the parts of a file, and the offset east of
// universal time that it gives now, or the reason it gives no sheet.
struct Limit {
    const char *What;
    std::string Bytes;
    long Offset;        // where there is a sheet
    std::string Reason; // else why there is none
};

// Each file on the real binary: where it is taken, the sheet of its
// offset now; else no sheet and its line.
void ExpectEachLimit(const std::vector<Limit> &cases)
{
    for (const Limit &c : cases) {
        SCOPED_TRACE(c.What);
        const std::string zone = TempFileOf(c.Bytes);
        if (c.Reason.empty()) {
            const auto [run, shown] = RunInOneMinute({.Tz = zone}, c.Offset);
            ExpectSheetOf(run, shown, "the file");
        } else {
            ExpectNoSheet(RunProgram({.Tz = zone}), ZoneLine(zone, c.Reason));
        }
        std::remove(zone.c_str());
    }
}

// The parts of a good file changed so, as bytes.
std::string GoodWith(const std::function<void(TzifParts &)> &change)
{
    TzifParts parts = Good();
    parts.Footer = "\n<+02>-2\n"; // no daylight saving: the last type holds
    change(parts);
    return TzifBytes(parts);
}

// A count of each part of a data block at the format's limit is taken, and
// one more is not: transitions, local time types (and the last of them
// named by a transition), bytes of abbreviations (and the last of them
// named by a type), leap seconds, and indicators of each kind, whose count
// is none or that of the types. The leap seconds lie ahead of any run.
TEST(ZoneDamage, EachCountOnItsLimitIsTakenAndOnePastItIsNot)
{
    const auto transitions = [](int count) {
        return GoodWith([count](TzifParts &p) {
            p.Times.clear();
            p.TimeTypes.clear();
            for (int i = 0; i < count; ++i) {
                p.Times.push_back(1000000000 + 60LL * i);
                p.TimeTypes.push_back((count - i) % 2); // the last to type 1
            }
        });
    };
    // Each type i at i minutes east; a transition to the last of them.
    const auto types = [](int count, int last) {
        return GoodWith([=](TzifParts &p) {
            p.Types.clear();
            for (int i = 0; i < count; ++i)
                p.Types.push_back({60LL * i, 0, 0});
            p.TimeTypes = {last};
        });
    };
    const auto abbreviations = [](int count) {
        return GoodWith([count](TzifParts &p) {
            p.Abbreviations = std::string("QAT", 4) + std::string(count - 5, 'Q') + '\0';
            p.Types[1].Abbreviation = count - 1;
        });
    };
    const auto leaps = [](int count) {
        return GoodWith([count](TzifParts &p) {
            for (int i = 0; i < count; ++i)
                p.Leaps.emplace_back(4000000000LL + i, i + 1);
        });
    };
    // 256 types, the last of them +02 as the transition's.
    const auto indicators = [](std::size_t standard, std::size_t universal) {
        return GoodWith([=](TzifParts &p) {
            p.Types.resize(256, {7200, 0, 4});
            p.Standard = std::vector<int>(standard, 0);
            p.Universal = std::vector<int>(universal, 0);
        });
    };
    const auto sized = [](std::size_t standard, std::size_t universal) {
        return GoodWith([=](TzifParts &p) {
            p.Standard = std::vector<int>(standard, 0);
            p.Universal = std::vector<int>(universal, 0);
        });
    };
    const std::string neither =
        DamagedZone("a count of indicators that is neither 0 nor that of the local time types");
    ExpectEachLimit({
        {"2000 transitions, the last to +02", transitions(2000), 7200, ""},
        {"2001 transitions", transitions(2001), 0, DamagedZone("more transitions than 2000")},
        {"256 types, the last of them +04:15", types(256, 255), 255 * 60, ""},
        {"257 types", types(257, 255), 0, DamagedZone("more local time types than 256")},
        {"255 types and a transition to a 256th", types(255, 255), 0,
         DamagedZone("a transition to a local time type that is not there")},
        {"256 bytes of abbreviations, the last named", abbreviations(256), 7200, ""},
        {"257 bytes of abbreviations", abbreviations(257), 0,
         DamagedZone("more bytes of abbreviations than 256")},
        {"50 leap seconds", leaps(50), 7200, ""},
        {"51 leap seconds", leaps(51), 0, DamagedZone("more leap seconds than 50")},
        {"256 types and 256 indicators of each kind", indicators(256, 256), 7200, ""},
        {"257 standard-time indicators", indicators(257, 256), 0,
         DamagedZone("more indicators than 256")},
        {"257 universal-time indicators", indicators(256, 257), 0,
         DamagedZone("more indicators than 256")},
        {"no indicators", sized(0, 0), 7200, ""},
        {"standard-time indicators alone", sized(2, 0), 7200, ""},
        {"universal-time indicators alone", sized(0, 2), 7200, ""},
        {"a standard-time indicator fewer than the types", sized(1, 2), 0, neither},
        {"a standard-time indicator more than the types", sized(3, 2), 0, neither},
        {"a universal-time indicator fewer than the types", sized(2, 1), 0, neither},
        {"a universal-time indicator more than the types", sized(2, 3), 0, neither},
    });
}

// Each field of a data block on its limit is taken, and one past it is
// not: the version byte; a transition's type, the last and one past it,
// in the last transition too, and instants in order or equal; a type's
// offset, flag and abbreviation; an indicator; leap seconds from 1970 on,
// in order, each correction one second or none from the one before. The
// leap seconds lie ahead of any run, but for the one at 0, of no
// correction.
TEST(ZoneDamage, EachFieldOnItsLimitIsTakenAndOnePastItIsNot)
{
    const auto version = [](char byte) {
        return GoodWith([byte](TzifParts &p) {
            p.Version = byte;
        });
    };
    const auto transitions = [](std::vector<long long> times, std::vector<int> types) {
        return GoodWith([=](TzifParts &p) {
            p.Times = times;
            p.TimeTypes = types;
        });
    };
    const auto type = [](long long offset, int daylight, int abbreviation) {
        return GoodWith([=](TzifParts &p) {
            p.Types[1] = {offset, daylight, abbreviation};
        });
    };
    const auto indicators = [](std::vector<int> standard, std::vector<int> universal) {
        return GoodWith([=](TzifParts &p) {
            p.Standard = standard;
            p.Universal = universal;
        });
    };
    const auto leaps = [](std::vector<std::pair<long long, long long>> table) {
        return GoodWith([=](TzifParts &p) {
            p.Leaps = table;
        });
    };
    const long long ahead = 4000000000LL; // in 2096
    const std::string version15 = DamagedZone("a version other than 1 to 4");
    const std::string notThere = DamagedZone("a transition to a local time type that is not there");
    const std::string order = DamagedZone("leap seconds out of order, or before 1970");
    const std::string step =
        DamagedZone("a leap-second correction that steps by more than one second");
    const std::string indicator = DamagedZone("an indicator other than 0 or 1");
    ExpectEachLimit({
        {"version 1, '\\0'", version('\0'), 7200, ""},
        {"version '1'", version('1'), 0, version15},
        {"version '2'", version('2'), 7200, ""},
        {"version '3'", version('3'), 7200, ""},
        {"version '4'", version('4'), 7200, ""},
        {"version '5'", version('5'), 0, version15},
        {"a transition to the last type", transitions({1000000000}, {1}), 7200, ""},
        {"a transition to one past the last type", transitions({1000000000}, {2}), 0, notThere},
        {"a transition to a type far past the last", transitions({1000000000}, {255}), 0, notThere},
        {"the last of three transitions to a type not there",
         transitions({1000000000, 1100000000, 1200000000}, {1, 0, 2}), 0, notThere},
        {"transitions at one instant", transitions({1000000000, 1000000000}, {0, 1}), 7200, ""},
        {"no transitions, a type west of Greenwich", GoodWith([](TzifParts &p) {
             p.Times = {};
             p.TimeTypes = {};
             p.Types = {{-18000, 0, 0}};
         }),
         -18000, ""},
        {"the last two transitions out of order",
         transitions({1000000000, 1200000000, 1199999999}, {0, 0, 1}), 0,
         DamagedZone("transitions out of order")},
        {"an offset of -2^31 + 1", type(-2147483647, 0, 4), -2147483647, ""},
        {"an offset of 2^31 - 1", type(2147483647, 0, 4), 2147483647, ""},
        {"an offset of -2^31", type(-2147483648LL, 0, 4), 0,
         DamagedZone("a local time type at an offset of -2^31 seconds")},
        {"a daylight-saving flag of 0", type(7200, 0, 4), 7200, ""},
        {"a daylight-saving flag of 1", type(7200, 1, 4), 7200, ""},
        {"a daylight-saving flag of 2", type(7200, 2, 4), 0,
         DamagedZone("a daylight-saving flag other than 0 or 1")},
        {"an abbreviation at the last byte", type(7200, 0, 7), 7200, ""},
        {"an abbreviation one past the last byte", type(7200, 0, 8), 0,
         DamagedZone("an abbreviation past the end of the abbreviations")},
        {"an abbreviation far past the last byte", type(7200, 0, 255), 0,
         DamagedZone("an abbreviation past the end of the abbreviations")},
        {"indicators of 1", indicators({1, 1}, {1, 1}), 7200, ""},
        {"a first standard-time indicator of 2", indicators({2, 0}, {0, 0}), 0, indicator},
        {"a last standard-time indicator of 2", indicators({0, 2}, {0, 0}), 0, indicator},
        {"a first universal-time indicator of 2", indicators({0, 0}, {2, 0}), 0, indicator},
        {"a last universal-time indicator of 2", indicators({0, 0}, {0, 2}), 0, indicator},
        {"a leap second at the first instant of 1970", leaps({{0, 0}}), 7200, ""},
        {"a leap second at the last instant of 1969", leaps({{-1, 0}}), 0, order},
        {"two leap seconds at one instant", leaps({{ahead, 1}, {ahead, 2}}), 0, order},
        {"leap seconds one instant apart", leaps({{ahead, 1}, {ahead + 1, 2}}), 7200, ""},
        {"leap seconds out of order", leaps({{ahead + 1, 1}, {ahead, 2}}), 0, order},
        {"a first correction of any size", leaps({{ahead, -1000}}), 7200, ""},
        {"a correction the same as the one before", leaps({{ahead, 5}, {ahead + 1, 5}}), 7200, ""},
        {"a correction one up", leaps({{ahead, 5}, {ahead + 1, 6}}), 7200, ""},
        {"a correction one down", leaps({{ahead, 5}, {ahead + 1, 4}}), 7200, ""},
        {"a correction two up", leaps({{ahead, 5}, {ahead + 1, 7}}), 0, step},
        {"a correction two down", leaps({{ahead, 5}, {ahead + 1, 3}}), 0, step},
        {"a correction two down after one down",
         leaps({{ahead, 5}, {ahead + 1, 4}, {ahead + 2, 2}}), 0, step},
    });
}

// The magic and the headers, each whole and a byte short: the magic of
// four bytes alone is a zone file cut short; three are none.
TEST(ZoneDamage, EachHeaderWholeAndAByteShort)
{
    const std::string good = GoodWith([](TzifParts &) {});
    const std::size_t second = 44 + 4 + 1 + 12 + 8 + 4; // the first header and its data
    const std::string header = DamagedZone("cut short in its header");
    const std::string secondHeader = DamagedZone("cut short in its second header");
    ExpectEachLimit({
        {"three bytes of the magic", good.substr(0, 3), 0, NotAZone},
        {"the magic alone", good.substr(0, 4), 0, header},
        {"a header a byte short", good.substr(0, 43), 0, header},
        {"the header alone", good.substr(0, 44), 0, DamagedZone("cut short in its version-1 data")},
        {"a second header a byte short", good.substr(0, second + 43), 0, secondHeader},
        {"the second header alone", good.substr(0, second + 44), 0,
         DamagedZone("cut short in its data")},
    });
}

// A file cut short within one part of a data block, at a length that
// leaves the parts after it whole room: each part is missed alone, in the
// block of 32-bit times that a file of version 2 starts with, and in its
// block of 64-bit times.
TEST(ZoneDamage, CutShortInEachPartOfABlockAlone)
{
    const struct {
        const char *Part;
        int Times;
        int Types;
        int Chars;
        int Leaps;
        std::size_t Before; // the part's index, 0 to 5
        std::size_t Left;   // the bytes left for it and those after it
    } cases[] = {
        {"the transitions' instants", 10, 1, 4, 0, 0, 10 + 6 + 4 + 2},
        {"the transitions' types", 20, 1, 4, 0, 1, 6 + 4 + 2},
        {"the local time types", 0, 2, 4, 0, 2, 4 + 4},
        {"the abbreviations", 0, 1, 8, 0, 3, 2},
        {"the leap seconds", 0, 1, 4, 1, 4, 2},
        {"the indicators", 0, 1, 4, 0, 5, 1},
    };
    for (const auto &c : cases) {
        TzifParts parts{.Abbreviations = std::string(static_cast<std::size_t>(c.Chars), '\0')};
        for (int i = 0; i < c.Times; ++i) {
            parts.Times.push_back(1000000000 + i);
            parts.TimeTypes.push_back(0);
        }
        parts.Types.assign(static_cast<std::size_t>(c.Types), {3600, 0, 0});
        for (int i = 0; i < c.Leaps; ++i)
            parts.Leaps.emplace_back(4000000000LL + i, i);
        const std::string bytes = TzifBytes(parts);
        // The sizes of the parts of a block, in the order the file gives them.
        const auto sizes = [&](std::size_t width) {
            const std::size_t times = parts.Times.size();
            const std::size_t types = parts.Types.size();
            return std::vector<std::size_t>{times * width,
                                            times,
                                            6 * types,
                                            parts.Abbreviations.size(),
                                            parts.Leaps.size() * (width + 4),
                                            2 * types};
        };
        for (const std::size_t width : {4, 8}) {
            SCOPED_TRACE(std::string(c.Part) + ", " + std::to_string(width * 8) + "-bit times");
            std::size_t cut = 0;
            if (width == 8) // past the first header and the whole block of 32-bit times
                for (const std::size_t size : sizes(4))
                    cut += size;
            cut += width == 8 ? 2 * 44 : 44;
            for (std::size_t i = 0; i < c.Before; ++i)
                cut += sizes(width)[i];
            cut += c.Left;
            ASSERT_LT(c.Left, sizes(width)[c.Before]);
            const std::string zone = TempFileOf(bytes.substr(0, cut));
            ExpectNoSheet(RunProgram({.Tz = zone}),
                          ZoneLine(zone, DamagedZone(width == 4 ? "cut short in its version-1 data"
                                                                : "cut short in its data")));
            std::remove(zone.c_str());
        }
    }
}

// The footer: a newline, a rule or nothing, and a newline. Empty, the type
// of the last transition holds after it.
TEST(ZoneDamage, AFooterIsARuleOrNothingBetweenTwoNewlines)
{
    const auto footer = [](const std::string &bytes) {
        return GoodWith([&](TzifParts &p) {
            p.Footer = bytes;
        });
    };
    const std::string without = DamagedZone("a footer without its newlines");
    ExpectEachLimit({
        {"a footer of two newlines", footer("\n\n"), 7200, ""},
        {"a footer of one newline", footer("\n"), 0, without},
        {"a footer without its first newline", footer("<+02>-2\n"), 0, without},
        {"a footer without its last newline", footer("\n<+02>-2"), 0, without},
        {"a footer of a rule", footer("\n<+02>-2\n"), 7200, ""},
        {"a footer of one letter", footer("\nQ\n"), 0,
         DamagedZone("a footer that is no POSIX rule \"Q\"")},
    });
}

// A zone file is read whole into a buffer of 64 KiB: one that fills it is
// too large to be one. Version 1 reads no further than its one block, so
// the bytes after it may be anything; a footer that is no rule is shown by
// its first and its last bytes, which were read.
TEST(ZoneDamage, AFileOfTheBuffersSizeIsTooLargeAndOneByteLessIsRead)
{
    const std::size_t buffer = 65536;
    const auto padded = [](char version, std::size_t size) {
        std::string bytes = GoodWith([=](TzifParts &p) {
            p.Version = version;
            p.Footer = std::string(1, '\n');
        });
        bytes.append(size - 1 - bytes.size(), 'Q');
        bytes += '\n';
        return bytes;
    };
    std::string notZone = padded('2', buffer);
    notZone[3] = 'F';
    const std::string large = DamagedZone("larger than a zone file can be");
    ExpectEachLimit({
        {"version 1, a byte less than the buffer", padded('\0', buffer - 1), 7200, ""},
        {"version 1, the buffer's size", padded('\0', buffer), 0, large},
        {"version 2, a byte less than the buffer", padded('2', buffer - 1), 0,
         DamagedZone("a footer that is no POSIX rule \"" + std::string(32, 'Q') + "\"...\"" +
                     std::string(64, 'Q') + "\"")},
        {"version 2, the buffer's size", padded('2', buffer), 0, large},
        {"version 2, more than the buffer", padded('2', buffer + 1), 0, large},
        {"the buffer's size of no zone file", notZone, 0, NotAZone},
    });
}

} // namespace
