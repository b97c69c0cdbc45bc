#include "setup/SetUpForm.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/sys/Paths.h"
#include "setup/DirForm.h"
#include "setup/ExplorerHelpers.h"
#include "setup/Installer.h"

void TSetUpForm::FormCreate(TObject*)
{
    PathEdit = new TEdit(this);
    PathEdit->SetName("PathEdit");
    PathEdit->SetParent(Panel3);
    PathEdit->SetBounds(102, 22, 278, 20);
    PathEdit->SetReadOnly(true);
    PathEdit->SetParentFont(false);
    PathEdit->Font().SetName("굴림체");
    PathEdit->Font().SetSize(9);
    PathEdit->SetText(DefaultInstallFolder());
    PathEdit->OnKeyPress = [this](TObject* s, char16_t& k) { PathEditKeyPress(s, k); };
}

void TSetUpForm::FormShow(TObject*)
{
    if (OkBtn->CanFocus()) OkBtn->SetFocus();
}

void TSetUpForm::PathEditKeyPress(TObject*, char16_t& key)
{
    if (key == u'\r') key = 0;
}

void TSetUpForm::Button1Click(TObject*)
{
    if (DirForm) DirForm->ShowModal();
}

void TSetUpForm::CCBtnClick(TObject*) { Close(); }

void TSetUpForm::OkBtnClick(TObject*)
{
    const std::string target = NativePath(PathEdit->Text());
    // The source is the folder the installer lies in, whatever its file is called.
    const std::string source = qf::FolderOf(programPath_);
    if (source.empty() || ::access(source.c_str(), R_OK | X_OK) != 0) {
        qf::ErrorBox("설치할 파일이 있는 폴더를 열 수 없습니다:\r" + source);
        return;
    }
    if (target.empty() || !ForceDirectories(qf::DelSlash(target))) {
        qf::ErrorBox("설치 폴더를 만들 수 없습니다:\r" + target);
        return;
    }
    ForceDirectories(JoinPath(target, "PImage"));
    const TInstallResult moved = MoveShippedFiles(source, target, IdentityOf(programPath_));
    if (!moved.SourceOpened) {
        qf::ErrorBox("설치할 파일이 있는 폴더를 열 수 없습니다:\r" + source);
        return;
    }
    RegisterSgfFileType(target);
    if (exeCheck->Checked()) StartUpdater(target, 5);
    if (!moved.NotMoved.empty()) {
        std::string list;
        for (const std::string& name : moved.NotMoved) list += "\r" + name;
        qf::ErrorBox("다음 파일을 설치하지 못했습니다. 원래 폴더에 남아 있습니다:" + list);
    }
    Close();
}

bool TSetUpForm::RegisterSgfFileType(const std::string& dir) { return WriteSgfAssociation(dir); }

int TSetUpForm::StartUpdater(const std::string& dir, int16_t) { return StartUpdaterIn(dir); }
