/*
 * Holds paragraph records, the list that stores them, and a view onto one paragraph's line
 * records. The list keeps records in fixed-size blocks reached by i / kBlockRecords and i %
 * kBlockRecords, so growing only adds blocks and never moves a record already stored. InsertEmpty
 * and Remove, however, move records by value between slots, so pointers to later records then
 * refer to different paragraphs. TLinesList owns nothing; it reads and writes the lines of
 * whichever paragraph it was last set to.
 */
#include "memo/ParagraphStore.h"

#include <algorithm>

namespace {
const TFormatRun& PlainFormat()
{
    static const TFormatRun plain{};
    return plain;
}
}  // namespace

void TParagraph::ResetLines(int32_t startStyle)
{
    lines.assign(1, TLineRecord{});
    // A single line from 0 to the text length, so the invariant that lines cover the whole
    // paragraph holds again.
    lines[0].stop = Length();
    lines[0].justifyStart = Length();
    lines[0].startStyle = startStyle;
}

void TParagraph::InsertRun(int32_t index, const TFormatRun& run)
{
    // Space is reserved through GrownRunCapacity only when the array is full.
    if (runs.size() == runs.capacity())
        runs.reserve(GrownRunCapacity(static_cast<int32_t>(runs.size())));
    // An out-of-range index puts the run at the front or the back instead of failing.
    index = std::clamp(index, 0, static_cast<int32_t>(runs.size()));
    runs.insert(runs.begin() + index, run);
}

void TParagraph::RecountLineRuns()
{
    size_t r = 0;
    for (TLineRecord& line : lines) {
        while (r < runs.size() && runs[r].position < line.start) ++r;
        line.runIndex = static_cast<int32_t>(r);
    }
}

const TFormatRun& TParagraph::FormatBefore(int32_t runIndex) const
{
    // Index 0 or any index past the end falls back to the start format, and to a static plain
    // format if that is null.
    if (runIndex > 0 && runIndex <= static_cast<int32_t>(runs.size())) return runs[runIndex - 1];
    return startFormat ? *startFormat : PlainFormat();
}

TParagraph* TParagraphsList::Get(int32_t i)
{
    if (i < 0 || i >= count_) return nullptr;
    return &At(i);
}

const TParagraph* TParagraphsList::Get(int32_t i) const
{
    return const_cast<TParagraphsList*>(this)->Get(i);
}

int32_t TParagraphsList::Add(TParagraph record)
{
    // SetCount raises the capacity first, so the slot At(count_ - 1) exists before the record is
    // moved into it.
    SetCount(count_ + 1);
    At(count_ - 1) = std::move(record);
    return count_ - 1;
}

void TParagraphsList::InsertEmpty(int32_t i, int32_t n)
{
    if (n <= 0) return;
    i = std::clamp(i, 0, count_);
    int32_t old = count_;
    SetCount(count_ + n);
    // Moves from the back so that no record is overwritten before it has been moved, then empties
    // the slots that were opened.
    for (int32_t k = old - 1; k >= i; --k) At(k + n) = std::move(At(k));
    for (int32_t k = i; k < i + n; ++k) At(k) = TParagraph{};
}

void TParagraphsList::Remove(int32_t i, int32_t n)
{
    if (i < 0 || i >= count_ || n <= 0) return;
    n = std::min(n, count_ - i);
    for (int32_t k = i; k + n < count_; ++k) At(k) = std::move(At(k + n));
    // Clears the vacated tail, keeping the rule that slots past count are empty.
    for (int32_t k = count_ - n; k < count_; ++k) At(k) = TParagraph{};
    count_ -= n;
}

void TParagraphsList::SetCapacity(int32_t n)
{
    // Rounds up to whole blocks with at least one: n = 342 gives 2 blocks, and 0 or a negative n
    // gives 1.
    int32_t blocks = std::max<int32_t>(1, (std::max(n, 0) + kBlockRecords - 1) / kBlockRecords);
    while (static_cast<int32_t>(blocks_.size()) > blocks) blocks_.pop_back();
    while (static_cast<int32_t>(blocks_.size()) < blocks)
        blocks_.push_back(std::make_unique<Block>(kBlockRecords));
    count_ = std::min(count_, Capacity());
}

void TParagraphsList::SetCount(int32_t n)
{
    n = std::max(n, 0);
    if (n > Capacity()) SetCapacity(n);
    // Shrinking empties the dropped slots; the capacity is never lowered here.
    for (int32_t k = n; k < count_; ++k) At(k) = TParagraph{};
    count_ = n;
}

void TParagraphsList::Clear()
{
    SetCount(0);
    // SetCapacity(4) comes down to a single block.
    SetCapacity(4);
}

TLineRecord& TLinesList::Get(int32_t i)
{
    if (!para_ || i < 0 || i >= para_->LineCount()) throw ERangeError("List index out of bounds");
    return para_->lines[i];
}

void TLinesList::SetCount(int32_t n)
{
    if (!para_) return;
    // Without a paragraph this does nothing; otherwise at least one line is kept, as TParagraph
    // requires.
    para_->lines.resize(std::max(n, 1));
}

int32_t TLinesList::Add(const TLineRecord& r)
{
    if (!para_) throw ERangeError("List index out of bounds");
    para_->lines.push_back(r);
    return para_->LineCount() - 1;
}
