#pragma once
// Forms. A top-level form is a backend window with a retained 32-bit surface of its
// client area; the paint pass (run before the loop waits, or at once by Update) paints
// its invalid areas and presents them. A form given a parent (ManualDock, SetParent)
// becomes a child control of that parent and keeps its components and events; taken
// out again it gets a window of its own. This header also brings in the rest of the
// form machinery (application, screen, timer, caret, clipboard, painting), which
// users of forms always need together.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Application.h"
#include "platform/ui/Caret.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FocusHost.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Timer.h"

enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter,
};
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TModalResult = int;
enum : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };
enum : uint32_t {
    MB_OK = 0,
    MB_OKCANCEL = 1,
    MB_ABORTRETRYIGNORE = 2,
    MB_YESNOCANCEL = 3,
    MB_YESNO = 4,
    MB_RETRYCANCEL = 5,
    MB_ICONHAND = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
    MB_SYSTEMMODAL = 0x1000,
    MB_TOPMOST = 0x40000,
};

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;

// A form: a top-level window, or a docked child, holding controls.
class TCustomForm : public TCustomControl, public IFocusHost, private IWindowEvents {
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle style);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState state);
    bool KeyPreview() const override { return keyPreview_; }
    void SetKeyPreview(bool value) { keyPreview_ = value; }

    TWinControl* ActiveControl() const { return activeControl_; }
    // The control that has the logical focus of this form (whether or not it is active).
    TWinControl* FocusedControl() const override { return focusedControl_; }
    void SetActiveControl(TWinControl* control);
    // Gives the focus to `control` (a descendant); raises EInvalidOperation "Cannot focus
    // a disabled or invisible window" when it cannot have it.
    void FocusControl(TWinControl* control) override;
    // Moves the focus without checks; false when a handler refused the change.
    bool SetFocusedControl(TWinControl* control);
    bool Active() const override { return active_; }

    void Show();
    void Close();
    bool CloseQuery();
    // Shows the form modally: other forms take no input until it closes; the loop keeps
    // running timers, sockets, posts and painting. Returns ModalResult.
    int ShowModal();
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    bool IsModal() const { return modal_; }
    // Frees the form once the loop is back from the current message.
    void Release();

    // The retained surface (client area) of a top-level form; nullptr while it has none.
    TBitmap* Surface() const { return surface_.get(); }
    BackendWindow* Window() const { return window_.get(); }

    // Runs the creation protocol a builder ends with: Loaded on every component, then OnCreate.
    void FinishCreate();

    void SetVisible(bool visible) override;
    bool Showing() const override;
    void SetBounds(int left, int top, int width, int height) override;
    TPoint ClientOrigin() const override;
    void ManualDock(
        TWinControl* host, TControl* dropControl = nullptr, TAlign align = alNone) override;
    void ManualFloat(const TRect& screenRect) override;
    void SetText(const std::string& text) override;
    void SetParent(TWinControl* parent) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnPaint;

protected:
    void CreateParams(TCreateParams& params) override;
    TRect NonClientInsets() const override;
    void Dispatch(TMessage& message) override;
    void Paint() override;
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& action);
    virtual void Activate();
    virtual void Deactivate();

private:
    friend struct Painter;
    friend struct UiInput;
    friend class TScreen;
    friend class TApplication;
    friend void ResetApplicationForTests();
    // IWindowEvents
    void BackendMouse(TMouseInputKind kind, TMouseButton button, TPoint client, TShiftState shift,
        int wheelDelta) override;
    void BackendMouseLeft() override;
    void BackendKey(bool down, uint16_t virtualKey, TShiftState shift, bool repeat) override;
    void BackendText(const std::string& utf8) override;
    void BackendComposition(const std::string& utf8, int cursor) override;
    void BackendCloseRequest() override;
    bool BackendCloseEndsProgram() override;
    void BackendMoved(TPoint clientOriginOnScreen) override;
    void BackendResized(int clientWidth, int clientHeight) override;
    void BackendActivated(bool active) override;
    void BackendStateChanged(TWindowState state) override;
    void BackendExposed() override;

    void ShowingChanged();
    void EnsureWindow();
    void DropWindow();
    void PlaceOnFirstShow();
    TWindowFlags Flags() const;
    TRect ClientRectOnScreen() const;
    void SetActive(bool active);

    TBorderStyle borderStyle_ = bsSizeable;
    TFormStyle formStyle_ = fsNormal;
    TPosition position_ = poDesigned;
    TWindowState windowState_ = wsNormal;
    TRect restoreBounds_{};
    bool keyPreview_ = false;
    TWinControl* activeControl_ = nullptr;
    TWinControl* focusedControl_ = nullptr;
    bool active_ = false;
    bool modal_ = false;
    bool placed_ = false;
    bool showingNow_ = false;
    bool releasing_ = false;
    TModalResult modalResult_ = mrNone;
    std::shared_ptr<bool> alive_ =
        std::make_shared<bool>(true);  // false once destroyed (modal loops check it)
    std::unique_ptr<BackendWindow> window_;
    std::unique_ptr<TBitmap> surface_;
    std::vector<TRect> invalid_;  // client rectangles to paint
    std::vector<TRect> dirty_;    // client rectangles to present
    bool composing_ = false;
};

// The form class programs derive their windows from.
class TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
};

// Called when a modal loop starts (after its form is shown), inside that loop's first
// pass; automation uses it to act on dialogs.
void SetModalStartHook(std::function<void(TCustomForm*)> hook);
