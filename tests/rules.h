// POSIX rules for the tests: made at random, and the offset that a rule
// with dates gives, worked out the long way with the calendar of <chrono>.
// SPDX-License-Identifier: MIT
#pragma once

#include "rule.h"

#include <ctime>
#include <random>
#include <string>

// The random numbers of a test, from QUILLHOUR_SEED where that is set and
// from the machine otherwise; the seed drawn is put in seedTrace, for the
// trace of a failure.
std::mt19937 SeededRandom(std::string &seedTrace);

// A whole POSIX rule: a name of three to five letters or one in angle
// brackets, an offset, and maybe a daylight-saving name, offset and the
// dates and times of the changes, times of -167 to 167 hours among them.
std::string RuleFrom(std::mt19937 &random);

// The offset east of universal time that a whole rule with dates gives at
// when, for a year of -32767 to 32767: of the years from 400 before when's
// to the one after it, each with its changes as RFC 9636 and the tz code
// take them, the last year with a change at or before when decides.
long OffsetByCalendar(const RuleReading &rule, std::time_t when);
