// Builders of the shared dialogs: components, names, properties and events, then the
// creation protocol (Loaded, OnCreate).
#include "client/app/StringCache.h"
#include "client/forms/Dialogs.h"

namespace {

void DialogFont(TControl* c) {
    c->Font().SetName("굴림체");
    c->Font().SetHeight(-12);
}

}  // namespace

TNotifyForm::TNotifyForm(TComponent* owner) : TForm(owner) {
    SetName("NotifyForm");
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 260, 76);
    DialogFont(this);

    Back = new TFormPanel(this);
    Back->SetName("Back");
    Back->SetAlign(alClient);
    Back->SetBevelOuter(pbRaised);
    Back->SetColor(RGB(0xF4, 0xF1, 0xE8));
    Back->SetParent(this);

    Title = new TLabel(this);
    Title->SetName("Title");
    Title->SetAutoSize(false);
    Title->SetWordWrap(true);
    Title->SetAlignment(taCenter);
    Title->SetLayout(tlCenter);
    Title->SetBounds(12, 12, 236, 52);
    Title->SetParent(Back);

    Timer = new TTimer(this);
    Timer->SetName("Timer");
    Timer->SetEnabled(false);
    Timer->SetOnTimer([this](TObject* s) { TimerTimer(s); });

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    FinishCreate();
}

TCNotifyForm::TCNotifyForm(TComponent* owner) : TForm(owner) {
    SetName("CNotifyForm");
    SetBorderStyle(bsDialog);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 280, 130);
    SetClientWidth(274);
    SetClientHeight(100);
    DialogFont(this);
    SetCaption("알림 창");

    Msg = new TLabel(this);
    Msg->SetName("Msg");
    Msg->SetAutoSize(false);
    Msg->SetWordWrap(true);
    Msg->SetBounds(12, 12, 250, 44);
    Msg->SetParent(this);

    OkBtn = new TButton(this);
    OkBtn->SetName("OkBtn");
    OkBtn->SetBounds(100, 66, 75, 24);
    OkBtn->SetCaption(GetResString(7));
    OkBtn->SetDefault(true);
    OkBtn->OnClick = [this](TObject* s) { OkBtnClick(s); };
    OkBtn->SetParent(this);

    Timer = new TTimer(this);
    Timer->SetName("Timer");
    Timer->SetEnabled(false);
    Timer->SetInterval(kTickMs);
    Timer->SetOnTimer([this](TObject* s) { TimerTimer(s); });

    OnShow = [this](TObject* s) { FormShow(s); };
    FinishCreate();
}

TConfirmForm::TConfirmForm(TComponent* owner) : TForm(owner) {
    SetName("ConfirmForm");
    SetBorderStyle(bsDialog);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 280, 130);
    SetClientWidth(274);
    SetClientHeight(100);
    DialogFont(this);
    SetCaption("확인해 주세요");

    Msg = new TLabel(this);
    Msg->SetName("Msg");
    Msg->SetAutoSize(false);
    Msg->SetWordWrap(true);
    Msg->SetBounds(12, 12, 250, 44);
    Msg->SetParent(this);

    OkBtn = new TButton(this);
    OkBtn->SetName("OkBtn");
    OkBtn->SetBounds(56, 66, 75, 24);
    OkBtn->SetCaption(GetResString(7));
    OkBtn->SetDefault(true);
    OkBtn->OnClick = [this](TObject* s) { OkBtnClick(s); };
    OkBtn->SetParent(this);

    CancelBtn = new TButton(this);
    CancelBtn->SetName("CancelBtn");
    CancelBtn->SetBounds(143, 66, 75, 24);
    CancelBtn->SetCaption("취소");
    CancelBtn->SetCancel(true);
    CancelBtn->OnClick = [this](TObject* s) { CancelBtnClick(s); };
    CancelBtn->SetParent(this);

    OnShow = [this](TObject* s) { FormShow(s); };
    OnHide = [this](TObject* s) { FormHide(s); };
    FinishCreate();
}
