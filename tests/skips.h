// The one way a test skips: with its reason, written where the test run's
// summary can show it.
// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <string>

// Gives why back; where it is not empty, first adds "Suite.Name: why" as
// a line to the file that QUILLHOUR_SKIPPED names, where that is set, so
// that the test run's summary can show why each skipped test skipped.
std::string NoteSkip(const std::string &why);

// Where why, a reason from one of the No... helpers or the test's own
// probe, is not empty, the test ends there, skipped with that reason.
#define SKIP_WHERE(why)                                                                            \
    if (const std::string skipReason = NoteSkip(why); !skipReason.empty())                         \
    GTEST_SKIP() << skipReason
