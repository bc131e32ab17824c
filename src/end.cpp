// How a run ends, in one place: the statuses 0, 1 and 217, the report of a
// failed write and the line of a run with no local time to show. The
// manual page tells the user what each means.
// SPDX-License-Identifier: MIT
#include "end.h"

#include "output.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int NoTimeStatus = 1;
constexpr int WriteFailedStatus = 217;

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

} // namespace

char *Append(char *at, const char *text)
{
    return std::copy_n(text, std::strlen(text), at);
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
    const auto address = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    char report[128];
    char *end = Append(report, "An unhandled exception occurred at $");
    end = AppendAddress(end, address);
    end = Append(end, ":\nEInOutError: Disk Full\n  $");
    end = AppendAddress(end, address);
    end = Append(end, "\n\n");
    WriteAll(STDERR_FILENO, report, static_cast<std::size_t>(end - report));
    _exit(WriteFailedStatus);
}

// The heading may still wait in the stream's buffer: it is dropped, so
// that only a terminal has seen it.
void Fail(const char *message, const char *end)
{
    char line[MessageBytes + 16];
    char *at = Append(line, "quillhour: ");
    at = std::copy(message, message + std::min<std::size_t>(end - message, MessageBytes), at);
    *at++ = '\n';
    WriteAll(STDERR_FILENO, line, static_cast<std::size_t>(at - line));
    _exit(NoTimeStatus);
}
