// quillhour: prints a planning sheet for the next few hours as Markdown.
// It takes no options; any arguments are ignored.
// SPDX-License-Identifier: MIT
#include "clock.h"
#include "output.h"
#include "sheet.h"
#include "timeofday.h"

int main()
{
    DetectTerminal();
    WriteHeading();
    // Read once, after the heading is on its way.
    WriteHourBlocks(ReadLocalTime());
    FinishRun();
}
