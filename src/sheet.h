// The planning sheet: its heading, and the hour blocks below it.
// SPDX-License-Identifier: MIT
#pragma once

#include "timeofday.h"

// Writes the heading and the empty line below it, and ends the write, so
// that a terminal shows them before the clock is read.
void WriteHeading();

// Writes the six hour blocks that follow the reading: the current hour cut
// by its minute, then five whole clock hours with their quarter marks.
void WriteHourBlocks(TimeOfDay now);
