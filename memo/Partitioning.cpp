/*
 * Keeps Partitions() + 1 starts in body_, the last being the total, together with a pending step:
 * every stored start after stepPartition_ still lacks stepLength_, and Start adds it back when
 * read. ShiftAfter chooses, by where the edit falls, whether to flush part of the step, pull it
 * back, or flush it all and begin a new one. Insert, InsertRange and RemoveRange first flush the
 * whole step so that they can edit body_ directly, and then record their size change as a new
 * step.
 */
#include "memo/Partitioning.h"

#include <algorithm>

void TPartitioning::ApplyStep(int32_t upTo)
{
    if (upTo > Partitions()) upTo = Partitions();
    if (stepLength_ != 0)
        for (int32_t i = stepPartition_ + 1; i <= upTo; ++i) body_[i] += stepLength_;
    stepPartition_ = upTo;
    if (stepPartition_ >= Partitions()) {
        stepPartition_ = Partitions();
        stepLength_ = 0;
    }
}

void TPartitioning::BackStep(int32_t downTo)
{
    if (stepLength_ != 0)
        for (int32_t i = downTo + 1; i <= stepPartition_; ++i) body_[i] -= stepLength_;
    stepPartition_ = downTo;
}

int32_t TPartitioning::Start(int32_t p) const
{
    p = std::clamp(p, 0, Partitions());
    int32_t v = body_[p];
    if (p > stepPartition_) v += stepLength_;
    return v;
}

int32_t TPartitioning::PartitionOf(int32_t pos) const
{
    int32_t n = Partitions();
    // Finds the largest lo with Start(lo) <= pos, so among empty partitions sharing a start it
    // returns the last. With starts 0, 4, 4, 9, pos 4 gives partition 2.
    if (pos >= Start(n)) return n - 1;
    int32_t lo = 0, hi = n;  // Start(lo) <= pos < Start(hi)
    while (hi - lo > 1) {
        int32_t mid = lo + (hi - lo) / 2;
        if (Start(mid) <= pos)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

void TPartitioning::ShiftAfter(int32_t p, int32_t delta)
{
    // Every start after partition p moves by delta.
    if (delta == 0) return;
    if (stepLength_ != 0) {
        // The edit is at or after the boundary, so the step is flushed up to p and the delta joins
        // it.
        if (p >= stepPartition_) {
            ApplyStep(p);
            stepLength_ += delta;
        } else if (p >= stepPartition_ - Partitions() / 10) {
            BackStep(p);
            stepLength_ += delta;
        } else {
            ApplyStep(Partitions());
            stepPartition_ = p;
            stepLength_ = delta;
        }
    } else {
        stepPartition_ = p;
        stepLength_ = delta;
    }
    // A step at the last index has no later start to move, so it is cleared; a shift after the
    // last partition changes nothing.
    if (stepPartition_ >= Partitions()) ApplyStep(Partitions());
}

void TPartitioning::AddToSize(int32_t p, int32_t delta) { ShiftAfter(p, delta); }

void TPartitioning::Insert(int32_t p, int32_t size)
{
    p = std::clamp(p, 0, Partitions());
    ApplyStep(Partitions());
    int32_t at = body_[p];
    // The start is duplicated, so the new partition begins empty and the size is then added to
    // every later start: starts 0, 4, 9 with size 3 inserted at 1 become 0, 4, 4, 9 and then 0, 4,
    // 7, 12.
    body_.insert(body_.begin() + p, at);
    stepPartition_ = p;
    stepLength_ = 0;
    ShiftAfter(p, size);
}

void TPartitioning::InsertRange(int32_t p, const std::vector<int32_t>& sizes)
{
    if (sizes.empty()) return;
    if (sizes.size() == 1) {
        Insert(p, sizes[0]);
        return;
    }
    p = std::clamp(p, 0, Partitions());
    ApplyStep(Partitions());
    std::vector<int32_t> starts(sizes.size());
    int32_t at = body_[p], total = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        starts[i] = at + total;
        total += sizes[i];
    }
    // Sizes 2 and 3 inserted at 1 into 0, 4, 9 give 0, 4, 6, 4, 9; the shift after the last new
    // partition then gives 0, 4, 6, 9, 14.
    body_.insert(body_.begin() + p, starts.begin(), starts.end());
    int32_t last = p + static_cast<int32_t>(sizes.size()) - 1;
    stepPartition_ = last;
    stepLength_ = 0;
    ShiftAfter(last, total);
}

void TPartitioning::Remove(int32_t p) { RemoveRange(p, 1); }

void TPartitioning::RemoveRange(int32_t p, int32_t count)
{
    int32_t n = Partitions();
    if (p < 0 || count <= 0 || p >= n) return;
    count = std::min(count, n - p);
    // Removing every partition would leave no start, so the list is reset to one empty partition
    // instead.
    if (count == n) {  // at least one partition stays, empty
        Reset();
        return;
    }
    ApplyStep(n);
    int32_t removed = body_[p + count] - body_[p];
    // The size comes from values that are fully flushed. body_[p] stays as the start of whatever
    // now follows: removing partition 1 from 0, 4, 7, 12 removes 3, leaving 0, 4, 12 and then 0,
    // 4, 9.
    body_.erase(body_.begin() + p + 1, body_.begin() + p + count + 1);
    stepPartition_ = p;
    stepLength_ = 0;
    ShiftAfter(p, -removed);
}

void TPartitioning::Reset()
{
    body_ = {0, 0};
    stepPartition_ = 0;
    stepLength_ = 0;
}

void TPartitioning::Assign(const std::vector<int32_t>& sizes)
{
    body_.assign(sizes.size() + 1, 0);
    for (size_t i = 0; i < sizes.size(); ++i) body_[i + 1] = body_[i] + sizes[i];
    if (sizes.empty()) body_ = {0, 0};
    // A boundary at the end means no step is pending.
    stepPartition_ = Partitions();
    stepLength_ = 0;
}

std::string TPartitioning::CheckConsistency() const
{
    if (body_.size() < 2 || body_[0] != 0) return "the first partition does not start at 0";
    if (stepPartition_ < 0 || stepPartition_ > Partitions())
        return "the step is outside the partitions";
    for (int32_t i = 1; i <= Partitions(); ++i)
        if (Start(i) < Start(i - 1)) return "partition starts go backwards";
    return "";
}
