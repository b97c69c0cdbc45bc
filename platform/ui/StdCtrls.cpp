/*
 * Implements the label and the push button, check box and radio button, with caption accelerator
 * parsing shared by all of them. Each control's Dispatch receives messages. The button family
 * first offers them to HandlePushKeys, which ends a key press in PressByKey: a click for TButton,
 * Toggle for check boxes. Toggle goes through SetState or SetChecked, which repaint and fire Click
 * on a real change unless loading. Label setters repaint or call AdjustBounds, which measures with
 * the same TextFlags that Paint draws with. AdjustBounds does nothing while loading, so Loaded
 * repeats it.
 */
#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <cctype>

char16_t AcceleratorOf(const std::string& caption)
{
    // The loop stops one short of the end, so a trailing lone '&' gives no accelerator. "&&" is
    // skipped as a pair, so "Save && &Quit" yields 'q'.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(caption[i + 1]);
        // Only ASCII letters are folded. A non-ASCII byte after '&' ends the search with 0 instead
        // of looking further.
        return c < 0x80 ? static_cast<char16_t>(std::tolower(c)) : 0;
    }
    return 0;
}

bool IsAccel(char16_t ch, const std::string& caption)
{
    char16_t a = AcceleratorOf(caption);
    // Both sides are lowercased, so 'Q' matches "&quit". A caption without an accelerator gives 0,
    // and non-ASCII characters never match.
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
    // Turning AutoSize off keeps the current bounds, since AdjustBounds returns early.
    AdjustBounds();
}
void TLabel::SetTransparent(bool v)
{
    if (v == transparent_) return;
    transparent_ = v;
    // Paint fills the background only when not transparent, so the opaque flag follows that.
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
    // The old control is unregistered before the new one is registered. Notification then clears
    // focusControl_ when that control is freed, so the pointer never outlives it.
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
    // An identical caption causes no resize or repaint.
    if (text == Caption()) return;
    TGraphicControl::SetText(text);
    AdjustBounds();
    Invalidate();
}

void TLabel::Loaded()
{
    TGraphicControl::Loaded();
    // AdjustBounds was skipped during loading, so the size is computed here with the final font
    // and caption.
    AdjustBounds();
}

// AdjustBounds and Paint both use these flags, so the measured size matches what is drawn.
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
    // Without wrapping the width starts at 0 and DT_CALCRECT reports the text's own extent. With
    // wrapping the current width is kept and only the height grows.
    TRect r{0, 0, wordWrap_ ? Width() : 0, 0};
    // An empty caption or a lone "&" (drawn as nothing when prefixes are shown) is measured as a
    // space, so the label keeps one row's height.
    std::string text =
        Caption().empty() || (showAccelChar_ && Caption() == "&") ? std::string(" ") : Caption();
    // The measure rectangle starts at x 0, so horizontal alignment is left out here and applied to
    // `left` below.
    c.DrawText(text, r, (TextFlags() & ~(DT_CENTER | DT_RIGHT)) | DT_CALCRECT);
    int left = Left();
    // Growing or shrinking keeps the side the text is aligned to in place.
    if (!wordWrap_ && alignment_ == taRightJustify) left += Width() - r.Right;
    // Example: width 65 and measured width 41 give a shift of (65-41)/2 = 12 for centred text, and
    // 24 for right-justified text.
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
    // Example: client height 17 and text height 13 give dy 4, so the text moves down 2 when
    // centred and 4 at the bottom.
    if (layout_ != tlTop) {
        TRect calc = r;
        c->DrawText(Caption(), calc, flags | DT_CALCRECT);
        int dy = r.Height() - calc.Height();
        r.Top += layout_ == tlCenter ? dy / 2 : dy;
    }
    // A disabled label draws an embossed caption: a highlight copy offset by one pixel, then the
    // shadow-coloured text on top.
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
        // The base handles the message first, so the new font is in place before the text is
        // measured again.
        TGraphicControl::Dispatch(m);
        AdjustBounds();
        Invalidate();
        return;
    case CM_DIALOGCHAR:
        // The accelerator moves focus to the associated control, and Result 1 marks the character
        // as taken. The message never reaches the base.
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

// ============ buttons ============

void TButtonControl::PaintFocus(TCanvas& c, const TRect& r)
{
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clBtnFace);
    c.Font().SetColor(clBtnText);
    // The dotted focus rectangle's look depends on the canvas text and background colours, so both
    // are set to the button colours.
    c.SetTextColor(ColorToRgbValue(clBtnText));
    c.SetBkColor(ColorToRgbValue(clBtnFace));
    c.DrawFocusRect(r);
}

bool TButtonControl::HandlePushKeys(TMessage& m)
{
    switch (m.Msg) {
    case CM_DIALOGKEY:
        // Returning false leaves the key unanswered when the button is hidden or disabled.
        if (!Visible() || !Enabled()) return false;
        if ((m.WParam == VK_RETURN && AnswersReturn()) ||
            (m.WParam == VK_ESCAPE && AnswersEscape())) {
            PressByKey();
            m.Result = 1;
            return true;
        }
        return false;
    case CM_DIALOGCHAR:
        if (!Visible() || !Enabled() || !IsAccel(static_cast<char16_t>(m.WParam), Caption()))
            return false;
        // The button is pressed even when it cannot take the focus.
        if (CanFocus()) SetFocus();
        PressByKey();
        m.Result = 1;
        return true;
    case WM_KEYDOWN:
        if (DoKeyDown(m)) return true;
        // Bit 30 of LParam is set on auto-repeat, so only the first Space down presses the face
        // in.
        if (m.WParam == VK_SPACE && !(m.LParam & 0x40000000)) {
            pressed_ = hot_ = true;
            Invalidate();
        }
        // Every key down and up is reported handled, so none of them reaches the control's own
        // Dispatch switch or the base.
        return true;
    case WM_KEYUP:
        if (DoKeyUp(m)) return true;
        // The release presses the button only when pressed_ is set, so a key-up without a press
        // does nothing.
        if (m.WParam == VK_SPACE && pressed_) {
            pressed_ = hot_ = false;
            Invalidate();
            PressByKey();
        }
        return true;
    default:
        return false;
    }
}

TButton::TButton(TComponent* owner) : TButtonControl(owner)
{
    SetBounds(0, 0, 75, 25);
    SetTabStop(true);
    SetColor(clBtnFace);
    // This replaces the inherited style rather than adding to it.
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
    // A default button answers Enter unless another button holds the focus. Focus on an edit, for
    // instance, leaves it the default.
    return !(f && f != this && dynamic_cast<TButton*>(f));
}

void TButton::Click()
{
    if (modalResult_ != mrNone) {
        // The form's modal result is set before the base Click runs the handlers.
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
        // Edge, face and focus rectangle are laid out inside the one-pixel frame.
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
    if (HandlePushKeys(m)) return;
    switch (m.Msg) {
    case WM_GETDLGCODE:
        // This tells the dialog code whether this button currently acts as the default push
        // button.
        m.Result = DLGC_BUTTON | (IsActiveDefault() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (CanFocus() && !Focused()) SetFocus();
        pressed_ = hot_ = true;
        Invalidate();
        break;
    case WM_MOUSEMOVE:
        // While the press is held, hot_ follows the pointer. Down() needs both flags, so leaving
        // the control pops the face up.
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
        // Losing focus always repaints, to remove the focus frame even when nothing was pressed.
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
    // Mouse and focus messages fall through to the base after the local bookkeeping.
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
    // Grayed becomes unchecked only for radio buttons without AllowGrayed. A check box accepts
    // grayed from code either way.
    if (s == cbGrayed && !allowGrayed_ && radio_) s = cbUnchecked;
    if (s == state_) return;
    state_ = s;
    Invalidate();
    // Click fires on each real change except while loading.
    if (!Loading()) TButtonControl::Click();
}

void TCustomCheckBox::Toggle()
{
    switch (state_) {
    case cbUnchecked:
        // With AllowGrayed the cycle is unchecked, grayed, checked, unchecked. Without it, the
        // state flips between unchecked and checked.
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
    // The 13-pixel box is centred vertically: a height of 17 puts it at top 2.
    int top = (r.Height() - kBox) / 2;
    // taLeftJustify puts the caption on the left, so the box sits at the right edge.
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
    // There is a 4-pixel gap between the box and the caption on either side.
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
        // The focus rectangle hugs the measured caption, limited to the text area's width, with a
        // pixel of margin on each side, and is centred vertically.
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
    if (HandlePushKeys(m)) return;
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
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
    case WM_CAPTURECHANGED:
        // Losing focus or mouse capture cancels a press in progress.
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
    // radio_ makes the box round and turns a grayed state into unchecked.
    radio_ = true;
    SetBounds(0, 0, 113, 17);
}

void TRadioButton::SetChecked(bool v)
{
    if (v == Checked()) return;
    // state_ is written directly, so unchecking a sibling fires no Click. Only the button being
    // checked fires one.
    state_ = v ? cbChecked : cbUnchecked;
    Invalidate();
    if (v) {
        // Siblings under the same parent form the group.
        if (TWinControl* p = Parent()) {
            // Every TRadioButton child of the same parent is unchecked, whatever other controls
            // sit between them.
            for (int i = 0; i < p->ControlCount(); ++i) {
                auto* other = dynamic_cast<TRadioButton*>(p->Controls(i));
                if (other && other != this) other->SetChecked(false);
            }
        }
        if (!Loading()) TButtonControl::Click();
    }
}

// Clicking an already checked radio button leaves it checked.
void TRadioButton::Toggle() { SetChecked(true); }

void TRadioButton::DrawMark(TCanvas& c, const TRect& box)
{
    if (!Checked()) return;
    TColor col = Enabled() ? clWindowText : clBtnShadow;
    c.Pen().SetColor(col);
    c.Brush().SetColor(col);
    // Draws a 5-pixel dot in the middle of the 13-pixel box.
    c.Ellipse(box.Left + 4, box.Top + 4, box.Left + 9, box.Top + 9);
}

void TRadioButton::Dispatch(TMessage& m)
{
    if (m.Msg == WM_GETDLGCODE) {
        // Reports the control as a radio button as well as a button. The answer is given here, so
        // it never reaches the check box's WM_GETDLGCODE case.
        m.Result = DLGC_BUTTON | DLGC_RADIOBUTTON;
        return;
    }
    TCustomCheckBox::Dispatch(m);
}
