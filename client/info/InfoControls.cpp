#include "client/info/InfoControls.h"

#include <algorithm>

// ---- TWebPane ----

TWebPane::TWebPane(TComponent* owner) : TCustomControl(owner)
{
    SetColor(clWhite);
    SetCursor(crHandPoint);
    SetBounds(0, 0, 200, 100);
}

void TWebPane::Navigate(const std::string& url)
{
    url_ = url;
    SetHint(url);
    Invalidate();
}

void TWebPane::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(Color());
    c->FillRect(r);
    TRect e = r;
    c->DrawEdge(e, BDR_SUNKENOUTER, BF_RECT);
    c->Font().Assign(Font());
    c->Font().SetColor(clBlue);
    c->Font().SetStyle(fsUnderline);
    c->Brush().SetStyle(bsClear);
    TRect t = r;
    t.Inflate(-6, -6);
    c->DrawText(url_, t, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
    c->Brush().SetStyle(bsSolid);
}

void TWebPane::Click()
{
    TCustomControl::Click();
    if (!url_.empty() && Opener) LastOpen = Opener(url_);
}

// ---- TPaneSplitter ----

TPaneSplitter::TPaneSplitter(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 100, 4);
    SetCursor(crVSplit);
}

void TPaneSplitter::Paint()
{
    TCanvas* c = Canvas();
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(clBtnFace);
    c->FillRect(ClientRect());
}

void TPaneSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !Above) return;
    dragging_ = true;
    grab_ = y;
}

void TPaneSplitter::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    if (!dragging_ || !Above) return;
    Above->SetHeight(std::max(0, Above->Height() + y - grab_));
}

void TPaneSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    if (!dragging_) return;
    dragging_ = false;
    if (OnMoved) OnMoved(this);
}
