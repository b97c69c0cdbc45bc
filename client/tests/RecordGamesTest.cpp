// Real records from the historical games folder: each opens with all its moves, every move
// is legal on the board, and the record in code page 949 shows its Korean names.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/GoBoard.h"
#include "client/records/RecordApply.h"
#include "client/records/RecordReader.h"
#include "client/records/RecordWriter.h"

namespace {

std::string GamePath(const std::string& name)
{
    // KESTRUN_HISTORICAL_GAMES names the folder of historical records; the file name is appended
    // after a slash.
    return std::string(KESTRUN_HISTORICAL_GAMES) + "/" + name;
}

std::unique_ptr<TGoBoard> EmptyBoard()
{
    auto state = std::make_unique<TGoBoardState>();
    // The board is always 19 lines here; the record's own size is not consulted.
    InitBoardState(19, *state);
    return std::make_unique<TGoBoard>(GoModeNormal, *state, TBoardNumbering{});
}

// Expected values for one file: its move count and the Black, White and Date texts exactly as the
// reader returns them.
struct TGameCase {
    const char* File;
    size_t Moves;
    const char* Black;
    const char* White;
    const char* Date;
};

TEST(RecordGamesTest, EverySharedRecordOpensWithAllItsMoves)
{
    const std::vector<TGameCase> cases = {
        {"1846-ear-reddening.sgf", 325, "Yasuda Shusaku", "Inoue Gennan Inseki",
            "1846-09-11,14,15"},
        {"1861-castle-game.sgf", 142, "Hayashi Yubi", "Honinbo Shusaku", "1861-12-18,19"},
        {"1861-castle-game-cp949.sgf", 142, "하야시 유비", "혼인보 슈사쿠", "1861-12-18,19"},
        {"1976-meijin-game1.sgf", 177, "Otake Hideo", "Ishida Yoshio", "1976-09-16,17"},
    };
    for (const TGameCase& c : cases) {
        SCOPED_TRACE(c.File);
        const TRecordReadResult r = ReadGameRecordFile(GamePath(c.File));
        ASSERT_TRUE(r.Ok) << r.Error;
        EXPECT_EQ(r.Record.Moves.size(), c.Moves);
        EXPECT_EQ(r.Record.Black, c.Black);
        EXPECT_EQ(r.Record.White, c.White);
        EXPECT_EQ(r.Record.Date, c.Date);
        for (size_t i = 0; i < r.Record.Moves.size(); ++i)
            EXPECT_EQ(r.Record.Moves[i].Colour, i % 2) << "move " << i + 1;
        auto board = EmptyBoard();
        // PlayRecordMoves can count more than the record's moves when passes are put in, so
        // equality also shows no pass was inserted.
        EXPECT_EQ(PlayRecordMoves(r.Record, *board), int32_t(c.Moves));
        // An empty string from CheckConsistency means the board's state passed its own check after
        // the last move.
        EXPECT_EQ(board->CheckConsistency(), "");
    }
}

TEST(RecordGamesTest, TheCp949RecordMatchesItsUtf8Twin)
{
    const TRecordReadResult cp = ReadGameRecordFile(GamePath("1861-castle-game-cp949.sgf"));
    const TRecordReadResult utf = ReadGameRecordFile(GamePath("1861-castle-game.sgf"));
    ASSERT_TRUE(cp.Ok && utf.Ok);
    // Both files must give identical moves, so only the text encoding differs between them.
    EXPECT_EQ(cp.Record.Moves, utf.Record.Moves);
    EXPECT_EQ(cp.Record.Title, "");  // EV is no title property
    EXPECT_EQ(cp.Record.Place, "에도성");
    EXPECT_EQ(cp.Record.Result, "W+R");
}

TEST(RecordGamesTest, EveryFileOfTheFolderOpensAndSavesBack)
{
    for (const auto& entry :
        std::filesystem::directory_iterator(std::string(KESTRUN_HISTORICAL_GAMES))) {
        // The extension comparison is case-sensitive, so a file ending in ".SGF" is skipped.
        if (entry.path().extension() != ".sgf") continue;
        SCOPED_TRACE(entry.path().string());
        const TRecordReadResult r = ReadGameRecordFile(entry.path().string());
        ASSERT_TRUE(r.Ok) << r.Error;
        EXPECT_GT(r.Record.Moves.size(), 0u);
        auto board = EmptyBoard();
        PlayRecordMoves(r.Record, *board);
        TRecordGameInfo info;
        info.Black = r.Record.Black;
        info.White = r.Record.White;
        // The played board is written back with only the two names, then read again; moves and
        // names must survive that round trip.
        const TRecordReadResult back = ReadGameRecord(
            RecordFileBytes(GameRecordToSGF(*board, info, r.Record.Notes, "2026-12-12")));
        ASSERT_TRUE(back.Ok);
        EXPECT_EQ(back.Record.Moves, r.Record.Moves);
        EXPECT_EQ(back.Record.Black, r.Record.Black);
        EXPECT_EQ(back.Record.White, r.Record.White);
    }
}

}  // namespace
