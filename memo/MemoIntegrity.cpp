// The memo's self-checks: CheckIntegrity with its six numbered faults, and the wider
// invariant check that tests run after every change.
#include "memo/SpanMemo.h"

// Walks the paragraphs and adds up line counts and offsets, throwing ESpanMemoError on the first
// fault; each paragraph takes its length plus 2 in the offsets, so with lengths 4 and 0 the
// paragraphs begin at offsets 0 and 6 and the sum is 8.
void TSpanMemoU::CheckIntegrity() const
{
    const std::string version = Version();
    int64_t lines = 0, offset = 0;
    for (int32_t i = 0; i < ParagraphCount(); ++i) {
        const TParagraph* P = paras_.Get(i);
        if (ParagraphFirstLine(i) != lines) throw ESpanMemoError("Error 1" + version);
        if (ParagraphOffset(i) != offset) throw ESpanMemoError("Error 2 in " + version);
        int32_t prev = 0;
        for (const TLineRecord& r : P->lines) {
            // The line records must tile the paragraph: the first starts at 0, each starts where
            // the one before stops, and the last stops at the paragraph's length.
            if (r.start != prev) throw ESpanMemoError("Error 3 in " + version);
            prev = r.stop;
        }
        if (prev != P->Length()) throw ESpanMemoError("Error 4 in " + version);
        lines += P->LineCount();
        offset += P->Length() + 2;
    }
    // The break after the last paragraph is not part of TextLength, so with lengths 4 and 0
    // TextLength is 6 and 6 + 2 meets the sum of 8.
    if (int64_t(TextLength()) + 2 != offset) throw ESpanMemoError("Error 5 in " + version);
    if (LineCount() != lines) throw ESpanMemoError("Error 6 in " + version);
}

// Returns an empty string when every invariant holds, else a short text naming the first fault
// found; a fault from CheckIntegrity comes back as its exception's message.
std::string TSpanMemoU::CheckInvariants() const
{
    try {
        CheckIntegrity();
    } catch (const Exception& e) {
        return e.Message;
    }
    if (ParagraphCount() < 1) return "no paragraph";
    // Both partition stores keep one partition per paragraph.
    if (offsets_.Partitions() != ParagraphCount() || lineStore_.Partitions() != ParagraphCount())
        return "stores out of step with the paragraphs";
    for (const TPartitioning* store : {&offsets_, &lineStore_})
        if (std::string problem = store->CheckConsistency(); !problem.empty())
            return "partition store: " + problem;
    for (int32_t i = 0; i < ParagraphCount(); ++i) {
        const TParagraph* P = paras_.Get(i);
        std::string at = " in paragraph " + std::to_string(i);
        if (!P->startFormat) return "no start format" + at;
        if (P->text.find(u'\0') != std::u16string::npos) return "character 0" + at;
        if (P->lines.empty()) return "no line" + at;
        int32_t prevPos = 0;
        for (const TFormatRun& r : P->runs) {
            // Runs stand in order of position within 0..Length, and a key depth lies from -1 to
            // kKeyStackSize - 1.
            if (r.position < prevPos || r.position > P->Length()) return "run out of order" + at;
            if (r.keyDepth < -1 || r.keyDepth >= kKeyStackSize) return "key depth" + at;
            prevPos = r.position;
        }
        // A line's runIndex may equal the run count, which is when no run begins at or after the
        // line's start.
        for (const TLineRecord& r : P->lines)
            if (r.stop < r.start || r.runIndex < 0 ||
                r.runIndex > static_cast<int32_t>(P->runs.size()))
                return "line record" + at;
        // FormatUpToLine starts its walk at formattedPrefix_, so every paragraph below that index
        // has to be formatted already.
        if (i <= lastParsed_ && !P->parsed) return "unparsed paragraph below the last parsed" + at;
        if (i < formattedPrefix_ && !P->formatted)
            return "unformatted paragraph in the formatted prefix" + at;
    }
    int32_t len = TextLength();
    if (selStart_ < 0 || selEnd_ > len || selStart_ > selEnd_) return "selection outside the text";
    // selLength_ may be negative, but its size is always the selection's span.
    if (std::abs(int64_t(selLength_)) != selEnd_ - selStart_) return "selection length";
    for (int32_t o : {view_.hover, view_.dragAnchor, view_.wordStart, view_.wordEnd})
        if (o < 0 || o > len) return "a pointer position outside the text";
    // These two positions may also be -1 besides any offset in the text.
    for (int32_t o : {view_.mouseDownOffset, view_.marginAnchor})
        if (o < -1 || o > len) return "a pointer position outside the text";
    for (auto* n : navigators_) {
        if (n->Memo() != this) return "navigator of another memo";
        if (n->Offset() < 0 || n->Offset() > len) return "navigator outside the text";
        if (n->CachedParagraphIndex() >= ParagraphCount()) return "navigator paragraph";
    }
    if (lastParsed_ >= ParagraphCount()) return "last parsed paragraph";
    // bgLast_ at -1 means no background range; BackgroundSlice and FormatRange reset the pair to 0
    // and -1.
    if (bgLast_ >= ParagraphCount() || (bgLast_ >= 0 && bgNext_ < 0)) return "background range";
    if (changedLastPara_ >= ParagraphCount()) return "changed range";
    if (widestPara_ >= ParagraphCount()) return "widest paragraph";
    if (std::string fault = CheckWidest(); !fault.empty()) return fault;
    if (upperPara_ >= ParagraphCount()) return "upper-cased copy";
    if (upperPara_ >= 0 && upperStart_ + UpperCopyLength() > paras_.Get(upperPara_)->Length())
        return "upper-cased copy past its paragraph";
    // undoSpace_ has to equal the sum of Space over every record.
    if (undoLevel_ < 0 || undoLevel_ > static_cast<int32_t>(undo_.size())) return "undo level";
    int64_t space = 0;
    for (const auto& r : undo_) {
        if (r.start < 0 || r.stop < r.start) return "undo record";
        space += r.Space();
    }
    if (space != undoSpace_) return "undo space";
    if (undoLevel_ > 0 && undo_[undoLevel_ - 1].stop > len) return "undo record past the text";
    // A chain is undone and redone whole: it has its first record and lies on one side of
    // the level.
    if (!undo_.empty() && undo_.front().chained) return "undo chain without its start";
    if (undoLevel_ < static_cast<int32_t>(undo_.size()) && undo_[undoLevel_].chained)
        return "undo chain across the level";
    return {};
}

// Only formatted paragraphs are checked, since FindWidest skips the others and they keep their old
// widths.
std::string TSpanMemoU::CheckWidest() const
{
    bool allFormatted = true;
    for (int32_t i = 0; i < ParagraphCount(); ++i) {
        const TParagraph* P = paras_.Get(i);
        allFormatted = allFormatted && P->formatted;
        if (!P->formatted) continue;
        for (const TLineRecord& r : P->lines)
            if (r.width > widest_) return "a line wider than the widest";
    }
    // The layout remembers the widest paragraph only for the horizontal range of unwrapped
    // text; every other path keeps to that.
    if (widestPara_ >= 0 && wordWrap_) return "a widest paragraph kept with word wrap";
    // A kept widest paragraph must hold a line exactly as wide as widest_.
    if (widestPara_ >= 0) {
        bool holds = false;
        for (const TLineRecord& r : paras_.Get(widestPara_)->lines) holds = holds || r.width == widest_;
        if (!holds) return "the widest paragraph does not hold the widest line";
    }
    // Once the loop has nothing left to settle, the horizontal bar spans the widest line.
    const bool settled = updateCount_ == 0 && !slicePending_ && !barsBehind_ && allFormatted;
    if (settled && HandleAllocated() && HasHorizontalBar() && !wordWrap_ &&
        view_.barWidest != widest_)
        return "the horizontal bar behind the widest line";
    return {};
}
