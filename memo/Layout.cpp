// Layout: word wrap of paragraphs into display lines, the bookkeeping of changed
// ranges, and background formatting in bounded slices posted on the loop.
#include <algorithm>
#include <chrono>

#include "memo/SpanMemo.h"
#include "platform/ui/Messages.h"

namespace {

uint64_t NowMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

int32_t TSpanMemoU::ClientTextWidth() const { return ClientWidth(); }

int32_t TSpanMemoU::AvailableWidth() const
{
    int64_t w;
    if (wordWrap_ || alignment_ != taLeftJustify)
        w = static_cast<int64_t>(ClientTextWidth()) - leftMargin_ - rightMargin_;
    else
        w = static_cast<int64_t>(INT32_MAX) - rightMargin_;
    return static_cast<int32_t>(std::clamp<int64_t>(w, 1, INT32_MAX));
}

int32_t TSpanMemoU::TabWidth() const
{
    // Tab stops are TabStops spaces of the control's font, as painting places them.
    int32_t space = measurer_ ? measurer_->SpaceWidth(0) : 1;
    return std::max(1, tabStops_ * std::max(space, 1));
}

int32_t TSpanMemoU::WrapParagraph(int32_t i, int32_t& first, int32_t& last, bool full)
{
    (void)full;
    TParagraph* P = paras_.Get(i);
    if (!P) return 0;
    if (!P->keywordsApplied) ApplyKeywordsToParagraph(i);
    P->formatted = true;
    ForgetNavigatorsIn(i);
    const int32_t oldCount = P->LineCount();
    const int32_t n = P->Length();
    if (!measurer_) {
        int32_t style = P->lines[0].startStyle;
        P->ResetLines(style);
        first = last = 0;
        const int32_t delta = P->LineCount() - oldCount;
        lineStore_.AddToSize(i, delta);
        if (delta != 0) NoteLayoutChanged(i, oldCount, delta);
        return delta;
    }
    const int32_t widestBefore = widest_;
    first = std::clamp(first, 0, oldCount - 1);
    const int32_t avail = AvailableWidth();
    const int32_t tab = TabWidth();
    const std::u16string& t = P->text;
    const auto& runs = P->runs;
    const int32_t runCount = static_cast<int32_t>(runs.size());

    // Old lines after an edit that a new line may meet (see ReplaceParagraphs).
    bool keywords = applyKeyWords_ && keywords_.Count() > 0;
    bool reuse = !full && reusePara_ == i && reuseSafeFrom_ != INT32_MAX && !keywords &&
        reuseFrom_ > first && reuseFrom_ < oldCount;
    std::vector<TLineRecord> old;
    if (reuse) old = P->lines;
    size_t tail = reuse ? static_cast<size_t>(reuseFrom_) : 0;
    if (reusePara_ == i) reusePara_ = -1;
    bool stopped = false;
    std::vector<TLineRecord> out(P->lines.begin(), P->lines.begin() + first);
    // A new line that ends where an old line after the edit begins: from there on the old
    // lines hold (same text, same style, no runs), and the walk ends.
    auto meetsOldLine = [&](int32_t stop) {
        if (!reuse || stop < reuseSafeFrom_) return false;
        while (tail < old.size() && old[tail].start < stop) ++tail;
        if (tail >= old.size() || old[tail].start != stop) return false;
        out.insert(out.end(), old.begin() + static_cast<std::ptrdiff_t>(tail), old.end());
        return true;
    };
    TLineRecord line;
    line.start = P->lines[first].start;
    line.startStyle = P->lines[first].startStyle;
    int32_t runIdx = 0;
    // The runs that begin before an offset, by binary search.
    auto runsBefore = [&](int32_t at) {
        return static_cast<int32_t>(
            std::lower_bound(runs.begin(), runs.end(), at,
                [](const TFormatRun& r, int32_t v) { return r.position < v; }) -
            runs.begin());
    };
    runIdx = runsBefore(line.start);
    line.runIndex = runIdx;
    TStyleByte code = static_cast<TStyleByte>(line.startStyle);
    // The format in force: runs at or before the position.
    auto formatAt = [&](int32_t pos, int32_t& idx) -> const TFormatRun& {
        while (idx < runCount && runs[idx].position <= pos) ++idx;
        return P->FormatBefore(idx);
    };
    int32_t fmtIdx = runIdx;
    const uint8_t fontStyle = static_cast<uint8_t>(Font().Style());
    auto styleAt = [&](int32_t pos) { return MeasureStyle(code, formatAt(pos, fmtIdx), fontStyle); };

    int32_t x = 0, spaces = 0;
    line.justifyStart = line.start;
    int32_t pos = line.start;
    auto push = [&](TLineRecord r) {
        NoteLineWidth(i, r.width);
        out.push_back(r);
    };
    // A paragraph's last line and a cut line are never justified.
    auto pushUnjustified = [&](int32_t stop, int32_t width) {
        TLineRecord r = line;
        r.stop = stop;
        r.width = r.fullWidth = width;
        r.spaceCount = 0;
        r.justifyStart = stop;
        push(r);
    };
    auto startLine = [&](int32_t at) {
        line = TLineRecord{};
        line.start = at;
        line.justifyStart = at;
        line.startStyle = code;
        line.runIndex = runsBefore(at);
        x = 0;
        spaces = 0;
    };

    int32_t wordScanFrom = -1, wordScanEnd = -1;
    const int32_t averageWidth = std::max(1, measurer_->AverageCharWidth());
    // A piece of ordinary characters in one style from `at` (after styleAt(at)): up to
    // `stop`, the next run, a tab or a style code, and no longer than what may fit in
    // `room` pixels, so that a word far wider than the line is not scanned past its cut.
    auto pieceFrom = [&](int32_t at, int32_t stop, int64_t room) {
        const int64_t most = std::clamp<int64_t>(room / averageWidth + 8, 8, 256);
        const int32_t nextRun = fmtIdx < runCount ? runs[fmtIdx].position : INT32_MAX;
        const int32_t end = static_cast<int32_t>(std::min<int64_t>({stop, nextRun, at + most}));
        const char16_t* d = t.data();
        int32_t e = at + 1;
        while (e < end && d[e] != kTab && !(staticFormat_ && IsStyleCode(d[e]))) ++e;
        return e;
    };
    while (pos < n) {
        // A blank run: codes, tabs and spaces.
        int32_t blankX = x, blankOff = pos, runSpaces = 0;
        while (pos < n) {
            char16_t c = t[pos];
            if (staticFormat_ && IsStyleCode(c)) {
                ApplyCode(code, c);
            } else if (c == kTab) {
                x = (x / tab + 1) * tab;
                line.justifyStart = pos;
                blankOff = pos;
                spaces = runSpaces = 0;
            } else if (c == kSpace) {
                x += measurer_->SpaceWidth(styleAt(pos));
                ++runSpaces;
            } else {
                break;
            }
            ++pos;
        }
        spaces += runSpaces;
        if (line.start > 0 && blankOff == line.start && pos > line.start && !out.empty()) {
            // Blanks that would begin a later line stay at the end of the line before.
            out.back().stop = pos;
            out.back().fullWidth += x;
            startLine(pos);
        }
        if (pos >= n) break;
        // A word, measured in pieces split at codes and run boundaries; measuring stops
        // once the word cannot fit, so that a long word costs what its lines cost.
        int32_t wordStart = pos, wordX = x;
        TStyleByte wordCode = code;
        int32_t wordFmt = fmtIdx;
        // A long word cut over many lines keeps its end: no rescan from every line's start.
        if (!(pos > wordScanFrom && pos < wordScanEnd)) {
            wordScanFrom = pos;
            wordScanEnd = static_cast<int32_t>(WordEnd(t, pos));
        }
        int32_t wordEnd = wordScanEnd;
        auto measureWord = [&](int32_t from, int32_t limit, int32_t& at) {
            int32_t w = 0, lastW = 0;
            at = from;
            while (at < wordEnd && w <= limit) {
                if (staticFormat_ && IsStyleCode(t[at])) {
                    ApplyCode(code, t[at++]);
                    continue;
                }
                TStyleByte st = styleAt(at);
                const int32_t end = pieceFrom(at, wordEnd, int64_t{limit} - w);
                at += measurer_->AddAdvances(
                    std::u16string_view(t).substr(at, end - at), st, int64_t{limit} + 1, w, lastW);
            }
            return w;
        };
        int32_t w = measureWord(pos, avail - x, pos);
        x += w;
        if (x <= avail && pos >= wordEnd) continue;
        if (wordStart > line.start) {
            // The line ends before the word; the blanks before it stay on the line.
            TLineRecord r = line;
            r.stop = wordStart;
            r.width = blankX;
            r.fullWidth = wordX;
            r.spaceCount = spaces - runSpaces;
            push(r);
            if (meetsOldLine(r.stop)) {
                stopped = true;
                break;
            }
            code = wordCode;
            fmtIdx = wordFmt;
            startLine(wordStart);
            w = measureWord(wordStart, avail, pos);
            x = w;
            if (w <= avail && pos >= wordEnd) continue;
            x = 0;
        }
        // The word begins the line and is too wide: cut it.
        code = static_cast<TStyleByte>(line.startStyle);
        fmtIdx = line.runIndex;
        int32_t k = line.start, taken = 0, lastW = 0;
        bool lastOrdinary = false;
        while (taken < avail && k < n) {
            char16_t c = t[k];
            if (staticFormat_ && IsStyleCode(c)) {
                ApplyCode(code, c);
                lastOrdinary = false;
                ++k;
            } else if (c == kTab) {
                taken = (taken / tab + 1) * tab;
                lastOrdinary = false;
                ++k;
            } else {
                // Characters are taken one at a time until the line is full, a piece of
                // one style per call.
                TStyleByte st = styleAt(k);
                const int32_t end = pieceFrom(k, n, int64_t{avail} - taken);
                k += measurer_->AddAdvances(
                    std::u16string_view(t).substr(k, end - k), st, avail, taken, lastW);
                lastOrdinary = true;
            }
        }
        int32_t atK = runsBefore(k);
        bool runAtK = atK < runCount && runs[atK].position == k;
        if (k - line.start > 1 && taken >= avail && lastOrdinary &&
            !(k < n && staticFormat_ && IsStyleCode(t[k])) && !runAtK) {
            --k;
            taken -= lastW;
        }
        // The code style at the cut.
        code = static_cast<TStyleByte>(line.startStyle);
        if (staticFormat_)
            for (int32_t j = line.start; j < k; ++j)
                if (IsStyleCode(t[j])) ApplyCode(code, t[j]);
        fmtIdx = line.runIndex;
        pushUnjustified(k, taken);
        if (meetsOldLine(k)) {
            stopped = true;
            break;
        }
        startLine(k);
        pos = k;
    }
    if (!stopped && (pos > line.start || out.empty() || line.start < n)) pushUnjustified(n, x);
    size_t keptTail = stopped ? old.size() - tail : 0;
    P->lines = std::move(out);
    bool widestLost = false;
    if (widestPara_ == i) {
        // The widest paragraph narrowed: the widest line is to be found again.
        int32_t w = 0;
        for (const TLineRecord& r : P->lines) w = std::max(w, r.width);
        widestLost = w < widest_;
        if (widestLost) widestPara_ = -1;
    }
    int32_t delta = P->LineCount() - oldCount;
    lineStore_.AddToSize(i, delta);
    const bool barSpan = !wordWrap_ && HasHorizontalBar();
    if (delta != 0 || (barSpan && (widestLost || widest_ != widestBefore)))
        NoteLayoutChanged(i, oldCount, delta);
    last = P->LineCount() - 1 - static_cast<int32_t>(keptTail);
    return delta;
}

int32_t TSpanMemoU::OffsetToX(int32_t offset)
{
    offset = NormalizeOffset(offset);
    int32_t p = ParagraphOfOffset(offset);
    TParagraph* P = paras_.Get(p);
    if (!P->formatted) {
        ApplyKeysUpTo(p);
        int32_t a = 0, b = 0;
        WrapParagraph(p, a, b, true);
    }
    if (!measurer_) return 0;
    int32_t in = offset - ParagraphOffset(p);
    int32_t line = 0;
    while (line + 1 < P->LineCount() && P->lines[line].stop <= in) ++line;
    const TLineRecord& r = P->lines[line];
    TStyleByte code = static_cast<TStyleByte>(r.startStyle);
    int32_t idx = r.runIndex, x = 0, tab = TabWidth();
    for (int32_t k = r.start; k < in; ++k) {
        char16_t c = P->text[k];
        while (idx < static_cast<int32_t>(P->runs.size()) && P->runs[idx].position <= k) ++idx;
        TStyleByte style =
            MeasureStyle(code, P->FormatBefore(idx), static_cast<uint8_t>(Font().Style()));
        if (staticFormat_ && IsStyleCode(c))
            ApplyCode(code, c);
        else if (c == kTab)
            x = (x / tab + 1) * tab;
        else if (c == kSpace)
            x += measurer_->SpaceWidth(style);
        else
            x += measurer_->TextWidth(std::u16string_view(&P->text[k], 1), style);
    }
    return x;
}

int32_t TSpanMemoU::RewrapStartLine(int32_t i, int32_t at) const
{
    const TParagraph* P = paras_.Get(i);
    if (!P) return 0;
    int32_t k = 0;
    while (k + 1 < P->LineCount() && P->lines[k].stop <= at) ++k;
    auto startsAWord = [&](int32_t line) {
        int32_t s = P->lines[line].start;
        return s == 0 || P->text[s - 1] == kSpace || P->text[s - 1] == kTab;
    };
    while (k > 0 && !startsAWord(k)) --k;
    return std::max(k - 1, 0);
}

// ---------------------------------------------------------------- the view after formatting

void TSpanMemoU::NoteLayoutChanged(int32_t i, int32_t oldCount, int32_t delta)
{
    // An edit's end keeps the view itself (FinishViewUpdate).
    if (endingUpdate_ || updateCount_ > 0) return;
    barsBehind_ = true;
    // Lines gained or lost above the view move it with them: the top line keeps its text.
    if (delta != 0 && ParagraphFirstLine(i) + oldCount <= topLine_) {
        topLine_ = std::clamp(topLine_ + delta, 0, std::max(LineCount() - 1, 0));
        const int32_t lh = DisplayLineHeight();
        view_.vPos = static_cast<int32_t>(std::clamp<int64_t>(
            int64_t{topLine_} * lh + view_.vPos % lh, 0, INT32_MAX));
        Invalidate();  // the caret moved with its text: its client place stays
    }
    // The bars follow on the loop, never from inside painting or a caller's handler.
    if (!inSlice_) PostSlice();
}

void TSpanMemoU::SettleFormattedLines()
{
    if (!barsBehind_ || updateCount_ > 0) return;
    barsBehind_ = false;
    if (!HandleAllocated()) return;
    topLine_ = std::clamp(topLine_, 0, std::max(LineCount() - 1, 0));
    FollowWidest();
    UpdateVScrollBar();
    if (Focused() && !displayOnly_) UpdateCaret(false);
    Invalidate();
}

void TSpanMemoU::FollowWidest()
{
    // Wrapped lines never pass the page: the bar's range does not depend on them.
    if (wordWrap_ || !HasHorizontalBar()) return;
    // Found again, the widest can only narrow: nothing to find below 0.
    if (widestPara_ < 0 && widest_ > 0) FindWidest();
    if (widest_ != view_.barWidest) UpdateHScrollBar();
}

void TSpanMemoU::FindWidest()
{
    // Paragraphs not formatted yet keep old widths; formatting them raises the widest.
    widest_ = 0;
    widestPara_ = -1;
    for (int32_t i = 0; i < ParagraphCount(); ++i) {
        const TParagraph* P = paras_.Get(i);
        if (!P->formatted) continue;
        for (const TLineRecord& r : P->lines) NoteLineWidth(i, r.width);
    }
}

void TSpanMemoU::NoteLineWidth(int32_t i, int32_t width)
{
    widest_ = std::max(widest_, width);
    if (!wordWrap_ && width >= widest_) widestPara_ = i;
}

// ---------------------------------------------------------------- changed ranges

void TSpanMemoU::MarkChanged(int32_t a, int32_t l, int32_t b)
{
    if (changedLastPara_ < 0) {
        changedFirstPara_ = ParagraphCount();
        changedFirstLine_ = LineCount();
    }
    if (a <= changedFirstPara_) {
        changedFirstPara_ = a;
        changedFirstLine_ = std::min(changedFirstLine_, ParagraphFirstLine(a) + l);
    }
    changedLastPara_ = std::max(changedLastPara_, b);
    lastParsed_ = std::min(lastParsed_, a - 1);
}

void TSpanMemoU::ClearChangedRange()
{
    changedFirstPara_ = ParagraphCount();
    changedFirstLine_ = LineCount();
    changedLastPara_ = -1;
}

int32_t TSpanMemoU::PageLines() const
{
    int32_t h = lineHeight_ > 0 ? lineHeight_
        : measurer_             ? std::max(1, measurer_->LineHeight())
                                : 16;
    return std::max(1, ClientHeight() / h + 1);
}

void TSpanMemoU::EndUpdate()
{
    if (updateCount_ > 0) --updateCount_;
    if (updateCount_ == 0) EndOfUpdate();
}

void TSpanMemoU::EndOfUpdate()
{
    endingUpdate_ = true;
    if (changedLastPara_ >= 0) {
        int32_t f = std::min(changedFirstPara_, ParagraphCount() - 1);
        int32_t last = std::min(changedLastPara_, ParagraphCount() - 1);
        ApplyKeysUpTo(f);
        int32_t first = 0, lastLine = 0;
        if (!paras_.Get(f)->formatted) {
            const TParagraph* P = paras_.Get(f);
            first = 0;
            while (first + 1 < P->LineCount() &&
                ParagraphFirstLine(f) + first + 1 <= changedFirstLine_)
                ++first;
            WrapParagraph(f, first, lastLine, false);
        }
        int32_t pageEnd = topLine_ + PageLines();
        for (int32_t i = f + 1; i <= last; ++i) {
            TParagraph* P = paras_.Get(i);
            if (P->formatted) continue;
            if (updateMode_ == umImmediate || ParagraphFirstLine(i) <= pageEnd) {
                ApplyKeysUpTo(i);
                int32_t a = 0, b = 0;
                WrapParagraph(i, a, b, true);
            } else {
                if (bgLast_ < 0) bgNext_ = i;
                bgNext_ = std::min(bgNext_, i);
                bgLast_ = std::max(bgLast_, last);
                break;
            }
        }
        ResetNavigatorCaches();
        topLine_ = std::min(topLine_, LineCount() - 1);
        Invalidate();
    }
    ClearChangedRange();
    endingUpdate_ = false;
    barsBehind_ = false;  // the view is settled here
    FinishViewUpdate();
    if (bgLast_ >= 0) {
        if (updateMode_ == umImmediate)
            FormatRange(bgNext_, bgLast_, false);
        else if (updateMode_ == umBackground)
            PostSlice();
    }
    Change();
}

// ---------------------------------------------------------------- background

void TSpanMemoU::ResetFormatting()
{
    reusePara_ = -1;
    widest_ = 0;
    widestPara_ = -1;
    for (int32_t i = 0; i < ParagraphCount(); ++i) paras_.Get(i)->formatted = false;
    NoteUnformatted(0);
    bgNext_ = 0;
    bgLast_ = ParagraphCount() - 1;
    if (ComponentState() & csLoading) return;
    if (updateCount_ > 0) return;
    if (!HandleAllocated()) return;
    if (updateMode_ == umImmediate)
        FormatRange(0, ParagraphCount() - 1, false);
    else if (updateMode_ == umBackground)
        PostSlice();
}

void TSpanMemoU::PostSlice()
{
    if (slicePending_ || (bgLast_ < 0 && !barsBehind_) || !HandleAllocated()) return;
    slicePending_ = true;
    PostMessage(Handle(), WM_SPANMEMO_SLICE, 1, 0);
}

void TSpanMemoU::ReportProgress(int32_t next, bool force)
{
    if (!OnProgress) return;
    uint64_t now = NowMs();
    if (!force && now - lastProgressMs_ <= kProgressIntervalMs) return;
    lastProgressMs_ = now;
    int32_t pc =
        ParagraphCount() > 0 ? static_cast<int32_t>(int64_t(next) * 100 / ParagraphCount()) : 0;
    progress_ = std::min(pc, 99);
    FireEvent(OnProgress, this);
}

void TSpanMemoU::BackgroundSlice(bool repost)
{
    slicePending_ = false;
    // Skipped during an update: the end-of-update posts again.
    if (updateCount_ > 0) return;
    if (bgLast_ >= 0) {
        bgLast_ = std::min(bgLast_, ParagraphCount() - 1);
        if (bgNext_ > bgLast_) {
            bgNext_ = 0;
            bgLast_ = -1;
        }
    }
    if (bgLast_ >= 0) {
        // A margin below the budget: the paragraph that passes the deadline still finishes.
        uint64_t deadline =
            NowMs() + static_cast<uint64_t>(std::max(1, sliceBudgetMs_ * 4 / 5));
        bool any = false;
        inSlice_ = true;
        while (bgNext_ <= bgLast_ && NowMs() < deadline) {
            ReportProgress(bgNext_, false);
            TParagraph* P = paras_.Get(bgNext_);
            if (!P->formatted) {
                ApplyKeysUpTo(bgNext_);
                int32_t a = 0, b = 0;
                WrapParagraph(bgNext_, a, b, true);
                any = true;
            }
            ++bgNext_;
            if (bgNext_ > bgLast_ && bgNext_ < ParagraphCount() &&
                !paras_.Get(bgNext_)->formatted)
                ++bgLast_;
        }
        inSlice_ = false;
        if (any) {
            ResetNavigatorCaches();
            Invalidate();
        }
        if (bgNext_ > bgLast_) {
            bgNext_ = 0;
            bgLast_ = -1;
            progress_ = 100;
            FireEvent(OnProgress, this);
        }
    }
    // Each step that changed the line count gives the bars the new range, the view kept.
    SettleFormattedLines();
    // Never a nested loop here: the next slice comes from the loop, after what is queued.
    if (bgLast_ >= 0 && repost && updateMode_ == umBackground) PostSlice();
}

void TSpanMemoU::FormatRange(int32_t first, int32_t last, bool force)
{
    last = std::min(last, ParagraphCount() - 1);
    first = std::max(first, 0);
    if (last < first) return;
    bool fromCursor = bgLast_ >= 0 && first <= bgNext_;
    formatting_ = true;
    for (int32_t i = first; i <= last; ++i) {
        ApplyKeysUpTo(i);
        TParagraph* P = paras_.Get(i);
        if (force || !P->formatted) {
            ReportProgress(i, false);
            int32_t a = 0, b = 0;
            WrapParagraph(i, a, b, true);
        }
    }
    formatting_ = false;
    ResetNavigatorCaches();
    if (fromCursor && last >= bgLast_) {
        bgNext_ = 0;
        bgLast_ = -1;
        progress_ = 100;
        FireEvent(OnProgress, this);
    }
}

bool TSpanMemoU::FormattedBefore(int32_t p)
{
    while (formattedPrefix_ < p && paras_.Get(formattedPrefix_)->formatted) ++formattedPrefix_;
    return formattedPrefix_ >= p;
}

void TSpanMemoU::FormatUpToLine(int32_t line)
{
    // Line numbers below a paragraph are final once every paragraph before it is formatted.
    FormattedBefore(ParagraphCount());
    for (int32_t i = formattedPrefix_; i < ParagraphCount(); ++i) {
        if (line < ParagraphFirstLine(i)) return;
        if (!paras_.Get(i)->formatted) {
            ApplyKeysUpTo(i);
            int32_t a = 0, b = 0;
            WrapParagraph(i, a, b, true);
        }
        if (i == formattedPrefix_) ++formattedPrefix_;
        if (line < ParagraphFirstLine(i + 1)) return;
    }
}

void TSpanMemoU::SetTopLine(int32_t line) { topLine_ = std::clamp(line, 0, LineCount() - 1); }
