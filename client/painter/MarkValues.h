#pragma once
// Mark values of a board point, as the painter's mark grid and the mark messages carry
// them (a message sends value - 500 in one byte).

#include <cstdint>

#include "board/GoBoardState.h"

constexpr int32_t MarkNone = 0;
constexpr int32_t MarkNumberFirst = 1;  // move numbers 1..500
constexpr int32_t MarkNumberLast = 500;
constexpr int32_t MarkLastMove = GoLastMoveMark;  // 501: the last-move triangle
constexpr int32_t MarkLetterFirst = 600;          // letters A..Z
constexpr int32_t MarkLetterLast = 625;
constexpr int32_t MarkSymbolFirst = 630;  // symbol marks: sized, no text
constexpr int32_t MarkSymbolLast = 643;
constexpr int32_t MarkEvalBlack = 650;  // evaluation squares (kind 3)
constexpr int32_t MarkEvalWhite = 651;
constexpr int32_t MarkTextFirst = 700;  // text marks on a translucent stone
constexpr int32_t MarkTextLast = 749;
constexpr int32_t MarkNothingFrom = 750;  // 750 and above: kept, nothing drawn
constexpr int32_t MarkLabelFirst = 600;   // marks the commentators place and send

constexpr bool IsMoveNumberMark(int32_t m) { return m >= MarkNumberFirst && m <= MarkNumberLast; }
constexpr bool IsLetterMark(int32_t m) { return m >= MarkLetterFirst && m <= MarkLetterLast; }
constexpr bool IsSymbolMark(int32_t m) { return m >= MarkSymbolFirst && m <= MarkSymbolLast; }
constexpr bool IsEvalMark(int32_t m) { return m == MarkEvalBlack || m == MarkEvalWhite; }
constexpr bool IsTextMark(int32_t m) { return m >= MarkTextFirst && m <= MarkTextLast; }
// A label: anything the commentators' mark messages carry and LabelsToCode collects.
constexpr bool IsLabelMark(int32_t m) { return m >= MarkLabelFirst; }

// A 19 x 19 grid of mark values, [y][x] from 1 like the board's grids (index 0 unused).
using TMarkGrid = TNumberGrid;
