// The position handed to the Go engines and the estimator's answer.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// Points of a board of up to 19 lines, row-major with stride 19 whatever the board
// size: the point (row, column), both from 1, is element (row - 1) * 19 + column - 1.
constexpr int kEvalStride = 19;
constexpr int kEvalPoints = kEvalStride * kEvalStride;
constexpr int kEvalMaxSize = 19;

constexpr char kEvalBlack = 'B';
constexpr char kEvalWhite = 'W';
constexpr char kEvalEmpty = '-';

// "B" a Black stone, "W" a White stone, "-" empty. Points outside the board size are
// ignored by every reader of the board.
using TEvalBoard = std::array<char, kEvalPoints>;

// One value from -5 to 5 per point, positive for Black: 4 a live stone, 5 (and 4 on a
// stone of the other colour) a dead stone, 3 sure area, 2 strong, 1 weak influence.
using TEvalMap = std::array<int32_t, kEvalPoints>;

constexpr int EvalIndex(int row, int col) { return (row - 1) * kEvalStride + (col - 1); }

constexpr char OtherEvalColour(char colour)
{
    return colour == kEvalBlack ? kEvalWhite : kEvalBlack;
}

// An empty board: every point "-".
TEvalBoard EmptyEvalBoard();

// Builds a board from text rows, top row first; 'X' or 'B' is Black, 'O' or 'W' White,
// anything else empty; blanks between points are skipped. Meant for tests and tools.
TEvalBoard EvalBoardFromRows(std::initializer_list<std::string_view> rows);

// The size x size corner of a board as text rows ("X", "O", "."), top row first.
std::string EvalBoardToText(const TEvalBoard& board, int size);
