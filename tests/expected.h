// What the program must give, for the tests to compare with: sheets at
// chosen times, a text as its line quotes it, the line and the status of
// a run with no sheet, and the sheet of the time that date(1) shows.
// SPDX-License-Identifier: MIT
#pragma once

#include "clock.h"
#include "process.h"

#include <ctime>
#include <optional>
#include <string>
#include <utility>

// The rows that the sheet writer itself writes under the heading at now.
std::string RowsAt(TimeOfDay now);

// The whole sheet at now: the heading, the empty line and the rows.
std::string SheetAt(TimeOfDay now);

// "### Quillhour", an empty line, then 20 to 24 rows each ending in " \n":
// 22 to 26 lines in all.
void ExpectWholeSheet(const std::string &text);

// Whether text is the report of a failed write: four lines, the first and
// the third with the same 16 upper-case hex digits.
bool IsWriteFailedReport(const std::string &text);

// An instant of universal time, "YYYY-MM-DD HH:MM:SS", of a year from
// -32767 to 32767.
std::time_t Utc(const char *text);

// A TZ value under which the local clock shows hour:minute:00 at the
// second when, such as "QHT+05:07:00".
std::string TzShowingAt(std::time_t when, int hour, int minute);

// The same for the current minute. Use it inside WithinOneMinute.
std::string TzShowing(int hour, int minute);

// The text that the C library of the binary under test gives for error:
// where QUILLHOUR_ERROR_TEXT names a program of that build, what it
// prints, under QUILLHOUR_EMULATOR where that is set; else this process's
// own.
std::string SystemError(int error);

// A text, such as a TZ value, as the program's line quotes it.
std::string Quoted(const std::string &text);

// The one line for a zone that was not applied; TZ unset names
// /etc/localtime.
std::string ZoneLine(const std::optional<std::string> &tz, const std::string &reason);

// No sheet: status 1, nothing on standard output, and the line.
void ExpectNoSheet(const Outcome &run, const std::string &line);

// The run, and date +%H:%M in the same setting and the same minute.
std::pair<Outcome, Outcome> RunBesideDate(const Launch &launch);

// "HH:MM\n", as date prints it, at when, offset seconds east of universal
// time.
std::string HourMinute(std::time_t when, long offset);

// The sheet of a time of day that date printed as "HH:MM\n", or "" where
// it printed something else.
std::string SheetOfHourMinute(const std::string &hourMinute);

// The whole sheet, status 0 and nothing on standard error, for the time
// of day that source (date, or a rule) gives as "HH:MM\n".
void ExpectSheetOf(const Outcome &run, const std::string &hourMinute, const std::string &source);

// The run's sheet is the sheet of the time that date shows in the same
// setting and the same minute.
void ExpectSheetOfDate(const Launch &launch);
