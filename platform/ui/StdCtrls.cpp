#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <cctype>

#include "platform/core/TextCodec.h"

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A column moved back or forward over whole characters.
int PrevCol(const std::u16string& s, int col) {
  if (col <= 0) return 0;
  --col;
  if (col > 0 && IsLowSurrogate(s[col]) && IsHighSurrogate(s[col - 1])) --col;
  return col;
}
int NextCol(const std::u16string& s, int col) {
  int n = static_cast<int>(s.size());
  if (col >= n) return n;
  ++col;
  if (col < n && IsLowSurrogate(s[col]) && IsHighSurrogate(s[col - 1])) ++col;
  return col;
}
int SnapCol(const std::u16string& s, int col) {
  col = std::clamp(col, 0, static_cast<int>(s.size()));
  if (col > 0 && col < static_cast<int>(s.size()) && IsLowSurrogate(s[col]) && IsHighSurrogate(s[col - 1])) --col;
  return col;
}

std::vector<std::u16string> SplitLines(const std::u16string& text) {
  std::vector<std::u16string> out(1);
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

std::u16string JoinLines(const std::vector<std::u16string>& lines) {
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

char16_t AcceleratorOf(const std::string& caption) {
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

static bool IsAccel(char16_t ch, const std::string& caption) {
  char16_t a = AcceleratorOf(caption);
  return a && ch < 0x80 && static_cast<char16_t>(std::tolower(static_cast<int>(ch))) == a;
}

// ============ TLabel ============

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
  controlStyle_ |= csSetCaption | csReplicatable;
  SetParentColor(true);
  SetBounds(0, 0, 65, 17);
}

void TLabel::SetAlignment(TAlignment a) {
  if (a == alignment_) return;
  alignment_ = a;
  Invalidate();
}
void TLabel::SetLayout(TTextLayout l) {
  if (l == layout_) return;
  layout_ = l;
  Invalidate();
}
void TLabel::SetAutoSize(bool v) {
  if (v == autoSize_) return;
  autoSize_ = v;
  AdjustBounds();
}
void TLabel::SetTransparent(bool v) {
  if (v == transparent_) return;
  transparent_ = v;
  if (v) controlStyle_ &= ~csOpaque; else controlStyle_ |= csOpaque;
  Invalidate();
}
void TLabel::SetWordWrap(bool v) {
  if (v == wordWrap_) return;
  wordWrap_ = v;
  AdjustBounds();
  Invalidate();
}
void TLabel::SetShowAccelChar(bool v) {
  if (v == showAccelChar_) return;
  showAccelChar_ = v;
  AdjustBounds();
  Invalidate();
}
void TLabel::SetFocusControl(TWinControl* c) {
  if (focusControl_) focusControl_->RemoveFreeNotification(this);
  focusControl_ = c;
  if (c) c->FreeNotification(this);
}
void TLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == opRemove && component == focusControl_) focusControl_ = nullptr;
}

void TLabel::SetText(const std::string& text) {
  if (text == Caption()) return;
  TGraphicControl::SetText(text);
  AdjustBounds();
  Invalidate();
}

void TLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

uint32_t TLabel::TextFlags() const {
  uint32_t f = DT_EXPANDTABS;
  if (wordWrap_) f |= DT_WORDBREAK;
  if (!showAccelChar_) f |= DT_NOPREFIX;
  if (alignment_ == taCenter) f |= DT_CENTER;
  if (alignment_ == taRightJustify) f |= DT_RIGHT;
  return f;
}

void TLabel::AdjustBounds() {
  if (!autoSize_ || Loading()) return;
  TCanvas c(nullptr);
  c.Font().Assign(Font());
  TRect r{0, 0, wordWrap_ ? Width() : 0, 0};
  std::string text = Caption().empty() || (showAccelChar_ && Caption() == "&") ? std::string(" ") : Caption();
  c.DrawText(text, r, (TextFlags() & ~(DT_CENTER | DT_RIGHT)) | DT_CALCRECT);
  int left = Left();
  // Growing or shrinking keeps the side the text is aligned to in place.
  if (!wordWrap_ && alignment_ == taRightJustify) left += Width() - r.Right;
  if (!wordWrap_ && alignment_ == taCenter) left += (Width() - r.Right) / 2;
  SetBounds(left, Top(), r.Right, r.Bottom);
}

void TLabel::Paint() {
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

void TLabel::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_FONTCHANGED:
    case CM_PARENTFONTCHANGED:
      TGraphicControl::Dispatch(m);
      AdjustBounds();
      Invalidate();
      return;
    case CM_DIALOGCHAR:
      if (focusControl_ && Enabled() && showAccelChar_ && IsAccel(static_cast<char16_t>(m.WParam), Caption()) &&
          focusControl_->CanFocus()) {
        focusControl_->SetFocus();
        m.Result = 1;
      }
      return;
    default:
      TGraphicControl::Dispatch(m);
  }
}

// ============ TCustomEdit ============

TCustomEdit::TCustomEdit(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
  SetColor(clWindow);
  SetCursor(crIBeam);
  controlStyle_ = csClickEvents | csSetCaption | csDoubleClicks | csCaptureMouse;
  vbar_.Kind = sbVertical;
  vbar_.OnScroll = [this](uint16_t code, int pos) { ScrollRows(code, pos); };
}

TCustomEdit::~TCustomEdit() {
  if (hasCaret_) DestroyCaret();
}

void TCustomEdit::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  if (borderStyle_ == ebsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomEdit::SetBorderStyle(TEditBorderStyle s) {
  if (s == borderStyle_) return;
  borderStyle_ = s;
  RecreateWnd();
  layoutValid_ = false;
}

void TCustomEdit::SetReadOnly(bool v) {
  readOnly_ = v;
  SetColor(Color());
}

void TCustomEdit::SetPasswordChar(char16_t c) {
  if (c == passwordChar_) return;
  passwordChar_ = c;
  layoutValid_ = false;
  Invalidate();
}

TFont& TCustomEdit::MeasureFont() {
  if (!measure_) measure_ = std::make_unique<TCanvas>(nullptr);
  measure_->Font().Assign(Font());
  return measure_->Font();
}

std::u16string TCustomEdit::Display(const std::u16string& s) const {
  if (!passwordChar_ || multiLine_) return s;
  return std::u16string(s.size(), passwordChar_);
}

// -- text model --

int TCustomEdit::OffsetOf(TTextPos p) const {
  int off = 0;
  for (int i = 0; i < p.line && i < LineCount(); ++i) off += static_cast<int>(lines_[i].size()) + 2;
  return off + p.col;
}

TTextPos TCustomEdit::PosOf(int offset) const {
  offset = std::max(0, offset);
  for (int i = 0; i < LineCount(); ++i) {
    int len = static_cast<int>(lines_[i].size());
    if (offset <= len) return TTextPos{i, SnapCol(lines_[i], offset)};
    offset -= len + 2;
    if (offset < 0) return TTextPos{i, len};  // inside the line break
  }
  return TTextPos{LineCount() - 1, static_cast<int>(lines_.back().size())};
}

std::u16string TCustomEdit::TextRange(TTextPos a, TTextPos b) const {
  if (b < a) std::swap(a, b);
  if (a.line == b.line) return lines_[a.line].substr(a.col, b.col - a.col);
  std::u16string s = lines_[a.line].substr(a.col);
  for (int i = a.line + 1; i < b.line; ++i) s += u"\r\n" + lines_[i];
  s += u"\r\n" + lines_[b.line].substr(0, b.col);
  return s;
}

void TCustomEdit::LoadLines(const std::u16string& text) {
  if (multiLine_) lines_ = SplitLines(text);
  else lines_ = {text};
  caret_ = anchor_ = TTextPos{};
  topRow_ = 0;
  scrollX_ = 0;
  layoutValid_ = false;
}

void TCustomEdit::SyncText() { text_ = Utf16ToUtf8(JoinLines(lines_)); }

void TCustomEdit::SetText(const std::string& text) {
  std::u16string wide = Utf8ToUtf16(text);
  if (Utf16ToUtf8(JoinLines(lines_)) == Utf16ToUtf8(multiLine_ ? JoinLines(SplitLines(wide)) : wide)) return;
  LoadLines(wide);
  SyncText();
  Perform(CM_TEXTCHANGED);
  modified_ = false;
  TextChanged(false);
}

bool TCustomEdit::FitsMaxLength(const std::u16string& before, const std::u16string& insert,
                                const std::u16string& after, std::u16string& cut) const {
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

bool TCustomEdit::ReplaceSelection(std::u16string text, bool fromUser) {
  if (!multiLine_) {
    // A single line takes what comes before the first line break, as the system's edit does.
    size_t brk = text.find_first_of(u"\r\n");
    if (brk != std::u16string::npos) text.resize(brk);
  } else {
    text = JoinLines(SplitLines(text));
  }
  TTextPos a = std::min(caret_, anchor_), b = std::max(caret_, anchor_);
  std::u16string before = JoinLines(std::vector<std::u16string>(lines_.begin(), lines_.begin() + a.line));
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
  layoutValid_ = false;
  SyncText();
  if (fromUser) modified_ = true;
  TextChanged(fromUser);
  return !put.empty();
}

void TCustomEdit::TextChanged(bool) {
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

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

int TCustomEdit::SelStart() const { return OffsetOf(std::min(caret_, anchor_)); }
int TCustomEdit::SelLength() const { return OffsetOf(std::max(caret_, anchor_)) - SelStart(); }

void TCustomEdit::SetSelStart(int pos) {
  caret_ = anchor_ = PosOf(pos);
  desiredX_ = -1;
  Invalidate();
  ScrollCaretIntoView();
  UpdateCaret();
}

void TCustomEdit::SetSelLength(int length) {
  TTextPos start = std::min(caret_, anchor_);
  anchor_ = start;
  caret_ = PosOf(OffsetOf(start) + std::max(0, length));
  Invalidate();
  ScrollCaretIntoView();
  UpdateCaret();
}

std::string TCustomEdit::SelText() const { return Utf16ToUtf8(TextRange(caret_, anchor_)); }

void TCustomEdit::SetSelText(const std::string& text) { ReplaceSelection(Utf8ToUtf16(text), false); }

void TCustomEdit::SelectAll() {
  anchor_ = TTextPos{};
  caret_ = TTextPos{LineCount() - 1, static_cast<int>(lines_.back().size())};
  Invalidate();
  ScrollCaretIntoView();
  UpdateCaret();
}

void TCustomEdit::ClearSelection() {
  if (caret_ != anchor_) ReplaceSelection(u"", false);
}

void TCustomEdit::CopyToClipboard() {
  // A password is never handed out.
  if (caret_ == anchor_ || (passwordChar_ && !multiLine_)) return;
  Clipboard()->SetAsText(SelText());
}

void TCustomEdit::CutToClipboard() {
  if (readOnly_ || (passwordChar_ && !multiLine_)) return;
  CopyToClipboard();
  ClearSelection();
}

void TCustomEdit::PasteFromClipboard() {
  if (readOnly_) return;
  std::string t = Clipboard()->AsText();
  if (!t.empty()) ReplaceSelection(Utf8ToUtf16(t), true);
}

void TCustomEdit::MoveCaret(TTextPos p, bool extend) {
  p.line = std::clamp(p.line, 0, LineCount() - 1);
  p.col = SnapCol(lines_[p.line], p.col);
  caret_ = p;
  if (!extend) anchor_ = p;
  Invalidate();
  ScrollCaretIntoView();
  UpdateCaret();
}

// -- layout --

TRect TCustomEdit::TextArea() const {
  TRect r = ClientRect();
  if (multiLine_) {
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) r.Right = std::max(r.Left, r.Right - kScrollBarSize);
    r.Left += 2;
    r.Right = std::max(r.Left, r.Right - 2);
  } else {
    r.Left += 1;
    r.Right = std::max(r.Left, r.Right - 1);
    r.Top += 1;
  }
  return r;
}

int TCustomEdit::RowHeight() const {
  TCanvas c(nullptr);
  c.Font().Assign(Font());
  return std::max(1, c.GetTextMetrics().tmHeight);
}

int TCustomEdit::VisibleRows() const {
  return std::max(1, TextArea().Height() / RowHeight());
}

void TCustomEdit::Layout() {
  if (layoutValid_) return;
  layoutValid_ = true;
  rows_.clear();
  MeasureFont();
  int width = TextArea().Width();
  for (int i = 0; i < LineCount(); ++i) {
    const std::u16string& s = lines_[i];
    if (!multiLine_ || !wordWrap_ || width <= 0) {
      rows_.push_back(Row{i, 0, static_cast<int>(s.size())});
      continue;
    }
    int start = 0, n = static_cast<int>(s.size());
    do {
      int fit = 0;
      measure_->GetTextExtentExPointW(std::u16string_view(s).substr(start), width, &fit, nullptr);
      int end = start + fit;
      if (end < n) {
        // Break after the last space that fits; a word longer than the line is cut.
        int brk = end;
        while (brk > start && s[brk - 1] != u' ') --brk;
        end = brk > start ? brk : std::max(NextCol(s, start), SnapCol(s, end));
      } else {
        end = n;
      }
      rows_.push_back(Row{i, start, end});
      start = end;
    } while (start < n);
  }
  topRow_ = std::clamp(topRow_, 0, std::max(0, static_cast<int>(rows_.size()) - 1));
  LayoutChanged();
}

int TCustomEdit::RowOf(TTextPos p) {
  Layout();
  int found = 0;
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
    const Row& r = rows_[i];
    if (r.line < p.line) continue;
    if (r.line > p.line) break;
    found = i;
    if (p.col < r.end || (p.col == r.end && (i + 1 == static_cast<int>(rows_.size()) || rows_[i + 1].line != r.line)))
      return i;
  }
  return found;
}

int TCustomEdit::XOfPos(const Row& row, int col) {
  MeasureFont();
  col = std::clamp(col, row.start, row.end);
  std::u16string part = Display(lines_[row.line].substr(row.start, col - row.start));
  return measure_->GetTextExtentPoint32W(part).cx;
}

TTextPos TCustomEdit::PosAt(TPoint p) {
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
  if (best == row.end && rowIndex + 1 < static_cast<int>(rows_.size()) && rows_[rowIndex + 1].line == row.line)
    best = PrevCol(s, best);
  return TTextPos{row.line, best};
}

void TCustomEdit::SetTopRow(int row) {
  Layout();
  int maxTop = std::max(0, static_cast<int>(rows_.size()) - VisibleRows());
  row = std::clamp(row, 0, maxTop);
  if (row == topRow_) return;
  topRow_ = row;
  Invalidate();
  UpdateScrollBar();
  UpdateCaret();
}

void TCustomEdit::ScrollCaretIntoView() {
  Layout();
  int row = RowOf(caret_);
  if (multiLine_) {
    if (row < topRow_) SetTopRow(row);
    else if (row >= topRow_ + VisibleRows()) SetTopRow(row - VisibleRows() + 1);
  }
  int width = TextArea().Width();
  int x = XOfPos(rows_[row], caret_.col);
  int old = scrollX_;
  if (x < scrollX_) scrollX_ = std::max(0, x - width / 3);
  else if (x >= scrollX_ + width) scrollX_ = x - width + width / 3;
  if (multiLine_ && wordWrap_) scrollX_ = 0;
  if (scrollX_ != old) Invalidate();
  UpdateScrollBar();
}

void TCustomEdit::UpdateCaret() {
  if (!hasCaret_) return;
  Layout();
  int row = RowOf(caret_);
  TRect area = TextArea();
  int x = area.Left + XOfPos(rows_[row], caret_.col) - scrollX_;
  int y = area.Top + (row - topRow_) * RowHeight();
  if (row < topRow_ || y + RowHeight() > area.Bottom + RowHeight() / 2 || x < area.Left - 1 || x > area.Right)
    SetCaretPos(-32000, -32000);  // scrolled away: the caret stays but is not seen
  else
    SetCaretPos(x, y);
  SetCompositionWindow(Handle(), TPoint{x, y});
}

void TCustomEdit::ScrollRows(uint16_t code, int thumb) {
  if (!multiLine_ || code == SB_ENDSCROLL) return;
  Layout();
  TScrollModel model;
  TScrollInfo i;
  i.nMin = 0;
  i.nMax = std::max(0, static_cast<int>(rows_.size()) - 1);
  i.nPage = static_cast<uint32_t>(VisibleRows());
  i.nPos = topRow_;
  model.SetInfo(i);
  SetTopRow(model.PositionFor(code, 1, thumb));
}

void TCustomEdit::UpdateScrollBar() {
  if (!multiLine_ || (scrollBars_ != ssVertical && scrollBars_ != ssBoth)) return;
  Layout();
  TScrollInfo i;
  i.fMask = SIF_ALL;
  i.nMin = 0;
  i.nMax = std::max(0, static_cast<int>(rows_.size()) - 1);
  i.nPage = static_cast<uint32_t>(VisibleRows());
  i.nPos = topRow_;
  TScrollInfo before = vbar_.Model.Info();
  vbar_.Model.SetInfo(i);
  TRect c = ClientRect();
  vbar_.Bar = TRect{std::max(c.Left, c.Right - kScrollBarSize), c.Top, c.Right, c.Bottom};
  TScrollInfo after = vbar_.Model.Info();
  if (before.nMax != after.nMax || before.nPage != after.nPage || before.nPos != after.nPos) InvalidateRect(vbar_.Bar);
}

// -- painting --

void TCustomEdit::Paint() {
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
    bool lineBreakSelected = s2.line > row.line && row.end == static_cast<int>(lines_[row.line].size()) &&
                             s1 <= re;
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
  if (multiLine_ && (scrollBars_ == ssVertical || scrollBars_ == ssBoth)) {
    UpdateScrollBar();
    vbar_.Model.Paint(*c, vbar_.Bar, sbVertical, vbar_.Pressed(), Enabled());
  }
}

// -- input --

void TCustomEdit::KeyDownEdit(uint16_t key, TShiftState shift) {
  bool ext = shift & ssShift;
  bool ctrl = shift & ssCtrl;
  Layout();
  switch (key) {
    case VK_LEFT:
      if (caret_ != anchor_ && !ext) MoveCaret(std::min(caret_, anchor_), false);
      else if (caret_.col > 0) MoveCaret(TTextPos{caret_.line, PrevCol(lines_[caret_.line], caret_.col)}, ext);
      else if (caret_.line > 0) MoveCaret(TTextPos{caret_.line - 1, static_cast<int>(lines_[caret_.line - 1].size())}, ext);
      desiredX_ = -1;
      return;
    case VK_RIGHT:
      if (caret_ != anchor_ && !ext) MoveCaret(std::max(caret_, anchor_), false);
      else if (caret_.col < static_cast<int>(lines_[caret_.line].size()))
        MoveCaret(TTextPos{caret_.line, NextCol(lines_[caret_.line], caret_.col)}, ext);
      else if (caret_.line + 1 < LineCount()) MoveCaret(TTextPos{caret_.line + 1, 0}, ext);
      desiredX_ = -1;
      return;
    case VK_HOME:
      if (ctrl) MoveCaret(TTextPos{}, ext);
      else MoveCaret(TTextPos{caret_.line, rows_[RowOf(caret_)].start}, ext);
      desiredX_ = -1;
      return;
    case VK_END:
      if (ctrl) MoveCaret(TTextPos{LineCount() - 1, static_cast<int>(lines_.back().size())}, ext);
      else MoveCaret(TTextPos{caret_.line, rows_[RowOf(caret_)].end}, ext);
      desiredX_ = -1;
      return;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      if (!multiLine_) return;
      int row = RowOf(caret_);
      if (desiredX_ < 0) desiredX_ = XOfPos(rows_[row], caret_.col);
      int step = key == VK_UP ? -1 : key == VK_DOWN ? 1 : key == VK_PRIOR ? -VisibleRows() : VisibleRows();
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
      if (ctrl) CopyToClipboard();
      else if (ext) PasteFromClipboard();
      return;
    default:
      return;
  }
}

void TCustomEdit::CharEdit(char16_t ch) {
  switch (ch) {
    case 3: CopyToClipboard(); return;
    case 22: PasteFromClipboard(); return;
    case 24: CutToClipboard(); return;
    case 8:
      if (readOnly_) return;
      if (caret_ == anchor_) {
        if (caret_.col > 0) anchor_.col = PrevCol(lines_[caret_.line], caret_.col);
        else if (caret_.line > 0) anchor_ = TTextPos{caret_.line - 1, static_cast<int>(lines_[caret_.line - 1].size())};
        else return;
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

void TCustomEdit::Dispatch(TMessage& m) {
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
      if (multiLine_ && vbar_.Bar.Contains(p) && (scrollBars_ == ssVertical || scrollBars_ == ssBoth)) {
        TCustomControl::Dispatch(m);
        vbar_.MouseDown(p, Handle());
        Invalidate();
        return;
      }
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
      if (vbar_.Tracking()) {
        vbar_.MouseMove(LParamToPoint(m.LParam));
        return;
      }
      if (selecting_ && (m.WParam & MK_LBUTTON)) MoveCaret(PosAt(LParamToPoint(m.LParam)), true);
      return;
    case WM_LBUTTONUP:
      TCustomControl::Dispatch(m);
      if (vbar_.Tracking()) {
        vbar_.MouseUp(LParamToPoint(m.LParam), Handle());
        Invalidate();
      }
      selecting_ = false;
      return;
    case WM_TIMER:
      if (m.WParam == TScrollTracker::kTimerId) {
        SetTimer(Handle(), TScrollTracker::kTimerId, 50);
        vbar_.Timer();
        return;
      }
      break;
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
        int notches = wheelRemainder_ / WHEEL_DELTA;
        wheelRemainder_ -= notches * WHEEL_DELTA;
        if (notches) SetTopRow(topRow_ - notches * kWheelRows);
      }
      m.Result = 1;
      return;
    }
    case EM_GETSEL:
      m.Result = MakeLong(static_cast<uint16_t>(SelStart()), static_cast<uint16_t>(SelStart() + SelLength()));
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
    case WM_COPY: CopyToClipboard(); return;
    case WM_CUT: CutToClipboard(); return;
    case WM_PASTE: PasteFromClipboard(); return;
    case WM_CLEAR: if (!readOnly_) ClearSelection(); return;
    case WM_SIZE:
    case CM_FONTCHANGED:
    case CM_PARENTFONTCHANGED:
    case CM_RECREATEWND:
      TCustomControl::Dispatch(m);
      layoutValid_ = false;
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

bool TCustomEdit::CheckConsistency() const {
  if (!TCustomControl::CheckConsistency()) return false;
  if (lines_.empty()) return false;
  if (!multiLine_ && lines_.size() != 1) return false;
  for (TTextPos p : {caret_, anchor_}) {
    if (p.line < 0 || p.line >= LineCount()) return false;
    const std::u16string& s = lines_[p.line];
    if (p.col < 0 || p.col > static_cast<int>(s.size())) return false;
    if (p.col > 0 && p.col < static_cast<int>(s.size()) && IsLowSurrogate(s[p.col]) && IsHighSurrogate(s[p.col - 1]))
      return false;
  }
  return text_ == Utf16ToUtf8(JoinLines(lines_));
}

TEdit::TEdit(TComponent* owner) : TCustomEdit(owner) {}

// ============ TMemo ============

std::string TMemoStrings::Get(int index) const {
  if (index < 0 || index >= GetCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return Utf16ToUtf8(memo_->lines_[index]);
}

int TMemoStrings::GetCount() const {
  // A text that ends with a line break has no further line; an empty memo has none.
  const auto& l = memo_->lines_;
  return static_cast<int>(l.size()) - (l.back().empty() ? 1 : 0);
}

void TMemoStrings::Put(int index, const std::string& s) {
  if (index < 0 || index >= GetCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  memo_->lines_[index] = Utf8ToUtf16(s);
  memo_->LinesChanged();
}

void TMemoStrings::Insert(int index, const std::string& s) {
  int count = GetCount();
  if (index < 0 || index > count) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  auto& l = memo_->lines_;
  std::vector<std::u16string> parts = SplitLines(Utf8ToUtf16(s));
  if (index == count) {
    // Appending: the line and its break go where the text ends.
    if (!l.back().empty()) l.emplace_back();
    l.pop_back();
    l.insert(l.end(), parts.begin(), parts.end());
    l.emplace_back();
  } else {
    l.insert(l.begin() + index, parts.begin(), parts.end());
    TTextPos& c = memo_->caret_;
    TTextPos& a = memo_->anchor_;
    int added = static_cast<int>(parts.size());
    if (c.line >= index) c.line += added;
    if (a.line >= index) a.line += added;
  }
  memo_->LinesChanged();
}

void TMemoStrings::Delete(int index) {
  if (index < 0 || index >= GetCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  auto& l = memo_->lines_;
  l.erase(l.begin() + index);
  if (l.empty()) l.emplace_back();
  for (TTextPos* p : {&memo_->caret_, &memo_->anchor_}) {
    if (p->line > index) --p->line;
    else if (p->line == index) p->col = 0;
  }
  memo_->LinesChanged();
}

void TMemoStrings::Clear() {
  memo_->lines_ = {u""};
  memo_->caret_ = memo_->anchor_ = TTextPos{};
  memo_->topRow_ = 0;
  memo_->LinesChanged();
}

void TMemoStrings::SetUpdateState(bool updating) {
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

std::string TMemoStrings::GetTextStr() const {
  std::string s;
  for (int i = 0; i < GetCount(); ++i) s += Get(i) + "\r\n";
  return s;
}

void TMemoStrings::SetTextStr(const std::string& text) {
  std::u16string w = Utf8ToUtf16(text);
  memo_->lines_ = SplitLines(w);
  memo_->caret_ = memo_->anchor_ = TTextPos{};
  memo_->topRow_ = 0;
  memo_->LinesChanged();
}

TMemo::TMemo(TComponent* owner) : TCustomEdit(owner), lines_view_(std::make_unique<TMemoStrings>(this)) {
  multiLine_ = true;
  wantReturns_ = true;
  wordWrap_ = true;
  SetAutoSelect(false);
  SetBounds(0, 0, 185, 89);
}

TMemo::~TMemo() = default;

void TMemo::SetWordWrap(bool v) {
  if (v == wordWrap_) return;
  wordWrap_ = v;
  layoutValid_ = false;
  scrollX_ = 0;
  Invalidate();
}

void TMemo::SetScrollBars(TScrollStyle s) {
  if (s == scrollBars_) return;
  scrollBars_ = s;
  layoutValid_ = false;
  Invalidate();
}

void TMemo::LinesChanged() {
  for (TTextPos* p : {&caret_, &anchor_}) {
    p->line = std::clamp(p->line, 0, LineCount() - 1);
    p->col = SnapCol(lines_[p->line], p->col);
  }
  SyncText();
  layoutValid_ = false;
  if (linesUpdating_ > 0) {
    changedWhileUpdating_ = true;
    return;
  }
  Invalidate();
  UpdateScrollBar();
  if (Focused()) UpdateCaret();
  Change();
}

void TMemo::Change() { TCustomEdit::Change(); }

int TMemo::RowCount() {
  Layout();
  return static_cast<int>(rows_.size());
}

void TMemo::ScrollToEnd() {
  Layout();
  SetTopRow(static_cast<int>(rows_.size()));
}

std::vector<std::string> TMemo::AutomationItems() const {
  std::vector<std::string> out;
  for (int i = 0; i < lines_view_->Count(); ++i) out.push_back(lines_view_->Get(i));
  return out;
}

void TMemo::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      TPoint p = LParamToPoint(m.LParam);
      bool onBar = (scrollBars_ == ssVertical || scrollBars_ == ssBoth) && vbar_.Bar.Contains(p);
      if (m.Msg == WM_LBUTTONDOWN) TCustomEdit::Dispatch(m);
      else TCustomControl::Dispatch(m);
      if (onBar || !OnTextClick || !TextArea().Contains(p)) return;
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
          TMouseButton b = m.Msg == WM_LBUTTONDOWN ? mbLeft : m.Msg == WM_RBUTTONDOWN ? mbRight : mbMiddle;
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
