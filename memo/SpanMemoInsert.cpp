// The core insert that every change of text goes through, and undo and redo.
#include <algorithm>

#include "memo/SpanMemo.h"

namespace {

// Splits text at CR and CR LF; a lone LF is an ordinary character.
std::vector<std::u16string> SplitParagraphs(const std::u16string& text)
{
    std::vector<std::u16string> pieces(1);
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == kCR) {
            if (i + 1 < text.size() && text[i + 1] == kLF) ++i;
            pieces.emplace_back();
        } else {
            pieces.back().push_back(c);
        }
    }
    return pieces;
}

bool IsBlank(char16_t c) { return c == kSpace || c == kTab; }

void TrimTrailingBlanks(std::u16string& s)
{
    while (!s.empty() && IsBlank(s.back())) s.pop_back();
}

}  // namespace

void TSpanMemoU::InsertTextAt(std::u16string_view text) { InsertText(std::u16string(text), false); }

void TSpanMemoU::SetSelText(std::u16string_view text)
{
    std::u16string t(text);
    if (extraColumns_ > 0 && HasOption(pmoPutExtraSpaces) && !blockActive_)
        t.insert(0, static_cast<size_t>(extraColumns_), kSpace);
    InsertText(std::move(t), false);
}

void TSpanMemoU::DeleteBlockColumns()
{
    blockActive_ = false;
    int32_t pa = ParagraphOfOffset(selStart_), pb = ParagraphOfOffset(selEnd_);
    int32_t left = std::min(blockLeft_, blockRight_), right = std::max(blockLeft_, blockRight_);
    BeginUpdate();
    for (int32_t p = pa; p <= pb; ++p) {
        const std::u16string& t = paras_.Get(p)->text;
        int32_t a = ColumnToIndex(t, left, tabStops_, staticFormat_);
        int32_t b = ColumnToIndex(t, right, tabStops_, staticFormat_);
        if (b <= a) continue;
        int32_t base = offsets_.Start(p);
        SetSelectionRaw(base + a, base + b, true);
        InsertText(u"", false);
    }
    SetSelectionRaw(std::min(ParagraphOffset(pa) +
                            ColumnToIndex(paras_.Get(pa)->text, left, tabStops_, staticFormat_),
                        TextLength()),
        -1, false);
    EndUpdate();
}

void TSpanMemoU::InsertText(std::u16string txt, bool styleCodeInsert)
{
    FireEvent(OnBeforeChange, this, txt);
    if (auto z = txt.find(u'\0'); z != std::u16string::npos) txt.resize(z);
    if (selStart_ == selEnd_ && txt.empty()) return;
    if (blockActive_) {
        DeleteBlockColumns();
        if (txt.empty()) return;
    }
    extraColumns_ = 0;
    view_.rememberedX = kNoRememberedX;

    int32_t s = NormalizeOffset(std::min(selStart_, selEnd_));
    int32_t e = NormalizeOffset(std::max(selStart_, selEnd_));
    if (s == e && txt.empty()) {  // only half a break was selected: nothing to change
        SetSelectionRaw(s, s, false);
        return;
    }
    int32_t pa = ParagraphOfOffset(s), pb = ParagraphOfOffset(e);
    int32_t oa = s - offsets_.Start(pa), ob = e - offsets_.Start(pb);
    std::u16string replaced = GetTextRange(s, e);

    // With pmoDiscardTrailingSpaces, a change that ends paragraphs leaves no blanks there.
    std::vector<std::u16string> pieces = SplitParagraphs(txt);
    bool endsParagraph = ob == paras_.Get(pb)->Length();
    if (HasOption(pmoDiscardTrailingSpaces) && (pieces.size() > 1 || endsParagraph)) {
        if (std::all_of(pieces[0].begin(), pieces[0].end(), IsBlank)) {
            const std::u16string& ta = paras_.Get(pa)->text;
            while (oa > 0 && IsBlank(ta[oa - 1])) --oa, --s;
            replaced = GetTextRange(s, e);
        }
        for (size_t i = 0; i + 1 < pieces.size(); ++i) TrimTrailingBlanks(pieces[i]);
        if (endsParagraph) TrimTrailingBlanks(pieces.back());
    }

    // Codes that keep the style of the text after the change as it was.
    if (staticFormat_ && !styleCodeInsert && !insideUndoRedo_) {
        TStyleByte net = ApplyCodes(ApplyCodes(0, txt), replaced);
        if (net) pieces.back() += ClosingCodes(net);
    }

    // Every limit is checked before anything changes.
    const TParagraph* A = paras_.Get(pa);
    const TParagraph* B = paras_.Get(pb);
    int64_t tail = B->Length() - ob;
    int64_t inserted = 0;
    for (auto& p : pieces) inserted += static_cast<int64_t>(p.size());
    inserted += 2 * static_cast<int64_t>(pieces.size() - 1);
    int64_t firstLen =
        oa + static_cast<int64_t>(pieces[0].size()) + (pieces.size() == 1 ? tail : 0);
    int64_t lastLen = static_cast<int64_t>(pieces.back().size()) + tail;
    int64_t longest = std::max(firstLen, lastLen);
    for (auto& p : pieces) longest = std::max<int64_t>(longest, static_cast<int64_t>(p.size()));
    if (!FitsTextLimits(longest, static_cast<int64_t>(TextLength()) - (e - s) + inserted))
        throw ESpanMemoError("Text too long");
    (void)A;

    RecordUndo(s, static_cast<int32_t>(inserted), replaced);
    MarkChanged(pa, RewrapStartLine(pa, oa), pb);
    modified_ = true;

    bool neutral = true;
    if (staticFormat_) {
        TStyleByte net = ApplyCodes(0, replaced);
        for (const auto& p : pieces) net = ApplyCodes(net, p);
        neutral = net == 0;
    }
    ReplaceParagraphs(pa, oa, pb, ob, pieces, neutral);
    FollowEdit(s, e - s, static_cast<int32_t>(inserted));
    int32_t k = static_cast<int32_t>(pieces.size());

    updateCount_++;
    FireEvent(OnParse, this, s, s + static_cast<int32_t>(inserted));
    if (updateCount_ == 1) ApplyKeysUpTo(pa + k - 1);
    int32_t caret = s + static_cast<int32_t>(inserted);
    SetSelectionRaw(caret, caret, false);
    blockActive_ = false;
    updateCount_--;
    if (updateCount_ == 0) {
        EndOfUpdate();
        ScrollInView();
    }
}

void TSpanMemoU::ReplaceParagraphs(int32_t pa, int32_t oa, int32_t pb, int32_t ob,
    const std::vector<std::u16string>& pieces, bool styleNeutral)
{
    int32_t k = static_cast<int32_t>(pieces.size());
    int32_t old = pb - pa + 1;
    TParagraph* A = paras_.Get(pa);
    TParagraph* B = paras_.Get(pb);
    // An edit within one paragraph replaces in place; otherwise the tail moves.
    bool inPlace = k == 1 && pa == pb;
    // A hint from an earlier edit no longer describes the runs; this edit may leave one.
    bool hintHere = inPlace && matchHint_.para < 0 && A->parsed;
    matchHint_ = MatchHint{};
    if (hintHere) {
        size_t head = 0, beforeEnd = 0;
        for (const auto& r : A->runs) {
            head += r.position < oa;
            beforeEnd += r.position < ob;
        }
        matchHint_ = MatchHint{pa, oa, oa + static_cast<int32_t>(pieces[0].size()), head,
            A->FormatBefore(static_cast<int32_t>(beforeEnd))};
    }
    std::u16string tail = inPlace ? std::u16string() : B->text.substr(ob);
    std::vector<TFormatRun> tailRuns;
    for (auto& r : B->runs)
        if (r.position >= ob) tailRuns.push_back(r);
    int32_t oldLinesTotal = lineStore_.Start(pb + 1) - lineStore_.Start(pa);

    // The first paragraph: its head, the first piece and (alone) the tail.
    std::vector<TFormatRun> headRuns;
    for (auto& r : A->runs)
        if (r.position < oa) headRuns.push_back(r);
    // Lines before the change hold when the paragraph's layout is current (see
    // RewrapStartLine for where they stop holding).
    int32_t keepLine = A->formatted ? RewrapStartLine(pa, oa) : 0;
    TFormatRef headFormat = A->startFormat;
    bool runsBefore = !headRuns.empty();
    // Within one plain paragraph the lines after the edit are kept, shifted, for rewrapping
    // to reuse.
    bool keepTail = pa == pb && k == 1 && A->formatted && styleNeutral;
    std::vector<TLineRecord> oldLines;
    int32_t lineOfEnd = 0, oldLength = A->Length();
    if (keepTail) {
        oldLines = A->lines;
        while (lineOfEnd + 1 < A->LineCount() && A->lines[lineOfEnd].stop <= ob) ++lineOfEnd;
        keepTail = lineOfEnd + 1 < A->LineCount();
    }
    if (reusePara_ == pa || reusePara_ >= pa) reusePara_ = -1;

    if (inPlace) {
        A->text.replace(oa, ob - oa, pieces[0]);
    } else {
        A->text.resize(oa);
        A->text += pieces[0];
        if (k == 1) A->text += tail;
    }
    A->runs = std::move(headRuns);
    if (k == 1) {
        int32_t shift = oa + static_cast<int32_t>(pieces[0].size()) - ob;
        for (auto r : tailRuns) {
            r.position += shift;
            A->runs.push_back(r);
        }
    }
    A->lines.resize(keepLine + 1);
    A->lines[keepLine].stop = A->Length();
    if (keepTail) {
        int32_t delta = A->Length() - oldLength;
        A->lines[keepLine].stop = oldLines[lineOfEnd].stop + delta;
        for (size_t j = static_cast<size_t>(lineOfEnd) + 1; j < oldLines.size(); ++j) {
            TLineRecord r = oldLines[j];
            r.start += delta;
            r.stop += delta;
            r.justifyStart += delta;
            A->lines.push_back(r);
        }
        reusePara_ = pa;
        reuseFrom_ = keepLine + 1;
        reuseSafeFrom_ = INT32_MAX;  // known once the paragraph's keys are matched again
    }
    TLineRecord& merged = A->lines[keepLine];
    merged.justifyStart = std::clamp(merged.justifyStart, merged.start, merged.stop);
    A->formatted = A->parsed = A->keywordsApplied = false;
    NoteUnformatted(pa);
    A->RecountLineRuns();

    TStyleByte carry = staticFormat_ && k > 1
        ? ApplyCodes(static_cast<TStyleByte>(A->lines[0].startStyle), A->text)
        : 0;
    TFormatRef shared = runsBefore ? std::make_shared<TFormatRun>() : headFormat;

    // Paragraph records pa+1 .. pa+k-1 replace pa+1 .. pb.
    if (k > old)
        paras_.InsertEmpty(pa + 1, k - old);
    else if (k < old)
        paras_.Remove(pa + 1, old - k);
    for (int32_t j = 1; j < k; ++j) {
        TParagraph* P = paras_.Get(pa + j);
        *P = TParagraph{};
        P->text = pieces[j];
        if (j == k - 1) {
            int32_t shift = static_cast<int32_t>(P->text.size()) - ob;
            P->text += tail;
            for (auto r : tailRuns) {
                r.position += shift;
                P->runs.push_back(r);
            }
        }
        P->startFormat = shared;
        P->ResetLines(carry);
        if (staticFormat_) carry = ApplyCodes(carry, P->text);
    }
    A = paras_.Get(pa);

    // Offsets and display lines of the paragraphs that changed.
    offsets_.RemoveRange(pa + 1, old - 1);
    lineStore_.RemoveRange(pa + 1, old - 1);
    offsets_.AddToSize(pa, A->Length() + 2 - offsets_.Size(pa));
    lineStore_.AddToSize(pa, A->LineCount() - lineStore_.Size(pa));
    if (k > 1) {
        std::vector<int32_t> lens, ones(k - 1, 1);
        for (int32_t j = 1; j < k; ++j) lens.push_back(paras_.Get(pa + j)->Length() + 2);
        offsets_.InsertRange(pa + 1, lens);
        lineStore_.InsertRange(pa + 1, ones);
    }
    (void)oldLinesTotal;

    // Paragraph indexes kept elsewhere follow the change.
    int32_t delta = k - old;
    if (changedLastPara_ > pb)
        changedLastPara_ += delta;
    else
        changedLastPara_ = pa + k - 1;
    changedFirstPara_ = std::min(changedFirstPara_, pa);
    lastParsed_ = std::min(lastParsed_, pa - 1);
    if (widestPara_ > pb)
        widestPara_ += delta;
    else if (widestPara_ >= pa)
        widestPara_ = -1;
    if (upperPara_ >= pa && upperPara_ <= pb)
        DropUpperCopy();
    else if (upperPara_ > pb)
        upperPara_ += delta;
    if (bgLast_ >= 0) {
        bgLast_ = std::min(
            bgLast_ > pb ? bgLast_ + delta : std::max(bgLast_, pa + k - 1), ParagraphCount() - 1);
        bgNext_ = std::min(bgNext_, pa);
    }
    ResetNavigatorCaches();
}

// ---------------------------------------------------------------- undo

void TSpanMemoU::RecordUndo(int32_t start, int32_t insertedLength, std::u16string replaced)
{
    if (undoSuspended_) return;
    if (!insideUndoRedo_) FreeUndoFrom(undoLevel_);  // the redo records
    bool makeNew = !replaced.empty() || undoLevel_ == 0 || insideUndoRedo_ || newUndoRecord_;
    if (!makeNew) {
        const TUndoRecord& last = undo_[undoLevel_ - 1];
        makeNew = last.stop != start || last.start == start;
    }
    newUndoRecord_ = false;
    if (!makeNew) {
        undo_[undoLevel_ - 1].stop = start + insertedLength;
        return;
    }
    TUndoRecord rec{start, start + insertedLength, false, std::move(replaced)};
    if (rec.Space() > kMaxParagraphLength) ClearUndo();
    if (undoLevel_ < static_cast<int32_t>(undo_.size())) {
        undoSpace_ -= undo_[undoLevel_].Space();
        undo_[undoLevel_] = std::move(rec);
    } else {
        undo_.push_back(std::move(rec));
    }
    undoSpace_ += undo_[undoLevel_].Space();
    ++undoLevel_;
    undoRecorded_ = true;
    // Undo and redo trim once their whole chain is done: a chain is never half applied.
    if (!insideUndoRedo_) TrimUndoSpace(undoLevel_);
}

int32_t TSpanMemoU::UndoGroupStart(int32_t i) const
{
    while (i > 0 && undo_[i].chained) --i;
    return i;
}

int32_t TSpanMemoU::UndoGroupEnd(int32_t i) const
{
    const int32_t n = static_cast<int32_t>(undo_.size());
    ++i;
    while (i < n && undo_[i].chained) ++i;
    return i;
}

void TSpanMemoU::FreeUndoFrom(int32_t i)
{
    while (static_cast<int32_t>(undo_.size()) > i) {
        undoSpace_ -= undo_.back().Space();
        undo_.pop_back();
    }
}

void TSpanMemoU::FreeOldestGroup()
{
    if (undo_.empty()) return;
    for (int32_t n = UndoGroupEnd(0); n > 0; --n) {
        undoSpace_ -= undo_.front().Space();
        undo_.pop_front();
        if (undoLevel_ > 0) --undoLevel_;
    }
}

void TSpanMemoU::FreeUndoGroupsFrom(int32_t i, int32_t keep)
{
    const int32_t start = UndoGroupStart(i);
    if (start < keep)
        ClearUndo();  // a chain across the level: rather nothing than half of it
    else
        FreeUndoFrom(start);
}

void TSpanMemoU::TrimUndoSpace(int32_t keep)
{
    keep = std::max(keep, undoLevel_);
    while (undoSpace_ > undoMaxSpace_ && static_cast<int32_t>(undo_.size()) > keep)
        FreeUndoGroupsFrom(static_cast<int32_t>(undo_.size()) - 1, keep);
    while (undoSpace_ > undoMaxSpace_ && !undo_.empty()) FreeOldestGroup();
}

void TSpanMemoU::ClearUndo()
{
    undo_.clear();
    undoLevel_ = 0;
    undoSpace_ = 0;
    newUndoRecord_ = true;
}

void TSpanMemoU::SetUndoMaxLevel(int32_t value)
{
    if (value > kMaxUndoLevel) throw EListError("Undo set too high");
    value = std::max(value, 0);
    const int32_t from = std::max(undoLevel_, value);
    if (from < static_cast<int32_t>(undo_.size())) FreeUndoGroupsFrom(from, undoLevel_);
    while (undoLevel_ > value && !undo_.empty()) FreeOldestGroup();
    undoMaxLevel_ = value;
}

void TSpanMemoU::SetUndoMaxSpace(int32_t value)
{
    undoMaxSpace_ = std::max(value, 0);
    TrimUndoSpace(undoLevel_);
}

void TSpanMemoU::Undo()
{
    if (readOnly_ || displayOnly_ || undoLevel_ == 0) return;
    // The inverses take the undone records' places below this level; the redo records
    // above them go first when the space runs out, as they would one record at a time.
    const int32_t top = undoLevel_;
    UndoStep();
    TrimUndoSpace(top);
}

void TSpanMemoU::UndoStep()
{
    if (undoLevel_ == 0) return;
    TUndoRecord rec = undo_[undoLevel_ - 1];
    // The record's range is what changes: a column block selected meanwhile is not.
    blockActive_ = false;
    SetSelectionRaw(rec.start, rec.stop, true);
    insideUndoRedo_ = true;
    --undoLevel_;
    undoRecorded_ = false;
    try {
        InsertText(rec.text, true);
    } catch (...) {
        insideUndoRedo_ = false;
        throw;
    }
    // The insert stored the inverse in the record's place and went past it (unless it changed
    // nothing); the inverse is the next redo.
    if (undoRecorded_) undoLevel_ = std::max(undoLevel_ - 1, 0);
    insideUndoRedo_ = false;
    newUndoRecord_ = true;
    if (rec.chained) {
        UndoStep();
        if (undoLevel_ + 1 < static_cast<int32_t>(undo_.size()))
            undo_[undoLevel_ + 1].chained = true;
    }
}

void TSpanMemoU::Redo()
{
    if (readOnly_ || displayOnly_ || undoLevel_ >= static_cast<int32_t>(undo_.size())) return;
    RedoStep();
    TrimUndoSpace(undoLevel_);
}

void TSpanMemoU::RedoStep()
{
    if (undoLevel_ >= static_cast<int32_t>(undo_.size())) return;
    TUndoRecord rec = undo_[undoLevel_];
    bool chained =
        undoLevel_ + 1 < static_cast<int32_t>(undo_.size()) && undo_[undoLevel_ + 1].chained;
    // The record's range is what changes: a column block selected meanwhile is not.
    blockActive_ = false;
    SetSelectionRaw(rec.start, rec.stop, true);
    insideUndoRedo_ = true;
    undoRecorded_ = false;
    try {
        InsertText(rec.text, true);
    } catch (...) {
        insideUndoRedo_ = false;
        throw;
    }
    // The inverse, when stored, lies just below the level already; else step over the record.
    if (!undoRecorded_) ++undoLevel_;
    insideUndoRedo_ = false;
    newUndoRecord_ = true;
    if (chained) {
        RedoStep();
        // The chain's flag lives on its upper record, as the first undo reads it.
        if (undoLevel_ >= 2) undo_[undoLevel_ - 1].chained = true;
    }
}
