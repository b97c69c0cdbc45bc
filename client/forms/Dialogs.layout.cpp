// Builders of the shared dialogs: components, names, properties and events, then the
// creation protocol (Loaded, OnCreate).
#include "client/app/StringCache.h"
#include "client/forms/Dialogs.h"

namespace {

void DialogFont(TControl* c)
{
    c->Font().SetName("굴림체");
    c->Font().SetHeight(-12);
}

// The counted notice and the confirmation share one frame: a fixed dialog with a
// word-wrapped message and a default OK button at `okLeft`.
void BuildMessageFrame(
    TForm& f, const char* name, const std::string& caption, int okLeft, TLabel*& msg, TButton*& ok)
{
    // Gives the counted notice and the confirmation the same size, style and font. Unlike the
    // skinned frame, this one builds a plain label and button.
    f.SetName(name);
    f.SetBorderStyle(bsDialog);
    f.SetFormStyle(fsStayOnTop);
    f.SetPosition(poScreenCenter);
    f.SetBounds(0, 0, 280, 130);
    f.SetClientWidth(274);
    f.SetClientHeight(100);
    DialogFont(&f);
    f.SetCaption(caption);

    msg = new TLabel(&f);
    msg->SetName("Msg");
    msg->SetAutoSize(false);
    // The label has a fixed size of 250 by 44 and wraps long messages inside it.
    msg->SetWordWrap(true);
    msg->SetBounds(12, 12, 250, 44);
    msg->SetParent(&f);

    ok = new TButton(&f);
    ok->SetName("OkBtn");
    ok->SetBounds(okLeft, 66, 75, 24);
    ok->SetCaption(GetResString(7));
    // As the default button, OK is pressed by Enter.
    ok->SetDefault(true);
    ok->SetParent(&f);
}

}  // namespace

// A borderless, stay-on-top notice. Its background panel fills the form, and the title is placed
// inside the panel, centred both ways.
TNotifyForm::TNotifyForm(TComponent* owner) : TForm(owner)
{
    SetName("NotifyForm");
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 260, 76);
    DialogFont(this);

    Back = new TPanel(this);
    Back->SetName("Back");
    Back->SetAlign(alClient);
    Back->SetBevelOuter(bvRaised);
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
    // The timer stays off with no interval here; SetMessage supplies the interval and starts it.
    Timer->SetEnabled(false);
    Timer->SetOnTimer([this](TObject* s) { TimerTimer(s); });

    // These handlers are assigned before FinishCreate, so FormCreate runs during creation.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    FinishCreate();
}

TCNotifyForm::TCNotifyForm(TComponent* owner) : TForm(owner)
{
    BuildMessageFrame(*this, "CNotifyForm", "알림 창", 100, Msg, OkBtn);
    OkBtn->OnClick = [this](TObject* s) { OkBtnClick(s); };

    Timer = new TTimer(this);
    Timer->SetName("Timer");
    Timer->SetEnabled(false);
    // At kTickMs of 1000, the kTicks of 10 counted in TimerTimer close the notice after about ten
    // seconds.
    Timer->SetInterval(kTickMs);
    Timer->SetOnTimer([this](TObject* s) { TimerTimer(s); });

    OnShow = [this](TObject* s) { FormShow(s); };
    FinishCreate();
}

TConfirmForm::TConfirmForm(TComponent* owner) : TForm(owner)
{
    // OK at 56 and Cancel at 143, each 75 wide, leave a 12-pixel gap between them (56 + 75 = 131).
    BuildMessageFrame(*this, "ConfirmForm", "확인해 주세요", 56, Msg, OkBtn);
    OkBtn->OnClick = [this](TObject* s) { OkBtnClick(s); };

    CancelBtn = new TButton(this);
    CancelBtn->SetName("CancelBtn");
    CancelBtn->SetBounds(143, 66, 75, 24);
    CancelBtn->SetCaption("취소");
    // As the cancel button, it is pressed by Escape.
    CancelBtn->SetCancel(true);
    CancelBtn->OnClick = [this](TObject* s) { CancelBtnClick(s); };
    CancelBtn->SetParent(this);

    OnShow = [this](TObject* s) { FormShow(s); };
    OnHide = [this](TObject* s) { FormHide(s); };
    FinishCreate();
}
