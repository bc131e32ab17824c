// Texts put together for a line on standard error: a text copied, and a
// text, such as the value of TZ, quoted: readable and on one line whatever
// it holds, and within bounds however long it is. The manual page states
// the rule.
// SPDX-License-Identifier: MIT
#pragma once

#include <stddef.h>

// Copies text to at, without its NUL; returns where it ends.
char *Append(char *at, const char *text);

// The most that AppendQuoted writes.
constexpr size_t LongestQuoted = 391;

// The first size bytes of text, which end between characters, in quotes:
// a quote and a backslash escaped by a backslash; each UTF-8 character
// that may reach a terminal as it is, as it is; every other byte as \xHH.
// A text longer than 96 bytes is shown by its first 32 and its last 64,
// each in quotes, with "..." between them. Returns where it ends.
char *AppendQuoted(char *at, const char *text, size_t size);

// The same for the whole of a text that ends with a NUL.
char *AppendQuoted(char *at, const char *text);
