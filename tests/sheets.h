// What a run must print, worked out by the tests themselves: the sheet at
// a time of day from the sheet's own rules, the shape of any whole sheet,
// the report of a failed write and its address; the times the tests pin (an instant of
// universal time, a TZ that shows a chosen time), and the sheet of the
// time that date(1) shows beside a run.
// SPDX-License-Identifier: MIT
#pragma once

#include "process.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

// The rows under the heading at hour:minute (0 to 23, 0 to 59).
std::string ExpectedRows(int hour, int minute);

// The whole sheet at hour:minute: the heading, the empty line and the rows.
std::string ExpectedSheet(int hour, int minute);

// "### Quillhour", an empty line, then 20 to 24 rows each ending in " \n":
// 22 to 26 lines in all.
void ExpectWholeSheet(const std::string &text);

// The code address that text, the report of a failed write, gives: four
// lines, the first and the third with the same 16 upper-case hex digits.
// Nothing where text is no such report.
std::optional<std::uint64_t> ReportedAddress(const std::string &text);

// Whether text is the report of a failed write, whatever its address.
bool IsWriteFailedReport(const std::string &text);

// An instant of universal time, "YYYY-MM-DD HH:MM:SS", of a year from
// -32767 to 32767.
std::time_t Utc(const char *text);

// A TZ value under which the local clock shows hour:minute:00 at the
// second when, such as "QHT+05:07:00".
std::string TzShowingAt(std::time_t when, int hour, int minute);

// The same for the current minute. Use it inside WithinOneMinute.
std::string TzShowing(int hour, int minute);

// "HH:MM\n", as date prints it, at when, offset seconds east of universal
// time.
std::string HourMinute(std::time_t when, long offset);

// The run, and "HH:MM\n" as HourMinute gives it, offset seconds east of
// universal time, for the minute that the precise clock showed before the
// run and after it alike; where that minute turned as it ran, it is run
// again. Nothing waits for a steady minute, as WithinOneMinute does: the
// test costs its run alone, whatever the offset's seconds.
std::pair<Outcome, std::string> RunInOneMinute(const Launch &launch, long offset);

// "HH:MM", the local time of day that the program's clock gives at when
// under TZ=tz, in this process; TZ is unset again after.
std::string LocalTimeUnder(const std::string &tz, std::time_t when);

// The run, and date +%H:%M in the same setting and the same minute.
std::pair<Outcome, Outcome> RunBesideDate(const Launch &launch);

// The whole sheet, status 0 and nothing on standard error, for the time
// of day that source (date, or a rule) gives as "HH:MM\n".
void ExpectSheetOf(const Outcome &run, const std::string &hourMinute, const std::string &source);

// The run's sheet is the sheet of the time that date shows in the same
// setting and the same minute.
void ExpectSheetOfDate(const Launch &launch);
