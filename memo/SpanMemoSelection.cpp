// The selection and what is done with it: reading and replacing it, style-code
// wrapping, column blocks, the clipboard, and saving plain text.
#include <algorithm>

#include "memo/SpanMemo.h"
#include "platform/core/TextCodec.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/Forms.h"

namespace {
// Only space and tab count as blank; SaveToStream uses this to trim the end of each paragraph when
// pmoDiscardTrailingSpaces is set.
bool IsBlank(char16_t c) { return c == kSpace || c == kTab; }
}  // namespace

// Clamps both ends to 0..TextLength(), so out-of-range input is accepted rather than rejected. A
// negative end collapses the selection onto start, and swapped ends are put in order. The caret is
// not redrawn and the view is not repainted here.
void TSpanMemoU::SetSelectionRaw(int32_t start, int32_t end, bool caretAtStart)
{
    int32_t len = TextLength();
    start = std::clamp(start, 0, len);
    end = end < 0 ? start : std::clamp(end, 0, len);
    if (end < start) std::swap(start, end);
    // A caret moved later in an update decides the view itself.
    if (updateCount_ > 0) view_.scrollPending = false;
    selStart_ = start;
    selEnd_ = end;
    // The sign of selLength_ records where the caret is: positive when it is at selStart_,
    // negative when it is at selEnd_. For example, start 10, end 4, caretAtStart false gives
    // selStart_ 4, selEnd_ 10 and selLength_ -6.
    selLength_ = start == end ? 0 : (caretAtStart ? end - start : start - end);
}

// Besides collapsing, this leaves block mode and drops the extra columns and the remembered x. It
// also makes the next edit open a new undo record. The caret display is left to callers such as
// SetSelStart.
void TSpanMemoU::CollapseSelection(int32_t offset)
{
    SetSelectionRaw(std::max(offset, 0), -1, false);
    blockActive_ = false;
    extraColumns_ = 0;
    view_.rememberedX = kNoRememberedX;
    newUndoRecord_ = true;
}

void TSpanMemoU::SetSelStart(int32_t offset)
{
    CollapseSelection(offset);
    UpdateCaret(false);
}

void TSpanMemoU::SetSelLength(int32_t n)
{
    blockActive_ = false;
    int32_t c = CaretOffset();
    // Done in 64 bits so that a caret plus a huge n cannot overflow before clamping. For example,
    // with the caret at 5 and n = -10, target is 0 and n becomes -5, which gives selection 0..5
    // with the caret at the end.
    int64_t target = std::clamp<int64_t>(int64_t(c) + n, 0, TextLength());
    n = static_cast<int32_t>(target - c);
    if (n > 0)
        SetSelectionRaw(c, c + n, true);
    else
        SetSelectionRaw(c + n, c, false);
    newUndoRecord_ = true;
    // No repaint happens while formatting, while SetParagraphText suppresses it, or before the
    // window exists.
    if (!formatting_ && !suppressSelRepaint_ && HandleAllocated()) Invalidate();
}

void TSpanMemoU::SelectAll()
{
    SetSelStart(TextLength());
    // Ends with the whole text selected and a negative length, because the selection is extended
    // backwards from the end.
    SetSelLength(-TextLength());
}

int TSpanMemoU::GetSelTextBuf(char16_t* buffer, int size) const
{
    if (!buffer || size <= 0) return 0;
    std::u16string s = SelText();
    // At most size - 1 characters are copied, leaving room for the terminator. For example, size 4
    // with "abcdef" selected writes "abc" and returns 3.
    int n = static_cast<int>(std::min<size_t>(s.size(), static_cast<size_t>(size - 1)));
    std::copy(s.begin(), s.begin() + n, buffer);
    buffer[n] = 0;
    return n;
}

void TSpanMemoU::SetSelLine(int32_t line)
{
    // Lines up to the target must be formatted before scratch_ can locate it. The caret lands at
    // the start of that display line with nothing selected.
    FormatUpToLine(std::max(line, 0));
    scratch_->GoToLine(std::max(line, 0));
    SetSelStart(scratch_->Offset());
}

int32_t TSpanMemoU::GetSelLine()
{
    int32_t p = ParagraphOfOffset(CaretOffset());
    // Formats through the caret's paragraph so that scratch_ can map the caret offset to a display
    // line.
    FormatUpToLine(ParagraphFirstLine(p));
    scratch_->SetOffset(CaretOffset());
    return scratch_->Line();
}

void TSpanMemoU::SelectParagraph(int32_t i)
{
    i = std::clamp(i, 0, ParagraphCount() - 1);
    // Places the caret at the start of paragraph i without selecting it. Callers then size the
    // selection with SetSelLength.
    SetSelStart(ParagraphOffset(i));
}

void TSpanMemoU::SetCaretColumn(int32_t column)
{
    // The signed length is kept because CollapseSelection discards it; it is reapplied from the
    // new caret position.
    const int32_t len = selLength_;
    scratch_->SetOffset(CaretOffset());
    CollapseSelection(scratch_->SetColumn(std::max(column, 0)));
    if (len != 0) SetSelLength(len);
    UpdateCaret(false);
}

int32_t TSpanMemoU::GetCaretColumn()
{
    scratch_->SetOffset(CaretOffset());
    return scratch_->Column() + extraColumns_;
}

void TSpanMemoU::SetBlockSelection(int32_t leftColumn, int32_t rightColumn)
{
    // Block mode needs both the option and a non-empty selection. The columns are stored ordered
    // and floored at zero, so (7, 3) gives left 3 and right 7.
    blockActive_ = HasOption(pmoBlockSelection) && selStart_ != selEnd_;
    blockLeft_ = std::max(0, std::min(leftColumn, rightColumn));
    blockRight_ = std::max(0, std::max(leftColumn, rightColumn));
}

std::u16string TSpanMemoU::GetBlockText() const
{
    std::u16string out;
    if (!blockActive_ || selStart_ == selEnd_) return out;
    int32_t pa = ParagraphOfOffset(selStart_), pb = ParagraphOfOffset(selEnd_);
    // Each paragraph the selection touches gives one row, cut between the two columns. Every row
    // ends in CRLF, including the last one.
    for (int32_t p = pa; p <= pb; ++p) {
        const std::u16string& t = paras_.Get(p)->text;
        int32_t a = ColumnToIndex(t, blockLeft_, tabStops_, staticFormat_);
        int32_t b = ColumnToIndex(t, blockRight_, tabStops_, staticFormat_);
        for (int32_t i = a; i < b; ++i)
            if (!(staticFormat_ && IsStyleCode(t[i]))) out.push_back(t[i]);
        out += u"\r\n";
    }
    return out;
}

void TSpanMemoU::ToggleStyleCode(char16_t code)
{
    if (!staticFormat_ || !IsStyleCode(code)) return;
    int32_t len = selLength_;
    // Keeps l + 2 inside int32_t.
    if (std::abs(int64_t(len)) > 2147483544) return;
    std::u16string sel = SelText();
    int32_t l = static_cast<int32_t>(sel.size());
    std::u16string t;
    t.push_back(code);
    t += sel;
    t.push_back(code);
    // The selection is replaced by code + text + code.
    InsertText(std::move(t), true);
    int32_t caret = CaretOffset();
    // With an empty selection, caret - 1 sits between the two codes when the caret follows the
    // insertion. A negative length reselects backwards over all l + 2 characters. A positive
    // length reselects forwards from the start; for example, "ab" becomes a 4-character selection.
    if (len == 0) {
        SetSelStart(caret - 1);
    } else if (len < 0) {
        SetSelLength(-(l + 2));
    } else {
        SetSelStart(caret - (l + 2));
        SetSelLength(l + 2);
    }
}

// ---------------------------------------------------------------- clipboard

void TSpanMemoU::CopyToClipboard()
{
    if (selStart_ == selEnd_) return;
    bool block = blockActive_;
    std::u16string text = block ? GetBlockText() : SelText();
    // Each format gets its own copy of the text.
    Clipboard()->SetAsText(Utf16ToUtf8(text));
    // Block copies also carry a private format in code page 949. Its presence is what makes
    // PasteFromClipboard paste as a block.
    if (block) Clipboard()->SetBuffer(BlockClipboardFormat(), Utf16ToCp949(text));
}

void TSpanMemoU::CutToClipboard()
{
    if (readOnly_ || displayOnly_) return;
    CopyToClipboard();
    ClearSelection();
}

void TSpanMemoU::PasteFromClipboard()
{
    if (readOnly_ || displayOnly_) return;
    TClipboard* cb = Clipboard();
    // The text is always read as plain text; the block format only decides how it is inserted.
    if (!cb->HasFormat(CF_UNICODETEXT) && !cb->HasFormat(CF_TEXT)) return;
    std::u16string text = Utf8ToUtf16(cb->AsText());
    newUndoRecord_ = true;
    if (cb->HasFormat(BlockClipboardFormat()))
        PasteBlock(text);
    else
        InsertTextAt(text);
}

void TSpanMemoU::PasteBlock(std::u16string_view text)
{
    // The caret's column, in spaces of the control's font.
    int32_t caret = CaretOffset();
    int32_t p = ParagraphOfOffset(selStart_);
    // Floored at 1 to avoid division by zero. For example, x 42 with a space width of 7 and
    // extraColumns_ 2 gives column 8.
    int32_t space = measurer_ ? std::max(1, measurer_->SpaceWidth(0)) : 1;
    int32_t column = OffsetToX(caret) / space + extraColumns_;
    BeginUpdate();
    size_t i = 0;
    while (i < text.size()) {
        size_t j = i;
        while (j < text.size() && text[j] != 0 && text[j] != kCR && text[j] != kLF) ++j;
        std::u16string row(text.substr(i, j - i));
        if (j < text.size() && text[j] == 0)
            j = text.size();
        else if (j < text.size()) {
            char16_t c = text[j++];
            // CRLF or LFCR count as one break, but CR CR counts as two and produces an empty row.
            if (j < text.size() && (text[j] == kCR || text[j] == kLF) && text[j] != c) ++j;
        }
        i = j;
        // Rows that run past the last paragraph append new paragraphs at the end of the text.
        if (p >= ParagraphCount()) {
            SetSelStart(TextLength());
            InsertText(u"\r\n", true);
        }
        const std::u16string& t = paras_.Get(p)->text;
        int32_t at = ColumnToIndex(t, column, tabStops_, staticFormat_);
        // On a short line the index stops before the column. The gap is filled with spaces; for
        // example, column 8 on "abc" reaches 3 and adds 5 spaces.
        int32_t reached = ColumnOfIndex(t, at, tabStops_, staticFormat_);
        std::u16string spaces(static_cast<size_t>(std::max(0, column - reached)), kSpace);
        SetSelStart(ParagraphOffset(p) + at);
        // An empty row with no padding inserts nothing but still moves on to the next paragraph.
        if (!spaces.empty() || !row.empty()) InsertText(spaces + row, false);
        ++p;
    }
    EndUpdate();
    ScrollInView();
}

// ---------------------------------------------------------------- saving

void TSpanMemoU::SaveToStream(TStream& stream)
{
    std::u16string brk;
    switch (lineBreak_) {
    case pbLFCR:
        brk = u"\n\r";
        break;
    case pbCR:
        brk = u"\r";
        break;
    case pbLF:
        brk = u"\n";
        break;
    default:
        brk = u"\r\n";
        break;
    }
    uint64_t lastReport = 0;
    for (int32_t i = 0; i < ParagraphCount(); ++i) {
        std::u16string t = paras_.Get(i)->text;
        // For each style code, scans forward over codes of other values. If the same code comes
        // before any text, both are removed, so [B][I][B]x becomes [I]x.
        if (staticFormat_ && stripCodePairs_) {
            // A code pair that encloses no text goes.
            size_t k = 0;
            while (k < t.size()) {
                if (!IsStyleCode(t[k])) {
                    ++k;
                    continue;
                }
                size_t j = k + 1;
                while (j < t.size() && IsStyleCode(t[j]) && t[j] != t[k]) ++j;
                if (j < t.size() && t[j] == t[k]) {
                    t.erase(j, 1);
                    t.erase(k, 1);
                } else {
                    ++k;
                }
            }
        }
        if (HasOption(pmoDiscardTrailingSpaces))
            while (!t.empty() && IsBlank(t.back())) t.pop_back();
        // No break is written after the last paragraph.
        if (i + 1 < ParagraphCount()) t += brk;
        std::string bytes;
        bytes.reserve(t.size() * 2);
        // UTF-16 little-endian: low byte first.
        for (char16_t c : t) {
            bytes.push_back(static_cast<char>(c & 0xFF));
            bytes.push_back(static_cast<char>(c >> 8));
        }
        stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        if (OnProgress) {
            uint64_t now = EventLoop::Main().NowMs();
            // Progress events are throttled to one per kProgressIntervalMs, with a final event
            // after the loop.
            if (now - lastReport > kProgressIntervalMs) {
                lastReport = now;
                FireEvent(OnProgress, this);
            }
        }
    }
    FireEvent(OnProgress, this);
}

// ---------------------------------------------------------------- paragraphs

void TSpanMemoU::SetParagraphText(int32_t i, std::u16string_view text)
{
    if (i < 0) return;
    int32_t p = GetSelParagraph();
    // When the caret's own paragraph is rewritten, the caret is first moved to its start, so the
    // saved caret and length describe that position.
    if (i == p) SetSelectionRaw(ParagraphOffset(i), -1, false);
    int32_t caret = CaretOffset();
    int32_t len = selLength_;
    int32_t oldLength = TextLength();
    // Raising updateCount_ directly makes SetSelectionRaw drop the pending scroll. The suppress
    // flag stops SetSelLength repaints during the rewrite.
    suppressSelRepaint_ = true;
    ++updateCount_;
    try {
        // An index past the end appends empty paragraphs until paragraph i exists.
        while (i >= ParagraphCount()) {
            SetSelectionRaw(TextLength(), -1, false);
            InsertText(u"\r\n", true);
        }
        int32_t start = ParagraphOffset(i);
        SetSelectionRaw(start, start + paras_.Get(i)->Length(), true);
        InsertText(std::u16string(text), false);
    } catch (...) {
        suppressSelRepaint_ = false;
        --updateCount_;
        if (updateCount_ == 0) EndOfUpdate();
        throw;
    }
    suppressSelRepaint_ = false;
    --updateCount_;
    if (updateCount_ == 0) EndOfUpdate();
    // A caret after the edited paragraph shifts by the change in text length. For example, caret
    // 50 with paragraph 1 shrinking from 10 to 4 characters moves it to 44.
    if (i < p)
        SetSelectionRaw(caret + (TextLength() - oldLength), -1, false);
    else if (i == p)
        SetSelectionRaw(ParagraphOffset(i), -1, false);
    else
        SetSelectionRaw(caret, -1, false);
    // The old selection length is reapplied from the restored caret, except when the caret's own
    // paragraph was rewritten.
    if (i != p && len != 0) {
        int32_t c = CaretOffset();
        if (len > 0)
            SetSelectionRaw(c, c + len, true);
        else
            SetSelectionRaw(c + len, c, false);
    }
}
