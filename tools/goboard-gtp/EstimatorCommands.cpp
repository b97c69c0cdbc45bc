// Reader and estimator commands: ladder_attack as GNU Go answers it, the estimate map,
// and dumps of the estimator's link, region and dead-stone maps for tests.
#include <string>

#include "board/Estimator.h"
#include "tools/goboard-gtp/GtpEngine.h"

namespace {

// The engine's position as an evaluation board; queries come many to a position, so the
// last conversion is kept with the engine's position serial it came from.
const TEvalBoard& EvalBoardOf(const TGtpEngine& engine)
{
    static constexpr char kPoint[3] = {kEvalEmpty, kEvalBlack, kEvalWhite};
    static uint64_t lastSerial = 0;
    static TEvalBoard board = EmptyEvalBoard();
    if (engine.PositionSerial() == lastSerial) return board;
    const int size = engine.BoardSize();
    const TStoneGrid& stones = engine.Board().Stones();
    board = EmptyEvalBoard();
    for (int y = 1; y <= size; ++y)
        for (int x = 1; x <= size; ++x) {
            const uint8_t stone = stones[y][x];
            board[EvalIndex(y, x)] = stone < 3 ? kPoint[stone] : kEvalEmpty;
        }
    lastSerial = engine.PositionSerial();
    return board;
}

// The reader of the ladder commands, kept equal to the engine's position move by move
// as the game goes on; `serial` is the position it holds, 0 when it must be loaded.
struct TLadderReader {
    TTacticalReader Reader;
    uint64_t Serial = 0;
};

TLadderReader& LadderReader()
{
    static TLadderReader ladder;
    return ladder;
}

// Loads the board as the engine's current position, at the engine's size.
void LoadLadderReader(const TGtpEngine& engine, const TEvalBoard& board)
{
    TLadderReader& ladder = LadderReader();
    if (ladder.Reader.BoardSize() != engine.BoardSize())
        ladder.Reader.SetBoardSize(engine.BoardSize());
    ladder.Reader.Load(board, kEvalBlack);
    ladder.Serial = engine.PositionSerial();
}

void LadderCleared(const TGtpEngine& engine) { LoadLadderReader(engine, EmptyEvalBoard()); }

void LadderPlayed(const TGtpEngine& engine, uint64_t before, uint8_t colour, int32_t x, int32_t y)
{
    TLadderReader& ladder = LadderReader();
    if (ladder.Serial != before) return;
    const bool pass = x == 0 && y == 0;
    const char stone = colour == GoBlack ? kEvalBlack : kEvalWhite;
    ladder.Serial = pass || ladder.Reader.PlaceStone(y, x, stone) ? engine.PositionSerial() : 0;
}

const bool kLadderFollowsGame = RegisterGtpPositionListener({LadderCleared, LadderPlayed});

// The ladder reader holding the engine's position and the stone at a vertex whose string
// has exactly two liberties, or a failure text.
TTacticalReader* TwoLibertyString(
    TGtpEngine& engine, const TGtpArgs& args, int& row, int& col, std::string& error)
{
    int32_t x = 0, y = 0;
    if (args.size() != 1 || !engine.ParseVertex(args[0], x, y) || (x == 0 && y == 0)) {
        error = "invalid coordinate";
        return nullptr;
    }
    const TGtpEngine& position = engine;  // the mutable board would count as a change
    const uint8_t point = position.Board().Stones()[y][x];
    if (point != GoBlack && point != GoWhite) {
        error = "vertex must not be empty";
        return nullptr;
    }
    const char stone = point == GoBlack ? kEvalBlack : kEvalWhite;
    TLadderReader& ladder = LadderReader();
    if (ladder.Serial != engine.PositionSerial()) LoadLadderReader(engine, EvalBoardOf(engine));
    if (ladder.Reader.GroupLibertiesAt(y, x, 3, stone) != 2) {
        error = "string must have exactly 2 liberties";
        return nullptr;
    }
    row = y;
    col = x;
    return &ladder.Reader;
}

std::string FramedRows(const TLinkMap& map, int size)
{
    std::string text;
    for (int r = 1; r <= size; ++r) {
        text += '\n';
        for (int c = 1; c <= size; ++c) text += map[FramedIndex(r, c)];
    }
    return text;
}

std::string PointRows(const TPointMap& map, int size)
{
    std::string text;
    for (int r = 1; r <= size; ++r) {
        text += '\n';
        for (int c = 1; c <= size; ++c) text += map[EvalIndex(r, c)];
    }
    return text;
}

bool ParseColourArg(const TGtpArgs& args, size_t i, char& colour)
{
    uint8_t c = 0;
    if (i >= args.size() || !TGtpEngine::ParseColour(args[i], c)) return false;
    colour = c == 1 ? kEvalBlack : kEvalWhite;
    return true;
}

// The estimator's phases up to the regions on the current position.
TPositionEstimator& Regions(TGtpEngine& engine)
{
    TPositionEstimator& est = DefaultEstimator();
    est.SetBoardSize(engine.BoardSize());
    est.Reset();
    est.LoadPosition(EvalBoardOf(engine));
    est.MarkLadderDead();
    est.BuildLinkMaps();
    est.BuildRegions(kEvalBlack);
    est.BuildRegions(kEvalWhite);
    return est;
}

}  // namespace

// "= 0", or "= 1 VERTEX" with the attacker's first move.
GTP_COMMAND("ladder_attack")
{
    int row = 0, col = 0;
    std::string error;
    TTacticalReader* reader = TwoLibertyString(engine, args, row, col, error);
    if (!reader) return TGtpReply::Failure(error);
    const TLadderAnswer answer = reader->LadderAttack(row, col);
    if (!answer.Captured) return TGtpReply::Success("0");
    return TGtpReply::Success("1 " + engine.FormatVertex(answer.AttackCol, answer.AttackRow));
}

// ladder_attack with the search's flags: "captured vertex|- ko limit", e.g. "1 D4 0 0".
GTP_COMMAND("ladder_detail")
{
    int row = 0, col = 0;
    std::string error;
    TTacticalReader* reader = TwoLibertyString(engine, args, row, col, error);
    if (!reader) return TGtpReply::Failure(error);
    const TLadderAnswer a = reader->LadderAttack(row, col);
    std::string text = a.Captured ? "1 " + engine.FormatVertex(a.AttackCol, a.AttackRow) : "0 -";
    text += a.KoInvolved ? " 1" : " 0";
    text += a.HitLimit ? " 1" : " 0";
    return TGtpReply::Success(text);
}

// The link map of a colour on the position without its ladder-dead stones.
GTP_COMMAND("dump_links")
{
    char colour = 0;
    if (!ParseColourArg(args, 0, colour)) return TGtpReply::Failure("invalid color");
    return TGtpReply::Success(FramedRows(Regions(engine).LinkMap(colour), engine.BoardSize()));
}

// The region map of a colour: stones, "I" enclosed eye space, "O" open link points.
GTP_COMMAND("dump_regions")
{
    char colour = 0;
    if (!ParseColourArg(args, 0, colour)) return TGtpReply::Failure("invalid color");
    return TGtpReply::Success(PointRows(Regions(engine).RegionMap(colour), engine.BoardSize()));
}

// "D" for stones a ladder or an atari would capture, "x" elsewhere.
GTP_COMMAND("dump_dead")
{
    return TGtpReply::Success(PointRows(Regions(engine).DeadMap(), engine.BoardSize()));
}

// estimate [black|white]: the estimate map with that side to move (by default the side
// after the last move), `size` lines of `size` integers, the top row first.
GTP_COMMAND("estimate")
{
    char side = kEvalBlack;
    if (!args.empty()) {
        if (!ParseColourArg(args, 0, side)) return TGtpReply::Failure("invalid color");
    } else {
        const TGoBoard& b = engine.Board();
        if (b.MoveCount() > 0)
            side = b.MoveRecord(b.MoveCount()).Colour == 1 ? kEvalWhite : kEvalBlack;
        else
            side = b.SideToMove() == 2 ? kEvalWhite : kEvalBlack;
    }
    const int size = engine.BoardSize();
    SetEstimatorBoardSize(size);
    ResetEstimator();
    const TEvalMap& map = EstimatePosition(EvalBoardOf(engine), side);
    std::string text;
    for (int r = 1; r <= size; ++r) {
        text += '\n';
        for (int c = 1; c <= size; ++c) {
            if (c > 1) text += ' ';
            text += std::to_string(map[EvalIndex(r, c)]);
        }
    }
    return TGtpReply::Success(text);
}
