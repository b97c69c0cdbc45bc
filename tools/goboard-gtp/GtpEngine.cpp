/*
 * Runs the Go Text Protocol over a TGoBoard: commands and position listeners register into tables
 * kept in function-local statics, and Execute splits a line, takes an optional numeric id, calls
 * the named command and frames its reply. Every path that may alter the board first draws a fresh
 * position serial, so anything derived and keyed on the old serial goes stale. PlayFor swaps the
 * turn when the given colour is not to move and records the swap so UndoMove can restore it, then
 * tells each listener the serial from before the move.
 */
#include "tools/goboard-gtp/GtpEngine.h"

#include <array>
#include <cctype>
#include <istream>
#include <ostream>

namespace {

// The 19-line start state the engine's board is built from; InitBoardState runs again on every
// call, over the same static object.
const TGoBoardState& EmptyState19()
{
    static TGoBoardState state;
    InitBoardState(19, state);
    return state;
}

std::string Lower(std::string s)
{
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

}  // namespace

std::map<std::string, TGtpCommand>& GtpCommands()
{
    // A function-local static is built on first use, so GTP_COMMAND registrations running during
    // other files' static initialization find the table constructed whatever the order of files.
    static std::map<std::string, TGtpCommand> table;
    return table;
}

bool RegisterGtpCommand(const std::string& name, TGtpCommand command)
{
    return GtpCommands().emplace(name, std::move(command)).second;
}

namespace {

std::vector<TGtpPositionListener>& PositionListeners()
{
    static std::vector<TGtpPositionListener> listeners;
    return listeners;
}

}  // namespace

bool RegisterGtpPositionListener(TGtpPositionListener listener)
{
    PositionListeners().push_back(listener);
    return true;
}

TGtpEngine::TGtpEngine() : FBoard(GoModeNormal, EmptyState19(), TBoardNumbering{})
{
    PositionChanged();
}

void TGtpEngine::PositionChanged()
{
    // One counter for all engines, pre-incremented, so serials are unique across engines and start
    // at 1; 0 is never a serial, which lets a holder such as the ladder reader use 0 for no
    // position.
    static uint64_t last = 0;
    FPositionSerial = ++last;
}

TGoBoard& TGtpEngine::Board()
{
    PositionChanged();
    return FBoard;
}

void TGtpEngine::Reset(int32_t size)
{
    PositionChanged();
    FBoard.NewGame(size);
    FSwapped.clear();
    for (const TGtpPositionListener& listener : PositionListeners()) {
        listener.Cleared(*this);
    }
}

bool TGtpEngine::PlayFor(uint8_t colour, int32_t x, int32_t y)
{
    // Listeners receive the serial from before the move: one whose copy matches it can apply just
    // this move, while one holding another serial knows it missed a change.
    const uint64_t before = FPositionSerial;
    PositionChanged();
    const bool swap = !FBoard.IsToMove(colour);
    if (swap) {
        FBoard.SwapTurn();
    }
    const int32_t count = FBoard.MoveCount();
    if (x == 0 && y == 0) {
        FBoard.Pass();
    } else {
        FBoard.PlayMove(x, y);
    }
    // The board took the move only if its move count grew; a refused move undoes the swap so the
    // turn stays as found, and listeners hear nothing.
    if (FBoard.MoveCount() == count) {
        if (swap) {
            FBoard.SwapTurn();
        }
        return false;
    }
    FSwapped.push_back(swap);
    for (const TGtpPositionListener& listener : PositionListeners()) {
        listener.Played(*this, before, colour, x, y);
    }
    return true;
}

bool TGtpEngine::IsLegalFor(uint8_t colour, int32_t x, int32_t y)
{
    const bool swap = !FBoard.IsToMove(colour);
    if (swap) {
        FBoard.SwapTurn();
    }
    const bool legal = FBoard.IsLegal(x, y);
    if (swap) {
        FBoard.SwapTurn();
    }
    return legal;
}

bool TGtpEngine::UndoMove()
{
    PositionChanged();
    // The serial changes even when nothing is undone, and listeners are not told of an undo: the
    // new serial alone marks their copies as stale.
    if (FSwapped.empty() || !FBoard.Undo()) {
        return false;
    }
    if (FSwapped.back()) {
        FBoard.SwapTurn();
    }
    FSwapped.pop_back();
    return true;
}

bool TGtpEngine::ParseColour(const std::string& text, uint8_t& colour)
{
    const std::string t = Lower(text);
    if (t == "b" || t == "black") {
        colour = GoBlack;
        return true;
    }
    if (t == "w" || t == "white") {
        colour = GoWhite;
        return true;
    }
    return false;
}

bool TGtpEngine::ParseVertex(const std::string& text, int32_t& x, int32_t& y) const
{
    // Read in place, without a lowered copy: every play and reader query passes here.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const size_t n = text.size();
    if (n == 4 && lower(text[0]) == 'p' && lower(text[1]) == 'a' && lower(text[2]) == 's' &&
        lower(text[3]) == 's') {
        x = y = 0;
        return true;
    }
    // A text other than two or three characters gets letter 0 and fails the test below.
    const char letter = n >= 2 && n <= 3 ? lower(text[0]) : 0;
    if (letter < 'a' || letter > 'z' || letter == 'i') {
        return false;
    }
    int32_t col = letter - 'a' + 1;
    if (letter > 'i') {
        --col;
    }
    int32_t row = 0;
    for (size_t i = 1; i < n; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        row = row * 10 + (text[i] - '0');
    }
    const int32_t size = FBoard.BoardSize();
    if (col < 1 || col > size || row < 1 || row > size) {
        return false;
    }
    x = col;
    y = size - row + 1;
    return true;
}

std::string TGtpEngine::FormatVertex(int32_t x, int32_t y) const
{
    if (x == 0 && y == 0) {
        return "PASS";
    }
    char letter = static_cast<char>('A' + x - 1);
    if (letter >= 'I') {
        ++letter;
    }
    return std::string(1, letter) + std::to_string(FBoard.BoardSize() - y + 1);
}

std::string TGtpEngine::Execute(const std::string& rawLine)
{
    // Control characters other than tab and line feed are dropped, tabs separate words as
    // spaces do and everything after '#' is a comment. Split by hand: a command costs
    // about as much as the cheapest queries, so stream parsing would dominate them.
    std::vector<std::string> parts;
    parts.reserve(4);
    static const auto kWordChar = [] {
        std::array<bool, 256> table{};
        // Word bytes are 33 to 255 except DEL and '#': bytes above 127, as in UTF-8 text, stay in
        // words, while spaces, tabs and other controls do not.
        for (int c = 33; c < 256; ++c) {
            table[c] = c != 127 && c != '#';
        }
        return table;
    }();
    auto wordChar = [](char c) { return kWordChar[static_cast<unsigned char>(c)]; };
    bool inWord = false;
    const size_t n = rawLine.size();
    for (size_t i = 0; i < n;) {
        const char c = rawLine[i];
        if (c == '#') {
            break;
        }
        if (!wordChar(c)) {
            // A control other than space or tab is skipped without ending the word, so its two
            // sides join; a carriage return at the line's end is dropped this way.
            inWord = inWord && c != '\t' && c != ' ';
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < n && wordChar(rawLine[end])) {
            ++end;
        }
        if (!inWord) {
            parts.emplace_back();
            inWord = true;
        }
        parts.back().append(rawLine, i, end - i);
        i = end;
    }
    if (parts.empty()) {
        return {};
    }
    std::string id;
    size_t first = 0;
    if (std::isdigit(static_cast<unsigned char>(parts[0][0]))) {
        id = parts[0];
        first = 1;
    }
    TGtpReply reply;
    if (first >= parts.size()) {
        reply = TGtpReply::Failure("missing command");
    } else {
        const auto found = GtpCommands().find(parts[first]);
        if (found == GtpCommands().end()) {
            reply = TGtpReply::Failure("unknown command");
        } else {
            parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(first) + 1);
            reply = found->second(*this, parts);
        }
    }
    // The id follows the status mark directly, e.g. id 7 with empty reply text gives "=7"; the
    // extra line feed ends the response with the blank line GTP requires.
    std::string out = (reply.Ok ? "=" : "?") + id;
    if (!reply.Text.empty()) {
        out += ' ';
        out += reply.Text;
    }
    out += "\n\n";
    return out;
}

void TGtpEngine::Run(std::istream& in, std::ostream& out)
{
    // FQuit is checked before each read, so the response of the command that asked to quit is
    // still written; each response is flushed so a peer on a pipe sees it at once.
    for (std::string line; !FQuit && std::getline(in, line);) {
        const std::string response = Execute(line);
        if (!response.empty()) {
            out << response << std::flush;
        }
    }
}
