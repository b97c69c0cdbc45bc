#pragma once
// Forms, the screen, the application object and the timer component. A top-level form
// is a backend window with a retained 32-bit surface of its client area; the paint
// pass (run before the loop waits, or at once by Update) paints its invalid areas and
// presents them. A form given a parent (ManualDock, SetParent) becomes a child control
// of that parent and keeps its components and events; taken out again it gets a
// window of its own.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Controls.h"
#include "platform/ui/UiInternal.h"

void ResetApplicationForTests();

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

class TCustomForm : public TCustomControl, private IWindowEvents {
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
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool value) { keyPreview_ = value; }

    TWinControl* ActiveControl() const { return activeControl_; }
    // The control that has the logical focus of this form (whether or not it is active).
    TWinControl* FocusedControl() const { return focusedControl_; }
    void SetActiveControl(TWinControl* control);
    // Gives the focus to `control` (a descendant); raises EInvalidOperation "Cannot focus
    // a disabled or invisible window" when it cannot have it.
    void FocusControl(TWinControl* control);
    // Moves the focus without checks; false when a handler refused the change.
    bool SetFocusedControl(TWinControl* control);
    bool Active() const { return active_; }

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
    friend void ui_detail::ControlLeavingTree(TControl*);
    friend void ui_detail::Invalidate(TControl*, const TRect&);
    friend void ui_detail::MarkPresent(TCustomForm*, const TRect&);
    friend void ResetApplicationForTests();
    // IWindowEvents
    void BackendMouse(TMouseInputKind kind, TMouseButton button, TPoint client, TShiftState shift,
        int wheelDelta) override;
    void BackendMouseLeft() override;
    void BackendKey(bool down, uint16_t virtualKey, TShiftState shift, bool repeat) override;
    void BackendText(const std::string& utf8) override;
    void BackendComposition(const std::string& utf8, int cursor) override;
    void BackendCloseRequest() override;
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

class TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
};

class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* owner) : TComponent(owner) { }
    int Width() const { return CurrentBackend().ScreenSize().cx; }
    int Height() const { return CurrentBackend().ScreenSize().cy; }
    TRect WorkAreaRect() const { return CurrentBackend().WorkArea(); }
    int FormCount() const { return static_cast<int>(forms_.size()); }
    TCustomForm* Forms(int index) const;  // in creation order
    TCustomForm* ActiveForm() const { return activeForm_; }
    TWinControl* ActiveControl() const;
    // A cursor that overrides every control's while not crDefault (an hourglass).
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    // Cursors loaded from resources by name ("SMURIGHTARROW"): the id to use as a
    // control's Cursor, and the name a backend draws for it (empty for built-in ones).
    TCursor RegisterCursor(const std::string& resourceName);
    std::string CursorResource(TCursor cursor) const;
    // The control under the pointer, as the last input reported it.
    TControl* ControlUnderMouse() const { return mouseControl_; }
    TPoint CursorPos() const { return CurrentBackend().CursorPos(); }

private:
    friend class TCustomForm;
    friend struct UiInput;
    friend struct Painter;
    friend class TApplication;
    friend void ui_detail::ControlLeavingTree(TControl*);
    friend void ResetApplicationForTests();
    std::vector<TCustomForm*> forms_;
    // Forms in the order they were last activated, the most recent first: a form that
    // goes away gives the keyboard back to the one that had it before.
    std::vector<TCustomForm*> activations_;
    TCustomForm* activeForm_ = nullptr;
    TControl* mouseControl_ = nullptr;
    TCursor cursor_ = crDefault;
    std::vector<std::string> cursorResources_;
};

using TMessageEvent = std::function<void(TMsg& msg, bool& handled)>;
using TExceptionEvent = std::function<void(TObject* sender, const std::exception& e)>;
// Answers a message box: returns the button id (IDOK, IDYES, ...).
using TMessageBoxHandler =
    std::function<int(const std::string& text, const std::string& caption, uint32_t flags)>;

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

// The timer component: OnTimer every Interval ms while Enabled, as a window timer.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    uint32_t Interval() const { return interval_; }
    void SetInterval(uint32_t value);
    void SetOnTimer(TNotifyEvent handler);
    const TNotifyEvent& OnTimer() const { return onTimer_; }

protected:
    virtual void Timer();

private:
    void UpdateTimer();
    bool enabled_ = true;
    uint32_t interval_ = 1000;
    TNotifyEvent onTimer_;
    HWND window_ = 0;
};

// Called when a modal loop starts (after its form is shown), inside that loop's first
// pass; automation uses it to act on dialogs.
void SetModalStartHook(std::function<void(TCustomForm*)> hook);

// The caret, drawn by the platform by inverting its rectangle, blinking.
bool CreateCaret(HWND wnd, int width, int height);
bool DestroyCaret();
bool ShowCaret(HWND wnd);
bool HideCaret(HWND wnd);
bool SetCaretPos(int x, int y);
bool GetCaretPos(TPoint& p);
constexpr uint32_t kCaretBlinkMs = 530;
// Where an input method shows its composition (client coordinates of wnd) and in
// which font; without a window it shows at the caret of the focused control. The
// platform draws the text being composed there, over the form.
void SetCompositionWindow(HWND wnd, TPoint p);
void SetCompositionFont(HWND wnd, const TFont& font);
// The text being composed (UTF-16), empty when none.
std::u16string ImeCompositionString();

// Painting a windowed control: in its WM_PAINT without a context, BeginPaint gives the
// paint pass's context (clipped to what needs painting, origin at the client area).
// Outside a paint pass it gives a context that draws nothing and an empty rcPaint.
struct PAINTSTRUCT {
    HDC hdc = nullptr;
    bool fErase = false;
    TRect rcPaint{};
};
HDC BeginPaint(HWND wnd, PAINTSTRUCT& ps);
bool EndPaint(HWND wnd, const PAINTSTRUCT& ps);
// A context on a control's client area in its form's retained surface (drawing outside
// painting, shown by the next present); 0 gives a screen context for measuring only.
HDC GetDC(HWND wnd);
int ReleaseDC(HWND wnd, HDC dc);
// Scrolls a control's client area (or `scroll` within it): here the area is repainted.
bool ScrollWindow(HWND wnd, int dx, int dy, const TRect* scroll, const TRect* clip);
bool InvalidateRect(HWND wnd, const TRect* rect, bool erase);
bool UpdateWindow(HWND wnd);

// Mouse capture by control (windowed or graphic).
TControl* GetCaptureControl();
void SetCaptureControl(TControl* control);

// The clipboard: text through the backend; other formats (registered by name) are
// kept in process and stay valid while the text we put there is still the system's.
enum : uint32_t { CF_TEXT = 1, CF_UNICODETEXT = 13 };
class TClipboard {
public:
    std::string AsText() const;
    void SetAsText(const std::string& utf8);
    bool HasFormat(uint32_t format) const;
    void SetBuffer(uint32_t format, const std::string& bytes);
    std::string GetBuffer(uint32_t format) const;
    void Clear();
};
TClipboard* Clipboard();
uint32_t RegisterClipboardFormat(const std::string& name);
