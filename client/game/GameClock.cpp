#include "client/game/GameClock.h"

#include <cstdio>

std::string ClockText(uint32_t t)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%u:%02u:%02u", t / 3600, (t / 60) % 60, t % 60);
    return buf;
}

int TClockCounter::Take(uint64_t nowMs)
{
    // A clock that went back (never on a monotonic scale) starts the count again.
    if (nowMs < lastStamp_) {
        lastStamp_ = nowMs;
        return 0;
    }
    const uint64_t d = nowMs - lastStamp_;
    if (d < 1000) return 0;
    const uint64_t s = d / 1000;
    if (s > uint64_t(kMaxCount)) {
        lastStamp_ = nowMs;
        return kMaxCount;
    }
    lastStamp_ += s * 1000;
    return int(s);
}
