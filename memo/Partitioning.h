#pragma once
// Ascending start positions of consecutive partitions, as text editors keep line
// starts: partition i covers [Start(i), Start(i+1)). A change of one partition's size
// shifts every later start; the shift is kept as a pending step over a tail of the
// array and applied lazily, so repeated edits near one place cost O(1) each.
// Invariant: Start(0) == 0, starts never decrease, and the stored value of every
// partition after stepPartition_ lacks exactly stepLength_.

#include <cstdint>
#include <string>
#include <vector>

class TPartitioning {
public:
    TPartitioning() { body_ = {0, 0}; }
    int32_t Partitions() const { return static_cast<int32_t>(body_.size()) - 1; }
    // Start of partition p; p == Partitions() gives the total. Clamped to the range.
    int32_t Start(int32_t p) const;
    int32_t Total() const { return Start(Partitions()); }
    int32_t Size(int32_t p) const { return Start(p + 1) - Start(p); }
    // The partition that holds pos (the last one for pos at or past the total).
    int32_t PartitionOf(int32_t pos) const;
    // Adds delta to the size of partition p (every later start moves).
    void AddToSize(int32_t p, int32_t delta);
    // Inserts a partition of the given size before partition p (p == Partitions() appends).
    void Insert(int32_t p, int32_t size);
    // Inserts partitions of the given sizes before partition p.
    void InsertRange(int32_t p, const std::vector<int32_t>& sizes);
    // Removes partition p; its size goes with it.
    void Remove(int32_t p);
    // Removes partitions [p, p + count).
    void RemoveRange(int32_t p, int32_t count);
    // One partition of size 0.
    void Reset();
    // Exactly n partitions with the given sizes.
    void Assign(const std::vector<int32_t>& sizes);
    // Empty when the partitions are in order, else what broke.
    std::string CheckConsistency() const;

private:
    void ApplyStep(int32_t upTo);
    void BackStep(int32_t downTo);
    void ShiftAfter(int32_t p, int32_t delta);

    std::vector<int32_t> body_;
    int32_t stepPartition_ = 0;
    int32_t stepLength_ = 0;
};
