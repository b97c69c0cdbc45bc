#pragma once
// The paragraph store: paragraph records in fixed blocks of 341, so that a record's
// address stays valid while paragraphs are appended, and the line view over one record.
// Where each paragraph starts in the text and in the display lines is kept apart, in
// the memo's partitioned stores, so that an edit does not rewrite every later record.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "memo/FormatRun.h"
#include "platform/core/Exceptions.h"

KESTRUN_DECLARE_EXCEPTION(ERangeError, Exception);

using TFormatRef = std::shared_ptr<TFormatRun>;

// One paragraph. Invariant: lines is never empty; the lines are contiguous and cover
// [0, text.size()]; runs lie within [0, text.size()] in ascending position; text holds
// no character 0; startFormat is never null.
struct TParagraph {
    std::u16string text;
    std::vector<TLineRecord> lines{TLineRecord{}};
    std::vector<TFormatRun> runs;
    TFormatRef startFormat;
    bool formatted = false;
    bool parsed = false;
    bool keywordsApplied = false;

    int32_t Length() const { return static_cast<int32_t>(text.size()); }
    int32_t LineCount() const { return static_cast<int32_t>(lines.size()); }
    // One line covering the whole paragraph, with the given start style.
    void ResetLines(int32_t startStyle = 0);
    // Inserts a run at index, growing a full array by at least one record.
    void InsertRun(int32_t index, const TFormatRun& run);
    // Sets each line's run index from the runs (after the runs changed).
    void RecountLineRuns();
    // The format in force before run index `runIndex` (the start format for 0).
    const TFormatRun& FormatBefore(int32_t runIndex) const;
};

// Paragraph records addressed by index. Invariant: capacity is a positive multiple of
// kBlockRecords and count <= capacity; records past count are empty.
class TParagraphsList {
public:
    static constexpr int32_t kBlockRecords = 341;

    TParagraphsList() { SetCapacity(kBlockRecords); }
    int32_t Count() const { return count_; }
    int32_t Capacity() const { return static_cast<int32_t>(blocks_.size()) * kBlockRecords; }
    // nullptr outside 0..Count()-1.
    TParagraph* Get(int32_t i);
    const TParagraph* Get(int32_t i) const;
    int32_t Add(TParagraph record);
    // Inserts n empty records before i (i == Count() appends).
    void InsertEmpty(int32_t i, int32_t n);
    // Removes records [i, i + n).
    void Remove(int32_t i, int32_t n);
    // Keeps exactly ceil(n / kBlockRecords) blocks, at least one; records past the new
    // capacity are lost (count follows).
    void SetCapacity(int32_t n);
    // Negative is 0; raises the capacity when needed, never lowers it.
    void SetCount(int32_t n);
    void Clear();

private:
    using Block = std::vector<TParagraph>;
    TParagraph& At(int32_t i) { return (*blocks_[i / kBlockRecords])[i % kBlockRecords]; }
    std::vector<std::unique_ptr<Block>> blocks_;
    int32_t count_ = 0;
};

// A view over the line records of one paragraph; it owns nothing.
class TLinesList {
public:
    void SetParagraph(TParagraph* p) { para_ = p; }
    TParagraph* Paragraph() const { return para_; }
    int32_t Count() const { return para_ ? para_->LineCount() : 0; }
    // Raises ERangeError "List index out of bounds" outside 0..Count()-1.
    TLineRecord& Get(int32_t i);
    TLineRecord Read(int32_t i) { return Get(i); }
    void Write(int32_t i, const TLineRecord& r) { Get(i) = r; }
    // At least one line stays.
    void SetCount(int32_t n);
    int32_t Add(const TLineRecord& r);

private:
    TParagraph* para_ = nullptr;
};
