// The evaluation popup's layout: Black's counts at the left in black, White's at the
// right in white, on a board-coloured panel.
#include "client/game/EvalPopup.h"
#include "client/game/GameControls.h"
#include "client/ui/Place.h"

namespace {

// The panel's colour, given as a raw colour value.
constexpr TColor kBoardColour = 0x5AA8D8;

// Every label sits on Panel1, 20 pixels high, centred unless told otherwise; only its text colour
// varies.
TLabel* NewLabel(TSEvalForm* f, const char* name, int left, int top, int width, TColor colour,
    TAlignment align = taCenter)
{
    TLabel* l = PlaceLabel(f, f->Panel1, name, left, top, width, 20);
    l->Font().SetColor(colour);
    l->SetAlignment(align);
    return l;
}

}  // namespace

// A fixed 220 by 112 window with no border that stays above other windows, so it can float over
// the board.
void TSEvalForm::BuildLayout()
{
    SetName("SEvalForm");
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetBounds(0, 0, 220, 112);
    Font().SetName("굴림체");
    Font().SetHeight(-12);
    Font().SetCharset(HANGEUL_CHARSET);

    Panel1 = Place<TPanel>(this, this, "Panel1", 0, 0, 220, 112);
    Panel1->SetAlign(alClient);
    Panel1->SetColor(kBoardColour);
    Panel1->SetBevelOuter(bvRaised);
    // The heading is 180 wide from x 6, which leaves room for the 18-pixel close button at x 196;
    // that button ends at 214, six pixels from the right edge.
    lb0 = NewLabel(this, "lb0", 6, 4, 180, clBlack, taLeftJustify);
    CBtn = NewGameButton(this);
    CBtn->SetName("CBtn");
    CBtn->SetBounds(196, 4, 18, 18);
    CBtn->SetParent(Panel1);
    CBtn->SetCaption("X");
    // Four 50-wide columns start at x 6, 58, 112 and 164. White's captions are swapped against
    // their numbering, Label4 over lbWP and Label3 over lbWI, so each caption stands above its own
    // count in the row below.
    Label1 = NewLabel(this, "Label1", 6, 28, 50, clBlack);
    Label2 = NewLabel(this, "Label2", 58, 28, 50, clBlack);
    Label4 = NewLabel(this, "Label4", 112, 28, 50, clWhite);
    Label3 = NewLabel(this, "Label3", 164, 28, 50, clWhite);
    lbBI = NewLabel(this, "lbBI", 6, 50, 50, clBlack);
    lbBP = NewLabel(this, "lbBP", 58, 50, 50, clBlack);
    lbWP = NewLabel(this, "lbWP", 112, 50, 50, clWhite);
    lbWI = NewLabel(this, "lbWI", 164, 50, 50, clWhite);
    // 208 = 220 minus the six-pixel margin on each side, so the last line spans the popup.
    lb10 = NewLabel(this, "lb10", 6, 86, 208, 0x303030);

    CBtn->OnClick = [this](TObject* s) { CBtnClick(s); };
    // A click anywhere on the panel closes the popup the same way the close button does.
    Panel1->OnClick = [this](TObject* s) { Image2Click(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    FinishCreate();
}
