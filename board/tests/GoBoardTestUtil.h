/*
 * Builds TGoBoard objects for tests, empty or from text diagrams, by filling a TGoBoardState
 * through InitBoardState and handing it to the constructor with default numbering. Diagram turns a
 * board back into the same 'X', 'O', '.' rows, so positions compare as strings. TEventLog installs
 * board handlers that turn each callback into one text line, and ReadRecord pulls size, Black
 * setup stones and main-line moves out of an SGF file with regular expressions.
 */
#pragma once
// Helpers of the board engine's tests: boards from diagrams, an event recorder, and the
// main line of an SGF record.

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board/GoBoard.h"

namespace boardtest {

// A board of `size` lines holding the stones of `rows` ('X' Black, 'O' White, '.' empty;
// first row y = 1), `toMove` to play.
inline std::unique_ptr<TGoBoard> BoardFrom(
    const std::vector<std::string>& rows, uint8_t toMove = GoBlack, uint8_t mode = GoModeNormal)
{
    // The size is the row count; coordinates are 1-based, so text row y, column x goes to Stones[y
    // + 1][x + 1], and any character but X or O is empty.
    auto state = std::make_unique<TGoBoardState>();
    InitBoardState(static_cast<int32_t>(rows.size()), *state);
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            const char c = rows[y][x];
            state->Stones[y + 1][x + 1] = c == 'X' ? GoBlack : c == 'O' ? GoWhite : GoEmpty;
        }
    }
    state->SideToMove = toMove;
    return std::make_unique<TGoBoard>(mode, *state, TBoardNumbering{});
}

inline std::unique_ptr<TGoBoard> EmptyBoard(int32_t size = 19, uint8_t mode = GoModeNormal)
{
    auto state = std::make_unique<TGoBoardState>();
    InitBoardState(size, *state);
    return std::make_unique<TGoBoard>(mode, *state, TBoardNumbering{});
}

inline std::vector<std::string> Diagram(const TGoBoard& b)
{
    std::vector<std::string> rows;
    for (int32_t y = 1; y <= b.BoardSize(); ++y) {
        std::string row;
        for (int32_t x = 1; x <= b.BoardSize(); ++x) {
            const uint8_t s = b.Stone(x, y);
            row += s == GoBlack ? 'X' : s == GoWhite ? 'O' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

// Every event of a board as one line of text, in the order given.
struct TEventLog {
    std::vector<std::string> Lines;
    // Each flag installs one handler; a false flag leaves the board's own handler in place. The
    // lambdas capture this, so the log must outlive the board's use of them.
    void Attach(
        TGoBoard& b, bool message = true, bool numbered = true, bool point = true, bool move = true)
    {
        if (message) {
            b.OnMessage = [this](TGoBoard*, const std::string& t) {
                Lines.push_back("msg[" + t + "]");
            };
        }
        if (numbered) {
            // The board passes x, colour, number, y in that order; Point writes them as (x,y)
            // followed by c and n.
            b.OnNumberedPoint = [this](TGoBoard*, int32_t x, uint8_t c, int32_t n, int32_t y) {
                Lines.push_back(Point("num", x, y, c, n));
            };
        }
        if (point) {
            b.OnPoint = [this](TGoBoard*, int32_t x, uint8_t c, int32_t n, int32_t y) {
                Lines.push_back(Point("pt", x, y, c, n));
            };
        }
        if (move) {
            b.OnMove = [this](TGoBoard*, TMoveInfo& i, uint8_t flag, uint8_t fwd) {
                std::ostringstream s;
                s << "move(" << i.X << "," << i.Y << ") n=" << i.MoveCount
                  << " bp=" << i.BlackPrisoners << " wp=" << i.WhitePrisoners
                  << " side=" << int(i.SideToMove) << " flag=" << int(flag) << " fwd=" << int(fwd);
                Lines.push_back(s.str());
            };
        }
    }
    static std::string Point(const char* kind, int32_t x, int32_t y, uint8_t c, int32_t n)
    {
        std::ostringstream s;
        s << kind << "(" << x << "," << y << ") c=" << int(c) << " n=" << n;
        return s.str();
    }
    size_t Count(const std::string& prefix) const
    {
        size_t k = 0;
        for (const auto& l : Lines) {
            // rfind from position 0 can only match at the start, so this counts the lines that
            // begin with prefix.
            k += l.rfind(prefix, 0) == 0;
        }
        return k;
    }
};

struct TRecordMove {
    uint8_t Colour;
    int32_t X, Y;  // 0, 0 a pass
};

struct TRecord {
    // 19 is kept when the file has no SZ property.
    int32_t Size = 19;
    std::vector<TRecordMove> Setup;
    std::vector<TRecordMove> Moves;
};

// Size, AB stones and main-line moves of the simple records the fixtures hold.
inline TRecord ReadRecord(const std::string& path)
{
    // A file that cannot be opened reads as empty text, giving size 19, no setup and no moves.
    std::ifstream f(path, std::ios::binary);
    std::stringstream buf;
    buf << f.rdbuf();
    const std::string text = buf.str();
    TRecord r;
    std::smatch m;
    if (std::regex_search(text, m, std::regex(R"(SZ\[(\d+)\])"))) {
        r.Size = std::stoi(m[1]);
    }
    if (std::regex_search(text, m, std::regex(R"(AB((\[[a-s]{2}\])+))"))) {
        const std::string list = m[1];
        // Only the first AB property is read; each entry such as [dd] is four characters, the two
        // letters after the bracket being x then y with a as 1.
        for (size_t i = 0; i + 4 <= list.size(); i += 4) {
            r.Setup.push_back({GoBlack, list[i + 1] - 'a' + 1, list[i + 2] - 'a' + 1});
        }
    }
    // A move is a B or W property directly after ';'; an empty value, or tt on boards of up to 19
    // lines, stays as the 0, 0 pass, while qc gives x 17, y 3.
    const std::regex move(R"(;([BW])\[([a-t]{2})?\])");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), move);
         it != std::sregex_iterator(); ++it) {
        const std::string c = (*it)[1];
        const std::string v = (*it)[2];
        TRecordMove mv{c == "B" ? GoBlack : GoWhite, 0, 0};
        if (v.size() == 2 && !(v == "tt" && r.Size <= 19)) {
            mv.X = v[0] - 'a' + 1;
            mv.Y = v[1] - 'a' + 1;
        }
        r.Moves.push_back(mv);
    }
    return r;
}

}  // namespace boardtest
