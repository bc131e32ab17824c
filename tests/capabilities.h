// Root's power to read and search files whatever their modes say: given
// up for the programs that a process runs next, and whether the program
// can run without it here.
// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// Takes from root its power to read and search files whatever their modes
// say, for the programs that this process runs next; a process that is
// not root has no such power. Returns whether the power is gone.
bool DropReadOverride();

// Why the program cannot be run here without root's power to read
// whatever file modes say, or "" where it can. Root may not give that
// power up in some containers; and where an emulator in user mode opens
// the program after exec, as qemu's does, the folders on the way to it
// may be closed to it then, which a run of the program shows.
std::string NoRunWithoutReadOverride();
