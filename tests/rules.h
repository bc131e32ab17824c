// POSIX rules for the tests, drawn at random as fields (names, offsets,
// dates and times of change, each default left out or written), written
// out as a rule's text, and the offset that such a rule gives at an
// instant, worked out from the fields the long way with the calendar of
// <chrono>.
// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>
#include <random>
#include <string>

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

// A whole rule: a name of three to five letters or one in angle brackets,
// an offset, and maybe a daylight-saving name, offset and the dates and
// times of the changes, times of -167 to 167 hours among them; offsets
// and times that are the defaults are sometimes written out.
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
