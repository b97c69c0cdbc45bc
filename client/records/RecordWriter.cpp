#include "client/records/RecordWriter.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "board/GoBoard.h"
#include "board/Handicap.h"
#include "board/MoveCodes.h"
#include "client/records/RecordPlay.h"
#include "platform/core/StrUtils.h"
#include "platform/core/TextCodec.h"
#include "platform/sys/AtomicFile.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kDiagramSeparator = "\\!";
constexpr int32_t kDiagramBoardSize = 19;  // diagrams are drawn on 19 lines
constexpr std::string_view kUtf8Charset = "CA[UTF-8]\r\n";
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Code page 949 holds every character and the file reads back as code page 949 without
// a CA: the file is written as this client always wrote it. Else it is UTF-8.
bool WritesAsCp949(std::string_view utf8)
{
    const std::string cp949 = Utf8ToCp949(utf8);
    return Cp949ToUtf8(cp949) == utf8 && UndeclaredTextIsCp949(cp949);
}

// "]" and "\" would end or bend a value; escaped, every text reads back as written.
std::string EscapeValue(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ']' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// A comment note's line without its speaker prefix "[...] "; a text that does not
// start with one is written whole.
std::string_view CommentBody(std::string_view text)
{
    if (!text.starts_with('[')) return text;
    const size_t end = text.find("] ");
    return end == std::string_view::npos ? text : text.substr(end + 2);
}

// A diagram letter as an SGF letter: "A" (0, a pass) is "`", "B" (1) is "a", up to "T".
bool DiagramLetterToSgf(char c, char& sgf)
{
    const int32_t v = LetterToCoord(std::string_view(&c, 1));
    if (v < 0 || v > kDiagramBoardSize) return false;
    sgf = CoordToSgfLetter(v);
    return true;
}

// The position before the first move: the stones set up (handicap stones or a record's
// root) and the side to move.
struct TOpening {
    TStoneGrid Stones{};
    uint8_t SideToMove = GoBlack;
};

TOpening OpeningOf(const TGoBoard& board)
{
    auto state = std::make_unique<TGoBoardState>();  // too large for the stack
    board.SaveState(*state);
    auto copy = std::make_unique<TGoBoard>(board.Mode(), *state, board.GetNumbering());
    while (copy->MoveCount() > 0 && copy->Undo()) { }
    return {copy->Stones(), copy->SideToMove()};
}

// HA alone reads back as these stones: nothing else needs writing.
bool IsHandicapOpening(const TOpening& opening, const TGoBoard& board)
{
    TStoneGrid expected{};
    for (const TBoardPoint& p :
        HandicapPoints(board.BoardSize(), board.HandicapCount(), kRecordHandicapVariant))
        expected[size_t(p.Y)][size_t(p.X)] = GoBlack;
    return opening.Stones == expected;
}

std::string PlayerProperty(uint8_t side)
{
    std::string out = side == GoBlack ? "PL[B]" : "PL[W]";
    out += kCrLf;
    return out;
}

// AB, AW and PL for a position set up other than by HA. HA alone implies its side to
// move: PL only where the side is another and no move names it.
std::string SetupProperties(const TGoBoard& board)
{
    const TOpening opening = OpeningOf(board);
    if (IsHandicapOpening(opening, board)) {
        const uint8_t implied =
            ImpliedFirstColour(false, false, board.HandicapCount()) == 0 ? GoBlack : GoWhite;
        if (board.GetLineEnd() > 0 || opening.SideToMove == implied) return {};
        return PlayerProperty(opening.SideToMove);
    }
    std::string out;
    for (const uint8_t colour : {GoBlack, GoWhite}) {
        std::string points;
        for (int32_t y = 1; y <= board.BoardSize(); ++y) {
            for (int32_t x = 1; x <= board.BoardSize(); ++x) {
                if (opening.Stones[size_t(y)][size_t(x)] != colour) continue;
                points += '[';
                points += CoordToSgfLetter(x);
                points += CoordToSgfLetter(y);
                points += ']';
            }
        }
        if (points.empty()) continue;
        out += colour == GoBlack ? "AB" : "AW";
        out += points;
        out += kCrLf;
    }
    return out + PlayerProperty(opening.SideToMove);
}

bool IsStoneColour(uint8_t c) { return c == GoBlack || c == GoWhite; }

// The side to move after move n (from 0) of the board's line: moves alternate, so it is
// the side of move n + 1 and not the side of move n.
uint8_t SideAfterMove(const TGoBoard& board, int32_t n)
{
    if (board.MoveCount() == n) return board.SideToMove();
    const TMoveRecord& last = board.MoveRecord(n);
    if (n >= 1 && IsStoneColour(last.Colour)) return OtherColor(last.Colour);
    const TMoveRecord& next = board.MoveRecord(n + 1);
    if (next.X >= 0 && IsStoneColour(next.Colour)) return next.Colour;
    // No colour stored (a state made by hand): by the number, White first in a handicap game.
    return ((n + 1) % 2 != 0) == (board.HandicapCount() < 2) ? GoBlack : GoWhite;
}

// The board's moves up to its line end, whatever move is shown.
std::string MovesToLineEnd(const TGoBoard& board)
{
    if (board.MoveCount() >= board.GetLineEnd()) return board.MovesToText();
    auto state = std::make_unique<TGoBoardState>();  // too large for the stack
    board.SaveState(*state);
    auto copy = std::make_unique<TGoBoard>(board.Mode(), *state, board.GetNumbering());
    copy->SetLineEnd(board.GetLineEnd());
    while (copy->MoveCount() < board.GetLineEnd() && copy->Redo()) { }
    return copy->MovesToText();
}

void AppendNotesOfMove(
    std::string& out, const TGoBoard& board, const std::vector<TRecordNote>& notes, int32_t move)
{
    int32_t k = 0;
    for (const TRecordNote& note : notes) {
        if (note.MoveNumber != move) continue;
        if (note.Type == RecordNoteComment) {
            out += "C[" + EscapeValue(CommentBody(note.Text)) + "]";
        } else {
            ++k;
            out +=
                "(RN[" + std::to_string(move) + "번 착수의 " + std::to_string(k) + "번째 참고도]";
            out += RefDiagramToSGF(note.Text, board) + ")";
        }
        out += kCrLf;
    }
}

}  // namespace

std::string RefDiagramToSGF(std::string_view code, const TGoBoard& board)
{
    if (code.size() <= 3) return {};
    // The variation follows the main line written before it: a start beyond the line
    // end would leave the reader short of moves and lose the variation.
    const int32_t lineEnd = board.GetLineEnd();
    const int32_t start = std::clamp(DecodeNum2(code.substr(0, 2)), 1, lineEnd + 1);
    const size_t sep1 = code.find(kDiagramSeparator, 4);
    const std::string_view moves = code.substr(4, sep1 == std::string_view::npos ? sep1 : sep1 - 4);
    const int32_t count = std::clamp(DecodeNum2(code.substr(2, 2)), 0, int32_t(moves.size() / 2));

    std::string out = "PT[" + std::to_string(start) + "]" + board.MovesToSGF(1, start - 1);
    // The variation goes on from the main line's position before its start.
    uint8_t side = SideAfterMove(board, start - 1);
    for (int32_t j = 0; j < count; ++j) {
        char x, y;
        if (!DiagramLetterToSgf(moves[size_t(2 * j)], x) ||
            !DiagramLetterToSgf(moves[size_t(2 * j + 1)], y))
            continue;
        if ((x == '`') != (y == '`')) continue;  // half a pass is no point
        out += side == GoBlack ? ";B[" : ";W[";
        side = OtherColor(side);
        out += x;
        out += y;
        out += ']';
    }
    if (sep1 == std::string_view::npos) return out;
    const std::string_view rest = code.substr(sep1 + 2);
    if (rest.size() < 2) return out;
    const size_t sep2 = rest.find(kDiagramSeparator);
    std::string_view labels, comment;
    int32_t labelCount = 0;
    if (sep2 != 0) {
        labelCount = DecodeNum2(rest.substr(0, 2));
        labels = rest.substr(2, sep2 == std::string_view::npos ? std::string_view::npos : sep2 - 2);
    }
    if (sep2 != std::string_view::npos) comment = rest.substr(sep2 + 2);
    labelCount = std::clamp(labelCount, 0, int32_t(labels.size() / 4));
    for (int32_t l = 0; l < labelCount; ++l) {
        const std::string_view label = labels.substr(size_t(4 * l), 4);
        char x, y;
        const int32_t mark = DecodeNum2(label.substr(2, 2));
        // Only the letters A to Z have a letter in the label property.
        if (!DiagramLetterToSgf(label[0], x) || !DiagramLetterToSgf(label[1], y) || x == '`' ||
            y == '`' || mark < 600 || mark > 625)
            continue;
        out += ";L[";
        out += x;
        out += y;
        out += ':';
        out += char(mark - 503);
        out += ']';
    }
    out += "C[" + EscapeValue(comment) + "]";
    return out;
}

std::string GameRecordToTxt(const TGoBoard& board, const TRecordGameInfo& info,
    const std::vector<TRecordNote>& notes, const std::string& date)
{
    std::string out;
    auto line = [&out](std::string_view text) {
        out += "GI";
        out += OneLine(text);
        out += kCrLf;
    };
    line(info.Title);
    line(info.Black);
    line(info.White);
    line(info.Commentator);
    line(info.Caster);
    line(info.Date.value_or(date));
    line(std::to_string(board.BoardSize()));
    line(std::to_string(board.HandicapCount()));
    line(std::to_string(info.OpenByte30));
    line(std::to_string(info.Komi));
    line(std::to_string(board.GetLineEnd()));
    out += MovesToLineEnd(board);
    line(std::to_string(notes.size()));
    for (const TRecordNote& note : notes) {
        out += EncodeNum2(note.MoveNumber);
        out += note.Type == RecordNoteComment ? 'B' : 'C';
        out += note.Text;
        out += "[EndTxt]";
        out += kCrLf;
    }
    // The Txt record has no property to name its charset: UTF-8 is marked the plain
    // text way.
    if (!WritesAsCp949(out)) out.insert(0, kUtf8ByteOrderMark);
    return out;
}

std::string GameRecordToSGF(const TGoBoard& board, const TRecordGameInfo& info,
    const std::vector<TRecordNote>& notes, const std::string& date)
{
    std::string out = "(";
    out += kCrLf;
    auto property = [&out](std::string_view name, std::string_view value) {
        out += name;
        out += '[';
        out += EscapeValue(value);
        out += ']';
        out += kCrLf;
    };
    // The game information is one line each, as in the Txt record.
    property("TE", OneLine(info.Title));
    property("PB", OneLine(info.Black));
    property("PW", OneLine(info.White));
    property("TM", std::to_string(info.BaseTime));
    property("LT", std::to_string(info.ByoyomiSeconds));
    property("LC", std::to_string(info.ByoyomiCount));
    property("HA", std::to_string(board.HandicapCount()));
    property("KO", std::to_string(info.Komi) + ".5");
    property("RD", OneLine(info.Date.value_or(date)));
    // Live games are on 19 lines and written as always; another size must be said.
    if (board.BoardSize() != 19) property("SZ", std::to_string(board.BoardSize()));
    out += SetupProperties(board);
    // Notes kept before the first move belong to the root node.
    AppendNotesOfMove(out, board, notes, 0);
    for (int32_t i = 1; i <= board.GetLineEnd(); ++i) {
        out += board.MovesToSGF(i, i);
        AppendNotesOfMove(out, board, notes, i);
    }
    out += ")";
    out += kCrLf;
    if (!WritesAsCp949(out)) out.insert(1 + kCrLf.size(), kUtf8Charset);
    return out;
}

std::string RecordFileBytes(std::string_view utf8)
{
    return WritesAsCp949(utf8) ? Utf8ToCp949(utf8) : std::string(utf8);
}

std::string RecordFileStem(const std::string& date, int32_t ownKind, int32_t slot)
{
    std::string stem;
    for (char c : date)
        if (c != '-') stem += c;
    return stem + "_" + std::to_string(ownKind * 10 + slot + 1);
}

namespace {

bool WriteWithRetries(
    const std::string& path, const std::string& bytes, int32_t attempts, std::string& error)
{
    for (int32_t i = 0; i < std::max(attempts, 1); ++i) {
        if (WriteFileAtomically(path, bytes, &error, 0644)) return true;
    }
    return false;
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    return (std::filesystem::path(folder.empty() ? "." : folder) / name).string();
}

}  // namespace

TSaveRecordResult SaveGameRecordFiles(const TGoBoard& board, const TRecordGameInfo& info,
    const std::vector<TRecordNote>& notes, const TSaveRecordOptions& options)
{
    TSaveRecordResult result;
    const std::string stem = RecordFileStem(options.Date, options.OwnKind, options.Slot);
    result.TxtPath = JoinPath(options.LiveFolder, stem + ".Txt");
    result.SgfPath = JoinPath(options.SgfFolder, stem + ".SGF");
    std::string error;
    if (!WriteWithRetries(result.TxtPath,
            RecordFileBytes(GameRecordToTxt(board, info, notes, options.Date)), options.Attempts,
            error)) {
        result.Error = error;
        return result;
    }
    if (!WriteWithRetries(result.SgfPath,
            RecordFileBytes(GameRecordToSGF(board, info, notes, options.Date)), options.Attempts,
            error)) {
        result.Error = error;
        return result;
    }
    result.Ok = true;
    return result;
}
