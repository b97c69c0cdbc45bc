// Builder of the confirmation: components, names, properties and events, then the
// creation protocol (Loaded, OnCreate).
#include "client/forms/DialogFrame.h"
#include "client/forms/Dialogs.h"

void TConfirmForm::BuildLayout()
{
    BuildMessageFrame(*this, "ConfirmForm", "확인해 주세요", 56, agTopCenter, Msg, OkBtn);
    OkBtn->OnClick = [this](TObject* s) { OkBtnClick(s); };

    CancelBtn = NewDialogButton(this);
    CancelBtn->SetName("CancelBtn");
    CancelBtn->SetBounds(143, 66, 75, 24);
    CancelBtn->SetCaption("취소");
    CancelBtn->OnClick = [this](TObject* s) { CancelBtnClick(s); };
    CancelBtn->SetParent(this);
    // Escape answers cancel wherever the focus is, as a dialog's cancel button does.
    SetKeyPreview(true);
    OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState) {
        if (key != VK_ESCAPE) return;
        key = 0;
        CancelBtnClick(s);
    };

    OnShow = [this](TObject* s) { FormShow(s); };
    OnHide = [this](TObject* s) { FormHide(s); };
    FinishCreate();
}
