// Which TZ texts are POSIX rules, on the real binary beside date(1): a
// whole rule gives the sheet of date's time; a text that begins as a rule
// and stops being one gives no sheet, and the line says where it stops.
// Each element of the grammar at its limits and one past them, and the
// texts that glibc reads only in part, which is where it differs from
// version to version.
// SPDX-License-Identifier: MIT
#include "sheets.h"
#include "zones.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The reason for a text that is no rule and names no file under TZDIR.
const std::string NoZone = "no zone";

struct Row {
    std::string Tz;
    std::string Reason; // "": the sheet of date's time; NoZone
    std::string Why{};  // where date shows a time and the program none
    std::string Line{}; // the whole line, where TZ is not plain text
};

// The text up to where it stops being a rule, and what follows, both plain
// text, shown as they are; the reason is built from the two.
Row Stops(const std::string &before, const std::string &after, const std::string &why)
{
    std::string reason = "not a POSIX rule: ";
    if (after.empty())
        reason.append("nothing");
    else
        reason.append("\"").append(after).append("\"");
    reason.append(" after \"").append(before).append("\"");
    return {before + after, reason, why};
}

const std::string Q31(31, 'Q');

const std::string Trailing = "glibc ignores what follows a rule, and the C libraries differ "
                             "on what they keep of one that a byte spoils";
const std::string Clamped = "glibc takes the nearest value in range; the text names no zone "
                            "that POSIX knows";
const std::string OutOfRange = "glibc reads a date out of range as none and keeps what it "
                               "had, or reads outside its month table";
const std::string Partial = "glibc reads this much and fills in the rest itself";
const std::string NoRule = "glibc reads no rule and shows universal time under the name it read";
const std::string Missing = "a number is missing there; glibc reads what it can of the dates";
const std::string NoName = "glibc reads no name there, and shows universal time without one";
const std::string NoDaylightName =
    "glibc keeps no daylight-saving name then, and some versions none "
    "at all";
const std::string Spoilt = "glibc keeps what it read up to the wrong byte, which may leave "
                           "daylight saving without an end";

// Texts that stop being a rule at each place first, then each element of
// the grammar at its limits and one past them. Rules with dates where date(1) is right at every
// instant; those where glibc gets a change across a new year wrong are RuleTime's.
const Row Rows[] = {
    // A text spoilt after a whole standard time: glibc applies the
    // standard time with an empty universal-time zone around New Year.
    Stops("JST-9", " ", Trailing),
    Stops("IST-5:30", " ", Trailing),
    {"JST-9\r", "", Trailing,
     "quillhour: cannot use the time zone \"JST-9\\x0d\": not a POSIX rule: \"\\x0d\" after "
     "\"JST-9\"\n"},
    Stops("JST-9", ";", Trailing),
    Stops("EST5", ",M3.2.0,M11.1.0",
          "dates need a daylight-saving name; glibc applies them to "
          "a nameless zone at universal time"),
    // Whole rules but for a byte at the end, or a date out of range.
    Stops("EST5EDT,M3.2.0,M11.1.0", " ", Trailing),
    // The line shows a long text before the stop by its head and its tail.
    {std::string(1, '<').append(100, 'Q').append(">5 "), "", Trailing,
     std::string("quillhour: cannot use the time zone \"<")
         .append(Q31)
         .append("\"...\"")
         .append(61, 'Q')
         .append(">5 \": not a POSIX rule: \" \" after \"<")
         .append(Q31)
         .append("\"...\"")
         .append(62, 'Q')
         .append(">5\"\n")},
    Stops("EST5EDT,M", "13.2.0,M11.1.0", OutOfRange),
    Stops("EST5EDT,M", "0.2.0,M11.1.0", OutOfRange),
    Stops("EST5EDT,M3.2.0,M", ".1.1", OutOfRange),
    Stops("EST5EDT,M3.2.0,M", "x", OutOfRange),
    Stops("EST5EDT,M3.", "6.0,M11.1.0", OutOfRange),
    Stops("EST5EDT,M3.", "0.0,M11.1.0", OutOfRange),
    Stops("EST5EDT,M3.2.", "7,M11.1.0", OutOfRange),
    Stops("EST5EDT,J", "0,J365", OutOfRange),
    Stops("EST5EDT,J1,J", "366", OutOfRange),
    Stops("EST5EDT,", "366,1", OutOfRange),
    // Each number of a date missing, where what follows could go on as a
    // rule.
    Stops("EST5EDT,M", ",M11.1.0", Missing),
    Stops("EST5EDT,M3", ",M11.1.0", Missing),
    Stops("EST5EDT,M3.", ",M11.1.0", Missing),
    Stops("EST5EDT,M3.2", ",M11.1.0", Missing),
    Stops("EST5EDT,M3.2.", ",M11.1.0", Missing),
    Stops("EST5EDT,J", ",M11.1.0", Missing),
    Stops("EST5EDT,", ",M11.1.0", Missing),
    Stops("EST5EDT,M3.2.0,J", "", Missing),
    // A wrong byte in place of each '.', ',', '/' and ':' of the dates and
    // times.
    Stops("EST5EDT,M3", "/2.0,M11.1.0", Spoilt),
    Stops("EST5EDT,M3.2", "/0,M11.1.0", Spoilt),
    Stops("EST5EDT,M3.2.0,M11", "/1.0", Spoilt),
    Stops("EST5EDT,M3.2.0,M11.1", "/0", Spoilt),
    Stops("QHT5QDT,J1", ".0,J365", Spoilt),
    Stops("EST5EDT", "+M3.2.0,M11.1.0", Spoilt),
    Stops("EST5EDT,M3.2.0", "+M11.1.0", Spoilt),
    Stops("EST5EDT,M3.2.0", ".2,M11.1.0", Spoilt),
    Stops("EST5EDT,M3.2.0,M11.1.0", ".2", Spoilt),
    Stops("EST5EDT,M3.2.0/2", ";30,M11.1.0", Spoilt),
    Stops("EST5EDT,M3.2.0/2:30", ";30,M11.1.0", Spoilt),
    Stops("EST5EDT,M3.2.0,M11.1.0/2", ";30", Spoilt),
    // Each element at its limits.
    {"QHT24", ""},
    {"QHT-24", ""},
    {"QHT+24:59:59", ""},
    {"QHT-0", ""},
    Stops("QHT", "25", Clamped),
    Stops("QHT", "-25", Clamped),
    Stops("QHT5", ":60", Clamped),
    Stops("QHT5:59", ":60", Clamped),
    Stops("QHT5QDT", "25", Clamped),
    {"QHT5:00", ""},
    {"QHT5:00:00", ""},
    {"QHT-5:59:59", ""},
    Stops("QHT5:00:00", ":00", NoName),
    Stops("QHT5", ";30", NoName),
    Stops("QHT5:30", ";30", NoName),
    Stops("QHT", "+", Partial),
    Stops("QHT", "-", Partial),
    {"QHT5QDT+4", ""},
    {"QHT5QDT4:00:00", ""},
    Stops("QHT5QDT4", ":60", Clamped),
    Stops("QHT5QDT4:59", ":60", Clamped),
    Stops("QHT5QDT4:00:00", ":00", Spoilt),
    Stops("QHT5QDT", "+", Partial),
    // Numbers of many digits: no more than their value counts, however
    // long, and one too big for a long is too big.
    {"QHT0000000000000000000000005", ""},
    {"QHT5:00000000000000000000059", ""},
    Stops("QHT", "240", Clamped),
    Stops("QHT5", ":590", Clamped),
    Stops("QHT", "18446744073709551621", Clamped),
    {"QHT5QDT-24,J1/0,J365/24", ""},
    {"QHT5QDT,J1,J365", ""},
    {"QHT5QDT,M1.1.0,M12.5.6", ""},
    {"QHT5QDT,M3.5.0/0,M10.5.0/24:59:59", ""},
    {"QHT5QDT,0,365", ""},
    // Names of three letters or more, or three or more letters, digits and
    // signs in angle brackets.
    {"QHT5QDT", ""},
    {"<+0545>-5:45", ""},
    {"<QHT>5<+QDT4>", ""},
    {"<-03>3<-02>,M3.5.0/-2,M10.5.0/-1", ""},
    {"QH5", NoZone, NoRule},
    {"<QH>5", NoZone, NoRule},
    {"<QH_T>5", NoZone, NoRule},
    {"<+0545-5:45", NoZone, NoRule},
    // An offset before any name, and a standard time without its offset,
    // though a daylight-saving name, and dates, could follow it.
    {"5QHT", NoZone, NoName},
    {"-5QHT4QDT", NoZone, NoName},
    {"<QHT>QDT", NoZone, NoRule},
    {"<QHT><QDT>", NoZone, NoRule},
    {"<QHT>QDT,M3.2.0,M11.1.0", NoZone, NoRule},
    Stops("QHT5", "QD", "glibc keeps no daylight-saving name then, and some versions none at all"),
    Stops("QHT5", "<QD_T>", "glibc keeps no daylight-saving name then"),
    {"QHT5<QDT>", ""},
    Stops("QHT5", "<QD>", NoDaylightName),
    Stops("QHT5", "<QDT", NoDaylightName),
    {"<QHT5", NoZone, NoName},
    // The ends of each class of byte that a name takes, and the bytes
    // beside them: letters, and in angle brackets digits and signs too.
    {"QHT5QDa", ""},
    {"QHT5QDz", ""},
    {"QHT5QDA", ""},
    {"QHT5QDZ", ""},
    Stops("QHT5", "QD`", NoDaylightName),
    Stops("QHT5", "QD{", NoDaylightName),
    Stops("QHT5", "QD@", NoDaylightName),
    Stops("QHT5", "QD[", NoDaylightName),
    {"<QaT>5", ""},
    {"<QzT>5", ""},
    {"<QAT>5", ""},
    {"<QZT>5", ""},
    {"<Q0T>5", ""},
    {"<Q9T>5", ""},
    {"<Q+T>5", ""},
    {"<Q-T>5", ""},
    {"<Q`T>5", NoZone, NoName},
    {"<Q{T>5", NoZone, NoName},
    {"<Q@T>5", NoZone, NoName},
    {"<Q[T>5", NoZone, NoName},
    {"<Q/T>5", NoZone, NoName},
    {"<Q:T>5", NoZone, NoName},
    {"<Q*T>5", NoZone, NoName},
    {"<Q,T>5", NoZone, NoName},
    {"<Q.T>5", NoZone, NoName},
    {"<Q<T>5", NoZone, NoName},
    {"<Q=T>5", NoZone, NoName},
    // Times of change in RFC 9636's range, -167 to 167 hours.
    {"QHT5QDT,M3.2.0/167,M11.1.0/-167", ""},
    {"QHT5QDT,M3.2.0/+2,M11.1.0/-1:30:15", ""},
    Stops("QHT5QDT,M3.2.0", "/168,M11.1.0", Clamped),
    Stops("QHT5QDT,M3.2.0,M11.1.0", "/-168", Clamped),
    Stops("QHT5QDT,M3.2.0,M11.1.0/2", ":60", Clamped),
    Stops("QHT5QDT,M3.2.0/0:00", ":60,M11.1.0", Clamped),
    {"QHT5QDT,M3.2.0/0:00:00,M11.1.0/0:59:59", ""},
    {"QHT5QDT,M3.2.0/-167:59:59,M11.1.0/167:59:59", ""},
    // A leading ':' is the C library's own syntax, which it reads as a file
    // name first and a rule then.
    {":JST-9", ""},
    Stops(":JST-9", " ", Trailing),
    {"::JST-9", NoZone, NoRule},
    // Texts that glibc reads only in part.
    Stops("JST-9", ":", Partial),
    Stops("JST", "- 9", Partial),
    Stops("JST", "--9", Partial),
    Stops("QHT5QDT", "-", Partial),
    Stops("QHT5QDT,", "", Partial),
    Stops("QHT5QDT,M3.2.0", "", Partial),
    Stops("QHT5QDT,M3.2.0", "/,M11.1.0", Partial),
    Stops("QHT5QDT,M3.2.0,", "", Partial),
};

// TZDIR is the tests' folder us/, whose posixrules holds New York's rules
// since 1990, in a table up to 2037, as most systems have it: date(1)
// takes the dates of a rule without dates from there, and they are the
// United States' own, as the program's are, for the rules above, which
// are all five hours west of Greenwich.
class Rule : public ZoneFolder {};

TEST_F(Rule, RulesAgreeWithDateOrSayWhereTheyStop)
{
    for (const Row &row : Rows) {
        SCOPED_TRACE("TZ=" + row.Tz);
        const auto [run, date] = RunBesideDate({.Tz = row.Tz, .Env = {"TZDIR=" + Folder + "/us"}});
        ASSERT_TRUE(ExitedWith(date.Status, 0)) << date.Err;
        if (row.Reason.empty() && row.Line.empty()) {
            ExpectSheetOf(run, date.Out, "date");
            continue;
        }
        SCOPED_TRACE("date shows " + date.Out + " (" + row.Why + ")");
        const std::string reason = row.Reason == NoZone ? NoSuchZoneIn(Folder + "/us") : row.Reason;
        ExpectNoSheet(run, row.Line.empty() ? ZoneLine(row.Tz, reason) : row.Line);
    }
}

} // namespace
