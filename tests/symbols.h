// The functions of the program under test, read by the tests themselves
// from the symbol table of its ELF file, of any architecture and byte
// order, so that a code address that a run reports can be named: the
// binary built beside the tests is not stripped. A position-independent
// program is loaded where the kernel puts it, which a run that asks for a
// fixed layout (Launch's FixedLayout) makes the same each time.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

// The function whose code holds the call that returns to address, an
// address in the code of a run of the program (a run with a fixed layout,
// where the program is position-independent), named as the symbol table
// names it, such as "_Z11FlushOutputv"; or, in brackets, why none can be
// named.
std::string FunctionReturnedTo(std::uint64_t address);

// Why the functions of the program cannot be named here, or "" where they
// can: a stripped binary, a position-independent one under an emulator,
// or one whose place in a run ptrace cannot find.
std::string NoFunctionNames();

// Whether the program has a function of that name: one that the build put
// in line into all its callers has none.
bool HasFunction(const std::string &name);
