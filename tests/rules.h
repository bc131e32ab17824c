// POSIX rules for the tests, drawn at random as fields (names, offsets,
// dates and times of change, each default left out or written), written
// out as a rule's text, and the offset that such a rule gives at an
// instant, worked out from the fields the long way with the calendar of
// <chrono>.
// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <vector>

// The random numbers of a test, from QUILLHOUR_SEED where that is set and
// from the machine otherwise; the seed drawn is put in seedTrace, for the
// trace of a failure.
std::mt19937 SeededRandom(std::string &seedTrace);

// A number from low to high.
int Pick(std::mt19937 &random, int low, int high);

// [+-]hh[:mm[:ss]]: the sign, written or not where it is '+', the hours,
// minutes and seconds, and how many of the three are written.
struct DrawnHours {
    int Sign = 1; // 1 or -1
    bool PlusWritten = false;
    int Hours = 0;
    int Minutes = 0;
    int Seconds = 0;
    int Parts = 1; // 1: hh; 2: hh:mm; 3: hh:mm:ss
};

// A date of change: Jn, n or Mm.w.d, and its time where one is written.
struct DrawnDate {
    char Kind = 'M'; // 'J', 'n' or 'M'
    int Day = 0;     // Jn's or n's day, or Mm.w.d's day of the week
    int Week = 0;
    int Month = 0;
    bool TimeWritten = false;
    DrawnHours Time{};
};

struct DrawnRule {
    std::string Standard; // the name as written, angle brackets and all
    DrawnHours StandardOffset{};
    bool Daylight = false; // a daylight-saving name follows
    std::string DaylightName{};
    bool DaylightOffsetWritten = false;
    DrawnHours DaylightOffset{};
    bool Dated = false; // the dates of the changes follow
    DrawnDate Start{};
    DrawnDate End{};
};

// The seconds that the hours stand for: 1:30 is 5400, -0:00:01 is -1.
long SecondsOf(const DrawnHours &hours);

// A whole rule: a name of three to five letters of either case, or one
// in angle brackets of letters, digits and signs, the ends of each run
// among them often; an offset; and maybe a daylight-saving name, offset
// and the dates and times of the changes, times of -167 to 167 hours
// among them, the hours, minutes and seconds of offsets and times at the
// ends of their ranges often, dates near the ends of the year and of
// February often, and
// sometimes dates tied to each other where a year's changes stop:
// daylight saving that starts as it ends, or lasts a year give or take a
// second or a day. Offsets and times that are the defaults are sometimes
// written out.
DrawnRule DrawRule(std::mt19937 &random);

// The rule's text.
std::string TextOf(const DrawnRule &rule);

// The name of a zone without its angle brackets, as a reader stores it.
std::string BareName(const std::string &written);

// The offsets east of universal time, in seconds, of the rule's standard
// time and of its daylight saving: an hour ahead of standard time where
// it gives none.
long StandardEast(const DrawnRule &rule);
long DaylightEast(const DrawnRule &rule);

// The offset east of universal time that a whole rule gives at when, for
// a year of -32767 to 32767, from its fields: a rule without daylight
// saving gives its standard time; one without dates takes the United
// States', M3.2.0,M11.1.0, and a change without a time 02:00. Of the
// years from 400 before when's to the one after it, each with its changes
// as RFC 9636 and the tz code take them, the last year with a change at
// or before when decides.
long OffsetByCalendar(const DrawnRule &rule, std::time_t when);

// The same offset, and the instant of the change that put it in force:
// the latest change at or before when of that deciding year; none where
// the rule has no daylight saving, or where no year of those has any
// change, so that daylight saving lasts all year.
struct CalendarTime {
    long Offset;
    std::optional<std::time_t> Since;
};
CalendarTime TimeByCalendar(const DrawnRule &rule, std::time_t when);

// The changes of year y, in order, each with the offset that it puts in
// force: daylight saving from its start to its end, or standard time from
// its end to its start where the end comes first; none where daylight
// saving would start as it ends or last the whole year or more, nor
// without daylight saving.
struct CalendarChange {
    std::time_t At;
    long Offset;
};
std::vector<CalendarChange> ChangesByCalendar(const DrawnRule &rule, int y);
