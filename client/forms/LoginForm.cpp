/*
 * Runs the login dialog. FormCreate fills the four server entries and hides the password and
 * register controls, and FormShow picks the first focus. OK checks the nickname's code page 949
 * byte length, stores the chosen server in serverIndex_ and closes the dialog with mrOk. The free
 * functions build the two derived login names for a nickname.
 */
#include "client/forms/LoginForm.h"

#include "client/app/BrowserOpen.h"
#include "client/app/ShowNotify.h"
#include "platform/core/TextCodec.h"
#include "platform/net/HttpClient.h"

namespace {

// Counts bytes after conversion, so a Hangul syllable counts 2 and an ASCII letter 1.
size_t Cp949Bytes(const std::string& utf8) { return Utf8ToCp949(utf8).size(); }

}  // namespace

TLoginForm::TLoginForm(TComponent* owner) : TForm(owner) { BuildLayout(); }

void TLoginForm::FormCreate(TObject*)
{
    cbServ->Items().Clear();
    for (const char* item : {"제1서버", "제2서버", "제3서버", "제4서버"}) cbServ->Items().Add(item);
    cbServ->SetItemIndex(-1);
    OkButton->SetCaption("Connect");
    CancelBtn->SetCaption("Cancel");
    Label1->SetCaption("Nickname");
    Label2->SetCaption("Password");
    RegBtn->SetVisible(false);
    Label2->SetVisible(false);
    edPass->SetVisible(false);
}

void TLoginForm::FormShow(TObject*)
{
    if (!edName->Text().empty())
        SetActiveControl(OkButton);
    else
        SetActiveControl(edName);
}

void TLoginForm::OkButtonClick(TObject*)
{
    // Example: entry 2 picked gives 2, and no pick (-1) gives 0, which is raised to 1 below. With
    // the box hidden, as the layout leaves it, SavedServer decides.
    if (cbServ->Visible())
        serverIndex_ = cbServ->ItemIndex() + 1;
    else
        serverIndex_ = SavedServer > 0 ? SavedServer : 1;
    // Nothing chosen in a shown server box still means the first server.
    if (serverIndex_ < 1) serverIndex_ = 1;
    size_t nick = Cp949Bytes(edName->Text());
    // Two Hangul syllables (4 bytes) pass; "abc" (3 bytes) or five syllables (10 bytes) fail and
    // keep the dialog open.
    if (nick < kMinNickBytes || nick > kMaxNickBytes) {
        ShowNotify("Input nickname between 4byte ~ 8byte.", 2000);
        if (edName->CanFocus()) edName->SetFocus();
        return;
    }
    if (Cp949Bytes(edPass->Text()) > kMaxPassBytes) {
        ShowNotify("비밀번호를 4byte ~ 8byte로 입력하세요.", 2000);
        if (edPass->CanFocus()) edPass->SetFocus();
        return;
    }
    SetModalResult(mrOk);
}

void TLoginForm::CancelBtnClick(TObject*) { SetModalResult(mrCancel); }

void TLoginForm::edNameKeyPress(TObject*, char16_t& key)
{
    // Enter (13) is cleared so the edit never receives it, and focus moves to the next control in
    // tab order.
    if (key == 13) {
        key = 0;
        SelectNext(edName, true, true);
        return;
    }
    // Only ASCII capitals are lowered, e.g. 'Q' to 'q'.
    if (key >= u'A' && key <= u'Z') key = static_cast<char16_t>(key - u'A' + u'a');
}

void TLoginForm::edPassKeyPress(TObject*, char16_t& key)
{
    // Enter goes through the same checks as the button, so no bad nickname slips by.
    if (key == 13) {
        key = 0;
        OkButtonClick(OkButton);
    }
}

void TLoginForm::RegBtnClick(TObject*)
{
    OpenInBrowser(WebHostUrl("/live/vesk/banner.php?popup=1"));
}

std::string MakeLoginId(int (*random26)())
{
    std::string id = "lg";
    for (int i = 0; i < 8; ++i) {
        int r = random26();
        // Out-of-range values wrap into 0..25: -1 gives 'z' and 27 gives 'b', so the result is
        // always 10 characters.
        if (r < 0 || r > 25) r = ((r % 26) + 26) % 26;
        id += static_cast<char>('a' + r);
    }
    return id;
}

std::string MakeNickField(const std::string& nickname)
{
    std::string field = nickname;
    // Padding counts bytes of the code page 949 form, as the 10-byte field does.
    size_t bytes = Cp949Bytes(nickname);
    // Example: two Hangul syllables are 4 bytes, so 4 blanks follow; a nickname of 8 or more bytes
    // gets none.
    if (bytes < 8) field.append(8 - bytes, ' ');
    return field + "lg";
}
