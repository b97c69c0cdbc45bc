/*
 * One process-wide Mersenne Twister serves every random letter. It is created on first use and
 * replaced by Randomize. Its seed is eight words from std::random_device, or clock, process id and
 * stack-address words when that throws.
 */
#include "client/app/RandomText.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <random>

namespace {

std::seed_seq::result_type Low(uint64_t v) { return static_cast<uint32_t>(v); }

std::mt19937 SeededGenerator()
{
    std::array<std::seed_seq::result_type, 8> words{};
    try {
        std::random_device device;
        for (auto& w : words) w = device();
    } catch (const std::exception&) {
        // No source of randomness: what differs between two processes started together.
        const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
        const int local = 0;
        // Only five of the eight words are set here; the rest keep the zero they were initialized
        // with.
        words = {Low(uint64_t(now)), Low(uint64_t(now) >> 32), Low(uint64_t(::getpid())),
            Low(reinterpret_cast<uintptr_t>(&local)),
            Low(uint64_t(reinterpret_cast<uintptr_t>(&local)) >> 32)};
    }
    std::seed_seq seed(words.begin(), words.end());
    return std::mt19937(seed);
}

std::mt19937& Generator()
{
    static std::mt19937 generator = SeededGenerator();
    return generator;
}

}  // namespace

void Randomize() { Generator() = SeededGenerator(); }

int RandomLetterIndex() { return std::uniform_int_distribution<int>(0, 25)(Generator()); }

std::string RandomLetters(size_t count, char first)
{
    std::string letters(count, first);
    // The letter is first plus 0 to 25, so first 'a' gives 'a' to 'z'; the string is presized to
    // count and overwritten in place.
    for (char& c : letters) c = static_cast<char>(first + RandomLetterIndex());
    return letters;
}
