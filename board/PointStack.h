#pragma once
// TStack: a fixed last-in, first-out stack of points used to collect captured stones and
// to flood-fill groups. It never allocates; 0 <= Count() <= GoStackSize.

#include <array>
#include <cstdint>

#include "board/GoBoardState.h"

// A fixed-capacity stack of points for captures and flood fills.
class TStack {
public:
    TStack() = default;

    int32_t Count() const { return FCount; }
    // Adds (x, y); ignored when GoStackSize entries are held. Returns whether it was added.
    bool Push(int32_t x, int32_t y);
    // Removes the top entry into x, y; leaves them untouched when empty.
    void Pop(int32_t& x, int32_t& y);
    // x or y of the top entry; -1 when empty.
    int32_t PeekX() const { return FCount > 0 ? FEntries[FCount - 1].X : -1; }
    int32_t PeekY() const { return FCount > 0 ? FEntries[FCount - 1].Y : -1; }
    void Clear() { FCount = 0; }

private:
    struct TEntry {
        int32_t X;
        int32_t Y;
        int32_t Spare;
    };
    int32_t FCount = 0;
    std::array<TEntry, GoStackSize> FEntries{};
};
