/*
 * TWebPane only stores its address and draws it as underlined blue text in a sunken frame. Nothing
 * is loaded until a click hands the address to Opener, whose result goes to LastOpen.
 */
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
    // An empty address or a missing opener leaves LastOpen unchanged.
    if (!url_.empty() && Opener) LastOpen = Opener(url_);
}
