// The edit control over its text model: layout in rows, painting, keys, mouse and the
// edit messages.

#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <climits>

#include "platform/core/TextCodec.h"

TCustomEdit::TCustomEdit(TComponent* owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 121, 21);
    SetTabStop(true);
    SetColor(clWindow);
    SetCursor(crIBeam);
    controlStyle_ = csClickEvents | csSetCaption | csDoubleClicks | csCaptureMouse;
}

TCustomEdit::~TCustomEdit()
{
    // The caret exists only between WMSetFocus and WMKillFocus, and hasCaret_ records whether it
    // was created.
    if (hasCaret_) DestroyCaret();
}

void TCustomEdit::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    // The client edge follows the border style, and the scroll bar style follows HasVScroll, so
    // changing either one needs a recreated window.
    if (borderStyle_ == ebsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
    if (HasVScroll()) params.Style |= WS_VSCROLL;
}

void TCustomEdit::SetBorderStyle(TEditBorderStyle s)
{
    if (s == borderStyle_) return;
    borderStyle_ = s;
    // Border styles live in the window's creation styles, so the window is rebuilt; rows are
    // re-measured because the text area may change width.
    RecreateWnd();
    InvalidateAllRows();
}

void TCustomEdit::SetReadOnly(bool v)
{
    readOnly_ = v;
    SetColor(Color());
}

void TCustomEdit::SetPasswordChar(char16_t c)
{
    if (c == passwordChar_) return;
    passwordChar_ = c;
    InvalidateAllRows();
    Invalidate();
}

TFont& TCustomEdit::MeasureFont()
{
    // The measuring canvas is made on first use, and its font is copied again on each call so
    // measures follow font changes. MeasureLine and XOfPos depend on this having run.
    if (!measure_) measure_ = std::make_unique<TCanvas>(nullptr);
    measure_->Font().Assign(Font());
    return measure_->Font();
}

std::u16string TCustomEdit::Display(const std::u16string& s) const
{
    // Masking applies only to single-line edits and replaces each UTF-16 unit, so "ab" with '*'
    // shows "**".
    if (!passwordChar_ || multiLine_) return s;
    return std::u16string(s.size(), passwordChar_);
}

// -- editing the text model --

void TCustomEdit::LoadLines(const std::u16string& text)
{
    // A single-line edit keeps the whole text as one line, including any breaks. Caret, selection
    // and scroll all go back to the start.
    if (multiLine_)
        lines_ = SplitLines(text);
    else
        lines_ = {text};
    caret_ = anchor_ = TTextPos{};
    topRow_ = 0;
    scrollX_ = 0;
    InvalidateAllRows();
}

void TCustomEdit::SyncText()
{
    // text_ caches the joined lines as UTF-8; RefreshText lets const getters rebuild it when
    // textStale_ is set.
    text_ = Utf16ToUtf8(JoinLines(lines_));
    textStale_ = false;
}

void TCustomEdit::RefreshText() const
{
    if (textStale_) const_cast<TCustomEdit*>(this)->SyncText();
}

void TCustomEdit::SetText(const std::string& text)
{
    std::u16string wide = Utf8ToUtf16(text);
    // Both sides are compared in the form the lines would store, so a text that SplitLines and
    // JoinLines turn into the current content counts as no change and fires no events.
    if (Utf16ToUtf8(JoinLines(lines_)) ==
        Utf16ToUtf8(multiLine_ ? JoinLines(SplitLines(wide)) : wide))
        return;
    LoadLines(wide);
    SyncText();
    Perform(CM_TEXTCHANGED);
    // A text set by code is not a user edit, so the modified flag is cleared before OnChange runs.
    modified_ = false;
    TextChanged(false);
}

// maxLength_ counts CP949 bytes of the whole result. cut receives the part of insert that fits,
// and the result is true only when nothing was dropped.
bool TCustomEdit::FitsMaxLength(const std::u16string& before, const std::u16string& insert,
    const std::u16string& after, std::u16string& cut) const
{
    cut = insert;
    if (maxLength_ <= 0) return true;
    size_t used = Cp949Length(Utf16ToUtf8(before)) + Cp949Length(Utf16ToUtf8(after));
    if (used >= static_cast<size_t>(maxLength_)) {
        cut.clear();
        return false;
    }
    // Worked example: with a limit of 5, "x" before, "yz" after and "abcd" inserted, 3 bytes are
    // used, leaving 2, so cut becomes "ab".
    cut = Utf8ToUtf16(Utf8CutToCp949Bytes(Utf16ToUtf8(insert), maxLength_ - used));
    return cut.size() == insert.size();
}

bool TCustomEdit::ReplaceSelection(std::u16string text, bool fromUser)
{
    if (!multiLine_) {
        // A single line takes what comes before the first line break, as the system's edit does.
        size_t brk = text.find_first_of(u"\r\n");
        if (brk != std::u16string::npos) text.resize(brk);
    } else {
        // Splitting and rejoining gives pasted text the same line breaks as the stored lines.
        text = JoinLines(SplitLines(text));
    }
    // The ends are ordered so that the selection's direction does not matter.
    TTextPos a = std::min(caret_, anchor_), b = std::max(caret_, anchor_);
    std::u16string put;
    FitsMaxLength(TextBefore(a), text, TextAfter(b), put);
    // With a selection and nothing that fits, the selection is still deleted; only an empty insert
    // at a bare caret is a no-op.
    if (put.empty() && a == b) return false;
    // The caret collapses to the position that ReplaceRange returns after the new text.
    caret_ = anchor_ = ReplaceRange(a, b, put);
    InvalidateAllRows();
    SyncText();
    if (fromUser) modified_ = true;
    TextChanged(fromUser);
    // The result reports whether anything was inserted, so a pure deletion returns false even
    // though the text changed.
    return !put.empty();
}

void TCustomEdit::TextChanged(bool)
{
    // Any text change forgets the column that Up and Down keep.
    desiredX_ = -1;
    Invalidate();
    // An unfocused edit has no caret to move, so only the scroll bar is brought up to date.
    if (Focused()) {
        ScrollCaretIntoView();
        UpdateCaret();
    } else {
        UpdateScrollBar();
    }
    Change();
}

void TCustomEdit::Change()
{
    // A form being built sets texts before it runs: no change to report yet.
    if (OnChange && !Loading()) OnChange(this);
}

int TCustomEdit::SelStart() const { return OffsetOf(std::min(caret_, anchor_)); }
int TCustomEdit::SelLength() const { return OffsetOf(std::max(caret_, anchor_)) - SelStart(); }

void TCustomEdit::SetSelStart(int pos)
{
    caret_ = anchor_ = PosOf(pos);
    desiredX_ = -1;
    Invalidate();
    ScrollCaretIntoView();
    UpdateCaret();
}

void TCustomEdit::SetSelLength(int length)
{
    TTextPos start = std::min(caret_, anchor_);
    anchor_ = start;
    // The selection is re-anchored at its lower end and grows forward; negative lengths act as 0.
    caret_ = PosOf(OffsetOf(start) + std::max(0, length));
    Invalidate();
    ScrollCaretIntoView();
    UpdateCaret();
}

std::string TCustomEdit::SelText() const { return Utf16ToUtf8(TextRange(caret_, anchor_)); }

void TCustomEdit::SetSelText(const std::string& text)
{
    // Selection text set by code leaves the modified flag as it was.
    ReplaceSelection(Utf8ToUtf16(text), false);
}

void TCustomEdit::SelectAll()
{
    anchor_ = TTextPos{};
    caret_ = EndPos();
    Invalidate();
    ScrollCaretIntoView();
    UpdateCaret();
}

void TCustomEdit::ClearSelection()
{
    if (caret_ != anchor_) ReplaceSelection(u"", false);
}

void TCustomEdit::CopyToClipboard()
{
    // A password is never handed out.
    if (caret_ == anchor_ || (passwordChar_ && !multiLine_)) return;
    Clipboard()->SetAsText(SelText());
}

void TCustomEdit::CutToClipboard()
{
    // Cut copies first, then deletes, and it is refused wherever copying or editing is refused.
    if (readOnly_ || (passwordChar_ && !multiLine_)) return;
    CopyToClipboard();
    ClearSelection();
}

void TCustomEdit::PasteFromClipboard()
{
    if (readOnly_) return;
    std::string t = Clipboard()->AsText();
    // A paste counts as a user edit, so it sets modified_; an empty clipboard changes nothing.
    if (!t.empty()) ReplaceSelection(Utf8ToUtf16(t), true);
}

void TCustomEdit::MoveCaret(TTextPos p, bool extend)
{
    p = Clamp(p);
    caret_ = p;
    // With extend set, the anchor stays put so Shift keys and drags grow the selection.
    if (!extend) anchor_ = p;
    Invalidate();
    ScrollCaretIntoView();
    UpdateCaret();
}

// -- layout --

TRect TCustomEdit::TextArea() const
{
    // Multi-line text is inset 2 pixels at each side; single-line text is inset 1 pixel left,
    // right and top. Right never drops below Left, so the width is never negative.
    TRect r = ClientRect();
    if (multiLine_) {
        r.Left += 2;
        r.Right = std::max(r.Left, r.Right - 2);
    } else {
        r.Left += 1;
        r.Right = std::max(r.Left, r.Right - 1);
        r.Top += 1;
    }
    return r;
}

int TCustomEdit::RowHeight() const
{
    // A fresh canvas is used because this method is const; the result is at least 1, so the
    // divisions in VisibleRows and PosAt never divide by zero.
    TCanvas c(nullptr);
    c.Font().Assign(Font());
    return std::max(1, c.GetTextMetrics().tmHeight);
}

// Only whole rows count: a 50-pixel area with 16-pixel rows gives 3.
int TCustomEdit::VisibleRows() const { return std::max(1, TextArea().Height() / RowHeight()); }

void TCustomEdit::MeasureLine(int line, int width, LineRows& out)
{
    out.valid = true;
    out.spans.clear();
    // linesMeasured_ counts measures, which shows how much the per-line cache saves.
    ++linesMeasured_;
    const std::u16string& s = lines_[line];
    const int n = static_cast<int>(s.size());
    if (!multiLine_ || !wordWrap_ || width <= 0 || n == 0) {
        out.spans.emplace_back(0, n);
        return;
    }
    // Advances add up (no kerning), so one measure of the line gives every row's fit:
    // extent[i] is the width of s[0..i].
    std::vector<int> extent;
    measure_->GetTextExtentExPointW(s, INT_MAX, nullptr, &extent);
    // Missing trailing extents repeat the last one, so every index below n can be read.
    extent.resize(static_cast<size_t>(n), extent.empty() ? 0 : extent.back());
    int start = 0;
    do {
        // base is the width before the row, so extent[end] - base is the row's own width. For
        // example, with extents 30, 60, 90, 120 and width 100, the row stops before index 3.
        const int base = start > 0 ? extent[static_cast<size_t>(start - 1)] : 0;
        int end = start;
        while (end < n && extent[static_cast<size_t>(end)] - base <= width) ++end;
        if (end < n) {
            // Break after the last space that fits; a word longer than the line is cut.
            int brk = end;
            while (brk > start && s[brk - 1] != u' ') --brk;
            // Trailing spaces stay on the row they end. With no space, at least one character is
            // taken and the break is snapped to a character boundary, so the loop always moves on.
            end = brk > start ? brk : std::max(NextCol(s, start), SnapCol(s, end));
        } else {
            end = n;
        }
        out.spans.emplace_back(start, end);
        start = end;
    } while (start < n);
}

void TCustomEdit::Layout()
{
    // Layout runs once until layoutValid_ is cleared; each caller may call it freely.
    if (layoutValid_) return;
    layoutValid_ = true;
    MeasureFont();
    const int width = TextArea().Width();
    // A new width or line count discards every cached span; otherwise only lines marked invalid
    // are measured again.
    if (width != layoutWidth_ || lineRows_.size() != lines_.size()) {
        lineRows_.assign(lines_.size(), LineRows{});
        layoutWidth_ = width;
    }
    rows_.clear();
    for (int i = 0; i < LineCount(); ++i) {
        LineRows& lr = lineRows_[static_cast<size_t>(i)];
        if (!lr.valid) MeasureLine(i, width, lr);
        for (const auto& [start, end] : lr.spans) rows_.push_back(Row{i, start, end});
    }
    // A shorter text can leave topRow_ past the last row, so it is pulled back.
    topRow_ = std::clamp(topRow_, 0, std::max(0, static_cast<int>(rows_.size()) - 1));
    LayoutChanged();
}

int TCustomEdit::RowOf(TTextPos p)
{
    Layout();
    int found = 0;
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        const Row& r = rows_[i];
        if (r.line < p.line) continue;
        if (r.line > p.line) break;
        found = i;
        // A column at a wrap point belongs to the next row, while the end of a line's last row
        // stays on that row. For spans [0,5) and [5,9), column 5 maps to the second row.
        if (p.col < r.end ||
            (p.col == r.end &&
                (i + 1 == static_cast<int>(rows_.size()) || rows_[i + 1].line != r.line)))
            return i;
    }
    return found;
}

int TCustomEdit::XOfPos(const Row& row, int col)
{
    MeasureFont();
    // The prefix is measured as displayed, so password masking and the clamped column are both
    // taken into account.
    col = std::clamp(col, row.start, row.end);
    std::u16string part = Display(lines_[row.line].substr(row.start, col - row.start));
    return measure_->GetTextExtentPoint32W(part).cx;
}

TTextPos TCustomEdit::PosAt(TPoint p)
{
    Layout();
    TRect area = TextArea();
    int rowIndex = multiLine_ ? topRow_ + (p.Y - area.Top) / RowHeight() : 0;
    // A point above the area maps to the row above the top one, so dragging upward selects into
    // rows that are scrolled out of view.
    if (p.Y < area.Top && multiLine_) rowIndex = topRow_ - 1;
    rowIndex = std::clamp(rowIndex, 0, static_cast<int>(rows_.size()) - 1);
    const Row& row = rows_[rowIndex];
    int x = p.X - area.Left + scrollX_;
    const std::u16string& s = lines_[row.line];
    int best = row.start, prevX = 0;
    for (int col = row.start; col < row.end;) {
        int next = NextCol(s, col);
        int nx = XOfPos(row, next);
        // A point picks the column whose edge is nearer. With edges at 0, 10 and 20, x=4 gives the
        // first column and x=6 the second.
        if (x < (prevX + nx) / 2) return TTextPos{row.line, col};
        prevX = nx;
        col = next;
        best = col;
    }
    // The end of a wrapped row is the start of the next: stay on this row's last character.
    if (best == row.end && rowIndex + 1 < static_cast<int>(rows_.size()) &&
        rows_[rowIndex + 1].line == row.line)
        best = PrevCol(s, best);
    return TTextPos{row.line, best};
}

void TCustomEdit::SetTopRow(int row)
{
    Layout();
    // The top row stops where the last page is full: 10 rows with 4 visible allow at most 6.
    int maxTop = std::max(0, static_cast<int>(rows_.size()) - VisibleRows());
    row = std::clamp(row, 0, maxTop);
    if (row == topRow_) return;
    topRow_ = row;
    Invalidate();
    UpdateScrollBar();
    UpdateCaret();
}

void TCustomEdit::ScrollCaretIntoView()
{
    Layout();
    int row = RowOf(caret_);
    if (multiLine_) {
        if (row < topRow_)
            SetTopRow(row);
        else if (row >= topRow_ + VisibleRows())
            SetTopRow(row - VisibleRows() + 1);
    }
    int width = TextArea().Width();
    int x = XOfPos(rows_[row], caret_.col);
    int old = scrollX_;
    // Horizontal scrolling jumps a third of the width past the caret. With width 90, x=95 and
    // scrollX_ 0, scrollX_ becomes 35.
    if (x < scrollX_)
        scrollX_ = std::max(0, x - width / 3);
    else if (x >= scrollX_ + width)
        scrollX_ = x - width + width / 3;
    // Wrapped text always fits its width, so it never scrolls sideways.
    if (multiLine_ && wordWrap_) scrollX_ = 0;
    if (scrollX_ != old) Invalidate();
    UpdateScrollBar();
}

void TCustomEdit::UpdateCaret()
{
    if (!hasCaret_) return;
    Layout();
    int row = RowOf(caret_);
    TRect area = TextArea();
    int x = area.Left + XOfPos(rows_[row], caret_.col) - scrollX_;
    int y = area.Top + (row - topRow_) * RowHeight();
    // A row may overhang the bottom by up to half a row and still show the caret. The input method
    // window follows the computed point even when the caret is hidden.
    if (row < topRow_ || y + RowHeight() > area.Bottom + RowHeight() / 2 || x < area.Left - 1 ||
        x > area.Right)
        SetCaretPos(-32000, -32000);  // scrolled away: the caret stays but is not seen
    else
        SetCaretPos(x, y);
    SetCompositionWindow(Handle(), TPoint{x, y});
}

void TCustomEdit::ScrollRows(uint16_t code, int thumb)
{
    // Single-line edits have no rows to scroll, and the end-of-scroll notice carries no position.
    if (!multiLine_ || code == SB_ENDSCROLL) return;
    Layout();
    if ((code == SB_THUMBTRACK || code == SB_THUMBPOSITION) && ui_detail::ScrollBarTracking()) {
        // The 16-bit position of the message is not enough for long texts: ask the bar.
        SCROLLINFO si;
        si.fMask = SIF_TRACKPOS;
        if (HandleAllocated() && GetScrollInfo(Handle(), SB_VERT, si)) thumb = si.nTrackPos;
    }
    // The model is built with the same range, page and position as UpdateScrollBar, so the move
    // matches what the bar shows.
    TScrollModel model;
    SCROLLINFO i;
    i.fMask = SIF_ALL;
    i.nMin = 0;
    i.nMax = std::max(0, static_cast<int>(rows_.size()) - 1);
    i.nPage = static_cast<uint32_t>(VisibleRows());
    i.nPos = topRow_;
    model.SetInfo(i);
    SetTopRow(model.PositionFor(code, 1, thumb));
}

void TCustomEdit::UpdateScrollBar()
{
    if (!HasVScroll()) return;
    Layout();
    SCROLLINFO i;
    // SIF_DISABLENOSCROLL keeps the bar shown, but disabled, when all rows fit.
    i.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    i.nMin = 0;
    i.nMax = std::max(0, static_cast<int>(rows_.size()) - 1);
    i.nPage = static_cast<uint32_t>(VisibleRows());
    i.nPos = topRow_;
    SetScrollInfo(Handle(), SB_VERT, i, true);
}

// -- painting --

void TCustomEdit::Paint()
{
    TCanvas* c = Canvas();
    Layout();
    TRect client = ClientRect();
    TRect area = TextArea();
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(Enabled() ? Color() : clBtnFace);
    c->FillRect(client);
    c->Font().Assign(Font());
    if (!Enabled()) c->Font().SetColor(clGrayText);
    c->SaveDC();
    // Clipping keeps text scrolled sideways out of the inset border.
    c->IntersectClipRect(area.Left, area.Top, area.Right, area.Bottom);
    int h = RowHeight();
    TTextPos s1 = std::min(caret_, anchor_), s2 = std::max(caret_, anchor_);
    bool showSel = s1 != s2 && (Focused() || !hideSelection_);
    int y = area.Top;
    for (int r = topRow_; r < static_cast<int>(rows_.size()) && y < area.Bottom; ++r, y += h) {
        const Row& row = rows_[r];
        std::u16string text = Display(lines_[row.line].substr(row.start, row.end - row.start));
        int x = area.Left - scrollX_;
        // Text is drawn without a background so that the fill and the selection block show
        // through.
        c->SetBkMode(TRANSPARENT);
        c->TextOutW(x, y, text);
        if (!showSel) continue;
        TTextPos rs{row.line, row.start}, re{row.line, row.end};
        // a and b clip the selection to this row; a > b means the row holds no selected
        // characters.
        TTextPos a = std::max(s1, rs), b = std::min(s2, re);
        // A row that ends its line, with the selection running on to a later line, also shows the
        // selected line break as a small block past its text.
        bool lineBreakSelected =
            s2.line > row.line && row.end == static_cast<int>(lines_[row.line].size()) && s1 <= re;
        if (a > b && !lineBreakSelected) continue;
        if (a > b) a = b = re;
        int xa = x + XOfPos(row, a.col), xb = x + XOfPos(row, b.col);
        // The line-break block is a third of a row wide, but never less than 2 pixels.
        if (lineBreakSelected) xb += std::max(2, h / 3);
        TRect sel{xa, y, xb, y + h};
        c->Brush().SetColor(clHighlight);
        c->FillRect(sel);
        c->Font().SetColor(clHighlightText);
        // The selected part is drawn again in the highlight colour over its fill, then the normal
        // colour is restored for later rows.
        c->TextOutW(xa, y, Display(lines_[row.line].substr(a.col, b.col - a.col)));
        c->Font().SetColor(Enabled() ? Font().Color() : clGrayText);
    }
    // Text being composed by the input method, drawn at the caret and underlined.
    std::u16string comp = Focused() ? ImeCompositionString() : std::u16string();
    if (!comp.empty()) {
        int row = RowOf(caret_);
        int x = area.Left - scrollX_ + XOfPos(rows_[row], caret_.col);
        int cy = area.Top + (row - topRow_) * h;
        int w = c->GetTextExtentPoint32W(comp).cx;
        c->Brush().SetColor(Color());
        c->FillRect(TRect{x, cy, x + w, cy + h});
        c->Font().SetColor(Font().Color());
        c->TextOutW(x, cy, comp);
        c->Pen().SetColor(Font().Color());
        c->MoveTo(x, cy + h - 1);
        c->LineTo(x + w, cy + h - 1);
    }
    // RestoreDC removes the clip set after SaveDC.
    c->RestoreDC(-1);
    c->SetBkMode(OPAQUE);
}

// -- input --

void TCustomEdit::KeyDownEdit(uint16_t key, TShiftState shift)
{
    bool ext = shift & ssShift;
    bool ctrl = shift & ssCtrl;
    Layout();
    switch (key) {
    case VK_LEFT:
        // Left without Shift collapses a selection to its start rather than moving past it.
        if (caret_ != anchor_ && !ext)
            MoveCaret(std::min(caret_, anchor_), false);
        else if (TTextPos p = CharBefore(caret_); p != caret_)
            MoveCaret(p, ext);
        desiredX_ = -1;
        return;
    case VK_RIGHT:
        if (caret_ != anchor_ && !ext)
            MoveCaret(std::max(caret_, anchor_), false);
        else if (TTextPos p = CharAfter(caret_); p != caret_)
            MoveCaret(p, ext);
        desiredX_ = -1;
        return;
    case VK_HOME:
        if (ctrl)
            MoveCaret(TTextPos{}, ext);
        else
            MoveCaret(TTextPos{caret_.line, rows_[RowOf(caret_)].start}, ext);
        desiredX_ = -1;
        return;
    case VK_END:
        if (ctrl)
            MoveCaret(EndPos(), ext);
        else
            MoveCaret(TTextPos{caret_.line, rows_[RowOf(caret_)].end}, ext);
        desiredX_ = -1;
        return;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        if (!multiLine_) return;
        int row = RowOf(caret_);
        // desiredX_ keeps the starting x across repeated vertical moves, so passing through short
        // rows does not lose the column.
        if (desiredX_ < 0) desiredX_ = XOfPos(rows_[row], caret_.col);
        int step = key == VK_UP ? -1
            : key == VK_DOWN    ? 1
            : key == VK_PRIOR   ? -VisibleRows()
                                : VisibleRows();
        int target = std::clamp(row + step, 0, static_cast<int>(rows_.size()) - 1);
        int keepX = desiredX_;
        TRect area = TextArea();
        // When the target is off screen, the view scrolls by the same number of rows as the caret
        // moves.
        if (target < topRow_ || target >= topRow_ + VisibleRows())
            SetTopRow(std::clamp(topRow_ + (target - row), 0, static_cast<int>(rows_.size())));
        TPoint p{area.Left + keepX - scrollX_, area.Top + (target - topRow_) * RowHeight()};
        // The target row and the kept x are turned back into a point so that PosAt picks the
        // nearest column.
        TTextPos pos = PosAt(p);
        MoveCaret(pos, ext);
        // MoveCaret does not touch desiredX_, but it is set again so the next vertical key starts
        // from the same x.
        desiredX_ = keepX;
        return;
    }
    case VK_DELETE:
        if (readOnly_) return;
        // Shift+Delete cuts. Plain Delete with no selection first selects the next character, so
        // one deletion path serves both.
        if (ext) {
            CutToClipboard();
            return;
        }
        if (caret_ == anchor_) {
            TTextPos next = CharAfter(caret_);
            if (next == caret_) return;
            caret_ = next;
        }
        ReplaceSelection(u"", true);
        return;
    case VK_INSERT:
        // Ctrl+Insert copies and Shift+Insert pastes; other Insert presses do nothing.
        if (ctrl)
            CopyToClipboard();
        else if (ext)
            PasteFromClipboard();
        return;
    default:
        return;
    }
}

void TCustomEdit::CharEdit(char16_t ch)
{
    switch (ch) {
    // These control characters map to copy, paste and cut; copying works even when the edit is
    // read-only.
    case 3:
        CopyToClipboard();
        return;
    case 22:
        PasteFromClipboard();
        return;
    case 24:
        CutToClipboard();
        return;
    case 8:
        if (readOnly_) return;
        // Backspace with no selection selects the previous character and deletes it, so a caret at
        // the start does nothing.
        if (caret_ == anchor_) {
            TTextPos previous = CharBefore(caret_);
            if (previous == caret_) return;
            anchor_ = previous;
        }
        ReplaceSelection(u"", true);
        return;
    case 13:
    case 10:
        // Enter inserts a line break only in a writable multi-line edit that wants returns;
        // otherwise it is left to the dialog.
        if (!multiLine_ || !wantReturns_ || readOnly_) return;
        ReplaceSelection(u"\r\n", true);
        return;
    case 9:
        if (!multiLine_ || !wantTabs_ || readOnly_) return;
        ReplaceSelection(u"\t", true);
        return;
    default:
        // Remaining control characters and DEL are dropped rather than inserted.
        if (ch < 32 || ch == 127 || readOnly_) return;
        ReplaceSelection(std::u16string(1, ch), true);
    }
}

void TCustomEdit::WMGetDlgCode(TMessage& m)
{
    uint32_t code = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    // Asking for all keys keeps Enter from reaching the dialog's default button.
    if (multiLine_ && wantReturns_) code |= DLGC_WANTALLKEYS;
    if (multiLine_ && wantTabs_) code |= DLGC_WANTTAB;
    m.Result = code;
}

void TCustomEdit::WMSetFocus(TMessage& m)
{
    TCustomControl::Dispatch(m);
    // The caret is 1 pixel wide and one row high.
    hasCaret_ = CreateCaret(Handle(), 1, RowHeight());
    ScrollCaretIntoView();
    UpdateCaret();
    if (hasCaret_) ShowCaret(Handle());
    // Auto-select applies only to keyboard focus: a held left button means a click, which places
    // the caret itself.
    if (autoSelect_ && !multiLine_ && !(GetKeyState(VK_LBUTTON) & 0x8000)) SelectAll();
    Invalidate();
}

void TCustomEdit::WMKillFocus(TMessage& m)
{
    TCustomControl::Dispatch(m);
    if (hasCaret_) DestroyCaret();
    hasCaret_ = false;
    Invalidate();
}

void TCustomEdit::WMKeyDown(TMessage& m)
{
    // An OnKeyDown handler that consumes the key stops editing.
    if (DoKeyDown(m)) return;
    KeyDownEdit(static_cast<uint16_t>(m.WParam), KeyDataToShiftState(m.LParam));
}

void TCustomEdit::WMChar(TMessage& m)
{
    if (DoKeyPress(m)) return;
    CharEdit(static_cast<char16_t>(m.WParam));
}

void TCustomEdit::WMImeComposition(TMessage&)
{
    // Typing over a selection: the composition takes the selection's place when it commits.
    UpdateCaret();
    Invalidate();
}

void TCustomEdit::WMLButtonDown(TMessage& m)
{
    TPoint p = LParamToPoint(m.LParam);
    // Focus is taken before the caret is placed, and because the button is down, WMSetFocus skips
    // its select-all.
    if (CanFocus() && !Focused()) SetFocus();
    TCustomControl::Dispatch(m);
    // Shift-click extends the selection from the existing anchor.
    bool ext = KeysToShiftState(m.WParam) & ssShift;
    MoveCaret(PosAt(p), ext);
    if (m.Msg == WM_LBUTTONDBLCLK) {
        // A double click selects the word under the pointer.
        auto [a, b] = WordAt(caret_);
        anchor_ = TTextPos{caret_.line, a};
        MoveCaret(TTextPos{caret_.line, b}, true);
    } else {
        // selecting_ stays set until the button is released, so mouse moves drag the selection.
        selecting_ = true;
    }
    desiredX_ = -1;
}

void TCustomEdit::WMMouseMove(TMessage& m)
{
    TCustomControl::Dispatch(m);
    if (selecting_ && (m.WParam & MK_LBUTTON)) MoveCaret(PosAt(LParamToPoint(m.LParam)), true);
}

void TCustomEdit::WMLButtonUp(TMessage& m)
{
    TCustomControl::Dispatch(m);
    selecting_ = false;
}

bool TCustomEdit::WMMouseWheel(TMessage& m)
{
    if (!multiLine_) return false;
    TShiftState shift = KeysToShiftState(LoWord(m.WParam));
    int delta = static_cast<int16_t>(HiWord(m.WParam));
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(this, shift, delta, LParamToPoint(m.LParam), handled);
    if (!handled) {
        // Partial wheel steps build up in wheelRemainder_ until they reach a notch; a positive
        // delta scrolls toward the top.
        wheelRemainder_ += delta;
        int notches = wheelRemainder_ / kWheelDelta;
        wheelRemainder_ -= notches * kWheelDelta;
        if (notches) SetTopRow(topRow_ - notches * kWheelScrollLines);
    }
    // A multi-line edit always claims the wheel; single-line edits return false so default
    // handling runs.
    m.Result = 1;
    return true;
}

void TCustomEdit::EMGetSel(TMessage& m)
{
    // Each offset is cut to 16 bits to fit the packed result.
    m.Result = MakeLong(
        static_cast<uint16_t>(SelStart()), static_cast<uint16_t>(SelStart() + SelLength()));
}

void TCustomEdit::EMSetSel(TMessage& m)
{
    int a = static_cast<int>(static_cast<intptr_t>(m.WParam)), b = static_cast<int>(m.LParam);
    int end = OffsetOf(EndPos());
    // A negative start removes the selection and keeps the anchor; an end below zero or past the
    // text means the end.
    if (a < 0) {
        caret_ = anchor_;
    } else {
        if (b < 0 || b > end) b = end;
        anchor_ = PosOf(a);
        caret_ = PosOf(b);
    }
    Invalidate();
    ScrollCaretIntoView();
    UpdateCaret();
}

void TCustomEdit::EMGetLineCount(TMessage& m)
{
    Layout();
    m.Result = static_cast<LRESULT>(rows_.size());
}

void TCustomEdit::CMLayoutChanged(TMessage& m)
{
    TCustomControl::Dispatch(m);
    InvalidateAllRows();
    if (hasCaret_) {
        CreateCaret(Handle(), 1, RowHeight());
        ShowCaret(Handle());
    }
    Invalidate();
    if (Focused()) UpdateCaret();
}

void TCustomEdit::CMEnabledChanged(TMessage& m)
{
    TCustomControl::Dispatch(m);
    Invalidate();
}

void TCustomEdit::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_GETDLGCODE:
        return WMGetDlgCode(m);
    case WM_SETFOCUS:
        return WMSetFocus(m);
    case WM_KILLFOCUS:
        return WMKillFocus(m);
    case WM_KEYDOWN:
        return WMKeyDown(m);
    case WM_CHAR:
        return WMChar(m);
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_ENDCOMPOSITION:
        return WMImeComposition(m);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return WMLButtonDown(m);
    case WM_MOUSEMOVE:
        return WMMouseMove(m);
    case WM_LBUTTONUP:
        return WMLButtonUp(m);
    case WM_VSCROLL:
        return ScrollRows(LoWord(m.WParam), static_cast<int16_t>(HiWord(m.WParam)));
    case WM_MOUSEWHEEL:
        if (WMMouseWheel(m)) return;
        break;
    case EM_GETSEL:
        return EMGetSel(m);
    case EM_SETSEL:
        return EMSetSel(m);
    case EM_REPLACESEL:
        // LParam is read as a UTF-8 C string, and the change does not count as a user edit.
        return (void)ReplaceSelection(Utf8ToUtf16(reinterpret_cast<const char*>(m.LParam)), false);
    case EM_SCROLLCARET:
        ScrollCaretIntoView();
        return UpdateCaret();
    case EM_GETLINECOUNT:
        return EMGetLineCount(m);
    case EM_LIMITTEXT:
        return SetMaxLength(static_cast<int>(m.WParam));
    case EM_SETREADONLY:
        SetReadOnly(m.WParam != 0);
        m.Result = 1;
        return;
    case WM_COPY:
        return CopyToClipboard();
    case WM_CUT:
        return CutToClipboard();
    case WM_PASTE:
        return PasteFromClipboard();
    case WM_CLEAR:
        // Clear respects read-only here, because ClearSelection does not check it.
        if (!readOnly_) ClearSelection();
        return;
    case WM_SIZE:
    case CM_FONTCHANGED:
    case CM_PARENTFONTCHANGED:
    case CM_RECREATEWND:
        // Size, font and window changes all re-lay out the rows and rebuild the caret at the new
        // row height.
        return CMLayoutChanged(m);
    case CM_ENABLEDCHANGED:
        return CMEnabledChanged(m);
    default:
        break;
    }
    TCustomControl::Dispatch(m);
}

std::string TCustomEdit::CheckConsistency() const
{
    // The first non-empty problem is returned, and an empty string means every check passed.
    if (std::string problem = TCustomControl::CheckConsistency(); !problem.empty()) return problem;
    if (std::string problem = TEditText::CheckConsistency(multiLine_); !problem.empty())
        return problem;
    if (Text() != Utf16ToUtf8(Joined())) return "the text differs from the lines";
    return "";
}

TEdit::TEdit(TComponent* owner) : TCustomEdit(owner) { }
