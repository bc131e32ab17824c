// A run with no local time to show: the clock could not be read, or the
// zone cannot be used. It ends with status 1 and one line on standard
// error, and nothing more reaches standard output.
// SPDX-License-Identifier: MIT
#pragma once

#include <stddef.h>

// The longest message that Fail takes.
constexpr size_t MessageBytes = 1536;

// Writes "quillhour: ", the message from message to end and a line feed
// to standard error, and ends the run with status 1.
[[noreturn]] void Fail(const char *message, const char *end);
