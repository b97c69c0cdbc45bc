#pragma once
// Arithmetic with the run-time library's and the platform's rounding rules.
//
// Integer division: Pascal's div and mod truncate toward zero, and the remainder takes
// the sign of the dividend (-7 div 2 = -3, -7 mod 2 = -1). C++'s / and % on integers do
// exactly the same, so code written from Pascal uses them directly; Div and Mod exist
// for places that want to say so, and they refuse a zero divisor instead of trapping.

#include <cstdint>

// Nearest integer, halves to the even neighbour (Round(2.5) = 2, Round(-0.5) = 0).
// NaN, infinities and values outside int64 raise EInvalidOp.
int64_t Round(double x);
// Toward zero; the same range rule as Round.
int64_t Trunc(double x);

// a * b / c on a 64-bit intermediate, rounded to the nearest, halves away from zero;
// -1 when c is 0 or the result does not fit 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// Truncating division and remainder; a zero divisor raises EInvalidOp ("Division by zero"),
// as does INT64_MIN / -1.
int64_t Div(int64_t a, int64_t b);
int64_t Mod(int64_t a, int64_t b);
