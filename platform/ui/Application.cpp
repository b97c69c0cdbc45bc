// The one application object and screen of the program: the loop's exception handler,
// the main form, message boxes, and the reset that gives each test a fresh start.

#include "platform/ui/Application.h"

#include <unistd.h>

#include <cstdio>

#include "platform/loop/EventLoop.h"
#include "platform/loop/StopRequest.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MessageDialog.h"
#include "platform/ui/UiInternal.h"

namespace {

struct AppState {
    TApplication* app = nullptr;
    TScreen* screen = nullptr;
};

// A function-local static, so the state exists on first call whatever order other statics are set
// up in.
AppState& A()
{
    static AppState s;
    return s;
}

}  // namespace

namespace ui_detail {
TApplication* ExistingApplication() { return A().app; }
TScreen* ExistingScreen() { return A().screen; }
}  // namespace ui_detail

TApplication::TApplication(TComponent* owner) : TComponent(owner)
{
    // Each posted message goes to OnMessage first. With no handler it returns false so the message
    // takes its normal path. The hook is copied before the call, so a handler that reassigns
    // OnMessage does not destroy the function object that is running.
    SetPostedMessageHook([this](TMsg& msg) {
        if (!OnMessage) return false;
        bool handled = false;
        auto hook = OnMessage;
        hook(msg, handled);
        return handled;
    });
    EventLoop::Main().SetExceptionHandler([this] { HandleException(this); });
}

TApplication::~TApplication()
{
    // Both loop hooks capture `this`, so they are cleared before the owned forms are freed and
    // before the object is gone. That way neither hook can reach a half-destroyed application.
    Destroying();
    SetPostedMessageHook(nullptr);
    EventLoop::Main().SetExceptionHandler(nullptr);
    DestroyComponents();
}

void TApplication::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Clearing the pointer when the main form is freed is what lets Run's loop notice and return.
    if (operation == opRemove && component == mainForm_) mainForm_ = nullptr;
}

void TApplication::Initialize() { ui_detail::EnsurePaintPass(); }

void TApplication::ShowMainForm()
{
    if (!mainForm_ || !showMainForm_) return;
    // A main form saved as minimized minimizes the application before it is shown.
    if (mainForm_->WindowState() == wsMinimized) Minimize();
    mainForm_->SetVisible(true);
}

void TApplication::Run()
{
    ShowMainForm();
    EventLoop& loop = EventLoop::Main();
    while (!loop.Terminated()) {
        loop.RunOnce(-1);
        // Freeing the main form ends Run even without Terminate, because Notification has nulled
        // mainForm_.
        if (!mainForm_) break;
    }
}

void TApplication::Terminate() { EventLoop::Main().Quit(); }

bool TApplication::Terminated() const { return EventLoop::Main().Terminated(); }

void TApplication::EndOnStopRequests(std::function<void()> beforeClose)
{
    // Closing the main form, rather than terminating, lets the form's own close path run.
    // Terminate is only the fallback when there is no main form.
    SetStopRequestHandler([this, beforeClose = std::move(beforeClose)] {
        if (beforeClose) beforeClose();
        if (mainForm_)
            mainForm_->Close();
        else
            Terminate();
    });
    WatchStopSignals();
}

void TApplication::ProcessMessages() { EventLoop::Main().ProcessPending(); }

void TApplication::HandleMessage() { EventLoop::Main().RunOnce(-1); }

void TApplication::HandleException(TObject* sender)
{
    // This is meant to be called while an exception is being handled. Outside a catch there is
    // nothing to report and it returns.
    std::exception_ptr e = std::current_exception();
    if (!e) return;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        // The message is recorded before OnException runs, so ReportedErrors keeps it whatever the
        // handler does.
        errors_.push_back(ex.what());
        if (OnException) {
            OnException(sender, ex);
        } else {
            std::fprintf(stderr, "%s: %s\n", ex.what()[0] ? "Exception" : "Exception", ex.what());
        }
    } catch (...) {
        errors_.push_back("unknown exception");
        std::fprintf(stderr, "Exception: unknown\n");
    }
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, uint32_t flags)
{
    // An installed handler replaces the dialog entirely. Otherwise an empty caption falls back to
    // the application title.
    if (messageBoxHandler_) return messageBoxHandler_(text, caption, flags);
    return ShowMessageDialog(text, caption.empty() ? title_ : caption, flags);
}

void TApplication::Minimize()
{
    if (mainForm_) mainForm_->SetWindowState(wsMinimized);
}

void TApplication::Restore()
{
    if (mainForm_ && mainForm_->WindowState() == wsMinimized) mainForm_->SetWindowState(wsNormal);
}

std::string TApplication::ExeName() const
{
    char buf[4096];
    // readlink does not NUL-terminate, so the string is built from the returned length. One byte
    // of the buffer is held back, and a failure or empty result gives an empty name.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<size_t>(n));
}

TApplication* Application()
{
    if (!A().app) {
        // The screen and the application are always created together, the screen first.
        A().screen = new TScreen(nullptr);
        A().app = new TApplication(nullptr);
    }
    return A().app;
}

TScreen* Screen()
{
    Application();
    return A().screen;
}

void ResetApplicationForTests()
{
    // Caret, input and modal state are reset before any form is freed. The application goes next,
    // then the leftover forms, then clipboard, painting, handles and the loop. Finally the current
    // backend is made the loop's event source again.
    auto& s = A();
    ui_detail::ResetCaretForTests();
    ui_detail::ResetInputForTests();
    ui_detail::ResetModalForTests();
    // Deleting the application frees the forms it owns. Only forms with no owner are left in the
    // screen's list for the sweep below.
    if (s.app) {
        TApplication* app = s.app;
        delete app;
        s.app = nullptr;
    }
    if (s.screen) {
        // Forms that nobody owned.
        while (!s.screen->forms_.empty()) delete s.screen->forms_.back();
        delete s.screen;
        s.screen = nullptr;
    }
    ui_detail::ResetClipboardForTests();
    ui_detail::ResetPaintingForTests();
    ResetWindowHandlesForTests();
    EventLoop::Main().ResetForTests();
    EventLoop::Main().SetEventSource(&CurrentBackend());
}
