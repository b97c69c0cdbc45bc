/*
 * Implements the forms layer on top of a pluggable backend. Top-level forms render into an
 * offscreen bitmap surface and keep two damage lists: invalid_ for areas still to paint and dirty_
 * for areas to hand to the window. A prepare hook on the main event loop paints the invalid areas,
 * draws the IME composition text on top, and presents the dirty areas together with the caret
 * overlay. Backend window events enter through TCustomForm's Backend* methods, and UiInput turns
 * them into Win32-style messages for the capture, hovered or focused control, while a modal form
 * blocks input to the others. Caret, capture, drag, double-click history, modal stack,
 * composition, clipboard formats and device contexts share one UiState reached through S();
 * Application() builds the screen and the application together, and ResetApplicationForTests tears
 * it all down.
 */
#include "platform/ui/Forms.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>

#include "platform/core/TextCodec.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/MessageDialog.h"
#include "platform/ui/ScrollBars.h"
#include "platform/ui/UiInternal.h"

// ============ the built-in backend (no windows) and the backend registry ============

namespace {

// Backend window that ignores each request it overrides, so forms can show and present without any
// real display.
class NullWindow final : public BackendWindow {
public:
    void SetBounds(const TRect&) override { }
    void SetVisible(bool) override { }
    void SetTitle(const std::string&) override { }
    void SetFlags(const TWindowFlags&) override { }
    void SetState(TWindowState) override { }
    void Raise() override { }
    void Present(const TBitmap&, const std::vector<TRect>&, const TCaretOverlay&) override { }
};

// Fallback backend with no real windows: it creates NullWindows, reports a fixed screen size and a
// cursor at the origin, and keeps clipboard text in a member so copy and paste still round-trip
// inside the process.
class NullBackend final : public Backend {
public:
    std::unique_ptr<BackendWindow> CreateWindow(
        IWindowEvents*, const TRect&, const TWindowFlags&, const std::string&) override
    {
        return std::make_unique<NullWindow>();
    }
    TSize ScreenSize() override { return TSize{1280, 1024}; }
    void SetCapture(BackendWindow*) override { }
    void ReleaseCapture() override { }
    void SetCursorShape(TCursor) override { }
    void StartTextInput(BackendWindow*, const TRect&) override { }
    void StopTextInput() override { }
    std::string ClipboardText() override { return clipboard_; }
    void SetClipboardText(const std::string& t) override { clipboard_ = t; }
    TPoint CursorPos() override { return {}; }

private:
    std::string clipboard_;
};

// Function-local static, so the fallback exists before any backend is installed and never depends
// on gBackend.
NullBackend& BuiltInBackend()
{
    static NullBackend backend;
    return backend;
}

// Backend installed by SetCurrentBackend; null means BuiltInBackend() is used.
Backend* gBackend = nullptr;

// Adds r to a damage list while keeping the list short. r is dropped if an entry already covers
// it, entries that r covers are removed, and past 8 entries the whole list collapses to one
// bounding rect. Example: adding (0,0,10,10) to [(2,2,5,5)] removes the inner rect and leaves only
// (0,0,10,10).
void AddRect(std::vector<TRect>& list, const TRect& r)
{
    // Empty rects add nothing, so callers may pass areas that clipping has emptied without
    // checking them first.
    if (r.IsEmpty()) return;
    for (const TRect& e : list) {
        TRect i;
        // An intersection equal to r means this entry already contains r.
        if (IntersectRect(i, e, r) && i == r) return;
    }
    // Entries whose intersection with r equals themselves lie inside r and become redundant.
    list.erase(std::remove_if(list.begin(), list.end(),
                   [&](const TRect& e) {
                       TRect i;
                       return IntersectRect(i, e, r) && i == e;
                   }),
        list.end());
    list.push_back(r);
    // A ninth rect collapses the list into a single union, trading some overdraw for a bounded
    // list.
    if (list.size() > 8) {
        TRect u{};
        for (const TRect& e : list) UnionRect(u, u, e);
        list.assign(1, u);
    }
}

}  // namespace

// Falls back to the built-in null backend whenever none is installed.
Backend& CurrentBackend() { return gBackend ? *gBackend : BuiltInBackend(); }

// Installs a backend, or null to go back to the built-in one, and makes the main loop pull events
// from that same object, so CurrentBackend() and the loop's event source stay in step.
void SetCurrentBackend(Backend* backend)
{
    gBackend = backend;
    EventLoop::Main().SetEventSource(backend ? backend : &BuiltInBackend());
}

// ============ shared UI state ============

struct CaretState {
    // Handle of the control that created the caret; 0 means no caret exists.
    HWND owner = 0;
    int width = 0, height = 0;
    TPoint pos{};
    // Starts at 1, so a new caret stays hidden until one ShowCaret; HideCaret adds 1 and ShowCaret
    // subtracts 1, never going below 0.
    int hideCount = 1;
    // Blink phase, flipped by the blink timer.
    bool blinkOn = true;
    // Id of the blink timer on the main loop, 0 when none runs.
    int timer = 0;
    // Form and form-coordinate rect where the caret was last queued, so that area can be presented
    // again when the caret moves, blinks or goes away.
    TCustomForm* shownIn = nullptr;
    TRect shownRect{};
};

// An active caption drag or border resize; a null target means none is running.
struct SizeMoveState {
    TWinControl* target = nullptr;
    // Hit-test code that started the drag, which decides which edges move.
    int hit = HTNOWHERE;
    // New bounds are always computed from startBounds plus the total mouse offset since
    // startScreen, so no error builds up over many moves.
    TPoint startScreen{};
    TRect startBounds{};
};

// Last button press, kept so that a second press can be recognised as a double click.
struct ClickState {
    uint64_t time = 0;
    TPoint screen{};
    TMouseButton button = mbLeft;
    TControl* control = nullptr;
    // Cleared after a double click, so a third quick press starts a new pair.
    bool valid = false;
};

// A control being painted together with the DC it was given; PushPaint pushes it so BeginPaint can
// return that DC.
struct PaintFrame {
    TWinControl* control;
    HDC dc;
};

struct UiState {
    TApplication* app = nullptr;
    TScreen* screen = nullptr;
    // Control set through SetCaptureControl; mouse input goes to it instead of to the control
    // under the pointer.
    TControl* capture = nullptr;
    CaretState caret;
    SizeMoveState sizeMove;
    ClickState lastClick;
    // Id of the main-loop prepare hook that runs Painter::Pass; 0 until EnsurePrepareHook installs
    // it.
    int prepareHook = 0;
    // Set during a paint pass or UpdateNow, so a second paint cannot start inside the first.
    bool painting = false;
    // Text the input method is composing, in UTF-16; empty when nothing is being composed.
    std::u16string composition;
    TPoint compositionPoint{};  // client coordinates of compositionOwner
    HWND compositionOwner = 0;  // 0: at the caret of the focused control
    std::unique_ptr<TFont> compositionFont;
    TCustomForm* compositionShownIn = nullptr;
    TRect compositionShown{};  // form coordinates of the text drawn last
    // Set when new composition text arrives, so the next pass draws it even if the form has
    // nothing invalid.
    bool compositionPending = false;
    // Extra clipboard formats by id; they count only while the backend text still equals
    // clipTextWhenSet.
    std::map<uint32_t, std::string> clipFormats;
    std::string clipTextWhenSet;
    bool clipOwned = false;
    // Names passed to RegisterClipboardFormat, mapped to the ids handed out for them.
    std::map<std::string, uint32_t> registeredFormats;
    // Forms inside ShowModal, innermost last; input to forms outside the last one is blocked.
    std::vector<TCustomForm*> modalStack;
    // Called with each form whose ShowModal loop starts; set through SetModalStartHook.
    std::function<void(TCustomForm*)> modalHook;
    std::vector<PaintFrame> paintStack;
    // Canvases returned by GetDC, owned here until ReleaseDC erases them.
    std::map<HDC, std::unique_ptr<TControlCanvas>> windowDCs;
    // Canvas with no target, created on first use and returned by BeginPaint outside a paint pass.
    std::unique_ptr<TCanvas> screenDC;
};

namespace {
// Function-local static, so the state is built on first use whatever the order of static
// initialisation.
UiState& S()
{
    static UiState s;
    return s;
}

// Maps border hit codes to resize cursors; the caption, the client area and every other code give
// crDefault, which leaves the choice to the control.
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

// True for the caption, for each code from HTLEFT to HTBOTTOMRIGHT, and for the grow box: the hits
// on which a left press starts a drag in Mouse.
bool IsSizeMoveHit(int hit)
{
    return hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) || hit == HTGROWBOX;
}

// Declared here because Painter calls it, and its definition needs Painter::Pass.
void EnsurePrepareHook();
}  // namespace

// ============ painting and invalidation ============

struct Painter {
    // Paints each queued invalid rect of a form into its surface, clipped to that rect, then moves
    // the rect to dirty_ for presenting. The list is swapped out first, so invalidations raised
    // while painting land in a fresh invalid_ for the next pass. PaintTo gets the negated
    // non-client insets because the surface holds only the client area.
    static void PaintForm(TCustomForm* form)
    {
        if (!form->surface_ || form->invalid_.empty()) return;
        std::vector<TRect> rects;
        rects.swap(form->invalid_);
        TRect in = form->NonClientInsets();
        for (const TRect& r : rects) {
            // A new canvas for each rect, so each clip starts again from the whole surface.
            TCanvas dc(form->surface_.get());
            dc.IntersectClipRect(r.Left, r.Top, r.Right, r.Bottom);
            // An exception from one paint goes to the application handler; the remaining rects
            // still paint, and this rect is still presented.
            try {
                form->PaintTo(&dc, -in.Left, -in.Top);
            } catch (...) {
                Application()->HandleException(form);
            }
            AddRect(form->dirty_, r);
        }
    }

    // Computes the caret overlay for one form. It returns nothing unless the caret owner still
    // exists, is showing, is not hidden and paints into this form. The rect is in form client
    // coordinates and at least 1 pixel wide, clipped to the part of the owner that its parents
    // leave visible; visible also follows the blink phase.
    static TCaretOverlay Caret(TCustomForm* form)
    {
        TCaretOverlay o;
        auto& c = S().caret;
        TWinControl* owner = c.owner ? TWinControl::FindControl(c.owner) : nullptr;
        if (!owner || c.hideCount > 0 || !owner->Showing() || ui_detail::SurfaceForm(owner) != form)
            return o;
        TPoint org = ui_detail::ClientOriginInForm(owner);
        o.rect = Bounds(org.X + c.pos.X, org.Y + c.pos.Y, std::max(c.width, 1), c.height);
        TRect vis = ui_detail::VisibleClientInForm(owner);
        IntersectRect(o.rect, o.rect, vis);
        o.visible = c.blinkOn && !o.rect.IsEmpty();
        return o;
    }

    // Hands the surface, the dirty rects and the caret overlay to the backend window, then empties
    // dirty_. With no window or no surface the dirty list is kept.
    static void Present(TCustomForm* form)
    {
        if (form->dirty_.empty() || !form->window_ || !form->surface_) return;
        std::vector<TRect> dirty;
        dirty.swap(form->dirty_);
        form->window_->Present(*form->surface_, dirty, Caret(form));
    }

    // Queues both the caret's last drawn rect and its current rect for presenting, so a blink,
    // move or hide redraws both places. The current rect is stored unclipped in shownIn and
    // shownRect for the next call.
    static void MarkCaretDirty()
    {
        auto& c = S().caret;
        // The old place is queued first, and shownIn is cleared so it is not queued a second time
        // when the owner has no form below.
        if (c.shownIn) AddRect(c.shownIn->dirty_, c.shownRect), c.shownIn = nullptr;
        TWinControl* owner = c.owner ? TWinControl::FindControl(c.owner) : nullptr;
        TCustomForm* form = owner ? ui_detail::SurfaceForm(owner) : nullptr;
        if (!form) return;
        TCaretOverlay o = Painter::Caret(form);
        TPoint org = ui_detail::ClientOriginInForm(owner);
        TRect r = Bounds(org.X + c.pos.X, org.Y + c.pos.Y, std::max(c.width, 1), c.height);
        AddRect(form->dirty_, r);
        c.shownIn = form;
        c.shownRect = r;
        (void)o;
    }

    // Puts the caret in its on phase and restarts the blink timer, so a caret that was just moved
    // or shown is visible at once. No timer runs while the caret is hidden or absent; each tick
    // flips blinkOn and queues the caret area for presenting.
    static void RestartBlink()
    {
        auto& c = S().caret;
        c.blinkOn = true;
        if (c.timer) EventLoop::Main().RemoveTimer(c.timer), c.timer = 0;
        if (c.owner && c.hideCount == 0)
            c.timer = EventLoop::Main().AddTimer(kCaretBlinkMs, [] {
                S().caret.blinkOn = !S().caret.blinkOn;
                Painter::MarkCaretDirty();
            });
        MarkCaretDirty();
    }

    // Defined after the caret functions: it stops the blink, queues the caret's last place and
    // resets the caret to none.
    static bool DestroyCaret();

    // The text an input method is composing, drawn over the form where the composition
    // window is (or at the caret); its old place is repainted when it changes.
    static void EraseComposition()
    {
        auto& s = S();
        // The last drawn composition area becomes invalid, so the next pass repaints what was
        // underneath it.
        if (s.compositionShownIn) {
            AddRect(s.compositionShownIn->invalid_, s.compositionShown);
            EnsurePrepareHook();
        }
    }
    // Draws the composition text straight into the surface after PaintForm: opaque, in the window
    // colours, with a 1-pixel underline along its bottom, then queues it for presenting. It is
    // drawn only on the active form, at compositionPoint in compositionOwner, or when that is 0 at
    // the caret position taken relative to the focused control, in the composition font when one
    // was set.
    static void DrawComposition(TCustomForm* form)
    {
        auto& s = S();
        if (s.composition.empty() || !form->surface_ || !form->Active()) return;
        TWinControl* owner = s.compositionOwner ? TWinControl::FindControl(s.compositionOwner)
                                                : form->focusedControl_;
        if (!owner || ui_detail::SurfaceForm(owner) != form) return;
        TPoint org = ui_detail::ClientOriginInForm(owner);
        TPoint at = s.compositionOwner ? s.compositionPoint : TPoint{};
        // GetCaretPos leaves at at (0,0) when no caret exists.
        if (!s.compositionOwner) GetCaretPos(at);
        TCanvas dc(form->surface_.get());
        dc.Font().Assign(s.compositionFont ? *s.compositionFont : owner->Font());
        TSize ext = dc.GetTextExtentPoint32W(s.composition);
        // One row taller than the text, to make room for the underline.
        TRect r = Bounds(org.X + at.X, org.Y + at.Y, ext.cx, ext.cy + 1);
        dc.SetBkColor(GetSysColor(COLOR_WINDOW));
        dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        dc.ExtTextOutW(r.Left, r.Top, ETO_OPAQUE | ETO_CLIPPED, &r, s.composition);
        dc.FillRect(TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom},
            CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT)));
        s.compositionShownIn = form;
        s.compositionShown = r;
        AddRect(form->dirty_, r);
    }

    // The paint pass run by the prepare hook. For each form it paints the invalid rects, redraws
    // the composition on top if the form repainted or new text is pending, then presents. The form
    // list is copied because paint handlers can create or free forms, and forms gone from the live
    // list are skipped. The painting flag stops a nested pass.
    static void Pass()
    {
        if (S().painting || !S().screen) return;
        S().painting = true;
        std::vector<TCustomForm*> forms = S().screen->forms_;
        for (TCustomForm* f : forms) {
            if (std::find(S().screen->forms_.begin(), S().screen->forms_.end(), f) ==
                S().screen->forms_.end())
                continue;
            bool repainted = !f->invalid_.empty();
            PaintForm(f);
            // Repainting has overwritten the composition, so it is drawn again; pending covers new
            // text on a form that had nothing invalid.
            if (S().compositionShownIn == f && (repainted || S().compositionPending)) {
                S().compositionPending = false;
                DrawComposition(f);
            }
            Present(f);
        }
        S().painting = false;
    }
};

namespace {
// Installs Painter::Pass as a main-loop prepare hook only once; later calls do nothing until
// ResetApplicationForTests sets the id back to 0.
void EnsurePrepareHook()
{
    if (!S().prepareHook)
        S().prepareHook = EventLoop::Main().AddPrepareHook([] { Painter::Pass(); });
}

}  // namespace

namespace ui_detail {

// Top-level form whose surface the control paints into, or null when the top level is not a form
// or has no surface.
TCustomForm* SurfaceForm(const TControl* control)
{
    auto* form = dynamic_cast<TCustomForm*>(GetTopLevel(control));
    return form && form->Surface() ? form : nullptr;
}

// Control's client origin relative to its top level's client origin, taken as the difference of
// their screen client origins. Example: a control client at (130,250) in a form whose client area
// starts at (100,200) gives (30,50).
TPoint ClientOriginInForm(const TControl* control)
{
    TControl* top = GetTopLevel(control);
    TPoint a = control->ClientOrigin();
    TPoint b = top->ClientOrigin();
    return TPoint{a.X - b.X, a.Y - b.Y};
}

// Control's client area in form coordinates, cut down by each ancestor's client area in turn; an
// empty result means some ancestor hides it completely.
TRect VisibleClientInForm(const TControl* control)
{
    TPoint o = ClientOriginInForm(control);
    TRect r = Bounds(o.X, o.Y, control->ClientWidth(), control->ClientHeight());
    for (const TWinControl* p = control->Parent(); p; p = p->Parent()) {
        TPoint po = ClientOriginInForm(p);
        TRect pr = Bounds(po.X, po.Y, p->ClientWidth(), p->ClientHeight());
        if (!IntersectRect(r, r, pr)) return TRect{};
    }
    return r;
}

// Queues a client rect of a control for repainting. The rect is moved into form coordinates,
// clipped to the parent's visible client area (or the form's client area for a top level), and
// added to invalid_. Hidden controls and controls without a surface form queue nothing.
void Invalidate(TControl* control, const TRect& clientRect)
{
    TCustomForm* form = SurfaceForm(control);
    if (!form || !control->Showing()) return;
    TPoint o = ClientOriginInForm(control);
    TRect r = clientRect;
    r.Offset(o.X, o.Y);
    TRect clip = control->Parent() ? VisibleClientInForm(control->Parent())
                                   : TRect{0, 0, form->ClientWidth(), form->ClientHeight()};
    if (!IntersectRect(r, r, clip)) return;
    AddRect(form->invalid_, r);
    EnsurePrepareHook();
}

// Paints and presents one form at once instead of waiting for the next pass; it is skipped during
// a pass, so paint handlers cannot recurse into painting.
void UpdateNow(TControl* control)
{
    TCustomForm* form = SurfaceForm(control);
    if (!form || S().painting) return;
    S().painting = true;
    Painter::PaintForm(form);
    Painter::Present(form);
    S().painting = false;
}

// Queues an area already drawn into the surface for presenting only, with no repaint.
void MarkPresent(TCustomForm* form, const TRect& rect)
{
    AddRect(form->dirty_, rect);
    EnsurePrepareHook();
}

// Clears the shared references into a subtree that is leaving: capture, hover, drag target, last
// click, scroll bar tracking, the caret's drawn place and forms' focus fields. Later input then
// cannot reach the departed controls. inside() walks up the parent chain, so both the control
// itself and any descendant match.
void ControlLeavingTree(TControl* control)
{
    auto& s = S();
    auto inside = [control](const TControl* c) {
        for (; c; c = c->Parent())
            if (c == control) return true;
        return false;
    };
    if (s.capture && inside(s.capture)) {
        s.capture = nullptr;
        CurrentBackend().ReleaseCapture();
    }
    if (s.screen && s.screen->mouseControl_ && inside(s.screen->mouseControl_))
        s.screen->mouseControl_ = nullptr;
    if (s.sizeMove.target && inside(s.sizeMove.target)) s.sizeMove = SizeMoveState{};
    if (s.lastClick.control && inside(s.lastClick.control)) s.lastClick = ClickState{};
    if (TWinControl* t = ui_detail::ScrollBarTrackingControl(); t && inside(t))
        ui_detail::ResetScrollBarTracking();
    // The caret itself stays; only its drawn place is queued for presenting and forgotten.
    if (s.caret.owner) {
        TWinControl* owner = TWinControl::FindControl(s.caret.owner);
        if (owner && inside(owner)) {
            if (s.caret.shownIn) AddRect(s.caret.shownIn->dirty_, s.caret.shownRect);
            s.caret.shownIn = nullptr;
        }
    }
    if (!s.screen) return;
    for (TCustomForm* f : s.screen->forms_) {
        // The departing form's own focus fields are left alone.
        if (f == control) continue;
        if (f->focusedControl_ && inside(f->focusedControl_)) f->focusedControl_ = nullptr;
        if (f->activeControl_ && inside(f->activeControl_)) f->activeControl_ = nullptr;
    }
}

}  // namespace ui_detail

// ============ input routing ============

struct UiInput {
    // True while a modal form is up and the given form is neither that form nor inside it; with no
    // modal form, nothing is blocked.
    static bool BlockedByModal(TCustomForm* form)
    {
        auto& stack = S().modalStack;
        if (stack.empty()) return false;
        TCustomForm* top = stack.back();
        return form != top && !top->ContainsControl(form);
    }

    // The deepest enabled, visible control at a client point of `w`.
    static TControl* Deepest(TWinControl* w, TPoint p, TWinControl*& windowed)
    {
        // windowed ends as the innermost windowed control on the path, which is where the hit test
        // is sent.
        windowed = w;
        TControl* c = w;
        for (;;) {
            // c is always a TWinControl here: it starts as w, and only windowed children continue
            // the loop.
            TWinControl* cw = static_cast<TWinControl*>(c);
            TControl* child = cw->ControlAtPos(p, false, true);
            if (!child) return c;
            // p becomes relative to the child, and windowed children also take off their
            // non-client insets so p stays in client coordinates. Example: point (50,40) with a
            // child at (10,10) that has a 2-pixel border gives (38,28) inside it.
            p = TPoint{p.X - child->Left(), p.Y - child->Top()};
            if (!child->IsWinControl()) return child;
            TRect in = static_cast<TWinControl*>(child)->NonClientInsets();
            p = TPoint{p.X - in.Left, p.Y - in.Top};
            windowed = static_cast<TWinControl*>(child);
            c = child;
        }
    }

    // Moves hover to control, sending CM_MOUSELEAVE to the old control and CM_MOUSEENTER to the
    // new one. mouseControl_ is set first and checked again afterwards, so if the leave handler
    // moves hover elsewhere, no enter message goes to a stale target.
    static void SetHover(TControl* control)
    {
        TScreen* screen = S().screen;
        if (!screen || screen->mouseControl_ == control) return;
        TControl* old = screen->mouseControl_;
        screen->mouseControl_ = control;
        if (old) old->Perform(CM_MOUSELEAVE);
        if (control && screen->mouseControl_ == control) control->Perform(CM_MOUSEENTER);
    }

    // Picks the pointer shape. A screen cursor other than crDefault wins; otherwise the resize
    // cursor for a border hit; otherwise the first non-default cursor going up the parent chain;
    // otherwise crArrow.
    static void UpdateCursor(TControl* control, int hit)
    {
        TCursor cur = CursorForHit(hit);
        if (S().screen && S().screen->Cursor() != crDefault) cur = S().screen->Cursor();
        for (TControl* c = control; cur == crDefault && c; c = c->Parent()) cur = c->Cursor();
        CurrentBackend().SetCursorShape(cur == crDefault ? static_cast<TCursor>(crArrow) : cur);
    }

    // Applies a drag. The rect is the start bounds with the named edges moved by the total offset,
    // or the whole rect moved for the caption, and width and height are kept at least 1. Example:
    // a bottom-right grow from (0,0,300,200) with an offset of (-400,+20) gives Right -100, raised
    // to Left+1, so the result is (0,0,1,220). At the end the state clears, capture is released
    // and WM_EXITSIZEMOVE is sent.
    static void SizeMove(TPoint screen, bool end)
    {
        auto& sm = S().sizeMove;
        TWinControl* t = sm.target;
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
        if (r.Right < r.Left + 1) r.Right = r.Left + 1;
        if (r.Bottom < r.Top + 1) r.Bottom = r.Top + 1;
        t->SetBoundsRect(r);
        if (end) {
            sm = SizeMoveState{};
            CurrentBackend().ReleaseCapture();
            t->Perform(WM_EXITSIZEMOVE);
        }
    }

    // Converts the shift state into the MK_ flags that mouse messages carry in wParam.
    static WPARAM Keys(TShiftState shift)
    {
        WPARAM k = 0;
        if (shift & ssShift) k |= MK_SHIFT;
        if (shift & ssCtrl) k |= MK_CONTROL;
        if (shift & ssLeft) k |= MK_LBUTTON;
        if (shift & ssRight) k |= MK_RBUTTON;
        if (shift & ssMiddle) k |= MK_MBUTTON;
        return k;
    }

    // Routes one backend mouse event. A drag or scroll bar tracking in progress takes it first.
    // Otherwise the deepest control under the point gets hover, and the capture control, if any,
    // becomes the target. A hit test on the windowed control then chooses between starting a drag,
    // scroll bar tracking or a client message, and presses become double clicks by time, distance,
    // button and target.
    static void Mouse(TCustomForm* form, TMouseInputKind kind, TMouseButton button, TPoint client,
        TShiftState shift, int wheel)
    {
        TShiftState held = shift;
        // Recorded before any handler runs, so handlers that ask for the modifier state see this
        // event's modifiers.
        SetCurrentModifierState(held);
        TPoint screen = form->ClientToScreen(client);
        // A drag takes every event; only moves and the release change the bounds, and the release
        // ends the drag.
        if (S().sizeMove.target) {
            if (kind == miMove || kind == miUp) SizeMove(screen, kind == miUp);
            return;
        }
        if (ui_detail::ScrollBarTracking()) {
            if (kind == miMove) ui_detail::ScrollBarMouseMove(screen);
            if (kind == miUp) {
                ui_detail::ScrollBarMouseUp(screen);
                CurrentBackend().ReleaseCapture();
            }
            return;
        }
        bool blocked = BlockedByModal(form);
        TWinControl* windowed = nullptr;
        TControl* under = nullptr;
        // Only points inside the client rect look for a control; outside it, under stays null.
        if (PtInRect(form->ClientRect(), client)) under = Deepest(form, client, windowed);
        // A blocked form still loses hover, so no control stays hot underneath a modal dialog.
        if (blocked) {
            SetHover(nullptr);
            return;
        }
        SetHover(under);
        TControl* capture = S().capture;
        TControl* target = capture ? capture : under;
        int hit = HTCLIENT;
        // The hit test runs only without capture and never for the wheel; HTTRANSPARENT passes the
        // test up to the parent, which then also becomes the target.
        if (!capture && windowed && kind != miWheel) {
            hit = static_cast<int>(windowed->Perform(WM_NCHITTEST, 0, PointToLParam(screen)));
            while (hit == HTTRANSPARENT && windowed->Parent()) {
                windowed = windowed->Parent();
                target = windowed;
                hit = static_cast<int>(windowed->Perform(WM_NCHITTEST, 0, PointToLParam(screen)));
            }
            // The hit-test handler may have freed or hidden controls.
            if (!form->ContainsControl(windowed)) return;
            // A non-client hit goes to the windowed control itself, not to a graphic child under
            // the point.
            if (hit != HTCLIENT) target = windowed;
        }
        if (kind == miMove) UpdateCursor(target, hit);
        if (!target) return;
        // A press activates an inactive form before it is handled.
        if (kind == miDown && !form->Active()) form->SetActive(true);
        if (kind == miDown && button == mbLeft && !capture && IsSizeMoveHit(hit)) {
            auto& sm = S().sizeMove;
            TWinControl* t = windowed;
            if (auto* f = dynamic_cast<TCustomForm*>(t); f && !f->Parent()) t = f;
            sm.target = t;
            sm.hit = hit;
            sm.startScreen = screen;
            sm.startBounds = t->BoundsRect();
            // Capture on the backend window keeps moves arriving while the pointer is outside the
            // window during the drag.
            CurrentBackend().SetCapture(form->Window());
            t->Perform(WM_ENTERSIZEMOVE);
            return;
        }
        if (kind == miDown && button == mbLeft && !capture &&
            (hit == HTVSCROLL || hit == HTHSCROLL)) {
            // The scroll bar code takes points in the control's window coordinates, which are
            // client coordinates plus the non-client insets.
            TPoint c = windowed->ScreenToClient(screen);
            TRect in = windowed->NonClientInsets();
            if (ui_detail::ScrollBarMouse(windowed, hit == HTVSCROLL ? SB_VERT : SB_HORZ, miDown,
                    TPoint{c.X + in.Left, c.Y + in.Top}))
                CurrentBackend().SetCapture(form->Window());
            return;
        }
        // Other non-client parts take no client mouse messages.
        if (hit != HTCLIENT && kind != miMove) return;
        // HTNOWHERE and HTERROR drop even moves.
        if (hit == HTNOWHERE || hit == HTERROR) return;
        WPARAM keys = Keys(held);
        uint32_t msg = WM_MOUSEMOVE;
        switch (kind) {
        case miMove:
            msg = WM_MOUSEMOVE;
            break;
        case miDown: {
            auto& lc = S().lastClick;
            uint64_t now = EventLoop::Main().NowMs();
            // A double click needs the same button and target, at most kDoubleClickMs since the
            // first press and at most kDoubleClickDistance pixels away on each axis; a target
            // without csDoubleClicks gets a plain press.
            bool dbl = lc.valid && lc.button == button && lc.control == target &&
                now - lc.time <= static_cast<uint64_t>(kDoubleClickMs) &&
                std::abs(screen.X - lc.screen.X) <= kDoubleClickDistance &&
                std::abs(screen.Y - lc.screen.Y) <= kDoubleClickDistance;
            if (dbl && (target->ControlStyle() & csDoubleClicks)) {
                // Cleared so a third quick press counts as a new first press.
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
            // The wheel goes to the focused control of an active form, otherwise to the target;
            // the delta sits in the high 16 bits of wParam above the MK_ flags.
            TControl* wt = form->focusedControl_ && form->Active() ? form->focusedControl_ : target;
            wt->Perform(WM_MOUSEWHEEL,
                (static_cast<WPARAM>(static_cast<uint16_t>(wheel)) << 16) | keys,
                PointToLParam(screen));
            return;
        }
        }
        if (kind == miUp || kind == miDown) {
            // A press takes backend capture, so the release arrives even when it happens outside
            // the window.
            if (!capture && kind == miDown) CurrentBackend().SetCapture(form->Window());
        }
        target->Perform(msg, keys, PointToLParam(target->ScreenToClient(screen)));
        // The release frees backend capture unless a handler has set a capture control in the
        // meantime.
        if (kind == miUp && !S().capture) CurrentBackend().ReleaseCapture();
    }

    // Keys go to the focused control while the form is active; otherwise they go to the form
    // itself.
    static TWinControl* KeyTarget(TCustomForm* form)
    {
        return form->focusedControl_ && form->Active() ? form->focusedControl_ : form;
    }

    // Delivers one character. With Alt it goes only to the form, as a dialog char. Otherwise, when
    // the target does not ask for characters through WM_GETDLGCODE, the form may claim the
    // character as a dialog char first, and a nonzero result consumes it.
    static void Char(TCustomForm* form, char16_t ch, bool alt)
    {
        TWinControl* target = KeyTarget(form);
        LPARAM keyData = 1 | (alt ? kKeyDataAltDown : 0);
        if (alt) {
            form->Perform(CM_DIALOGCHAR, ch, keyData);
            return;
        }
        if (!(target->Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) &&
            form->Perform(CM_DIALOGCHAR, ch, keyData) != 0)
            return;
        // The dialog-char handler may have taken the target out of the form; only a target still
        // inside gets WM_CHAR.
        if (!form->ContainsControl(target)) return;
        target->Perform(WM_CHAR, ch, keyData);
    }

    // Delivers one key event. Releases go straight to the target. Presses of Tab, arrows, Enter,
    // Escape, Cancel and Execute are offered to the form as dialog keys unless the target wants
    // them through CM_WANTSPECIALKEY or the matching DLGC_ flag. Then WM_KEYDOWN is sent, followed
    // by a character the key produces without text input.
    static void Key(TCustomForm* form, bool down, uint16_t vk, TShiftState shift, bool repeat)
    {
        SetCurrentModifierState(shift);
        if (BlockedByModal(form)) return;
        bool alt = shift & ssAlt;
        TWinControl* target = KeyTarget(form);
        // Repeat adds 0x40000000 to the key data; for a release, both top bits are set below.
        LPARAM keyData = 1 | (alt ? kKeyDataAltDown : 0) | (repeat ? 0x40000000 : 0);
        if (!down) {
            keyData |= static_cast<LPARAM>(0xC0000000u);
            target->Perform(alt ? WM_SYSKEYUP : WM_KEYUP, vk, keyData);
            return;
        }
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
        // Example: Tab in a control that does not report DLGC_WANTTAB reaches CM_DIALOGKEY, which
        // moves focus and returns 1, so no WM_KEYDOWN follows.
        if (mask && target->Perform(CM_WANTSPECIALKEY, vk) == 0 &&
            !(target->Perform(WM_GETDLGCODE) & mask) &&
            form->Perform(CM_DIALOGKEY, vk, keyData) != 0)
            return;
        if (!form->ContainsControl(target)) return;
        target->Perform(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, keyData);
        // What TranslateMessage adds: characters for the keys that have one but come
        // without text input.
        bool ctrl = shift & ssCtrl;
        char16_t ch = 0;
        switch (vk) {
        case VK_RETURN:
            // Ctrl+Enter gives 10 and Enter 13; Ctrl+Backspace gives 127 and Backspace 8; Ctrl+Tab
            // gives no character.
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
            // Ctrl+letter gives a control character, for example Ctrl+C gives 'C' - 'A' + 1 = 3.
            // Alt+letter or Alt+digit gives the character itself, in lower case without Shift, so
            // Alt+F gives 'F' + 32 = 'f'.
            if (ctrl && !alt && vk >= 'A' && vk <= 'Z')
                ch = static_cast<char16_t>(vk - 'A' + 1);
            else if (alt && !ctrl && ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')))
                ch = static_cast<char16_t>(
                    vk >= 'A' && vk <= 'Z' && !(shift & ssShift) ? vk + 32 : vk);
            break;
        }
        // The key-down handler may have moved focus out of the form; the character is passed as an
        // Alt character only when Ctrl is up.
        if (ch && form->ContainsControl(KeyTarget(form))) Char(form, ch, alt && !ctrl);
    }
};

// ============ TCustomForm ============

TCustomForm::TCustomForm(TComponent* owner) : TCustomControl(owner)
{
    // A form starts hidden; its backend window is created only when it is first shown.
    SetVisible(false);
    SetColor(clBtnFace);
    controlStyle_ =
        csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    SetBounds(0, 0, 320, 240);
    // Registers the form with the screen, creating the screen if needed, so paint passes,
    // activation and reset can find it.
    if (auto* screen = Screen()) screen->forms_.push_back(this);
    EnsurePrepareHook();
}

// Tears down in order: marks the form dead for ShowModal, fires OnDestroy, and removes the form
// from the modal stack, the screen's lists and the main-form slot. It then clears shared
// references into the form, deletes its children while the form's parts still exist, and finally
// frees the window and the surface.
TCustomForm::~TCustomForm()
{
    Destroying();
    *alive_ = false;
    if (OnDestroy) {
        try {
            OnDestroy(this);
        } catch (...) {
            Application()->HandleException(this);
        }
    }
    auto& stack = S().modalStack;
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    if (auto* screen = S().screen) {
        auto& f = screen->forms_;
        f.erase(std::remove(f.begin(), f.end(), this), f.end());
        auto& a = screen->activations_;
        a.erase(std::remove(a.begin(), a.end(), this), a.end());
        if (screen->activeForm_ == this) screen->activeForm_ = nullptr;
    }
    if (S().app && S().app->MainForm() == this) S().app->SetMainForm(nullptr);
    ui_detail::ControlLeavingTree(this);
    // Children first while the form's parts are still whole.
    while (ControlCount() > 0) {
        TControl* c = Controls(ControlCount() - 1);
        RemoveControl(c);
        delete c;
    }
    DropWindow();
}

// Top-level forms replace the inherited style with WS_CLIPCHILDREN plus caption, frame and box
// bits taken from the border style, add extended bits to the inherited ones, and add WS_EX_TOPMOST
// for fsStayOnTop; embedded forms keep the control's parameters.
void TCustomForm::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    if (!Parent()) {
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

// Frame width from the window style (4 for a sizable frame, 3 for a dialog frame, 1 for a thin
// border, else 0) on every side, plus the caption height on top when all WS_CAPTION bits are set.
// Example: bsSizeable gives (4, 4 + kCaptionHeight, 4, 4).
TRect TCustomForm::NonClientInsets() const
{
    if (Parent()) return TCustomControl::NonClientInsets();
    uint32_t st = WindowStyle(), ex = WindowExStyle();
    int frame = 0;
    if (st & WS_THICKFRAME)
        frame = 4;
    else if ((st & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME))
        frame = 3;
    else if (st & WS_BORDER)
        frame = 1;
    // WS_CAPTION spans more than one bit; a caption needs all of them, and tool windows use the
    // shorter height.
    int caption = (st & WS_CAPTION) == WS_CAPTION
        ? ((ex & WS_EX_TOOLWINDOW) ? kToolCaptionHeight : kCaptionHeight)
        : 0;
    return TRect{frame, frame + caption, frame, frame};
}

TWindowFlags TCustomForm::Flags() const
{
    TWindowFlags f;
    // No full caption means an undecorated window, which is what bsNone's WS_POPUP-only style
    // gives.
    f.borderless = (WindowStyle() & WS_CAPTION) != WS_CAPTION;
    f.stayOnTop = WindowExStyle() & WS_EX_TOPMOST;
    f.toolWindow = WindowExStyle() & WS_EX_TOOLWINDOW;
    return f;
}

// Screen position of the client area: the form's own position plus the insets, added to the
// parent's client origin when the form is embedded.
TPoint TCustomForm::ClientOrigin() const
{
    TRect in = NonClientInsets();
    if (Parent()) {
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

// New params change the insets, so the backend window gets new flags and is moved to the new
// client rect.
void TCustomForm::SetBorderStyle(TBorderStyle style)
{
    if (style == borderStyle_) return;
    borderStyle_ = style;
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

// Tab without Alt or Ctrl cycles focus, backwards with Shift; arrows move focus among the siblings
// of the focused control; WM_CLOSE runs Close; CM_RELEASE deletes the form; CM_RECREATEWND brings
// the backend window in line with the new params.
void TCustomForm::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case CM_DIALOGKEY: {
        uint16_t key = static_cast<uint16_t>(m.WParam);
        TShiftState shift = KeyDataToShiftState(m.LParam);
        if (key == VK_TAB && !(shift & (ssAlt | ssCtrl))) {
            SelectNext(focusedControl_, !(shift & ssShift), true);
            // Result 1 tells UiInput::Key that the key was used, so no WM_KEYDOWN follows.
            m.Result = 1;
            return;
        }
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
        Close();
        return;
    // Posted by Release, so the form is deleted from the message loop rather than inside the
    // handler that asked for it.
    case CM_RELEASE:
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

// A top-level form is showing only while it is visible and holds a backend window; an embedded one
// follows its parent.
bool TCustomForm::Showing() const
{
    if (!Visible()) return false;
    if (Parent()) return Parent()->Showing();
    return window_ != nullptr;
}

namespace {
// A surface the bitmap limits allow: at least 1 x 1, at most the largest bitmap.
TSize SurfaceSize(int w, int h)
{
    // Each side is clamped to [1, kMaxBitmapSide], then the height is halved until w*h, computed
    // in 64 bits, fits kMaxBitmapPixels. Example with a limit of 100: 20 x 20 becomes 20 x 10 and
    // then 20 x 5.
    w = std::clamp(w, 1, kMaxBitmapSide);
    h = std::clamp(h, 1, kMaxBitmapSide);
    while (static_cast<int64_t>(w) * h > kMaxBitmapPixels) h /= 2;
    return TSize{w, h};
}
}  // namespace

// Creates the surface and backend window of a top-level form only once, and queues the whole
// client area so the first pass fills it. Embedded forms never get one and paint into their host's
// surface.
void TCustomForm::EnsureWindow()
{
    if (Parent() || window_) return;
    TSize size = SurfaceSize(ClientWidth(), ClientHeight());
    surface_ = std::make_unique<TBitmap>(size.cx, size.cy, pf32bit);
    window_ = CurrentBackend().CreateWindow(this, ClientRectOnScreen(), Flags(), Caption());
    invalid_.clear();
    AddRect(invalid_, TRect{0, 0, ClientWidth(), ClientHeight()});
    EnsurePrepareHook();
}

// Frees the window and the surface and forgets the pending damage, which referred to that surface.
void TCustomForm::DropWindow()
{
    window_.reset();
    surface_.reset();
    invalid_.clear();
    dirty_.clear();
}

// Positions a top-level form once, on first show: centred in the work area, or centred over the
// main or owner form. Example: a form 400 wide in a work area from 0 to 1280 gets Left = 0 + (1280
// - 400) / 2 = 440.
void TCustomForm::PlaceOnFirstShow()
{
    if (placed_) return;
    placed_ = true;
    if (Parent()) return;
    TRect work = CurrentBackend().WorkArea();
    switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
        SetBounds(work.Left + (work.Width() - Width()) / 2,
            work.Top + (work.Height() - Height()) / 2, Width(), Height());
        break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
        TCustomForm* ref = dynamic_cast<TCustomForm*>(Owner());
        // poOwnerFormCenter uses the main form when the owner is not a form.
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
    // While loading, visibility is only recorded; FinishCreate shows the form afterwards.
    if (!Loading()) ShowingChanged();
}

// Acts only when Visible differs from showingNow_, so repeated calls do nothing. Showing places
// the form, creates its window, applies a maximized state, picks a first active control, fires
// OnShow and activates. Hiding fires OnHide, deactivates, hides the window and passes activation
// to another form.
void TCustomForm::ShowingChanged()
{
    bool nowShowing = Visible();
    if (nowShowing == showingNow_) return;
    showingNow_ = nowShowing;
    if (nowShowing) {
        PlaceOnFirstShow();
        if (!Parent()) {
            EnsureWindow();
            if (windowState_ == wsMaximized) {
                restoreBounds_ = BoundsRect();
                SetBoundsRect(CurrentBackend().WorkArea());
            }
            window_->SetState(windowState_);
            window_->SetVisible(true);
        }
        if (!activeControl_) activeControl_ = FindNextControl(nullptr, true, true, false);
        DoShow();
        // showingNow_ is checked again because an OnShow handler may have hidden the form.
        if (!Parent() && windowState_ != wsMinimized && showingNow_) SetActive(true);
        Invalidate();
    } else {
        DoHide();
        if (active_) SetActive(false);
        if (window_) window_->SetVisible(false);
        if (S().screen && S().screen->activeForm_ == nullptr) {
            // Hand activation, and the keyboard with it, back to the form that had it
            // last; else to the most recent other visible top-level form.
            auto usable = [this](
                              TCustomForm* f) { return f != this && f->Showing() && !f->Parent(); };
            const auto& recent = S().screen->activations_;
            const auto& forms = S().screen->forms_;
            TCustomForm* next = nullptr;
            // activations_ holds the most recent first, so the first usable entry is the form that
            // was active last; the fallback scans forms_ from the newest.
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
    // Raised even when it was already visible, so Show brings an existing form to the front.
    if (window_) window_->Raise();
}

// Makes this the single active form: deactivates the previous one, moves this form to the front of
// activations_, sends CM_ACTIVATE and OnActivate, gives focus back to the focused control or
// focuses the active control, and starts text input on the window. Deactivating sends WM_KILLFOCUS
// but keeps focusedControl_ for the next activation.
void TCustomForm::SetActive(bool active)
{
    if (active == active_) return;
    TScreen* screen = S().screen;
    if (active) {
        if (screen && screen->activeForm_ && screen->activeForm_ != this)
            screen->activeForm_->SetActive(false);
        active_ = true;
        if (screen) {
            screen->activeForm_ = this;
            auto& a = screen->activations_;
            a.erase(std::remove(a.begin(), a.end(), this), a.end());
            a.insert(a.begin(), this);
        }
        Perform(CM_ACTIVATE);
        Activate();
        if (focusedControl_) {
            focusedControl_->Perform(WM_SETFOCUS);
        } else if (activeControl_ && activeControl_->CanFocus()) {
            SetFocusedControl(activeControl_);
        }
        CurrentBackend().StartTextInput(window_.get(), TRect{});
    } else {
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
    // While loading, the control need not be focusable yet, but it must belong to this form; focus
    // moves at once only while the form is active.
    if (control && (GetParentForm(control) != this || (!Loading() && !control->CanFocus())))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    activeControl_ = control;
    if (active_ && control) SetFocusedControl(control);
}

void TCustomForm::FocusControl(TWinControl* control)
{
    // Unlike SetActiveControl, on an inactive form this clears focusedControl_, so the next
    // activation focuses activeControl_ afresh.
    if (control && (GetParentForm(control) != this || !control->CanFocus()))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    activeControl_ = control;
    if (active_)
        SetFocusedControl(control);
    else
        focusedControl_ = nullptr;
}

// Moves focus, sending WM_KILLFOCUS and WM_SETFOCUS only while active, then CM_EXIT up the old
// parent chain as far as the first shared ancestor and CM_ENTER down the new chain from the
// outermost control. A handler that moves focus elsewhere stops the enter sequence. Returns
// whether control still has focus at the end.
bool TCustomForm::SetFocusedControl(TWinControl* control)
{
    if (control == focusedControl_) return true;
    TWinControl* old = focusedControl_;
    focusedControl_ = control;
    activeControl_ = control;
    if (old && active_) old->Perform(WM_KILLFOCUS, control ? control->Handle() : 0);
    // The kill-focus handler may already have moved focus on, in which case no WM_SETFOCUS is
    // sent.
    if (control && active_ && focusedControl_ == control)
        control->Perform(WM_SETFOCUS, old ? old->Handle() : 0);
    // Exit from the old chain up to the common ancestor, enter down the new one.
    std::vector<TWinControl*> newChain;
    // Both chains stop short of the form itself.
    for (TWinControl* c = control; c && c != this; c = c->Parent()) newChain.push_back(c);
    for (TWinControl* c = old; c && c != this; c = c->Parent()) {
        if (std::find(newChain.begin(), newChain.end(), c) != newChain.end()) break;
        // The exit walk stops at a control that has left the form during the earlier handlers.
        if (!ContainsControl(c)) break;
        c->Perform(CM_EXIT);
    }
    std::vector<TWinControl*> oldChain;
    for (TWinControl* c = old; c && c != this; c = c->Parent()) oldChain.push_back(c);
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it) {
        if (std::find(oldChain.begin(), oldChain.end(), *it) != oldChain.end()) continue;
        if (focusedControl_ != control) break;
        (*it)->Perform(CM_ENTER);
    }
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
    return focusedControl_ == control;
}

// OnCloseQuery can set canClose to false to refuse the close.
bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    FireEvent(OnCloseQuery, this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& action) { FireEvent(OnClose, this, action); }

void TCustomForm::Close()
{
    // Modal forms only set a result; ShowModal then runs CloseQuery and OnClose itself.
    if (modal_) {
        // The modal loop finishes the close (and asks OnClose) when it sees the result.
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    // OnClose sees caHide, or caFree for the main form, and may change it; caNone cancels.
    if (S().app && S().app->MainForm() == this) action = caFree;
    DoClose(action);
    if (action == caNone) return;
    // Closing the main form ends the application and hides the form; other forms are hidden,
    // minimized or released as the action says.
    if (S().app && S().app->MainForm() == this) {
        S().app->Terminate();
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
        Release();
        break;
    default:
        break;
    }
}

// Runs a nested loop until the form is freed, hidden, given a modal result, or the loop is
// terminated. A result then goes through CloseQuery and OnClose, and a refusal or caNone clears it
// so the loop runs on. After hiding, the previously active form is activated again if it still
// exists and is visible. A freed form returns mrCancel at once.
int TCustomForm::ShowModal()
{
    if (Visible() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
    modal_ = true;
    modalResult_ = mrNone;
    S().modalStack.push_back(this);
    TCustomForm* previous = S().screen ? S().screen->activeForm_ : nullptr;
    // A control holding capture would otherwise keep mouse input away from the modal form.
    if (S().capture) SetCaptureControl(nullptr);
    // A handler may free the form while its modal loop runs: everything after the loop
    // checks that it is still alive.
    std::shared_ptr<bool> alive = alive_;
    // Runs on every way out of this function, exceptions included, but leaves a freed form's
    // fields untouched.
    struct Cleanup {
        TCustomForm* self;
        std::shared_ptr<bool> alive;
        ~Cleanup()
        {
            if (!*alive) return;
            auto& stack = S().modalStack;
            stack.erase(std::remove(stack.begin(), stack.end(), self), stack.end());
            self->modal_ = false;
        }
    } cleanup{this, alive};
    Show();
    // The hook is posted so it runs from inside the modal loop once the form is showing; the alive
    // flag covers a form freed before then.
    if (S().modalHook) {
        auto hook = S().modalHook;
        EventLoop::Main().Post([hook, this, alive] {
            if (*alive) hook(this);
        });
    }
    EventLoop& loop = EventLoop::Main();
    for (;;) {
        loop.RunUntil(
            [this, alive] { return !*alive || modalResult_ != mrNone || !Visible(); }, -1);
        if (!*alive) return mrCancel;
        if (loop.Terminated() || !Visible() || modalResult_ == mrNone) {
            // Ended from outside, hidden, or nothing can happen any more (virtual time).
            if (modalResult_ == mrNone) modalResult_ = mrCancel;
            break;
        }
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
        // A released form is deleted later, by the posted CM_RELEASE, so the rest of this function
        // can still use it.
        if (action == caFree) Release();
        break;
    }
    int result = modalResult_;
    Hide();
    if (previous && previous != this && previous->Visible() && S().screen &&
        std::find(S().screen->forms_.begin(), S().screen->forms_.end(), previous) !=
            S().screen->forms_.end())
        previous->SetActive(true);
    return result;
}

// Posts CM_RELEASE to the form's own handle only once; further calls before the deletion post
// nothing.
void TCustomForm::Release()
{
    if (releasing_) return;
    releasing_ = true;
    PostMessage(Handle(), CM_RELEASE, 0, 0);
}

// Ends construction with a load cycle, a layout pass and OnCreate.
void TCustomForm::FinishCreate()
{
    BeginLoading();
    EndLoading();
    Realign();
    FireEvent(OnCreate, this);
    // A form defined visible is shown once created, as a loaded form is.
    if (Visible() && !showingNow_) ShowingChanged();
}

// When the clamped client size changed, the surface is resized and the whole of it queued for
// repainting; then the backend window is moved.
void TCustomForm::SetBounds(int left, int top, int width, int height)
{
    TCustomControl::SetBounds(left, top, width, height);
    if (window_) {
        TSize size = SurfaceSize(ClientWidth(), ClientHeight());
        int cw = size.cx, ch = size.cy;
        if (surface_->Width() != cw || surface_->Height() != ch) {
            surface_->SetSize(cw, ch);
            invalid_.clear();
            AddRect(invalid_, TRect{0, 0, cw, ch});
        }
        window_->SetBounds(ClientRectOnScreen());
    }
}

// Without a window only the state is stored, and ShowingChanged applies a maximized state later.
// Maximizing saves the bounds and fills the work area; going from maximized back to normal
// restores the saved bounds; minimizing deactivates the form.
void TCustomForm::SetWindowState(TWindowState state)
{
    if (state == windowState_) return;
    TWindowState old = windowState_;
    windowState_ = state;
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

// Embedding drops the backend window, since the form then paints into its host, and activates the
// host form if this form was active. Unparenting builds a top-level window again when the form is
// visible.
void TCustomForm::SetParent(TWinControl* parent)
{
    if (parent == Parent()) return;
    bool wasActive = active_;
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

void TCustomForm::BackendMouse(
    TMouseInputKind kind, TMouseButton button, TPoint client, TShiftState shift, int wheelDelta)
{
    UiInput::Mouse(this, kind, button, client, shift, wheelDelta);
}

void TCustomForm::BackendMouseLeft()
{
    // Hover is cleared only when the hovered control belongs to this form, because another form
    // may already hold hover.
    if (S().screen && S().screen->mouseControl_ && GetParentForm(S().screen->mouseControl_) == this)
        UiInput::SetHover(nullptr);
}

void TCustomForm::BackendKey(bool down, uint16_t vk, TShiftState shift, bool repeat)
{
    UiInput::Key(this, down, vk, shift, repeat);
}

void TCustomForm::BackendText(const std::string& utf8)
{
    if (UiInput::BlockedByModal(this)) return;
    // Committed UTF-8 text goes to Char one UTF-16 unit at a time, so a surrogate pair arrives as
    // two WM_CHARs.
    for (char16_t ch : Utf8ToUtf16(utf8)) UiInput::Char(this, ch, false);
}

// Updates the in-progress IME text: erases the old drawing, stores the new string and marks it for
// drawing. A composition is bracketed by WM_IME_STARTCOMPOSITION and WM_IME_ENDCOMPOSITION around
// WM_IME_COMPOSITION updates, and an empty string ends it.
void TCustomForm::BackendComposition(const std::string& utf8, int)
{
    if (UiInput::BlockedByModal(this)) return;
    TWinControl* target = UiInput::KeyTarget(this);
    Painter::EraseComposition();
    S().composition = Utf8ToUtf16(utf8);
    if (!utf8.empty()) {
        S().compositionShownIn = this;
        S().compositionPending = true;
        EnsurePrepareHook();
    } else {
        S().compositionShownIn = nullptr;
    }
    if (!composing_ && !utf8.empty()) {
        composing_ = true;
        target->Perform(WM_IME_STARTCOMPOSITION);
    }
    // Also sent for the final empty string, before the end message.
    if (composing_) target->Perform(WM_IME_COMPOSITION, 0, 0x8 /* GCS_COMPSTR */);
    if (utf8.empty() && composing_) {
        composing_ = false;
        target->Perform(WM_IME_ENDCOMPOSITION);
    }
}

void TCustomForm::BackendCloseRequest()
{
    if (UiInput::BlockedByModal(this)) return;
    Close();
}

// The backend reports the client origin and the form shifts by the difference. Example: origin
// (105,230) against a ClientOrigin of (100,200) moves Left by 5 and Top by 30. TCustomControl's
// SetBounds skips this class's override, which would send the bounds back to the window.
void TCustomForm::BackendMoved(TPoint origin)
{
    TPoint now = ClientOrigin();
    if (now == origin) return;
    TCustomControl::SetBounds(
        Left() + origin.X - now.X, Top() + origin.Y - now.Y, Width(), Height());
}

// Keeps the non-client size: the new outer size is cw and ch plus the current difference between
// outer and client size.
void TCustomForm::BackendResized(int cw, int ch)
{
    if (cw == ClientWidth() && ch == ClientHeight()) return;
    SetBounds(Left(), Top(), Width() - ClientWidth() + cw, Height() - ClientHeight() + ch);
}

// Activation of a blocked form is passed on to the innermost modal form instead.
void TCustomForm::BackendActivated(bool active)
{
    if (active && UiInput::BlockedByModal(this)) {
        if (!S().modalStack.empty()) S().modalStack.back()->SetActive(true);
        return;
    }
    SetActive(active);
}

// Records a state the window itself changed, without sending it back to the window.
void TCustomForm::BackendStateChanged(TWindowState state)
{
    windowState_ = state;
    if (state == wsMinimized && active_) SetActive(false);
}

// The surface still holds the pixels, so the whole surface is only presented again, not repainted.
void TCustomForm::BackendExposed()
{
    if (surface_) AddRect(dirty_, TRect{0, 0, surface_->Width(), surface_->Height()});
    EnsurePrepareHook();
}

// ============ TScreen ============

TCustomForm* TScreen::Forms(int index) const
{
    // Out-of-range indices throw the list index error.
    if (index < 0 || index >= FormCount()) ThrowListIndexError(index);
    return forms_[static_cast<size_t>(index)];
}

TWinControl* TScreen::ActiveControl() const
{
    return activeForm_ ? activeForm_->focusedControl_ : nullptr;
}

void TScreen::SetCursor(TCursor cursor)
{
    cursor_ = cursor;
    // Takes effect at once for the hovered control.
    UiInput::UpdateCursor(mouseControl_, HTCLIENT);
}

// Cursor ids are 1-based positions in cursorResources_, and a name already registered returns its
// old id, so registering "a", "b", "a" yields 1, 2, 1.
TCursor TScreen::RegisterCursor(const std::string& resourceName)
{
    for (size_t i = 0; i < cursorResources_.size(); ++i)
        if (cursorResources_[i] == resourceName) return static_cast<TCursor>(i + 1);
    cursorResources_.push_back(resourceName);
    return static_cast<TCursor>(cursorResources_.size());
}

std::string TScreen::CursorResource(TCursor cursor) const
{
    // Inverse of RegisterCursor: 0, negative or unknown ids give an empty name.
    if (cursor <= 0 || static_cast<size_t>(cursor) > cursorResources_.size()) return {};
    return cursorResources_[static_cast<size_t>(cursor) - 1];
}

// ============ TApplication ============

TApplication::TApplication(TComponent* owner) : TComponent(owner)
{
    // Posted messages pass through OnMessage; the handler is copied before the call, so it can
    // replace OnMessage while it runs.
    SetPostedMessageHook([this](TMsg& msg) {
        if (!OnMessage) return false;
        bool handled = false;
        auto hook = OnMessage;
        hook(msg, handled);
        return handled;
    });
    // Exceptions escaping from loop callbacks go to HandleException.
    EventLoop::Main().SetExceptionHandler([this] { HandleException(this); });
}

TApplication::~TApplication()
{
    Destroying();
    // Removes the hooks that hold this object before the owned components are destroyed.
    SetPostedMessageHook(nullptr);
    EventLoop::Main().SetExceptionHandler(nullptr);
    DestroyComponents();
}

void TApplication::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Clears mainForm_ when the main form is freed, which ends Run.
    if (operation == opRemove && component == mainForm_) mainForm_ = nullptr;
}

void TApplication::Initialize() { EnsurePrepareHook(); }

void TApplication::ShowMainForm()
{
    // Nothing happens without a main form or when showing it is turned off.
    if (!mainForm_ || !showMainForm_) return;
    if (mainForm_->WindowState() == wsMinimized) Minimize();
    mainForm_->SetVisible(true);
}

// Pumps the main loop until it is terminated or the main form is gone.
void TApplication::Run()
{
    ShowMainForm();
    EventLoop& loop = EventLoop::Main();
    while (!loop.Terminated()) {
        loop.RunOnce(-1);
        if (!mainForm_) break;
    }
}

void TApplication::Terminate() { EventLoop::Main().Quit(); }

bool TApplication::Terminated() const { return EventLoop::Main().Terminated(); }

void TApplication::ProcessMessages() { EventLoop::Main().ProcessPending(); }

void TApplication::HandleMessage() { EventLoop::Main().RunOnce(-1); }

// Sorts the exception currently being handled by rethrowing it; called outside a catch block there
// is none, and it returns. Each message is kept in errors_, and a std::exception goes to
// OnException when set, otherwise to stderr.
void TApplication::HandleException(TObject* sender)
{
    std::exception_ptr e = std::current_exception();
    if (!e) return;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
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
    // A set handler replaces the dialog; an empty caption falls back to the application title.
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
    // Reads the /proc/self/exe link, which Linux provides; readlink adds no terminator, so the
    // string is built from the returned length, and a failure gives an empty name.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<size_t>(n));
}

TApplication* Application()
{
    // The screen and the application are created together, the screen first.
    if (!S().app) {
        S().screen = new TScreen(nullptr);
        S().app = new TApplication(nullptr);
    }
    return S().app;
}

TScreen* Screen()
{
    Application();
    return S().screen;
}

// Brings the module back to its starting state. It stops the caret timer, clears input state,
// deletes the application and then each form still listed, clears clipboard, paint and composition
// state, and resets the event loop and window handles.
void ResetApplicationForTests()
{
    auto& s = S();
    if (s.caret.timer) EventLoop::Main().RemoveTimer(s.caret.timer);
    s.caret = CaretState{};
    s.capture = nullptr;
    ui_detail::ResetScrollBarTracking();
    s.sizeMove = SizeMoveState{};
    s.lastClick = ClickState{};
    s.modalStack.clear();
    s.modalHook = nullptr;
    SetPopupMenuHandler(nullptr);
    if (s.app) {
        TApplication* app = s.app;
        delete app;
        s.app = nullptr;
    }
    // Each form's destructor erases it from forms_, so deleting the last form repeatedly empties
    // the list.
    if (s.screen) {
        // Forms that nobody owned.
        while (!s.screen->forms_.empty()) delete s.screen->forms_.back();
        delete s.screen;
        s.screen = nullptr;
    }
    s.clipFormats.clear();
    s.clipOwned = false;
    s.paintStack.clear();
    s.windowDCs.clear();
    s.composition.clear();
    s.compositionOwner = 0;
    s.compositionFont.reset();
    s.compositionShownIn = nullptr;
    s.compositionPending = false;
    ResetWindowHandlesForTests();
    EventLoop::Main().ResetForTests();
    EventLoop::Main().SetEventSource(&CurrentBackend());
    // Zeroed so that EnsurePrepareHook installs a hook again on the reset loop.
    s.prepareHook = 0;
    s.painting = false;
}

// ============ TTimer ============

TTimer::TTimer(TComponent* owner) : TComponent(owner)
{
    // A hidden message window receives WM_TIMER, and exceptions from the handler go to the
    // application handler.
    window_ = AllocateHWnd([this](TMessage& m) {
        if (m.Msg == WM_TIMER) {
            try {
                Timer();
            } catch (...) {
                Application()->HandleException(this);
            }
        }
    });
}

TTimer::~TTimer()
{
    // Cleared first, so Timer() fires nothing from here on.
    enabled_ = false;
    DeallocateHWnd(window_);
}

// Always kills timer 1, then starts it again only with a nonzero interval, enabled_ set and a
// handler present, so any change restarts the countdown.
void TTimer::UpdateTimer()
{
    KillTimer(window_, 1);
    if (interval_ != 0 && enabled_ && onTimer_) {
        if (SetTimer(window_, 1, interval_) == 0)
            throw EOutOfResources("Not enough timers available");
    }
}

void TTimer::SetEnabled(bool value)
{
    if (value == enabled_) return;
    enabled_ = value;
    UpdateTimer();
}

void TTimer::SetInterval(uint32_t value)
{
    if (value == interval_) return;
    interval_ = value;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler)
{
    onTimer_ = std::move(handler);
    UpdateTimer();
}

void TTimer::Timer()
{
    if (enabled_) FireEvent(onTimer_, this);
}

// The hook is called with each form once its ShowModal loop starts.
void SetModalStartHook(std::function<void(TCustomForm*)> hook) { S().modalHook = std::move(hook); }

// ============ caret ============

bool CreateCaret(HWND wnd, int width, int height)
{
    // Only one caret exists at a time, so creating a caret replaces the previous one. The new
    // caret is hidden at (0,0) until ShowCaret.
    if (!TWinControl::FindControl(wnd)) return false;
    DestroyCaret();
    auto& c = S().caret;
    c.owner = wnd;
    c.width = width;
    c.height = height;
    c.pos = {};
    c.hideCount = 1;
    return true;
}

bool DestroyCaret() { return Painter::DestroyCaret(); }

// Stops the blink timer and queues the last drawn rect for presenting, then resets the state to no
// caret.
bool Painter::DestroyCaret()
{
    auto& c = S().caret;
    if (!c.owner) return false;
    if (c.timer) EventLoop::Main().RemoveTimer(c.timer);
    if (c.shownIn) AddRect(c.shownIn->dirty_, c.shownRect);
    c = CaretState{};
    return true;
}

bool ShowCaret(HWND wnd)
{
    auto& c = S().caret;
    // A null wnd matches any owner; ShowCaret counts hides down but never below 0.
    if (!c.owner || (wnd && wnd != c.owner)) return false;
    if (c.hideCount > 0) --c.hideCount;
    Painter::RestartBlink();
    return true;
}

bool HideCaret(HWND wnd)
{
    auto& c = S().caret;
    if (!c.owner || (wnd && wnd != c.owner)) return false;
    ++c.hideCount;
    Painter::RestartBlink();
    return true;
}

// Also tells the backend where text input is, in form client coordinates, so an IME window can
// follow the caret.
bool SetCaretPos(int x, int y)
{
    auto& c = S().caret;
    if (!c.owner) return false;
    c.pos = TPoint{x, y};
    Painter::RestartBlink();
    if (TWinControl* owner = TWinControl::FindControl(c.owner)) {
        TCustomForm* form = ui_detail::SurfaceForm(owner);
        if (form && form->Active() && form->Window()) {
            TPoint o = ui_detail::ClientOriginInForm(owner);
            CurrentBackend().StartTextInput(
                form->Window(), Bounds(o.X + x, o.Y + y, c.width, c.height));
        }
    }
    return true;
}

bool GetCaretPos(TPoint& p)
{
    auto& c = S().caret;
    if (!c.owner) return false;
    p = c.pos;
    return true;
}

void SetCompositionWindow(HWND wnd, TPoint p)
{
    // An owner of 0 makes DrawComposition place the text at the caret instead.
    S().compositionOwner = wnd;
    S().compositionPoint = p;
}

void SetCompositionFont(HWND, const TFont& font)
{
    // Stores its own copy of the font; one font serves every window.
    S().compositionFont = std::make_unique<TFont>(font);
}

std::u16string ImeCompositionString() { return S().composition; }

namespace ui_detail {
// Paired with PopPaint around a control's paint, so BeginPaint inside it finds that control's DC.
void PushPaint(TWinControl* control, HDC dc) { S().paintStack.push_back(PaintFrame{control, dc}); }
void PopPaint()
{
    if (!S().paintStack.empty()) S().paintStack.pop_back();
}
}  // namespace ui_detail

namespace {
TCanvas* NullDC()
{
    if (!S().screenDC) S().screenDC = std::make_unique<TCanvas>(nullptr);
    return S().screenDC.get();
}
}  // namespace

// When wnd's control is the one on top of the paint stack, returns that paint's DC with rcPaint
// taken from its clip box; any other call gets the shared null canvas.
HDC BeginPaint(HWND wnd, PAINTSTRUCT& ps)
{
    ps = PAINTSTRUCT{};
    TWinControl* c = TWinControl::FindControl(wnd);
    auto& stack = S().paintStack;
    if (c && !stack.empty() && stack.back().control == c) {
        ps.hdc = stack.back().dc;
        ps.hdc->GetClipBox(ps.rcPaint);
        ps.fErase = false;  // the pass has sent WM_ERASEBKGND already
        return ps.hdc;
    }
    ps.hdc = NullDC();
    return ps.hdc;
}

bool EndPaint(HWND, const PAINTSTRUCT&) { return true; }

// Each call makes a new canvas, owned by windowDCs until ReleaseDC; a handle that names no control
// gets a canvas with no control.
HDC GetDC(HWND wnd)
{
    TWinControl* c = wnd ? TWinControl::FindControl(wnd) : nullptr;
    if (!c) {
        auto dc = std::make_unique<TControlCanvas>(nullptr);
        HDC h = dc.get();
        S().windowDCs[h] = std::move(dc);
        return h;
    }
    auto dc = std::make_unique<TControlCanvas>(c);
    dc->AdoptRetained();
    HDC h = dc.get();
    S().windowDCs[h] = std::move(dc);
    return h;
}

// Returns 1 when the DC was one handed out by GetDC and is now freed, else 0.
int ReleaseDC(HWND, HDC dc) { return S().windowDCs.erase(dc) ? 1 : 0; }

bool InvalidateRect(HWND wnd, const TRect* rect, bool)
{
    TWinControl* c = TWinControl::FindControl(wnd);
    if (!c) return false;
    // A null rect means the whole client area.
    if (rect)
        c->InvalidateRect(*rect);
    else
        c->InvalidateRect(c->ClientRect());
    return true;
}

bool UpdateWindow(HWND wnd)
{
    TWinControl* c = TWinControl::FindControl(wnd);
    if (!c) return false;
    c->Update();
    return true;
}

bool ScrollWindow(HWND wnd, int, int, const TRect* scroll, const TRect* clip)
{
    TWinControl* c = TWinControl::FindControl(wnd);
    if (!c) return false;
    // Repainting the area is always right; moving retained pixels would also have to
    // move the parts still waiting to be painted.
    TRect r = scroll ? *scroll : c->ClientRect();
    // The scroll amounts are not used; the area, cut down by clip, is invalidated instead.
    if (clip) IntersectRect(r, r, *clip);
    c->InvalidateRect(r);
    return true;
}

TControl* GetCaptureControl() { return S().capture; }

// The old holder hears WM_CAPTURECHANGED; backend capture is released only when capture is
// cleared, since Mouse takes backend capture itself on each press.
void SetCaptureControl(TControl* control)
{
    TControl* old = S().capture;
    if (old == control) return;
    S().capture = control;
    if (old) old->Perform(WM_CAPTURECHANGED, 0, 0);
    if (!control) CurrentBackend().ReleaseCapture();
}

// ============ clipboard ============

std::string TClipboard::AsText() const { return CurrentBackend().ClipboardText(); }

// Setting text starts a fresh clipboard: other formats are dropped and the text is recorded, so
// later formats are tied to it.
void TClipboard::SetAsText(const std::string& utf8)
{
    S().clipFormats.clear();
    CurrentBackend().SetClipboardText(utf8);
    S().clipTextWhenSet = utf8;
    S().clipOwned = true;
}

bool TClipboard::HasFormat(uint32_t format) const
{
    // Text formats follow the backend text. Other formats count only while this process set the
    // clipboard and the backend text is unchanged since, so text copied by another program removes
    // them.
    if (format == CF_TEXT || format == CF_UNICODETEXT) return !AsText().empty();
    return S().clipOwned && S().clipTextWhenSet == AsText() && S().clipFormats.count(format) != 0;
}

void TClipboard::SetBuffer(uint32_t format, const std::string& bytes)
{
    // Text is set through SetAsText. If the clipboard changed from outside, the old formats are
    // dropped and the current text becomes the new mark, so the formats sit beside whatever text
    // is there.
    if (format == CF_TEXT || format == CF_UNICODETEXT) return;
    if (!S().clipOwned || S().clipTextWhenSet != AsText()) {
        S().clipFormats.clear();
        S().clipTextWhenSet = AsText();
        S().clipOwned = true;
    }
    S().clipFormats[format] = bytes;
}

std::string TClipboard::GetBuffer(uint32_t format) const
{
    if (!HasFormat(format)) return {};
    auto it = S().clipFormats.find(format);
    return it == S().clipFormats.end() ? std::string() : it->second;
}

void TClipboard::Clear()
{
    // Empties the text and the formats but stays owned, so SetBuffer can add formats beside the
    // empty text.
    S().clipFormats.clear();
    CurrentBackend().SetClipboardText("");
    S().clipTextWhenSet.clear();
    S().clipOwned = true;
}

TClipboard* Clipboard()
{
    static TClipboard clipboard;
    return &clipboard;
}

uint32_t RegisterClipboardFormat(const std::string& name)
{
    auto& m = S().registeredFormats;
    auto it = m.find(name);
    if (it != m.end()) return it->second;
    uint32_t id = 0xC000 + static_cast<uint32_t>(m.size());
    m[name] = id;
    return id;
}
