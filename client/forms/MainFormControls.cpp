#include "client/forms/MainFormControls.h"

#include <utility>

namespace {

void DrawCaption(TCanvas* c, const TControl& control, TRect r, uint32_t flags) {
    c->Font().Assign(control.Font());
    if (!control.Enabled()) c->Font().SetColor(clGrayText);
    c->Brush().SetStyle(bsClear);
    c->DrawText(control.Caption(), r, flags | DT_NOPREFIX);
    c->Brush().SetStyle(bsSolid);
}

}  // namespace

// ---- TFormPanel ----

TFormPanel::TFormPanel(TComponent* owner) : TCustomControl(owner) {
    SetColor(clBtnFace);
    SetControlStyle(ControlStyle() | csAcceptsControls);
}

void TFormPanel::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush().SetColor(Color());
    c->FillRect(r);
    if (BevelOuter != pbNone) {
        TRect e = r;
        c->DrawEdge(e, BevelOuter == pbRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
        r.Inflate(-1, -1);
    }
    if (!Caption().empty()) DrawCaption(c, *this, r, Alignment | DT_VCENTER | DT_SINGLELINE);
}

// ---- TFormButton ----

TFormButton::TFormButton(TComponent* owner) : TCustomControl(owner) {
    SetTabStop(true);
    SetColor(clBtnFace);
    SetBounds(0, 0, 75, 25);
}

void TFormButton::SetDown(bool down) {
    if (down == down_) return;
    down_ = down;
    Invalidate();
}

void TFormButton::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    bool pressed = down_ || (ControlState() & csLButtonDown);
    if (!Transparent || pressed) {
        c->Brush().SetColor(Color());
        c->FillRect(r);
    } else if (Parent()) {
        c->Brush().SetColor(Parent()->Color());
        c->FillRect(r);
    }
    if (!Flat || pressed || hot_) {
        TRect e = r;
        c->DrawEdge(e, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    TRect t = r;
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

void TFormButton::Click() {
    if (GroupIndex != 0) SetDown(true);
    TCustomControl::Click();
}

void TFormButton::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case CM_DIALOGKEY:
            if ((m.WParam == VK_RETURN && (Focused() || Default)) || (m.WParam == VK_ESCAPE && Cancel)) {
                Click();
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
            TCustomControl::Dispatch(m);
            Invalidate();
            return;
        default:
            break;
    }
    TCustomControl::Dispatch(m);
}

// ---- TFormImage ----

TFormImage::TFormImage(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 105, 105);
}

void TFormImage::SetPicture(std::unique_ptr<TBitmap> picture) {
    picture_ = std::move(picture);
    Invalidate();
}

void TFormImage::Paint() {
    if (!picture_) return;
    TCanvas* c = Canvas();
    if (Stretch) c->StretchDrawBitmap(ClientRect(), *picture_);
    else c->Draw(0, 0, *picture_);
}

// ---- TFormMoveHandle ----

TFormMoveHandle::TFormMoveHandle(TComponent* owner) : TGraphicControl(owner) {}

void TFormMoveHandle::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    TCustomForm* form = GetParentForm(this);
    if (button != mbLeft || !form || form->Parent()) return;
    dragging_ = true;
    start_ = ClientToScreen(TPoint{x, y});
    formStart_ = TPoint{form->Left(), form->Top()};
}

void TFormMoveHandle::MouseMove(TShiftState shift, int x, int y) {
    TGraphicControl::MouseMove(shift, x, y);
    TCustomForm* form = GetParentForm(this);
    if (!dragging_ || !form) return;
    TPoint now = ClientToScreen(TPoint{x, y});
    form->SetBounds(formStart_.X + now.X - start_.X, formStart_.Y + now.Y - start_.Y, form->Width(),
                    form->Height());
}

void TFormMoveHandle::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseUp(button, shift, x, y);
    dragging_ = false;
}
