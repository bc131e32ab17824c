// Standard output over write(2) with its 256-byte buffer: pieces, line
// ends, when the buffer goes out, and how a run that wrote it ends: status
// 0 with the whole sheet out, 217 with the report of a failed write.
// SPDX-License-Identifier: MIT
#include "output.h"

#include "quote.h"

#include <errno.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

namespace {

constexpr int WriteFailedStatus = 217;

// Puts the 16 upper-case hex digits of value at out.
char *AppendAddress(char *out, uintptr_t value)
{
    constexpr int Digits = 16;
    for (int i = Digits - 1; i >= 0; --i) {
        out[i] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    }
    return out + Digits;
}

// The whole text in one write(2), repeated when a signal interrupts it.
// Anything short of all of it is a failure.
bool WriteAll(int fd, const char *text, size_t size)
{
    ssize_t taken;
    do
        taken = write(fd, text, size);
    while (taken < 0 && errno == EINTR);
    return taken >= 0 && static_cast<size_t>(taken) == size;
}

} // namespace

namespace Stream {

char Buffer[BufferSize];
size_t Used;
bool IsTerminal;

} // namespace Stream

using Stream::Buffer;
using Stream::BufferSize;
using Stream::Used;

void DetectTerminal()
{
    Stream::IsTerminal = isatty(STDOUT_FILENO) == 1;
}

// A write that takes only part of the buffer has failed like any other:
// the rest is dropped and the run ends.
void FlushOutput()
{
    if (Used == 0)
        return;
    const bool written = WriteAll(STDOUT_FILENO, Buffer, Used);
    Used = 0;
    if (!written)
        FailWrite();
}

void WriteOverflow(const char *text, size_t size)
{
    for (;;) {
        const size_t room = BufferSize - Used;
        const size_t part = size < room ? size : room;
        memcpy(Buffer + Used, text, part);
        Used += part;
        text += part;
        size -= part;
        if (size == 0)
            return;
        FlushOutput();
    }
}

// Nothing but the stream's buffer holds output, so the process can end as
// soon as it is out and standard output is closed: some file systems (NFS,
// or one with quotas) report a failed write only at the close. An
// interrupted close has closed the descriptor all the same on Linux: no
// failure.
void FinishRun()
{
    FlushOutput();
    if (close(STDOUT_FILENO) != 0 && errno != EINTR)
        FailWrite();
    _exit(0);
}

// Kept out of line so that its return address is the place where the
// failure was found.
__attribute__((noinline)) void FailWrite()
{
    const auto address = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    char report[128];
    char *end = Append(report, "An unhandled exception occurred at $");
    end = AppendAddress(end, address);
    end = Append(end, ":\nEInOutError: Disk Full\n  $");
    end = AppendAddress(end, address);
    end = Append(end, "\n\n");
    WriteAll(STDERR_FILENO, report, static_cast<size_t>(end - report));
    _exit(WriteFailedStatus);
}
