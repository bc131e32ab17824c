// Standard output over write(2) with its 256-byte buffer: pieces, line
// ends, and when the buffer goes out.
// SPDX-License-Identifier: MIT
#include "output.h"

#include "end.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace Stream {

char Buffer[BufferSize];
std::size_t Used;
bool IsTerminal;

} // namespace Stream

using Stream::Buffer;
using Stream::BufferSize;
using Stream::Used;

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

void WriteOverflow(const char *text, std::size_t size)
{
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
