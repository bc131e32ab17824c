// Damaged zone files on the real binary: each kind of damage gives no
// sheet, status 1, and a line that names the zone and what is wrong, never
// universal time in its place.
// SPDX-License-Identifier: MIT
#include "sheets.h"
#include "zones.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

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
    // Also the first case below: a good sheet from these bytes shows that the other cases fail by
    // their damage alone.
    const std::string good = TzifBytes(Good());
    // Where the parts of the good file start: the first header, its 32-bit
    // data (one transition, two types, eight bytes of abbreviations, two
    // indicators each), the second header, its 64-bit data, the footer.
    const std::size_t firstData = 44;
    // 44 + 4 + 1 + 12 + 8 + 4 = 73: a transition takes four bytes for its time and one for its
    // type, and each type six.
    const std::size_t second = firstData + 4 + 1 + 12 + 8 + 4;
    // 73 + 44 + 8 + 1 + 12 + 8 + 4 = 150, as transition times take eight bytes here. The byte
    // before it is the last indicator, which one case sets to 2.
    const std::size_t footer = second + 44 + 8 + 1 + 12 + 8 + 4;
    // Stops the test if the sums above do not match the layout, since the patches and cuts would
    // then damage other parts than their cases name.
    ASSERT_EQ(good.substr(footer, 6), "\nQAT-1");
    // Changes the parts before the bytes are made, from a fresh good file each time; Patched
    // instead changes finished bytes and leaves all others alone.
    const auto with = [](const std::function<void(TzifParts &)> &change) {
        TzifParts parts = Good();
        change(parts);
        return TzifBytes(parts);
    };
    // In either header the big-endian counts stand at offset 28 for leap seconds, 32 for
    // transitions, 36 for types and 40 for abbreviation bytes. So 07 D1 at 32 is 2001, one over
    // the limit, while 0x40 is 64, within the limit but needing more data than the file holds.
    // Their strings give a length of 4 because they contain NULs.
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
        {"a footer without its newlines", with([](TzifParts &p) { p.Footer = "QAT-1"; }),
         DamagedZone("a footer without its newlines")},
        {"a footer that is no rule", with([](TzifParts &p) { p.Footer = "\nQAT-1QBT,M3.5.0\n"; }),
         DamagedZone("a footer that is no POSIX rule \"QAT-1QBT,M3.5.0\"")},
        {"a footer of a name alone", with([](TzifParts &p) { p.Footer = "\nQAT\n"; }),
         DamagedZone("a footer that is no POSIX rule \"QAT\"")},
        {"a footer of two lines", with([](TzifParts &p) { p.Footer = "\nQAT-1\nQAT-1\n"; }),
         DamagedZone("a footer that is no POSIX rule \"QAT-1\\x0aQAT-1\"")},
        {"a transition to a type not there", with([](TzifParts &p) { p.TimeTypes = {2}; }),
         DamagedZone("a transition to a local time type that is not there")},
        {"transitions out of order", with([](TzifParts &p) {
             // Both transitions get a type that exists, so the order of the times is the only
             // damage.
             p.Times = {2000000000, 1000000000};
             p.TimeTypes = {1, 0};
         }),
         DamagedZone("transitions out of order")},
        {"no types", with([](TzifParts &p) {
             // The transition goes along with the types, or it would point to a type that is not
             // there, which is another case.
             p.Times = {};
             p.TimeTypes = {};
             p.Types = {};
         }),
         DamagedZone("no local time types")},
        {"a daylight-saving flag of 2", with([](TzifParts &p) { p.Types[1].Daylight = 2; }),
         DamagedZone("a daylight-saving flag other than 0 or 1")},
        {"an abbreviation past the end", with([](TzifParts &p) { p.Types[1].Abbreviation = 8; }),
         DamagedZone("an abbreviation past the end of the abbreviations")},
        {"an offset of -2^31", with([](TzifParts &p) { p.Types[0].Offset = -2147483648LL; }),
         DamagedZone("a local time type at an offset of -2^31 seconds")},
        {"leap seconds out of order", with([](TzifParts &p) {
             // The correction steps by one, so only the times, 100 then 50, are wrong.
             p.Leaps = {{100, 1}, {50, 2}};
         }),
         DamagedZone("leap seconds out of order, or before 1970")},
        {"a leap second before 1970", with([](TzifParts &p) {
             p.Leaps = {{-1, 1}};
         }),
         DamagedZone("leap seconds out of order, or before 1970")},
        {"a leap correction that steps by two", with([](TzifParts &p) {
             // The times rise and the first correction is 1; only the step from 1 to 3 is damage.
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
        // An empty reason marks the undamaged file, which must give a whole sheet.
        if (c.Reason.empty()) {
            EXPECT_TRUE(ExitedWith(run.Status, 0)) << run.Status << run.Err;
            ExpectWholeSheet(run.Out);
        } else {
            // The file's path is the value of TZ, so the expected line has to name that same path.
            ExpectNoSheet(run, ZoneLine(zone, c.Reason));
        }
        std::remove(zone.c_str());
    }
}

} // namespace
