#pragma once
// Rank codes: one byte per player. Bits 0 to 4 hold the number, bits 5 and 6 the class
// (0 kyu, 1 dan, 2 professional, 3 none), bit 7 a marker.

#include <cstdint>
#include <string>

enum class TRankClass : uint8_t { Kyu = 0, Dan = 1, Pro = 2, None = 3 };

constexpr int RankNumber(uint8_t code) { return code & 31; }
constexpr TRankClass RankClass(uint8_t code) { return static_cast<TRankClass>((code >> 5) & 3); }
constexpr bool RankMarked(uint8_t code) { return (code & 0x80) != 0; }

// Number, letter (K for kyu, D for dan and professional, none for class 3) and suffix
// (P for a professional, else * when marked): 5 → "5K", 69 → "5DP", 133 → "5K*".
std::string RankToText(uint8_t code);

// Sort value, higher for a stronger player: kyu 19 - number, dan number + 18,
// professional number + 25, none 0. Kyu numbers above 19 give negative values, which
// still sort below every other kyu rank.
int RankOrder(uint8_t code);
