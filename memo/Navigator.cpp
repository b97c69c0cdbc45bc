/*
 * Keeps one position in a memo's text and works out, only when asked, its paragraph, its offset in
 * that paragraph, its format run and its display line, caching each answer until a move or an edit
 * makes it stale. The offset is the one value that always holds; FindParagraph looks up the
 * paragraph through the memo's partitioned offsets, and RunIndex and LineInParagraph then scan
 * that paragraph's run and line arrays. SetOffset keeps the cache while the new offset stays in
 * the same paragraph, and moves forward from what is already known instead of rescanning. The memo
 * keeps these navigators in the list filled by AttachNavigator and resets or detaches them when
 * its text is replaced or it is destroyed.
 */
#include "memo/Navigator.h"

#include <algorithm>

#include "memo/SpanMemo.h"

TSpanNavigatorU::TSpanNavigatorU(TObject* memo)
{
    if (memo) {
        // A non-null object that is not a TSpanMemoU throws; a null memo leaves the navigator
        // unattached, and every query then returns 0 or nullptr.
        memo_ = dynamic_cast<TSpanMemoU*>(memo);
        if (!memo_) throw ESpanMemoError("Internal error: component is not a TSpanMemoU");
        memo_->AttachNavigator(this);
    }
}

TSpanNavigatorU::~TSpanNavigatorU()
{
    // Unregisters before OnDestroy runs, so the memo's list no longer holds this pointer once the
    // handler sees it.
    if (memo_) memo_->DetachNavigator(this);
    if (OnDestroy) OnDestroy(this);
}

void TSpanNavigatorU::Detach()
{
    // With no memo, FindParagraph returns at once, so para_ stays null; the offset goes to 0
    // because there is no text left to clamp it to.
    memo_ = nullptr;
    Invalidate();
    offset_ = 0;
}

void TSpanNavigatorU::Invalidate()
{
    para_ = nullptr;
    paraIndex_ = -1;
    inPara_ = kUnknown;
    run_ = kUnknown;
    line_ = kUnknown;
    // The offset is kept and the next query rebuilds everything through FindParagraph; the line
    // view is unhooked so that it no longer points at the old record.
    lines_.SetParagraph(nullptr);
}

void TSpanNavigatorU::Assign(const TSpanNavigatorU& o)
{
    offset_ = o.offset_;
    para_ = o.para_;
    paraIndex_ = o.paraIndex_;
    inPara_ = o.inPara_;
    run_ = o.run_;
    line_ = o.line_;
    // The memo link is not copied, so the copied paragraph pointer and index only make sense when
    // both navigators work on the same memo.
    lines_.SetParagraph(para_);
}

void TSpanNavigatorU::FindParagraph()
{
    if (!memo_) return;
    // The offset may have been set while no memo was attached, or the text may have shrunk since
    // then. An offset equal to the total falls into the last paragraph. For example, with
    // paragraphs "ab" and "c" (starts 0 and 4), offset 3 (the LF) gives paragraph 0 with inPara_
    // 3, and offset 4 gives paragraph 1 with inPara_ 0.
    offset_ = std::clamp(offset_, 0, memo_->TextLength());
    paraIndex_ = memo_->ParagraphOfOffset(offset_);
    para_ = memo_->ParagraphRecord(paraIndex_);
    inPara_ = offset_ - memo_->ParagraphOffset(paraIndex_);
    run_ = kUnknown;
    line_ = kUnknown;
    lines_.SetParagraph(para_);
}

void TSpanNavigatorU::SetOffset(int32_t a)
{
    if (memo_) a = std::clamp(a, 0, memo_->TextLength());
    if (para_) {
        // The paragraph's start comes from the cache; end is the LF of its break. For "ab"
        // starting at 0, offsets 0 to 3 keep the cache and offset 4 drops it.
        int32_t start = offset_ - inPara_;
        int32_t end = start + para_->Length() + 1;
        if (a < start || a > end) {
            Invalidate();
        } else if (a < offset_) {
            // Moving backward makes the cached run and line too far along, and scanning only goes
            // forward, so they are recomputed from zero when next asked.
            inPara_ = a - start;
            run_ = kUnknown;
            line_ = kUnknown;
        } else {
            inPara_ = a - start;
            // Forward within the paragraph: advance what is known, no rescan.
            if (run_ != kUnknown)
                while (run_ < static_cast<int32_t>(para_->runs.size()) &&
                    para_->runs[run_].position < inPara_)
                    ++run_;
            // The last line is never passed, because it also holds the break offsets past its
            // stop.
            if (line_ != kUnknown)
                while (line_ + 1 < para_->LineCount() && para_->lines[line_].stop <= inPara_)
                    ++line_;
        }
    }
    offset_ = a;
}

int32_t TSpanNavigatorU::ParagraphIndex()
{
    if (paraIndex_ < 0) FindParagraph();
    return paraIndex_;
}

TParagraph* TSpanNavigatorU::Paragraph()
{
    if (!para_) FindParagraph();
    return para_;
}

int32_t TSpanNavigatorU::OffsetInParagraph()
{
    if (!para_) FindParagraph();
    // para_ stays null only without a memo, and the offset within the paragraph is then reported
    // as 0.
    return para_ ? inPara_ : 0;
}

int32_t TSpanNavigatorU::RunIndex()
{
    if (!Paragraph()) return 0;
    // run_ counts the runs that start strictly before the position. With runs at 0 and 5 and
    // inPara_ 5, run_ is 1, so a run that starts exactly here is not yet counted.
    if (run_ == kUnknown) {
        run_ = 0;
        while (
            run_ < static_cast<int32_t>(para_->runs.size()) && para_->runs[run_].position < inPara_)
            ++run_;
    }
    return run_;
}

int32_t TSpanNavigatorU::LineInParagraph()
{
    if (!Paragraph()) return 0;
    if (line_ == kUnknown) {
        line_ = para_->LineCount() - 1;
        for (int32_t i = 0; i < para_->LineCount(); ++i)
            if (para_->lines[i].stop > inPara_) {
                line_ = i;
                break;
            }
    }
    return line_;
}

int32_t TSpanNavigatorU::Line()
{
    if (!memo_) return 0;
    // The memo's line store gives the paragraph's first display line; the line within the
    // paragraph is added to it.
    return LineInParagraph() + memo_->ParagraphFirstLine(ParagraphIndex());
}

int32_t TSpanNavigatorU::Column()
{
    if (!Paragraph()) return 0;
    // At the break offsets of the last line, this can be larger than the line's length.
    return inPara_ - para_->lines[LineInParagraph()].start;
}

int32_t TSpanNavigatorU::SetColumn(int32_t column)
{
    if (!Paragraph()) return offset_;
    const TLineRecord& r = para_->lines[LineInParagraph()];
    // The column is clamped to the line's length: for a line from 10 to 14, column 7 gives target
    // 14. offset_ - inPara_ is the paragraph's start, so SetOffset stays in this paragraph and
    // keeps the cache.
    int32_t target = r.start + std::clamp(column, 0, r.stop - r.start);
    SetOffset(offset_ - inPara_ + target);
    return offset_;
}

const TLineRecord* TSpanNavigatorU::GoToLine(int32_t n)
{
    if (!memo_) return nullptr;
    n = std::clamp(n, 0, memo_->LineCount() - 1);
    paraIndex_ = memo_->ParagraphOfLine(n);
    para_ = memo_->ParagraphRecord(paraIndex_);
    // Keeps line_ a valid index into the record's lines whatever the memo's line store reports for
    // this paragraph.
    line_ = std::clamp(n - memo_->ParagraphFirstLine(paraIndex_), 0, para_->LineCount() - 1);
    // Every cached value is set directly, with no scan; only the run is left to be found later.
    inPara_ = para_->lines[line_].start;
    offset_ = memo_->ParagraphOffset(paraIndex_) + inPara_;
    run_ = kUnknown;
    lines_.SetParagraph(para_);
    return &para_->lines[line_];
}

char16_t TSpanNavigatorU::CharAt()
{
    if (!Paragraph()) return 0;
    if (inPara_ < para_->Length()) return para_->text[inPara_];
    // The two break characters are not stored in the text: CR is reported at the paragraph's
    // length and LF one past it.
    return inPara_ == para_->Length() ? kCR : kLF;
}

const TFormatRun& TSpanNavigatorU::CurrentRun()
{
    // A static default, so the returned reference stays valid when no paragraph is found.
    static const TFormatRun plain{};
    if (!Paragraph()) return plain;
    return para_->FormatBefore(RunIndex());
}

TStyleByte TSpanNavigatorU::StyleAt()
{
    if (!memo_ || !memo_->StaticFormat() || !Paragraph()) return 0;
    const TLineRecord& r = para_->lines[LineInParagraph()];
    TStyleByte s = static_cast<TStyleByte>(r.startStyle);
    int32_t upto = std::min(inPara_, para_->Length());
    // Starts from the style at the start of the display line and applies each character's code up
    // to the position, so the cost grows with the column. The clamp stops the loop at the text's
    // end when the position is on the break.
    for (int32_t i = r.start; i < upto; ++i) ApplyCode(s, para_->text[i]);
    return s;
}

void TSpanNavigatorU::SkipRunsHere()
{
    if (!Paragraph()) return;
    RunIndex();
    // Advances past every run that starts exactly here, so that CurrentRun then yields the last of
    // them and a later InsertRun goes after them.
    while (run_ < static_cast<int32_t>(para_->runs.size()) && para_->runs[run_].position == inPara_)
        ++run_;
}

bool TSpanNavigatorU::NextRun(int32_t limit)
{
    if (!memo_ || !Paragraph()) return false;
    int32_t p = ParagraphIndex();
    int32_t r = RunIndex();
    // The next run beginning after the position, in this or a later paragraph.
    while (r < static_cast<int32_t>(para_->runs.size()) && para_->runs[r].position <= inPara_) ++r;
    for (int32_t i = p; i < memo_->ParagraphCount(); ++i) {
        TParagraph* q = memo_->ParagraphRecord(i);
        int32_t first = i == p ? r : 0;
        if (first < static_cast<int32_t>(q->runs.size())) {
            int32_t at = memo_->ParagraphOffset(i) + q->runs[first].position;
            // limit is an absolute offset; a next run past it means there is no move and the
            // position stays put.
            if (at > limit) return false;
            SetOffset(at);
            return true;
        }
        // Stops before scanning a paragraph whose start is already past the limit.
        if (memo_->ParagraphOffset(i + 1) > limit) return false;
    }
    return false;
}

bool TSpanNavigatorU::PrevRun(int32_t limit)
{
    if (!memo_ || !Paragraph()) return false;
    int32_t p = ParagraphIndex();
    // Because run_ counts only runs strictly before the position, r - 1 is the last such run, and
    // a run starting exactly here is never the answer.
    int32_t r = RunIndex();  // runs before the position
    for (int32_t i = p; i >= 0; --i) {
        TParagraph* q = memo_->ParagraphRecord(i);
        int32_t idx = i == p ? r - 1 : static_cast<int32_t>(q->runs.size()) - 1;
        if (idx >= 0) {
            int32_t at = memo_->ParagraphOffset(i) + q->runs[idx].position;
            if (at < limit) return false;
            SetOffset(at);
            return true;
        }
        // Earlier paragraphs all start below this one, so once a start falls below the limit no
        // run there can qualify.
        if (memo_->ParagraphOffset(i) < limit) return false;
    }
    return false;
}

void TSpanNavigatorU::InsertRun(const TFormatRun& run)
{
    if (!Paragraph()) return;
    TFormatRun r = run;
    // The clamp keeps the run from starting inside the paragraph break.
    r.position = std::min(inPara_, para_->Length());
    para_->InsertRun(RunIndex(), r);
    // The run goes in at the run index, after the runs already before the position. Counting it
    // afterwards puts the index past it, as SkipRunsHere would, so a second InsertRun here lands
    // after this one and the order of insertion is kept.
    ++run_;
}

void TSpanNavigatorU::DeleteRun()
{
    if (!Paragraph()) return;
    int32_t r = RunIndex();
    if (r >= static_cast<int32_t>(para_->runs.size()) || para_->runs[r].position != inPara_)
        throw ESpanMemoError("Internal SpanMemo error");
    // run_ is left as it was and now points at the run that followed the deleted one.
    para_->runs.erase(para_->runs.begin() + r);
}
