// The sheet: its heading, and the hour blocks, the current hour cut by its
// minute, then five whole clock hours with their quarter rows.
// SPDX-License-Identifier: MIT
#include "sheet.h"

#include "labels.h"
#include "output.h"
#include "timeofday.h"

#include <stdint.h>

namespace {

constexpr int16_t BlockCount = 6;
constexpr int QuarterCount = 3;

// The current hour's row stays up to minute 50; past that the sheet starts
// at the next full hour.
constexpr uint16_t LastMinuteShown = 50;

// The first quarter mark the current hour still shows. A mark goes a
// little before it comes: :15 from minute 14 on, :30 from 21, :45 from 40.
int FirstQuarterLeft(uint16_t minute)
{
    if (minute <= 13)
        return 0;
    if (minute <= 20)
        return 1;
    if (minute <= 39)
        return 2;
    return QuarterCount;
}

void WriteCurrentTimeRow(const Label &hour, uint16_t minute, const Label &letter)
{
    WritePiece("- ");
    WritePiece(hour.Text);
    WriteChar(':');
    WritePiece(MinuteLabel(minute).Text);
    WritePiece(letter.Text);
    WriteChar(' ');
    EndLine();
}

// The quarter rows from the first one left on, each a piece of its own.
void WriteQuarterRows(int first)
{
    if (first <= 0) {
        WritePiece("-   :15 ");
        EndLine();
    }
    if (first <= 1) {
        WritePiece("-   :30 ");
        EndLine();
    }
    if (first <= 2) {
        WritePiece("-   :45 ");
        EndLine();
    }
}

void WriteFullHourRow(const Label &hour)
{
    WritePiece("- ");
    WritePiece(hour.Text);
    WritePiece(":00 ");
    EndLine();
}

} // namespace

void WriteHeading()
{
    WritePiece("### Quillhour");
    EndWrite();
    WriteChar('\n');
    EndLine();
}

void WriteHourBlocks(TimeOfDay now)
{
    uint16_t hour = now.Hour;
    for (int16_t block = 0; block < BlockCount; ++block) {
        // Runs in every pass, even one that writes nothing, so that the
        // running hour stays on the 12-hour dial.
        const Label letter = DayHalfLetter(hour);
        const Label hourLabel = HourLabel(hour);

        int quarter = 0;
        if (block > 0) {
            WriteFullHourRow(hourLabel);
        } else {
            if (now.Minute <= LastMinuteShown)
                WriteCurrentTimeRow(hourLabel, now.Minute, letter);
            quarter = FirstQuarterLeft(now.Minute);
        }
        WriteQuarterRows(quarter);
        ++hour;
    }
}
