// The commentary panel's layout: the move number and evaluation captions on top, the
// commentator's name, the memo, and the mark panel at the bottom.
#include "client/chat/ChatMemo.h"
#include "client/game/CommentaryPanel.h"
#include "client/game/GameControls.h"
#include "client/ui/Place.h"

namespace {

constexpr TColor kPanelColour = 0xE6E6E0;
constexpr TColor kBevelColour = 0x808080;

// The size serves as both width and height; the alignment then stretches the panel along the
// form's other side.
TPanel* FlatPanel(THTxtForm* f, TWinControl* parent, const char* name, TAlign align, int size)
{
    auto* p = Place<TPanel>(f, parent, name, 0, 0, size, size);
    p->SetBevelOuter(bvNone);
    p->SetColor(kPanelColour);
    p->SetAlign(align);
    return p;
}

// Buttons are made at left 0; pMarkResize later moves them, with their rings, to the right edge.
TepSpeedButton* Button(THTxtForm* f, TWinControl* parent, const char* name, int top)
{
    TepSpeedButton* b = NewGameButton(f);
    b->SetName(name);
    b->SetBounds(0, top, 64, 20);
    b->SetParent(parent);
    return b;
}

}  // namespace

void THTxtForm::BuildLayout()
{
    SetName("HTxtForm");
    SetBorderStyle(bsNone);
    SetBounds(0, 0, 240, 300);
    SetColor(kPanelColour);
    Font().SetName("굴림체");
    Font().SetHeight(-12);
    Font().SetCharset(HANGEUL_CHARSET);

    TPanel* top = FlatPanel(this, this, "TopP", alTop, 40);
    lb0 = PlaceLabel(this, top, "lb0", 4, 2, 120, 16);
    ExitBtn = NewGameButton(this);
    ExitBtn->SetName("ExitBtn");
    ExitBtn->SetBounds(180, 2, 56, 18);
    ExitBtn->SetParent(top);
    ExitBtn->SetVisible(false);
    // lbSeq and lbEval share the same bounds; ShowMoveNumber hides lbEval so that only the move
    // number shows.
    lbSeq = PlaceLabel(this, top, "lbSeq", 70, 2, 100, 18);
    lbSeq->SetAlignment(taCenter);
    lbSeq->Font().SetHeight(-14);
    lbEval = PlaceLabel(this, top, "lbEval", 70, 2, 100, 18);
    lbEval->SetAlignment(taCenter);
    lbEval->SetVisible(false);
    Helper = PlaceLabel(this, top, "Helper", 4, 22, 232, 16);

    // Stays hidden until ShowMarkPanel is called.
    pMark = FlatPanel(this, this, "pMark", alBottom, 52);
    pMark->SetVisible(false);
    // rbMoveClick reads these tags as MarkMode, so both radio buttons can share that one handler;
    // the tags must stay 0 for moves and 1 for marks.
    rbMove = Place<TRadioButton>(this, pMark, "rbMove", 4, 4, 80, 18);
    rbMove->SetTag(0);
    rbMark = Place<TRadioButton>(this, pMark, "rbMark", 4, 28, 80, 18);
    rbMark->SetTag(1);
    cbMark = Place<TComboBox>(this, pMark, "cbMark", 88, 4, 44, 20);
    // Thirteen rows show half of the 26 letters that FillLetters adds.
    cbMark->SetDropDownCount(13);
    MarkTurn = Place<TCheckBox>(this, pMark, "MarkTurn", 88, 28, 56, 18);
    // Grey rings around the two buttons, beneath them (graphic, as the buttons are).
    OHBBvl = Place<TepBevel>(this, pMark, "OHBBvl", 172, 3, 66, 22);
    // Each ring is one pixel larger than its button on every side: the rings sit at tops 3 and 27
    // and are 66 by 22, the buttons at tops 4 and 28 and are 64 by 20.
    OMBBvl = Place<TepBevel>(this, pMark, "OMBBvl", 172, 27, 66, 22);
    for (TepBevel* b : {OHBBvl, OMBBvl}) {
        b->SetInnerColor(kBevelColour);
        b->SetOuterColor(kBevelColour);
    }
    HelpBtn = Button(this, pMark, "HelpBtn", 4);
    MarkBtn = Button(this, pMark, "MarkBtn", 28);

    Memo = PlaceDisplayMemo(this, this);

    rbMove->OnClick = [this](TObject* s) { rbMoveClick(s); };
    rbMark->OnClick = [this](TObject* s) { rbMoveClick(s); };
    MarkBtn->OnClick = [this](TObject* s) { MarkBtnClick(s); };
    HelpBtn->OnClick = [this](TObject* s) { HelpBtnClick(s); };
    pMark->OnResize = [this](TObject* s) { pMarkResize(s); };
    Memo->OnClick = [this](TObject* s) { MemoClick(s); };
    Memo->OnContext = [this](TObject* s, int c, int a, int b) { MemoContext(s, c, a, b); };
    // Captions and the starting MarkMode come from FormCreate through OnCreate, not from this
    // layout.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    FinishCreate();
}
