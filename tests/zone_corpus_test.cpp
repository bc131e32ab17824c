// A corpus on the real binary: a sample of the zone folder's names, rules
// made at random and spoilt ones, each against date(1), or, for a rule
// with daylight saving, against the time the calendar gives the long way.
// SPDX-License-Identifier: MIT
#include "rules.h"
#include "sheets.h"
#include "zones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

struct Case {
    std::string Tz;
    std::string Reason{}; // where date shows universal time: "" is a sheet
    std::string Line{};   // the line where the program's differs from ZoneLine's
    bool Drawn = false;   // a rule drawn as fields
    DrawnRule Rule{};
};

// The ways to spoil a rule's standard-time name or offset below.
constexpr int SpoiltKinds = 7;

// A value that the C library cannot read as a rule, and that names no
// file: a rule's standard-time name or offset spoilt in the way that kind,
// 0 to SpoiltKinds - 1, says. The first of a run with a control byte has
// the last of them, 0x1f, whose first hex digit is not 0.
Case SpoiltFrom(std::mt19937 &random, int kind, bool first)
{
    const std::string letters = {'Q', static_cast<char>('A' + Pick(random, 0, 25))};
    const std::string hours = std::to_string(Pick(random, 0, 24));
    switch (kind) {
    case 0:
        return {letters + hours, NoSuchZone}; // a name of two letters
    case 1:
        return {letters + "Z", NoSuchZone}; // no offset
    case 2:
        return {"<" + letters + ">" + hours, NoSuchZone}; // two in brackets
    case 3:
        return {"<" + letters + "Z" + hours, NoSuchZone}; // no closing bracket
    case 4:
        return {hours + letters + "Z", NoSuchZone}; // the offset first
    case 5:
        return {"<" + letters + "_Z>" + hours, NoSuchZone}; // a byte that brackets do not take
    default: {
        // a control byte, which the line shows as \xHH
        const int control = first ? 0x1F : Pick(random, 1, 31);
        char shown[8];
        std::snprintf(shown, sizeof shown, "\\x%02x", control);
        return {letters + static_cast<char>(control) + "Z" + hours, NoSuchZone,
                "quillhour: cannot use the time zone \"" + letters + shown + "Z" + hours +
                    "\": " + NoSuchZone + "\n"};
    }
    }
}

// Every file name under the zone folder (a sample of them, as the seed
// decides, to stay quick), generated rules and spoilt ones, each against
// date. Where date shows another time than universal time, the sheet must
// show date's time. Elsewhere the rule decides: a zone file, a rule, or an
// empty TZ gives universal time; anything else no sheet and the line. A
// rule with daylight saving, which date gets wrong where a change crosses
// into another year, or east of New York where it has no dates, shows the
// time that the calendar gives the long way, by the United States' dates
// where it has none. The
// seed is printed on failure; QUILLHOUR_SEED sets it, to replay a run.
TEST(ZoneCorpus, AgreesWithDate)
{
    std::string seed;
    std::mt19937 random = SeededRandom(seed);
    SCOPED_TRACE(seed);

    const std::string system = "/usr/share/zoneinfo";
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(system))
        files.push_back(entry.path().string().substr(system.size() + 1));
    std::sort(files.begin(), files.end());
    std::shuffle(files.begin(), files.end(), random);
    // A program under AddressSanitizer starts some ten times slower.
#ifdef __SANITIZE_ADDRESS__
    constexpr std::size_t Files = 20;
    constexpr int Rules = 20;
    constexpr int Spoilt = SpoiltKinds + 1;
#else
    constexpr std::size_t Files = 60;
    constexpr int Rules = 60;
    constexpr int Spoilt = 3 * SpoiltKinds;
#endif
    files.resize(std::min(files.size(), Files));

    std::vector<Case> cases;
    for (const std::string &file : files) {
        std::string reason;
        if (std::filesystem::is_directory(system + "/" + file)) {
            reason = "a directory, not a zone file";
        } else {
            std::ifstream zone(system + "/" + file, std::ios::binary);
            std::string magic(4, '\0');
            zone.read(magic.data(), 4);
            if (magic != "TZif")
                reason = NotAZone;
        }
        cases.push_back({(random() % 2 == 0 ? ":" : "") + file, reason});
    }
    for (int i = 0; i < Rules; ++i) {
        const DrawnRule rule = DrawRule(random);
        cases.push_back({.Tz = TextOf(rule), .Drawn = true, .Rule = rule});
    }
    // Each way to spoil a value in turn, so that every run has each.
    for (int i = 0; i < Spoilt; ++i)
        cases.push_back(SpoiltFrom(random, i % SpoiltKinds, i < SpoiltKinds));

    for (const Case &c : cases) {
        SCOPED_TRACE("TZ=" + c.Tz);
        struct Runs {
            Outcome Run;
            Outcome Date;
            std::string Universal; // "HH:MM\n" in the minute that both saw
            std::string ByRule;    // the same for a rule with daylight saving
        };
        const Runs runs = WithinOneMinute([&] {
            Launch date{.Tz = c.Tz, .Args = {"+%H:%M"}, .Program = "date"};
            Runs r{RunProgram({.Tz = c.Tz}), RunProgram(date), "", ""};
            const std::time_t now = std::time(nullptr);
            r.Universal = HourMinute(now, 0);
            if (c.Drawn && c.Rule.Daylight)
                r.ByRule = HourMinute(now, OffsetByCalendar(c.Rule, now));
            return r;
        });
        const Outcome &run = runs.Run;
        const Outcome &date = runs.Date;
        ASSERT_TRUE(ExitedWith(date.Status, 0)) << date.Err;
        if (!runs.ByRule.empty())
            ExpectSheetOf(run, runs.ByRule, "the rule");
        else if (date.Out != runs.Universal || c.Reason.empty())
            ExpectSheetOf(run, date.Out, "date");
        else
            ExpectNoSheet(run, c.Line.empty() ? ZoneLine(c.Tz, c.Reason) : c.Line);
    }
}

} // namespace
