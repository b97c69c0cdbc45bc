#pragma once
// Shared pieces of the control-tree tests: a fresh application on the headless
// backend with a virtual clock, the same with a form and automation to drive it, and
// small controls that log what happens to them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/backend/Automation.h"
#include "platform/backend/Headless.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/Forms.h"

// Creates a control of type T named `name` on `parent` at `bounds`.
template <class T> T* Put(TWinControl* parent, const std::string& name, TRect bounds)
{
    T* c = new T(parent);
    c->SetName(name);
    c->SetBoundsRect(bounds);
    c->SetParent(parent);
    return c;
}

struct UiTest : ::testing::Test {
    std::shared_ptr<FakeClock> clock;
    std::vector<std::string> log;
    void SetUp() override
    {
        ResetApplicationForTests();
        UseHeadlessBackend().Reset();
        clock = std::make_shared<FakeClock>(1000);
        EventLoop::Main().SetClock(clock);
    }
    void TearDown() override { ResetApplicationForTests(); }
};

// A windowed control that fills itself with its colour and logs messages it is asked to log.
class TProbePanel : public TCustomControl {
public:
    TProbePanel(TComponent* owner, std::vector<std::string>* log = nullptr)
        : TCustomControl(owner), log_(log)
    {
        SetColor(clBtnFace);
    }
    bool wantChars = false;
    bool wantArrows = false;
    uint32_t dialogKeyAnswer = 0;  // a key this control answers in CM_DIALOGKEY
    char16_t dialogChar = 0;       // a character this control answers in CM_DIALOGCHAR

protected:
    void Paint() override
    {
        Canvas()->Brush().SetColor(Color());
        Canvas()->FillRect(ClientRect());
        if (log_) log_->push_back("paint " + Name());
    }
    void Dispatch(TMessage& m) override
    {
        if (log_) {
            switch (m.Msg) {
            case CM_MOUSEENTER:
                log_->push_back("enter " + Name());
                break;
            case CM_MOUSELEAVE:
                log_->push_back("leave " + Name());
                break;
            case WM_SETFOCUS:
                log_->push_back("setfocus " + Name());
                break;
            case WM_KILLFOCUS:
                log_->push_back("killfocus " + Name());
                break;
            case CM_ENTER:
                log_->push_back("cm_enter " + Name());
                break;
            case CM_EXIT:
                log_->push_back("cm_exit " + Name());
                break;
            default:
                break;
            }
        }
        if (m.Msg == WM_GETDLGCODE) {
            m.Result = (wantChars ? uint32_t(DLGC_WANTCHARS) : 0u) |
                (wantArrows ? uint32_t(DLGC_WANTARROWS) : 0u);
            return;
        }
        if (m.Msg == CM_DIALOGKEY && dialogKeyAnswer && m.WParam == dialogKeyAnswer) {
            if (log_) log_->push_back("dialogkey " + Name());
            m.Result = 1;
            return;
        }
        if (m.Msg == CM_DIALOGCHAR && dialogChar && m.WParam == dialogChar) {
            if (log_) log_->push_back("dialogchar " + Name());
            m.Result = 1;
            return;
        }
        TCustomControl::Dispatch(m);
    }

private:
    std::vector<std::string>* log_;
};

// A graphic control drawn as a filled rectangle.
class TProbeBox : public TGraphicControl {
public:
    TProbeBox(TComponent* owner, std::vector<std::string>* log = nullptr)
        : TGraphicControl(owner), log_(log)
    { }
    bool ellipse = false;

protected:
    void Paint() override
    {
        Canvas()->Brush().SetColor(Color());
        Canvas()->Pen().SetColor(clBlack);
        if (ellipse)
            Canvas()->Ellipse(0, 0, Width(), Height());
        else
            Canvas()->FillRect(TRect{0, 0, Width(), Height()});
        if (log_) log_->push_back("paint " + Name());
    }
    void Dispatch(TMessage& m) override
    {
        if (log_ && m.Msg == CM_MOUSEENTER) log_->push_back("enter " + Name());
        if (log_ && m.Msg == CM_MOUSELEAVE) log_->push_back("leave " + Name());
        TGraphicControl::Dispatch(m);
    }

private:
    std::vector<std::string>* log_;
};

inline TForm* MakeForm(const std::string& name, int w, int h, TBorderStyle border = bsNone)
{
    TForm* f = nullptr;
    Application()->CreateForm(f);
    f->SetName(name);
    f->SetBorderStyle(border);
    f->SetBounds(100, 100, w, h);
    return f;
}

template <class T>
T* Make(TWinControl* parent, const std::string& name, TRect bounds,
    std::vector<std::string>* log = nullptr)
{
    T* c = new T(parent, log);
    c->SetName(name);
    c->SetBoundsRect(bounds);
    c->SetParent(parent);
    return c;
}

// A fresh application with one form ("F", single border, 320 x 240 unless a fixture asks
// for another size, not shown yet) and the automation that drives it.
struct UiFormTest : UiTest {
    explicit UiFormTest(int formWidth = 320, int formHeight = 240)
        : formWidth_(formWidth), formHeight_(formHeight)
    { }
    TAutomation* a = nullptr;
    TForm* form = nullptr;
    void SetUp() override
    {
        UiTest::SetUp();
        a = new TAutomation();
        form = MakeForm("F", formWidth_, formHeight_, bsSingle);
    }
    void TearDown() override
    {
        delete a;
        UiTest::TearDown();
    }
    // Shows the form and gives `c` the focus, letting the loop settle after each.
    void ShowAndFocus(TWinControl* c)
    {
        form->Show();
        a->Settle();
        c->SetFocus();
        a->Settle();
    }

private:
    int formWidth_, formHeight_;
};
