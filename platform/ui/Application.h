#pragma once
// The application object: the main form, the loop's entry points, exceptions reported
// from callbacks, and message boxes.

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Component.h"
#include "platform/ui/Messages.h"

class TCustomForm;
class TScreen;

using TMessageEvent = std::function<void(TMsg& msg, bool& handled)>;
using TExceptionEvent = std::function<void(TObject* sender, const std::exception& e)>;
// Answers a message box: returns the button id (IDOK, IDYES, ...).
using TMessageBoxHandler =
    std::function<int(const std::string& text, const std::string& caption, uint32_t flags)>;

// The application: main form, loop entry points, exceptions and message boxes.
class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* owner);
    ~TApplication() override;

    void Initialize();
    // Creates a form owned by the application; the first one becomes MainForm.
    template <class T> void CreateForm(T*& reference)
    {
        reference = new T(this);
        if (!mainForm_) mainForm_ = reference;
    }
    void Run();           // shows the main form and runs the loop until Terminate
    void ShowMainForm();  // what Run does before looping (for in-process tests)
    void Terminate();
    bool Terminated() const;
    // A polite request to end (SIGTERM, SIGINT, the window system's quit event) closes the
    // main form as its close button does, also while modal loops run: they end with it.
    // `beforeClose` runs first (the client's last snapshots).
    void EndOnStopRequests(std::function<void()> beforeClose = {});
    void ProcessMessages();
    // One pass of the loop, waiting for something to happen.
    void HandleMessage();
    void HandleException(TObject* sender);
    int MessageBox(const std::string& text, const std::string& caption, uint32_t flags);
    void SetMessageBoxHandler(TMessageBoxHandler handler)
    {
        messageBoxHandler_ = std::move(handler);
    }
    void Minimize();
    void Restore();

    TCustomForm* MainForm() const { return mainForm_; }
    void SetMainForm(TCustomForm* form) { mainForm_ = form; }
    std::string ExeName() const;
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }
    bool ShowMainFormOnRun() const { return showMainForm_; }
    void SetShowMainFormOnRun(bool v) { showMainForm_ = v; }
    // Exceptions reported through HandleException, in order (tests read them).
    const std::vector<std::string>& ReportedErrors() const { return errors_; }

    TMessageEvent OnMessage;
    TExceptionEvent OnException;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TCustomForm* mainForm_ = nullptr;
    std::string title_;
    bool showMainForm_ = true;
    TMessageBoxHandler messageBoxHandler_;
    std::vector<std::string> errors_;
};

// The one application and screen, alive from first use to ResetApplicationForTests.
TApplication* Application();
TScreen* Screen();
// Frees every form and component of the application, clears the loop, handles, caret
// and capture, and starts a fresh application (test fixtures).
void ResetApplicationForTests();
