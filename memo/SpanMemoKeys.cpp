// The keyboard: caret moves and selection by keys, editing keys, hot keys and typing.
#include <algorithm>

#include "memo/SpanMemo.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ScrollBars.h"

namespace {
bool IsBreakChar(const TSeparators& seps, char16_t c)
{
    return c == kCR || c == kLF || seps.Has(c);
}
}  // namespace

void TSpanMemoU::MoveCaretTo(int32_t offset, bool extend)
{
    offset = std::clamp(offset, 0, TextLength());
    const int32_t oldA = selStart_, oldB = selEnd_;
    if (extend) {
        const int32_t anchor = selLength_ > 0 ? selEnd_ : selStart_;
        SetSelectionRaw(std::min(anchor, offset), std::max(anchor, offset), offset < anchor);
    } else {
        SetSelectionRaw(offset, offset, false);
        blockActive_ = false;
    }
    newUndoRecord_ = true;
    if (oldA != oldB || selStart_ != selEnd_)
        InvalidateOffsets(std::min(oldA, selStart_), std::max(oldB, selEnd_));
}

void TSpanMemoU::MoveVertically(int32_t targetLine, bool extend)
{
    if (!extend) blockActive_ = false;
    if (view_.rememberedX == kNoRememberedX || (!wordWrap_ && !HasOption(pmoKeepColumnPos)))
        view_.rememberedX = OffsetToPoint(CaretOffset()).X + extraColumns_ * SpaceWidth();
    FormatUpToLine(targetLine);
    targetLine = std::clamp(targetLine, 0, std::max(LineCount() - 1, 0));
    const int32_t p = ParagraphOfLine(targetLine);
    const int32_t k = targetLine - ParagraphFirstLine(p);
    const TLineRecord& r = paras_.Get(p)->lines[k];
    const int32_t col = XToColumn(p, false, view_.rememberedX, k);
    const int32_t target = ParagraphOffset(p) + r.start + col;
    extraColumns_ = 0;
    if (blockActive_ || HasOption(pmoKeepColumnPos)) {
        const int32_t x = ColumnToX(p, col, k);
        const bool atEnd = r.start + col >= paras_.Get(p)->Length();
        if (atEnd && view_.rememberedX > x) extraColumns_ = (view_.rememberedX - x) / SpaceWidth();
    }
    const int32_t keep = view_.rememberedX;
    MoveCaretTo(target, extend);
    view_.rememberedX = keep;
}

void TSpanMemoU::KeyDisplayOnly(uint16_t key, TShiftState shift)
{
    const int32_t top = topLine_;
    const int32_t maxTop = std::max(LineCount() - VisibleLines() + 1, 0);
    const int32_t endX = std::max(widest_ + rightMargin_ - ClientWidth(), 0);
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
    TCustomControl::KeyDown(key, shift);
    if (key == 0 || updateCount_ > 0 || view_.dragging) return;
    view_.keyUpSeen = false;
    if (displayOnly_) {
        KeyDisplayOnly(key, shift);
        return;
    }
    const bool ctrl = shift & ssCtrl, alt = shift & ssAlt, sh = shift & ssShift;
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
    if (key > 47) return;
    const uint16_t k = key;
    key = 0;
    switch (k) {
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
        if (alt && !blockActive_) return;
        KeyMove(k, shift);
        break;
    default:
        key = k;
        return;
    }
    UpdateCaret(false);
    ScrollInView();
    if (HandleAllocated()) UpdateWindow(Handle());
}

void TSpanMemoU::KeyMove(uint16_t k, TShiftState shift)
{
    const bool ctrl = shift & ssCtrl, sh = shift & ssShift;
    const int32_t caret = CaretOffset();
    const int32_t line = LineOfOffset(caret);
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
                if (to == r.start) to = r.stop;
            }
        }
        horizontal(ParagraphOffset(p) + to);
        break;
    }
    case VK_LEFT: {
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
                o -= 2;
            } else {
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
            if (o == end)
                o += 2;
            else {
                while (o < TextLength() && !IsBreakChar(separators_, CharAt(o))) ++o;
                while (o < TextLength() && separators_.Has(CharAt(o))) ++o;
            }
            horizontal(o);
        } else if (o == end &&
            (blockActive_ || (HasOption(pmoKeepColumnPos) && !HasOption(pmoWrapCaret)))) {
            ++extraColumns_;
        } else if (o < TextLength()) {
            if (staticFormat_ && passOverCodes_)
                while (o < end && IsStyleCode(CharAt(o))) ++o;
            o += o == end ? 2 : 1;
            horizontal(o);
        }
        break;
    }
    default:
        break;
    }
}

void TSpanMemoU::KeyDelete(uint16_t k, TShiftState shift)
{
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
        SetSelectionRaw(caret == start ? std::max(caret - 2, 0) : caret - 1, caret, false);
    } else if (selLength_ == 0) {
        if (k == VK_BACK) {
            if (caret == 0) return;
            int32_t o = caret;
            if (ctrl) {
                while (o > 0 && IsBreakChar(separators_, CharAt(o - 1))) --o;
                while (o > 0 && !IsBreakChar(separators_, CharAt(o - 1))) --o;
            } else if (o == start) {
                o -= 2;
            } else if (extraColumns_ > 0) {
                --extraColumns_;
                return;
            } else {
                // The codes before the caret go with the character before them.
                while (o > start && IsStyleCode(CharAt(o - 1))) --o;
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
                o += o == end ? 2 : 1;
            }
            SetSelectionRaw(caret, std::min(o, TextLength()), false);
        }
    }
    InsertTextAt(u"");
}

void TSpanMemoU::KeyUp(uint16_t& key, TShiftState shift)
{
    TCustomControl::KeyUp(key, shift);
    view_.keyUpSeen = true;
}

void TSpanMemoU::TypeCharacter(char16_t c)
{
    if (overwrite_ && selLength_ == 0) {
        const int32_t o = CaretOffset();
        const char16_t next = CharAt(o);
        if (next != 0 && next != kCR) SetSelectionRaw(o, o + 1, false);
    }
    InsertTextAt(std::u16string_view(&c, 1));
    UpdateCaret(false);
    ScrollInView();
}

void TSpanMemoU::TypeEnter()
{
    std::u16string text = u"\r\n";
    if (HasOption(pmoAutoIndent) && selLength_ == 0) {
        const int32_t caret = CaretOffset();
        for (int32_t line = LineOfOffset(caret); line >= 0; --line) {
            std::u16string t = GetLineText(line);
            if (t.empty()) continue;
            size_t n = 0;
            while (n < t.size() && (t[n] == kTab || t[n] == kSpace)) ++n;
            text += t.substr(0, n);
            break;
        }
    }
    InsertTextAt(text);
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
    if (readOnly_ && c != 3) return;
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
