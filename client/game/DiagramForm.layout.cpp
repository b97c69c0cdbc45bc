// The reference-diagram window's layout: the board over the button bar, the comment
// and the mark panel below.
#include "client/app/StringCache.h"
#include "client/game/DiagramForm.h"
#include "client/game/GameControls.h"
#include "client/ui/Place.h"
#include "resources/pictures/Pictures.h"

namespace {

// Both width and height start at size; the alignment set afterwards decides how the panel docks in
// its parent, so one helper serves both the bottom strips and the filling panels.
TPanel* Flat(TCHelpForm* f, TWinControl* parent, const char* name, TAlign align, int size,
    TColor colour = TCHelpForm::kNormalColour)
{
    auto* p = Place<TPanel>(f, parent, name, 0, 0, size, size);
    p->SetBevelOuter(bvNone);
    p->SetColor(colour);
    p->SetAlign(align);
    return p;
}

}  // namespace

// Order matters: the bottom strips are created before the alClient panels that share a parent with
// them. pHBase takes 96 pixels under the board stack: 26 for the mark strip pMBase at its bottom
// and 70 for the Memo filling the rest, which is the Memo's own 70. pSBase then fills what is left
// of pLBase, with the 24-pixel button bar pCBase under the board panel.
void TCHelpForm::BuildLayout()
{
    SetName("CHelpForm");
    SetText("참고도");
    SetBounds(0, 0, 400, 540);
    SetColor(kNormalColour);
    Font().SetName("굴림체");
    Font().SetHeight(-12);
    Font().SetCharset(HANGEUL_CHARSET);

    pLBase = Flat(this, this, "pLBase", alClient, 400);
    pHBase = Flat(this, pLBase, "pHBase", alBottom, 96);
    pMBase = Flat(this, pHBase, "pMBase", alBottom, 26);
    cbMarkC = Place<TComboBox>(this, pMBase, "cbMarkC", 4, 3, 52, 20);
    // Item i is a space followed by the letter 'A' + i, so an item's index is its letter's offset
    // from A (index 2 is " C"), 26 items in all.
    for (int i = 0; i < 26; ++i) cbMarkC->Items().Add(std::string(" ") + char('A' + i));
    cbMarkC->SetDropDownCount(13);
    PassBtn = NewGameButton(this);
    PassBtn->SetName("PassBtn");
    PassBtn->SetBounds(62, 3, 60, 20);
    PassBtn->SetParent(pMBase);
    PassBtn->Font().SetName("Arial");
    cbMark = Place<TCheckBox>(this, pMBase, "cbMark", 130, 4, 70, 18);
    cbMark->Font().SetName("Arial");
    Memo = Place<TMemo>(this, pHBase, "Memo", 0, 0, 400, 70);
    Memo->SetAlign(alClient);
    Memo->SetColor(clWhite);
    pSBase = Flat(this, pLBase, "pSBase", alClient, 400);
    pCBase = Flat(this, pSBase, "pCBase", alBottom, 24);
    Panel1 = Flat(this, pSBase, "Panel1", alClient, 400);
    pBBase = Flat(this, Panel1, "pBBase", alClient, 400);
    HelpPB = new TBoardBox(this);
    HelpPB->SetName("HelpPB");
    HelpPB->SetParent(pBBase);

    // Each button's tag is its index, which is also its slot in Buttons: 0 to 3 are the navigation
    // buttons and 4 is edit. All start at left 0; only their top and size are set here.
    for (int i = 0; i < kButtons; ++i) {
        auto* b = new TepSpeedButton(this);
        b->SetName("HelpBtn" + std::to_string(i + 1));
        b->SetTag(i);
        b->SetBounds(0, 3, 60, 18);
        b->SetGradColor(kNormalColour);
        b->SetActiveGradColor(TColor(0xBFBFB5));
        b->SetActiveTextColor(clWhite);
        b->SetSpacing(0);
        b->SetFrameWidth(1);
        b->SetGradEffect(true);
        b->SetGradKind(gdBottom);
        b->SetParentFont(false);
        b->Font().SetName("Arial");
        b->SetParent(pCBase);
        // The four navigation buttons show the pictures img51 to img54 in index order; the fifth
        // shows a caption from the string cache.
        if (i < 4)
            b->SetGlyph(SharedResourceBitmap("img" + std::to_string(51 + i)));
        else
            b->SetCaption(GetResString(107));
        // i is captured by value, so each button reports its own index, the same number as its
        // tag.
        b->OnClick = [this, i](TObject*) { NavButtonClick(i); };
        Buttons[size_t(i)] = b;
    }

    // The handlers are bound only once every control they touch exists.
    PassBtn->OnClick = [this](TObject*) { PassBtnClick(); };
    pBBase->OnResize = [this](TObject* s) { pBBaseResize(s); };
    pCBase->OnResize = [this](TObject* s) { pCBaseResize(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    FinishCreate();
}
