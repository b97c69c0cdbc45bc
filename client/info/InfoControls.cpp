#include "client/info/InfoControls.h"

#include <algorithm>

// ---- TTickerLabel ----

TTickerLabel::TTickerLabel(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 200, 22);
    timer_ = new TTimer(this);
    timer_->SetEnabled(false);
    timer_->SetInterval(static_cast<uint32_t>(interval_));
    timer_->SetOnTimer([this](TObject*) { Step(); });
}

TTickerLabel::~TTickerLabel() = default;

void TTickerLabel::SetLine(const std::string& line)
{
    SetCaption(line);
    textWidth_ = -1;
    offset_ = Width();
    Invalidate();
}

void TTickerLabel::SetInterval(int ms)
{
    interval_ = std::max(1, ms);
    timer_->SetInterval(static_cast<uint32_t>(interval_));
}

void TTickerLabel::SetActive(bool active)
{
    if (active && !timer_->Enabled()) offset_ = Width();
    timer_->SetEnabled(active);
}

void TTickerLabel::Step()
{
    if (textWidth_ < 0) {
        TCanvas* c = Canvas();
        c->Font().Assign(Font());
        textWidth_ = c->TextWidth(Caption());
    }
    offset_ -= kStepPixels;
    // Once the text has left on the left, it comes in again from the right.
    if (offset_ + textWidth_ < 0) offset_ = Width();
    Invalidate();
}

void TTickerLabel::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(Color());
    c->FillRect(r);
    c->Font().Assign(Font());
    c->Brush().SetStyle(bsClear);
    TRect t{offset_, r.Top, std::max(r.Right, offset_ + 4096), r.Bottom};
    c->DrawText(Caption(), t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    c->Brush().SetStyle(bsSolid);
}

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
