// The standard board commands of the Go Text Protocol, plus moves_sgf and moves_txt.
#include <fstream>
#include <sstream>

#include "board/Handicap.h"
#include "tools/goboard-gtp/GtpEngine.h"
#include "tools/goboard-gtp/SgfMainLine.h"

namespace {

// Parses argument `i` as a whole decimal number between -1000000 and 1000000. It gives false,
// leaving `out` unchanged, when the argument is missing, out of that range, has trailing
// characters ("12x" uses 2 of 3 characters), or makes std::stol throw because it has no digits or
// overflows a long.
bool ArgInt(const TGtpArgs& args, size_t i, int32_t& out)
{
    if (i >= args.size()) {
        return false;
    }
    try {
        size_t used = 0;
        const long v = std::stol(args[i], &used);
        if (used != args[i].size() || v < -1000000 || v > 1000000) {
            return false;
        }
        out = static_cast<int32_t>(v);
        return true;
    } catch (...) {
        return false;
    }
}

// Lists each point holding a stone of `colour`, going row by row from y = 1 and then across x,
// joined by single blanks; the result is empty when there is none. fixed_handicap also uses that
// emptiness to test for a bare board.
std::string JoinVertices(const TGtpEngine& engine, uint8_t colour)
{
    std::string s;
    const TGoBoard& b = engine.Board();
    for (int32_t y = 1; y <= b.BoardSize(); ++y) {
        for (int32_t x = 1; x <= b.BoardSize(); ++x) {
            if (b.Stone(x, y) == colour) {
                if (!s.empty()) {
                    s += ' ';
                }
                s += engine.FormatVertex(x, y);
            }
        }
    }
    return s;
}

}  // namespace

GTP_COMMAND("protocol_version") { return TGtpReply::Success("2"); }
GTP_COMMAND("name") { return TGtpReply::Success("goboard-gtp"); }
GTP_COMMAND("version") { return TGtpReply::Success("1"); }

GTP_COMMAND("quit")
{
    engine.RequestQuit();
    return TGtpReply::Success();
}

GTP_COMMAND("known_command")
{
    if (args.size() != 1) {
        return TGtpReply::Failure("syntax error");
    }
    // A name is known exactly when the GtpCommands registry holds it; zero or several arguments
    // are a syntax error.
    return TGtpReply::Success(GtpCommands().count(args[0]) ? "true" : "false");
}

GTP_COMMAND("list_commands")
{
    std::string s;
    // Names come in the registry's iteration order, one per line, with no line feed after the
    // last.
    for (const auto& [name, command] : GtpCommands()) {
        if (!s.empty()) {
            s += '\n';
        }
        s += name;
    }
    return TGtpReply::Success(s);
}

GTP_COMMAND("boardsize")
{
    int32_t size = 0;
    if (!ArgInt(args, 0, size)) {
        return TGtpReply::Failure("syntax error");
    }
    // A number that parses but lies outside 1..GoMaxSize, such as "0", is refused as an
    // unacceptable size rather than as a syntax error.
    if (size < 1 || size > GoMaxSize) {
        return TGtpReply::Failure("unacceptable size");
    }
    engine.Reset(size);
    return TGtpReply::Success();
}

GTP_COMMAND("clear_board")
{
    engine.Reset(engine.BoardSize());
    return TGtpReply::Success();
}

GTP_COMMAND("komi")
{
    try {
        // With no argument komi becomes 0; only an argument std::stod cannot read fails.
        engine.Komi = args.empty() ? 0.0 : std::stod(args[0]);
    } catch (...) {
        return TGtpReply::Failure("syntax error");
    }
    return TGtpReply::Success();
}

GTP_COMMAND("play")
{
    uint8_t colour = 0;
    int32_t x = 0, y = 0;
    // Missing arguments, a bad colour and a bad vertex all give the same failure; arguments after
    // the vertex are ignored.
    if (args.size() < 2 || !TGtpEngine::ParseColour(args[0], colour) ||
        !engine.ParseVertex(args[1], x, y)) {
        return TGtpReply::Failure("invalid color or coordinate");
    }
    if (!engine.PlayFor(colour, x, y)) {
        return TGtpReply::Failure("illegal move");
    }
    return TGtpReply::Success();
}

GTP_COMMAND("undo")
{
    if (!engine.UndoMove()) {
        return TGtpReply::Failure("cannot undo");
    }
    return TGtpReply::Success();
}

GTP_COMMAND("is_legal")
{
    uint8_t colour = 0;
    int32_t x = 0, y = 0;
    if (args.size() < 2 || !TGtpEngine::ParseColour(args[0], colour) ||
        !engine.ParseVertex(args[1], x, y)) {
        return TGtpReply::Failure("invalid color or coordinate");
    }
    // A vertex that parses to 0,0 is answered 1 without asking IsLegalFor; every other vertex is
    // left to the engine.
    const bool legal = (x == 0 && y == 0) || engine.IsLegalFor(colour, x, y);
    return TGtpReply::Success(legal ? "1" : "0");
}

// Every point where `colour` may play now, in the order list_stones uses.
GTP_COMMAND("all_legal")
{
    uint8_t colour = 0;
    if (args.empty() || !TGtpEngine::ParseColour(args[0], colour)) {
        return TGtpReply::Failure("invalid color");
    }
    std::string s;
    const int32_t size = engine.BoardSize();
    for (int32_t y = 1; y <= size; ++y) {
        for (int32_t x = 1; x <= size; ++x) {
            if (engine.IsLegalFor(colour, x, y)) {
                if (!s.empty()) {
                    s += ' ';
                }
                s += engine.FormatVertex(x, y);
            }
        }
    }
    return TGtpReply::Success(s);
}

// The variant of the third handicap stone for the next fixed_handicap: nonzero lower
// right, 0 upper left. Given after clear_board, which restores the default 1.
GTP_COMMAND("handicap_variant")
{
    int32_t v = 0;
    // The variant must fit the uint8_t it is stored in, so 256 or a negative value is a syntax
    // error.
    if (!ArgInt(args, 0, v) || v < 0 || v > 255) {
        return TGtpReply::Failure("syntax error");
    }
    engine.Board().SetHandicap(0, static_cast<uint8_t>(v));  // a count below 2 places nothing
    return TGtpReply::Success();
}

GTP_COMMAND("fixed_handicap")
{
    int32_t count = 0;
    if (!ArgInt(args, 0, count)) {
        return TGtpReply::Failure("syntax error");
    }
    TGoBoard& b = engine.Board();
    // The board counts as empty only with no moves played and no stone of either colour, so setup
    // stones left by loadsgf also refuse a handicap.
    if (b.MoveCount() != 0 || !JoinVertices(engine, GoBlack).empty() ||
        !JoinVertices(engine, GoWhite).empty()) {
        return TGtpReply::Failure("board not empty");
    }
    // An empty point list for this size, count and variant is refused before the board is touched.
    // The count is only set once the points are known to be valid, and the reply lists them in
    // HandicapPoints' order.
    const std::vector<TBoardPoint> pts = HandicapPoints(b.BoardSize(), count, b.HandicapVariant());
    if (pts.empty()) {
        return TGtpReply::Failure("invalid handicap");
    }
    b.SetHandicap(count);
    std::string s;
    for (const TBoardPoint& p : pts) {
        if (!s.empty()) {
            s += ' ';
        }
        s += engine.FormatVertex(p.X, p.Y);
    }
    return TGtpReply::Success(s);
}

GTP_COMMAND("list_stones")
{
    uint8_t colour = 0;
    if (args.empty() || !TGtpEngine::ParseColour(args[0], colour)) {
        return TGtpReply::Failure("invalid color");
    }
    return TGtpReply::Success(JoinVertices(engine, colour));
}

// Stones captured by the colour.
GTP_COMMAND("captures")
{
    uint8_t colour = 0;
    if (args.empty() || !TGtpEngine::ParseColour(args[0], colour)) {
        return TGtpReply::Failure("invalid color");
    }
    const TGoBoard& b = engine.Board();
    // Black gets BlackPrisoners; any other parsed colour gets WhitePrisoners.
    return TGtpReply::Success(
        std::to_string(colour == GoBlack ? b.BlackPrisoners() : b.WhitePrisoners()));
}

GTP_COMMAND("showboard")
{
    const TGoBoard& b = engine.Board();
    const int32_t size = b.BoardSize();
    // Column letters skip I: column 9 is 'A' + 8 = 'I', which is bumped to 'J', so column 19 reads
    // 'T'. The two leading blanks line the letters up past the row numbers.
    std::string letters = "  ";
    for (int32_t x = 1; x <= size; ++x) {
        char l = static_cast<char>('A' + x - 1);
        if (l >= 'I') {
            ++l;
        }
        letters += ' ';
        letters += l;
    }
    std::ostringstream out;
    out << '\n' << letters << '\n';
    for (int32_t y = 1; y <= size; ++y) {
        // Row y = 1 is printed first and labelled with the board size, so on 19×19 the top line is
        // row 19 and the last is row 1.
        const int32_t row = size - y + 1;
        out << (row < 10 ? " " : "") << row;
        for (int32_t x = 1; x <= size; ++x) {
            const uint8_t s = b.Stone(x, y);
            out << ' ' << (s == GoBlack ? 'X' : s == GoWhite ? 'O' : '.');
        }
        out << ' ' << (row < 10 ? " " : "") << row;
        // The capture counts ride on the first two rows, White's on the top one.
        if (y == 1) {
            out << "    WHITE (O) has captured " << b.WhitePrisoners() << " stones";
        } else if (y == 2) {
            out << "    BLACK (X) has captured " << b.BlackPrisoners() << " stones";
        }
        out << '\n';
    }
    out << letters;
    return TGtpReply::Success(out.str());
}

// loadsgf file [move]: the main line up to (not including) move number `move`.
GTP_COMMAND("loadsgf")
{
    if (args.empty()) {
        return TGtpReply::Failure("syntax error");
    }
    int32_t stopAt = 0;
    // A missing or zero move number plays the whole main line; a second argument that is not a
    // number is a syntax error.
    if (args.size() > 1 && !ArgInt(args, 1, stopAt)) {
        return TGtpReply::Failure("syntax error");
    }
    std::ifstream file(args[0], std::ios::binary);
    if (!file) {
        return TGtpReply::Failure("cannot open or parse '" + args[0] + "'");
    }
    std::stringstream buf;
    buf << file.rdbuf();
    TSgfGame game;
    std::string error;
    if (!ReadSgfMainLine(buf.str(), game, error)) {
        return TGtpReply::Failure("cannot parse '" + args[0] + "': " + error);
    }
    // Setup stones are placed as a position the moves start from; the handicap count
    // decides who moves first in the text forms.
    static TGoBoardState state;
    InitBoardState(game.Size, state);
    for (const TSgfMove& s : game.Setup) {
        // Setup points are written straight into the state, indexed row first.
        state.Stones[s.Y][s.X] = s.Colour;
    }
    state.HandicapCount = game.Handicap;
    uint8_t first = game.FirstPlayer;
    // When the SGF names no first player, the first move's colour decides. With no moves, White
    // starts after a handicap of two or more, else Black.
    if (first == 0) {
        first = !game.Moves.empty() ? game.Moves.front().Colour
                                    : (game.Handicap >= 2 ? GoWhite : GoBlack);
    }
    state.SideToMove = first;
    engine.Reset(game.Size);
    engine.Board().RestoreState(state, false, true);
    int32_t played = 0;
    for (const TSgfMove& m : game.Moves) {
        // With stopAt = 3, moves 1 and 2 are played: at played = 2, 2 + 1 >= 3 stops the loop.
        // With stopAt = 1 no move is played.
        if (stopAt > 0 && played + 1 >= stopAt) {
            break;
        }
        // On an illegal move the board keeps the moves before it, and the failure names the move's
        // number.
        if (!engine.PlayFor(m.Colour, m.X, m.Y)) {
            return TGtpReply::Failure(
                "illegal move " + std::to_string(played + 1) + " in '" + args[0] + "'");
        }
        ++played;
    }
    // The reply names who moves next after the last move played, or after the setup when none was.
    return TGtpReply::Success(engine.Board().SideToMove() == GoBlack ? "black" : "white");
}

GTP_COMMAND("moves_sgf")
{
    const TGoBoard& b = engine.Board();
    // With no arguments the whole record from move 1 is given. One argument sets only the first
    // move, and the last stays at MoveCount.
    int32_t from = 1, to = b.MoveCount();
    if (!args.empty() && (!ArgInt(args, 0, from) || (args.size() > 1 && !ArgInt(args, 1, to)))) {
        return TGtpReply::Failure("syntax error");
    }
    return TGtpReply::Success(b.MovesToSGF(from, to));
}

GTP_COMMAND("moves_txt")
{
    std::string s = engine.Board().MovesToText();
    // GTP answers end at an empty line, so the record's CR LF pairs become line feeds.
    std::string out;
    for (char c : s) {
        if (c != '\r') {
            out += c;
        }
    }
    // Trailing line feeds are dropped as well, so the answer carries no empty line of its own
    // before the reply ends.
    while (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    return TGtpReply::Success(out);
}
