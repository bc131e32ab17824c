// Standard output over write(2) with its 256-byte buffer: pieces, line
// ends, and when the buffer goes out.
// SPDX-License-Identifier: MIT
#include "output.h"

#include "end.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

constexpr std::size_t BufferSize = 256;

char Buffer[BufferSize];
std::size_t Used;
bool OutputIsTerminal;

} // namespace

bool WriteAll(int fd, const char *text, std::size_t size)
{
    ssize_t taken;
    do
        taken = write(fd, text, size);
    while (taken < 0 && errno == EINTR);
    return taken >= 0 && static_cast<std::size_t>(taken) == size;
}

void DetectTerminal()
{
    OutputIsTerminal = isatty(STDOUT_FILENO) == 1;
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
