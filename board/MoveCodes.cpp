#include "board/MoveCodes.h"

#include "board/GoBoard.h"

std::string EncodeNum2(int32_t n)
{
    // Division truncates toward zero, as the codes have always been computed; values
    // outside 0..675 give characters other than letters but never fail.
    std::string s(2, ' ');
    s[0] = static_cast<char>(65 + n / 26);
    s[1] = static_cast<char>(65 + n % 26);
    return s;
}

int32_t DecodeNum2(std::string_view text)
{
    if (text.size() < 2) {
        return -1;
    }
    if (text == "\\!") {
        return 0;
    }
    const auto a = static_cast<unsigned char>(text[0]);
    const auto b = static_cast<unsigned char>(text[1]);
    return (static_cast<int32_t>(a) - 65) * 26 + (static_cast<int32_t>(b) - 65);
}

int32_t CoordToLetter(int32_t c) { return c + 65; }

int32_t LetterToCoord(std::string_view text)
{
    if (text.empty()) {
        return -1;
    }
    return static_cast<int32_t>(static_cast<unsigned char>(text[0])) - 65;
}

char CoordToSgfLetter(int32_t c) { return static_cast<char>(96 + c); }

namespace {

// Colour of move n in the text forms: the colour it was played in. A record that holds
// none (a state made by hand) falls back to its number, White first in a handicap game.
char MoveColourLetter(const TMoveRecord& m, int32_t n, int32_t handicapCount)
{
    if (m.Colour == GoBlack) {
        return 'B';
    }
    if (m.Colour == GoWhite) {
        return 'W';
    }
    const bool odd = (n % 2) != 0;
    if (handicapCount < 2) {
        return odd ? 'B' : 'W';
    }
    return odd ? 'W' : 'B';
}

char Letter(int32_t c) { return static_cast<char>(CoordToLetter(c)); }

}  // namespace

std::string TGoBoard::MovesToSGF(int32_t from, int32_t to) const
{
    // Only moves actually stored are written: records beyond the first empty one hold no
    // point, so the range is cut there and never reaches past the table.
    int32_t stored = 0;
    while (stored < GoMaxMoves && FMoves[stored + 1].X >= 0) {
        ++stored;
    }
    if (from < 1) {
        from = 1;
    }
    if (to > stored) {
        to = stored;
    }
    std::string s;
    if (to < from) {
        return s;
    }
    s.reserve(static_cast<size_t>(to - from + 1) * 6);
    for (int32_t n = from; n <= to; ++n) {
        const TMoveRecord& m = FMoves[n];
        s += ';';
        s += MoveColourLetter(m, n, FHandicapCount);
        s += '[';
        s += CoordToSgfLetter(m.X);
        s += CoordToSgfLetter(m.Y);
        s += ']';
    }
    return s;
}

std::string TGoBoard::MovesToText() const
{
    std::string s;
    s.reserve(static_cast<size_t>(FMoveCount) * 11);
    for (int32_t n = 1; n <= FMoveCount; ++n) {
        const TMoveRecord& m = FMoves[n];
        s += "PM";
        s += EncodeNum2(n);
        s += MoveColourLetter(m, n, FHandicapCount);
        s += Letter(m.X);
        s += Letter(m.Y);
        s += Letter(m.Y);
        s += Letter(m.X);
        s += "\r\n";
    }
    return s;
}

std::string TGoBoard::VariationToCode() const
{
    // Taken back below the first numbered move there is no variation: its length is 0
    // rather than a negative count that no reader could decode.
    const int32_t length = FMoveCount > FFirstNumbered ? FMoveCount - FFirstNumbered : 0;
    std::string s = EncodeNum2(FFirstNumbered + 1) + EncodeNum2(length);
    for (int32_t n = FFirstNumbered + 1; n <= FMoveCount; ++n) {
        if (n < 1) {
            continue;
        }
        s += Letter(FMoves[n].X);
        s += Letter(FMoves[n].Y);
    }
    return s;
}
