#pragma once
// Letter codes for numbers and coordinates carried in diagram messages, board labels and
// record files. The move-list codes (MovesToSGF, MovesToText, VariationToCode) are
// members of TGoBoard.

#include <cstdint>
#include <string>
#include <string_view>

// The number code of n: chr(65 + n div 26) chr(65 + n mod 26); "AA" = 0, "BB" = 27.
std::string EncodeNum2(int32_t n);
// 0 for exactly "\!" (the separator readers meet in place of a number); otherwise the
// value of the first two characters, later ones ignored; -1 when fewer than two.
int32_t DecodeNum2(std::string_view text);
// c + 65: 0 (a pass) -> 'A', 1 -> 'B', 19 -> 'T'.
int32_t CoordToLetter(int32_t c);
// Code of the first character - 65; -1 for empty text.
int32_t LetterToCoord(std::string_view text);
// SGF letter chr(96 + c): 1 -> 'a', 19 -> 's', 0 (a pass) -> '`'.
char CoordToSgfLetter(int32_t c);
