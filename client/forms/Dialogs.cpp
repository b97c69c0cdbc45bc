#include "client/forms/Dialogs.h"

#include <algorithm>

#include "client/app/ShowNotify.h"
#include "client/app/StringCache.h"

namespace {

TNotifyForm* notifyForm = nullptr;
TCNotifyForm* cnotifyForm = nullptr;
TConfirmForm* confirmForm = nullptr;

// Callers whose position mode is screen-centred get the dialog centred at every show.
void CentreIfAsked(TCustomForm& form)
{
    if (form.Position() != poScreenCenter) return;
    TRect work = Screen()->WorkAreaRect();
    form.SetBounds(work.Left + (work.Width() - form.Width()) / 2,
        work.Top + (work.Height() - form.Height()) / 2, form.Width(), form.Height());
}

void FocusOk(TCustomForm& form, TWinControl* ok)
{
    form.SetActiveControl(ok);
    if (ok->CanFocus()) ok->SetFocus();
}

}  // namespace

TNotifyForm::TNotifyForm(TComponent* owner) : TForm(owner) { BuildLayout(); }
TCNotifyForm::TCNotifyForm(TComponent* owner) : TForm(owner) { BuildLayout(); }
TConfirmForm::TConfirmForm(TComponent* owner) : TForm(owner) { BuildLayout(); }

// A dialog freed by someone else (a test fixture resetting the application) must not
// stay reachable through the shared pointers.
TNotifyForm::~TNotifyForm()
{
    if (notifyForm == this) {
        notifyForm = nullptr;
        SetShowNotifyHandler({});
    }
}
TCNotifyForm::~TCNotifyForm()
{
    if (cnotifyForm == this) cnotifyForm = nullptr;
}
TConfirmForm::~TConfirmForm()
{
    if (confirmForm == this) confirmForm = nullptr;
}

// ---- TNotifyForm ----

void TNotifyForm::SetMessage(const std::string& text, int milliseconds)
{
    Timer->SetEnabled(false);
    // The loop raises shorter intervals to its floor; a non-positive time still closes.
    Timer->SetInterval(static_cast<uint32_t>(std::max(milliseconds, 1)));
    Title->SetCaption(text);
    Title->Invalidate();
    Timer->SetEnabled(true);
}

void TNotifyForm::FormCreate(TObject*) { Timer->SetEnabled(false); }

void TNotifyForm::FormShow(TObject*)
{
    CentreIfAsked(*this);
    Timer->SetEnabled(true);
    SetCaption("Notify");
}

void TNotifyForm::TimerTimer(TObject*)
{
    Timer->SetEnabled(false);
    if (IsModal())
        SetModalResult(mrOk);
    else
        Hide();
}

// ---- TCNotifyForm ----

void TCNotifyForm::FormShow(TObject*)
{
    counter_ = 0;
    CentreIfAsked(*this);
    FocusOk(*this, OkBtn);
    Timer->SetEnabled(true);
    SetCaption("알림 창");
    OkBtn->SetCaption(GetResString(7));
}

void TCNotifyForm::TimerTimer(TObject*)
{
    ++counter_;
    if (counter_ < kTicks) return;
    Timer->SetEnabled(false);
    SetModalResult(mrOk);
}

void TCNotifyForm::OkBtnClick(TObject*)
{
    Timer->SetEnabled(false);
    SetModalResult(mrOk);
}

// ---- TConfirmForm ----

void TConfirmForm::FormShow(TObject*)
{
    CentreIfAsked(*this);
    // Every showing starts on OK, so Enter confirms whatever was pressed last time.
    FocusOk(*this, OkBtn);
    SetCaption("확인해 주세요");
}

void TConfirmForm::FormHide(TObject*) { SetPosition(poScreenCenter); }

void TConfirmForm::OkBtnClick(TObject*) { SetModalResult(mrOk); }

void TConfirmForm::CancelBtnClick(TObject*) { SetModalResult(mrCancel); }

// ---- the shared instances ----

void CreateDialogForms()
{
    if (!notifyForm) notifyForm = new TNotifyForm(nullptr);
    if (!cnotifyForm) cnotifyForm = new TCNotifyForm(nullptr);
    if (!confirmForm) confirmForm = new TConfirmForm(nullptr);
    SetShowNotifyHandler([](const std::string& text, int milliseconds) {
        TNotifyForm* form = notifyForm;
        if (!form) return;
        form->SetMessage(text, milliseconds);
        // A notice during another notice only replaces its text and restarts its time.
        if (!form->Visible()) form->ShowModal();
    });
}

void FreeDialogForms()
{
    SetShowNotifyHandler({});
    delete confirmForm;
    delete cnotifyForm;
    delete notifyForm;
}

TNotifyForm* NotifyForm() { return notifyForm; }
TCNotifyForm* CNotifyForm() { return cnotifyForm; }
TConfirmForm* ConfirmForm() { return confirmForm; }
