// Builder of the counted notice: components, names, properties and events, then the
// creation protocol (Loaded, OnCreate).
#include "client/forms/DialogFrame.h"
#include "client/forms/Dialogs.h"

void TCNotifyForm::BuildLayout()
{
    BuildMessageFrame(*this, "CNotifyForm", "알림 창", 100, agCenterLeft, Msg, OkBtn);
    OkBtn->OnClick = [this](TObject* s) { OkBtnClick(s); };

    Timer = new TTimer(this);
    Timer->SetName("Timer");
    Timer->SetEnabled(false);
    Timer->SetInterval(kTickMs);
    Timer->SetOnTimer([this](TObject* s) { TimerTimer(s); });

    OnShow = [this](TObject* s) { FormShow(s); };
    FinishCreate();
}
