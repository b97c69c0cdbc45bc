// Number, coordinate and move-list codes.
#include <gtest/gtest.h>

#include "board/MoveCodes.h"
#include "board/tests/GoBoardTestUtil.h"

using namespace boardtest;

TEST(MoveCodes, NumberCodes)
{
    // Two letters in base 26 with A as 0: 500 = 19 × 26 + 6 gives T and G, and 675 = 25 × 26 + 25
    // gives ZZ.
    const struct {
        int32_t N;
        const char* Code;
    } cases[] = {
        {0, "AA"}, {1, "AB"}, {25, "AZ"}, {26, "BA"}, {27, "BB"}, {500, "TG"}, {675, "ZZ"}};
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeNum2(c.N), c.Code);
        EXPECT_EQ(DecodeNum2(c.Code), c.N);
    }
    EXPECT_EQ(DecodeNum2("\\!"), 0);
    EXPECT_EQ(DecodeNum2("BBxyz"), 27) << "characters after the second are ignored";
    EXPECT_EQ(DecodeNum2("B"), -1) << "too short: an invalid value, nothing read past the end";
    EXPECT_EQ(DecodeNum2(""), -1);
    EXPECT_EQ(DecodeNum2(std::string_view("BB", 1)), -1);
    EXPECT_EQ(EncodeNum2(-1).size(), 2u);
}

TEST(MoveCodes, CoordinateLetters)
{
    // CoordToLetter adds to 'A' with no letter skipped, so 19 is T; CoordToSgfLetter counts from
    // 'a' at 1, so 0 falls on the character before 'a'.
    EXPECT_EQ(CoordToLetter(0), 'A');
    EXPECT_EQ(CoordToLetter(1), 'B');
    EXPECT_EQ(CoordToLetter(19), 'T');
    EXPECT_EQ(LetterToCoord("T"), 19);
    EXPECT_EQ(LetterToCoord("Bxx"), 1);
    EXPECT_EQ(LetterToCoord(""), -1);
    EXPECT_EQ(CoordToSgfLetter(1), 'a');
    EXPECT_EQ(CoordToSgfLetter(19), 's');
    EXPECT_EQ(CoordToSgfLetter(0), '`');
}

TEST(MoveCodes, MoveListsOfAnEvenGame)
{
    auto b = EmptyBoard(19);
    b->PlayMove(16, 4);
    EXPECT_EQ(b->MovesToSGF(1, 1), ";B[pd]");
    // Each text line is PM, EncodeNum2 of the move number, the colour letter, then the x and y
    // letters and the same two reversed: (16,4) gives QEEQ, a pass AAAA.
    EXPECT_EQ(b->MovesToText(), "PMABBQEEQ\r\n");
    b->Pass();
    b->PlayMove(4, 17);
    // A pass is written as two CoordToSgfLetter(0) characters; a start past the end gives an empty
    // string.
    EXPECT_EQ(b->MovesToSGF(1, 3), ";B[pd];W[``];B[dq]");
    EXPECT_EQ(b->MovesToSGF(2, 2), ";W[``]");
    EXPECT_EQ(b->MovesToSGF(3, 2), "");
    EXPECT_EQ(b->MovesToSGF(-5, 99), ";B[pd];W[``];B[dq]") << "range clamped to the stored moves";
    EXPECT_EQ(b->MovesToText(), "PMABBQEEQ\r\nPMACWAAAA\r\nPMADBERRE\r\n");
    // This reads as EncodeNum2 of 1 and of 3, then the x and y letters of each move, the pass as
    // AA.
    EXPECT_EQ(b->VariationToCode(),
        "ABAD"
        "QE"
        "AA"
        "ER");
    // Moves taken back but still stored up to the line end are written too.
    b->Undo();
    EXPECT_EQ(b->MovesToSGF(1, b->GetLineEnd()), ";B[pd];W[``];B[dq]");
    EXPECT_EQ(b->MovesToText(), "PMABBQEEQ\r\nPMACWAAAA\r\n");
}

TEST(MoveCodes, MovesAreWrittenInTheColoursPlayed)
{
    // White first without a handicap (a record that begins so), and a handicap count
    // whose stones are set but whose turn was given back to Black.
    auto white = EmptyBoard(19);
    // Colours come from who played, so SwapTurn before the first move writes W then B, and after a
    // handicap writes B.
    white->SwapTurn();
    white->PlayMove(16, 4);
    white->PlayMove(4, 16);
    EXPECT_EQ(white->MovesToSGF(1, 2), ";W[pd];B[dp]");
    EXPECT_EQ(white->MovesToText(), "PMABWQEEQ\r\nPMACBEQQE\r\n");
    auto black = EmptyBoard(19);
    black->SetHandicap(2);
    black->SwapTurn();
    black->PlayMove(10, 10);
    EXPECT_EQ(black->MovesToSGF(1, 1), ";B[jj]");
    EXPECT_EQ(black->MovesToText(), "PMABBKKKK\r\n");
}

TEST(MoveCodes, VariationAfterTheFirstNumberedMove)
{
    auto b = EmptyBoard(19);
    b->PlayMove(16, 4);
    b->PlayMove(4, 4);
    b->SetNumbering({0, 2, 1});
    b->PlayMove(10, 10);
    // AD is 3, one past first numbered move 2, AB is one move, and KK is (10,10).
    EXPECT_EQ(b->VariationToCode(),
        "AD"
        "AB"
        "KK");
    // Taken back below the first numbered move: an empty variation, not a negative count.
    b->Undo();
    b->Undo();
    EXPECT_EQ(b->VariationToCode(),
        "AD"
        "AA");
    auto empty = EmptyBoard(9);
    EXPECT_EQ(empty->VariationToCode(), "ABAA");
    EXPECT_EQ(empty->MovesToText(), "");
    EXPECT_EQ(empty->MovesToSGF(1, 10), "");
}

TEST(MoveCodes, HandicapGamesStartWithWhite)
{
    auto b = EmptyBoard(9);
    b->SetHandicap(2, 1);
    b->PlayMove(5, 5);
    b->PlayMove(3, 3);
    EXPECT_EQ(b->MovesToSGF(1, 2), ";W[ee];B[cc]");
    EXPECT_EQ(b->MovesToText(), "PMABWFFFF\r\nPMACBDDDD\r\n");
}
