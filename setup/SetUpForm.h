#pragma once
// The installer's window: the installation folder, the folder dialog's button, the
// check box for the updater, and the install.

#include <string>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TSetUpForm : public TForm {
public:
    explicit TSetUpForm(TComponent* owner);

    TPanel* Panel1 = nullptr;
    TPanel* Panel2 = nullptr;
    TPanel* Panel3 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TSplitter* Splitter1 = nullptr;
    TSplitter* Splitter2 = nullptr;
    TBevel* Bevel1 = nullptr;
    TBevel* Bevel2 = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CCBtn = nullptr;
    TButton* Button1 = nullptr;
    TCheckBox* exeCheck = nullptr;
    TEdit* PathEdit = nullptr;

    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void PathEditKeyPress(TObject* sender, char16_t& key);
    void Button1Click(TObject* sender);
    void CCBtnClick(TObject* sender);
    void OkBtnClick(TObject* sender);
    bool RegisterSgfFileType(const std::string& dir);
    int StartUpdater(const std::string& dir, int16_t showCmd);

    // The installer's own file: its folder is the source, and it stays there.
    // Defaults to the running program.
    const std::string& ProgramPath() const { return programPath_; }
    void SetProgramPath(const std::string& path) { programPath_ = path; }

private:
    std::string programPath_;
};

// The setup window of the program (set when it is created).
extern TSetUpForm* SetUpForm;
