// The short texts that fill the sheet's rows.
// SPDX-License-Identifier: MIT
#pragma once

#include <stdint.h>

// A label's text, ended by a NUL; room for the digits of any 16-bit value.
struct Label {
    char Text[6];
};

// The decimal digits of value, with a "0" in front when it is below 10.
Label TwoDigitText(uint16_t value);

// "a" or "p" for the running hour; an hour past noon is brought back onto
// the 12-hour dial, so the blocks after it count on from there.
Label DayHalfLetter(uint16_t &hour);

// An hour from 0 to 12, padded on the left with a space: " 0", " 9", "12".
Label HourLabel(uint16_t hour);

// A minute as two digits, "00" to "59".
Label MinuteLabel(uint16_t minute);
