// ladder_attack against GNU Go on the same queries: every two-liberty string of every
// 6th position of the committed games. Each engine gets a batch of `name` commands, then
// as many `ladder_attack` queries; the engine's CPU time for each batch comes from
// /proc/PID/task/*/schedstat, so process start, pipes and protocol cost cancel out:
// cost per query = (ladder batch - name batch) / queries, median of 3 interleaved rounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/estimator/GtpProcess.h"
#include "board/testing/RecordPositions.h"

namespace {

namespace fs = std::filesystem;

// One position as GTP commands: Setup rebuilds the board untimed, Ladders are the timed queries.
struct TQueryPosition {
    std::vector<std::string> Setup;    // boardsize, clear_board and one play per stone
    std::vector<std::string> Ladders;  // one ladder_attack per two-liberty string
};

std::string Vertex(int size, int row, int col)
{
    static const char kLetters[] = "ABCDEFGHJKLMNOPQRST";
    return kLetters[col - 1] + std::to_string(size - row + 1);
}

// The strings of a position with exactly two liberties, one stone of each.
std::vector<std::pair<int, int>> TwoLibertyStrings(const TRecordPosition& p)
{
    const int n = p.Size;
    std::vector<int> seen(kEvalPoints, 0);
    std::vector<std::pair<int, int>> found;
    // Flood-fills each unvisited string from its first stone; seen marks stones already in a
    // string, so each string is filled once.
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) {
            const char colour = p.Board[EvalIndex(r, c)];
            if (colour == kEvalEmpty || seen[EvalIndex(r, c)]) continue;
            std::vector<std::pair<int, int>> todo{{r, c}};
            std::vector<int> libs;
            seen[EvalIndex(r, c)] = 1;
            while (!todo.empty()) {
                auto [y, x] = todo.back();
                todo.pop_back();
                for (auto [dy, dx] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                    const int ny = y + dy, nx = x + dx;
                    if (ny < 1 || ny > n || nx < 1 || nx > n) continue;
                    const int i = EvalIndex(ny, nx);
                    if (p.Board[i] == kEvalEmpty) {
                        // An empty point touching two stones of the string counts as one liberty.
                        if (std::find(libs.begin(), libs.end(), i) == libs.end()) libs.push_back(i);
                    } else if (p.Board[i] == colour && !seen[i]) {
                        seen[i] = 1;
                        todo.push_back({ny, nx});
                    }
                }
            }
            // The string is named by its first stone in row-major order.
            if (libs.size() == 2) found.push_back({r, c});
        }
    return found;
}

std::vector<TQueryPosition> QueryPositions()
{
    const std::vector<fs::path> files = RecordFiles({fs::path(KESTRUN_HISTORICAL_GAMES),
        fs::path(KESTRUN_SOURCE_DIR) / "tools/gnugo-games/games"});
    std::vector<int> moves;
    // Moves 6, 12, ..., 600: 100 sampling points per record.
    for (int m = 6; m <= 600; m += 6) moves.push_back(m);
    std::vector<TQueryPosition> out;
    for (const fs::path& file : files)
        for (const TRecordPosition& p : ReadRecordPositions(file.string(), moves)) {
            TQueryPosition q;
            for (const auto& [r, c] : TwoLibertyStrings(p))
                q.Ladders.push_back("ladder_attack " + Vertex(p.Size, r, c));
            // Positions with no two-liberty string give no queries and are dropped before their
            // setup is built.
            if (q.Ladders.empty()) continue;
            q.Setup = {"boardsize " + std::to_string(p.Size), "clear_board"};
            for (int r = 1; r <= p.Size; ++r)
                for (int c = 1; c <= p.Size; ++c) {
                    const char s = p.Board[EvalIndex(r, c)];
                    if (s != kEvalEmpty)
                        q.Setup.push_back(std::string("play ") + (s == kEvalBlack ? "B " : "W ") +
                            Vertex(p.Size, r, c));
                }
            out.push_back(std::move(q));
        }
    return out;
}

// CPU nanoseconds summed over all positions for each batch kind, with the number of ladder
// queries.
struct TEngineCost {
    uint64_t NameNs = 0;
    uint64_t LadderNs = 0;
    int64_t Queries = 0;
    double PerQuery() const
    {
        // Name batch 2,000,000 ns and ladder batch 5,000,000 ns over 1,000 queries gives 3,000 ns
        // a query; with no queries it gives 0.
        return Queries ? (double(LadderNs) - double(NameNs)) / double(Queries) : 0;
    }
};

// One position on one engine: the two timed batches after an untimed setup.
bool Measure(TGtpProcess& engine, const TQueryPosition& q, TEngineCost& cost,
    std::vector<std::string>* answers)
{
    // Setup runs before the first timestamp, so building the board is never counted.
    if (!engine.Batch(q.Setup, nullptr)) return false;
    // One name per ladder query, so both timed batches send the same number of commands.
    const std::vector<std::string> names(q.Ladders.size(), "name");
    // settle grows with the batch: 10 queries give 600, 100 give 3,300; both timed batches get the
    // same value.
    const int settle = 300 + 30 * static_cast<int>(q.Ladders.size());
    const uint64_t t0 = engine.CpuNanoseconds();
    if (!engine.Batch(names, nullptr, settle)) return false;
    const uint64_t t1 = engine.CpuNanoseconds();
    std::vector<std::string> replies;
    engine.Batch(q.Ladders, &replies, settle);
    const uint64_t t2 = engine.CpuNanoseconds();
    // Too few replies means the ladder batch failed; nothing is added to cost for this position.
    if (replies.size() != q.Ladders.size()) return false;
    cost.NameNs += t1 - t0;
    cost.LadderNs += t2 - t1;
    cost.Queries += static_cast<int64_t>(q.Ladders.size());
    if (answers) answers->insert(answers->end(), replies.begin(), replies.end());
    return true;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // The upper middle element: for three rounds, the second smallest.
    return v[v.size() / 2];
}

// The two batches of every position as command files, for instruction counts under
// callgrind: (cost of PREFIX-ladder.gtp - cost of PREFIX-name.gtp) / queries.
void DumpBatches(const std::vector<TQueryPosition>& positions, const std::string& prefix)
{
    // Both files carry the same setup, and name stands in for each ladder_attack, so they differ
    // only in those commands.
    std::ofstream names(prefix + "-name.gtp"), ladders(prefix + "-ladder.gtp");
    size_t queries = 0;
    for (const TQueryPosition& q : positions) {
        for (const std::string& c : q.Setup) {
            names << c << '\n';
            ladders << c << '\n';
        }
        for (const std::string& c : q.Ladders) {
            names << "name\n";
            ladders << c << '\n';
        }
        queries += q.Ladders.size();
    }
    std::printf("%zu queries written to %s-name.gtp and %s-ladder.gtp\n", queries, prefix.c_str(),
        prefix.c_str());
}

void BM_LadderAttackAgainstGnuGo(benchmark::State& state)
{
    // Read once, outside the measured rounds.
    const std::vector<TQueryPosition> positions = QueryPositions();
    if (positions.empty()) {
        state.SkipWithError("no game records");
        return;
    }
    // KESTRUN_BENCH_DUMP=PREFIX writes the batches as command files instead of measuring.
    if (const char* dump = std::getenv("KESTRUN_BENCH_DUMP")) {
        DumpBatches(positions, dump);
        state.SkipWithError("batches written, nothing measured");
        return;
    }
    // Either engine may be replaced through the environment, to compare builds.
    const char* oursPath = std::getenv("KESTRUN_BENCH_OURS");
    const char* gnugoPath = std::getenv("KESTRUN_BENCH_GNUGO");
    // Without the variables, the executables come from paths fixed at build time.
    TGtpProcess ours({oursPath ? oursPath : KESTRUN_GOBOARD_GTP});
    TGtpProcess gnugo({gnugoPath ? gnugoPath : KESTRUN_GNUGO, "--mode", "gtp"});
    if (!ours.Running() || !gnugo.Running()) {
        state.SkipWithError("goboard-gtp or gnugo did not start");
        return;
    }
    std::vector<double> oursRounds, gnugoRounds;
    int64_t queries = 0;
    int disagreements = 0;
    for (auto _ : state) {
        // Three rounds inside one iteration, each running every position on both engines.
        for (int round = 0; round < 3; ++round) {
            TEngineCost a, b;
            std::vector<std::string> answersA, answersB;
            for (size_t i = 0; i < positions.size(); ++i) {
                // Interleaved, and which engine goes first alternates.
                const bool oursFirst = (i + round) % 2 == 0;
                bool ok = true;
                for (int k = 0; k < 2; ++k)
                    ok = ok &&
                        ((k == 0) == oursFirst
                                ? Measure(ours, positions[i], a, round == 0 ? &answersA : nullptr)
                                : Measure(
                                      gnugo, positions[i], b, round == 0 ? &answersB : nullptr));
                if (!ok) {
                    state.SkipWithError("an engine failed");
                    return;
                }
            }
            // Verdicts are compared only in round 0, by the first character of each reply; both
            // lists follow the same queries in the same order.
            if (round == 0)
                for (size_t i = 0; i < answersA.size(); ++i)
                    disagreements += answersA[i].substr(0, 1) != answersB[i].substr(0, 1);
            oursRounds.push_back(a.PerQuery());
            gnugoRounds.push_back(b.PerQuery());
            // Both engines answer the same queries, so ours' count stands for both.
            queries = a.Queries;
            std::printf("round %d: goboard-gtp %.0f ns/query (name %.0f, ladder %.0f ns/batch "
                        "total), gnugo %.0f ns/query (name %.0f, ladder %.0f)\n",
                round + 1, a.PerQuery(), double(a.NameNs), double(a.LadderNs), b.PerQuery(),
                double(b.NameNs), double(b.LadderNs));
        }
    }
    // Median of the three rounds per engine; a ratio under 1.0 means ours costs less per query.
    const double o = Median(oursRounds), g = Median(gnugoRounds);
    std::printf("ladder_attack on %lld strings of %zu positions: goboard-gtp %.0f ns, gnugo "
                "%.0f ns per query, ratio %.2f (goal at most 1.0); verdicts differ on %d\n",
        static_cast<long long>(queries), positions.size(), o, g, g > 0 ? o / g : 0.0,
        disagreements);
    state.counters["ours_ns"] = o;
    state.counters["gnugo_ns"] = g;
    state.counters["ratio"] = g > 0 ? o / g : 0;
    state.counters["queries"] = double(queries);
}

}  // namespace

// One iteration, since the three rounds run inside it.
BENCHMARK(BM_LadderAttackAgainstGnuGo)->Iterations(1)->Unit(benchmark::kMillisecond);
