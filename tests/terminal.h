// Pseudo-terminals for the program's standard output: opened with the
// bytes passed through unchanged, drained of what arrived, and why none
// can be had here.
// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// Both sides of a pseudo-terminal whose slave side passes bytes through
// unchanged.
struct Terminal {
    int Master;
    int Slave;
};
Terminal OpenTerminal();

// Closes both sides and returns all that had arrived on the master side.
std::string DrainTerminal(Terminal terminal);

// Why this machine cannot give a test a pseudo-terminal, as a build chroot
// or a container may not, or "" where it can. A test skips with the
// reason rather than pass.
std::string NoTerminal();
