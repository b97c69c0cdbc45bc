#pragma once
// Message dialogs by kind (information, warning, error, confirmation) with OK or Yes/No
// buttons, and ShowMessage. They go through Application()->MessageBox, so tests answer
// them and the program shows the built-in box.

#include <cstdint>
#include <string>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum : uint32_t { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };
using TMsgDlgButtons = uint32_t;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;
constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;

// Shows the text with the application's title as caption and an OK button.
void ShowMessage(const std::string& text);
// Returns the modal result of the button pressed (mrOk, mrYes, mrNo, mrCancel).
int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons);
// The MessageBox flags a dialog of this type and these buttons uses.
uint32_t MessageDlgFlags(TMsgDlgType type, TMsgDlgButtons buttons);
