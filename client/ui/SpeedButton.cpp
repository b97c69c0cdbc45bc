/*
 * Paints and drives the flat button. Paint uses the framed look when FrameColor is set. Otherwise
 * it draws the fill, edges, glyph, caption and focus rectangle in that order, and PaintGlyph
 * shrinks the caption rectangle so that a caption goes below a glyph. Dispatch turns Enter, Escape
 * and Space into Click, tracks the hover state, and repaints on focus and mouse-button messages so
 * the pressed look follows them. Click latches Down for grouped buttons.
 */
#include "client/ui/SpeedButton.h"

#include <algorithm>

TSpeedButton::TSpeedButton(TComponent* owner) : TCustomControl(owner)
{
    SetTabStop(true);
    SetColor(clBtnFace);
    SetBounds(0, 0, 75, 25);
}

void TSpeedButton::SetDown(bool down)
{
    if (down == down_) return;
    down_ = down;
    Invalidate();
}

void TSpeedButton::SetGlyph(const TBitmap& glyph)
{
    glyph_.Assign(glyph);
    glyph_.SetTransparent(true);
    Invalidate();
}

void TSpeedButton::PaintGlyph(TCanvas& c, TRect& r, bool pressed)
{
    if (!HasGlyph()) return;
    const int w = glyph_.Width(), h = glyph_.Height();
    const int shift = pressed ? 1 : 0;
    if (Caption().empty()) {
        c.Draw(r.Left + (r.Width() - w) / 2 + shift, r.Top + (r.Height() - h) / 2 + shift, glyph_);
        return;
    }
    // With a caption, 14 pixels stay reserved below the glyph while it is centred: for a
    // 40-pixel-high rect and a 16-pixel glyph, top is r.Top + 5, and the caption rect then starts
    // at r.Top + 21.
    const int top = r.Top + std::max(0, (r.Height() - h - 14) / 2);
    c.Draw(r.Left + (r.Width() - w) / 2 + shift, top + shift, glyph_);
    r.Top = top + h;
}

void TSpeedButton::PaintFramed(bool pressed)
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush().SetColor(pressed && DownColor != clNone ? DownColor : Color());
    c->FillRect(r);
    c->Pen().SetColor(FrameColor);
    c->Brush().SetStyle(bsClear);
    c->Rectangle(r);
    PaintGlyph(*c, r, pressed);
    c->Font().Assign(Font());
    c->DrawText(Caption(), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    c->Brush().SetStyle(bsSolid);
}

void TSpeedButton::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    // Pressed while latched down or while the left button is held on it.
    bool pressed = down_ || (ControlState() & csLButtonDown);
    if (FrameColor != clNone) {
        PaintFramed(pressed);
        return;
    }
    if (!Transparent || pressed) {
        c->Brush().SetColor(Color());
        c->FillRect(r);
    } else if (Parent()) {
        c->Brush().SetColor(Parent()->Color());
        c->FillRect(r);
    }
    // A flat button shows its edges only while hot or pressed.
    if (!Flat || pressed || hot_) {
        TRect e = r;
        c->DrawEdge(e, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    TRect t = r;
    PaintGlyph(*c, t, pressed);
    if (pressed) t.Offset(1, 1);
    c->Font().Assign(Font());
    if (hot_ && HotTextColor != clNone) c->Font().SetColor(HotTextColor);
    if (!Enabled()) c->Font().SetColor(clGrayText);
    c->Brush().SetStyle(bsClear);
    c->DrawText(Caption(), t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    c->Brush().SetStyle(bsSolid);
    if (Focused() && !Flat) {
        TRect f = r;
        f.Inflate(-3, -3);
        c->DrawFocusRect(f);
    }
}

void TSpeedButton::Click()
{
    // A grouped button latches down on every click; Click never raises it again, only
    // SetDown(false) does.
    if (GroupIndex != 0) SetDown(true);
    TCustomControl::Click();
}

void TSpeedButton::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case CM_DIALOGKEY:
        if ((m.WParam == VK_RETURN && (Focused() || Default)) ||
            (m.WParam == VK_ESCAPE && Cancel)) {
            Click();
            // A nonzero result tells the form the key was used.
            m.Result = 1;
            return;
        }
        break;
    case WM_KEYDOWN:
        if (m.WParam == VK_SPACE) {
            Click();
            return;
        }
        break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        hot_ = m.Msg == CM_MOUSEENTER;
        Invalidate();
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        // The base handles these first, so Focused and the held-button state are already current
        // when the invalidated button repaints.
        TCustomControl::Dispatch(m);
        Invalidate();
        return;
    default:
        break;
    }
    TCustomControl::Dispatch(m);
}
