#pragma once
// The client's random texts: the login ID and the stand-in names of a record's caster.
// They come from one generator seeded from the system's source of randomness, so that
// clients started in the same second (a whole audience at the announced minute) draw
// different letters.

#include <cstddef>
#include <string>

// Seeds the generator afresh from the system's randomness.
void Randomize();

// A number from 0 to 25, every one equally likely.
int RandomLetterIndex();

// count letters, each drawn from first to first + 25 ('a' or 'A').
std::string RandomLetters(size_t count, char first);
