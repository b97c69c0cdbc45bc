// The keyboard: caret moves and selection by keys, editing keys, hot keys and typing.
#include <algorithm>

#include "memo/SpanMemo.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ScrollBars.h"

namespace {
// Word moves and word deletion stop at these. CR, LF and every separator in the set count alike,
// so a paragraph break also ends a word.
bool IsBreakChar(const TSeparators& seps, char16_t c)
{
    return c == kCR || c == kLF || seps.Has(c);
}
bool IsBlankChar(char16_t c) { return c == kSpace || c == kTab; }
// Leading tabs and spaces of a text.
int32_t IndentOf(std::u16string_view t)
{
    // Counts code units, not columns: a tab counts as one here, and ColumnOfIndex turns the count
    // into a column. For example, "\t  x" gives 3.
    int32_t n = 0;
    while (n < static_cast<int32_t>(t.size()) && IsBlankChar(t[n])) ++n;
    return n;
}
}  // namespace

// Turns a window x into a column of space widths from the left margin, counting the horizontal
// scroll. MirroredX lets the same formula serve right-to-left text. Points left of the margin
// clamp to column 0, and a point partway into a column belongs to that column.
int32_t TSpanMemoU::BlockColumnOfX(int32_t x) const
{
    return std::max((MirroredX(x) + view_.hPos - leftMargin_) / SpaceWidth(), 0);
}

// Moves x by n space widths in reading order: rightwards normally, leftwards in right-to-left
// text. This is how extra columns past a line's end map to a screen x.
int32_t TSpanMemoU::PastColumns(int32_t x, int32_t n) const
{
    return x + (RightToLeft() ? -n : n) * SpaceWidth();
}

// Counts whole space widths from x to target in reading order and never returns less than 0. For
// example, with a space width of 8, points 20 px apart give 2.
int32_t TSpanMemoU::ColumnsBetween(int32_t x, int32_t target) const
{
    return std::max((MirroredX(target) - MirroredX(x)) / SpaceWidth(), 0);
}

void TSpanMemoU::MoveCaretTo(int32_t offset, bool extend)
{
    // Out-of-range offsets clamp to the text, so callers may overshoot by a paragraph break.
    offset = std::clamp(offset, 0, TextLength());
    const int32_t oldA = selStart_, oldB = selEnd_;
    if (extend) {
        // The sign of selLength_ chooses which end stays fixed. The new selection spans the anchor
        // and offset in order, and the flag tells whether the caret lies before the anchor.
        const int32_t anchor = selLength_ > 0 ? selEnd_ : selStart_;
        SetSelectionRaw(std::min(anchor, offset), std::max(anchor, offset), offset < anchor);
    } else {
        SetSelectionRaw(offset, offset, false);
        blockActive_ = false;
    }
    // Any caret move ends undo coalescing, so the next insert starts its own record in RecordUndo
    // instead of extending the last one.
    newUndoRecord_ = true;
    // Repaints only when a selection existed before or after, so a bare caret move repaints
    // nothing here.
    if (oldA != oldB || selStart_ != selEnd_)
        InvalidateOffsets(std::min(oldA, selStart_), std::max(oldB, selEnd_));
}

void TSpanMemoU::MoveVertically(int32_t targetLine, bool extend)
{
    if (!extend) blockActive_ = false;
    // The x is taken afresh when none is remembered, or when neither wrapping nor pmoKeepColumnPos
    // is on. It includes the caret's extra columns, so a caret in virtual space keeps its column.
    if (view_.rememberedX == kNoRememberedX || (!wordWrap_ && !HasOption(pmoKeepColumnPos)))
        view_.rememberedX = PastColumns(OffsetToPoint(CaretOffset()).X, extraColumns_);
    // Lines past the formatted part may not exist yet, so LineCount is read only after formatting.
    FormatUpToLine(targetLine);
    targetLine = std::clamp(targetLine, 0, std::max(LineCount() - 1, 0));
    const int32_t p = ParagraphOfLine(targetLine);
    const int32_t k = targetLine - ParagraphFirstLine(p);
    const TLineRecord& r = paras_.Get(p)->lines[k];
    const int32_t col = XToColumn(p, false, view_.rememberedX, k);
    const int32_t target = ParagraphOffset(p) + r.start + col;
    extraColumns_ = 0;
    // In a block or with pmoKeepColumnPos, a target short of the remembered x is padded with extra
    // columns, so the caret appears where it was.
    if (blockActive_ || HasOption(pmoKeepColumnPos)) {
        if (TakesVirtualSpace(target))
            extraColumns_ = ColumnsBetween(ColumnToX(p, col, k), view_.rememberedX);
    }
    // Saved and restored around the move, so a run of Up and Down keys keeps aiming at the same x.
    const int32_t keep = view_.rememberedX;
    MoveCaretTo(target, extend);
    view_.rememberedX = keep;
}

void TSpanMemoU::KeyDisplayOnly(uint16_t key, TShiftState shift)
{
    const int32_t top = topLine_;
    // These keys only scroll; no caret moves. For example, with 100 lines and 20 visible, the top
    // line can go up to 81.
    const int32_t maxTop = std::max(LineCount() - VisibleLines() + 1, 0);
    const int32_t endX = std::max(widest_ + rightMargin_ - ClientWidth(), 0);
    // Horizontal steps are a twentieth of the client width, at least 1 px.
    const int32_t unit = std::max(ClientWidth() / 20, 1);
    switch (key) {
    case VK_PRIOR:
        ScrollToLine(shift & ssCtrl ? 0 : std::max(top - 1, 0));
        break;
    case VK_NEXT:
        ScrollToLine(shift & ssCtrl ? maxTop : std::min(top + 1, maxTop));
        break;
    case VK_DOWN:
        ScrollToLine(std::min(top + 1, maxTop));
        break;
    case VK_UP:
        ScrollToLine(std::max(top - 1, 0));
        break;
    case VK_HOME:
        ScrollToX(0);
        break;
    case VK_END:
        ScrollToX(endX);
        break;
    case VK_LEFT:
        ScrollToX(std::max(view_.hPos - unit, 0));
        break;
    case VK_RIGHT:
        ScrollToX(std::min(view_.hPos + unit, endX));
        break;
    default:
        break;
    }
}

void TSpanMemoU::KeyDown(uint16_t& key, TShiftState shift)
{
    // The base handler may consume the key by zeroing it, which the next check sees.
    TCustomControl::KeyDown(key, shift);
    if (key == 0 || updateCount_ > 0 || view_.dragging) return;
    view_.keyUpSeen = false;
    if (displayOnly_) {
        KeyDisplayOnly(key, shift);
        return;
    }
    const bool ctrl = shift & ssCtrl, alt = shift & ssAlt, sh = shift & ssShift;
    // Hot keys need Ctrl without Alt, an editable memo and enableHotKeys_. A handled key is zeroed
    // so nothing else acts on it.
    if (ctrl && !alt && !readOnly_ && enableHotKeys_) {
        bool handled = true;
        switch (key) {
        case 'B':
            SetBold();
            break;
        case 'I':
            SetItalic();
            break;
        case 'U':
            SetUnderline();
            break;
        case 'H':
            SetHighlight();
            break;
        case 'F':
            SetAltFontStyle();
            break;
        case 'P':
            // Goes through InsertText like typed text, so it replaces the selection and records
            // undo. The two breaks put the middle character on a paragraph of its own.
            InsertTextAt(u"\r\n\x10\r\n");
            break;
        case 'T':
            InsertTextAt(u"\t");
            break;
        case 'Z':
            if (sh)
                Redo();
            else
                Undo();
            break;
        default:
            handled = false;
        }
        if (handled) {
            key = 0;
            ScrollInView();
            return;
        }
    }
    // Only key codes up to 47 are handled below. Others stay in key for later handlers.
    if (key > 47) return;
    uint16_t k = key;
    // The key is consumed by default. The Alt+Tab and default branches put it back, so unhandled
    // keys pass on.
    key = 0;
    // In right-to-left text the two arrows swap, so the left arrow always moves backward in the
    // text.
    if (RightToLeft() && (k == VK_LEFT || k == VK_RIGHT)) k = k == VK_LEFT ? VK_RIGHT : VK_LEFT;
    const bool arrow = k == VK_LEFT || k == VK_RIGHT || k == VK_UP || k == VK_DOWN;
    // Alt+Shift+arrow starts a column block. UpdateCaret runs first so view_.caretX is current
    // when both columns are set from it.
    if (arrow && alt && sh && HasOption(pmoBlockSelection) && !wordWrap_ && !blockActive_) {
        // Both columns at the caret's, its extra columns included.
        UpdateCaret(false);
        blockLeft_ = blockRight_ = BlockColumnOfX(view_.caretX);
        blockActive_ = true;
    }
    switch (k) {
    // Shift pastes, Ctrl copies, and a plain Insert toggles overwrite if pmoInsertKeyActive is
    // set. All three return without scrolling.
    case VK_INSERT:
        if (sh && !readOnly_)
            PasteFromClipboard();
        else if (ctrl)
            CopyToClipboard();
        else if (!sh && HasOption(pmoInsertKeyActive)) {
            overwrite_ = !overwrite_;
            FireEvent(OnStyleChange, this);
        }
        return;
    case VK_BACK:
    case VK_DELETE:
        KeyDelete(k, shift);
        break;
    case VK_TAB:
        if (alt) {
            key = k;
            return;
        }
        if (!readOnly_) InsertTextAt(u"\t");
        break;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        if (arrow && alt && !blockActive_) return;  // taken, and nothing to do
        KeyMove(k, shift);
        break;
    default:
        key = k;
        return;
    }
    UpdateCaret(false);
    // Only the right column follows the caret; the left stays where the block began. The whole
    // control is repainted because the block spans lines.
    if (blockActive_) {
        blockRight_ = BlockColumnOfX(view_.caretX);
        Invalidate();
    }
    ScrollInView();
    if (HandleAllocated()) UpdateWindow(Handle());
}

void TSpanMemoU::KeyMove(uint16_t k, TShiftState shift)
{
    const bool ctrl = shift & ssCtrl, sh = shift & ssShift;
    const int32_t caret = CaretOffset();
    const int32_t line = LineOfOffset(caret);
    // Horizontal moves forget the remembered x and the extra columns, so the next Up or Down takes
    // its x from the new caret.
    auto horizontal = [&](int32_t to) {
        extraColumns_ = 0;
        view_.rememberedX = kNoRememberedX;
        MoveCaretTo(to, sh);
    };
    switch (k) {
    case VK_PRIOR:
        MoveVertically(std::max(line - VisibleLines() + 1, 0), sh);
        break;
    case VK_NEXT:
        // Formats ahead so LineCount covers the target before it is clamped to the last line.
        FormatUpToLine(line + VisibleLines());
        MoveVertically(std::min(line + VisibleLines() - 1, LineCount() - 1), sh);
        break;
    case VK_UP:
        if (line > 0) MoveVertically(line - 1, sh);
        break;
    case VK_DOWN:
        FormatUpToLine(line + 1);
        if (line < LineCount() - 1) MoveVertically(line + 1, sh);
        break;
    case VK_HOME:
    case VK_END: {
        if (ctrl) {
            horizontal(k == VK_HOME ? 0 : TextLength());
            break;
        }
        const int32_t p = ParagraphOfOffset(caret);
        const TParagraph* P = paras_.Get(p);
        const TLineRecord& r = P->lines[line - ParagraphFirstLine(p)];
        int32_t to = r.start;
        if (k == VK_END) {
            to = r.stop;
            // A wrapped line ends before the next line's first character.
            if (line - ParagraphFirstLine(p) < P->LineCount() - 1) {
                to = r.stop;
                while (to > r.start && P->text[to - 1] == kSpace) --to;
                // A wrapped line made only of spaces keeps its stop.
                if (to == r.start) to = r.stop;
            }
        }
        horizontal(ParagraphOffset(p) + to);
        break;
    }
    case VK_LEFT: {
        // Inside virtual space, Left first removes an extra column.
        if (extraColumns_ > 0 && !ctrl) {
            --extraColumns_;
            break;
        }
        int32_t o = caret;
        if (ctrl) {
            while (o > 0 && IsBreakChar(separators_, CharAt(o - 1))) --o;
            while (o > 0 && !IsBreakChar(separators_, CharAt(o - 1))) --o;
        } else if (o > 0) {
            const int32_t p = ParagraphOfOffset(o);
            if (o == ParagraphOffset(p)) {
                // At a paragraph's start the caret crosses the break, which takes two offsets.
                o -= 2;
                // Blanks that saving would drop are stepped over.
                if (HasOption(pmoDiscardTrailingSpaces))
                    while (o > ParagraphOffset(p - 1) && IsBlankChar(CharAt(o - 1))) --o;
            } else {
                // With passOverCodes_, the caret steps over style codes so it never rests between
                // a code and its character.
                --o;
                while (o > ParagraphOffset(p) && IsStyleCode(CharAt(o)) && passOverCodes_) --o;
            }
        }
        horizontal(o);
        break;
    }
    case VK_RIGHT: {
        int32_t o = caret;
        const int32_t p = ParagraphOfOffset(o);
        const int32_t end = ParagraphOffset(p) + paras_.Get(p)->Length();
        if (ctrl) {
            // At a paragraph's end, Ctrl+Right crosses the break. Otherwise it runs to the next
            // break character and then over separators only, so it stops at a CR.
            if (o == end)
                o += 2;
            else {
                while (o < TextLength() && !IsBreakChar(separators_, CharAt(o))) ++o;
                while (o < TextLength() && separators_.Has(CharAt(o))) ++o;
            }
            horizontal(o);
        } else if (o == end &&
            (blockActive_ || (HasOption(pmoKeepColumnPos) && !HasOption(pmoWrapCaret)))) {
            // With a block, or pmoKeepColumnPos without pmoWrapCaret, Right at a paragraph's end
            // adds a virtual column instead of wrapping.
            ++extraColumns_;
        } else if (o < TextLength()) {
            if (staticFormat_ && passOverCodes_)
                while (o < end && IsStyleCode(CharAt(o))) ++o;
            // Trailing blanks that saving would drop are jumped over. For example, in "ab  " with
            // the caret after b, the caret goes to the end, then 2 more to the next paragraph.
            if (HasOption(pmoDiscardTrailingSpaces) && !blockActive_) {
                int32_t b = o;
                while (b < end && IsBlankChar(CharAt(b))) ++b;
                if (b == end) o = end;
            }
            o += o == end ? 2 : 1;
            // The clamp keeps the step over a break from passing the end of the last paragraph.
            horizontal(std::min(o, TextLength()));
        }
        break;
    }
    default:
        break;
    }
}

void TSpanMemoU::KeyDelete(uint16_t k, TShiftState shift)
{
    // Each branch only selects the range to remove. The single InsertTextAt("") at the end deletes
    // it, so every deletion records undo.
    if (readOnly_) return;
    const bool ctrl = shift & ssCtrl, sh = shift & ssShift;
    const int32_t caret = CaretOffset();
    const int32_t p = ParagraphOfOffset(caret);
    const int32_t start = ParagraphOffset(p), end = start + paras_.Get(p)->Length();
    if (k == VK_DELETE && sh) {
        if (selLength_ != 0) {
            CutToClipboard();
            return;
        }
        // Without a selection, Shift+Delete removes backwards: the character before the caret, or
        // the break at a paragraph's start.
        SetSelectionRaw(caret == start ? std::max(caret - 2, 0) : caret - 1, caret, false);
    } else if (k == VK_DELETE && ctrl) {
        // To the end of the line, when the selection lies on one line.
        const int32_t line = LineOfOffset(selStart_);
        // A selection across lines makes Ctrl+Delete do nothing.
        if (line != LineOfOffset(selEnd_)) return;
        const int32_t lp = ParagraphOfLine(line);
        const TParagraph* P = paras_.Get(lp);
        const int32_t k2 = line - ParagraphFirstLine(lp);
        // The last line of a paragraph ends at the paragraph's length; a wrapped line ends at its
        // stop.
        const int32_t lineEnd = ParagraphOffset(lp) +
            (k2 == P->LineCount() - 1 ? P->Length() : P->lines[k2].stop);
        SetSelectionRaw(selStart_, lineEnd, false);
    } else if (selLength_ == 0) {
        if (k == VK_BACK) {
            if (caret == 0) return;
            int32_t o = caret;
            if (ctrl) {
                while (o > 0 && IsBreakChar(separators_, CharAt(o - 1))) --o;
                while (o > 0 && !IsBreakChar(separators_, CharAt(o - 1))) --o;
            } else if (o == start) {
                o -= 2;
            } else if (int32_t back = BackIndentStart(caret); back >= 0) {
                o = back;
            } else if (extraColumns_ > 0) {
                --extraColumns_;
                return;
            } else {
                // The codes before the caret go with the character before them.
                while (o > start && IsStyleCode(CharAt(o - 1))) --o;
                // If only codes lie before the caret, the range holds just those codes.
                if (o > start) --o;
            }
            SetSelectionRaw(o, caret, false);
        } else {
            if (caret >= TextLength()) return;
            int32_t o = caret;
            if (o == end)
                o += 2;
            else {
                while (o < end && IsStyleCode(CharAt(o))) ++o;
                // If codes run up to the paragraph's end, the break is removed along with them.
                o += o == end ? 2 : 1;
            }
            SetSelectionRaw(caret, std::min(o, TextLength()), false);
        }
    }
    // Delete keeps the caret where it stood, in virtual space when the text went from under it.
    const bool keepX = k == VK_DELETE && HasOption(pmoKeepColumnPos);
    // The x is taken before the deletion and includes the extra columns.
    const int32_t x = keepX ? PastColumns(OffsetToPoint(caret).X, extraColumns_) : 0;
    // An empty range makes InsertText return without change, as with Shift+Delete at offset 0.
    InsertTextAt(u"");
    if (keepX && TakesVirtualSpace(CaretOffset()))
        extraColumns_ = ColumnsBetween(OffsetToPoint(CaretOffset()).X, x);
}

int32_t TSpanMemoU::BackIndentStart(int32_t caret)
{
    // Returns -1 unless pmoBackIndent is set and the caret sits right after a nonempty
    // indentation. The result is the offset, within this line, of the indent column to step back
    // to.
    if (!HasOption(pmoBackIndent)) return -1;
    const int32_t line = LineOfOffset(caret);
    const std::u16string t = GetLineText(line);
    const int32_t lineStart = LineStartOffset(line);
    const int32_t n = IndentOf(t);
    if (n == 0 || caret - lineStart != n) return -1;
    auto indentColumn = [&](const std::u16string& s) {
        return ColumnOfIndex(s, IndentOf(s), tabStops_, staticFormat_);
    };
    const int32_t here = indentColumn(t);
    int32_t target = 0;
    // The nearest line above with a smaller indent column gives the target. An empty line has
    // column 0, so it ends the search at 0. For example, with lines above at 4 and 8 and the caret
    // after 8, the target is 4.
    for (int32_t l = line - 1; l >= 0; --l) {
        const std::u16string above = GetLineText(l);
        if (const int32_t c = indentColumn(above); c < here) {
            target = c;
            break;
        }
    }
    return lineStart + ColumnToIndex(t, target, tabStops_, staticFormat_);
}

void TSpanMemoU::KeyUp(uint16_t& key, TShiftState shift)
{
    TCustomControl::KeyUp(key, shift);
    // KeyDown clears this flag, so it shows whether a key is still down.
    view_.keyUpSeen = true;
}

void TSpanMemoU::TypeCharacter(char16_t c)
{
    // With both options on, a space typed at a paragraph's end becomes a virtual column rather
    // than a blank that saving would drop.
    if (c == kSpace && selLength_ == 0 && HasOption(pmoDiscardTrailingSpaces) &&
        HasOption(pmoKeepColumnPos) && AtParagraphEnd(CaretOffset())) {
        ++extraColumns_;  // a blank that saving would drop stays virtual
        UpdateCaret(false);
        return;
    }
    if (overwrite_ && selLength_ == 0) {
        const int32_t o = CaretOffset();
        const char16_t next = CharAt(o);
        // Overwrite takes the next character, except where CharAt gives 0 or a CR, so a break or
        // the text's end is never overwritten.
        if (next != 0 && next != kCR) SetSelectionRaw(o, o + 1, false);
    }
    InsertTextAt(std::u16string_view(&c, 1));
    UpdateCaret(false);
    ScrollInView();
}

void TSpanMemoU::TypeEnter()
{
    const int32_t caret = CaretOffset();
    if (overwrite_ && selLength_ == 0) {
        // Overwriting: Enter moves to the next line's start; only the last line gets a break.
        const int32_t line = LineOfOffset(caret);
        FormatUpToLine(line + 1);
        // Overwriting Enter edits nothing while a next line exists. Only past the last line does
        // it add a break, at the text's end whatever the caret's place.
        if (line + 1 < LineCount()) {
            MoveCaretTo(LineStartOffset(line + 1), false);
            extraColumns_ = 0;
            UpdateCaret(false);
            ScrollInView();
            return;
        }
        SetSelectionRaw(TextLength(), TextLength(), false);
        InsertTextAt(u"\r\n");
        UpdateCaret(false);
        ScrollInView();
        return;
    }
    std::u16string indent;
    if (HasOption(pmoAutoIndent) && selLength_ == 0) {
        const int32_t caretLine = LineOfOffset(caret);
        const int32_t column = caret - LineStartOffset(caretLine);
        // The nearest nonempty line at or above the caret gives its leading blanks, cut to the
        // caret's offset in its line. For example, "    x" with the caret 2 in gives two spaces.
        for (int32_t line = caretLine; line >= 0; --line) {
            std::u16string t = GetLineText(line);
            if (t.empty()) continue;
            indent = t.substr(0, static_cast<size_t>(std::clamp(column, 0, IndentOf(t))));
            break;
        }
    }
    if (!indent.empty() && HasOption(pmoDiscardTrailingSpaces) && AtParagraphEnd(caret)) {
        // Blanks at a paragraph's end would be dropped: the indentation stays virtual.
        InsertTextAt(u"\r\n");
        // The virtual columns equal the indent's width in columns; for example, two spaces give 2.
        extraColumns_ = ColumnOfIndex(indent, static_cast<int32_t>(indent.size()), tabStops_,
            staticFormat_);
    } else {
        InsertTextAt(u"\r\n" + indent);
    }
    UpdateCaret(false);
    ScrollInView();
}

void TSpanMemoU::KeyPress(char16_t& key)
{
    TCustomControl::KeyPress(key);
    if (key == 0) return;
    // Characters arrive as UTF-16 from the window, composed Hangul included.
    const char16_t c = key;
    if (updateCount_ > 0 || view_.dragging || displayOnly_) return;
    // A read-only memo still passes the code that copies.
    if (readOnly_ && c != 3) return;
    // Codes above 30, except 127, are typed. The codes listed below map to the calls shown, and
    // any other code is ignored.
    if (c > 30 && c != 127) {
        TypeCharacter(c);
        return;
    }
    switch (c) {
    case 3:
        CopyToClipboard();
        break;
    case 5:
        Invalidate();
        CheckIntegrity();
        break;
    case 22:
        PasteFromClipboard();
        break;
    case 24:
        CutToClipboard();
        break;
    case 13:
        TypeEnter();
        break;
    default:
        return;
    }
    ScrollInView();
}
