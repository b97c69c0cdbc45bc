#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <climits>
#include <cctype>

#include "platform/core/StrUtils.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/EventLoop.h"

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A column moved back or forward over whole characters.
int PrevCol(const std::u16string& s, int col)
{
    if (col <= 0) return 0;
    --col;
    if (col > 0 && IsLowSurrogate(s[col]) && IsHighSurrogate(s[col - 1])) --col;
    return col;
}
int NextCol(const std::u16string& s, int col)
{
    int n = static_cast<int>(s.size());
    if (col >= n) return n;
    ++col;
    if (col < n && IsLowSurrogate(s[col]) && IsHighSurrogate(s[col - 1])) ++col;
    return col;
}
int SnapCol(const std::u16string& s, int col)
{
    col = std::clamp(col, 0, static_cast<int>(s.size()));
    if (col > 0 && col < static_cast<int>(s.size()) && IsLowSurrogate(s[col]) &&
        IsHighSurrogate(s[col - 1]))
        --col;
    return col;
}

std::vector<std::u16string> SplitLines(const std::u16string& text)
{
    std::vector<std::u16string> out;
    size_t start = 0;
    for (;;) {
        const size_t brk = text.find_first_of(u"\r\n", start);
        if (brk == std::u16string::npos) break;
        out.emplace_back(text, start, brk - start);
        start =
            brk + (text[brk] == u'\r' && brk + 1 < text.size() && text[brk + 1] == u'\n' ? 2 : 1);
    }
    out.emplace_back(text, start);
    return out;
}

std::u16string JoinLines(const std::vector<std::u16string>& lines)
{
    std::u16string s;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) s += u"\r\n";
        s += lines[i];
    }
    return s;
}

constexpr UINT_PTR kSelectTimer = 0x5CB1;
constexpr int kWheelRows = 3;

}  // namespace

char16_t AcceleratorOf(const std::string& caption)
{
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(caption[i + 1]);
        return c < 0x80 ? static_cast<char16_t>(std::tolower(c)) : 0;
    }
    return 0;
}

static bool IsAccel(char16_t ch, const std::string& caption)
{
    char16_t a = AcceleratorOf(caption);
    return a && ch < 0x80 && static_cast<char16_t>(std::tolower(static_cast<int>(ch))) == a;
}

// ============ TLabel ============

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner)
{
    controlStyle_ |= csSetCaption | csReplicatable;
    SetParentColor(true);
    SetBounds(0, 0, 65, 17);
}

void TLabel::SetAlignment(TAlignment a)
{
    if (a == alignment_) return;
    alignment_ = a;
    Invalidate();
}
void TLabel::SetLayout(TTextLayout l)
{
    if (l == layout_) return;
    layout_ = l;
    Invalidate();
}
void TLabel::SetAutoSize(bool v)
{
    if (v == autoSize_) return;
    autoSize_ = v;
    AdjustBounds();
}
void TLabel::SetTransparent(bool v)
{
    if (v == transparent_) return;
    transparent_ = v;
    if (v)
        controlStyle_ &= ~csOpaque;
    else
        controlStyle_ |= csOpaque;
    Invalidate();
}
void TLabel::SetWordWrap(bool v)
{
    if (v == wordWrap_) return;
    wordWrap_ = v;
    AdjustBounds();
    Invalidate();
}
void TLabel::SetShowAccelChar(bool v)
{
    if (v == showAccelChar_) return;
    showAccelChar_ = v;
    AdjustBounds();
    Invalidate();
}
void TLabel::SetFocusControl(TWinControl* c)
{
    if (focusControl_) focusControl_->RemoveFreeNotification(this);
    focusControl_ = c;
    if (c) c->FreeNotification(this);
}
void TLabel::Notification(TComponent* component, TOperation operation)
{
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && component == focusControl_) focusControl_ = nullptr;
}

void TLabel::SetText(const std::string& text)
{
    if (text == Caption()) return;
    TGraphicControl::SetText(text);
    AdjustBounds();
    Invalidate();
}

void TLabel::Loaded()
{
    TGraphicControl::Loaded();
    AdjustBounds();
}

uint32_t TLabel::TextFlags() const
{
    uint32_t f = DT_EXPANDTABS;
    if (wordWrap_) f |= DT_WORDBREAK;
    if (!showAccelChar_) f |= DT_NOPREFIX;
    if (alignment_ == taCenter) f |= DT_CENTER;
    if (alignment_ == taRightJustify) f |= DT_RIGHT;
    return f;
}

void TLabel::AdjustBounds()
{
    if (!autoSize_ || Loading()) return;
    TCanvas c(nullptr);
    c.Font().Assign(Font());
    TRect r{0, 0, wordWrap_ ? Width() : 0, 0};
    std::string text =
        Caption().empty() || (showAccelChar_ && Caption() == "&") ? std::string(" ") : Caption();
    c.DrawText(text, r, (TextFlags() & ~(DT_CENTER | DT_RIGHT)) | DT_CALCRECT);
    int left = Left();
    // Growing or shrinking keeps the side the text is aligned to in place.
    if (!wordWrap_ && alignment_ == taRightJustify) left += Width() - r.Right;
    if (!wordWrap_ && alignment_ == taCenter) left += (Width() - r.Right) / 2;
    SetBounds(left, Top(), r.Right, r.Bottom);
}

void TLabel::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    if (!transparent_) {
        c->Brush().SetColor(Color());
        c->Brush().SetStyle(bsSolid);
        c->FillRect(r);
    }
    c->Brush().SetStyle(bsClear);
    c->Font().Assign(Font());
    uint32_t flags = TextFlags();
    if (layout_ != tlTop) {
        TRect calc = r;
        c->DrawText(Caption(), calc, flags | DT_CALCRECT);
        int dy = r.Height() - calc.Height();
        r.Top += layout_ == tlCenter ? dy / 2 : dy;
    }
    if (!Enabled()) {
        TRect shadow = r;
        shadow.Offset(1, 1);
        c->Font().SetColor(clBtnHighlight);
        c->DrawText(Caption(), shadow, flags);
        c->Font().SetColor(clBtnShadow);
    }
    c->DrawText(Caption(), r, flags);
    c->Brush().SetStyle(bsSolid);
}

void TLabel::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case CM_FONTCHANGED:
    case CM_PARENTFONTCHANGED:
        TGraphicControl::Dispatch(m);
        AdjustBounds();
        Invalidate();
        return;
    case CM_DIALOGCHAR:
        if (focusControl_ && Enabled() && showAccelChar_ &&
            IsAccel(static_cast<char16_t>(m.WParam), Caption()) && focusControl_->CanFocus()) {
            focusControl_->SetFocus();
            m.Result = 1;
        }
        return;
    default:
        TGraphicControl::Dispatch(m);
    }
}

// ============ TCustomEdit ============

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
    if (hasCaret_) DestroyCaret();
}

void TCustomEdit::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    if (borderStyle_ == ebsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
    if (HasVScroll()) params.Style |= WS_VSCROLL;
}

void TCustomEdit::SetBorderStyle(TEditBorderStyle s)
{
    if (s == borderStyle_) return;
    borderStyle_ = s;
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
    if (!measure_) measure_ = std::make_unique<TCanvas>(nullptr);
    measure_->Font().Assign(Font());
    return measure_->Font();
}

std::u16string TCustomEdit::Display(const std::u16string& s) const
{
    if (!passwordChar_ || multiLine_) return s;
    return std::u16string(s.size(), passwordChar_);
}

// -- text model --

int TCustomEdit::OffsetOf(TTextPos p) const
{
    int off = 0;
    for (int i = 0; i < p.line && i < LineCount(); ++i)
        off += static_cast<int>(lines_[i].size()) + 2;
    return off + p.col;
}

TTextPos TCustomEdit::PosOf(int offset) const
{
    offset = std::max(0, offset);
    for (int i = 0; i < LineCount(); ++i) {
        int len = static_cast<int>(lines_[i].size());
        if (offset <= len) return TTextPos{i, SnapCol(lines_[i], offset)};
        offset -= len + 2;
        if (offset < 0) return TTextPos{i, len};  // inside the line break
    }
    return TTextPos{LineCount() - 1, static_cast<int>(lines_.back().size())};
}

std::u16string TCustomEdit::TextRange(TTextPos a, TTextPos b) const
{
    if (b < a) std::swap(a, b);
    if (a.line == b.line) return lines_[a.line].substr(a.col, b.col - a.col);
    std::u16string s = lines_[a.line].substr(a.col);
    for (int i = a.line + 1; i < b.line; ++i) s += u"\r\n" + lines_[i];
    s += u"\r\n" + lines_[b.line].substr(0, b.col);
    return s;
}

void TCustomEdit::LoadLines(const std::u16string& text)
{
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
    if (Utf16ToUtf8(JoinLines(lines_)) ==
        Utf16ToUtf8(multiLine_ ? JoinLines(SplitLines(wide)) : wide))
        return;
    LoadLines(wide);
    SyncText();
    Perform(CM_TEXTCHANGED);
    modified_ = false;
    TextChanged(false);
}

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
        text = JoinLines(SplitLines(text));
    }
    TTextPos a = std::min(caret_, anchor_), b = std::max(caret_, anchor_);
    std::u16string before =
        JoinLines(std::vector<std::u16string>(lines_.begin(), lines_.begin() + a.line));
    if (a.line > 0) before += u"\r\n";
    before += lines_[a.line].substr(0, a.col);
    std::u16string after = lines_[b.line].substr(b.col);
    for (int i = b.line + 1; i < LineCount(); ++i) after += u"\r\n" + lines_[i];
    std::u16string put;
    FitsMaxLength(before, text, after, put);
    if (put.empty() && a == b) return false;
    std::vector<std::u16string> mid = SplitLines(put);
    TTextPos end{a.line + static_cast<int>(mid.size()) - 1,
        static_cast<int>(mid.size() == 1 ? a.col + mid[0].size() : mid.back().size())};
    std::u16string tail = lines_[b.line].substr(b.col);
    std::u16string head = lines_[a.line].substr(0, a.col);
    mid.front() = head + mid.front();
    mid.back() += tail;
    lines_.erase(lines_.begin() + a.line, lines_.begin() + b.line + 1);
    lines_.insert(lines_.begin() + a.line, mid.begin(), mid.end());
    caret_ = anchor_ = end;
    InvalidateAllRows();
    SyncText();
    if (fromUser) modified_ = true;
    TextChanged(fromUser);
    return !put.empty();
}

void TCustomEdit::TextChanged(bool)
{
    desiredX_ = -1;
    Invalidate();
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
    caret_ = PosOf(OffsetOf(start) + std::max(0, length));
    Invalidate();
    ScrollCaretIntoView();
    UpdateCaret();
}

std::string TCustomEdit::SelText() const { return Utf16ToUtf8(TextRange(caret_, anchor_)); }

void TCustomEdit::SetSelText(const std::string& text)
{
    ReplaceSelection(Utf8ToUtf16(text), false);
}

void TCustomEdit::SelectAll()
{
    anchor_ = TTextPos{};
    caret_ = TTextPos{LineCount() - 1, static_cast<int>(lines_.back().size())};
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
    if (readOnly_ || (passwordChar_ && !multiLine_)) return;
    CopyToClipboard();
    ClearSelection();
}

void TCustomEdit::PasteFromClipboard()
{
    if (readOnly_) return;
    std::string t = Clipboard()->AsText();
    if (!t.empty()) ReplaceSelection(Utf8ToUtf16(t), true);
}

void TCustomEdit::MoveCaret(TTextPos p, bool extend)
{
    p.line = std::clamp(p.line, 0, LineCount() - 1);
    p.col = SnapCol(lines_[p.line], p.col);
    caret_ = p;
    if (!extend) anchor_ = p;
    Invalidate();
    ScrollCaretIntoView();
    UpdateCaret();
}

// -- layout --

TRect TCustomEdit::TextArea() const
{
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
    TCanvas c(nullptr);
    c.Font().Assign(Font());
    return std::max(1, c.GetTextMetrics().tmHeight);
}

int TCustomEdit::VisibleRows() const { return std::max(1, TextArea().Height() / RowHeight()); }

void TCustomEdit::MeasureLine(int line, int width, LineRows& out)
{
    out.valid = true;
    out.spans.clear();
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
    extent.resize(static_cast<size_t>(n), extent.empty() ? 0 : extent.back());
    int start = 0;
    do {
        const int base = start > 0 ? extent[static_cast<size_t>(start - 1)] : 0;
        int end = start;
        while (end < n && extent[static_cast<size_t>(end)] - base <= width) ++end;
        if (end < n) {
            // Break after the last space that fits; a word longer than the line is cut.
            int brk = end;
            while (brk > start && s[brk - 1] != u' ') --brk;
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
    if (layoutValid_) return;
    layoutValid_ = true;
    MeasureFont();
    const int width = TextArea().Width();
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
    col = std::clamp(col, row.start, row.end);
    std::u16string part = Display(lines_[row.line].substr(row.start, col - row.start));
    return measure_->GetTextExtentPoint32W(part).cx;
}

TTextPos TCustomEdit::PosAt(TPoint p)
{
    Layout();
    TRect area = TextArea();
    int rowIndex = multiLine_ ? topRow_ + (p.Y - area.Top) / RowHeight() : 0;
    if (p.Y < area.Top && multiLine_) rowIndex = topRow_ - 1;
    rowIndex = std::clamp(rowIndex, 0, static_cast<int>(rows_.size()) - 1);
    const Row& row = rows_[rowIndex];
    int x = p.X - area.Left + scrollX_;
    const std::u16string& s = lines_[row.line];
    int best = row.start, prevX = 0;
    for (int col = row.start; col < row.end;) {
        int next = NextCol(s, col);
        int nx = XOfPos(row, next);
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
    if (x < scrollX_)
        scrollX_ = std::max(0, x - width / 3);
    else if (x >= scrollX_ + width)
        scrollX_ = x - width + width / 3;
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
    if (row < topRow_ || y + RowHeight() > area.Bottom + RowHeight() / 2 || x < area.Left - 1 ||
        x > area.Right)
        SetCaretPos(-32000, -32000);  // scrolled away: the caret stays but is not seen
    else
        SetCaretPos(x, y);
    SetCompositionWindow(Handle(), TPoint{x, y});
}

void TCustomEdit::ScrollRows(uint16_t code, int thumb)
{
    if (!multiLine_ || code == SB_ENDSCROLL) return;
    Layout();
    if ((code == SB_THUMBTRACK || code == SB_THUMBPOSITION) && ui_detail::ScrollBarTracking()) {
        // The 16-bit position of the message is not enough for long texts: ask the bar.
        SCROLLINFO si;
        si.fMask = SIF_TRACKPOS;
        if (HandleAllocated() && GetScrollInfo(Handle(), SB_VERT, si)) thumb = si.nTrackPos;
    }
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
    c->IntersectClipRect(area.Left, area.Top, area.Right, area.Bottom);
    int h = RowHeight();
    TTextPos s1 = std::min(caret_, anchor_), s2 = std::max(caret_, anchor_);
    bool showSel = s1 != s2 && (Focused() || !hideSelection_);
    int y = area.Top;
    for (int r = topRow_; r < static_cast<int>(rows_.size()) && y < area.Bottom; ++r, y += h) {
        const Row& row = rows_[r];
        std::u16string text = Display(lines_[row.line].substr(row.start, row.end - row.start));
        int x = area.Left - scrollX_;
        c->SetBkMode(TRANSPARENT);
        c->TextOutW(x, y, text);
        if (!showSel) continue;
        TTextPos rs{row.line, row.start}, re{row.line, row.end};
        TTextPos a = std::max(s1, rs), b = std::min(s2, re);
        bool lineBreakSelected =
            s2.line > row.line && row.end == static_cast<int>(lines_[row.line].size()) && s1 <= re;
        if (a > b && !lineBreakSelected) continue;
        if (a > b) a = b = re;
        int xa = x + XOfPos(row, a.col), xb = x + XOfPos(row, b.col);
        if (lineBreakSelected) xb += std::max(2, h / 3);
        TRect sel{xa, y, xb, y + h};
        c->Brush().SetColor(clHighlight);
        c->FillRect(sel);
        c->Font().SetColor(clHighlightText);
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
        if (caret_ != anchor_ && !ext)
            MoveCaret(std::min(caret_, anchor_), false);
        else if (caret_.col > 0)
            MoveCaret(TTextPos{caret_.line, PrevCol(lines_[caret_.line], caret_.col)}, ext);
        else if (caret_.line > 0)
            MoveCaret(
                TTextPos{caret_.line - 1, static_cast<int>(lines_[caret_.line - 1].size())}, ext);
        desiredX_ = -1;
        return;
    case VK_RIGHT:
        if (caret_ != anchor_ && !ext)
            MoveCaret(std::max(caret_, anchor_), false);
        else if (caret_.col < static_cast<int>(lines_[caret_.line].size()))
            MoveCaret(TTextPos{caret_.line, NextCol(lines_[caret_.line], caret_.col)}, ext);
        else if (caret_.line + 1 < LineCount())
            MoveCaret(TTextPos{caret_.line + 1, 0}, ext);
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
            MoveCaret(TTextPos{LineCount() - 1, static_cast<int>(lines_.back().size())}, ext);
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
        if (desiredX_ < 0) desiredX_ = XOfPos(rows_[row], caret_.col);
        int step = key == VK_UP ? -1
            : key == VK_DOWN    ? 1
            : key == VK_PRIOR   ? -VisibleRows()
                                : VisibleRows();
        int target = std::clamp(row + step, 0, static_cast<int>(rows_.size()) - 1);
        int keepX = desiredX_;
        TRect area = TextArea();
        if (target < topRow_ || target >= topRow_ + VisibleRows())
            SetTopRow(std::clamp(topRow_ + (target - row), 0, static_cast<int>(rows_.size())));
        TPoint p{area.Left + keepX - scrollX_, area.Top + (target - topRow_) * RowHeight()};
        TTextPos pos = PosAt(p);
        MoveCaret(pos, ext);
        desiredX_ = keepX;
        return;
    }
    case VK_DELETE:
        if (readOnly_) return;
        if (ext) {
            CutToClipboard();
            return;
        }
        if (caret_ == anchor_) {
            if (caret_.col < static_cast<int>(lines_[caret_.line].size()))
                caret_.col = NextCol(lines_[caret_.line], caret_.col);
            else if (caret_.line + 1 < LineCount())
                caret_ = TTextPos{caret_.line + 1, 0};
            else
                return;
        }
        ReplaceSelection(u"", true);
        return;
    case VK_INSERT:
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
        if (caret_ == anchor_) {
            if (caret_.col > 0)
                anchor_.col = PrevCol(lines_[caret_.line], caret_.col);
            else if (caret_.line > 0)
                anchor_ =
                    TTextPos{caret_.line - 1, static_cast<int>(lines_[caret_.line - 1].size())};
            else
                return;
        }
        ReplaceSelection(u"", true);
        return;
    case 13:
    case 10:
        if (!multiLine_ || !wantReturns_ || readOnly_) return;
        ReplaceSelection(u"\r\n", true);
        return;
    case 9:
        if (!multiLine_ || !wantTabs_ || readOnly_) return;
        ReplaceSelection(u"\t", true);
        return;
    default:
        if (ch < 32 || ch == 127 || readOnly_) return;
        ReplaceSelection(std::u16string(1, ch), true);
    }
}

void TCustomEdit::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_GETDLGCODE: {
        uint32_t code = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
        if (multiLine_ && wantReturns_) code |= DLGC_WANTALLKEYS;
        if (multiLine_ && wantTabs_) code |= DLGC_WANTTAB;
        m.Result = code;
        return;
    }
    case WM_SETFOCUS:
        TCustomControl::Dispatch(m);
        hasCaret_ = CreateCaret(Handle(), 1, RowHeight());
        ScrollCaretIntoView();
        UpdateCaret();
        if (hasCaret_) ShowCaret(Handle());
        if (autoSelect_ && !multiLine_ && !(GetKeyState(VK_LBUTTON) & 0x8000)) SelectAll();
        Invalidate();
        return;
    case WM_KILLFOCUS:
        TCustomControl::Dispatch(m);
        if (hasCaret_) DestroyCaret();
        hasCaret_ = false;
        Invalidate();
        return;
    case WM_KEYDOWN:
        if (DoKeyDown(m)) return;
        KeyDownEdit(static_cast<uint16_t>(m.WParam), KeyDataToShiftState(m.LParam));
        return;
    case WM_CHAR:
        if (DoKeyPress(m)) return;
        CharEdit(static_cast<char16_t>(m.WParam));
        return;
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_ENDCOMPOSITION:
        // Typing over a selection: the composition takes the selection's place when it commits.
        UpdateCaret();
        Invalidate();
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        TPoint p = LParamToPoint(m.LParam);
        if (CanFocus() && !Focused()) SetFocus();
        TCustomControl::Dispatch(m);
        bool ext = KeysToShiftState(m.WParam) & ssShift;
        MoveCaret(PosAt(p), ext);
        if (m.Msg == WM_LBUTTONDBLCLK) {
            // A double click selects the word under the pointer.
            const std::u16string& s = lines_[caret_.line];
            int a = caret_.col, b = caret_.col;
            while (a > 0 && s[a - 1] != u' ') --a;
            while (b < static_cast<int>(s.size()) && s[b] != u' ') ++b;
            anchor_ = TTextPos{caret_.line, a};
            MoveCaret(TTextPos{caret_.line, b}, true);
        } else {
            selecting_ = true;
        }
        desiredX_ = -1;
        return;
    }
    case WM_MOUSEMOVE:
        TCustomControl::Dispatch(m);
        if (selecting_ && (m.WParam & MK_LBUTTON)) MoveCaret(PosAt(LParamToPoint(m.LParam)), true);
        return;
    case WM_LBUTTONUP:
        TCustomControl::Dispatch(m);
        selecting_ = false;
        return;
    case WM_VSCROLL:
        ScrollRows(LoWord(m.WParam), static_cast<int16_t>(HiWord(m.WParam)));
        return;
    case WM_MOUSEWHEEL: {
        if (!multiLine_) break;
        TShiftState shift = KeysToShiftState(LoWord(m.WParam));
        int delta = static_cast<int16_t>(HiWord(m.WParam));
        bool handled = false;
        if (OnMouseWheel) OnMouseWheel(this, shift, delta, LParamToPoint(m.LParam), handled);
        if (!handled) {
            wheelRemainder_ += delta;
            int notches = wheelRemainder_ / kWheelDelta;
            wheelRemainder_ -= notches * kWheelDelta;
            if (notches) SetTopRow(topRow_ - notches * kWheelRows);
        }
        m.Result = 1;
        return;
    }
    case EM_GETSEL:
        m.Result = MakeLong(
            static_cast<uint16_t>(SelStart()), static_cast<uint16_t>(SelStart() + SelLength()));
        return;
    case EM_SETSEL: {
        int a = static_cast<int>(static_cast<intptr_t>(m.WParam)), b = static_cast<int>(m.LParam);
        int end = OffsetOf(TTextPos{LineCount() - 1, static_cast<int>(lines_.back().size())});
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
        return;
    }
    case EM_REPLACESEL:
        ReplaceSelection(Utf8ToUtf16(reinterpret_cast<const char*>(m.LParam)), false);
        return;
    case EM_SCROLLCARET:
        ScrollCaretIntoView();
        UpdateCaret();
        return;
    case EM_GETLINECOUNT:
        Layout();
        m.Result = static_cast<LRESULT>(rows_.size());
        return;
    case EM_LIMITTEXT:
        SetMaxLength(static_cast<int>(m.WParam));
        return;
    case EM_SETREADONLY:
        SetReadOnly(m.WParam != 0);
        m.Result = 1;
        return;
    case WM_COPY:
        CopyToClipboard();
        return;
    case WM_CUT:
        CutToClipboard();
        return;
    case WM_PASTE:
        PasteFromClipboard();
        return;
    case WM_CLEAR:
        if (!readOnly_) ClearSelection();
        return;
    case WM_SIZE:
    case CM_FONTCHANGED:
    case CM_PARENTFONTCHANGED:
    case CM_RECREATEWND:
        TCustomControl::Dispatch(m);
        InvalidateAllRows();
        if (hasCaret_) {
            CreateCaret(Handle(), 1, RowHeight());
            ShowCaret(Handle());
        }
        Invalidate();
        if (Focused()) UpdateCaret();
        return;
    case CM_ENABLEDCHANGED:
        TCustomControl::Dispatch(m);
        Invalidate();
        return;
    default:
        break;
    }
    TCustomControl::Dispatch(m);
}

bool TCustomEdit::CheckConsistency() const
{
    if (!TCustomControl::CheckConsistency()) return false;
    if (lines_.empty()) return false;
    if (!multiLine_ && lines_.size() != 1) return false;
    for (TTextPos p : {caret_, anchor_}) {
        if (p.line < 0 || p.line >= LineCount()) return false;
        const std::u16string& s = lines_[p.line];
        if (p.col < 0 || p.col > static_cast<int>(s.size())) return false;
        if (p.col > 0 && p.col < static_cast<int>(s.size()) && IsLowSurrogate(s[p.col]) &&
            IsHighSurrogate(s[p.col - 1]))
            return false;
    }
    return Text() == Utf16ToUtf8(JoinLines(lines_));
}

TEdit::TEdit(TComponent* owner) : TCustomEdit(owner) { }

// ============ TMemo ============

std::string TMemoStrings::Get(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return Utf16ToUtf8(memo_->lines_[index]);
}

int TMemoStrings::GetCount() const
{
    // A text that ends with a line break has no further line; an empty memo has none.
    const auto& l = memo_->lines_;
    return static_cast<int>(l.size()) - (l.back().empty() ? 1 : 0);
}

void TMemoStrings::Put(int index, const std::string& s)
{
    if (index < 0 || index >= GetCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    memo_->lines_[index] = Utf8ToUtf16(s);
    if (memo_->lineRows_.size() == memo_->lines_.size())
        memo_->lineRows_[static_cast<size_t>(index)] = {};
    memo_->LinesChanged();
}

void TMemoStrings::Insert(int index, const std::string& s)
{
    int count = GetCount();
    if (index < 0 || index > count)
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    auto& l = memo_->lines_;
    auto& rows = memo_->lineRows_;
    const bool rowsKept = rows.size() == l.size();
    std::vector<std::u16string> parts = SplitLines(Utf8ToUtf16(s));
    if (index == count) {
        // Appending: the line and its break go where the text ends.
        if (!l.back().empty()) l.emplace_back();
        l.pop_back();
        l.insert(l.end(), parts.begin(), parts.end());
        l.emplace_back();
        if (rowsKept) {
            // The lines kept keep their rows; the new ones and the closing empty line
            // are measured.
            rows.resize(l.size() - parts.size() - 1);
            rows.resize(l.size());
        }
    } else {
        l.insert(l.begin() + index, parts.begin(), parts.end());
        if (rowsKept) rows.insert(rows.begin() + index, parts.size(), {});
        TTextPos& c = memo_->caret_;
        TTextPos& a = memo_->anchor_;
        int added = static_cast<int>(parts.size());
        if (c.line >= index) c.line += added;
        if (a.line >= index) a.line += added;
    }
    memo_->LinesChanged();
}

void TMemoStrings::Delete(int index)
{
    if (index < 0 || index >= GetCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    auto& l = memo_->lines_;
    auto& rows = memo_->lineRows_;
    if (rows.size() == l.size()) rows.erase(rows.begin() + index);
    l.erase(l.begin() + index);
    if (l.empty()) l.emplace_back();
    if (rows.size() + 1 == l.size()) rows.emplace_back();
    for (TTextPos* p : {&memo_->caret_, &memo_->anchor_}) {
        if (p->line > index)
            --p->line;
        else if (p->line == index)
            p->col = 0;
    }
    memo_->LinesChanged();
}

void TMemoStrings::Clear()
{
    memo_->lines_ = {u""};
    memo_->caret_ = memo_->anchor_ = TTextPos{};
    memo_->topRow_ = 0;
    memo_->LinesChanged();
}

void TMemoStrings::SetUpdateState(bool updating)
{
    if (updating) {
        ++memo_->linesUpdating_;
        return;
    }
    if (memo_->linesUpdating_ > 0) --memo_->linesUpdating_;
    if (memo_->linesUpdating_ == 0 && memo_->changedWhileUpdating_) {
        memo_->changedWhileUpdating_ = false;
        memo_->LinesChanged();
    }
}

std::string TMemoStrings::GetTextStr() const
{
    std::string s;
    for (int i = 0; i < GetCount(); ++i) s += Get(i) + "\r\n";
    return s;
}

void TMemoStrings::SetTextStr(const std::string& text)
{
    std::u16string w = Utf8ToUtf16(text);
    memo_->lines_ = SplitLines(w);
    memo_->caret_ = memo_->anchor_ = TTextPos{};
    memo_->topRow_ = 0;
    memo_->LinesChanged();
}

TMemo::TMemo(TComponent* owner)
    : TCustomEdit(owner), lines_view_(std::make_unique<TMemoStrings>(this))
{
    multiLine_ = true;
    wantReturns_ = true;
    wordWrap_ = true;
    SetAutoSelect(false);
    SetBounds(0, 0, 185, 89);
}

TMemo::~TMemo() = default;

void TMemo::SetWordWrap(bool v)
{
    if (v == wordWrap_) return;
    wordWrap_ = v;
    InvalidateAllRows();
    scrollX_ = 0;
    Invalidate();
}

void TMemo::SetScrollBars(TScrollStyle s)
{
    if (s == scrollBars_) return;
    scrollBars_ = s;
    InvalidateAllRows();
    RecreateWnd();
    UpdateScrollBar();
    Invalidate();
}

void TMemo::LinesChanged()
{
    for (TTextPos* p : {&caret_, &anchor_}) {
        p->line = std::clamp(p->line, 0, LineCount() - 1);
        p->col = SnapCol(lines_[p->line], p->col);
    }
    textStale_ = true;
    layoutValid_ = false;
    if (linesUpdating_ > 0) {
        changedWhileUpdating_ = true;
        return;
    }
    Invalidate();
    ScheduleSettle();
    Change();
}

void TMemo::ScheduleSettle()
{
    settleWanted_ = true;
    if (settlePosted_) return;
    settlePosted_ = true;
    std::weak_ptr<char> alive = life_;
    EventLoop::Main().Post([this, alive] {
        if (alive.expired()) return;
        settlePosted_ = false;
        Settle();
    });
}

void TMemo::Settle()
{
    if (!settleWanted_) return;
    settleWanted_ = false;
    Layout();
    if (scrollEndPending_) {
        scrollEndPending_ = false;
        SetTopRow(static_cast<int>(rows_.size()));
    }
    UpdateScrollBar();
    if (Focused()) UpdateCaret();
}

void TMemo::Paint()
{
    Settle();
    TCustomEdit::Paint();
}

void TMemo::Change() { TCustomEdit::Change(); }

int TMemo::RowCount()
{
    Settle();
    Layout();
    return static_cast<int>(rows_.size());
}

void TMemo::ScrollToEnd()
{
    scrollEndPending_ = true;
    Invalidate();
    ScheduleSettle();
}

std::vector<std::string> TMemo::AutomationItems() const
{
    std::vector<std::string> out;
    for (int i = 0; i < lines_view_->Count(); ++i) out.push_back(lines_view_->Get(i));
    return out;
}

void TMemo::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        TPoint p = LParamToPoint(m.LParam);
        if (m.Msg == WM_LBUTTONDOWN)
            TCustomEdit::Dispatch(m);
        else
            TCustomControl::Dispatch(m);
        if (!OnTextClick || !TextArea().Contains(p)) return;
        // Report the character under the pointer, if any.
        Layout();
        TRect area = TextArea();
        int rowIndex = topRow_ + (p.Y - area.Top) / RowHeight();
        if (rowIndex >= static_cast<int>(rows_.size())) return;
        const Row& row = rows_[rowIndex];
        int x = p.X - area.Left + scrollX_;
        const std::u16string& s = lines_[row.line];
        for (int col = row.start; col < row.end;) {
            int next = NextCol(s, col);
            if (x < XOfPos(row, next)) {
                TMouseButton b = m.Msg == WM_LBUTTONDOWN ? mbLeft
                    : m.Msg == WM_RBUTTONDOWN            ? mbRight
                                                         : mbMiddle;
                OnTextClick(this, row.line, col, b);
                return;
            }
            col = next;
        }
        return;
    }
    default:
        TCustomEdit::Dispatch(m);
    }
}

// ============ buttons ============

void TButtonControl::PaintFocus(TCanvas& c, const TRect& r)
{
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clBtnFace);
    c.Font().SetColor(clBtnText);
    c.SetTextColor(ColorToRgbValue(clBtnText));
    c.SetBkColor(ColorToRgbValue(clBtnFace));
    c.DrawFocusRect(r);
}

TButton::TButton(TComponent* owner) : TButtonControl(owner)
{
    SetBounds(0, 0, 75, 25);
    SetTabStop(true);
    SetColor(clBtnFace);
    controlStyle_ = csSetCaption | csClickEvents | csCaptureMouse;
}

void TButton::SetDefault(bool v)
{
    if (v == default_) return;
    default_ = v;
    Invalidate();
}

bool TButton::IsActiveDefault() const
{
    if (Focused()) return true;
    if (!default_) return false;
    // Another button with the focus takes Enter for itself.
    TCustomForm* form = GetParentForm(this);
    TWinControl* f = form ? form->FocusedControl() : nullptr;
    return !(f && f != this && dynamic_cast<TButton*>(f));
}

void TButton::Click()
{
    if (modalResult_ != mrNone) {
        if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
    }
    TButtonControl::Click();
}

void TButton::PaintFace(TCanvas& c, TRect r, bool down)
{
    c.Font().Assign(Font());
    if (!Enabled()) c.Font().SetColor(clGrayText);
    c.Brush().SetStyle(bsClear);
    if (down) r.Offset(1, 1);
    c.DrawText(Caption(), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    c.Brush().SetStyle(bsSolid);
}

void TButton::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(clBtnFace);
    c->FillRect(r);
    bool framed = Focused() || (default_ && IsActiveDefault());
    if (framed) {
        c->FrameRect(r, CreateSolidBrush(ColorToRgbValue(clWindowFrame)));
        r.Inflate(-1, -1);
    }
    bool down = Down();
    TRect e = r;
    if (down) {
        c->FrameRect(e, CreateSolidBrush(ColorToRgbValue(clBtnShadow)));
    } else {
        c->DrawEdge(e, EDGE_RAISED, BF_RECT);
    }
    TRect face = r;
    face.Inflate(-2, -2);
    PaintFace(*c, face, down);
    if (Focused()) {
        TRect f = r;
        f.Inflate(-3, -3);
        PaintFocus(*c, f);
    }
}

void TButton::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case CM_DIALOGKEY:
        if (!Visible() || !Enabled()) break;
        if ((m.WParam == VK_RETURN && IsActiveDefault()) || (m.WParam == VK_ESCAPE && cancel_)) {
            Click();
            m.Result = 1;
            return;
        }
        break;
    case CM_DIALOGCHAR:
        if (Visible() && Enabled() && IsAccel(static_cast<char16_t>(m.WParam), Caption())) {
            if (CanFocus()) SetFocus();
            Click();
            m.Result = 1;
            return;
        }
        break;
    case WM_GETDLGCODE:
        m.Result = DLGC_BUTTON | (IsActiveDefault() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        return;
    case WM_KEYDOWN:
        if (DoKeyDown(m)) return;
        if (m.WParam == VK_SPACE && !(m.LParam & 0x40000000)) {
            pressed_ = hot_ = true;
            Invalidate();
        }
        return;
    case WM_KEYUP:
        if (DoKeyUp(m)) return;
        if (m.WParam == VK_SPACE && pressed_) {
            pressed_ = hot_ = false;
            Invalidate();
            Click();
        }
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (CanFocus() && !Focused()) SetFocus();
        pressed_ = hot_ = true;
        Invalidate();
        break;
    case WM_MOUSEMOVE:
        if (pressed_ && (m.WParam & MK_LBUTTON)) {
            bool in = PtInRect(ClientRect(), LParamToPoint(m.LParam));
            if (in != hot_) {
                hot_ = in;
                Invalidate();
            }
        }
        break;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
    case WM_KILLFOCUS:
        if (pressed_) {
            pressed_ = hot_ = false;
            Invalidate();
        }
        if (m.Msg == WM_KILLFOCUS) Invalidate();
        break;
    case WM_SETFOCUS:
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
    case CM_FOCUSCHANGED:
        Invalidate();
        break;
    default:
        break;
    }
    TButtonControl::Dispatch(m);
}

// ============ check box and radio button ============

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner)
{
    SetBounds(0, 0, 97, 17);
    SetTabStop(true);
    SetParentColor(true);
    controlStyle_ = csSetCaption | csClickEvents | csCaptureMouse;
}

void TCustomCheckBox::SetState(TCheckBoxState s)
{
    if (s == cbGrayed && !allowGrayed_ && radio_) s = cbUnchecked;
    if (s == state_) return;
    state_ = s;
    Invalidate();
    if (!Loading()) TButtonControl::Click();
}

void TCustomCheckBox::Toggle()
{
    switch (state_) {
    case cbUnchecked:
        SetState(allowGrayed_ ? cbGrayed : cbChecked);
        break;
    case cbGrayed:
        SetState(cbChecked);
        break;
    case cbChecked:
        SetState(cbUnchecked);
        break;
    }
}

void TCustomCheckBox::DrawMark(TCanvas& c, const TRect& box)
{
    if (state_ == cbUnchecked) return;
    c.Pen().SetColor(state_ == cbGrayed || !Enabled() ? clBtnShadow : clWindowText);
    // The classic check: a short stroke down and a long stroke up, three pixels thick.
    int x = box.Left + 3, y = box.Top + 5;
    for (int i = 0; i < 3; ++i) {
        c.MoveTo(x, y + i);
        c.LineTo(x + 2, y + 2 + i);
        c.LineTo(x + 7, y - 3 + i);
    }
}

void TCustomCheckBox::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(Color());
    c->FillRect(r);
    constexpr int kBox = 13;
    int top = (r.Height() - kBox) / 2;
    bool left = alignment_ == taLeftJustify;
    TRect box = left ? Bounds(r.Right - kBox, top, kBox, kBox) : Bounds(0, top, kBox, kBox);
    c->Brush().SetColor(pressed_ || !Enabled() ? clBtnFace : clWindow);
    if (radio_) {
        c->Pen().SetColor(clBtnShadow);
        c->Ellipse(box);
        TRect in = box;
        in.Inflate(-1, -1);
        c->Pen().SetColor(clWindowFrame);
        c->Ellipse(in);
    } else {
        c->FillRect(box);
        TRect e = box;
        c->DrawEdge(e, EDGE_SUNKEN, BF_RECT);
    }
    DrawMark(*c, box);
    TRect text =
        left ? TRect{0, 0, box.Left - 4, r.Bottom} : TRect{box.Right + 4, 0, r.Right, r.Bottom};
    c->Font().Assign(Font());
    if (!Enabled()) c->Font().SetColor(clGrayText);
    c->Brush().SetStyle(bsClear);
    TRect calc = text;
    c->DrawText(Caption(), calc, DT_CALCRECT | DT_SINGLELINE);
    c->DrawText(Caption(), text, DT_SINGLELINE | DT_VCENTER | (left ? DT_RIGHT : DT_LEFT));
    c->Brush().SetStyle(bsSolid);
    if (Focused()) {
        int w = std::min(calc.Width(), text.Width());
        int h = calc.Height();
        int y = (r.Height() - h) / 2;
        TRect f = left ? TRect{text.Right - w - 1, y, text.Right + 1, y + h}
                       : TRect{text.Left - 1, y, text.Left + w + 1, y + h};
        PaintFocus(*c, f);
    }
}

void TCustomCheckBox::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (CanFocus() && !Focused()) SetFocus();
        pressed_ = true;
        Invalidate();
        TButtonControl::Dispatch(m);
        return;
    case WM_LBUTTONUP: {
        pressed_ = false;
        Invalidate();
        // The base decides whether the release was a click (inside the control).
        bool clicked =
            (controlState_ & csClicked) && PtInRect(ClientRect(), LParamToPoint(m.LParam));
        controlState_ &= ~csClicked;
        TButtonControl::Dispatch(m);
        if (clicked) Toggle();
        return;
    }
    case WM_GETDLGCODE:
        m.Result = DLGC_BUTTON;
        return;
    case WM_KEYDOWN:
        if (DoKeyDown(m)) return;
        if (m.WParam == VK_SPACE && !(m.LParam & 0x40000000)) {
            pressed_ = true;
            Invalidate();
        }
        return;
    case WM_KEYUP:
        if (DoKeyUp(m)) return;
        if (m.WParam == VK_SPACE && pressed_) {
            pressed_ = false;
            Toggle();
        }
        return;
    case CM_DIALOGCHAR:
        if (Visible() && Enabled() && IsAccel(static_cast<char16_t>(m.WParam), Caption())) {
            if (CanFocus()) SetFocus();
            Toggle();
            m.Result = 1;
            return;
        }
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
    case WM_CAPTURECHANGED:
        if (m.Msg == WM_KILLFOCUS || m.Msg == WM_CAPTURECHANGED) pressed_ = false;
        Invalidate();
        break;
    default:
        break;
    }
    TButtonControl::Dispatch(m);
}

TRadioButton::TRadioButton(TComponent* owner) : TCustomCheckBox(owner)
{
    radio_ = true;
    SetBounds(0, 0, 113, 17);
}

void TRadioButton::SetChecked(bool v)
{
    if (v == Checked()) return;
    state_ = v ? cbChecked : cbUnchecked;
    Invalidate();
    if (v) {
        // Siblings under the same parent form the group.
        if (TWinControl* p = Parent()) {
            for (int i = 0; i < p->ControlCount(); ++i) {
                auto* other = dynamic_cast<TRadioButton*>(p->Controls(i));
                if (other && other != this) other->SetChecked(false);
            }
        }
        if (!Loading()) TButtonControl::Click();
    }
}

void TRadioButton::Toggle() { SetChecked(true); }

void TRadioButton::DrawMark(TCanvas& c, const TRect& box)
{
    if (!Checked()) return;
    TColor col = Enabled() ? clWindowText : clBtnShadow;
    c.Pen().SetColor(col);
    c.Brush().SetColor(col);
    c.Ellipse(box.Left + 4, box.Top + 4, box.Left + 9, box.Top + 9);
}

void TRadioButton::Dispatch(TMessage& m)
{
    if (m.Msg == WM_GETDLGCODE) {
        m.Result = DLGC_BUTTON | DLGC_RADIOBUTTON;
        return;
    }
    TCustomCheckBox::Dispatch(m);
}

// ============ list box ============

TCustomListBox::TCustomListBox(TComponent* owner)
    : TCustomControl(owner), items_(std::make_unique<TStringList>())
{
    SetBounds(0, 0, 121, 97);
    SetTabStop(true);
    SetColor(clWindow);
    controlStyle_ = csSetCaption | csClickEvents | csCaptureMouse | csDoubleClicks;
    items_->OnChange = [this](TStringList*) { ItemsChanged(); };
}

TCustomListBox::~TCustomListBox() { items_->OnChange = nullptr; }

void TCustomListBox::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    if (borderStyle_ == ebsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
    params.Style |= WS_VSCROLL;
}

void TCustomListBox::SetBorderStyle(TEditBorderStyle s)
{
    if (s == borderStyle_) return;
    borderStyle_ = s;
    RecreateWnd();
}

void TCustomListBox::SetItemHeight(int h)
{
    if (h < 1) h = 1;
    if (h == itemHeight_) return;
    itemHeight_ = h;
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::ItemsChanged()
{
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    topIndex_ = std::clamp(topIndex_, 0, std::max(0, items_->Count() - VisibleCount()));
    UpdateScrollBar();
    Invalidate();
}

int TCustomListBox::ItemHeight() const
{
    if (style_ != lbStandard) return itemHeight_;
    TCanvas c(nullptr);
    c.Font().Assign(Font());
    // Two pixels of leading keep the glyphs of the Korean faces apart.
    return std::max(1, c.GetTextMetrics().tmHeight + 2);
}

int TCustomListBox::VisibleCount() const { return std::max(1, ListArea().Height() / ItemHeight()); }

TRect TCustomListBox::ListArea() const { return ClientRect(); }

void TCustomListBox::UpdateScrollBar()
{
    SCROLLINFO i;
    i.fMask = SIF_ALL;
    i.nMin = 0;
    i.nMax = std::max(0, items_->Count() - 1);
    i.nPage = static_cast<uint32_t>(VisibleCount());
    i.nPos = topIndex_;
    SetScrollInfo(Handle(), SB_VERT, i, true);
}

void TCustomListBox::SetItemIndex(int index)
{
    if (index < -1 || index >= items_->Count()) index = -1;
    if (index == itemIndex_) return;
    itemIndex_ = index;
    if (index >= 0) MakeVisible(index);
    Invalidate();
}

void TCustomListBox::SetTopIndex(int index)
{
    index = std::clamp(index, 0, std::max(0, items_->Count() - VisibleCount()));
    if (index == topIndex_) return;
    topIndex_ = index;
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::MakeVisible(int index)
{
    if (index < topIndex_)
        SetTopIndex(index);
    else if (index >= topIndex_ + VisibleCount())
        SetTopIndex(index - VisibleCount() + 1);
}

int TCustomListBox::ItemAtPos(TPoint p, bool existing) const
{
    TRect area = ListArea();
    if (!area.Contains(p)) return existing ? -1 : items_->Count();
    int i = topIndex_ + p.Y / ItemHeight();
    if (i >= items_->Count()) return existing ? -1 : items_->Count();
    return i;
}

TRect TCustomListBox::ItemRect(int index) const
{
    TRect area = ListArea();
    int h = ItemHeight();
    int y = (index - topIndex_) * h;
    return TRect{area.Left, y, area.Right, y + h};
}

std::vector<std::string> TCustomListBox::AutomationItems() const
{
    std::vector<std::string> out;
    for (int i = 0; i < items_->Count(); ++i) out.push_back(items_->Get(i));
    return out;
}

void TCustomListBox::Paint()
{
    TCanvas* c = Canvas();
    UpdateScrollBar();
    TRect client = ClientRect();
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(Color());
    c->FillRect(client);
    c->Font().Assign(Font());
    for (int i = topIndex_; i < items_->Count(); ++i) {
        TRect r = ItemRect(i);
        if (r.Top >= client.Bottom) break;
        bool sel = i == itemIndex_;
        TOwnerDrawState st =
            (sel ? uint32_t(odSelected) : 0u) | (sel && Focused() ? uint32_t(odFocused) : 0u);
        c->Brush().SetColor(sel ? clHighlight : Color());
        c->Font().SetColor(sel ? clHighlightText : Enabled() ? Font().Color() : clGrayText);
        if (style_ == lbOwnerDrawFixed && OnDrawItem) {
            c->SaveDC();
            c->IntersectClipRect(r.Left, r.Top, r.Right, r.Bottom);
            OnDrawItem(this, i, r, st);
            c->RestoreDC(-1);
        } else {
            c->FillRect(r);
            c->SetBkMode(TRANSPARENT);
            TRect t = r;
            t.Left += 2;
            c->DrawText(items_->Get(i), t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            c->SetBkMode(OPAQUE);
        }
        if (sel && Focused()) c->DrawFocusRect(r);
    }
}

void TCustomListBox::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_GETDLGCODE:
        m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        TPoint p = LParamToPoint(m.LParam);
        if (CanFocus() && !Focused()) SetFocus();
        int i = ItemAtPos(p, true);
        if (i >= 0) SetItemIndex(i);
        tracking_ = true;
        break;
    }
    case WM_MOUSEMOVE:
        if (tracking_ && (m.WParam & MK_LBUTTON)) {
            int i = ItemAtPos(LParamToPoint(m.LParam), true);
            if (i >= 0) SetItemIndex(i);
        }
        break;
    case WM_LBUTTONUP:
        tracking_ = false;
        break;
    case WM_KEYDOWN: {
        if (DoKeyDown(m)) return;
        int n = items_->Count();
        if (n == 0) return;
        int i = itemIndex_;
        switch (m.WParam) {
        case VK_UP:
            i = std::max(0, i - 1);
            break;
        case VK_DOWN:
            i = std::min(n - 1, i + 1);
            break;
        case VK_PRIOR:
            i = std::max(0, i - VisibleCount() + 1);
            break;
        case VK_NEXT:
            i = std::min(n - 1, std::max(0, i) + VisibleCount() - 1);
            break;
        case VK_HOME:
            i = 0;
            break;
        case VK_END:
            i = n - 1;
            break;
        default:
            return;
        }
        if (i != itemIndex_) {
            SetItemIndex(i);
            UserSelected();
        }
        return;
    }
    case WM_MOUSEWHEEL: {
        int delta = static_cast<int16_t>(HiWord(m.WParam));
        bool handled = false;
        if (OnMouseWheel)
            OnMouseWheel(
                this, KeysToShiftState(LoWord(m.WParam)), delta, LParamToPoint(m.LParam), handled);
        if (!handled) {
            wheelRemainder_ += delta;
            int notches = wheelRemainder_ / kWheelDelta;
            wheelRemainder_ -= notches * kWheelDelta;
            SetTopIndex(topIndex_ - notches * kWheelRows);
        }
        m.Result = 1;
        return;
    }
    case WM_VSCROLL: {
        uint16_t code = LoWord(m.WParam);
        if (code == SB_ENDSCROLL) return;
        TScrollModel model;
        SCROLLINFO i;
        i.fMask = SIF_ALL;
        i.nMax = std::max(0, items_->Count() - 1);
        i.nPage = static_cast<uint32_t>(VisibleCount());
        i.nPos = topIndex_;
        model.SetInfo(i);
        SCROLLINFO t;
        t.fMask = SIF_TRACKPOS;
        int thumb = static_cast<int16_t>(HiWord(m.WParam));
        if (ui_detail::ScrollBarTracking() && GetScrollInfo(Handle(), SB_VERT, t))
            thumb = t.nTrackPos;
        SetTopIndex(model.PositionFor(code, 1, thumb));
        return;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_SIZE:
    case CM_FONTCHANGED:
    case CM_ENABLEDCHANGED:
        UpdateScrollBar();
        Invalidate();
        break;
    default:
        break;
    }
    TCustomControl::Dispatch(m);
}

bool TCustomListBox::CheckConsistency() const
{
    return TCustomControl::CheckConsistency() && itemIndex_ >= -1 && itemIndex_ < items_->Count() &&
        topIndex_ >= 0;
}

// ============ combo box ============

namespace {

// The list that drops down: a choice by mouse release or Enter closes it; Escape or a
// press outside cancels.
class TDropList : public TCustomListBox {
public:
    TDropList(TComponent* owner, std::function<void(bool)> done)
        : TCustomListBox(owner), done_(std::move(done))
    {
        SetBorderStyle(ebsNone);
        SetTabStop(true);
    }

protected:
    void UserSelected() override { }
    void Dispatch(TMessage& m) override
    {
        switch (m.Msg) {
        case WM_GETDLGCODE:
            m.Result = DLGC_WANTALLKEYS | DLGC_WANTARROWS;
            return;
        case WM_KEYDOWN:
            if (m.WParam == VK_RETURN) {
                done_(true);
                return;
            }
            if (m.WParam == VK_ESCAPE) {
                done_(false);
                return;
            }
            if (m.WParam == VK_F4 ||
                (m.WParam == VK_UP && (KeyDataToShiftState(m.LParam) & ssAlt))) {
                done_(true);
                return;
            }
            break;
        case WM_LBUTTONDOWN: {
            TPoint p = LParamToPoint(m.LParam);
            if (!PtInRect(ClientRect(), p)) {
                done_(false);
                return;
            }
            break;
        }
        case WM_LBUTTONUP: {
            TCustomListBox::Dispatch(m);
            if (PtInRect(ClientRect(), LParamToPoint(m.LParam)) && ItemIndex() >= 0) done_(true);
            return;
        }
        default:
            break;
        }
        TCustomListBox::Dispatch(m);
    }

private:
    std::function<void(bool)> done_;
};

}  // namespace

TComboBox::TComboBox(TComponent* owner)
    : TCustomControl(owner), items_(std::make_unique<TStringList>())
{
    SetBounds(0, 0, 145, 21);
    SetTabStop(true);
    SetColor(clWindow);
    controlStyle_ = csSetCaption | csClickEvents | csCaptureMouse;
    items_->OnChange = [this](TStringList*) { ItemsChanged(); };
}

TComboBox::~TComboBox()
{
    *alive_ = false;
    items_->OnChange = nullptr;
    if (dropForm_) CloseUp(false);
}

void TComboBox::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TComboBox::ItemsChanged()
{
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    SetText(itemIndex_ >= 0 ? items_->Get(itemIndex_) : std::string());
    Invalidate();
}

void TComboBox::SetItemIndex(int index)
{
    if (index < -1 || index >= items_->Count()) index = -1;
    if (index == itemIndex_) return;
    itemIndex_ = index;
    SetText(index >= 0 ? items_->Get(index) : std::string());
    Invalidate();
}

void TComboBox::SelectByUser(int index)
{
    if (index < -1 || index >= items_->Count()) return;
    if (index == itemIndex_) return;
    SetItemIndex(index);
    if (OnChange) OnChange(this);
}

std::vector<std::string> TComboBox::AutomationItems() const
{
    std::vector<std::string> out;
    for (int i = 0; i < items_->Count(); ++i) out.push_back(items_->Get(i));
    return out;
}

void TComboBox::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == dropForm_) {
        dropForm_ = nullptr;
        dropList_ = nullptr;
    }
}

void TComboBox::SetDroppedDown(bool v)
{
    if (v == DroppedDown()) return;
    if (!v) {
        CloseUp(false);
        return;
    }
    if (!Showing() || !Enabled()) return;
    if (OnDropDown) OnDropDown(this);
    auto* form = new TForm(nullptr);
    dropForm_ = form;
    form->FreeNotification(this);
    form->SetBorderStyle(bsNone);
    form->SetFormStyle(fsStayOnTop);
    std::shared_ptr<bool> alive = alive_;
    auto* list = new TDropList(form, [this, alive](bool accept) {
        if (*alive) CloseUp(accept);
    });
    dropList_ = list;
    list->SetParent(form);
    list->SetAlign(alClient);
    list->Font().Assign(Font());
    list->Items().Assign(*items_);
    int rows = std::clamp(items_->Count(), 1, dropDownCount_);
    TPoint origin = ClientToScreen(TPoint{-2, ClientHeight() + 2});
    int height = rows * list->ItemHeight() + 2;
    form->SetBounds(origin.X, origin.Y, Width(), height);
    form->SetColor(clWindowFrame);
    form->SetActiveControl(list);
    list->SetItemIndex(itemIndex_);
    list->SetBounds(1, 1, Width() - 2, height - 2);
    list->SetAlign(alNone);
    form->OnShow = [list, form](TObject*) {
        // Presses anywhere come to the list while it is open, so that one outside closes it.
        SetCaptureControl(list);
        if (form->Window()) CurrentBackend().SetCapture(form->Window());
    };
    form->OnDeactivate = [this, alive](TObject*) {
        if (*alive && dropForm_)
            EventLoop::Main().Post([this, alive, f = dropForm_] {
                if (*alive && dropForm_ == f) CloseUp(false);
            });
    };
    Invalidate();
    form->ShowModal();
    // The modal loop ended: CloseUp has read the choice (unless the box was freed meanwhile).
    if (*alive && dropForm_ == form) CloseUp(false);
}

void TComboBox::CloseUp(bool accept)
{
    if (!dropForm_) return;
    TCustomForm* form = dropForm_;
    int chosen = dropList_ ? dropList_->ItemIndex() : -1;
    dropForm_ = nullptr;
    dropList_ = nullptr;
    form->RemoveFreeNotification(this);
    if (GetCaptureControl() && form->ContainsControl(GetCaptureControl()))
        SetCaptureControl(nullptr);
    CurrentBackend().ReleaseCapture();
    if (form->IsModal()) form->SetModalResult(accept ? mrOk : mrCancel);
    form->Hide();
    form->Release();
    Invalidate();
    if (IsDestroying()) return;
    if (accept) SelectByUser(chosen);
    if (OnCloseUp) OnCloseUp(this);
}

void TComboBox::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(Enabled() ? Color() : clBtnFace);
    c->FillRect(r);
    TRect button{std::max(r.Left, r.Right - kScrollBarSize), r.Top, r.Right, r.Bottom};
    c->Brush().SetColor(clBtnFace);
    c->FillRect(button);
    TRect e = button;
    bool down = DroppedDown();
    if (down)
        c->FrameRect(e, CreateSolidBrush(ColorToRgbValue(clBtnShadow)));
    else
        c->DrawEdge(e, EDGE_RAISED, BF_RECT);
    int cx = (button.Left + button.Right) / 2 + (down ? 1 : 0),
        cy = (button.Top + button.Bottom) / 2 + (down ? 1 : 0);
    TColor arrow = Enabled() ? clBtnText : clGrayText;
    c->Pen().SetColor(arrow);
    c->Brush().SetColor(arrow);
    std::vector<TPoint> tri{{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
    c->Polygon(tri);
    TRect text{r.Left + 1, r.Top + 1, button.Left - 1, r.Bottom - 1};
    bool focus = Focused() && !down;
    c->Brush().SetColor(focus ? clHighlight : Enabled() ? Color() : clBtnFace);
    c->FillRect(text);
    c->Font().Assign(Font());
    c->Font().SetColor(focus ? clHighlightText : Enabled() ? Font().Color() : clGrayText);
    c->SetBkMode(TRANSPARENT);
    TRect t = text;
    t.Left += 2;
    c->DrawText(Text(), t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    c->SetBkMode(OPAQUE);
    if (focus) {
        c->Brush().SetColor(clHighlight);
        c->SetTextColor(ColorToRgbValue(clHighlightText));
        c->SetBkColor(ColorToRgbValue(clHighlight));
        c->DrawFocusRect(text);
    }
}

void TComboBox::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_GETDLGCODE:
        m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (CanFocus() && !Focused()) SetFocus();
        TCustomControl::Dispatch(m);
        // The press that opens the list must not also count as a click on the face.
        controlState_ &= ~(csClicked | csLButtonDown);
        SetMouseCapture(false);
        if (DroppedDown())
            CloseUp(false);
        else
            EventLoop::Main().Post([this, alive = alive_] {
                if (*alive && Showing() && !DroppedDown()) SetDroppedDown(true);
            });
        return;
    case WM_KEYDOWN: {
        if (DoKeyDown(m)) return;
        bool alt = KeyDataToShiftState(m.LParam) & ssAlt;
        int n = items_->Count();
        switch (m.WParam) {
        case VK_F4:
            SetDroppedDown(true);
            return;
        case VK_DOWN:
            if (alt)
                SetDroppedDown(true);
            else if (n)
                SelectByUser(std::min(n - 1, itemIndex_ + 1));
            return;
        case VK_UP:
            if (n) SelectByUser(std::max(0, itemIndex_ - 1));
            return;
        case VK_HOME:
            if (n) SelectByUser(0);
            return;
        case VK_END:
            if (n) SelectByUser(n - 1);
            return;
        default:
            return;
        }
    }
    case WM_CHAR: {
        if (DoKeyPress(m)) return;
        // A typed letter picks the next item starting with it.
        char16_t ch = static_cast<char16_t>(m.WParam);
        if (ch < 32) return;
        std::string key = Utf16ToUtf8(std::u16string(1, ch));
        int n = items_->Count();
        for (int k = 1; k <= n; ++k) {
            int i = (itemIndex_ + k + n) % n;
            std::string s = items_->Get(i);
            if (s.size() >= key.size() && SameText(s.substr(0, key.size()), key)) {
                SelectByUser(i);
                return;
            }
        }
        return;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_ENABLEDCHANGED:
        Invalidate();
        break;
    default:
        break;
    }
    TCustomControl::Dispatch(m);
}
