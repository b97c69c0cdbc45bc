/*
 * Manages the evaluation popup's content and its closing. The constructor builds the controls.
 * ShowCounts writes the four counts, and FormShow sets the captions and fonts each time the popup
 * is shown. Both ways of closing go through RequestHide, which leaves the hiding to OnHideRequest
 * when that is set.
 */
#include "client/game/EvalPopup.h"

#include "client/app/StringCache.h"

TSEvalForm::TSEvalForm(TComponent* owner) : TForm(owner) { BuildLayout(); }

void TSEvalForm::ShowCounts(
    int32_t blackTerritory, int32_t blackThickness, int32_t whiteThickness, int32_t whiteTerritory)
{
    lbBI->SetText(std::to_string(blackTerritory));
    lbBP->SetText(std::to_string(blackThickness));
    lbWP->SetText(std::to_string(whiteThickness));
    lbWI->SetText(std::to_string(whiteTerritory));
}

void TSEvalForm::FormShow(TObject*)
{
    lb0->SetText(GetResString(101));
    Label1->SetText(GetResString(102));
    // Both sides share a caption: Label1 and Label3 take string 102, and Label2 and Label4 take
    // string 103.
    Label3->SetText(GetResString(102));
    Label2->SetText(GetResString(103));
    Label4->SetText(GetResString(103));
    lb10->SetText(GetResString(104));
    for (TLabel* l : {lb0, lbBI, lbBP, lbWP, lbWI, Label1, Label2, Label3, Label4, lb10})
        l->Font().SetName("Arial");
    // The territory counts are set larger than the thickness counts.
    lbBI->Font().SetSize(14);
    lbWI->Font().SetSize(14);
    lbBP->Font().SetSize(10);
    lbWP->Font().SetSize(10);
}

void TSEvalForm::RequestHide()
{
    // When the game window has set a handler, it does the hiding itself along with dropping the
    // board overlay; otherwise the popup simply hides.
    if (OnHideRequest)
        OnHideRequest();
    else
        Hide();
}

void TSEvalForm::CBtnClick(TObject*)
{
    // The button is released first so it does not show as pressed the next time the popup appears.
    CBtn->SetDown(false);
    RequestHide();
}

void TSEvalForm::Image2Click(TObject*) { RequestHide(); }
