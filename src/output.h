// Standard output, as a stream over write(2) with a buffer of 256 bytes. A
// write that fails never comes back to the caller: it ends the run with
// the report of a failed write (end.h).
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

// The whole text in one write(2), repeated when a signal interrupts it.
// Anything short of all of it is a failure.
bool WriteAll(int fd, const char *text, std::size_t size);

// Finds out, once, whether standard output is a terminal.
void DetectTerminal();

// Append a text, or a single character, to the buffered stream.
void WritePiece(const char *text);
void WriteChar(char c);

// End a write that closes no line, or close a line with a line feed. On a
// terminal both flush, so each row shows as soon as it is complete.
void EndWrite();
void EndLine();

// Hands what the buffer holds to write(2).
void FlushOutput();
