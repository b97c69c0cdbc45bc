// Input routing: pointer and keys from the backend to the control under the pointer,
// the capture or the focused control, with hover, double clicks, moving and sizing by
// the frame, scroll-bar tracking, dialog keys and what TranslateMessage adds.

#include <algorithm>
#include <cstdlib>

#include "platform/core/TextCodec.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScrollBars.h"
#include "platform/ui/UiInternal.h"

namespace {

// The frame drag in progress; a null target means none. Each pointer move recomputes the bounds
// from these starting values and the total offset, so rounding never accumulates.
struct SizeMoveState {
    TWinControl* target = nullptr;
    int hit = HTNOWHERE;
    TPoint startScreen{};
    TRect startBounds{};
};

// The last press, kept to pair it with the next one; valid is cleared after a double click so a
// third press starts a new pair.
struct ClickState {
    uint64_t time = 0;
    TPoint screen{};
    TMouseButton button = mbLeft;
    TControl* control = nullptr;
    bool valid = false;
};

// State shared by every form: the control holding capture, the drag and the last press.
// ControlLeaving clears any entry that points into a subtree leaving the tree.
struct InputState {
    TControl* capture = nullptr;
    SizeMoveState sizeMove;
    ClickState lastClick;
};

// Created on first use; ResetInputForTests overwrites it with a fresh value.
InputState& In()
{
    static InputState s;
    return s;
}

// Edges map to one-axis cursors and corners and the grow box to diagonal ones; every other part,
// the caption included, gives crDefault so UpdateCursor falls back to the controls' own cursors.
TCursor CursorForHit(int hit)
{
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
        return crSizeWE;
    case HTTOP:
    case HTBOTTOM:
        return crSizeNS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
    case HTGROWBOX:
        return crSizeNWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return crSizeNESW;
    default:
        return crDefault;
    }
}

// Counts the caption, the grow box and every code from HTLEFT to HTBOTTOMRIGHT inclusive as a part
// that starts a move or size drag.
bool IsSizeMoveHit(int hit)
{
    return hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) || hit == HTGROWBOX;
}

}  // namespace

struct UiInput {
    // The deepest enabled, visible control at a client point of `w`.
    static TControl* Deepest(TWinControl* w, TPoint p, TWinControl*& windowed)
    {
        // Each step moves p into the child's client coordinates: minus the child's position, then,
        // for a windowed child, minus its non-client insets. A child at (10,20) with insets (2,2)
        // turns (15,30) into (5,10) and then (3,8). windowed ends as the deepest windowed control
        // reached.
        windowed = w;
        TControl* c = w;
        for (;;) {
            // The cast holds because c is only ever w or a child already known to be windowed.
            TWinControl* cw = static_cast<TWinControl*>(c);
            TControl* child = cw->ControlAtPos(p, false, true);
            if (!child) return c;
            p = TPoint{p.X - child->Left(), p.Y - child->Top()};
            if (!child->IsWinControl()) return child;
            TRect in = static_cast<TWinControl*>(child)->NonClientInsets();
            p = TPoint{p.X - in.Left, p.Y - in.Top};
            windowed = static_cast<TWinControl*>(child);
            c = child;
        }
    }

    static void SetHover(TControl* control)
    {
        TScreen* screen = ui_detail::ExistingScreen();
        if (!screen || screen->mouseControl_ == control) return;
        TControl* old = screen->mouseControl_;
        screen->mouseControl_ = control;
        if (old) old->Perform(CM_MOUSELEAVE);
        // The leave handler may have changed the hover itself, so enter is sent only if this
        // control is still the hovered one.
        if (control && screen->mouseControl_ == control) control->Perform(CM_MOUSEENTER);
    }

    static void UpdateCursor(TControl* control, int hit)
    {
        // Order of precedence: a screen-wide cursor, then the frame part's cursor, then the first
        // non-default cursor on the way up the parents, and the arrow when none is set.
        TCursor cur = CursorForHit(hit);
        TScreen* screen = ui_detail::ExistingScreen();
        if (screen && screen->Cursor() != crDefault) cur = screen->Cursor();
        for (TControl* c = control; cur == crDefault && c; c = c->Parent()) cur = c->Cursor();
        CurrentBackend().SetCursorShape(cur == crDefault ? static_cast<TCursor>(crArrow) : cur);
    }

    static void SizeMove(TPoint screen, bool end)
    {
        auto& sm = In().sizeMove;
        TWinControl* t = sm.target;
        // Offsets are taken from the press point. Dragging HTRIGHT from x 500 to x 480 with a
        // starting Right of 300 gives dx -20 and Right 280.
        int dx = screen.X - sm.startScreen.X, dy = screen.Y - sm.startScreen.Y;
        TRect r = sm.startBounds;
        switch (sm.hit) {
        case HTCAPTION:
            r.Offset(dx, dy);
            break;
        case HTLEFT:
            r.Left += dx;
            break;
        case HTRIGHT:
            r.Right += dx;
            break;
        case HTTOP:
            r.Top += dy;
            break;
        case HTBOTTOM:
            r.Bottom += dy;
            break;
        case HTTOPLEFT:
            r.Left += dx;
            r.Top += dy;
            break;
        case HTTOPRIGHT:
            r.Right += dx;
            r.Top += dy;
            break;
        case HTBOTTOMLEFT:
            r.Left += dx;
            r.Bottom += dy;
            break;
        case HTBOTTOMRIGHT:
        case HTGROWBOX:
            r.Right += dx;
            r.Bottom += dy;
            break;
        default:
            break;
        }
        // Keeps the control at least one pixel wide and high; a left or top edge dragged past the
        // opposite edge pushes that edge along.
        if (r.Right < r.Left + 1) r.Right = r.Left + 1;
        if (r.Bottom < r.Top + 1) r.Bottom = r.Top + 1;
        t->SetBoundsRect(r);
        if (end) {
            // The drag state is cleared before WM_EXITSIZEMOVE, so its handler sees no drag in
            // progress.
            sm = SizeMoveState{};
            CurrentBackend().ReleaseCapture();
            t->Perform(WM_EXITSIZEMOVE);
        }
    }

    static WPARAM Keys(TShiftState shift)
    {
        // Builds the MK_ flags for wParam; Alt has no MK_ flag and is left out.
        WPARAM k = 0;
        if (shift & ssShift) k |= MK_SHIFT;
        if (shift & ssCtrl) k |= MK_CONTROL;
        if (shift & ssLeft) k |= MK_LBUTTON;
        if (shift & ssRight) k |= MK_RBUTTON;
        if (shift & ssMiddle) k |= MK_MBUTTON;
        return k;
    }

    static void Mouse(TCustomForm* form, TMouseInputKind kind, TMouseButton button, TPoint client,
        TShiftState shift, int wheel)
    {
        TShiftState held = shift;
        SetCurrentModifierState(held);
        TPoint screen = form->ClientToScreen(client);
        // A frame drag takes every move and release before anything else, even over other
        // controls, and the drag ends on the release.
        if (In().sizeMove.target) {
            if (kind == miMove || kind == miUp) SizeMove(screen, kind == miUp);
            return;
        }
        // Scroll-bar tracking comes next and likewise swallows the pointer until the button is
        // released.
        if (ui_detail::ScrollBarTracking()) {
            if (kind == miMove) ui_detail::ScrollBarMouseMove(screen);
            if (kind == miUp) {
                ui_detail::ScrollBarMouseUp(screen);
                CurrentBackend().ReleaseCapture();
            }
            return;
        }
        bool blocked = ui_detail::BlockedByModal(form);
        TWinControl* windowed = nullptr;
        TControl* under = nullptr;
        // A point outside the client area leaves under null, so only a capture control can receive
        // it.
        if (PtInRect(form->ClientRect(), client)) under = Deepest(form, client, windowed);
        // A form blocked by a modal one loses its hover and gets no pointer messages.
        if (blocked) {
            SetHover(nullptr);
            return;
        }
        SetHover(under);
        TControl* capture = In().capture;
        TControl* target = capture ? capture : under;
        int hit = HTCLIENT;
        // Hit testing runs only without capture and not for the wheel; HTTRANSPARENT passes the
        // point on to the parent, which also becomes the target.
        if (!capture && windowed && kind != miWheel) {
            hit = static_cast<int>(windowed->Perform(WM_NCHITTEST, 0, PointToLParam(screen)));
            while (hit == HTTRANSPARENT && windowed->Parent()) {
                windowed = windowed->Parent();
                target = windowed;
                hit = static_cast<int>(windowed->Perform(WM_NCHITTEST, 0, PointToLParam(screen)));
            }
            // The hit-test handler may have freed or hidden controls.
            if (!form->ContainsControl(windowed)) return;
            // Any non-client hit goes to the windowed control that reported it, not to a deeper
            // non-windowed control.
            if (hit != HTCLIENT) target = windowed;
        }
        if (kind == miMove) UpdateCursor(target, hit);
        if (!target) return;
        if (kind == miDown && !form->Active()) form->SetActive(true);
        if (kind == miDown && button == mbLeft && !capture && IsSizeMoveHit(hit)) {
            auto& sm = In().sizeMove;
            TWinControl* t = windowed;
            if (auto* f = dynamic_cast<TCustomForm*>(t); f && !f->Parent()) t = f;
            sm.target = t;
            sm.hit = hit;
            sm.startScreen = screen;
            sm.startBounds = t->BoundsRect();
            // The backend capture goes to the form's window so moves outside it keep arriving
            // until the release.
            CurrentBackend().SetCapture(form->Window());
            t->Perform(WM_ENTERSIZEMOVE);
            return;
        }
        if (kind == miDown && button == mbLeft && !capture &&
            (hit == HTVSCROLL || hit == HTHSCROLL)) {
            // ScrollBarMouse takes window coordinates, that is client coordinates plus the
            // non-client insets; capture is taken only when it reports that tracking began.
            TPoint c = windowed->ScreenToClient(screen);
            TRect in = windowed->NonClientInsets();
            if (ui_detail::ScrollBarMouse(windowed, hit == HTVSCROLL ? SB_VERT : SB_HORZ, miDown,
                    TPoint{c.X + in.Left, c.Y + in.Top}))
                CurrentBackend().SetCapture(form->Window());
            return;
        }
        // Other non-client parts take no client mouse messages.
        if (hit != HTCLIENT && kind != miMove) return;
        if (hit == HTNOWHERE || hit == HTERROR) return;
        WPARAM keys = Keys(held);
        uint32_t msg = WM_MOUSEMOVE;
        switch (kind) {
        case miMove:
            msg = WM_MOUSEMOVE;
            break;
        case miDown: {
            auto& lc = In().lastClick;
            uint64_t now = EventLoop::Main().NowMs();
            // A double click needs the same button and target, a gap of at most kDoubleClickMs,
            // and each axis offset within kDoubleClickDistance; a second press 3 px right and 2 px
            // up counts when both 3 and 2 are within that distance.
            bool dbl = lc.valid && lc.button == button && lc.control == target &&
                now - lc.time <= static_cast<uint64_t>(kDoubleClickMs) &&
                std::abs(screen.X - lc.screen.X) <= kDoubleClickDistance &&
                std::abs(screen.Y - lc.screen.Y) <= kDoubleClickDistance;
            // Controls without csDoubleClicks get a plain press instead, and that press becomes
            // the new reference.
            if (dbl && (target->ControlStyle() & csDoubleClicks)) {
                lc.valid = false;
                msg = button == mbLeft  ? WM_LBUTTONDBLCLK
                    : button == mbRight ? WM_RBUTTONDBLCLK
                                        : WM_MBUTTONDBLCLK;
            } else {
                lc = ClickState{now, screen, button, target, true};
                msg = button == mbLeft  ? WM_LBUTTONDOWN
                    : button == mbRight ? WM_RBUTTONDOWN
                                        : WM_MBUTTONDOWN;
            }
            break;
        }
        case miUp:
            msg = button == mbLeft ? WM_LBUTTONUP : button == mbRight ? WM_RBUTTONUP : WM_MBUTTONUP;
            break;
        case miWheel: {
            // The wheel goes to the focused control of an active form, else to the target. The
            // delta sits in the high word of wParam: -120 becomes 0xFF88.
            TControl* wt = form->focusedControl_ && form->Active() ? form->focusedControl_ : target;
            wt->Perform(WM_MOUSEWHEEL,
                (static_cast<WPARAM>(static_cast<uint16_t>(wheel)) << 16) | keys,
                PointToLParam(screen));
            return;
        }
        }
        if (kind == miUp || kind == miDown) {
            // A press without capture takes the backend capture so the release arrives even
            // outside the window.
            if (!capture && kind == miDown) CurrentBackend().SetCapture(form->Window());
        }
        // lParam carries the point in the target's client coordinates.
        target->Perform(msg, keys, PointToLParam(target->ScreenToClient(screen)));
        // The backend capture is released after the release unless a handler set a capture control
        // meanwhile.
        if (kind == miUp && !In().capture) CurrentBackend().ReleaseCapture();
    }

    static TWinControl* KeyTarget(TCustomForm* form)
    {
        // Without focus, or while the form is inactive, keys and characters go to the form itself.
        return form->focusedControl_ && form->Active() ? form->focusedControl_ : form;
    }

    static void Char(TCustomForm* form, char16_t ch, bool alt)
    {
        TWinControl* target = KeyTarget(form);
        LPARAM keyData = 1 | (alt ? kKeyDataAltDown : 0);
        // Alt characters only ever go to CM_DIALOGCHAR for the form's accelerators, never as
        // WM_CHAR.
        if (alt) {
            form->Perform(CM_DIALOGCHAR, ch, keyData);
            return;
        }
        // The form may claim a character as a dialog character unless the target asks for
        // characters through DLGC_WANTCHARS.
        if (!(target->Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) &&
            form->Perform(CM_DIALOGCHAR, ch, keyData) != 0)
            return;
        // The dialog handler may have removed the target from the form.
        if (!form->ContainsControl(target)) return;
        target->Perform(WM_CHAR, ch, keyData);
    }

    static void Key(TCustomForm* form, bool down, uint16_t vk, TShiftState shift, bool repeat)
    {
        SetCurrentModifierState(shift);
        if (ui_detail::BlockedByModal(form)) return;
        bool alt = shift & ssAlt;
        TWinControl* target = KeyTarget(form);
        // Repeat count 1 in the low word; bit 30 marks a repeated key. A release sets bits 30 and
        // 31.
        LPARAM keyData = 1 | (alt ? kKeyDataAltDown : 0) | (repeat ? 0x40000000 : 0);
        if (!down) {
            keyData |= static_cast<LPARAM>(0xC0000000u);
            target->Perform(alt ? WM_SYSKEYUP : WM_KEYUP, vk, keyData);
            return;
        }
        // Tab, arrows, Enter, Escape, Cancel and Execute are offered to CM_DIALOGKEY, for
        // navigation and default buttons, unless the target claims the key by CM_WANTSPECIALKEY or
        // by its dialog code.
        uint32_t mask = 0;
        switch (vk) {
        case VK_TAB:
            mask = DLGC_WANTTAB;
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            mask = DLGC_WANTARROWS;
            break;
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_CANCEL:
        case VK_EXECUTE:
            mask = DLGC_WANTALLKEYS;
            break;
        default:
            break;
        }
        if (mask && target->Perform(CM_WANTSPECIALKEY, vk) == 0 &&
            !(target->Perform(WM_GETDLGCODE) & mask) &&
            form->Perform(CM_DIALOGKEY, vk, keyData) != 0)
            return;
        if (!form->ContainsControl(target)) return;
        TMessage km{static_cast<uint32_t>(alt ? WM_SYSKEYDOWN : WM_KEYDOWN), vk, keyData, 0};
        // Going through WindowProc lets a hook see the key; a handler that sets km.WParam to zero
        // has taken it.
        if (target->WindowProc)
            target->WindowProc(km);
        else
            target->Perform(km.Msg, km.WParam, km.LParam);
        // The menu key and Shift+F10 ask for the focused control's context menu, unless a
        // key handler took the key; the request carries no point.
        const TShiftState mods = shift & (ssShift | ssAlt | ssCtrl);
        const bool menuKey = (vk == VK_APPS && mods == 0) || (vk == VK_F10 && mods == ssShift);
        // The request goes out only when the key was not taken and the focus did not move during
        // the key handlers.
        if (menuKey && km.WParam != 0 && KeyTarget(form) == target)
            target->Perform(WM_CONTEXTMENU, 0, PointToLParam(TPoint{-1, -1}));
        // What TranslateMessage adds: characters for the keys that have one but come
        // without text input.
        bool ctrl = shift & ssCtrl;
        char16_t ch = 0;
        switch (vk) {
        case VK_RETURN:
            // Ctrl+Enter gives line feed 10, Ctrl+Backspace 127, and Ctrl+Tab no character.
            ch = ctrl ? 10 : 13;
            break;
        case VK_BACK:
            ch = ctrl ? 127 : 8;
            break;
        case VK_TAB:
            ch = ctrl ? 0 : 9;
            break;
        case VK_ESCAPE:
            ch = 27;
            break;
        default:
            // Ctrl+letter gives its control code, Ctrl+C being 'C' - 'A' + 1 = 3. Alt+letter gives
            // the lower case unless Shift is held, so Alt+F gives 'f' (70 + 32); Alt+digit gives
            // the digit.
            if (ctrl && !alt && vk >= 'A' && vk <= 'Z')
                ch = static_cast<char16_t>(vk - 'A' + 1);
            else if (alt && !ctrl && ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')))
                ch = static_cast<char16_t>(
                    vk >= 'A' && vk <= 'Z' && !(shift & ssShift) ? vk + 32 : vk);
            break;
        }
        // Characters are sent only while the focus is still inside the form; Alt without Ctrl
        // routes them as dialog characters.
        if (ch && form->ContainsControl(KeyTarget(form))) Char(form, ch, alt && !ctrl);
    }

    static void ControlLeaving(TControl* control)
    {
        // Clears every pointer into the leaving subtree, so later input never reaches a control
        // that is gone or out of the tree.
        auto& s = In();
        auto inside = [control](const TControl* c) { return ui_detail::IsWithin(c, control); };
        if (s.capture && inside(s.capture)) {
            s.capture = nullptr;
            CurrentBackend().ReleaseCapture();
        }
        TScreen* screen = ui_detail::ExistingScreen();
        if (screen && screen->mouseControl_ && inside(screen->mouseControl_))
            screen->mouseControl_ = nullptr;
        if (s.sizeMove.target && inside(s.sizeMove.target)) s.sizeMove = SizeMoveState{};
        if (s.lastClick.control && inside(s.lastClick.control)) s.lastClick = ClickState{};
        if (TWinControl* t = ui_detail::ScrollBarTrackingControl(); t && inside(t))
            ui_detail::ResetScrollBarTracking();
        ui_detail::CaretControlLeaving(control);
        if (!screen) return;
        for (TCustomForm* f : screen->forms_) {
            // A form that is itself leaving keeps its own focus fields; only the other forms are
            // cleared.
            if (f == control) continue;
            if (f->focusedControl_ && inside(f->focusedControl_)) f->focusedControl_ = nullptr;
            if (f->activeControl_ && inside(f->activeControl_)) f->activeControl_ = nullptr;
        }
    }
};

namespace ui_detail {

void ControlLeavingTree(TControl* control) { UiInput::ControlLeaving(control); }

// Counts the ancestor itself as within; a null c gives false.
bool IsWithin(const TControl* c, const TControl* ancestor)
{
    for (; c; c = c->Parent())
        if (c == ancestor) return true;
    return false;
}

void UpdateCursor(TControl* control, int hit) { UiInput::UpdateCursor(control, hit); }

void ResetInputForTests()
{
    In() = InputState{};
    ResetScrollBarTracking();
}

}  // namespace ui_detail

TControl* GetCaptureControl() { return In().capture; }

void SetCaptureControl(TControl* control)
{
    // The new capture is stored before the old holder gets WM_CAPTURECHANGED, so its handler
    // already sees the change. Setting a control does not take the backend capture; clearing
    // releases it.
    TControl* old = In().capture;
    if (old == control) return;
    In().capture = control;
    if (old) old->Perform(WM_CAPTURECHANGED, 0, 0);
    if (!control) CurrentBackend().ReleaseCapture();
}

// -- the form's input events from its window --

void TCustomForm::BackendMouse(
    TMouseInputKind kind, TMouseButton button, TPoint client, TShiftState shift, int wheelDelta)
{
    UiInput::Mouse(this, kind, button, client, shift, wheelDelta);
}

void TCustomForm::BackendMouseLeft()
{
    TScreen* screen = ui_detail::ExistingScreen();
    // Hover is cleared only when the hovered control is on this form, so leaving one window does
    // not undo a hover another window has just set.
    if (screen && screen->mouseControl_ && GetParentForm(screen->mouseControl_) == this)
        UiInput::SetHover(nullptr);
}

void TCustomForm::BackendKey(bool down, uint16_t vk, TShiftState shift, bool repeat)
{
    UiInput::Key(this, down, vk, shift, repeat);
}

void TCustomForm::BackendText(const std::string& utf8)
{
    if (ui_detail::BlockedByModal(this)) return;
    // Each UTF-16 unit goes as its own WM_CHAR, so a character outside the basic plane arrives as
    // two.
    for (char16_t ch : Utf8ToUtf16(utf8)) UiInput::Char(this, ch, false);
}

void TCustomForm::BackendComposition(const std::string& utf8, int)
{
    if (ui_detail::BlockedByModal(this)) return;
    // The target is taken before the composition text is stored. Composition starts on the first
    // non-empty text, each update sends WM_IME_COMPOSITION, and empty text ends it; composing_
    // tracks which phase is open.
    TWinControl* target = UiInput::KeyTarget(this);
    ui_detail::SetComposition(this, Utf8ToUtf16(utf8));
    if (!composing_ && !utf8.empty()) {
        composing_ = true;
        target->Perform(WM_IME_STARTCOMPOSITION);
    }
    if (composing_) target->Perform(WM_IME_COMPOSITION, 0, 0x8 /* GCS_COMPSTR */);
    if (utf8.empty() && composing_) {
        composing_ = false;
        target->Perform(WM_IME_ENDCOMPOSITION);
    }
}
