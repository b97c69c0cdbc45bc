/*
 * Builds and runs a modal message box. ButtonsFor picks the buttons from the low four bits of the
 * flags. TMessageForm sizes itself around the wrapped text and lays the buttons out in a centred
 * row below it. A TMessageButton ends the dialog by setting its form's modal result.
 * ShowMessageDialog maps a close without a pressed button to a fallback result.
 */
#include "platform/ui/MessageDialog.h"

#include <algorithm>

namespace {

struct ButtonSpec {
    // Value returned when this button closes the dialog.
    int result;
    const char* caption;
};

std::vector<ButtonSpec> ButtonsFor(uint32_t flags)
{
    // Only the low four bits select the set; any other value gets a single OK button.
    switch (flags & 0xF) {
    case MB_OKCANCEL:
        return {{IDOK, "확인"}, {IDCANCEL, "취소"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "중단"}, {IDRETRY, "다시 시도"}, {IDIGNORE, "무시"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "예"}, {IDNO, "아니요"}, {IDCANCEL, "취소"}};
    case MB_YESNO:
        return {{IDYES, "예"}, {IDNO, "아니요"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "다시 시도"}, {IDCANCEL, "취소"}};
    default:
        return {{IDOK, "확인"}};
    }
}

// Pixel layout shared by all dialogs; buttons are 6 pixels apart.
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kMargin = 12;

}  // namespace

TMessageButton::TMessageButton(TComponent* owner, int result)
    : TButtonControl(owner), result_(result)
{
    SetTabStop(true);
    SetColor(clBtnFace);
}

void TMessageButton::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush().SetColor(clBtnFace);
    c->FillRect(r);
    // A default or focused button gets a black frame, and the rest is drawn one pixel inside it.
    if (IsDefault || Focused()) {
        c->FrameRect(r, CreateSolidBrush(RGB(0, 0, 0)));
        r.Inflate(-1, -1);
    }
    TRect e = r;
    // Shown pressed while the left button is down on it or pressed_ is set.
    bool down = (ControlState() & csLButtonDown) || pressed_;
    c->DrawEdge(e, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    c->Font().Assign(Font());
    c->Brush().SetStyle(bsClear);
    c->DrawText(Caption(), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    c->Brush().SetStyle(bsSolid);
    if (Focused()) {
        TRect f = r;
        f.Inflate(-3, -3);
        c->DrawFocusRect(f);
    }
}

void TMessageButton::Click()
{
    TButtonControl::Click();
    // Setting the modal result closes the dialog with this button's value.
    if (auto* form = GetParentForm(this)) form->SetModalResult(result_);
}

void TMessageButton::Dispatch(TMessage& m)
{
    // HandlePushKeys may consume the message first.
    if (HandlePushKeys(m)) return;
    switch (m.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        TButtonControl::Dispatch(m);
        // Focus and mouse changes alter the frame or pressed look, so the button repaints after
        // the base handling.
        Invalidate();
        return;
    default:
        break;
    }
    TButtonControl::Dispatch(m);
}

TMessageForm::TMessageForm(
    TComponent* owner, const std::string& text, const std::string& caption, uint32_t flags)
    : TForm(owner), message_(text)
{
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetCaption(caption);
    Font().SetName("굴림체");
    Font().SetHeight(-12);
    auto specs = ButtonsFor(flags);
    // Measure the text wrapped at no more than 2/3 of the screen.
    TCanvas measure(nullptr);
    measure.Font().Assign(Font());
    // Wrap width is two thirds of the screen but at least 200. Empty text is measured as " " so it
    // still takes one line.
    TRect tr{0, 0, std::max(Screen()->Width() * 2 / 3, 200), 0};
    measure.DrawText(text.empty() ? " " : text, tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    int buttonsWidth =
        static_cast<int>(specs.size()) * kButtonWidth + (static_cast<int>(specs.size()) - 1) * 6;
    int cw = std::max(tr.Width(), buttonsWidth) + 2 * kMargin;
    // Text 30 pixels tall gives 12 + 30 + 12 + 23 + 12 = 89.
    int ch = kMargin + tr.Height() + kMargin + kButtonHeight + kMargin;
    textRect_ = Bounds(kMargin, kMargin, tr.Width(), tr.Height());
    SetBounds(0, 0, cw, ch);
    SetClientWidth(cw);
    SetClientHeight(ch);
    int x = (cw - buttonsWidth) / 2;
    // MB_DEFBUTTON2 makes the second button the default only when there are at least two.
    int defaultIndex = (flags & MB_DEFBUTTON2) && specs.size() > 1 ? 1 : 0;
    bool hasCancel = std::any_of(
        specs.begin(), specs.end(), [](const ButtonSpec& s) { return s.result == IDCANCEL; });
    for (size_t i = 0; i < specs.size(); ++i) {
        auto* b = new TMessageButton(this, specs[i].result);
        b->SetName("Button" + std::to_string(i + 1));
        b->SetCaption(specs[i].caption);
        b->SetBounds(x, ch - kMargin - kButtonHeight, kButtonWidth, kButtonHeight);
        b->SetParent(this);
        b->IsDefault = static_cast<int>(i) == defaultIndex;
        // The IDCANCEL button is the cancel button. Without one, a lone button takes that role;
        // buttons of Yes/No get none.
        b->IsCancel = hasCancel ? specs[i].result == IDCANCEL : specs.size() == 1;
        buttons_.push_back(b);
        x += kButtonWidth + 6;
    }
    // The default button starts with the focus.
    if (!buttons_.empty()) SetActiveControl(buttons_[static_cast<size_t>(defaultIndex)]);
}

void TMessageForm::Paint()
{
    TCanvas* c = Canvas();
    c->Font().Assign(Font());
    c->Brush().SetStyle(bsClear);
    TRect r = textRect_;
    // Drawn into the rectangle measured in the constructor, with the same flags, so the wrapping
    // matches.
    c->DrawText(message_, r, DT_WORDBREAK | DT_NOPREFIX);
    c->Brush().SetStyle(bsSolid);
    TForm::Paint();
}

int ShowMessageDialog(const std::string& text, const std::string& caption, uint32_t flags)
{
    auto* form = new TMessageForm(Application(), text, caption, flags);
    int result = form->ShowModal();
    // The fallback is IDCANCEL when a cancel button exists, otherwise the first button's result.
    int fallback = IDCANCEL;
    bool hasCancel = false;
    for (auto* b : form->Buttons()) hasCancel |= b->Result() == IDCANCEL;
    if (!hasCancel && !form->Buttons().empty()) fallback = form->Buttons()[0]->Result();
    delete form;
    // A dialog closed with no result, or cancelled without a cancel button, returns the fallback.
    // A Yes/No box cancelled this way returns IDYES.
    if (result == mrNone || (result == mrCancel && !hasCancel)) return fallback;
    return result;
}
