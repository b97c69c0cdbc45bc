// The game-record reader: the client's SGF dialect, standard SGF from other programs,
// bad input, and the diagram code of a dialect variation.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "board/MoveCodes.h"
#include "client/records/RecordReader.h"
#include "platform/core/TextCodec.h"

namespace {

TRecordMove B(int x, int y) { return {x, y, 0}; }
TRecordMove W(int x, int y) { return {x, y, 1}; }

TGameRecord ReadOk(std::string_view text)
{
    TRecordReadResult r = ReadGameRecord(text);
    EXPECT_TRUE(r.Ok) << r.Error << " for: " << text;
    return r.Record;
}

struct TMovesCase {
    const char* Name;
    const char* Text;
    std::vector<TRecordMove> Moves;
};

TEST(RecordReaderTest, MovesTable)
{
    const std::vector<TMovesCase> cases = {
        // Passes are moves, so that the colours after them stay right.
        {"empty value is a pass", "(;B[pd];W[];B[dp])", {B(16, 4), W(0, 0), B(4, 16)}},
        {"backquotes are a pass", "(;B[pd];W[``];B[dp])", {B(16, 4), W(0, 0), B(4, 16)}},
        {"tt is a pass", "(;B[pd];W[tt];B[dp])", {B(16, 4), W(0, 0), B(4, 16)}},
        {"root properties are no moves",
            "(;GM[1]FF[4]PB[Yasuda Shusaku]PW[Inoue]BR[4d];B[qd];W[dc])", {B(17, 4), W(4, 3)}},
        {"point beyond the board skipped", "(;B[pd];W[zz];B[uu];W[dp])", {B(16, 4), W(4, 16)}},
        {"one letter skipped", "(;B[p];W[dp])", {W(4, 16)}},
        {"capitals are no point", "(;B[PD];W[dp])", {W(4, 16)}},
        {"corners", "(;B[aa];W[ss];B[as];W[sa])", {B(1, 1), W(19, 19), B(1, 19), W(19, 1)}},
        {"moves and comments in the dialect's nodes", "(\r\nTE[t]\r\n;B[pd]C[x]\r\n;W[dp])",
            {B(16, 4), W(4, 16)}},
        {"first variation is the main line", "(;B[aa](;W[bb];B[cc])(;W[dd];B[ee]))",
            {B(1, 1), W(2, 2), B(3, 3)}},
        {"nested first variations", "(;B[aa](;W[bb](;B[cc])(;B[dd]))(;W[ee]))",
            {B(1, 1), W(2, 2), B(3, 3)}},
        {"only the first game of a collection", "(;B[aa])(;B[bb])", {B(1, 1)}},
        {"blank lines before the tree", "\r\n\r\n \t(;B[aa])", {B(1, 1)}},
        {"a byte-order mark before the tree", "\xEF\xBB\xBF\r\n(;B[aa])", {B(1, 1)}},
        {"white space between values and names", "( ; B [pd] ;\tW\r\n[dp] )", {B(16, 4), W(4, 16)}},
        {"long names of older records", "(;PlayerBlack[x];B[aa])", {B(1, 1)}},
        {"cut short inside a value", "(;B[pd];W[dp", {B(16, 4)}},
        {"cut short after a name", "(;B[aa];GM[1]B", {B(1, 1)}},
        {"cut short without its closing", "(;B[pd];W[dp]", {B(16, 4), W(4, 16)}},
        {"diagram moves are not main line", "(;B[aa](RN[1]PT[2];B[aa];W[bb]);W[cc])",
            {B(1, 1), W(3, 3)}},
        {"setup stones are no moves", "(;AB[dd][pp];W[pd])", {W(16, 4)}},
        // Each move keeps the colour the record gives it.
        {"White first", "(;W[pd];B[dp];W[pp])", {W(16, 4), B(4, 16), W(16, 16)}},
        {"one colour twice: the other passes between", "(;B[pd];W[dp];B[nc];B[jj];W[jd])",
            {B(16, 4), W(4, 16), B(14, 3), W(0, 0), B(10, 10), W(10, 4)}},
        {"a pass twice", "(;B[pd];W[];W[])", {B(16, 4), W(0, 0), B(0, 0), W(0, 0)}},
        {"an occupied point is still read", "(;B[dd];W[dd];B[pp];W[dp])",
            {B(4, 4), W(4, 4), B(16, 16), W(4, 16)}},
    };
    for (const TMovesCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ReadOk(c.Text).Moves, c.Moves);
    }
}

TEST(RecordReaderTest, FailuresTable)
{
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"no game tree", "B[pd];W[dp]"},
        {"plain text", "this is not a record"},
        {"malformed property name", "(;B pd)"},
        {"digit after a name", "(;PB1[x])"},
        // A file that is no record, whatever brackets it holds.
        {"text before the tree", "Go record of 1846\r\n(;B[aa])"},
        {"notes with a bracket", "Meeting notes (draft)\r\n- B[pd] later\r\n"},
        {"a web page", "<!DOCTYPE html>\r\n<html><body>(;B[aa])</body></html>"},
        {"a byte-order mark before text", "\xEF\xBB\xBFnotes (;B[aa])"},
        {"a game tree without a node", "()"},
        {"blanks only in the tree", "( \r\n )(;B[aa])"},
        {"words in the tree", "(hello)"},
        {"white space only", " \r\n\t"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const TRecordReadResult r = ReadGameRecord(text);
        EXPECT_FALSE(r.Ok);
        EXPECT_FALSE(r.Error.empty());
    }
}

TEST(RecordReaderTest, HeaderProperties)
{
    const TGameRecord r = ReadOk("(;GM[1]FF[4]CA[UTF-8]GN[Game one]TE[ and title]PC[Edo]PB[Yasuda "
                                 "Shusaku]PW[Inoue Gennan Inseki]"
                                 "RE[B+2]DT[1846-09-11];B[qd])");
    EXPECT_EQ(r.Title, "Game one and title");  // GN then TE, in that order
    EXPECT_EQ(r.Date, "1846-09-11");
    EXPECT_EQ(r.Place, "Edo");
    EXPECT_EQ(r.Black, "Yasuda Shusaku");
    EXPECT_EQ(r.White, "Inoue Gennan Inseki");
    EXPECT_EQ(r.Result, "B+2");
    // RD replaces DT and the other way round; the title collects every title property.
    const TGameRecord d = ReadOk("(TE[a]GD[b]GH[c]RD[2026-12-12]DT[1999]PB[x]PB[y])");
    EXPECT_EQ(d.Title, "abc");
    EXPECT_EQ(d.Date, "1999");
    EXPECT_EQ(d.Black, "y");
}

TEST(RecordReaderTest, Charsets)
{
    const std::string korean = "혼인보 슈사쿠";
    // Code page 949 unless the record says UTF-8.
    const TGameRecord cp =
        ReadOk("(;PB[" + Utf8ToCp949(korean) + "]C[" + Utf8ToCp949("해설") + "])");
    EXPECT_EQ(cp.Black, korean);
    ASSERT_EQ(cp.Notes.size(), 1u);
    EXPECT_EQ(cp.Notes[0].Text, "[0] 해설");
    EXPECT_EQ(ReadOk("(;CA[UTF-8]PB[" + korean + "])").Black, korean);
    EXPECT_EQ(ReadOk("(;CA[utf8]PB[" + korean + "])").Black, korean);
    // The charset counts wherever the root names it.
    EXPECT_EQ(ReadOk("(;PB[" + korean + "]CA[UTF-8])").Black, korean);
    EXPECT_EQ(ReadOk("(;CA[EUC-KR]PB[" + Utf8ToCp949(korean) + "])").Black, korean);
    // Declared or not, a record's texts come out as written.
    const std::string cpKorean = Utf8ToCp949(korean);
    struct Case {
        const char* Name;
        std::string Text;
        std::string Black;
    };
    const Case cases[] = {
        {"this client's own record: code page 949, undeclared",
            "(\r\nTE[]\r\nPB[" + cpKorean + "]\r\n;B[pd]C[" + Utf8ToCp949("해설") + "])", korean},
        {"EUC-KR declared", "(;CA[EUC-KR]PB[" + cpKorean + "])", korean},
        {"CP949 declared", "(;CA[cp949]PB[" + cpKorean + "])", korean},
        {"an alias of EUC-KR", "(;CA[ks_c_5601-1987]PB[" + cpKorean + "])", korean},
        {"UTF-8 declared", "(;CA[UTF-8]PB[" + korean + "])", korean},
        {"UTF-8 undeclared", "(;PB[" + korean + "]C[해설];B[pd])", korean},
        {"UTF-8 undeclared after a byte-order mark", "\xEF\xBB\xBF(;PB[" + korean + "])", korean},
        {"UTF-8 under a charset not known", "(;CA[x-unknown]PB[" + korean + "])", korean},
        {"Latin-1 declared", "(;CA[ISO-8859-1]PB[M\xfcller])", "M\u00fcller"},
        {"an alias of Latin-1", "(;CA[latin1]PB[Jos\xe9 \xc5ngstr\xf6m])",
            "Jos\u00e9 \u00c5ngstr\u00f6m"},
        {"another alias of Latin-1", "(;CA[ISO_8859-1:1987]PB[\xe9])", "\u00e9"},
        {"ASCII undeclared", "(;PB[Lee Sedol])", "Lee Sedol"},
        // Code page 949 that is not UTF-8 as a whole stays code page 949.
        {"mixed undeclared", "(;PB[" + cpKorean + "]PW[" + korean + "])", korean},
        // Syllables whose code page 949 bytes are also two-byte UTF-8 sequences.
        {"this client's own record with a name that reads as UTF-8 too",
            "(;PB[" + Utf8ToCp949("홍창호") + "];B[pd])", "홍창호"},
        {"UTF-8 undeclared, two-byte letters only", "(;PB[Дмитрий])", "Дмитрий"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadOk(c.Text).Black, c.Black) << c.Name;
    EXPECT_EQ(ReadOk(cases[5].Text).Notes.at(0).Text, "[0] 해설");  // comments too
    // Bytes that are no UTF-8 in a UTF-8 record become replacement characters.
    EXPECT_EQ(ReadOk("(;CA[UTF-8]PB[a\xff"
                     "b])")
                  .Black,
        "a\xEF\xBF\xBD"
        "b");
}

TEST(RecordReaderTest, CommentNotes)
{
    const TGameRecord r =
        ReadOk("(C[before]\r\n;B[pd];W[dd];B[pp]C[three moves]\r\n;W[dp]C[a]C[b])");
    const std::vector<TRecordNote> expected = {
        {"[0] before", 0, RecordNoteComment},
        {"[3] three moves", 3, RecordNoteComment},
        {"[4] a", 4, RecordNoteComment},
        {"[4] b", 4, RecordNoteComment},
    };
    EXPECT_EQ(r.Notes, expected);
}

TEST(RecordReaderTest, ACommentBelongsToItsNodesMove)
{
    struct Case {
        const char* Text;
        std::vector<TRecordNote> Notes;
    };
    const Case cases[] = {
        // Properties of a node have no order: the comment is W[dd]'s either way.
        {"(;B[pd];C[about this move]W[dd];B[pp])", {{"[2] about this move", 2, 1}}},
        {"(;B[pd];W[dd]C[about this move];B[pp])", {{"[2] about this move", 2, 1}}},
        {"(;C[before the first]B[pd])", {{"[1] before the first", 1, 1}}},
        // A node without a move keeps the moves before it.
        {"(;B[pd];C[a node of its own];W[dd])", {{"[1] a node of its own", 1, 1}}},
        {"(;C[root]GM[1];B[pd])", {{"[0] root", 0, 1}}},
        // Where a pass is put in for the other side, the comment is the node's own move's.
        {"(;B[pd];C[again]B[dd])", {{"[3] again", 3, 1}}},
        // Comments keep their order among the diagrams of the same move.
        {"(;B[pd]C[first](RN[1]PT[2];B[pd];W[jj])C[second];W[dd])",
            {{"[1] first", 1, 1}, {"ACABKK\\!AA\\!", 1, 2}, {"[1] second", 1, 1}}},
        // A record cut short in a node keeps the node's comment.
        {"(;B[pd];C[cut]W[dd", {{"[1] cut", 1, 1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadOk(c.Text).Notes, c.Notes) << c.Text;
}

TEST(RecordReaderTest, EscapesTable)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(C[a\]b])", "a]b"},
        {R"(C[a\\b])", "a\\b"},
        {R"(C[a\\])", "a\\"},
        {R"(C[\a\b])", "ab"},
        {"C[line\\\r\nnext]", "linenext"},  // a soft line break
        {"C[line\\\nnext]", "linenext"},
        {"C[two\r\nlines]", "two\r\nlines"},
        {"C[(not a variation) ; B[pd]]", "(not a variation) ; B[pd"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(value);
        const TGameRecord r = ReadOk("(;B[aa]" + value + ")");
        ASSERT_EQ(r.Notes.size(), 1u);
        EXPECT_EQ(r.Notes[0].Text, "[1] " + text);
        EXPECT_EQ(r.Moves.size(), 1u);
    }
}

TEST(RecordReaderTest, DialectDiagram)
{
    const TGameRecord r =
        ReadOk("(\r\nTE[t]\r\n;B[pd];W[dp]\r\n"
               "(RN[2번 착수의 1번째 참고도]PT[3];B[pd];W[dp];B[pp];W[dd];L[cc:a];L[qc:b]C[look "
               "(here)])\r\n"
               ";B[pp])\r\n");
    ASSERT_EQ(r.Notes.size(), 1u);
    EXPECT_EQ(r.Notes[0].Type, RecordNoteDiagram);
    EXPECT_EQ(r.Notes[0].MoveNumber, 2);
    // Start 3, two moves (16,16) and (4,4), labels A at (3,3) and B at (17,3).
    EXPECT_EQ(r.Notes[0].Text, "ADACQQEE\\!ACDDXCRDXD\\!look (here)");
    EXPECT_EQ(r.Moves, (std::vector<TRecordMove>{B(16, 4), W(4, 16), B(16, 16)}));
}

struct TVariationCase {
    const char* Name;
    std::string Text;  // after "(RN["
    std::string Code;
};

TEST(RecordReaderTest, ParseSgfVariationTable)
{
    const std::vector<TVariationCase> cases = {
        {"moves from the start", "12번 착수의 1번째 참고도]PT[2];B[aa];W[bb];B[cc]C[c])",
            "ACACCCDD\\!AA\\!c"},
        {"all moves before the start", "1]PT[5];B[aa];W[bb];B[cc]C[c])", ""},
        {"no PT keeps every move", "1];B[aa]C[x])", "AAABBB\\!AA\\!x"},
        {"label A is mark 600", "1]PT[1];B[aa];L[ab:a]C[])", "ABABBB\\!ABBCXC\\!"},
        {"label Z is mark 625", "1]PT[1];B[aa];L[ss:z]C[])", "ABABBB\\!ABTTYB\\!"},
        {"label without its letter skipped", "1]PT[1];B[aa];L[ab]C[])", "ABABBB\\!AA\\!"},
        {"label beyond the board skipped", "1]PT[1];B[aa];L[zz:a]C[])", "ABABBB\\!AA\\!"},
        {"labels as a list", "1]PT[1];B[aa];L[ab:a][cd:b]C[])", "ABABBB\\!ACBCXCDEXD\\!"},
        {"a pass in the variation", "1]PT[1];B[aa];W[``];B[cc]C[])", "ABADBBAADD\\!AA\\!"},
        {"off-board move skipped", "1]PT[1];B[aa];W[zz];B[cc]C[])", "ABACBBDD\\!AA\\!"},
        {"escaped comment", "1]PT[1];B[aa]C[a\\]b\\\\c])", "ABABBB\\!AA\\!a]b\\c"},
        {"escaped title", "a\\]b]PT[1];B[aa]C[])", "ABABBB\\!AA\\!"},
        {"empty text", "", ""},
        {"title only", "1]", ""},
    };
    for (const TVariationCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ParseSgfVariation(c.Text), c.Code);
    }
}

TEST(RecordReaderTest, EmptyDiagramIsStillANote)
{
    const TGameRecord r = ReadOk("(;B[aa](RN[1번 착수의 1번째 참고도]PT[9];B[aa]C[x]);W[bb])");
    ASSERT_EQ(r.Notes.size(), 1u);
    EXPECT_EQ(r.Notes[0], (TRecordNote{"", 1, RecordNoteDiagram}));
}

TEST(RecordReaderTest, DiagramCutShortIsKept)
{
    const TGameRecord r = ReadOk("(;B[aa](RN[1]PT[2];B[aa];W[bb]C[unfinished");
    ASSERT_EQ(r.Notes.size(), 1u);
    EXPECT_EQ(r.Notes[0].Text, "ACABCC\\!AA\\!");
}

TEST(RecordReaderTest, CapacitiesAreKept)
{
    std::string text = "(";
    for (int i = 0; i < kRecordMaxMoves + 10; ++i) text += i % 2 ? ";W[]" : ";B[]";
    for (int i = 0; i < kRecordMaxNotes + 5; ++i) text += "C[n]";
    text += ")";
    const TGameRecord r = ReadOk(text);
    EXPECT_EQ(int(r.Moves.size()), kRecordMaxMoves);
    EXPECT_EQ(r.DroppedMoves, 10);
    EXPECT_EQ(int(r.Notes.size()), kRecordMaxNotes);
    EXPECT_EQ(r.DroppedNotes, 5);
    EXPECT_EQ(r.Notes.back().MoveNumber, kRecordMaxMoves + 10);
}

TEST(RecordReaderTest, DeepNestingNeitherCrashesNorCountsAsMainLine)
{
    const std::string deep = std::string(100000, '(') + ";B[aa]" + std::string(100000, ')');
    const TGameRecord r = ReadOk(deep);
    EXPECT_EQ(r.Moves.size(), 1u);
    const std::string skipped = "(;B[aa](;W[bb])(" + std::string(50000, '(') + ";W[cc]" + ")";
    EXPECT_EQ(ReadOk(skipped).Moves.size(), 2u);
}

TEST(RecordReaderTest, MissingFile)
{
    const TRecordReadResult r = ReadGameRecordFile("/nonexistent/record.sgf");
    EXPECT_FALSE(r.Ok);
}

}  // namespace

namespace {

TEST(RecordReaderTest, BoardSizeBoundsTheMoves)
{
    struct Case {
        const char* Text;
        int32_t Size;
        std::vector<TRecordMove> Moves;
    };
    const Case cases[] = {
        {"(;SZ[13];B[la];W[ma];B[mb])", 13, {B(12, 1), W(13, 1), B(13, 2)}},
        // j is off a 9-line board: White's move is none, so White passes.
        {"(;SZ[9];B[ee];W[jj];B[ii])", 9, {B(5, 5), W(0, 0), B(9, 9)}},
        {"(;SZ[19];B[ss])", 19, {B(19, 19)}},
        {"(;SZ[2];B[bb])", 2, {B(2, 2)}},
        {"(;SZ[abc];B[ss])", 19, {B(19, 19)}},  // no number: no size
        {"(;B[ss];SZ[9])", 19, {B(19, 19)}},    // once play began the board is fixed
        {"(;B[pd])", 19, {B(16, 4)}},
    };
    for (const Case& c : cases) {
        const TGameRecord r = ReadOk(c.Text);
        EXPECT_EQ(r.Size, c.Size) << c.Text;
        EXPECT_EQ(r.Moves, c.Moves) << c.Text;
    }
    for (const char* bad : {"(;SZ[21];B[aa])", "(;SZ[1])", "(;SZ[0])", "(;SZ[99999999])"}) {
        const TRecordReadResult r = ReadGameRecord(bad);
        EXPECT_FALSE(r.Ok) << bad;
        EXPECT_FALSE(r.Error.empty()) << bad;
    }
}

TEST(RecordReaderTest, RootSetupStonesHandicapAndSideToMove)
{
    TRecordStone b1{4, 4, 0}, b2{16, 16, 0}, w1{10, 10, 1};
    struct Case {
        const char* Text;
        std::vector<TRecordStone> Setup;
        int32_t Handicap;
        uint8_t First;
    };
    const Case cases[] = {
        {"(;HA[2]AB[dd][pp];W[qd])", {b1, b2}, 2, 1},
        {"(;AB[dd]AB[pp];W[qd])", {b1, b2}, 0, 1},
        {"(;AB[dd][pp]AW[jj];B[qd])", {b1, b2, w1}, 0, 0},
        {"(;AB[dd][pp]PL[B];B[qd])", {b1, b2}, 0, 0},
        // The first move's own colour decides, whatever the setup or PL suggest.
        {"(;AB[dd][pp]AW[jj];W[qd])", {b1, b2, w1}, 0, 1},
        {"(;AB[dd][pp]PL[W];B[qd])", {b1, b2}, 0, 0},
        {"(;W[qd];B[dd])", {}, 0, 1},
        // Without moves: PL, else the setup's usual side.
        {"(;AB[dd][pp]AW[jj]PL[W])", {b1, b2, w1}, 0, 1},
        {"(;AB[dd][pp]AW[jj])", {b1, b2, w1}, 0, 0},
        {"(;AB[dd][pp])", {b1, b2}, 0, 1},
        {"(;PL[W];W[qd])", {}, 0, 1},
        {"(;HA[3];W[qd])", {}, 3, 1},  // stones left to the board's placement
        {"(;AB[dd]AW[dd];B[qd])", {{4, 4, 1}}, 0, 0},
        {"(;SZ[9]AB[aa][zz][jj];W[ee])", {{1, 1, 0}}, 0, 1},
        {"(;AB[aa:bb];W[ee])", {{1, 1, 0}, {1, 2, 0}, {2, 1, 0}, {2, 2, 0}}, 0, 1},
    };
    for (const Case& c : cases) {
        const TGameRecord r = ReadOk(c.Text);
        EXPECT_EQ(r.Setup, c.Setup) << c.Text;
        EXPECT_EQ(r.Handicap, c.Handicap) << c.Text;
        EXPECT_EQ(int(r.FirstColour), int(c.First)) << c.Text;
    }
    // A whole board filled by rectangles, again and again, stays one stone per point.
    std::string many = "(;";
    for (int i = 0; i < 2000; ++i) many += i % 2 ? "AB[aa:ss]" : "AW[aa:ss]";
    many += ")";
    const TGameRecord full = ReadOk(many);
    EXPECT_EQ(full.Setup.size(), 361u);
    EXPECT_EQ(int(full.Setup.back().Colour), 0);
}

}  // namespace

namespace {

// Every stone set up before play is the position play starts from, wherever it stands
// before the first move; the root's size holds wherever it stands in the root.
TEST(RecordReaderTest, SetupBeforePlayAndTheRootsSize)
{
    struct Case {
        const char* Text;
        int32_t Size;
        std::vector<TRecordStone> Setup;
        uint8_t First;
    };
    const Case cases[] = {
        {"(;GM[1]FF[4]AB[cc][gg]SZ[9];W[ee];B[ge];W[ec])", 9, {{3, 3, 0}, {7, 7, 0}}, 1},
        {"(;AB[ss][cc]SZ[9])", 9, {{3, 3, 0}}, 1},  // a stone beyond the root's size is none
        {"(;AB[aa:ss]SZ[2];W[bb])", 2, {{1, 1, 0}, {1, 2, 0}, {2, 1, 0}, {2, 2, 0}}, 1},
        {"(\r\nPB[x]\r\nAW[aa]\r\nSZ[5]\r\n;B[ee])", 5, {{1, 1, 1}}, 0},  // the dialect's root
        // Outside the root a size counts only before play and set-up, as always.
        {"(;AB[cc];SZ[9];W[ee])", 19, {{3, 3, 0}}, 1},
        {"(;SZ[9];SZ[13];B[aa])", 13, {}, 0},
        // Set-up in a node of its own, and in the node of the first move.
        {"(;GM[1]SZ[9];AB[gg][cc];AW[dd];W[ee])", 9, {{7, 7, 0}, {3, 3, 0}, {4, 4, 1}}, 1},
        {"(;SZ[9]B[ee]AB[gg];W[cc])", 9, {{7, 7, 0}}, 0},
        // AE empties points: what is left is the position.
        {"(;AB[aa:bb]AE[ab];W[ee])", 19, {{1, 1, 0}, {2, 1, 0}, {2, 2, 0}}, 1},
        {"(;AB[dd][pp]AW[jj];AE[jj];W[qd])", 19, {{4, 4, 0}, {16, 16, 0}}, 1},
        {"(;AE[dd]AB[dd];AE[dd];AB[pp]PL[B])", 19, {{16, 16, 0}}, 0},
        {"(;AE[aa:ss];B[dd])", 19, {}, 0},
    };
    for (const Case& c : cases) {
        const TGameRecord r = ReadOk(c.Text);
        EXPECT_EQ(r.Size, c.Size) << c.Text;
        EXPECT_EQ(r.Setup, c.Setup) << c.Text;
        EXPECT_EQ(int(r.FirstColour), int(c.First)) << c.Text;
    }
}

// Stones set up after the first move would show another position on a board that keeps
// set-up stones only before play: such a record is refused, as a file that is no record.
TEST(RecordReaderTest, SetupAfterTheFirstMoveIsRefused)
{
    for (const char* text : {
             "(;B[qd];AB[dd])",                         // added
             "(;GM[1]SZ[9];B[ee];W[cc];AB[gg];W[dd])",  // added between moves
             "(;B[pd];W[dp];AW[pp])",                   // White's added
             "(;AB[dd];W[pp];AE[dd];B[dp])",            // removed
             "(;B[];AB[aa:cc])",                        // a pass is a move
             "(;B[pd](;W[dd];AB[jj])(;W[pp]))",         // in the main line's variation
             "(;B[pd];W[dd]AW[qq])",                    // with a move in its node
         }) {
        const TRecordReadResult r = ReadGameRecord(text);
        EXPECT_FALSE(r.Ok) << text;
        EXPECT_EQ(r.Error, "stones are set up after the first move") << text;
    }
    // Nothing that sets up a point of the board, and set-up outside the main line.
    for (const char* text : {
             "(;B[pd];AB[];AW[zz]AE[tt])",
             "(;SZ[9];B[ee];AB[jj])",
             "(;B[pd](;W[dd])(;W[pp];AB[jj]))",
             "(;B[pd](RN[1]PT[2];B[pd];AB[jj];W[dd]C[c]);W[dd])",
         })
        EXPECT_TRUE(ReadGameRecord(text).Ok) << text;
}

}  // namespace

namespace {

// A record without CA: this client's code page 949, Hangul names whose bytes happen to be
// two-byte UTF-8 among them, against UTF-8 Latin names and comments.
TEST(RecordReaderTest, UndeclaredOwnHangulAndUtf8Latin)
{
    struct Case {
        const char* Name;
        std::string Text;
        const char* Black;
        const char* White;
        const char* Comment;  // the first note's text after "[n] "
    };
    const auto cp = [](const char* utf8) { return Utf8ToCp949(utf8); };
    const Case cases[] = {
        // This client's records, as it writes them.
        {"own name valid as UTF-8 too",
            "(\r\nTE[]\r\nPB[" + cp("홍창호") + "]\r\nPW[" + cp("창호") + "]\r\n;B[pd]C[" +
                cp("호") + "]\r\n)",
            "홍창호", "창호", "호"},
        {"own name with a blank",
            "(;PB[" + cp("홍 창호") + "]PW[Lee Changho];B[pd]C[" + cp("홍창호 vs Lee") + "])",
            "홍 창호", "Lee Changho", "홍창호 vs Lee"},
        {"own name with digits and punctuation",
            "(;PB[" + cp("홍창호(9") + "p)]PW[" + cp("호,창") + "];B[pd]C[3" + cp("호") + "!])",
            "홍창호(9p)", "호,창", "3호!"},
        {"own record with other Hangul",
            "(;PB[" + cp("홍창호") + "]PW[" + cp("이세돌") + "];B[pd]C[A" + cp("로 두면") + "])",
            "홍창호", "이세돌", "A로 두면"},
        // Other programs' UTF-8 without CA.
        {"accented Latin names", "(;PB[Müller]PW[José Ångström];B[pd]C[très bien])", "Müller",
            "José Ångström", "très bien"},
        {"a letter alone among accented words",
            "(;PB[Ñuñez]PW[x];B[pd]C[Partie à Paris, très bien])", "Ñuñez", "x",
            "Partie à Paris, très bien"},
        {"accented capitals first and last", "(;PB[Émile]PW[ANDRÉ];B[pd])", "Émile", "ANDRÉ",
            nullptr},
        {"Latin with Korean in UTF-8", "(;PB[Müller]PW[이창호];B[pd])", "Müller", "이창호",
            nullptr},
        {"Latin with an emoji", "(;PB[Zoë];B[pd]C[bien 😀])", "Zoë", "", "bien 😀"},
        {"Cyrillic", "(;PB[Дмитрий]PW[Öztürk];B[pd])", "Дмитрий", "Öztürk", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TGameRecord r = ReadOk(c.Text);
        EXPECT_EQ(r.Black, c.Black);
        EXPECT_EQ(r.White, c.White);
        if (c.Comment) {
            ASSERT_FALSE(r.Notes.empty());
            EXPECT_EQ(r.Notes[0].Text.substr(r.Notes[0].Text.find("] ") + 2), c.Comment);
        }
    }
}

}  // namespace

namespace {

// Komi and times in the window's units, as near as the dialect writes them.
TRecordSettings Settings(std::optional<uint8_t> komi, std::optional<uint32_t> mainTime = {},
    std::optional<uint8_t> seconds = {}, std::optional<uint8_t> count = {})
{
    return {komi, mainTime, seconds, count};
}

TEST(RecordReaderTest, KomiAndTimesTable)
{
    constexpr std::nullopt_t none = std::nullopt;
    const std::vector<std::pair<std::string, TRecordSettings>> cases = {
        // This client's own records.
        {"(\r\nTM[3600]\r\nLT[30]\r\nLC[3]\r\nHA[2]\r\nKO[0.5]\r\n;W[pc])",
            Settings(0, 3600, 30, 3)},
        {"(\r\nTM[0]\r\nLT[60]\r\nLC[3]\r\nKO[6.5]\r\n;B[pd])", Settings(6, 0, 60, 3)},
        {"(\r\nKO[255.5]\r\n;B[pd])", Settings(255)},
        // Standard komi: the whole points, the half point the dialect adds standing for
        // the nearest.
        {"(;KM[6.5])", Settings(6)},
        {"(;KM[7.5])", Settings(7)},
        {"(;KM[0.5])", Settings(0)},
        {"(;KM[ +5.5 ])", Settings(5)},
        {"(;KM[7.9])", Settings(7)},
        {"(;KM[6.50])", Settings(6)},
        // Whole-point komi is written half a point higher; nothing below 0.5 or beyond 255.5.
        {"(;KM[7])", Settings(7)},
        {"(;KM[0])", Settings(0)},
        {"(;KM[-0.5])", Settings(0)},
        {"(;KM[-6.5])", Settings(0)},
        {"(;KM[375])", Settings(255)},
        // What is no number says nothing; a move's KO (standard SGF, no value) keeps the komi.
        {"(;KM[six])", Settings(none)},
        {"(;KM[])", Settings(none)},
        {"(;KM[6,5])", Settings(none)},
        {"(;KM[6.5.5])", Settings(none)},
        {"(;KM[1e3])", Settings(none)},
        {"(;KM[-])", Settings(none)},
        {"(;KM[6.5];B[pd]KO[];W[dp])", Settings(6)},
        // Main time in whole seconds; byo-yomi bounded by its bytes, never wrapped.
        {"(;TM[1800.6])", Settings(none, 1801)},
        {"(;TM[-5])", Settings(none, 0)},
        {"(;TM[99999999999])", Settings(none, 4294967295u)},
        {"(;TM[1h])", Settings(none)},
        {"(;LT[300]LC[1000])", Settings(none, none, 255, 255)},
        {"(;LT[256]LC[-1])", Settings(none, none, 255, 0)},
        // Standard SGF's byo-yomi overtime, where LT and LC do not say it.
        {"(;TM[300]OT[5x30 byo-yomi])", Settings(none, 300, 30, 5)},
        {"(;OT[ 3 X 60 Byo-Yomi ])", Settings(none, none, 60, 3)},
        {"(;OT[5x300 byo-yomi])", Settings(none, none, 255, 5)},
        {"(;LT[20]OT[5x30 byo-yomi])", Settings(none, none, 20, 5)},
        {"(;OT[5x30 byo-yomi]LC[2])", Settings(none, none, 30, 2)},
        {"(;OT[25/600 Canadian])", Settings(none)},
        {"(;OT[5x30])", Settings(none)},
        {"(;B[pd])", Settings(none)},
    };
    for (const auto& [text, settings] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ReadOk(text).Settings, settings);
    }
}

// Names, titles, dates and the like are simple texts: one line, whatever the record holds.
TEST(RecordReaderTest, SimpleTextsReadLineBreaksAsBlanks)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Line one\nline two", "Line one line two"},
        {"Kim\r\nMinsu", "Kim Minsu"},
        {"Kim\n\rMinsu", "Kim Minsu"},
        {"Kim\rMinsu", "Kim Minsu"},
        {"two\n\nbreaks", "two  breaks"},
        {"tab\there", "tab here"},
        {"soft\\\r\nbreak", "softbreak"},
        {"ends\r\n", "ends "},
    };
    for (const auto& [value, line] : cases) {
        SCOPED_TRACE(value);
        const TGameRecord r = ReadOk("(;GN[" + value + "]PB[" + value + "]PW[" + value + "]DT[" +
            value + "]PC[" + value + "]RE[" + value + "];B[pd]C[" + value + "])");
        EXPECT_EQ(r.Title, line);
        EXPECT_EQ(r.Black, line);
        EXPECT_EQ(r.White, line);
        EXPECT_EQ(r.Date, line);
        EXPECT_EQ(r.Place, line);
        EXPECT_EQ(r.Result, line);
    }
    // A comment keeps its lines.
    EXPECT_EQ(ReadOk("(;B[pd]C[Kim\r\nMinsu])").Notes.at(0).Text, "[1] Kim\r\nMinsu");
}

// A record read whole warns of nothing; one cut short, or beyond the capacities, says
// what it does not show in the numbers the view shows: at most 500 moves, and the notes
// of those moves only.
TEST(RecordReaderTest, WarningsTable)
{
    auto moves = [](int n) {
        std::string text = "(";
        for (int i = 0; i < n; ++i) text += i % 2 ? ";W[]" : ";B[]";
        return text;
    };
    // The same moves after a first one, to follow its notes.
    auto more = [&moves](int n) { return moves(n).substr(std::string("(;B[]").size()); };
    auto comments = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += "C[n]";
        return text;
    };
    const std::string long_ = moves(kRecordMaxMoves + 3);
    auto cut = [](const std::string& moves) {
        return "the file ends inside the game: it opens with the " + moves + " before the cut";
    };
    const std::string noMoves =
        "the file ends inside the game before its first move: it opens with no moves";
    const std::string beyond = "only the first 500 moves are shown; ";
    const std::string notes = "only the first 2000 comments and diagrams are shown; ";
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"(;B[pd];W[dp])", {}},
        {"(;B[pd];W[dp])\r\n", {}},
        {"(;B[pd])(;B[dd];W[", {}},  // the second game of a collection is not read
        {"(;B[pd];W[dp];B[pp", {cut("2 moves")}},
        {"(;B[pd];W[dp]", {cut("2 moves")}},
        {"(;B[aa];GM[1]B", {cut("1 move")}},
        {"(;B[pd](RN[1]PT[2];B[pd];W[dd]", {cut("1 move")}},
        {"(;B[pd](;W[dd])(;W[pp]", {cut("2 moves")}},
        // Cut before any move: inside the root, or in a node after it.
        {"(;GM[1]FF[4]PB[Kim", {noMoves}},
        {"(;GM[1]AB[dd];C[setup]", {noMoves}},
        {moves(kRecordMaxMoves) + ")", {}},
        {moves(kRecordMaxMoves + 1) + ")", {beyond + "1 more is not"}},
        {long_ + ")", {beyond + "3 more are not"}},
        // The cut and the board's capacity together: the moves shown, of those read.
        {long_, {cut("first 500 of the 503 moves"), beyond + "3 more are not"}},
        {moves(kRecordMaxMoves) + ";B[]C[x]",
            {cut("first 500 of the 501 moves"),
                beyond + "1 more is not, nor the 1 comment or diagram on them"}},
        {moves(1) + comments(kRecordMaxNotes + 2) + ")", {notes + "2 more are not"}},
        {moves(1) + comments(kRecordMaxNotes + 1) + ")", {notes + "1 more is not"}},
        // Notes of moves beyond the board's are not shown, kept or not, and are not among
        // those of the moves shown that the slot could not keep.
        {long_ + "C[a]C[b](RN[1]PT[2];B[aa]))",
            {beyond + "3 more are not, nor the 3 comments and diagrams on them"}},
        {moves(kRecordMaxMoves) + comments(kRecordMaxNotes - 1) + ";B[]C[a]C[b])",
            {beyond + "1 more is not, nor the 2 comments and diagrams on them"}},
        {moves(1) + comments(kRecordMaxNotes + 1) + more(kRecordMaxMoves + 3) + "C[x])",
            {beyond + "3 more are not, nor the 1 comment or diagram on them",
                notes + "1 more is not"}},
        // A comment belongs to its node's move wherever it stands in the node.
        {moves(1) + comments(kRecordMaxNotes) + more(kRecordMaxMoves) + ";C[x]B[])",
            {beyond + "1 more is not, nor the 1 comment or diagram on them"}},
    };
    for (const auto& [text, warnings] : cases) {
        SCOPED_TRACE(
            text.size() > 60 ? text.substr(0, 30) + "..." + text.substr(text.size() - 30) : text);
        const TRecordReadResult r = ReadGameRecord(text);
        ASSERT_TRUE(r.Ok) << r.Error;
        EXPECT_EQ(r.Warnings, warnings);
    }
}

}  // namespace
