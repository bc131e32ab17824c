// How a run ends: the whole sheet out, status 0; standard output failed,
// status 217 and the report of a failed write; no local time to show,
// status 1 and one line. Each ends the process there, and nothing more
// reaches standard output.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

// Flushes what is left, closes standard output and ends the process:
// status 0 when the sheet got out whole, 217 with the report when it did
// not.
[[noreturn]] void FinishRun();

// Writes the report of a failed write to standard error, with the code
// address that the failure was found at, and ends the run with status 217.
[[noreturn]] void FailWrite();

// The longest message that Fail takes.
constexpr std::size_t MessageBytes = 1536;

// Writes "quillhour: ", the message from message to end and a line feed
// to standard error, and ends the run with status 1.
[[noreturn]] void Fail(const char *message, const char *end);

// Copies text to at, without its NUL; returns where it ends.
char *Append(char *at, const char *text);
