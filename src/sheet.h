// The planning sheet below its heading.
// SPDX-License-Identifier: MIT
#pragma once

#include "clock.h"

// Writes the six hour blocks that follow the reading: the current hour cut
// by its minute, then five whole clock hours with their quarter marks.
void WriteHourBlocks(TimeOfDay now);
