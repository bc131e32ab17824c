// The program's side towards Linux: standard output with its buffer and the
// end of a run (platform.cpp), and the local clock (clock.cpp). A failed
// write, an unreadable clock or a zone that was not applied never comes
// back to the caller: it ends the process there, with a report on
// standard error.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

// One reading of the local clock; seconds play no part.
struct TimeOfDay {
    std::uint16_t Hour;   // 0 to 23
    std::uint16_t Minute; // 0 to 59
};

// One write(2) of the whole text, repeated when a signal interrupts it.
// Anything short of all of it is a failure.
bool WriteOnce(int fd, const char *text, std::size_t size);

// Finds out, once, whether standard output is a terminal.
void OpenOutput();

// Append a text, or a single character, to the buffered stream.
void WritePiece(const char *text);
void WriteChar(char c);

// End a write that closes no line, or close a line with a line feed. On a
// terminal both flush, so each row shows as soon as it is complete.
void EndWrite();
void EndLine();

// The local time of day at when, in the zone that TZ names (or the
// system's). Where the C library did not apply that zone, or cannot convert
// the time, the run ends here with status 1 and one line on standard
// error, before a single row is written: a sheet for a wrong time is worse
// than none. Universal time is right only where it was named, or where
// the system names no zone.
TimeOfDay LocalTimeAt(std::time_t when);

// Reads the clock once; a clock that cannot be read ends the run as above.
TimeOfDay ReadLocalTime();

// Flushes what is left, closes standard output and ends the process:
// status 0 when the sheet got out whole, 217 with the report when it did
// not.
[[noreturn]] void FinishRun();
