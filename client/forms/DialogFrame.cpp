#include "client/forms/DialogFrame.h"

#include "client/app/StringCache.h"

void DialogFont(TControl* c)
{
    c->Font().SetName("굴림체");
    c->Font().SetHeight(-12);
}

void BuildMessageFrame(TForm& f, const char* name, const std::string& caption, int okLeft,
    TVfxAlignment alignment, TVfxLabel*& msg, TButton*& ok)
{
    f.SetName(name);
    f.SetBorderStyle(bsDialog);
    f.SetFormStyle(fsStayOnTop);
    f.SetPosition(poScreenCenter);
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

    ok = new TButton(&f);
    ok->SetName("OkBtn");
    ok->SetBounds(okLeft, 66, 75, 24);
    ok->SetCaption(GetResString(7));
    ok->SetDefault(true);
    ok->SetParent(&f);
}
