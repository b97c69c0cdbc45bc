// The caret (one for the program, owned by a window, blinking while shown) and the text
// an input method is composing, both drawn over the form's retained surface.

#include <algorithm>
#include <memory>

#include "platform/loop/EventLoop.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UiInternal.h"

namespace {

// owner 0 means no caret exists. hideCount starts at 1, so a new caret stays hidden until
// ShowCaret. timer 0 means no blink timer. shownIn and shownRect hold the form area last marked
// for the caret, so its old place can be presented again when it moves or goes.
struct CaretState {
    HWND owner = 0;
    int width = 0, height = 0;
    TPoint pos{};
    int hideCount = 1;
    bool blinkOn = true;
    int timer = 0;
    TCustomForm* shownIn = nullptr;
    TRect shownRect{};
};

// pending asks the next paint pass to draw the text; shownIn says which form the text currently
// belongs to.
struct CompositionState {
    std::u16string text;
    TPoint point{};  // client coordinates of owner
    HWND owner = 0;  // 0: at the caret of the focused control
    std::unique_ptr<TFont> font;
    TCustomForm* shownIn = nullptr;
    TRect shown{};  // form coordinates of the text drawn last
    bool pending = false;
};

CaretState& C()
{
    static CaretState s;
    return s;
}

CompositionState& Ime()
{
    static CompositionState s;
    return s;
}

// The caret is drawn as an overlay at present time, not into the surface. So marking the old and
// new rectangles for present is enough, and no repaint is needed. A zero width still covers one
// column: an origin of (10,20), a position of (5,3), width 0 and height 14 give a 1×14 rectangle
// at (15,23).
void MarkCaretDirty()
{
    auto& c = C();
    if (c.shownIn) ui_detail::MarkPresent(c.shownIn, c.shownRect), c.shownIn = nullptr;
    TWinControl* owner = c.owner ? TWinControl::FindControl(c.owner) : nullptr;
    TCustomForm* form = owner ? ui_detail::SurfaceForm(owner) : nullptr;
    if (!form) return;
    TPoint org = ui_detail::ClientOriginInForm(owner);
    TRect r = Bounds(org.X + c.pos.X, org.Y + c.pos.Y, std::max(c.width, 1), c.height);
    ui_detail::MarkPresent(form, r);
    c.shownIn = form;
    c.shownRect = r;
}

// Every show, hide or move restarts the blink in its visible phase. A timer runs only while a
// caret exists and is not hidden; it flips blinkOn each kCaretBlinkMs and marks the area for
// present.
void RestartBlink()
{
    auto& c = C();
    c.blinkOn = true;
    if (c.timer) EventLoop::Main().RemoveTimer(c.timer), c.timer = 0;
    if (c.owner && c.hideCount == 0)
        c.timer = EventLoop::Main().AddTimer(kCaretBlinkMs, [] {
            C().blinkOn = !C().blinkOn;
            MarkCaretDirty();
        });
    MarkCaretDirty();
}

// Unlike the caret, the composition is drawn into the form's surface. It is drawn at the
// composition window's point when one is set, otherwise at the caret of the focused control. It
// needs non-empty text and an active form with a surface.
void DrawComposition(TCustomForm* form)
{
    auto& s = Ime();
    if (s.text.empty() || !form->Surface() || !form->Active()) return;
    TWinControl* owner = s.owner ? TWinControl::FindControl(s.owner) : form->FocusedControl();
    if (!owner || ui_detail::SurfaceForm(owner) != form) return;
    TPoint org = ui_detail::ClientOriginInForm(owner);
    TPoint at = s.owner ? s.point : TPoint{};
    if (!s.owner) GetCaretPos(at);
    TCanvas dc(form->Surface());
    dc.Font().Assign(s.font ? *s.font : owner->Font());
    TSize ext = dc.GetTextExtentPoint32W(s.text);
    // One extra row is added under the text for the underline filled below.
    TRect r = Bounds(org.X + at.X, org.Y + at.Y, ext.cx, ext.cy + 1);
    dc.SetBkColor(GetSysColor(COLOR_WINDOW));
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.ExtTextOutW(r.Left, r.Top, ETO_OPAQUE | ETO_CLIPPED, &r, s.text);
    dc.FillRect(TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom},
        CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT)));
    s.shownIn = form;
    s.shown = r;
    ui_detail::MarkPresent(form, r);
}

}  // namespace

namespace ui_detail {

// The overlay is clipped to the owner's visible client area. A caret partly scrolled out shows
// only the visible part, and one fully outside gives visible false.
TCaretOverlay CaretOverlay(TCustomForm* form)
{
    TCaretOverlay o;
    auto& c = C();
    // An overlay that does not show needs no place: the blink's dark half costs nothing.
    if (!c.blinkOn || c.hideCount > 0) return o;
    TWinControl* owner = c.owner ? TWinControl::FindControl(c.owner) : nullptr;
    if (!owner || !owner->Showing() || SurfaceForm(owner) != form) return o;
    TPoint org = ClientOriginInForm(owner);
    o.rect = Bounds(org.X + c.pos.X, org.Y + c.pos.Y, std::max(c.width, 1), c.height);
    TRect vis = VisibleClientInForm(owner);
    IntersectRect(o.rect, o.rect, vis);
    o.visible = !o.rect.IsEmpty();
    return o;
}

// When the control leaving is the caret's owner or one of its ancestors, the caret's last area is
// presented once more and forgotten.
void CaretControlLeaving(const TControl* control)
{
    auto& c = C();
    if (!c.owner) return;
    TWinControl* owner = TWinControl::FindControl(c.owner);
    if (owner && IsWithin(owner, control)) {
        if (c.shownIn) MarkPresent(c.shownIn, c.shownRect);
        c.shownIn = nullptr;
    }
}

// The old text was painted into the surface, so its area is invalidated for a repaint rather than
// only marked for present, as the caret's is.
void SetComposition(TCustomForm* form, const std::u16string& text)
{
    auto& s = Ime();
    // Its old place is repainted when it changes.
    if (s.shownIn) MarkInvalid(s.shownIn, s.shown);
    s.text = text;
    if (!text.empty()) {
        s.shownIn = form;
        s.pending = true;
        EnsurePaintPass();
    } else {
        s.shownIn = nullptr;
    }
}

// The text is drawn again when this form was repainted, since the repaint covered it, or when new
// text is waiting.
void DrawCompositionIfDue(TCustomForm* form, bool repainted)
{
    auto& s = Ime();
    if (s.shownIn != form || !(repainted || s.pending)) return;
    s.pending = false;
    DrawComposition(form);
}

// The timer is removed before the state is wiped, because the wipe loses its id.
void ResetCaretForTests()
{
    if (C().timer) EventLoop::Main().RemoveTimer(C().timer);
    C() = CaretState{};
    Ime() = CompositionState{};
}

}  // namespace ui_detail

// It fails for a window that does not exist. Otherwise it replaces any existing caret with a
// hidden one at (0,0).
bool CreateCaret(HWND wnd, int width, int height)
{
    if (!TWinControl::FindControl(wnd)) return false;
    DestroyCaret();
    auto& c = C();
    c.owner = wnd;
    c.width = width;
    c.height = height;
    c.pos = {};
    c.hideCount = 1;
    return true;
}

bool DestroyCaret()
{
    auto& c = C();
    if (!c.owner) return false;
    if (c.timer) EventLoop::Main().RemoveTimer(c.timer);
    // The destroyed caret's last area is presented so the overlay disappears.
    if (c.shownIn) ui_detail::MarkPresent(c.shownIn, c.shownRect);
    c = CaretState{};
    return true;
}

bool ShowCaret(HWND wnd)
{
    auto& c = C();
    if (!c.owner || (wnd && wnd != c.owner)) return false;
    // Hides and shows nest: two HideCaret calls need two ShowCaret calls, and the count never
    // drops below zero. A wnd of 0 matches any owner.
    if (c.hideCount > 0) --c.hideCount;
    RestartBlink();
    return true;
}

bool HideCaret(HWND wnd)
{
    auto& c = C();
    if (!c.owner || (wnd && wnd != c.owner)) return false;
    ++c.hideCount;
    RestartBlink();
    return true;
}

bool SetCaretPos(int x, int y)
{
    auto& c = C();
    if (!c.owner) return false;
    c.pos = TPoint{x, y};
    RestartBlink();
    // Moving the caret also moves the input method's text-input area to it, in form client
    // coordinates. This happens only for an active form that has a backend window.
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
    auto& c = C();
    if (!c.owner) return false;
    p = c.pos;
    return true;
}

void SetCompositionWindow(HWND wnd, TPoint p)
{
    Ime().owner = wnd;
    Ime().point = p;
}

// A copy is kept, so the caller's font may go away afterwards.
void SetCompositionFont(HWND, const TFont& font) { Ime().font = std::make_unique<TFont>(font); }

std::u16string ImeCompositionString() { return Ime().text; }
