// quillhour: prints a planning sheet for the next few hours as Markdown.
// It takes no options; any arguments are ignored.
// SPDX-License-Identifier: MIT
#include "platform.h"
#include "sheet.h"

int main()
{
    OpenOutput();
    WritePiece("### Quillhour");
    EndWrite();
    WriteChar('\n');
    EndLine();

    // Read once, after the heading is on its way.
    WriteHourBlocks(ReadLocalTime());
    FinishRun();
}
