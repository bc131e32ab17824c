// The output stream's buffer, seen from a child process whose standard
// output keeps write boundaries and is no terminal.
// SPDX-License-Identifier: MIT
#include "output.h"
#include "process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Stream, APieceThatDoesNotFitFillsTheBufferFirst)
{
    const std::string as(250, 'a');
    const std::string bs(252, 'b');
    const std::vector<std::string> writes = WritesInChild([&] {
        DetectTerminal();
        WritePiece(as.c_str());
        WritePiece("cdefghijk"); // "cdefgh" fills the buffer
        EndLine();
        WritePiece(bs.c_str()); // fills it to exactly 256 bytes again
        WriteChar('!');
        EndWrite();
        FinishRun();
    });
    const std::vector<std::string> expected = {as + "cdefgh", "ijk\n" + bs, "!"};
    EXPECT_EQ(writes, expected);
}

} // namespace
