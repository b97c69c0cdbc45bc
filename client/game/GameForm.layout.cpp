// The game window's layout: its components, their properties and their events, as a
// stored form definition would give them.
#include "client/app/ShowNotify.h"
#include "client/app/StringCache.h"
#include "client/game/GameControls.h"
#include "client/game/GameForm.h"
#include "controls/Bevel.h"
#include "controls/Splitter.h"
#include "platform/ui/ExtCtrls.h"
#include "resources/pictures/Pictures.h"

namespace {

// The form is passed to the constructor, and name, bounds and parent are then set in that order.
// Panels, photo boxes, bevels and the splitter are all built through here.
template <class T>
T* Make(TGameForm& form, TWinControl* parent, const char* name, int left, int top, int width,
    int height)
{
    T* c = new T(&form);
    c->SetName(name);
    c->SetBounds(left, top, width, height);
    c->SetParent(parent);
    return c;
}

// A flat panel: the game window draws its own dividers, so no bevel.
TPanel* Panel(TGameForm& form, TWinControl* parent, const char* name, int left, int top, int width,
    int height)
{
    TPanel* p = Make<TPanel>(form, parent, name, left, top, width, height);
    p->SetBevelOuter(bvNone);
    return p;
}

// A line of text drawn on its panel, centred vertically in the bounds the layout gives
// it: names and clock texts must not resize themselves or take '&' as an accelerator.
TLabel* NewLabel(TGameForm& form, TWinControl* parent, const char* name, int left, int top,
    int width, int height)
{
    TLabel* t = new TLabel(&form);
    t->SetAutoSize(false);
    t->SetShowAccelChar(false);
    t->SetTransparent(true);
    t->SetLayout(tlCenter);
    t->SetName(name);
    t->SetBounds(left, top, width, height);
    t->SetParent(parent);
    return t;
}

// Works the same way as Make, except that the button comes from NewGameButton instead of a plain
// constructor, so every game button gets whatever setup that function gives.
TepSpeedButton* Button(TGameForm& form, TWinControl* parent, const char* name, int left, int top,
    int width, int height)
{
    TepSpeedButton* b = NewGameButton(&form);
    b->SetName(name);
    b->SetBounds(left, top, width, height);
    b->SetParent(parent);
    return b;
}

// With no arguments this gives the same -12 height the form sets for its own font, in black. The
// clock labels pass -16 and the title passes -13 with its own colour.
void UseArial(TControl* c, int height = -12, TColor colour = clBlack)
{
    c->Font().SetName("Arial");
    c->Font().SetHeight(height);
    c->Font().SetColor(colour);
}

}  // namespace

// The form starts hidden and borderless at 760 by 620. The right column is a fixed 260 wide, so
// the left area that fills the rest begins 500 wide (760 - 260). Every component is created with
// the form as owner and placed on one of these panels.
void TGameForm::BuildLayout()
{
    TGameForm& f = *this;
    // No name here: the main window owns up to five of these and names each by its slot.
    f.SetVisible(false);
    f.SetBorderStyle(bsNone);
    f.SetBounds(0, 0, 760, 620);
    f.SetColor(TColor(0x9B9695));
    f.Font().SetName("굴림체");
    f.Font().SetHeight(-12);

    f.RBaseP = Panel(f, &f, "RBaseP", 500, 0, 260, 620);
    f.RBaseP->SetAlign(alRight);
    f.RBaseP->SetColor(TColor(0xE0DDD8));
    f.LBaseP = Panel(f, &f, "LBaseP", 0, 0, 500, 620);
    f.LBaseP->SetAlign(alClient);
    f.LBaseP->SetColor(TColor(0x9B9695));

    // The right column stacks from the top down: the title is 20 high, InfoP starts at 20 and is
    // 170 high, and CtrlP starts at 190 (20 + 170) and is 100 high. MainP takes the rest from 290,
    // which is 330 of the 620.
    f.Title = NewLabel(f, f.RBaseP, "Title", 0, 0, 260, 20);
    f.Title->SetAlign(alTop);
    f.Title->SetAlignment(taCenter);
    UseArial(f.Title, -13, TColor(0x800000));

    f.InfoP = Panel(f, f.RBaseP, "InfoP", 0, 20, 260, 170);
    f.InfoP->SetAlign(alTop);
    f.InfoP->SetColor(TColor(0xE0DDD8));
    // The white side's labels sit in the left half (left 8, width 118) and the black side's in the
    // right half (left 134 = 8 + 118 + 8). The photos at 16 and 177, each 67 wide, leave 16 pixels
    // on both outer edges (177 + 67 = 244, and 260 - 244 = 16).
    f.WName = NewLabel(f, f.InfoP, "WName", 8, 4, 118, 18);
    f.BName = NewLabel(f, f.InfoP, "BName", 134, 4, 118, 18);
    f.lbWTime = NewLabel(f, f.InfoP, "lbWTime", 8, 24, 118, 20);
    f.lbBTime = NewLabel(f, f.InfoP, "lbBTime", 134, 24, 118, 20);
    f.WPhoto = Make<TPhotoBox>(f, f.InfoP, "WPhoto", 16, 47, 67, 84);
    f.BPhoto = Make<TPhotoBox>(f, f.InfoP, "BPhoto", 177, 47, 67, 84);
    f.lbWDied = NewLabel(f, f.InfoP, "lbWDied", 94, 80, 32, 18);
    f.lbBDied = NewLabel(f, f.InfoP, "lbBDied", 130, 80, 32, 18);
    f.lbWTick = NewLabel(f, f.InfoP, "lbWTick", 8, 140, 118, 18);
    f.lbBTick = NewLabel(f, f.InfoP, "lbBTick", 134, 140, 118, 18);
    // Sets centred, default-size Arial on all eight labels. The two clock labels are enlarged only
    // after this loop, because the loop's call would otherwise put them back to -12.
    for (TLabel* t :
        {f.WName, f.BName, f.lbWTime, f.lbBTime, f.lbWTick, f.lbBTick, f.lbWDied, f.lbBDied}) {
        t->SetAlignment(taCenter);
        UseArial(t);
    }
    UseArial(f.lbWTime, -16);
    UseArial(f.lbBTime, -16);
    f.InfoP->OnResize = [&f](TObject*) { f.InfoPResize(); };

    f.CtrlP = Panel(f, f.RBaseP, "CtrlP", 0, 190, 260, 100);
    f.CtrlP->SetAlign(alTop);
    f.CtrlP->SetColor(TColor(0xE0DDD8));
    // A 258 by 20 strip at (1, 28), which sits one pixel inside the BVOBvl frame at (0, 27) with
    // size 259 by 22.
    f.VBtnP = Panel(f, f.CtrlP, "VBtnP", 1, 28, 258, 20);
    f.VBtnP->SetColor(TColor(0xE0DDD8));
    // A 64 by 24 panel in the idle colour that holds VarBtn inset by 2 pixels on every side (2 +
    // 60 + 2 = 64, 2 + 20 + 2 = 24). The panel's colour shows as a ring around the button.
    f.VarBP = Panel(f, f.CtrlP, "VarBP", 4, 51, 64, 24);
    f.VarBP->SetColor(TGameForm::kVarIdleColour);
    f.VarBtn = Button(f, f.VarBP, "VarBtn", 2, 2, 60, 20);
    f.VarBtn->SetTag(1);
    f.VarBtn->SetCaption(GetResString(23));
    f.VarBtn->OnClick = [&f](TObject*) { f.VarBtnClick(); };
    UseArial(f.VarBtn);
    // Drop shadows one pixel wider and higher under the two buttons, and a frame around
    // the navigation buttons; made first so that they lie beneath.
    f.BVOBvl = Make<TepBevel>(f, f.CtrlP, "BVOBvl", 0, 27, 259, 22);
    f.NBOBvl = Make<TepBevel>(f, f.CtrlP, "NBOBvl", 189, 51, 67, 21);
    f.GBOBvl = Make<TepBevel>(f, f.CtrlP, "GBOBvl", 189, 75, 67, 21);
    // All three frames get the same raised style and grey outer colour.
    for (TepBevel* b : {f.BVOBvl, f.NBOBvl, f.GBOBvl}) {
        b->SetStyle(bsRaised);
        b->SetOuterColor(TColor(0x808080));
    }
    f.NextBtn = Button(f, f.CtrlP, "NextBtn", 189, 51, 66, 20);
    f.NextBtn->SetCaption("Next");
    f.GameBtn = Button(f, f.CtrlP, "GameBtn", 189, 75, 66, 20);
    f.GameBtn->SetCaption("WhoWin");
    // The two buttons share one glyph. A click on either does nothing but show resource string 109
    // through ShowNotify.
    for (TepSpeedButton* b : {f.NextBtn, f.GameBtn}) {
        UseArial(b);
        b->SetGlyph(SharedResourceBitmap("img29"));
        b->OnClick = [](TObject*) { ShowNotify(GetResString(109), 2000); };
    }
    // The three schedule buttons are 36 wide with 2-pixel gaps (72 + 36 + 2 = 110, 110 + 36 + 2 =
    // 148) and end at 184, before the bevels at 189.
    f.UTimeBtn = Button(f, f.CtrlP, "UTimeBtn", 72, 51, 54, 20);
    f.StartBtn = Button(f, f.CtrlP, "StartBtn", 72, 75, 36, 20);
    f.SLunchBtn = Button(f, f.CtrlP, "SLunchBtn", 110, 75, 36, 20);
    f.ALunchBtn = Button(f, f.CtrlP, "ALunchBtn", 148, 75, 36, 20);
    f.UTimeBtn->SetCaption("시간");
    f.StartBtn->SetCaption("시작");
    f.SLunchBtn->SetCaption("점심");
    f.ALunchBtn->SetCaption("재개");
    f.UTimeBtn->OnClick = [&f](TObject*) { f.UTimeBtnClick(); };
    // StartBtn, SLunchBtn and ALunchBtn get tags 0, 1 and 2. Each handler captures its button and
    // reads the tag at click time, so a later change to a tag changes the value ScheduleBtnClick
    // receives.
    int tag = 0;
    for (TepSpeedButton* b : {f.StartBtn, f.SLunchBtn, f.ALunchBtn}) {
        b->SetTag(tag++);
        b->OnClick = [&f, b](TObject*) { f.ScheduleBtnClick(int(b->Tag())); };
    }
    // All four time and schedule buttons start hidden.
    for (TepSpeedButton* b : {f.UTimeBtn, f.StartBtn, f.SLunchBtn, f.ALunchBtn})
        b->SetVisible(false);

    f.MainP = Panel(f, f.RBaseP, "MainP", 0, 290, 260, 330);
    f.MainP->SetAlign(alClient);
    f.MainP->SetColor(TColor(0xFFFFFF));
    // ChatP fills the bottom 130 of MainP's 330 pixels, so its top is at 200. The splitter at 196,
    // 4 high, ends exactly where the chat panel begins.
    f.ChatP = Panel(f, f.MainP, "ChatP", 0, 200, 260, 130);
    f.ChatP->SetAlign(alBottom);
    f.ChatP->SetColor(TColor(0xF4F4F4));
    // Resizes the chat panel below it.
    f.LSplitter = Make<TepSplitter>(f, f.MainP, "LSplitter", 0, 196, 260, 4);
    f.LSplitter->SetAlign(alBottom);  // then its bounds: aligning resizes it
    f.LSplitter->SetBounds(0, 196, 260, 4);
    f.LSplitter->SetCursor(crVSplit);
    f.LSplitter->SetMinSize(1);
    f.LSplitter->OnMoved = [&f](TObject*) { f.LSplitterMoved(); };
    // MainP and CtrlP share one handler, so a size change in either runs BasePResize.
    f.MainP->OnResize = [&f](TObject*) { f.BasePResize(); };
    f.CtrlP->OnResize = [&f](TObject*) { f.BasePResize(); };
    f.RBaseP->OnResize = [&f](TObject*) { f.RBasePResize(); };
    f.LBaseP->OnResize = [&f](TObject*) { f.LBasePResize(); };

    // The timer is created disabled, so TimerTimer runs only after something enables it.
    f.Timer = new TTimer(&f);
    f.Timer->SetName("Timer");
    f.Timer->SetEnabled(false);
    f.Timer->SetInterval(TGameForm::kTimerInterval);
    f.Timer->SetOnTimer([&f](TObject*) { f.TimerTimer(); });

    // Called last, once every component above exists and every event handler is bound.
    f.FinishCreate();
}
