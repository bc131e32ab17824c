// The time labels: two-digit numbers, hour and minute labels, and the
// day-half letter that keeps the running hour on the 12-hour dial.
// SPDX-License-Identifier: MIT
#include "labels.h"

Label TwoDigitText(uint16_t value)
{
    // Hours and minutes, the values the sheet shows: two digits, the
    // first a "0" below 10.
    if (value < 100)
        return {{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)}};
    char reversed[5];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);

    Label label{};
    int at = 0;
    if (count == 1)
        label.Text[at++] = '0';
    while (count > 0)
        label.Text[at++] = reversed[--count];
    return label;
}

Label DayHalfLetter(uint16_t &hour)
{
    constexpr uint16_t Noon = 12;
    if (hour > Noon) {
        hour -= Noon;
        return {"p"};
    }
    if (hour == Noon)
        return {"p"};
    return {"a"};
}

Label HourLabel(uint16_t hour)
{
    Label label = TwoDigitText(hour);
    if (label.Text[0] == '0')
        label.Text[0] = ' ';
    return label;
}

Label MinuteLabel(uint16_t minute)
{
    return TwoDigitText(minute);
}
