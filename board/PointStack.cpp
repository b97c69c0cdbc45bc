/*
 * Bounded push and pop over a fixed array; a full push or an empty pop changes nothing.
 */
#include "board/PointStack.h"

bool TStack::Push(int32_t x, int32_t y)
{
    if (FCount >= GoStackSize) {
        return false;
    }
    FEntries[FCount++] = TEntry{x, y, 0};
    return true;
}

void TStack::Pop(int32_t& x, int32_t& y)
{
    if (FCount <= 0) {
        return;
    }
    --FCount;
    x = FEntries[FCount].X;
    y = FEntries[FCount].Y;
}
