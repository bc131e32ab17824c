// The line of a run with no local time to show, and its status, 1. The
// manual page tells the user what it means.
// SPDX-License-Identifier: MIT
#include "notime.h"

#include "quote.h"

#include <string.h>
#include <unistd.h>

namespace {

constexpr int NoTimeStatus = 1;

} // namespace

// The heading may still wait in the stream's buffer: it is dropped, so
// that only a terminal has seen it. The line goes in one write; where it
// cannot be written, the status still says that no time was shown.
void Fail(const char *message, const char *end)
{
    char line[MessageBytes + 16];
    char *at = Append(line, "quillhour: ");
    const size_t size = static_cast<size_t>(end - message);
    const size_t kept = size < MessageBytes ? size : MessageBytes;
    memcpy(at, message, kept);
    at += kept;
    *at++ = '\n';
    [[maybe_unused]] const ssize_t written =
        write(STDERR_FILENO, line, static_cast<size_t>(at - line));
    _exit(NoTimeStatus);
}
