// The game-record writer: byte-exact Txt and SGF records of a scripted game, the
// diagram variation, file names, replacing and failing saves, and round trips through
// the reader.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/GoBoard.h"
#include "client/records/RecordApply.h"
#include "client/records/RecordReader.h"
#include "client/records/RecordWriter.h"
#include "client/tests/RecordGoldenSupport.h"
#include "platform/core/TextCodec.h"
#include "platform/sys/tests/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

std::unique_ptr<TGoBoard> EmptyBoard()
{
    auto state = std::make_unique<TGoBoardState>();
    InitBoardState(19, *state);
    return std::make_unique<TGoBoard>(GoModeNormal, *state, TBoardNumbering{});
}

// Plays "pd", "" (a pass), ... for the side to move.
void Play(TGoBoard& board, const std::vector<std::string>& moves)
{
    for (const std::string& m : moves) {
        if (m.empty()) {
            ASSERT_TRUE(board.Pass());
        } else {
            const int32_t before = board.MoveCount();
            board.PlayMove(m[0] - 'a' + 1, m[1] - 'a' + 1);
            ASSERT_EQ(board.MoveCount(), before + 1) << m;
        }
    }
}

// The scripted game of the golden files: eight moves with a pass at move 3, comments
// (one before the first move, one holding "]" and "\", one without a speaker prefix)
// and two reference diagrams of move 4, one with labels and a pass.
struct TScriptedGame {
    std::unique_ptr<TGoBoard> Board = EmptyBoard();
    TRecordGameInfo Info;
    std::vector<TRecordNote> Notes;
    std::string Date = "2026-12-12";

    TScriptedGame()
    {
        Play(*Board, {"pd", "dp", "", "pp", "dd", "qf", "fq", "cn"});
        Info.Title = "제1회 케스트런배 결승 [1국]";
        Info.Black = "이세돌";
        Info.White = "조훈현";
        Info.Commentator = "해설자";
        Info.Caster = "caster01";
        Info.OpenByte30 = 1;
        Info.Komi = 6;
        Info.BaseTime = 10800;
        Info.ByoyomiSeconds = 60;
        Info.ByoyomiCount = 5;
        Notes = {
            {"[0] 대국 시작 전", 0, RecordNoteComment},
            {"[1] 화점 (star point)", 1, RecordNoteComment},
            {"[3] a ] bracket \\ and backslash", 3, RecordNoteComment},
            {"AFADRRAAQR\\!ACDDXCRDXD\\!참고도 설명\r\n둘째 줄 ) 괄호", 4, RecordNoteDiagram},
            {"[4] between the diagrams", 4, RecordNoteComment},
            {"AFABRR\\!AA\\!only comment", 4, RecordNoteDiagram},
            {"[8] last", 8, RecordNoteComment},
            {"no prefix", 8, RecordNoteComment},
        };
    }
};

TEST(RecordWriterTest, GoldenTxtRecord)
{
    TScriptedGame g;
    ExpectRecordGolden(
        "scripted.Txt", RecordFileBytes(GameRecordToTxt(*g.Board, g.Info, g.Notes, g.Date)));
}

TEST(RecordWriterTest, GoldenSgfRecord)
{
    TScriptedGame g;
    ExpectRecordGolden(
        "scripted.SGF", RecordFileBytes(GameRecordToSGF(*g.Board, g.Info, g.Notes, g.Date)));
}

TEST(RecordWriterTest, RoundTripKeepsMovesAndNotes)
{
    TScriptedGame g;
    const TRecordReadResult r =
        ReadGameRecord(RecordFileBytes(GameRecordToSGF(*g.Board, g.Info, g.Notes, g.Date)));
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Record.Title, g.Info.Title);
    EXPECT_EQ(r.Record.Black, g.Info.Black);
    EXPECT_EQ(r.Record.White, g.Info.White);
    EXPECT_EQ(r.Record.Date, g.Date);
    EXPECT_EQ(r.Record.Settings, (TRecordSettings{6, 10800, 60, 5}));
    ASSERT_EQ(int32_t(r.Record.Moves.size()), g.Board->MoveCount());
    for (int32_t n = 1; n <= g.Board->MoveCount(); ++n) {
        const TMoveRecord& m = g.Board->MoveRecord(n);
        EXPECT_EQ(r.Record.Moves[size_t(n - 1)], (TRecordMove{m.X, m.Y, uint8_t(n % 2 ? 0 : 1)}))
            << n;
    }
    // Every note comes back in its order; a comment without a speaker prefix gets one.
    std::vector<TRecordNote> expected = g.Notes;
    expected.back().Text = "[8] no prefix";
    EXPECT_EQ(r.Record.Notes, expected);

    // And the board the record plays to is the board that was saved.
    auto replay = EmptyBoard();
    EXPECT_EQ(PlayRecordMoves(r.Record, *replay), g.Board->MoveCount());
    EXPECT_EQ(replay->Stones(), g.Board->Stones());
    EXPECT_EQ(replay->CheckConsistency(), "");
}

TEST(RecordWriterTest, NoNotes)
{
    auto board = EmptyBoard();
    Play(*board, {"pd", "dp"});
    TRecordGameInfo info;
    const std::string txt = GameRecordToTxt(*board, info, {}, "2026-12-12");
    EXPECT_TRUE(txt.ends_with("PMACWEQQE\r\nGI0\r\n")) << txt;
    const std::string sgf = GameRecordToSGF(*board, info, {}, "2026-12-12");
    EXPECT_TRUE(sgf.ends_with("RD[2026-12-12]\r\n;B[pd];W[dp])\r\n")) << sgf;
    EXPECT_TRUE(sgf.starts_with(
        "(\r\nTE[]\r\nPB[]\r\nPW[]\r\nTM[0]\r\nLT[0]\r\nLC[0]\r\nHA[0]\r\nKO[0.5]\r\n"))
        << sgf;
}

TEST(RecordWriterTest, TxtListsMovesUpToTheLineEnd)
{
    auto board = EmptyBoard();
    Play(*board, {"pd", "dp", "pp"});
    const std::string atEnd = GameRecordToTxt(*board, {}, {}, "d");
    ASSERT_TRUE(board->Undo());
    ASSERT_TRUE(board->Undo());
    EXPECT_EQ(GameRecordToTxt(*board, {}, {}, "d"), atEnd);
    EXPECT_NE(atEnd.find("GI3\r\nPMABB"), std::string::npos) << atEnd;
    EXPECT_EQ(board->MoveCount(), 1);  // the shown board is left as it was
}

struct TDiagramCase {
    const char* Name;
    std::string Code;
    std::string Sgf;
};

TEST(RecordWriterTest, RefDiagramToSGFTable)
{
    auto board = EmptyBoard();
    Play(*board, {"pd", "dp", "pp", "dd", "qf", "fq", "cn", "nc", "qj", "jq", "cj", "jc"});
    const std::string main12 = board->MovesToSGF(1, 12);
    const std::vector<TDiagramCase> cases = {
        {"three characters", "ANA", ""},
        {"empty", "", ""},
        {"diagram of move 12 from move 13", "ANABKK\\!AA\\!c", "PT[13]" + main12 + ";B[jj]C[c]"},
        {"even start is White", "AMABKK\\!AA\\!",
            "PT[12]" + board->MovesToSGF(1, 11) + ";W[jj]C[]"},
        {"no labels: the comment follows the moves", "ANACKKLL\\!AA\\!text",
            "PT[13]" + main12 + ";B[jj];W[kk]C[text]"},
        {"the reader's empty label section", "ANABKK\\!\\!text",
            "PT[13]" + main12 + ";B[jj]C[text]"},
        {"labels", "ANABKK\\!ACDDXCRDXD\\!", "PT[13]" + main12 + ";B[jj];L[cc:a];L[qc:b]C[]"},
        {"a pass", "ANACAAKK\\!AA\\!", "PT[13]" + main12 + ";B[``];W[jj]C[]"},
        {"without separators", "ANABKK", "PT[13]" + main12 + ";B[jj]"},
        {"fewer moves than counted", "ANAEKK\\!AA\\!", "PT[13]" + main12 + ";B[jj]C[]"},
        {"start beyond the line end", "BAABKK\\!AA\\!", "PT[13]" + main12 + ";B[jj]C[]"},
        {"start 0", "AAABKK\\!AA\\!", "PT[1];B[jj]C[]"},
        {"letters off the board skipped", "ANAEKKzzZZLL\\!AA\\!",
            "PT[13]" + main12 + ";B[jj];W[kk]C[]"},
        {"half a pass skipped", "ANABAK\\!AA\\!", "PT[13]" + main12 + "C[]"},
        {"labels other than letters skipped", "ANABKK\\!ACDDYMRDXD\\!",
            "PT[13]" + main12 + ";B[jj];L[qc:b]C[]"},
        {"label count beyond the labels", "ANABKK\\!AZDDXC\\!",
            "PT[13]" + main12 + ";B[jj];L[cc:a]C[]"},
        {"comment escaped", "ANABKK\\!AA\\!a]b\\c", "PT[13]" + main12 + ";B[jj]C[a\\]b\\\\c]"},
    };
    for (const TDiagramCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(RefDiagramToSGF(c.Code, *board), c.Sgf);
    }
}

TEST(RecordWriterTest, DiagramsRoundTrip)
{
    auto board = EmptyBoard();
    Play(*board, {"pd", "dp", "pp", "dd"});
    const std::vector<std::string> codes = {
        "AFABKK\\!AA\\!",
        "AFADKKAALL\\!ABDDXC\\!two\r\nlines ) ] \\ end",
        "ABABQE\\!AA\\!from the first move",
        "AEABKK\\!AC"
        "BBXC"
        "TTYB\\!",
    };
    std::vector<TRecordNote> notes;
    for (const std::string& c : codes) notes.push_back({c, 4, RecordNoteDiagram});
    notes.push_back({"BAABKK\\!AA\\!", 4, RecordNoteDiagram});  // start beyond the line: clamped
    const TRecordReadResult r =
        ReadGameRecord(RecordFileBytes(GameRecordToSGF(*board, {}, notes, "d")));
    ASSERT_TRUE(r.Ok);
    ASSERT_EQ(r.Record.Notes.size(), notes.size());
    for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(r.Record.Notes[i].Text, codes[i]) << i;
    EXPECT_EQ(r.Record.Notes.back().Text, "AFABKK\\!AA\\!");
    EXPECT_EQ(r.Record.Moves.size(), 4u);
}

TEST(RecordWriterTest, FileStems)
{
    EXPECT_EQ(RecordFileStem("2026-12-12", 2, 4), "20261212_25");
    EXPECT_EQ(RecordFileStem("2026-12-12", 2, 0), "20261212_21");
    EXPECT_EQ(RecordFileStem("12/12/2026", 2, 1), "12/12/2026_22");
}

TEST(RecordWriterTest, SaveWritesBothFilesAndReplacesThem)
{
    const TScratchFolder live("kestrun-records"), current("kestrun-records");
    const std::string liveWithDash = live.Path() + "/live-folder";
    fs::create_directories(liveWithDash);
    TScriptedGame g;
    TSaveRecordOptions options;
    options.LiveFolder = liveWithDash;  // a "-" in a folder stays: only the date loses it
    options.SgfFolder = current.Path();
    options.Date = g.Date;
    options.OwnKind = 2;
    options.Slot = 1;
    TSaveRecordResult r = SaveGameRecordFiles(*g.Board, g.Info, g.Notes, options);
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.TxtPath, liveWithDash + "/20261212_22.Txt");
    EXPECT_EQ(r.SgfPath, current.Path() + "/20261212_22.SGF");
    EXPECT_EQ(ReadBytes(r.TxtPath), ReadBytes(RecordGoldenPath("scripted.Txt")));
    EXPECT_EQ(ReadBytes(r.SgfPath), ReadBytes(RecordGoldenPath("scripted.SGF")));

    // The same day and slot again: both files are replaced.
    Play(*g.Board, {"qq"});
    r = SaveGameRecordFiles(*g.Board, g.Info, {}, options);
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(ReadBytes(r.TxtPath), RecordFileBytes(GameRecordToTxt(*g.Board, g.Info, {}, g.Date)));
    EXPECT_EQ(ReadBytes(r.SgfPath), RecordFileBytes(GameRecordToSGF(*g.Board, g.Info, {}, g.Date)));
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(current.Path())) ++files;
    EXPECT_EQ(files, 1u);  // no temporary file left
}

TEST(RecordWriterTest, SaveIntoAMissingFolderFails)
{
    const TScratchFolder current("kestrun-records");
    TScriptedGame g;
    TSaveRecordOptions options;
    options.LiveFolder = current.Path() + "/missing";
    options.SgfFolder = current.Path();
    options.Date = g.Date;
    const TSaveRecordResult r = SaveGameRecordFiles(*g.Board, g.Info, g.Notes, options);
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Error.empty());
    EXPECT_FALSE(fs::exists(current.Path() + "/20261212_21.SGF"));
}

TEST(RecordWriterTest, SaveWhereAFileStandsForTheFolderFails)
{
    const TScratchFolder current("kestrun-records");
    TScriptedGame g;
    TSaveRecordOptions options;
    options.LiveFolder = current.Path();
    options.SgfFolder = current.Path() + "/20261212_21.SGF";  // a file, not a folder
    options.Date = g.Date;
    std::ofstream(options.SgfFolder) << "old";
    const TSaveRecordResult r = SaveGameRecordFiles(*g.Board, g.Info, g.Notes, options);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(ReadBytes(options.SgfFolder), "old");
}

}  // namespace

namespace {

TEST(RecordWriterTest, AGameOfAnotherSizeIsWrittenWithItsSize)
{
    TGoBoardState state;
    InitBoardState(13, state);
    TGoBoard board(GoModeNormal, state, TBoardNumbering{});
    Play(board, {"la", "ma", "mb"});
    const std::string sgf = GameRecordToSGF(board, {}, {}, "2026-12-12");
    EXPECT_NE(sgf.find("SZ[13]"), std::string::npos) << sgf;
    const TRecordReadResult r = ReadGameRecord(sgf);
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Record.Size, 13);
    EXPECT_EQ(r.Record.Moves.size(), 3u);
    EXPECT_NE(GameRecordToTxt(board, {}, {}, "d").find("\r\nGI13\r\n"), std::string::npos);
    // On 19 lines nothing changes.
    EXPECT_EQ(GameRecordToSGF(*EmptyBoard(), {}, {}, "d").find("SZ["), std::string::npos);
}

}  // namespace

namespace {

// What a board holds is what is written: each move in the colour it was played in, HA
// from the board's handicap, and a position set up otherwise as AB and AW with the side
// to move; reading the text back gives the same board.
TEST(RecordWriterTest, TheBoardsPositionIsWrittenAsPlayed)
{
    struct Case {
        const char* Record;
        std::vector<std::string> Written;  // pieces of the SGF, in order
        const char* TxtMoves;              // the Txt record's first move line
    };
    const Case cases[] = {
        {"(;W[pd];B[dp];W[dd])", {"HA[0]", "RD[d]\r\n;W[pd];B[dp];W[dd])"}, "PMABWQEEQ"},
        {"(;HA[3];W[qd];B[oc])", {"HA[3]", "RD[d]\r\n;W[qd];B[oc])"}, "PMABWREER"},
        {"(;AB[dd][pp]AW[dp][pd];W[qn];B[nq])",
            {"HA[0]", "RD[d]\r\nAB[dd][pp]\r\nAW[pd][dp]\r\nPL[W]\r\n;W[qn];B[nq])"}, "PMABWROOR"},
        // GNU Go's three stones: not what HA alone stands for here, so they are listed.
        {"(;HA[3]AB[pd][dp][dd];W[qq])", {"HA[3]", "RD[d]\r\nAB[dd][pd][dp]\r\nPL[W]\r\n;W[qq])"},
            "PMABWRRRR"},
        {"(;SZ[9]AB[cc]AW[gg]PL[W])", {"HA[0]", "SZ[9]\r\nAB[cc]\r\nAW[gg]\r\nPL[W]\r\n)"},
            "GI0\r\n"},
        {"(;B[pd];B[dd];W[dd];B[pp])", {";B[pd];W[``];B[dd];W[``];B[pp])"}, "PMABBQEEQ"},
        // Without moves, the side to move that HA or an empty board does not imply.
        {"(;GM[1]FF[4]SZ[19]PL[W]C[White to play])", {"HA[0]", "RD[d]\r\nPL[W]\r\n)"}, "GI0\r\n"},
        {"(;SZ[19]HA[2]AB[pd][dp]PL[B])", {"HA[2]", "RD[d]\r\nPL[B]\r\n)"}, "GI0\r\n"},
        {"(;SZ[9]HA[0]PL[B])", {"HA[0]", "RD[d]\r\nSZ[9]\r\n)"}, "GI0\r\n"},
        {"(;HA[2]PL[W])", {"HA[2]", "RD[d]\r\n)"}, "GI0\r\n"},
        // A move names its side: no PL.
        {"(;HA[2];B[qq];W[dd])", {"HA[2]", "RD[d]\r\n;B[qq];W[dd])"}, "PMABBRRRR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Record);
        const TRecordReadResult read = ReadGameRecord(c.Record);
        ASSERT_TRUE(read.Ok) << read.Error;
        TGoBoardState state;
        InitBoardState(read.Record.Size, state);
        TGoBoard board(GoModeNormal, state, TBoardNumbering{});
        PlayRecordMoves(read.Record, board);
        const std::string sgf = GameRecordToSGF(board, {}, {}, "d");
        size_t at = 0;
        for (const std::string& piece : c.Written) {
            const size_t found = sgf.find(piece, at);
            ASSERT_NE(found, std::string::npos) << piece << " in " << sgf;
            at = found + piece.size();
        }
        const std::string txt = GameRecordToTxt(board, {}, {}, "d");
        EXPECT_NE(txt.find(c.TxtMoves), std::string::npos) << txt;

        const TRecordReadResult back = ReadGameRecord(sgf);
        ASSERT_TRUE(back.Ok) << back.Error;
        TGoBoard replay(GoModeNormal, state, TBoardNumbering{});
        ASSERT_EQ(PlayRecordMoves(back.Record, replay), board.MoveCount());
        EXPECT_EQ(replay.Stones(), board.Stones());
        EXPECT_EQ(replay.HandicapCount(), board.HandicapCount());
        EXPECT_EQ(replay.SideToMove(), board.SideToMove());
        for (int32_t n = 1; n <= board.MoveCount(); ++n)
            EXPECT_EQ(replay.MoveRecord(n), board.MoveRecord(n)) << n;
    }
}

// A diagram goes on from its start in the colours of the game it was made on.
TEST(RecordWriterTest, ADiagramIsColouredFromItsStart)
{
    TGoBoardState state;
    InitBoardState(19, state);
    TGoBoard board(GoModeNormal, state, TBoardNumbering{});
    board.SwapTurn();  // White first
    Play(board, {"pd", "dp"});
    EXPECT_EQ(RefDiagramToSGF("ADACKKLL\\!AA\\!c", board), "PT[3];W[pd];B[dp];W[jj];B[kk]C[c]");
    EXPECT_EQ(RefDiagramToSGF("ACABKK\\!AA\\!c", board), "PT[2];W[pd];B[jj]C[c]");
    EXPECT_EQ(RefDiagramToSGF("ABABKK\\!AA\\!c", board), "PT[1];W[jj]C[c]");
    ASSERT_TRUE(board.Undo());
    ASSERT_TRUE(board.Undo());
    // Taken back to the start, the stored line still tells the colours.
    EXPECT_EQ(RefDiagramToSGF("ADABKK\\!AA\\!c", board), "PT[3];W[pd];B[dp];W[jj]C[c]");
}

}  // namespace

namespace {

// Texts that code page 949 cannot hold make the files UTF-8, the SGF saying so in CA; all
// other records stay code page 949 without CA, as this client always wrote them.
TEST(RecordWriterTest, TextsBeyondCodePage949AreWrittenAsUtf8)
{
    struct Case {
        const char* Name;
        const char* Title;
        const char* Black;
        const char* Comment;
        bool Utf8;
    };
    const Case cases[] = {
        {"Korean", "결승", "홍창호", "좋은 수", false},
        {"Latin that code page 949 holds", "Final", "Søren", "ß", false},
        {"a Latin name", "결승", "Müller", "좋은 수", true},
        {"a comment", "결승", "홍창호", "très bien 😀", true},
        // Code page 949 that a reader would take for UTF-8 Latin is written as UTF-8;
        // among other Hangul it is plainly code page 949.
        {"Hangul next to a Latin letter", "Final", "홍창호Kim", "x", true},
        {"Hangul next to a Latin letter among other Hangul", "결승", "홍창호Kim", "x", false},
    };
    const TScratchFolder live("kestrun-records"), current("kestrun-records");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptedGame g;
        g.Info.Title = c.Title;
        g.Info.Black = c.Black;
        g.Info.White = "Lee";
        g.Info.Commentator = "";
        g.Notes = {{std::string("[1] ") + c.Comment, 1, RecordNoteComment}};
        TSaveRecordOptions options;
        options.LiveFolder = live.Path();
        options.SgfFolder = current.Path();
        options.Date = g.Date;
        const TSaveRecordResult saved = SaveGameRecordFiles(*g.Board, g.Info, g.Notes, options);
        ASSERT_TRUE(saved.Ok) << saved.Error;
        const std::string sgf = ReadBytes(saved.SgfPath);
        const std::string txt = ReadBytes(saved.TxtPath);
        const std::string sgfText = GameRecordToSGF(*g.Board, g.Info, g.Notes, g.Date);
        const std::string txtText = GameRecordToTxt(*g.Board, g.Info, g.Notes, g.Date);
        if (c.Utf8) {
            EXPECT_EQ(sgf, sgfText);
            EXPECT_TRUE(sgf.starts_with("(\r\nCA[UTF-8]\r\nTE[")) << sgf;
            EXPECT_EQ(txt, txtText);
            EXPECT_TRUE(txt.starts_with("\xEF\xBB\xBFGI")) << txt;
        } else {
            EXPECT_EQ(sgf, Utf8ToCp949(sgfText));
            EXPECT_EQ(sgf.find("CA["), std::string::npos);
            EXPECT_EQ(txt, Utf8ToCp949(txtText));
        }
        const TRecordReadResult back = ReadGameRecordFile(saved.SgfPath);
        ASSERT_TRUE(back.Ok) << back.Error;
        EXPECT_EQ(back.Record.Black, c.Black);
        EXPECT_EQ(back.Record.White, g.Info.White);
        EXPECT_EQ(back.Record.Title, g.Info.Title);
        ASSERT_EQ(back.Record.Notes.size(), 1u);
        EXPECT_EQ(back.Record.Notes[0].Text, g.Notes[0].Text);
        EXPECT_EQ(back.Record.Moves.size(), size_t(g.Board->MoveCount()));
    }
}

// A record's own date goes into the files; the save's date names them.
TEST(RecordWriterTest, TheRecordsOwnDateIsWritten)
{
    TScriptedGame g;
    g.Info.Date = "1846-09-11";
    const std::string sgf = GameRecordToSGF(*g.Board, g.Info, {}, g.Date);
    EXPECT_NE(sgf.find("\r\nRD[1846-09-11]\r\n"), std::string::npos) << sgf;
    const std::string txt = GameRecordToTxt(*g.Board, g.Info, {}, g.Date);
    EXPECT_NE(txt.find("\r\nGIcaster01\r\nGI1846-09-11\r\nGI19\r\n"), std::string::npos) << txt;
    g.Info.Date = "";
    EXPECT_NE(
        GameRecordToSGF(*g.Board, g.Info, {}, g.Date).find("\r\nRD[]\r\n"), std::string::npos);
}

// The game information is one line each whatever the writer is given: in the Txt
// record every field is the line after "GI", so a line break would shift the fields
// after it; the SGF writes the same lines.
TEST(RecordWriterTest, GameInformationIsNeverMoreThanOneLine)
{
    TScriptedGame g;
    g.Info.Title = "Line one\nline two";
    g.Info.Black = "Kim\r\nMinsu";
    g.Info.White = "Lee\rSedol";
    g.Info.Commentator = "two\n\rbreaks\n\n";
    g.Info.Caster = "\ncaster";
    g.Info.Date = "2026-\r\n12-12";
    std::istringstream txt(GameRecordToTxt(*g.Board, g.Info, {}, g.Date));
    std::vector<std::string> lines;
    for (std::string line; std::getline(txt, line);) lines.push_back(line);
    const std::vector<std::string> info = {"GILine one line two\r", "GIKim Minsu\r",
        "GILee Sedol\r", "GItwo breaks  \r", "GI caster\r", "GI2026- 12-12\r", "GI19\r",
        "GI0\r", "GI1\r", "GI6\r", "GI8\r"};
    ASSERT_EQ(lines.size(), info.size() + 8 + 1);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 11), info);
    EXPECT_EQ(lines.back(), "GI0\r");

    const std::string sgf = GameRecordToSGF(*g.Board, g.Info, {}, g.Date);
    EXPECT_TRUE(sgf.starts_with("(\r\nTE[Line one line two]\r\nPB[Kim Minsu]\r\nPW[Lee "
                                "Sedol]\r\nTM[10800]\r\nLT[60]\r\nLC[5]\r\nHA[0]\r\n"
                                "KO[6.5]\r\nRD[2026- 12-12]\r\n;B[pd]"))
        << sgf;
}

}  // namespace
