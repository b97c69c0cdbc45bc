#pragma once
// The players' clocks of a game window: the clock word, its text, and the counting of
// whole elapsed seconds on a monotonic millisecond scale.

#include <cstdint>
#include <string>

// The low 16 bits of a clock word are the remaining seconds; the upper half is carried.
constexpr uint16_t ClockSeconds(uint32_t word) { return uint16_t(word & 0xFFFF); }
constexpr uint32_t WithClockSeconds(uint32_t word, uint32_t seconds)
{
    return (word & 0xFFFF0000u) | (seconds & 0xFFFF);
}

// "H:MM:SS" with the hours not reduced: 3725 -> "1:02:05", 36000 -> "10:00:00".
std::string ClockText(uint32_t seconds);

// Counts whole seconds since the last count. Each count keeps the part of a second it
// did not use, so ticks that come late never make the clock drift; a stall (a blocked
// loop) counts at most kMaxCount seconds and drops the rest.
class TClockCounter {
public:
    static constexpr int kMaxCount = 10;
    // The count starts again from now.
    void Restart(uint64_t nowMs) { lastStamp_ = nowMs; }
    // Whole seconds since the last count (0 while under one second), at most kMaxCount.
    int Take(uint64_t nowMs);
    uint64_t LastStamp() const { return lastStamp_; }

private:
    uint64_t lastStamp_ = 0;
};
