// The output stream's buffer, seen from a child process whose standard
// output keeps write boundaries and is no terminal: the buffer fills to
// exactly 256 bytes, goes out only when more comes or the run ends, and a
// piece that does not fit fills it first. Pieces whose size the build
// knows, as the sheet's are, go through WriteOverflow where they do not
// fit; others, and characters, go one by one through WriteChar.
// SPDX-License-Identifier: MIT
#include "output.h"
#include "process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pieces as the code holds them, so that the build knows their sizes:
// the 62 digits and letters over and over, cut to the size each is named
// for.
#define CYCLE "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
#define P9 "012345678"
#define P55 "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRS"
#define P56 "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRST"
#define P57 "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTU"
#define P200 CYCLE CYCLE CYCLE "0123456789abcd"
#define P250 CYCLE CYCLE CYCLE CYCLE "01"
#define P254 CYCLE CYCLE CYCLE CYCLE "012345"
#define P255 CYCLE CYCLE CYCLE CYCLE "0123456"
#define P256 CYCLE CYCLE CYCLE CYCLE "01234567"
static_assert(sizeof P9 == 10 && sizeof P55 == 56 && sizeof P56 == 57 && sizeof P57 == 58);
static_assert(sizeof P200 == 201 && sizeof P250 == 251 && sizeof P254 == 255);
static_assert(sizeof P255 == 256 && sizeof P256 == 257);

// The same texts as strings, for what must arrive.
const std::string S9 = P9;
const std::string S55 = P55;
const std::string S56 = P56;
const std::string S57 = P57;
const std::string S200 = P200;
const std::string S250 = P250;
const std::string S254 = P254;
const std::string S255 = P255;
const std::string S256 = P256;

// Each run below is flattened: every inline function it calls, WritePiece
// among them, is inlined into it, as the sheet writer's are in the
// program, so that a piece's size is known where WritePiece looks at it.
// Each ends the run, as the program does, with FinishRun.
#define RUN(name) __attribute__((flatten)) void name()

RUN(FillTo255)
{
    DetectTerminal();
    WritePiece(P200);
    WritePiece(P55);
    FinishRun();
}

RUN(FillTo256)
{
    DetectTerminal();
    WritePiece(P200);
    WritePiece(P56);
    EndLine(); // on no terminal, a line end waits in the buffer too
    FinishRun();
}

RUN(FillTo256AndAPiece)
{
    DetectTerminal();
    WritePiece(P256);
    WritePiece(P9);
    FinishRun();
}

RUN(FillTo256AndACharacter)
{
    DetectTerminal();
    WritePiece(P200);
    WritePiece(P56);
    WriteChar('!');
    FinishRun();
}

RUN(FillTo257)
{
    DetectTerminal();
    WritePiece(P200);
    WritePiece(P57);
    FinishRun();
}

// Past the brim twice, each time by a few bytes, and then to it exactly.
RUN(OverflowTwiceThenFill)
{
    DetectTerminal();
    WritePiece(P250);
    WritePiece(P9);
    WritePiece(P255);
    WritePiece(P254);
    EndWrite(); // no flush on no terminal
    WriteChar('!');
    FinishRun();
}

// Characters, one by one, around the brim.
RUN(CharactersAtTheBrim)
{
    DetectTerminal();
    WritePiece(P255);
    WriteChar('a'); // the 256th byte: the buffer is full and waits
    WriteChar('b');
    FinishRun();
}

struct Case {
    const char *Name;
    void (*Run)();
    std::vector<std::string> Writes;
};

TEST(Stream, TheBufferFillsToExactly256BytesAndWaitsThere)
{
    const Case cases[] = {
        {"255 bytes", FillTo255, {S200 + S55}},
        {"256 bytes and a line end", FillTo256, {S200 + S56, "\n"}},
        {"256 bytes, then a piece", FillTo256AndAPiece, {S256, S9}},
        {"256 bytes, then a character", FillTo256AndACharacter, {S200 + S56, "!"}},
        {"255 bytes, then characters", CharactersAtTheBrim, {S255 + "a", "b"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WritesInChild(c.Run), c.Writes) << c.Name;
}

TEST(Stream, APieceThatDoesNotFitFillsTheBufferFirst)
{
    const Case cases[] = {
        {"257 bytes", FillTo257, {S200 + S57.substr(0, 56), S57.substr(56)}},
        {"over twice, then to the brim",
         OverflowTwiceThenFill,
         {S250 + S9.substr(0, 6), S9.substr(6) + S255.substr(0, 253), S255.substr(253) + S254,
          "!"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WritesInChild(c.Run), c.Writes) << c.Name;
}

// A piece longer than the buffer goes out in whole buffers; the program
// writes none, but WriteOverflow takes any size.
TEST(Stream, APieceLongerThanTheBufferGoesOutInWholeBuffers)
{
    std::string piece;
    for (int i = 0; i < 10; ++i)
        piece += CYCLE;
    piece.resize(600);
    const std::vector<std::string> writes = WritesInChild([&] {
        DetectTerminal();
        WritePiece(P9);
        WriteOverflow(piece.c_str(), piece.size());
        FinishRun();
    });
    const std::vector<std::string> expected = {S9 + piece.substr(0, 247), piece.substr(247, 256),
                                               piece.substr(503)};
    EXPECT_EQ(writes, expected);
}

// A piece whose size the build does not know, such as a label read at
// run time, goes character by character, to the same writes.
TEST(Stream, APieceOfUnknownSizeGoesCharacterByCharacter)
{
    const std::string as(250, 'a');
    const std::string rest = "cdefghijk";
    const std::string bs(252, 'b');
    const std::vector<std::string> writes = WritesInChild([&] {
        DetectTerminal();
        WritePiece(as.c_str());
        WritePiece(rest.c_str()); // "cdefgh" fills the buffer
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
