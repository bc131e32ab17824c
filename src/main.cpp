// quillhour: prints a planning sheet for the next few hours as Markdown.
// It takes no options; any arguments are ignored.
// SPDX-License-Identifier: MIT
#include "clock.h"
#include "end.h"
#include "output.h"
#include "sheet.h"

int main()
{
    DetectTerminal();
    WritePiece("### Quillhour");
    EndWrite();
    WriteChar('\n');
    EndLine();

    // Read once, after the heading is on its way.
    WriteHourBlocks(ReadLocalTime());
    FinishRun();
}
