#include "setup/DirForm.h"

#include "setup/SetUpForm.h"

void TDirForm::DirectoryClick(TObject*)
{
    Button1->SetEnabled(Directory->SelectedPath() != kDrivesPath);
}

void TDirForm::Button1Click(TObject*)
{
    // "Drives" is no folder: the root can be selected by keys while OK is still enabled.
    const std::string& path = Directory->SelectedPath();
    if (!path.empty() && path != kDrivesPath && SetUpForm && SetUpForm->PathEdit)
        SetUpForm->PathEdit->SetText(path);
    Close();
}

void TDirForm::Button2Click(TObject*) { Close(); }

void TDirForm::folderpopPopup(TObject*)
{
    const std::string& path = Directory->SelectedPath();
    newFolder->SetEnabled(!path.empty() && path != kDrivesPath);
}

void TDirForm::newFolderClick(TObject*) { Directory->AddNewNode(Directory->Selected(), "새폴더"); }
