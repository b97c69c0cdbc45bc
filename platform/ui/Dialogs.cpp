/*
 * Builds MessageBox flags from a dialog type and a button set, then shows message boxes through
 * the application object. MessageDlg takes a fixed caption for each type from a table indexed in
 * enum order, or the application title for mtCustom. It returns the box's result unchanged.
 * ShowMessage always uses the title and a lone OK button.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/Forms.h"

uint32_t MessageDlgFlags(TMsgDlgType type, TMsgDlgButtons buttons)
{
    uint32_t flags = MB_OK;
    bool yes = buttons & mbYes, no = buttons & mbNo, cancel = buttons & mbCancel;
    // Only Yes, No and Cancel together give three buttons; mbOK alone, or no flag at all, keeps
    // MB_OK.
    if (yes && no && cancel)
        flags = MB_YESNOCANCEL;
    else if (yes || no)
        flags = MB_YESNO;  // a lone Yes or No still offers both
    else if (cancel)
        flags = MB_OKCANCEL;
    switch (type) {
    case mtWarning:
        flags |= MB_ICONWARNING;
        break;
    case mtError:
        flags |= MB_ICONERROR;
        break;
    case mtInformation:
        flags |= MB_ICONINFORMATION;
        break;
    case mtConfirmation:
        flags |= MB_ICONQUESTION;
        break;
    case mtCustom:
        break;
    }
    return flags;
}

void ShowMessage(const std::string& text)
{
    Application()->MessageBox(text, Application()->Title(), MB_OK);
}

int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    // The table follows TMsgDlgType's order, so each type's caption must stay at its enum's index.
    static const char* const kCaptions[] = {"경고", "오류", "정보", "확인", ""};
    std::string caption = type == mtCustom ? Application()->Title() : kCaptions[type];
    int id = Application()->MessageBox(text, caption, MessageDlgFlags(type, buttons));
    // The box's answers are the modal results of the same names.
    return id;
}
