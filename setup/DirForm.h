#pragma once
// The folder dialog of the installer: a folder tree, OK and Cancel, and a context menu
// that creates a folder.

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "setup/QfDirTree21.h"

class TDirForm : public TForm {
public:
    explicit TDirForm(TComponent* owner);

    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
    TBevel* Bevel1 = nullptr;
    TBevel* Bevel2 = nullptr;
    TQfDirTree21* Directory = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TPopupMenu* folderpop = nullptr;
    TMenuItem* newFolder = nullptr;

    void DirectoryClick(TObject* sender);
    void Button1Click(TObject* sender);
    void Button2Click(TObject* sender);
    void folderpopPopup(TObject* sender);
    void newFolderClick(TObject* sender);
};

extern TDirForm* DirForm;
