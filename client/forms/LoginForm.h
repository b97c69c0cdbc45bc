#pragma once
// TLoginForm, the login dialog: a nickname of 4 to 8 bytes (counted on its code page
// 949 form), an optional password of at most 8 bytes (its box stays hidden), a box
// that keeps them for the next start. Created and freed for each login attempt.

#include <cstdint>
#include <string>

#include "controls/FocusButton.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

// The login dialog: nickname, password, server and whether to save them.
class TLoginForm : public TForm {
public:
    static constexpr size_t kMinNickBytes = 4;
    static constexpr size_t kMaxNickBytes = 8;
    static constexpr size_t kMaxPassBytes = 8;

    // Runs the layout builder (LoginForm.layout.cpp), then FormCreate.
    explicit TLoginForm(TComponent* owner);

    TPanel* Back = nullptr;
    TComboBox* cbServ = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* edName = nullptr;
    TEdit* edPass = nullptr;
    TCheckBox* cbSave = nullptr;
    TepFocusButton* OkButton = nullptr;
    TepFocusButton* CancelBtn = nullptr;
    TButton* RegBtn = nullptr;

    // The server entry chosen by OK (1 to 4).
    int32_t ServerIndex() const { return serverIndex_; }

    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void OkButtonClick(TObject* sender);
    void CancelBtnClick(TObject* sender);
    void edNameKeyPress(TObject* sender, char16_t& key);
    void edPassKeyPress(TObject* sender, char16_t& key);
    void RegBtnClick(TObject* sender);

    // The setting "server", consulted when the server box is hidden.
    int32_t SavedServer = 0;

private:
    void BuildLayout();
    int32_t serverIndex_ = 1;
};

// The derived login names: NameA "lg" and 8 random lower-case letters (random26
// gives 0 to 25); NameB the nickname padded with blanks to 8 bytes, then "lg".
std::string MakeLoginId(int (*random26)());
std::string MakeNickField(const std::string& nickname);
