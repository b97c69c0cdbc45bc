// Positions along the main line of an SGF game record, shared by the board tests and
// the benchmarks so both measure the same positions. Header only: it needs nothing but
// the evaluation board, and keeps the benchmarks free of test code.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "board/EvalBoard.h"

// The SGF records in the given folders, sorted by path: the historical games
// (data/historical-games) and the GNU Go self-play games are the committed games. A
// missing folder throws, naming it: a test must not pass on fewer records than it means.
inline std::vector<std::filesystem::path> RecordFiles(
    std::initializer_list<std::filesystem::path> dirs)
{
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::path& dir : dirs) {
        if (!std::filesystem::is_directory(dir))
            throw std::runtime_error("no folder of game records at " + dir.string());
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().extension() == ".sgf") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// One position of a game record: board size, move number, side to move and stones.
struct TRecordPosition {
    int Size = 19;
    int Move = 0;
    char Side = kEvalBlack;
    TEvalBoard Board = EmptyEvalBoard();
};

// Plays the main line on a plain board with captures and keeps the positions after the
// asked move numbers (those the record reaches); an unreadable size gives none.
inline std::vector<TRecordPosition> ReadRecordPositions(
    const std::string& path, const std::vector<int>& moves)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    // Variations after the main line are cut.
    const std::string text = buf.str().substr(0, buf.str().find(")("));
    TRecordPosition pos;
    std::smatch m;
    if (std::regex_search(text, m, std::regex(R"(SZ\[(\d+)\])"))) pos.Size = std::stoi(m[1]);
    if (pos.Size < 2 || pos.Size > kEvalMaxSize) return {};
    const int n = pos.Size;
    auto at = [&](int r, int c) -> char& { return pos.Board[EvalIndex(r, c)]; };
    auto removeIfDead = [&](int r0, int c0) {
        const char colour = at(r0, c0);
        std::vector<std::pair<int, int>> group{{r0, c0}}, todo{{r0, c0}};
        std::vector<bool> seen(400);
        seen[r0 * 20 + c0] = true;
        while (!todo.empty()) {
            auto [r, c] = todo.back();
            todo.pop_back();
            for (auto [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                const int nr = r + dr, nc = c + dc;
                if (nr < 1 || nr > n || nc < 1 || nc > n || seen[nr * 20 + nc]) continue;
                if (at(nr, nc) == kEvalEmpty) return;
                if (at(nr, nc) == colour) {
                    seen[nr * 20 + nc] = true;
                    group.push_back({nr, nc});
                    todo.push_back({nr, nc});
                }
            }
        }
        for (auto [r, c] : group) at(r, c) = kEvalEmpty;
    };
    std::vector<TRecordPosition> out;
    // Setup stones and moves in record order.
    static const std::regex prop(R"((AB|AW|B|W)((?:\[[a-s]{0,2}\])+))");
    static const std::regex value(R"(\[([a-s]{0,2})\])");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), prop);
         it != std::sregex_iterator(); ++it) {
        const std::string key = (*it)[1];
        const char colour = (key == "AB" || key == "B") ? kEvalBlack : kEvalWhite;
        const std::string values = (*it)[2];
        for (auto v = std::sregex_iterator(values.begin(), values.end(), value);
             v != std::sregex_iterator(); ++v) {
            const std::string point = (*v)[1];
            if (point.size() == 2) {
                const int c = point[0] - 'a' + 1, r = point[1] - 'a' + 1;
                if (r >= 1 && r <= n && c >= 1 && c <= n && at(r, c) == kEvalEmpty) {
                    at(r, c) = colour;
                    for (auto [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
                        if (r + dr >= 1 && r + dr <= n && c + dc >= 1 && c + dc <= n &&
                            at(r + dr, c + dc) == OtherEvalColour(colour))
                            removeIfDead(r + dr, c + dc);
                }
            }
            if (key == "B" || key == "W") {
                ++pos.Move;
                pos.Side = OtherEvalColour(colour);
                for (int want : moves)
                    if (want == pos.Move) out.push_back(pos);
            }
        }
    }
    return out;
}
