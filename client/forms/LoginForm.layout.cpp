// Builder of the login dialog: components created, named, given their properties and
// events, then the creation protocol (Loaded on each, then OnCreate = FormCreate).
#include "client/forms/LoginForm.h"

#include "client/forms/DialogFrame.h"

namespace {

// Creates a control owned by the form, so the form frees it, then names and parents it.
template <class T> T* Make(TLoginForm* form, TWinControl* parent, const char* name)
{
    auto* c = new T(form);
    c->SetName(name);
    c->SetParent(parent);
    return c;
}

// Detaches the font from the parent's, so later changes to the parent's font leave this control
// alone.
void Arial(TControl* c)
{
    c->SetParentFont(false);
    c->Font().SetName("Arial");
    c->Font().SetHeight(-12);
}

}  // namespace

// Called from the constructor before anything else: every control pointer in the header is set
// here, and FormCreate relies on them.
void TLoginForm::BuildLayout()
{
    SetName("LoginForm");
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 233, 184);
    Font().SetName("Arial");
    Font().SetHeight(-12);

    Back = Make<TPanel>(this, this, "Back");
    Back->SetAlign(alClient);
    Back->SetBevelOuter(bvRaised);
    Back->SetColor(RGB(0xE4, 0xE8, 0xEF));

    cbServ = Make<TComboBox>(this, Back, "cbServ");
    cbServ->SetBounds(82, 14, 130, 21);
    // Kept hidden, so OkButtonClick takes the server from SavedServer.
    cbServ->SetVisible(false);

    Label1 = Make<TLabel>(this, Back, "Label1");
    Label1->SetBounds(18, 52, 62, 16);
    Arial(Label1);
    edName = Make<TEdit>(this, Back, "edName");
    edName->SetBounds(82, 48, 130, 22);
    edName->OnKeyPress = [this](TObject* s, char16_t& k) { edNameKeyPress(s, k); };

    Label2 = Make<TLabel>(this, Back, "Label2");
    Label2->SetBounds(18, 82, 62, 16);
    Arial(Label2);
    edPass = Make<TEdit>(this, Back, "edPass");
    edPass->SetBounds(82, 78, 130, 22);
    edPass->SetPasswordChar(u'*');
    edPass->OnKeyPress = [this](TObject* s, char16_t& k) { edPassKeyPress(s, k); };

    cbSave = Make<TCheckBox>(this, Back, "cbSave");
    cbSave->SetBounds(82, 108, 120, 17);
    // The box is painted in the panel's colour, read after that colour is set above.
    cbSave->SetColor(Back->Color());
    cbSave->SetCaption("Save");
    Arial(cbSave);

    // Built by NewDialogButton, then named and parented by hand, as Make does for the other
    // controls.
    OkButton = NewDialogButton(this);
    OkButton->SetName("OkButton");
    OkButton->SetParent(Back);
    OkButton->SetBounds(30, 138, 80, 26);
    Arial(OkButton);
    OkButton->OnClick = [this](TObject* s) { OkButtonClick(s); };
    CancelBtn = NewDialogButton(this);
    CancelBtn->SetName("CancelBtn");
    CancelBtn->SetParent(Back);
    CancelBtn->SetBounds(122, 138, 80, 26);
    Arial(CancelBtn);
    CancelBtn->OnClick = [this](TObject* s) { CancelBtnClick(s); };
    RegBtn = Make<TButton>(this, Back, "RegBtn");
    RegBtn->SetBounds(200, 4, 28, 18);
    RegBtn->SetVisible(false);
    RegBtn->OnClick = [this](TObject* s) { RegBtnClick(s); };

    // Enter in the nickname moves on to Connect, so two presses of Enter log in.
    edName->SetTabOrder(0);
    edPass->SetTabOrder(1);
    OkButton->SetTabOrder(2);
    CancelBtn->SetTabOrder(3);
    cbSave->SetTabOrder(4);

    // Both handlers are set before FinishCreate, which fires OnCreate; set afterwards, FormCreate
    // would not run for this form.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    FinishCreate();
}
