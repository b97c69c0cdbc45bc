// Builder of the folder dialog.
#include "setup/DirForm.h"

#include "resources/pictures/Pictures.h"

namespace {

// Creates a control owned by the form, which frees it, then names it and places it inside parent.
template <class T> T* Make(TDirForm* form, TWinControl* parent, const char* name)
{
    auto* c = new T(form);
    c->SetName(name);
    c->SetParent(parent);
    return c;
}

}  // namespace

TDirForm* DirForm = nullptr;

TDirForm::TDirForm(TComponent* owner) : TForm(owner)
{
    // The global names the most recently built dialog; building another replaces it.
    DirForm = this;
    SetName("DirForm");
    SetCaption("설치 폴더선택");
    SetBorderStyle(bsSingle);
    // Above the setup window, which stays on top of everything else.
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetClientWidth(384);
    SetClientHeight(343);
    SetColor(clBtnFace);
    Font().SetName("MS Sans Serif");
    Font().SetHeight(-11);

    Panel1 = Make<TPanel>(this, this, "Panel1");
    Panel1->SetAlign(alClient);
    Panel1->SetCaption("");
    Label1 = Make<TLabel>(this, Panel1, "Label1");
    Label1->SetAutoSize(false);
    Label1->SetBounds(13, 15, 295, 13);
    Label1->SetCaption("바둑 생중계 프로그램을 설치할 폴더를 선택합니다");
    Bevel1 = Make<TBevel>(this, Panel1, "Bevel1");
    Bevel1->SetShape(bsTopLine);
    Bevel1->SetBounds(10, 41, 363, 2);
    Bevel2 = Make<TBevel>(this, Panel1, "Bevel2");
    Bevel2->SetShape(bsTopLine);
    Bevel2->SetBounds(10, 277, 363, 2);

    // The menu and its item are created directly: they get no parent, and the form as owner frees
    // them.
    folderpop = new TPopupMenu(this);
    folderpop->SetName("folderpop");
    folderpop->OnPopup = [this](TObject* s) { folderpopPopup(s); };
    newFolder = new TMenuItem(this);
    newFolder->SetName("newFolder");
    newFolder->SetCaption("새폴더");
    LoadResourceBitmap3D(newFolder->Bitmap(), "NewFolder28");
    newFolder->OnClick = [this](TObject* s) { newFolderClick(s); };
    folderpop->Items()->Add(newFolder);

    // The tree comes after the menu, so folderpop already exists when it is handed to SetPopupMenu
    // below.
    Directory = Make<TQfDirTree21>(this, Panel1, "Directory");
    Directory->SetBounds(10, 48, 363, 221);
    Directory->SetLanguage(lnFrench);
    Directory->SetHideSelection(false);
    Directory->SetIndent(19);
    Directory->SetTabStop(true);
    // After the language: the tree's own menu gives way to the dialog's.
    Directory->SetPopupMenu(folderpop);
    Directory->OnClick = [this](TObject* s) { DirectoryClick(s); };

    // Button1 is OK: its handler copies the selected path into the setup window's PathEdit before
    // closing. Button2 only closes.
    Button1 = Make<TButton>(this, Panel1, "Button1");
    Button1->SetBounds(109, 296, 75, 27);
    Button1->SetCaption("확   인");
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Button2 = Make<TButton>(this, Panel1, "Button2");
    Button2->SetBounds(204, 296, 75, 27);
    Button2->SetCaption("취  소");
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };

    // Runs once every control and handler is in place.
    FinishCreate();
}
