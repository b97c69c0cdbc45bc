// Builder of the setup window: components created, named, given their properties and
// events, then the creation protocol.
#include "platform/sys/Paths.h"
#include "setup/SetUpForm.h"

namespace {

// Creates a component with the form as its owner, then sets its name and puts it inside `parent`.
// Every control below is built through it, so each is given a name.
template <class T> T* Make(TSetUpForm* form, TWinControl* parent, const char* name)
{
    auto* c = new T(form);
    c->SetName(name);
    c->SetParent(parent);
    return c;
}

// Clears parent-font inheritance first, then sets the font name and the height negated. Gulim(c,
// 12) sets -12, the same value the form gives its own font.
void Gulim(TControl* c, int height)
{
    c->SetParentFont(false);
    c->Font().SetName("굴림체");
    c->Font().SetHeight(-height);
}

}  // namespace

// Set by the constructor. This lets main reach the window through it after CreateForm, for Update
// and Surface.
TSetUpForm* SetUpForm = nullptr;

// programPath_ is taken once, from ExecutablePath(), when the form is built.
TSetUpForm::TSetUpForm(TComponent* owner) : TForm(owner), programPath_(ExecutablePath())
{
    // The global is assigned before any child is made or any event is wired.
    SetUpForm = this;
    SetName("SetUpForm");
    SetCaption("바둑 생중계 프로그램 설치");
    SetBorderStyle(bsSingle);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetClientWidth(488);
    SetClientHeight(186);
    SetColor(clMenu);
    Font().SetName("굴림체");
    Font().SetHeight(-12);

    // Aligned to the top with height 186, the same as the client height, so it covers the whole
    // client area.
    Panel1 = Make<TPanel>(this, this, "Panel1");
    Panel1->SetAlign(alTop);
    Panel1->SetHeight(186);
    Panel1->SetBevelOuter(bvNone);
    Panel1->SetColor(static_cast<TColor>(0xC58A50));
    Panel1->SetCaption("");

    Panel2 = Make<TPanel>(this, Panel1, "Panel2");
    Panel2->SetBounds(0, 0, 489, 49);
    Panel2->SetColor(clWindow);
    Panel2->SetCaption("");
    Label3 = Make<TLabel>(this, Panel2, "Label3");
    Label3->SetLeft(136);
    Label3->SetTop(16);
    Label3->SetParentFont(false);
    Label3->Font().SetName("돋움체");
    Label3->Font().SetHeight(-16);
    Label3->Font().SetStyle(fsBold);
    Label3->SetCaption("바둑 생중계 프로그램 설치");

    Panel3 = Make<TPanel>(this, Panel1, "Panel3");
    // Left -8 with width 497 starts 8 pixels before Panel1's edge. The bevels below, placed at
    // left 8, therefore begin at Panel1's x 0. Top 48 plus height 145 reaches 193, which is past
    // the 186-pixel panel.
    Panel3->SetBounds(-8, 48, 497, 145);
    Panel3->SetCaption("");
    Splitter1 = Make<TSplitter>(this, Panel3, "Splitter1");
    Splitter1->SetAlign(alLeft);
    Splitter1->SetWidth(3);
    Splitter2 = Make<TSplitter>(this, Panel3, "Splitter2");
    Splitter2->SetAlign(alLeft);
    Splitter2->SetWidth(3);
    Bevel1 = Make<TBevel>(this, Panel3, "Bevel1");
    Bevel1->SetShape(bsTopLine);
    Bevel1->SetBounds(8, 3, 489, 2);
    Bevel2 = Make<TBevel>(this, Panel3, "Bevel2");
    Bevel2->SetShape(bsTopLine);
    Bevel2->SetBounds(8, 91, 489, 2);

    Label2 = Make<TLabel>(this, Panel3, "Label2");
    Label2->SetLeft(38);
    Label2->SetTop(26);
    Gulim(Label2, 12);
    Label2->Font().SetColor(clBlack);
    Label2->SetCaption("설치 위치");

    OkBtn = Make<TButton>(this, Panel3, "OkBtn");
    OkBtn->SetBounds(181, 104, 70, 25);
    OkBtn->SetCaption("설 치");
    // Only this button is given a tab order explicitly, and it is 0.
    OkBtn->SetTabOrder(0);
    // Each click lambda captures `this` and forwards to the form's member handler.
    OkBtn->OnClick = [this](TObject* s) { OkBtnClick(s); };
    CCBtn = Make<TButton>(this, Panel3, "CCBtn");
    CCBtn->SetBounds(273, 104, 70, 25);
    CCBtn->SetCaption("취 소");
    CCBtn->OnClick = [this](TObject* s) { CCBtnClick(s); };
    Button1 = Make<TButton>(this, Panel3, "Button1");
    Button1->SetBounds(397, 20, 69, 23);
    Button1->SetCaption("폴더지정");
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    exeCheck = Make<TCheckBox>(this, Panel3, "exeCheck");
    exeCheck->SetBounds(37, 64, 162, 17);
    exeCheck->SetCaption("설치후 바로 실행합니다");
    exeCheck->SetChecked(true);

    // Every field is assigned before these two handlers are wired and before FinishCreate runs.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    FinishCreate();
}
