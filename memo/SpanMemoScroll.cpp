// Scrolling, the scroll bars and the caret of the memo.
#include <algorithm>

#include "memo/SpanMemo.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ScrollBars.h"

// Keeps the view's pixel offsets (view_.vPos, view_.hPos), the top line, the scroll bars and the
// caret in step. Bar positions are pixel offsets divided by a unit that keeps the range under
// kScrollRangeLimit steps; below that many pixels the unit is 1, and negative inputs count as 0.
// ScrollTo moves the view and shifts window contents, remembered caret and thumbs by the same
// amount, then fires scroll events, while ScrollInView, the bar handlers, the wheel and
// FinishViewUpdate work out target positions. Paragraphs are formatted lazily, so code that jumps
// the view formats the page it will show before reading line numbers.
int32_t VerticalScrollUnit(int64_t lines, int32_t lineHeight)
{
    int64_t total = std::max<int64_t>(lines, 0) * std::max(lineHeight, 0);
    return static_cast<int32_t>(std::min<int64_t>(total / kScrollRangeLimit + 1, INT32_MAX));
}

// A factor above a page of lines is cut to the page, and a page of 0 still allows 1: factor 10
// with a 5-line page gives 5.
int32_t BoundedWheelFactor(int32_t factor, int32_t pageLines)
{
    // One notch is 120 units and one line step per 120 of delta x factor.
    return std::clamp(factor, 0, std::max(pageLines, 1));
}

// An explicit line height wins; otherwise the measurer's, at least 1, or 16 before a measurer
// exists, so the result is always at least 1.
int32_t TSpanMemoU::DisplayLineHeight() const
{
    if (lineHeight_ > 0) return lineHeight_;
    return measurer_ ? std::max(1, measurer_->LineHeight()) : 16;
}

int32_t TSpanMemoU::SpaceWidth() const
{
    return measurer_ ? std::max(1, measurer_->SpaceWidth(0)) : 1;
}

int32_t TSpanMemoU::VisibleLines() const { return PageLines(); }

int32_t TSpanMemoU::VerticalUnit() const
{
    return VerticalScrollUnit(LineCount(), DisplayLineHeight());
}

// Pixels per horizontal bar step, from the widest line plus margins, at least 1.
int32_t TSpanMemoU::HorizontalUnit() const
{
    int64_t w = int64_t{widest_} + leftMargin_ + rightMargin_;
    return static_cast<int32_t>(std::clamp<int64_t>(w / kScrollRangeLimit + 1, 1, INT32_MAX));
}

// Turns a count of lines below topLine_ into a window y, minus the part of the top line scrolled
// away: lh 16 and vPos 40 hide 8 pixels, so LineToY(1) is 8.
int32_t TSpanMemoU::LineToY(int32_t count) const
{
    const int32_t lh = DisplayLineHeight();
    return static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{count} * lh - view_.vPos % lh, INT32_MIN, INT32_MAX));
}

int32_t TSpanMemoU::YToLine(int32_t y, int32_t* within) const
{
    const int32_t lh = DisplayLineHeight();
    if (lh <= 0) {
        if (within) *within = y;
        return 0;
    }
    int64_t v = int64_t{y} + view_.vPos % lh;
    if (within) *within = static_cast<int32_t>(v % lh);
    return static_cast<int32_t>(v / lh);
}

void TSpanMemoU::ScrollTo(int32_t y, int32_t x)
{
    // Negative targets are pinned to 0; no upper limit is applied here.
    y = std::max(y, 0);
    x = std::max(x, 0);
    const int32_t dx = x - view_.hPos, dy = y - view_.vPos;
    if (dx == 0 && dy == 0) return;
    if (dx != 0) {
        // The remembered caret moves with the contents, so the SetCaretPos below lands on the same
        // character without a relayout.
        view_.caretX -= dx;
        view_.hPos = x;
        if (HandleAllocated() && HasHorizontalBar())
            SetScrollPos(Handle(), SB_HORZ, x / HorizontalUnit(), true);
    }
    if (dy != 0) {
        view_.vPos = y;
        const int32_t lh = DisplayLineHeight();
        // topLine_ follows vPos and never passes the last line.
        topLine_ = std::clamp(y / lh, 0, std::max(LineCount() - 1, 0));
        view_.caretY -= dy;
        if (HandleAllocated() && HasVerticalBar())
            SetScrollPos(Handle(), SB_VERT, y / VerticalUnit(), true);
    }
    if (!HandleAllocated()) return;
    // Shifts beyond 32767 pixels repaint the whole client instead of scrolling the window
    // contents.
    if (std::abs(int64_t{dx}) > 32767 || std::abs(int64_t{dy}) > 32767)
        Invalidate();
    else
        ScrollWindow(Handle(), -dx, -dy, nullptr, nullptr);
    if (Focused() && !displayOnly_) SetCaretPos(view_.caretX, view_.caretY);
    if (dx != 0) FireEvent(OnHScroll, this);
    if (dy != 0) {
        // WM_USER + 2 is sent only when listeners_ is non-empty, before OnVScroll fires.
        if (!listeners_.empty()) Perform(WM_USER + 2, 0, 0);
        FireEvent(OnVScroll, this);
    }
}

// Puts the view at the top left without shifting window contents or the caret; bars are refreshed
// only when a window exists.
void TSpanMemoU::ViewToOrigin()
{
    view_.vPos = view_.hPos = 0;
    topLine_ = 0;
    if (!HandleAllocated()) return;
    UpdateVScrollBar();
    UpdateHScrollBar();
    if (HasVerticalBar()) SetScrollPos(Handle(), SB_VERT, 0, true);
    if (HasHorizontalBar()) SetScrollPos(Handle(), SB_HORZ, 0, true);
}

void TSpanMemoU::ScrollInView()
{
    // Inside an update the request is only remembered; FinishViewUpdate carries it out when it
    // sees scrollPending.
    if (updateCount_ > 0) {
        view_.scrollPending = true;
        return;
    }
    view_.scrollPending = false;
    if (!HandleAllocated()) return;
    const int32_t caret = CaretOffset();
    int32_t line = LineOfOffset(caret);  // formats the caret's paragraph
    const int32_t lh = DisplayLineHeight();
    const int32_t clientH = ClientHeight();
    int32_t y = view_.vPos;
    // The page the view will show is laid out first: paragraphs formatted later lie
    // outside it and cannot move the caret's line within it.
    if (int64_t{line} * lh < y) {
        // Caret above the view: paragraphs from the caret line down to the current top line's
        // paragraph are laid out.
        FormatPageBelow(line, ParagraphOfLine(topLine_));
    } else if (int64_t{line} * lh + lh > int64_t{y} + clientH) {
        // Caret below the view: laying out the page above may add lines before the caret and shift
        // vPos, so both are read again.
        if (FormatPageAbove(line)) {
            line = LineOfOffset(caret);
            y = view_.vPos;  // lines gained above the view moved it
        }
    }
    const int64_t top = int64_t{line} * lh;
    if (top < y) {
        y = static_cast<int32_t>(top);  // above the view or on a partly hidden top line
    } else if (top + lh > int64_t{y} + clientH) {
        if (HasOption(pmoNoFineScroll))  // whole lines: the caret's is the last full one
            y = static_cast<int32_t>(
                std::max<int64_t>(int64_t{line} - VisibleLines() + 2, 0) * lh);
        else  // the caret line's bottom meets the client's bottom
            y = static_cast<int32_t>(std::max<int64_t>(top + lh - clientH, 0));
    }
    // Horizontally in steps of five average characters; never with word wrap, nor with
    // centred or right-aligned text that is not scrolled.
    int32_t x = view_.hPos;
    if (wordWrap_) {
        x = 0;
    } else if (alignment_ == taLeftJustify || view_.hPos != 0) {
        // Steps are five average character widths. With step 40, width 300 and hPos 0, a caret at
        // 310 scrolls to 40; a caret 5 pixels left of the edge with hPos 80 moves back to 40.
        const int64_t step =
            int64_t{5} * (measurer_ ? std::max(1, measurer_->AverageCharWidth()) : 1);
        // cx is the caret's window x, counting extra columns past the line end as space widths.
        const int64_t cx = int64_t{OffsetToX(caret)} + leftMargin_ - view_.hPos +
            int64_t{extraColumns_} * SpaceWidth();
        const int64_t w = ClientWidth();
        if (cx >= w)
            x = static_cast<int32_t>(std::min<int64_t>(
                view_.hPos + (cx - w + step) / step * step, INT32_MAX));
        else if (cx < 0)
            x = static_cast<int32_t>(std::max<int64_t>(view_.hPos - (-cx + step - 1) / step * step, 0));
    }
    ScrollTo(y, x);
    UpdateCaret(false);
}

// Formats paragraphs upward from the caret line's paragraph until a page of lines lies above the
// caret line, and returns true if any were formatted so callers re-read positions. Nothing happens
// when FormattedBefore(p) holds.
bool TSpanMemoU::FormatPageAbove(int32_t line)
{
    const int32_t p = ParagraphOfLine(line);
    if (FormattedBefore(p)) return false;
    const int32_t page = VisibleLines();
    int32_t lines = line - ParagraphFirstLine(p);
    bool formatted = false;
    for (int32_t q = p - 1; q >= 0 && lines < page; --q) {
        TParagraph* Q = paras_.Get(q);
        if (!Q->formatted) {
            FormatRange(q, q, false);
            formatted = true;
        }
        lines += Q->LineCount();
    }
    return formatted;
}

// Counts lines from the caret line to its paragraph's end, then formats following paragraphs, up
// to lastPara, until a page is covered.
void TSpanMemoU::FormatPageBelow(int32_t line, int32_t lastPara)
{
    const int32_t p = ParagraphOfLine(line), page = VisibleLines();
    int32_t lines = ParagraphFirstLine(p) + paras_.Get(p)->LineCount() - line;
    for (int32_t q = p + 1; q <= lastPara && lines < page; ++q) {
        TParagraph* Q = paras_.Get(q);
        if (!Q->formatted) FormatRange(q, q, false);
        lines += Q->LineCount();
    }
}

// maxY is the y where the last line fills the bottom whole-line slot: 100 lines of 16 with a
// 200-pixel client give 1600 - 12 * 16 = 1408. A pending ScrollInView takes precedence; otherwise
// a view beyond maxY is pulled back to it.
void TSpanMemoU::FinishViewUpdate()
{
    const int32_t lh = DisplayLineHeight();
    const int64_t maxY =
        std::max<int64_t>(int64_t{LineCount()} * lh - (ClientHeight() / lh) * int64_t{lh}, 0);
    const bool atBottom = view_.vPos > 0 && view_.vPos >= maxY;
    if (view_.scrollPending) {
        ScrollInView();
    } else if (view_.vPos > maxY || atBottom) {
        ScrollToY(static_cast<int32_t>(std::min<int64_t>(maxY, INT32_MAX)));
    }
    // topLine_ is recomputed from vPos because the line count may have changed even when no scroll
    // happened.
    topLine_ = std::clamp(view_.vPos / lh, 0, std::max(LineCount() - 1, 0));
    FollowWidest();
    UpdateVScrollBar();
    UpdateCaret(false);
}

// Ignored during updates; after a handled code the window repaints at once.
void TSpanMemoU::VScroll(int code, int32_t thumb)
{
    if (updateCount_ > 0) return;
    const int32_t lh = DisplayLineHeight();
    const int32_t top = view_.vPos / lh;
    const int32_t total = LineCount(), visible = VisibleLines();
    switch (code) {
    case SB_LINEUP:
        // Partway into a line, line-up first aligns to that line's top; only an aligned view moves
        // up a whole line.
        if (view_.vPos > 0) ScrollToLine(view_.vPos % lh != 0 ? top : top - 1);
        break;
    case SB_LINEDOWN:
        // Line-down is allowed while top is below total - visible + 2.
        if (top < total - visible + 2) ScrollToLine(top + 1);
        break;
    case SB_PAGEUP: {
        // For pages of two or more lines this ends at max(top - visible + 2, 0), keeping two lines
        // of the old page: top 30 with 10 visible goes to 22.
        int32_t t = std::max(top - visible + 2, 0);
        FormatUpToLine(top);
        ScrollToLine(std::max(top - visible + 2, std::min(t, top)));
        break;
    }
    case SB_PAGEDOWN:
        // Page-down moves visible - 1 lines, keeping one: top 30 with 10 visible goes to 39,
        // limited to total - visible + 2. Lines up to the target are formatted first so the count
        // is known.
        FormatUpToLine(top + visible);
        ScrollToLine(std::min(top + visible - 1, std::max(0, total - visible + 2)));
        break;
    case SB_THUMBTRACK:
        if (HasOption(pmoNoFineScroll))
            ScrollToLine(static_cast<int32_t>((int64_t{thumb} * VerticalUnit() + lh / 2) / lh));
        else
            ScrollToY(static_cast<int32_t>(
                std::min<int64_t>(int64_t{thumb} * VerticalUnit(), INT32_MAX)));
        break;
    default:
        return;
    }
    if (HandleAllocated()) UpdateWindow(Handle());
}

void TSpanMemoU::HScroll(int code, int32_t thumb)
{
    if (updateCount_ > 0) return;
    // Steps are a twentieth of the client width: width 400 gives line moves of 21 pixels and page
    // moves of 380.
    const int32_t w = ClientWidth(), step = w / 20, x = view_.hPos;
    switch (code) {
    case SB_LINELEFT:
        ScrollToX(std::max(x - step - 1, 0));
        break;
    case SB_LINERIGHT:
        ScrollToX(x + step + 1);
        break;
    case SB_PAGELEFT:
        ScrollToX(std::max(x + step - w, 0));
        break;
    case SB_PAGERIGHT:
        ScrollToX(x + w - step);
        break;
    case SB_THUMBTRACK:
        ScrollToX(
            static_cast<int32_t>(std::min<int64_t>(int64_t{thumb} * HorizontalUnit(), INT32_MAX)));
        break;
    default:
        return;
    }
    if (HandleAllocated()) UpdateWindow(Handle());
}

bool TSpanMemoU::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
    const int32_t factor = BoundedWheelFactor(mouseWheelFactor_, VisibleLines());
    // Deltas add up across calls, so reports smaller than 120 still scroll once enough has
    // gathered; a negative delta scrolls down. Delta -120 with factor 3 makes three line steps.
    view_.wheelRemainder += wheelDelta * factor;
    while (view_.wheelRemainder < -119) {
        VScroll(SB_LINEDOWN, 0);
        view_.wheelRemainder += 120;
    }
    while (view_.wheelRemainder >= 120) {
        VScroll(SB_LINEUP, 0);
        view_.wheelRemainder -= 120;
    }
    return true;
}

// Range and page are in VerticalUnit steps, with the range at least h - lh - 1. Without auto bars
// the range is raised by one when below h, and SIF_DISABLENOSCROLL greys the bar out rather than
// hiding it.
void TSpanMemoU::UpdateVScrollBar()
{
    if (!HandleAllocated() || !HasVerticalBar()) return;
    const int32_t unit = VerticalUnit(), lh = DisplayLineHeight(), h = ClientHeight();
    int64_t mx = std::max<int64_t>(int64_t{LineCount()} * lh / unit, h - lh - 1);
    if (!HasOption(pmoAutoScrollBars) && mx < h) ++mx;
    SCROLLINFO si;
    si.fMask =
        SIF_RANGE | SIF_PAGE | (HasOption(pmoAutoScrollBars) ? 0u : uint32_t{SIF_DISABLENOSCROLL});
    si.nMin = 0;
    si.nMax = static_cast<int>(std::min<int64_t>(mx, INT32_MAX));
    si.nPage = static_cast<uint32_t>(std::max(h - lh, 0) / unit);
    SetScrollInfo(Handle(), SB_VERT, si, true);
    SetScrollPos(Handle(), SB_VERT, view_.vPos / unit, true);
    // A bar that came or went changed the width the text wraps in.
    if (ClientWidth() != view_.layoutWidth) {
        view_.layoutWidth = ClientWidth();
        // Wrapped or aligned text depends on the width and is laid out again; left-aligned
        // unwrapped text only needs the horizontal bar updated.
        if (wordWrap_ || alignment_ != taLeftJustify) {
            ResetFormatting();
            Invalidate();
        } else
            UpdateHScrollBar();
    }
}

// The range covers how far margins plus widest_ overflow the client, plus a page; word wrap leaves
// no overflow and non-left alignment fixes the range at one page. When the range is below the page
// the view returns to x 0.
void TSpanMemoU::UpdateHScrollBar()
{
    if (!HandleAllocated() || !HasHorizontalBar()) return;
    const int32_t unit = HorizontalUnit();
    const int32_t page = std::max(ClientWidth() - leftMargin_ - rightMargin_, 0) / unit;
    int64_t mx = std::max<int64_t>(
                     (int64_t{leftMargin_} + widest_ + rightMargin_ - ClientWidth()) / unit, 0) +
        page - 1;
    if (wordWrap_) mx = page - 1;
    if (!HasOption(pmoAutoScrollBars)) ++mx;
    if (alignment_ != taLeftJustify) mx = page;
    // The thumb with the range: a new widest line may change the unit.
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMax = static_cast<int>(std::min<int64_t>(mx, INT32_MAX));
    si.nPage = static_cast<uint32_t>(page);
    si.nPos = view_.hPos / unit;
    const int32_t height = ClientHeight();
    SetScrollInfo(Handle(), SB_HORZ, si, true);
    view_.barWidest = widest_;
    if (mx < page) ScrollToX(0);
    // A bar that came or went changed the height the vertical bar pages through.
    if (ClientHeight() != height) UpdateVScrollBar();
}

// The automatic width grows with the line height: lh 16 gives 2 pixels. In overwrite mode with
// pmoWideOverwriteCaret and no selection the caret covers the character under it, unless that is
// 0, a line break, or wraps to the next line.
int32_t TSpanMemoU::CurrentCaretWidth()
{
    const int32_t automatic = DisplayLineHeight() / 14 + 1;
    const int32_t c = CaretOffset();
    if (selLength_ == 0 && overwrite_ && HasOption(pmoWideOverwriteCaret)) {
        const char16_t ch = CharAt(c);
        if (ch != 0 && ch != kCR && ch != kLF) {
            int32_t p = ParagraphOfOffset(c);
            int32_t w = OffsetToX(c + 1) - OffsetToX(c);
            if (w > 0 && LineOfOffset(c + 1) == LineOfOffset(c)) return w;
            (void)p;
        }
    }
    return caretWidth_ <= 0 ? automatic : caretWidth_;
}

// Places the system caret from the caret offset, then fires OnSelMove and OnStyleChange when the
// caret offset or style changed since the last call, even without a window. Inside an update
// nothing happens.
void TSpanMemoU::UpdateCaret(bool recreate)
{
    if (updateCount_ > 0) return;
    if (HandleAllocated()) {
        const int32_t c = CaretOffset();
        const TPoint p = OffsetToPoint(c);
        view_.caretX = PastColumns(p.X, extraColumns_);
        view_.caretY = p.Y;
        // With word wrap the caret stays inside the client.
        if (wordWrap_) view_.caretX = std::min(view_.caretX, ClientWidth() - 1);
        if (Focused() && !displayOnly_) {
            // The caret is rebuilt when asked, when not yet shown, or in overwrite mode, where its
            // width follows the character under it.
            if (recreate || !view_.caretShown || overwrite_) {
                view_.caretWidth = CurrentCaretWidth();
                CreateCaret(Handle(), view_.caretWidth, DisplayLineHeight());
                ShowCaret(Handle());
                view_.caretShown = true;
            }
            SetCaretPos(view_.caretX, view_.caretY);
            SetCompositionWindow(Handle(), {view_.caretX, view_.caretY});
        }
    }
    const int32_t c = CaretOffset();
    const int32_t style = CaretStyle();
    if (c != view_.lastCaretOffset) {
        view_.lastCaretOffset = c;
        if (HandleAllocated()) Perform(WM_USER + 4, 0, 0);
        FireEvent(OnSelMove, this);
    }
    if (style != view_.lastCaretStyle) {
        view_.lastCaretStyle = style;
        FireEvent(OnStyleChange, this);
    }
}

// Returns true when the message was handled here.
bool TSpanMemoU::DispatchView(TMessage& m)
{
    switch (m.Msg) {
    case WM_VSCROLL:
        VScroll(LoWord(m.WParam), HiWord(m.WParam));
        return true;
    case WM_HSCROLL:
        HScroll(LoWord(m.WParam), HiWord(m.WParam));
        return true;
    case WM_ERASEBKGND:
        // Erasing is reported as done; Paint covers the whole clip itself.
        m.Result = 1;
        return true;
    case WM_SETFOCUS:
        TCustomControl::Dispatch(m);
        if (!displayOnly_ && HandleAllocated()) {
            // Clearing caretShown makes UpdateCaret create a new caret for the focused window.
            view_.caretShown = false;
            UpdateCaret(true);
        }
        // A hidden selection is repainted so it appears on focus and disappears on focus loss.
        if (hideSelection_ && selLength_ != 0 && updateCount_ == 0)
            InvalidateOffsets(selStart_, selEnd_);
        return true;
    case WM_KILLFOCUS:
        TCustomControl::Dispatch(m);
        if (!displayOnly_ && view_.caretShown) {
            DestroyCaret();
            view_.caretShown = false;
        }
        if (hideSelection_ && selLength_ != 0) InvalidateOffsets(selStart_, selEnd_);
        return true;
    case WM_GETDLGCODE:
        // Tab is requested only when tabs are wanted and the memo is editable.
        m.Result = DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_WANTCHARS |
            (wantTabs_ && !displayOnly_ ? LRESULT{DLGC_WANTTAB} : 0);
        return true;
    case WM_IME_CHAR:
        if (!readOnly_ && !displayOnly_ && updateCount_ == 0)
            TypeCharacter(static_cast<char16_t>(m.WParam));
        return true;
    default:
        return false;
    }
}

void TSpanMemoU::CreateHandle()
{
    TCustomControl::CreateHandle();
    // A new window starts unscrolled, with no extra columns and no remembered x.
    extraColumns_ = 0;
    view_.rememberedX = kNoRememberedX;
    try {
        view_.vPos = view_.hPos = 0;
        topLine_ = 0;
        UpdateVScrollBar();
        UpdateHScrollBar();
    } catch (...) {
        // A font that cannot be measured yet leaves the defaults in force.
    }
}
