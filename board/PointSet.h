// TPointSet: a set of cells of the reader's framed board (21 x 21, row-major), one bit a
// cell, so that a string's stones or liberties are united, counted and grown by a few
// word operations instead of a walk.
#pragma once

#include <bit>
#include <cstdint>

class TPointSet {
public:
    static constexpr int kCells = 21 * 21;
    static constexpr int kWords = (kCells + 63) / 64;

    void Set(int p) { words_[p >> 6] |= Bit(p); }
    void Clear(int p) { words_[p >> 6] &= ~Bit(p); }
    bool Has(int p) const { return (words_[p >> 6] & Bit(p)) != 0; }

    bool Empty() const
    {
        uint64_t any = 0;
        for (uint64_t w : words_) any |= w;
        return any == 0;
    }
    // The number of cells, counted up to `cap`; cheap for the small sets it is used on.
    int CountUpTo(int cap) const
    {
        int n = 0;
        for (uint64_t w : words_)
            for (; w && n < cap; w &= w - 1) ++n;
        return n;
    }
    // The lowest cell of the set, -1 when empty.
    int First() const
    {
        for (int i = 0; i < kWords; ++i)
            if (words_[i]) return i * 64 + std::countr_zero(words_[i]);
        return -1;
    }

    TPointSet& operator|=(const TPointSet& o)
    {
        for (int i = 0; i < kWords; ++i) words_[i] |= o.words_[i];
        return *this;
    }
    TPointSet& operator&=(const TPointSet& o)
    {
        for (int i = 0; i < kWords; ++i) words_[i] &= o.words_[i];
        return *this;
    }
    TPointSet& Remove(const TPointSet& o)
    {
        for (int i = 0; i < kWords; ++i) words_[i] &= ~o.words_[i];
        return *this;
    }
    // The set with every cell's four neighbours added; `width` is the board's row stride.
    // Bits beyond the last cell may be set and must be masked by the caller's other set.
    TPointSet Grown(int width) const
    {
        TPointSet g = *this;
        g |= Shifted(1);
        g |= Shifted(-1);
        g |= Shifted(width);
        g |= Shifted(-width);
        return g;
    }

    // Calls f(cell) for every cell in rising order.
    template <typename F> void ForEach(F f) const
    {
        for (int i = 0; i < kWords; ++i)
            for (uint64_t w = words_[i]; w; w &= w - 1) f(i * 64 + std::countr_zero(w));
    }

private:
    static uint64_t Bit(int p) { return uint64_t{1} << (p & 63); }

    // Every cell moved by `by` cells (|by| < 64); cells moved off either end are lost.
    TPointSet Shifted(int by) const
    {
        TPointSet s;
        if (by > 0)
            for (int i = kWords - 1; i >= 0; --i)
                s.words_[i] = words_[i] << by | (i > 0 ? words_[i - 1] >> (64 - by) : 0);
        else
            for (int i = 0; i < kWords; ++i)
                s.words_[i] = words_[i] >> -by | (i + 1 < kWords ? words_[i + 1] << (64 + by) : 0);
        return s;
    }

    uint64_t words_[kWords] = {};
};
