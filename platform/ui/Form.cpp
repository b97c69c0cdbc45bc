// The form: a top-level window with a retained surface of its client area, or a child
// control once docked; showing, activation, focus among its controls, closing and the
// modal loop.

#include <algorithm>

#include "platform/loop/EventLoop.h"
#include "platform/loop/StopRequest.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UiInternal.h"

namespace {

// stack holds the forms in ShowModal, innermost last. hook is posted to run once each modal loop
// starts.
struct ModalState {
    std::vector<TCustomForm*> stack;
    std::function<void(TCustomForm*)> hook;
};

ModalState& Modal()
{
    static ModalState s;
    return s;
}

}  // namespace

namespace ui_detail {

TCustomForm* TopModalForm() { return Modal().stack.empty() ? nullptr : Modal().stack.back(); }

// A form is blocked while a modal form runs, unless it is that form or contained in it; a form
// docked inside the modal form stays usable.
bool BlockedByModal(TCustomForm* form)
{
    TCustomForm* top = TopModalForm();
    return top && form != top && !top->ContainsControl(form);
}

// Clears both the stack and the hook.
void ResetModalForTests() { Modal() = ModalState{}; }

}  // namespace ui_detail

void SetModalStartHook(std::function<void(TCustomForm*)> hook) { Modal().hook = std::move(hook); }

TCustomForm* GetParentForm(const TControl* control)
{
    TControl* top = GetTopLevel(control);
    return dynamic_cast<TCustomForm*>(top);
}

TCustomForm::TCustomForm(TComponent* owner) : TCustomControl(owner)
{
    // Forms start hidden. Registering in forms_ lets ShowingChanged find a form to activate when
    // another hides; the destructor removes the form again.
    SetVisible(false);
    SetColor(clBtnFace);
    controlStyle_ =
        csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    SetBounds(0, 0, 320, 240);
    if (auto* screen = Screen()) screen->forms_.push_back(this);
    ui_detail::EnsurePaintPass();
}

TCustomForm::~TCustomForm()
{
    // alive_ goes false first, so a ShowModal loop still running for this form sees it destroyed
    // and returns without touching it.
    Destroying();
    *alive_ = false;
    // An exception from OnDestroy goes to the application's handler and never escapes the
    // destructor.
    if (OnDestroy) {
        try {
            OnDestroy(this);
        } catch (...) {
            Application()->HandleException(this);
        }
    }
    // Removes every pointer to this form: from the modal stack, the screen's lists, the active
    // form and the main form.
    auto& stack = Modal().stack;
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    if (auto* screen = ui_detail::ExistingScreen()) {
        auto& f = screen->forms_;
        f.erase(std::remove(f.begin(), f.end(), this), f.end());
        auto& a = screen->activations_;
        a.erase(std::remove(a.begin(), a.end(), this), a.end());
        if (screen->activeForm_ == this) screen->activeForm_ = nullptr;
    }
    if (TApplication* app = ui_detail::ExistingApplication(); app && app->MainForm() == this)
        app->SetMainForm(nullptr);
    ui_detail::ControlLeavingTree(this);
    // Children first while the form's parts are still whole.
    while (ControlCount() > 0) {
        // Children are removed before deletion, last first, so the control list stays valid on
        // each step.
        TControl* c = Controls(ControlCount() - 1);
        RemoveControl(c);
        delete c;
    }
    DropWindow();
}

void TCustomForm::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    if (!Parent()) {
        // For a top-level form, the base class's style is replaced, not added to; the border style
        // then picks the frame and caption bits.
        params.Style = WS_CLIPCHILDREN;
        switch (borderStyle_) {
        case bsNone:
            params.Style |= WS_POPUP;
            break;
        case bsSingle:
            params.Style |= WS_CAPTION | WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
            break;
        case bsSizeable:
            params.Style |=
                WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
            break;
        case bsDialog:
            params.Style |= WS_POPUP | WS_CAPTION | WS_SYSMENU;
            params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
            break;
        case bsToolWindow:
            params.Style |= WS_CAPTION | WS_BORDER | WS_SYSMENU;
            params.ExStyle |= WS_EX_TOOLWINDOW;
            break;
        case bsSizeToolWin:
            params.Style |= WS_CAPTION | WS_THICKFRAME | WS_SYSMENU;
            params.ExStyle |= WS_EX_TOOLWINDOW;
            break;
        }
        if (formStyle_ == fsStayOnTop) params.ExStyle |= WS_EX_TOPMOST;
    }
}

TRect TCustomForm::NonClientInsets() const
{
    // A docked form has the plain control insets.
    if (Parent()) return TCustomControl::NonClientInsets();
    uint32_t st = WindowStyle(), ex = WindowExStyle();
    int frame = 0;
    // The frame width depends on the style: 4 for a sizeable frame, 3 for a dialog frame, 1 for a
    // thin border. A caption height is added only when all caption bits are set, so bsSizeable
    // gives {4, 4 + kCaptionHeight, 4, 4}.
    if (st & WS_THICKFRAME)
        frame = 4;
    else if ((st & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME))
        frame = 3;
    else if (st & WS_BORDER)
        frame = 1;
    int caption = (st & WS_CAPTION) == WS_CAPTION
        ? ((ex & WS_EX_TOOLWINDOW) ? kToolCaptionHeight : kCaptionHeight)
        : 0;
    return TRect{frame, frame + caption, frame, frame};
}

TWindowFlags TCustomForm::Flags() const
{
    TWindowFlags f;
    f.borderless = (WindowStyle() & WS_CAPTION) != WS_CAPTION;
    f.stayOnTop = WindowExStyle() & WS_EX_TOPMOST;
    f.toolWindow = WindowExStyle() & WS_EX_TOOLWINDOW;
    return f;
}

TPoint TCustomForm::ClientOrigin() const
{
    TRect in = NonClientInsets();
    if (Parent()) {
        // A docked form's client origin is relative to its parent's client origin.
        TPoint p = Parent()->ClientOrigin();
        return TPoint{p.X + Left() + in.Left, p.Y + Top() + in.Top};
    }
    return TPoint{Left() + in.Left, Top() + in.Top};
}

TRect TCustomForm::ClientRectOnScreen() const
{
    TPoint o = ClientOrigin();
    return Bounds(o.X, o.Y, ClientWidth(), ClientHeight());
}

void TCustomForm::SetBorderStyle(TBorderStyle style)
{
    if (style == borderStyle_) return;
    borderStyle_ = style;
    // The insets change with the style, so the backend window gets new flags and new client
    // bounds.
    RecreateWnd();
    if (window_) window_->SetFlags(Flags()), window_->SetBounds(ClientRectOnScreen());
}

void TCustomForm::SetFormStyle(TFormStyle style)
{
    if (style == formStyle_) return;
    formStyle_ = style;
    RecreateWnd();
    if (window_) window_->SetFlags(Flags());
}

void TCustomForm::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case CM_DIALOGKEY: {
        uint16_t key = static_cast<uint16_t>(m.WParam);
        TShiftState shift = KeyDataToShiftState(m.LParam);
        // Tab without Alt or Ctrl moves to the next tab stop, or backwards with Shift. Result 1
        // marks the key as handled.
        if (key == VK_TAB && !(shift & (ssAlt | ssCtrl))) {
            SelectNext(focusedControl_, !(shift & ssShift), true);
            m.Result = 1;
            return;
        }
        // Arrow keys move among the focused control's siblings in its parent; Right and Down go
        // forward. Otherwise the key goes on to the base class.
        if ((key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN) &&
            focusedControl_ && focusedControl_->Parent()) {
            bool fwd = key == VK_RIGHT || key == VK_DOWN;
            if (TWinControl* next =
                    focusedControl_->Parent()->FindNextControl(focusedControl_, fwd, false, true)) {
                next->SetFocus();
                m.Result = 1;
                return;
            }
        }
        TCustomControl::Dispatch(m);
        return;
    }
    case WM_CLOSE:
        // Goes through Close, so that CloseQuery and OnClose apply.
        Close();
        return;
    case CM_RELEASE:
        // Posted by Release, so the form is deleted only after the handler that asked for it has
        // returned; nothing may touch the form after this line.
        delete this;
        return;
    case CM_RECREATEWND:
        TCustomControl::Dispatch(m);
        if (window_) {
            window_->SetFlags(Flags());
            window_->SetBounds(ClientRectOnScreen());
        }
        return;
    default:
        TCustomControl::Dispatch(m);
    }
}

void TCustomForm::Paint() { FireEvent(OnPaint, this); }

void TCustomForm::SetText(const std::string& text)
{
    TCustomControl::SetText(text);
    if (window_) window_->SetTitle(text);
}

bool TCustomForm::Showing() const
{
    if (!Visible()) return false;
    if (Parent()) return Parent()->Showing();
    // A top-level form shows only once it has a backend window.
    return window_ != nullptr;
}

namespace {
// A surface the bitmap limits allow: at least 1 x 1, at most the largest bitmap.
TSize SurfaceSize(int w, int h)
{
    w = std::clamp(w, 1, kMaxBitmapSide);
    h = std::clamp(h, 1, kMaxBitmapSide);
    while (static_cast<int64_t>(w) * h > kMaxBitmapPixels) h /= 2;
    return TSize{w, h};
}
}  // namespace

void TCustomForm::EnsureWindow()
{
    // Only a top-level form without a window gets one. The whole client area is invalidated, so
    // the first paint pass fills the new surface.
    if (Parent() || window_) return;
    TSize size = SurfaceSize(ClientWidth(), ClientHeight());
    surface_ = std::make_unique<TBitmap>(size.cx, size.cy, pf32bit);
    window_ = CurrentBackend().CreateWindow(this, ClientRectOnScreen(), Flags(), Caption());
    invalid_.clear();
    ui_detail::AddRect(invalid_, TRect{0, 0, ClientWidth(), ClientHeight()});
    ui_detail::EnsurePaintPass();
}

void TCustomForm::DropWindow()
{
    window_.reset();
    surface_.reset();
    invalid_.clear();
    dirty_.clear();
}

void TCustomForm::PlaceOnFirstShow()
{
    // Placement happens once, on the first show, and never for a docked form.
    if (placed_) return;
    placed_ = true;
    if (Parent()) return;
    TRect work = CurrentBackend().WorkArea();
    switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
        // Centres the form in the work area: a 320x240 form in a 1920x1080 work area at 0,0 goes
        // to 800,420.
        SetBounds(work.Left + (work.Width() - Width()) / 2,
            work.Top + (work.Height() - Height()) / 2, Width(), Height());
        break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
        TCustomForm* ref = dynamic_cast<TCustomForm*>(Owner());
        // poMainFormCenter always uses the main form. poOwnerFormCenter also uses it when the
        // owner is not a form. A form is never centred on itself.
        if (position_ == poMainFormCenter || !ref) ref = Application()->MainForm();
        if (ref && ref != this)
            SetBounds(ref->Left() + (ref->Width() - Width()) / 2,
                ref->Top() + (ref->Height() - Height()) / 2, Width(), Height());
        break;
    }
    default:
        break;
    }
}

void TCustomForm::SetVisible(bool visible)
{
    if (visible == Visible()) return;
    TCustomControl::SetVisible(visible);
    // While loading, the show is deferred; FinishCreate calls ShowingChanged afterwards.
    if (!Loading()) ShowingChanged();
}

void TCustomForm::ShowingChanged()
{
    bool nowShowing = Visible();
    // showingNow_ makes the show and hide work happen once per change, however often this method
    // is called.
    if (nowShowing == showingNow_) return;
    showingNow_ = nowShowing;
    if (nowShowing) {
        PlaceOnFirstShow();
        if (!Parent()) {
            EnsureWindow();
            // A maximized state set before showing is applied here: the bounds are remembered for
            // the restore, and the form fills the work area.
            if (windowState_ == wsMaximized) {
                restoreBounds_ = BoundsRect();
                SetBoundsRect(CurrentBackend().WorkArea());
            }
            window_->SetState(windowState_);
            window_->SetVisible(true);
        }
        // When no control has been chosen yet, the first one in tab order becomes the active
        // control.
        if (!activeControl_) activeControl_ = FindNextControl(nullptr, true, true, false);
        DoShow();
        // showingNow_ is checked again because an OnShow handler may have hidden the form.
        if (!Parent() && windowState_ != wsMinimized && showingNow_) SetActive(true);
        Invalidate();
    } else {
        DoHide();
        if (active_) SetActive(false);
        if (window_) window_->SetVisible(false);
        TScreen* screen = ui_detail::ExistingScreen();
        // Only when hiding has left no form active. activations_ is ordered most recent first, so
        // the first usable entry is the form that was active last.
        if (screen && screen->activeForm_ == nullptr) {
            // Hand activation, and the keyboard with it, back to the form that had it
            // last; else to the most recent other visible top-level form.
            auto usable = [this](
                              TCustomForm* f) { return f != this && f->Showing() && !f->Parent(); };
            const auto& recent = screen->activations_;
            const auto& forms = screen->forms_;
            TCustomForm* next = nullptr;
            auto found = std::find_if(recent.begin(), recent.end(), usable);
            if (found != recent.end()) {
                next = *found;
            } else {
                auto last = std::find_if(forms.rbegin(), forms.rend(), usable);
                if (last != forms.rend()) next = *last;
            }
            if (next) {
                next->SetActive(true);
                if (next->window_) next->window_->Raise();
            }
        }
    }
}

void TCustomForm::DoShow() { FireEvent(OnShow, this); }

void TCustomForm::DoHide() { FireEvent(OnHide, this); }

void TCustomForm::Show()
{
    SetVisible(true);
    if (window_) window_->Raise();
}

void TCustomForm::SetActive(bool active)
{
    if (active == active_) return;
    TScreen* screen = ui_detail::ExistingScreen();
    if (active) {
        // One form is active at a time: the previous form is deactivated first.
        if (screen && screen->activeForm_ && screen->activeForm_ != this)
            screen->activeForm_->SetActive(false);
        active_ = true;
        if (screen) {
            screen->activeForm_ = this;
            auto& a = screen->activations_;
            // Moves this form to the front of activations_, so the list stays most recent first
            // with no duplicates.
            a.erase(std::remove(a.begin(), a.end(), this), a.end());
            a.insert(a.begin(), this);
        }
        Perform(CM_ACTIVATE);
        Activate();
        // A control that kept the focus while the form was inactive gets WM_SETFOCUS again.
        // Otherwise the remembered active control takes the focus, if it can.
        if (focusedControl_) {
            focusedControl_->Perform(WM_SETFOCUS);
        } else if (activeControl_ && activeControl_->CanFocus()) {
            SetFocusedControl(activeControl_);
        }
        CurrentBackend().StartTextInput(window_.get(), TRect{});
    } else {
        // focusedControl_ is kept, so activating the form again gives that control its focus back.
        active_ = false;
        if (screen && screen->activeForm_ == this) screen->activeForm_ = nullptr;
        if (focusedControl_) focusedControl_->Perform(WM_KILLFOCUS);
        Perform(CM_DEACTIVATE);
        Deactivate();
    }
}

void TCustomForm::Activate() { FireEvent(OnActivate, this); }

void TCustomForm::Deactivate() { FireEvent(OnDeactivate, this); }

void TCustomForm::SetActiveControl(TWinControl* control)
{
    if (control == activeControl_) return;
    // The control must belong to this form. Whether it can take the focus is not checked while
    // loading.
    if (control && (GetParentForm(control) != this || (!Loading() && !control->CanFocus())))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    activeControl_ = control;
    // The focus moves now only if the form is active; otherwise the control is only remembered.
    if (active_ && control) SetFocusedControl(control);
}

void TCustomForm::FocusControl(TWinControl* control)
{
    // Unlike SetActiveControl, this always requires CanFocus, and an inactive form drops its
    // focused control.
    if (control && (GetParentForm(control) != this || !control->CanFocus()))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    activeControl_ = control;
    if (active_)
        SetFocusedControl(control);
    else
        focusedControl_ = nullptr;
}

bool TCustomForm::SetFocusedControl(TWinControl* control)
{
    // Returns whether the focus ended on `control`. Handlers of the messages below may move the
    // focus again, which is why focusedControl_ is compared again further on.
    if (control == focusedControl_) return true;
    TWinControl* old = focusedControl_;
    focusedControl_ = control;
    activeControl_ = control;
    if (old && active_) old->Perform(WM_KILLFOCUS, control ? control->Handle() : 0);
    if (control && active_ && focusedControl_ == control)
        control->Perform(WM_SETFOCUS, old ? old->Handle() : 0);
    // Exit from the old chain up to the common ancestor, enter down the new one.
    std::vector<TWinControl*> newChain;
    for (TWinControl* c = control; c && c != this; c = c->Parent()) newChain.push_back(c);
    // CM_EXIT goes from the old control up to, but not including, the first ancestor it shares
    // with the new chain. It also stops at a control no longer in the form.
    for (TWinControl* c = old; c && c != this; c = c->Parent()) {
        if (std::find(newChain.begin(), newChain.end(), c) != newChain.end()) break;
        if (!ContainsControl(c)) break;
        c->Perform(CM_EXIT);
    }
    std::vector<TWinControl*> oldChain;
    for (TWinControl* c = old; c && c != this; c = c->Parent()) oldChain.push_back(c);
    // CM_ENTER goes from the outermost new ancestor down, skipping those already entered. It stops
    // if a handler has moved the focus elsewhere. Going from Edit1 in Panel1 to Edit2 in Panel2,
    // Edit1 and then Panel1 exit, and then Panel2 and Edit2 enter.
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it) {
        if (std::find(oldChain.begin(), oldChain.end(), *it) != oldChain.end()) continue;
        if (focusedControl_ != control) break;
        (*it)->Perform(CM_ENTER);
    }
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
    return focusedControl_ == control;
}

bool TCustomForm::CloseQuery()
{
    // Closing is allowed unless OnCloseQuery clears the flag.
    bool canClose = true;
    FireEvent(OnCloseQuery, this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& action) { FireEvent(OnClose, this, action); }

void TCustomForm::Close()
{
    if (modal_) {
        // The modal loop finishes the close (and asks OnClose) when it sees the result.
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    TApplication* app = ui_detail::ExistingApplication();
    // The main form defaults to caFree, any other form to caHide.
    if (app && app->MainForm() == this) action = caFree;
    DoClose(action);
    if (action == caNone) return;
    // The application is looked up again after OnClose has run.
    app = ui_detail::ExistingApplication();
    if (app && app->MainForm() == this) {
        // Closing the main form ends the program. caFree or caHide only hides it here; it is not
        // released.
        app->Terminate();
        if (action == caFree || action == caHide) Hide();
        return;
    }
    switch (action) {
    case caHide:
        Hide();
        break;
    case caMinimize:
        SetWindowState(wsMinimized);
        break;
    case caFree:
        // Deletion is deferred to the posted CM_RELEASE.
        Release();
        break;
    default:
        break;
    }
}

int TCustomForm::ShowModal()
{
    // Only a hidden form that is not already modal can run a modal loop.
    if (Visible() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
    modal_ = true;
    modalResult_ = mrNone;
    Modal().stack.push_back(this);
    TScreen* screen = ui_detail::ExistingScreen();
    // The active form is remembered, to be activated again when the modal loop ends.
    TCustomForm* previous = screen ? screen->activeForm_ : nullptr;
    if (GetCaptureControl()) SetCaptureControl(nullptr);
    // A handler may free the form while its modal loop runs: everything after the loop
    // checks that it is still alive.
    std::shared_ptr<bool> alive = alive_;
    // On every return, takes the form off the modal stack and clears modal_. This is skipped if
    // the form was destroyed, because its destructor has already done the same.
    struct Cleanup {
        TCustomForm* self;
        std::shared_ptr<bool> alive;
        ~Cleanup()
        {
            if (!*alive) return;
            auto& stack = Modal().stack;
            stack.erase(std::remove(stack.begin(), stack.end(), self), stack.end());
            self->modal_ = false;
        }
    } cleanup{this, alive};
    Show();
    if (Modal().hook) {
        auto hook = Modal().hook;
        // The hook is posted, so it runs inside the loop below, and only if the form is still
        // alive.
        EventLoop::Main().Post([hook, this, alive] {
            if (*alive) hook(this);
        });
    }
    EventLoop& loop = EventLoop::Main();
    for (;;) {
        // Runs events until the form is freed, a result is set, or the form is hidden.
        loop.RunUntil(
            [this, alive] { return !*alive || modalResult_ != mrNone || !Visible(); }, -1);
        if (!*alive) return mrCancel;
        // If the loop returned for another reason, such as the loop being terminated, the form
        // being hidden or the loop returning with no result, the result is mrCancel unless one was
        // already set.
        if (loop.Terminated() || !Visible() || modalResult_ == mrNone) {
            // Ended from outside, hidden, or nothing can happen any more (virtual time).
            if (modalResult_ == mrNone) modalResult_ = mrCancel;
            break;
        }
        // A veto from CloseQuery, or caNone from OnClose, clears the result and keeps the modal
        // loop running.
        if (!CloseQuery()) {
            modalResult_ = mrNone;
            continue;
        }
        if (!*alive) return mrCancel;
        TCloseAction action = caHide;
        DoClose(action);
        if (!*alive) return mrCancel;
        if (action == caNone) {
            modalResult_ = mrNone;
            continue;
        }
        // Release only posts a message, so the form still exists for the Hide and the return
        // below.
        if (action == caFree) Release();
        break;
    }
    int result = modalResult_;
    Hide();
    screen = ui_detail::ExistingScreen();
    // The previous form is activated again only if it is still listed in forms_ and is visible.
    if (previous && previous != this && previous->Visible() && screen &&
        std::find(screen->forms_.begin(), screen->forms_.end(), previous) != screen->forms_.end())
        previous->SetActive(true);
    return result;
}

void TCustomForm::Release()
{
    // releasing_ keeps a second call from posting another CM_RELEASE, which would delete the form
    // twice.
    if (releasing_) return;
    releasing_ = true;
    PostMessage(Handle(), CM_RELEASE, 0, 0);
}

void TCustomForm::FinishCreate()
{
    BeginLoading();
    EndLoading();
    Realign();
    FireEvent(OnCreate, this);
    // A form defined visible is shown once created, as a loaded form is.
    if (Visible() && !showingNow_) ShowingChanged();
}

void TCustomForm::SetBounds(int left, int top, int width, int height)
{
    TCustomControl::SetBounds(left, top, width, height);
    if (window_) {
        TSize size = SurfaceSize(ClientWidth(), ClientHeight());
        int cw = size.cx, ch = size.cy;
        // The surface is resized only when its clamped size changes. The whole surface is then
        // invalidated, because resizing leaves nothing to keep.
        if (surface_->Width() != cw || surface_->Height() != ch) {
            surface_->SetSize(cw, ch);
            invalid_.clear();
            ui_detail::AddRect(invalid_, TRect{0, 0, cw, ch});
        }
        window_->SetBounds(ClientRectOnScreen());
    }
}

void TCustomForm::SetWindowState(TWindowState state)
{
    if (state == windowState_) return;
    TWindowState old = windowState_;
    windowState_ = state;
    // Without a window, the state is only stored; ShowingChanged applies a maximized state when
    // the form is shown.
    if (!window_) return;
    if (state == wsMaximized) {
        restoreBounds_ = BoundsRect();
        SetBoundsRect(CurrentBackend().WorkArea());
    } else if (old == wsMaximized && state == wsNormal && !restoreBounds_.IsEmpty()) {
        SetBoundsRect(restoreBounds_);
    }
    window_->SetState(state);
    if (state == wsMinimized && active_) SetActive(false);
}

void TCustomForm::SetParent(TWinControl* parent)
{
    if (parent == Parent()) return;
    bool wasActive = active_;
    // On docking, the form deactivates, and its window and surface are dropped, since it is now
    // drawn as a child. If it was active, its new host form becomes active instead.
    if (parent) {
        if (active_) SetActive(false);
        TCustomControl::SetParent(parent);
        DropWindow();
        RecreateWnd();
        if (wasActive) {
            if (TCustomForm* host = GetParentForm(this); host && !host->Active())
                host->SetActive(true);
        }
    } else {
        TCustomControl::SetParent(nullptr);
        RecreateWnd();
        // On undocking, a visible form gets its own window again.
        if (Visible()) {
            EnsureWindow();
            window_->SetVisible(true);
        }
    }
    Invalidate();
}

void TCustomForm::ManualDock(TWinControl* host, TControl* dropControl, TAlign align)
{
    TCustomControl::ManualDock(host, dropControl, align);
}

void TCustomForm::ManualFloat(const TRect& screenRect) { TCustomControl::ManualFloat(screenRect); }

// -- window events --

void TCustomForm::BackendCloseRequest()
{
    // The main window's close asks the program to end and is never lost: above a modal
    // form it goes the way of a stop signal, which closes the main form and so ends the
    // modal loops. Another form below a modal one takes no close, as a disabled window.
    if (ui_detail::BlockedByModal(this)) {
        // A blocked form ignores the close request. If it is the main form, the request becomes a
        // stop request instead.
        if (BackendCloseEndsProgram()) RequestStop();
        return;
    }
    Close();
}

bool TCustomForm::BackendCloseEndsProgram()
{
    TApplication* app = ui_detail::ExistingApplication();
    return app && app->MainForm() == this;
}

void TCustomForm::BackendMoved(TPoint origin)
{
    // Moves the form by the difference between the reported and the current client origin: a
    // report of (110,80) against (100,80) adds 10 to Left. The base class's SetBounds is used, so
    // no bounds are sent back to the backend window.
    TPoint now = ClientOrigin();
    if (now == origin) return;
    TCustomControl::SetBounds(
        Left() + origin.X - now.X, Top() + origin.Y - now.Y, Width(), Height());
}

void TCustomForm::BackendResized(int cw, int ch)
{
    if (cw == ClientWidth() && ch == ClientHeight()) return;
    // Turns the new client size into an outer size: Width 336 with ClientWidth 320 and a reported
    // cw of 400 gives a Width of 416.
    SetBounds(Left(), Top(), Width() - ClientWidth() + cw, Height() - ClientHeight() + ch);
}

void TCustomForm::BackendActivated(bool active)
{
    // Activating a blocked form activates the innermost modal form instead.
    if (active && ui_detail::BlockedByModal(this)) {
        if (!Modal().stack.empty()) Modal().stack.back()->SetActive(true);
        return;
    }
    SetActive(active);
}

void TCustomForm::BackendStateChanged(TWindowState state)
{
    // The state is only stored, with no bounds change and no call back to the backend window.
    windowState_ = state;
    if (state == wsMinimized && active_) SetActive(false);
}

void TCustomForm::BackendExposed()
{
    // Marks the whole surface in dirty_, not in invalid_ as EnsureWindow and SetBounds do, and
    // asks for a paint pass.
    if (surface_) ui_detail::AddRect(dirty_, TRect{0, 0, surface_->Width(), surface_->Height()});
    ui_detail::EnsurePaintPass();
}
