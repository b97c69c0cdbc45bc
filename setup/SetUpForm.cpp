/*
 * Handles the installer window: on create it adds a read-only path edit holding the default
 * install folder, on show it focuses OK, and OK runs the install. The install checks the source
 * folder, creates the target, moves the shipped files, registers the file type, starts the updater
 * if its box is checked, and reports files not moved before closing.
 */
#include "setup/SetUpForm.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/sys/Paths.h"
#include "setup/DirForm.h"
#include "setup/ExplorerHelpers.h"
#include "setup/InstallTexts.h"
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
    // Setting key to 0 discards Enter typed in the path edit.
    if (key == u'\r') key = 0;
}

void TSetUpForm::Button1Click(TObject*)
{
    if (DirForm) DirForm->ShowModal();
}

void TSetUpForm::CCBtnClick(TObject*) { Close(); }

namespace {

// What the install tells of the files it could not move ("" when they all went): those
// left where they were, and those installed but left there too, each with why.
std::string InstallReport(const TInstallResult& moved, const TInstallTexts& texts)
{
    std::string report;
    if (!moved.NotMoved.empty()) {
        report = texts.NotInstalled;
        // Entries are separated by "\r", and the two sections by an empty line ("\r\r").
        for (const std::string& name : moved.NotMoved) report += "\r" + name;
    }
    if (!moved.CopiedButKept.empty()) {
        if (!report.empty()) report += "\r\r";
        report += texts.CopiedButKept;
        // EAGAIN gets the installer's changed-after-copy text; any other code gets the system
        // message.
        for (const TKeptFile& file : moved.CopiedButKept)
            report += "\r" + file.Name + " (" +
                (file.Error == EAGAIN ? texts.ChangedAfterCopy : std::strerror(file.Error)) + ")";
    }
    return report;
}

}  // namespace

void TSetUpForm::OkBtnClick(TObject*)
{
    const TInstallTexts& texts = InstallTexts();
    const std::string target = NativePath(PathEdit->Text());
    // The source is the folder the installer lies in, whatever its file is called.
    const std::string source = qf::FolderOf(programPath_);
    // The source needs read and search access so its files can be listed and opened; otherwise
    // nothing is changed.
    if (source.empty() || ::access(source.c_str(), R_OK | X_OK) != 0) {
        qf::ErrorBox(texts.SourceUnreadable + source);
        return;
    }
    // The trailing slash is removed before the folder and any missing parents are created.
    if (target.empty() || !ForceDirectories(qf::DelSlash(target))) {
        qf::ErrorBox(texts.TargetNotMade + target);
        return;
    }
    // The result is not checked; the install continues without this subfolder.
    ForceDirectories(JoinPath(target, "PImage"));
    const TInstallResult moved = MoveShippedFiles(source, target, IdentityOf(programPath_));
    // A source that could not be opened stops the install before registration, updater and report.
    if (!moved.SourceOpened) {
        qf::ErrorBox(texts.SourceUnreadable + source);
        return;
    }
    RegisterSgfFileType(target);
    if (exeCheck->Checked()) StartUpdater(target, 5);
    const std::string report = InstallReport(moved, texts);
    if (!report.empty()) qf::ErrorBox(report);
    Close();
}

bool TSetUpForm::RegisterSgfFileType(const std::string& dir) { return WriteSgfAssociation(dir); }

int TSetUpForm::StartUpdater(const std::string& dir, int16_t) { return StartUpdaterIn(dir); }
