// Builder of the lobby panel: the game buttons, the game information and the banner page
// on the right; the ticker, the body page, the splitter and the chat panel on the left.
#include "client/chat/DisplayMemo.h"
#include "client/info/InfoControls.h"
#include "client/info/InfoForm.h"
#include "controls/VfxScrollText.h"

#include <type_traits>

namespace {

constexpr TColor kPanelColor = RGB(0xE4, 0xE8, 0xEF);
constexpr TColor kTickerColor = RGB(0x1F, 0x2A, 0x40);
// Steps of one pass: about two pixels a step for the panel and a notice of usual length.
constexpr int kTickerSteps = 400;

// Creates a control owned by the form under the given parent; labels are fixed-size, transparent
// and show "&" as written.
template <class T> T* Make(TInfoForm* form, TWinControl* parent, const char* name)
{
    auto* c = new T(form);
    c->SetName(name);
    c->SetParent(parent);
    if constexpr (std::is_same_v<T, TLabel>) {
        c->SetAutoSize(false);
        c->SetTransparent(true);
        c->SetShowAccelChar(false);
    }
    return c;
}

TPanel* Panel(TInfoForm* form, TWinControl* parent, const char* name, TAlign align, int size)
{
    auto* p = Make<TPanel>(form, parent, name);
    p->SetBevelOuter(bvNone);
    p->SetColor(kPanelColor);
    // The size sets the height for top or bottom alignment and the width for left or right;
    // client-aligned panels ignore it.
    if (align == alTop || align == alBottom)
        p->SetHeight(size);
    else if (align == alLeft || align == alRight)
        p->SetWidth(size);
    p->SetAlign(align);
    return p;
}

}  // namespace

void TInfoForm::BuildLayout()
{
    SetName("InfoForm");
    SetBorderStyle(bsNone);
    SetBounds(0, 0, 833, 640);
    SetColor(kPanelColor);
    Font().SetName("Arial");
    Font().SetHeight(-12);

    // ---- right: games ----
    RBaseP = Panel(this, this, "RBaseP", alRight, 214);
    MCtrlP = Panel(this, RBaseP, "MCtrlP", alTop, 56);
    const char* captions[kGames] = {"제1국", "제2국", "제3국", "제4국"};
    const char* names[kGames] = {"GIBtn1", "GIBtn2", "GIBtn3", "GIBtn4"};
    for (int g = 0; g < kGames; ++g) {
        auto* b = Make<TepSpeedButton>(this, MCtrlP, names[g]);
        // The buttons sit at x 4, 56, 108 and 160, each 50 wide with 2-pixel gaps.
        b->SetBounds(4 + 52 * g, 4, 50, 22);
        b->SetCaption(captions[g]);
        // The tag is the 0-based game that GIBtn1Click reads; GroupIndex 2 groups the four
        // buttons, and they stay disabled until SetGameSlot enables them.
        b->SetTag(g);
        b->SetGroupIndex(2);
        b->SetFrameWidth(1);
        b->SetEnabled(false);
        b->OnClick = [this](TObject* s) { GIBtn1Click(s); };
        GIBtn[static_cast<size_t>(g)] = b;
    }
    MakeSBtn = Make<TepSpeedButton>(this, MCtrlP, "MakeSBtn");
    // Spans the row from x 4 to 210 inside the 214-pixel panel.
    MakeSBtn->SetBounds(4, 30, 206, 22);
    MakeSBtn->SetFrameWidth(1);
    MakeSBtn->SetCaption("관전하기");
    MakeSBtn->OnClick = [this](TObject* s) { MakeSBtnClick(s); };

    WebBP = Panel(this, RBaseP, "WebBP", alBottom, 204);
    WebA = Make<TWebPane>(this, WebBP, "WebA");
    WebA->SetAlign(alClient);

    GInfoP = Panel(this, RBaseP, "GInfoP", alClient, 0);
    GInfoP->SetBevelOuter(bvLowered);
    Title = Make<TLabel>(this, GInfoP, "Title");
    Title->SetBounds(6, 6, 202, 28);
    Title->Font().SetStyle(fsBold);
    WhitePhoto = Make<TImage>(this, GInfoP, "WhitePhoto");
    WhitePhoto->SetBounds(20, 40, 67, 84);
    WhitePhoto->SetStretch(true);
    BlackPhoto = Make<TImage>(this, GInfoP, "BlackPhoto");
    BlackPhoto->SetBounds(117, 40, 67, 84);
    BlackPhoto->SetStretch(true);
    WName = Make<TLabel>(this, GInfoP, "WName");
    WName->SetBounds(20, 128, 90, 16);
    BName = Make<TLabel>(this, GInfoP, "BName");
    BName->SetBounds(117, 128, 90, 16);
    HName = Make<TLabel>(this, GInfoP, "HName");
    HName->SetHeight(18);
    HName->SetAlign(alBottom);
    Memo = Make<TSpanMemoU>(this, GInfoP, "Memo");
    Memo->SetBounds(4, 150, 206, 100);
    // Anchored on all sides, the memo grows with GInfoP while HName stays at its bottom.
    Memo->SetAnchors(akLeft | akTop | akRight | akBottom);
    Memo->SetLineHeight(18);
    UseDisplayLook(Memo);

    // ---- left: ticker, body page, chat ----
    LBaseP = Panel(this, this, "LBaseP", alClient, 0);
    // Resizes go to LBasePResize, which keeps LeftTP's height by the splitter ratio.
    LBaseP->OnResize = [this](TObject* s) { LBasePResize(s); };
    // The height of 302 matches the splitter's top, so the splitter sits right under LeftTP.
    LeftTP = Panel(this, LBaseP, "LeftTP", alTop, 302);
    ScrlText = Make<TVfxScrollText>(this, LeftTP, "ScrlText");
    ScrlText->SetHeight(22);
    ScrlText->SetAlign(alTop);
    ScrlText->SetInterval(40);
    ScrlText->SetScrollMode(smTicker);
    ScrlText->SetDirection(sdRightToLeft);
    ScrlText->SetScrollStyle(ssLoop);
    ScrlText->SetTimerMode(tmHiTimer);
    ScrlText->SetSteps(kTickerSteps);
    ScrlText->SetColor(kTickerColor);
    ScrlText->SetParentFont(false);
    ScrlText->Font().SetName("굴림체");
    ScrlText->Font().SetHeight(-12);
    ScrlText->Font().SetColor(RGB(0xFF, 0xE0, 0x80));
    ScrlText->Lines().Clear();
    ScrlText->Lines().Add("Welcome to the show!! Live Broadcasting!");
    // SlotP fills LeftTP below the 22-pixel ticker and holds the body page.
    SlotP = Panel(this, LeftTP, "SlotP", alClient, 0);
    WebB = Make<TWebPane>(this, SlotP, "WebB");
    WebB->SetAlign(alClient);
    LSplitter = Make<TepSplitter>(this, LBaseP, "LSplitter");
    LSplitter->SetAlign(alTop);  // first: a left-aligned splitter is as high as its parent
    LSplitter->SetBounds(0, 302, 100, 4);
    LSplitter->SetCursor(crVSplit);
    LSplitter->SetParentColor(false);
    LSplitter->SetColor(clBtnFace);
    LSplitter->OnMoved = [this](TObject* s) { LSplitterMoved(s); };
    LeftBP = Panel(this, LBaseP, "LeftBP", alClient, 0);
    ChatP = Panel(this, LeftBP, "ChatP", alClient, 0);
    ChatP->SetHeight(224);
    // ChatP is a dock site, so the lobby chat window can be docked in it.
    ChatP->SetDockSite(true);

    // The handlers are attached before FinishCreate, so the create event can reach FormCreate as
    // the constructor expects.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    FinishCreate();
}
