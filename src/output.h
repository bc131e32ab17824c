// Standard output, as a stream over write(2) with a buffer of 256 bytes,
// and the end of a run that wrote it: the whole sheet out, status 0; a
// write or the close failed, status 217 and the report of a failed write.
// A write that fails never comes back to the caller.
// SPDX-License-Identifier: MIT
#pragma once

#include <stddef.h>

// Finds out, once, whether standard output is a terminal.
void DetectTerminal();

// Hands what the buffer holds to write(2).
void FlushOutput();

// Flushes what is left, closes standard output and ends the process:
// status 0 when the sheet got out whole, 217 with the report when it did
// not.
[[noreturn]] void FinishRun();

// Writes the report of a failed write to standard error, with the code
// address that the failure was found at, and ends the run with status 217.
[[noreturn]] void FailWrite();

// The stream's state, which the pieces below fill in place: a sheet is
// some forty pieces of a few bytes each, and a call and a copy loop for
// each would cost more than the rest of the run. Only output.cpp empties
// the buffer.
namespace Stream {
constexpr size_t BufferSize = 256;
extern char Buffer[BufferSize];
extern size_t Used;
extern bool IsTerminal;
} // namespace Stream

// Appends a piece that does not fit: it fills the buffer to the brim, the
// full buffer goes out and the rest of the piece starts the next one.
void WriteOverflow(const char *text, size_t size);

inline void WriteChar(char c)
{
    if (Stream::Used == Stream::BufferSize)
        FlushOutput();
    Stream::Buffer[Stream::Used++] = c;
}

// Append a text, or a single character, to the buffered stream. A buffer
// that is exactly full waits for more. A text written as it stands in the
// code is measured, and copied, as the program is built; a label of a
// character or two is copied as it is read.
inline void WritePiece(const char *text)
{
    const size_t size = __builtin_strlen(text);
    if (__builtin_constant_p(size) == 0) {
        for (; *text != '\0'; ++text)
            WriteChar(*text);
        return;
    }
    if (size > Stream::BufferSize - Stream::Used) {
        WriteOverflow(text, size);
        return;
    }
    __builtin_memcpy(Stream::Buffer + Stream::Used, text, size);
    Stream::Used += size;
}

// End a write that closes no line, or close a line with a line feed. On a
// terminal both flush, so each row shows as soon as it is complete.
inline void EndWrite()
{
    if (Stream::IsTerminal)
        FlushOutput();
}

inline void EndLine()
{
    WriteChar('\n');
    EndWrite();
}
