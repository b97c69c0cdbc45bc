/*
 * Gives the shared dialogs a common look. DialogFont sets the face and height, and NewDialogButton
 * makes a skinned push button. BuildMessageFrame sizes a fixed, stay-on-top form and creates its
 * message label and OK button. It hands both back through the reference parameters, so the caller
 * can wire OK's click and add further buttons.
 */
#include "client/forms/DialogFrame.h"

#include "client/app/StringCache.h"

void DialogFont(TControl* c)
{
    c->Font().SetName("굴림체");
    c->Font().SetHeight(-12);
}

TepFocusButton* NewDialogButton(TComponent* owner)
{
    auto* b = new TepFocusButton(owner);
    b->SetColor(clWhite);
    b->SetGradEffect(true);
    b->SetGradKind(gdTop);
    b->SetGradColor(TColor(0xE8DCD0));
    b->SetActiveGradColor(TColor(0xF0C8A0));
    b->SetOuterColor(TColor(0x808080));
    b->SetInnerColor(clWhite);
    b->SetActiveTextColor(TColor(0xC04000));
    return b;
}

void BuildMessageFrame(TForm& f, const char* name, const std::string& caption, int okLeft,
    TVfxAlignment alignment, TVfxLabel*& msg, TepFocusButton*& ok)
{
    f.SetName(name);
    f.SetBorderStyle(bsDialog);
    f.SetFormStyle(fsStayOnTop);
    f.SetPosition(poScreenCenter);
    // The outer bounds are set first; the client size that follows fixes the inner area at 274 by
    // 100.
    f.SetBounds(0, 0, 280, 130);
    f.SetClientWidth(274);
    f.SetClientHeight(100);
    DialogFont(&f);
    f.SetCaption(caption);

    msg = new TVfxLabel(&f);
    msg->SetName("Msg");
    msg->SetAutoSize(false);
    msg->SetMultiLine(true);
    msg->SetAlignment(alignment);
    msg->SetBounds(12, 12, 250, 44);
    msg->SetParent(&f);

    ok = NewDialogButton(&f);
    ok->SetName("OkBtn");
    ok->SetBounds(okLeft, 66, 75, 24);
    // OK takes resource string 7 as its caption.
    ok->SetCaption(GetResString(7));
    ok->SetParent(&f);
}
