// The program's side towards Linux: standard output with its buffer, the
// local clock, and the end of a run. A failed write or an unreadable clock
// never comes back to the caller: it ends the process here, with a report
// on standard error.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <ctime>

// One reading of the local clock; seconds play no part.
struct TimeOfDay {
    std::uint16_t Hour;   // 0 to 23
    std::uint16_t Minute; // 0 to 59
};

// Finds out, once, whether standard output is a terminal.
void OpenOutput();

// Append a text, or a single character, to the buffered stream.
void WritePiece(const char *text);
void WriteChar(char c);

// End a write that closes no line, or close a line with a line feed. On a
// terminal both flush, so each row shows as soon as it is complete.
void EndWrite();
void EndLine();

// The local time of day at when, in the zone that the C library applied.
// Where it cannot convert the time, or falls back to universal time for a
// zone that is there but could not be read, the run ends here with status
// 1 and a line on standard error, before a single row is written: a sheet
// for a wrong time is worse than none.
TimeOfDay LocalTimeAt(std::time_t when);

// Reads the clock once; a clock that cannot be read ends the run as above.
TimeOfDay ReadLocalTime();

// Flushes what is left, closes standard output and ends the process:
// status 0 when the sheet got out whole, 217 with the report when it did
// not.
[[noreturn]] void FinishRun();
