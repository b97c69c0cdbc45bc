// Builder of the timed notice: components, names, properties and events, then the
// creation protocol (Loaded, OnCreate).
#include "client/forms/DialogFrame.h"
#include "client/forms/Dialogs.h"

// The form has no border and stays on top, centred on the screen at 260 by 76.
void TNotifyForm::BuildLayout()
{
    SetName("NotifyForm");
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 260, 76);
    DialogFont(this);

    // Back fills the form and Title fills Back, so the raised bevel is the notice's only frame.
    Back = new TPanel(this);
    Back->SetName("Back");
    Back->SetAlign(alClient);
    Back->SetBevelOuter(bvRaised);
    Back->SetColor(RGB(0xF4, 0xF1, 0xE8));
    Back->SetParent(this);

    Title = new TVfxSimpleLabel(this);
    Title->SetName("Title");
    Title->SetAlign(alClient);
    Title->SetAlignment(agCenter);
    Title->SetMultiLine(true);
    Title->SetParent(Back);

    Timer = new TTimer(this);
    Timer->SetName("Timer");
    Timer->SetEnabled(false);
    Timer->SetOnTimer([this](TObject* s) { TimerTimer(s); });

    // These handlers are set before FinishCreate, which runs the creation protocol including
    // OnCreate, so FormCreate is reached.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    FinishCreate();
}
