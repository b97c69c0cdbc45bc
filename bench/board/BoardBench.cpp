// Speed of the board engine on professional games, with every event set to a no-op so
// that the cost of calling them is counted. Budgets: a play and its undo under 1 us; a
// 300-move record loaded (moves read from the text and played) under 0.3 ms.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/GoBoard.h"

namespace {

struct TBenchMove {
    int32_t X, Y;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The B[..] and W[..] moves of a main-line record, in order.
std::vector<TBenchMove> ScanMoves(const std::string& text)
{
    std::vector<TBenchMove> moves;
    for (size_t i = 0; i + 2 < text.size(); ++i) {
        if (text[i] == ';' && (text[i + 1] == 'B' || text[i + 1] == 'W') && text[i + 2] == '[') {
            const size_t v = i + 3;
            if (v < text.size() && text[v] == ']') {
                moves.push_back({0, 0});
            } else if (v + 2 < text.size() && text[v + 2] == ']') {
                moves.push_back({text[v] - 'a' + 1, text[v + 1] - 'a' + 1});
            }
        }
    }
    return moves;
}

const std::vector<std::string>& Games()
{
    static const std::vector<std::string> games = [] {
        std::vector<std::string> g;
        for (const char* name :
            {"1846-ear-reddening.sgf", "1861-castle-game.sgf", "1976-meijin-game1.sgf"}) {
            g.push_back(ReadFile(std::string(KESTRUN_HISTORICAL_GAMES) + "/" + name));
        }
        return g;
    }();
    return games;
}

std::unique_ptr<TGoBoard> QuietBoard()
{
    static TGoBoardState state;
    InitBoardState(19, state);
    auto b = std::make_unique<TGoBoard>(GoModeNormal, state, TBoardNumbering{});
    b->OnMessage = [](TGoBoard*, const std::string&) {};
    b->OnNumberedPoint = [](TGoBoard*, int32_t, uint8_t, int32_t, int32_t) {};
    b->OnPoint = [](TGoBoard*, int32_t, uint8_t, int32_t, int32_t) {};
    b->OnMove = [](TGoBoard*, TMoveInfo&, uint8_t, uint8_t) {};
    return b;
}

void Play(TGoBoard& b, const TBenchMove& m)
{
    if (m.X == 0) {
        b.Pass();
    } else {
        b.PlayMove(m.X, m.Y);
    }
}

// One iteration: every move of the game played, then every move taken back. Reported per
// play+undo pair.
void BM_PlayUndoGame(benchmark::State& state)
{
    const std::vector<TBenchMove> moves = ScanMoves(Games()[static_cast<size_t>(state.range(0))]);
    auto b = QuietBoard();
    for (auto _ : state) {
        for (const TBenchMove& m : moves) {
            Play(*b, m);
        }
        while (b->Undo()) { }
    }
    if (b->MoveCount() != 0) {
        state.SkipWithError("game not taken back");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(moves.size()));
    // Seconds per play+undo pair, printed with an SI prefix (n for nanoseconds).
    state.counters["per_pair"] =
        benchmark::Counter(static_cast<double>(state.iterations() * moves.size()),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlayUndoGame)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// One iteration: the whole stored game replayed with Redo and taken back with Undo.
void BM_RedoUndoGame(benchmark::State& state)
{
    const std::vector<TBenchMove> moves = ScanMoves(Games()[static_cast<size_t>(state.range(0))]);
    auto b = QuietBoard();
    for (const TBenchMove& m : moves) {
        Play(*b, m);
    }
    while (b->Undo()) { }
    for (auto _ : state) {
        while (b->Redo()) { }
        while (b->Undo()) { }
    }
    state.counters["per_pair"] =
        benchmark::Counter(static_cast<double>(state.iterations() * moves.size()),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RedoUndoGame)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// One iteration: a new game, then the first 300 moves of a 325-move record read from its
// text and played.
void BM_LoadRecord300(benchmark::State& state)
{
    const std::string& text = Games()[0];
    auto b = QuietBoard();
    for (auto _ : state) {
        b->NewGame(19);
        const std::vector<TBenchMove> moves = ScanMoves(text);
        for (size_t i = 0; i < moves.size() && i < 300; ++i) {
            Play(*b, moves[i]);
        }
        benchmark::DoNotOptimize(b->MoveCount());
    }
    if (b->MoveCount() != 300) {
        state.SkipWithError("record not loaded");
    }
}
BENCHMARK(BM_LoadRecord300)->Unit(benchmark::kMicrosecond);

// Legality of every point of a middle-game position, as an owner asks for hover marks.
void BM_IsLegalWholeBoard(benchmark::State& state)
{
    const std::vector<TBenchMove> moves = ScanMoves(Games()[2]);
    auto b = QuietBoard();
    for (size_t i = 0; i < moves.size() && i < 120; ++i) {
        Play(*b, moves[i]);
    }
    for (auto _ : state) {
        int legal = 0;
        for (int32_t y = 1; y <= 19; ++y) {
            for (int32_t x = 1; x <= 19; ++x) {
                legal += b->IsLegal(x, y);
            }
        }
        benchmark::DoNotOptimize(legal);
    }
    state.SetItemsProcessed(state.iterations() * 361);
}
BENCHMARK(BM_IsLegalWholeBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
