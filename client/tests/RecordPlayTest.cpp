// Playing read records onto a board: their size, their root setup and the side to move.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/GoBoard.h"
#include "client/records/RecordPlay.h"
#include "client/records/RecordReader.h"

namespace {

std::unique_ptr<TGoBoard> BoardFor(const TGameRecord& record)
{
    TGoBoardState state;
    InitBoardState(record.Size, state);
    return std::make_unique<TGoBoard>(GoModeNormal, state, TBoardNumbering{});
}

TGameRecord Read(const std::string& text)
{
    TRecordReadResult r = ReadGameRecord(text);
    EXPECT_TRUE(r.Ok) << r.Error;
    return r.Record;
}

TEST(RecordPlayTest, A13LineRecordCapturesAtItsOwnEdge)
{
    const TGameRecord r = Read("(;GM[1]FF[4]SZ[13];B[la];W[ma];B[mb])");
    auto board = BoardFor(r);
    EXPECT_EQ(board->BoardSize(), 13);
    EXPECT_EQ(PlayRecordMoves(r, *board), 3);
    EXPECT_EQ(board->Stone(13, 1), GoEmpty);  // White's corner stone is taken
    EXPECT_EQ(board->Stone(12, 1), GoBlack);
    EXPECT_EQ(board->Stone(13, 2), GoBlack);
    EXPECT_EQ(board->CheckConsistency(), "");
}

TEST(RecordPlayTest, RootSetupIsPlacedAndColoursFollowIt)
{
    struct Case {
        const char* Text;
        // Colours expected at (x, y) afterwards.
        std::vector<std::tuple<int, int, uint8_t>> Stones;
    };
    const Case cases[] = {
        // Two handicap stones, then White plays first: every colour stays right.
        {"(;SZ[19]HA[2]AB[dd][pp];W[pd];B[dp];W[qq])",
            {{4, 4, GoBlack}, {16, 16, GoBlack}, {16, 4, GoWhite}, {4, 16, GoBlack},
                {17, 17, GoWhite}}},
        // A free position with both colours, taken as given; Black to move.
        {"(;AB[aa]AW[ba][ab];B[cc])", {{1, 1, GoBlack}, {2, 1, GoWhite}, {3, 3, GoBlack}}},
        // PL decides against the setup's usual side.
        {"(;AB[dd][pp]PL[B];B[jj])", {{10, 10, GoBlack}}},
        // HA alone: the usual stones on 9 lines, White first.
        {"(;SZ[9]HA[2];W[ee])", {{5, 5, GoWhite}}},
    };
    for (const Case& c : cases) {
        const TGameRecord r = Read(c.Text);
        auto board = BoardFor(r);
        PlayRecordMoves(r, *board);
        for (const auto& [x, y, colour] : c.Stones)
            EXPECT_EQ(int(board->Stone(x, y)), int(colour)) << c.Text << " at " << x << "," << y;
        EXPECT_EQ(board->CheckConsistency(), "") << c.Text;
    }
}

// Every move in the colour the record gives it, whatever came before: the board's
// moves alternate, with a pass where one side moved twice or a move was refused.
TEST(RecordPlayTest, EveryMoveInItsOwnColour)
{
    struct Case {
        const char* Text;
        const char* Moves;  // the board's moves: colour and point ("-" a pass)
    };
    const Case cases[] = {
        {"(;AB[dd][pp]AW[dp][pd];W[qn];B[nq];W[qq])", "Wqn Bnq Wqq"},
        {"(;W[pd];B[dp];W[dd])", "Wpd Bdp Wdd"},
        {"(;B[pd];W[dp];B[nc];B[jj];W[jd])", "Bpd Wdp Bnc W- Bjj Wjd"},
        {"(;B[dd];W[dd];B[pp];W[dp])", "Bdd W- Bpp Wdp"},
        {"(;B[dd];W[dd];W[dp];B[pp])", "Bdd W- B- Wdp Bpp"},
        {"(;SZ[9]HA[2];W[ee];B[ff])", "Wee Bff"},
        {"(;HA[2]AB[dd][pp];B[jj];W[qd])", "Bjj Wqd"},
        {"(;B[pd];W[];B[dp])", "Bpd W- Bdp"},
    };
    for (const Case& c : cases) {
        const TGameRecord r = Read(c.Text);
        auto board = BoardFor(r);
        PlayRecordMoves(r, *board);
        std::string moves;
        for (int32_t n = 1; n <= board->MoveCount(); ++n) {
            const TMoveRecord& m = board->MoveRecord(n);
            moves += moves.empty() ? "" : " ";
            moves += m.Colour == GoBlack ? 'B' : 'W';
            if (m.X == 0) {
                moves += '-';
            } else {
                moves += char('a' + m.X - 1);
                moves += char('a' + m.Y - 1);
            }
        }
        EXPECT_EQ(moves, c.Moves) << c.Text;
        EXPECT_EQ(board->CheckConsistency(), "") << c.Text;
    }
    // A record made by hand that does not alternate is played in its colours too.
    TGameRecord twice;
    twice.Moves = {{16, 4, 0}, {4, 16, 0}};
    auto board = BoardFor(twice);
    EXPECT_EQ(PlayRecordMoves(twice, *board), 3);
    EXPECT_EQ(board->Stone(4, 16), GoBlack);
}

}  // namespace
