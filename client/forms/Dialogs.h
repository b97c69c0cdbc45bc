#pragma once
// The three shared dialogs: the timed notice (TNotifyForm, behind ShowNotify), the
// counted notice (TCNotifyForm, closes itself after ten ticks) and the confirmation
// (TConfirmForm, OK or Cancel). CreateDialogForms makes each once, without owner, and
// installs the ShowNotify handler; the instances live until FreeDialogForms.

#include <string>

#include "controls/FocusButton.h"
#include "controls/VfxLabel.h"
#include "controls/VfxSimpleLabel.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

// The timed notice window behind ShowNotify.
class TNotifyForm : public TForm {
public:
    explicit TNotifyForm(TComponent* owner);
    ~TNotifyForm() override;
    TPanel* Back = nullptr;
    TVfxSimpleLabel* Title = nullptr;
    TTimer* Timer = nullptr;

    // Stops the timer, takes the interval and the text, starts the timer again.
    void SetMessage(const std::string& text, int milliseconds);

    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void TimerTimer(TObject* sender);

private:
    void BuildLayout();
};

// The counted notice: closes itself after ten ticks.
class TCNotifyForm : public TForm {
public:
    static constexpr int kTicks = 10;
    static constexpr uint32_t kTickMs = 1000;
    explicit TCNotifyForm(TComponent* owner);
    ~TCNotifyForm() override;
    TVfxLabel* Msg = nullptr;
    TepFocusButton* OkBtn = nullptr;
    TTimer* Timer = nullptr;
    int Counter() const { return counter_; }

    void FormShow(TObject* sender);
    void TimerTimer(TObject* sender);
    void OkBtnClick(TObject* sender);

private:
    void BuildLayout();
    int counter_ = 0;
};

// The confirmation dialog: OK or Cancel.
class TConfirmForm : public TForm {
public:
    explicit TConfirmForm(TComponent* owner);
    ~TConfirmForm() override;
    TVfxLabel* Msg = nullptr;
    TepFocusButton* OkBtn = nullptr;
    TepFocusButton* CancelBtn = nullptr;

    void FormShow(TObject* sender);
    void FormHide(TObject* sender);
    void OkBtnClick(TObject* sender);
    void CancelBtnClick(TObject* sender);

private:
    void BuildLayout();
};

// Creates the three dialogs once and routes ShowNotify to the notice window.
void CreateDialogForms();
// Frees them and removes the ShowNotify handler (program end, test fixtures).
void FreeDialogForms();
TNotifyForm* NotifyForm();
TCNotifyForm* CNotifyForm();
TConfirmForm* ConfirmForm();
