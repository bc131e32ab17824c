// The time of day that the sheet starts from: what a reading of the
// clock gives and the hour blocks are written for.
// SPDX-License-Identifier: MIT
#pragma once

#include <stdint.h>

// One reading of the local clock; seconds play no part.
struct TimeOfDay {
    uint16_t Hour;   // 0 to 23
    uint16_t Minute; // 0 to 59
};
