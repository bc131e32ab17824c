// Standard output over write(2) with its 256-byte buffer, the report of a
// failed write, and the end of a run. The clock is in clock.cpp.
// SPDX-License-Identifier: MIT
#include "platform.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <unistd.h>

namespace {

constexpr std::size_t BufferSize = 256;
constexpr int WriteFailedStatus = 217;

char Buffer[BufferSize];
std::size_t Used;
bool OutputIsTerminal;

char *Append(char *at, const char *text, std::size_t size)
{
    std::memcpy(at, text, size);
    return at + size;
}

// Puts the 16 upper-case hex digits of value at out.
char *AppendAddress(char *out, std::uintptr_t value)
{
    constexpr int Digits = 16;
    for (int i = Digits - 1; i >= 0; --i) {
        out[i] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    }
    return out + Digits;
}

// Reports the failed write with the code address it was found at, and ends
// the run. Kept out of line so that its return address is that place.
[[noreturn]] __attribute__((noinline)) void FailWrite()
{
    static constexpr char Lead[] = "An unhandled exception occurred at $";
    static constexpr char Kind[] = ":\nEInOutError: Disk Full\n  $";
    static constexpr char Tail[] = "\n\n";
    const auto address = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));

    char report[128];
    char *end = Append(report, Lead, sizeof Lead - 1);
    end = AppendAddress(end, address);
    end = Append(end, Kind, sizeof Kind - 1);
    end = AppendAddress(end, address);
    end = Append(end, Tail, sizeof Tail - 1);
    WriteOnce(STDERR_FILENO, report, static_cast<std::size_t>(end - report));
    _exit(WriteFailedStatus);
}

// Hands the buffer to write(2). A write that takes only part of it has
// failed like any other: the rest is dropped and the run ends.
void FlushOutput()
{
    if (Used == 0)
        return;
    const bool written = WriteOnce(STDOUT_FILENO, Buffer, Used);
    Used = 0;
    if (!written)
        FailWrite();
}

} // namespace

bool WriteOnce(int fd, const char *text, std::size_t size)
{
    ssize_t taken;
    do
        taken = write(fd, text, size);
    while (taken < 0 && errno == EINTR);
    return taken >= 0 && static_cast<std::size_t>(taken) == size;
}

void OpenOutput()
{
    OutputIsTerminal = isatty(STDOUT_FILENO) == 1;
}

// A piece that does not fit fills the buffer to the brim; the full buffer
// goes out and the rest of the piece starts the next one. A buffer that is
// exactly full waits for more.
void WritePiece(const char *text)
{
    std::size_t size = std::strlen(text);
    for (;;) {
        const std::size_t room = BufferSize - Used;
        const std::size_t part = size < room ? size : room;
        std::memcpy(Buffer + Used, text, part);
        Used += part;
        text += part;
        size -= part;
        if (size == 0)
            return;
        FlushOutput();
    }
}

void WriteChar(char c)
{
    if (Used == BufferSize)
        FlushOutput();
    Buffer[Used++] = c;
}

void EndWrite()
{
    if (OutputIsTerminal)
        FlushOutput();
}

void EndLine()
{
    WriteChar('\n');
    EndWrite();
}

// Nothing but this buffer holds output, so the process can end as soon as
// it is out and standard output is closed: some file systems (NFS, or one
// with quotas) report a failed write only at the close. An interrupted
// close has closed the descriptor all the same on Linux: no failure.
void FinishRun()
{
    FlushOutput();
    if (close(STDOUT_FILENO) != 0 && errno != EINTR)
        FailWrite();
    _exit(0);
}
