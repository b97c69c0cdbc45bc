// The paint pass: before the loop waits, every form paints its invalid areas into its
// retained surface and presents what changed, with the caret and the text being composed
// drawn over it. Drawing outside the pass (GetDC) goes into the same surface.

#include <algorithm>
#include <map>
#include <memory>

#include "platform/loop/EventLoop.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UiInternal.h"

namespace {

struct PaintFrame {
    TWinControl* control;
    HDC dc;
};

struct PaintState {
    int prepareHook = 0;
    bool painting = false;
    std::vector<PaintFrame> paintStack;
    std::map<HDC, std::unique_ptr<TControlCanvas>> windowDCs;
    std::unique_ptr<TCanvas> screenDC;
    // Lists a pass takes over, kept so that an idle turn does not allocate (a pass never
    // runs inside another).
    std::vector<TCustomForm*> forms;
    std::vector<TRect> rects, dirty;
};

PaintState& P()
{
    static PaintState s;
    return s;
}

bool Covers(const TRect& outer, const TRect& inner)
{
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
        inner.Bottom <= outer.Bottom;
}

}  // namespace

struct Painter {
    // The control whose painting alone decides every pixel of r (form client coordinates),
    // with its corner in the form going to `at`: the deepest window whose bounds hold r, as
    // windows paint their own background and so hide what lies beneath them; or, within it,
    // an opaque graphic control that covers r with nothing painted over it there, such as a
    // ticker invalidating its own strip. Null when r needs the whole pass.
    static TControl* SolePainter(TCustomForm* form, const TRect& r, TPoint& at)
    {
        TWinControl* parent = form;
        TPoint origin{0, 0};            // the parent's client area in the form
        TWinControl* window = nullptr;  // the deepest window found so far
        TPoint windowAt{};
        auto deepestWindow = [&]() -> TControl* {
            at = windowAt;
            return window;
        };
        for (;;) {
            // The topmost control over r: windowed children are painted above graphic ones,
            // later ones above earlier ones.
            TControl* top = nullptr;
            for (int pass = 0; pass < 2 && !top; ++pass)
                for (int i = parent->ControlCount() - 1; i >= 0; --i) {
                    TControl* c = parent->Controls(i);
                    if (c->IsWinControl() != (pass == 0) || !c->Visible()) continue;
                    TRect b = c->BoundsRect(), overlap;
                    b.Offset(origin.X, origin.Y);
                    if (IntersectRect(overlap, b, r)) {
                        top = c;
                        break;
                    }
                }
            if (!top) return deepestWindow();
            TRect b = top->BoundsRect();
            b.Offset(origin.X, origin.Y);
            if (!Covers(b, r)) return deepestWindow();
            if (!top->IsWinControl()) {
                if (!(top->ControlStyle() & csOpaque)) return deepestWindow();
                at = TPoint{b.Left, b.Top};
                return top;
            }
            auto* w = static_cast<TWinControl*>(top);
            window = w;
            windowAt = TPoint{b.Left, b.Top};
            const TRect in = w->NonClientInsets();
            const TRect client = Bounds(b.Left + in.Left, b.Top + in.Top, w->ClientRect().Width(),
                w->ClientRect().Height());
            TRect clipped;  // the client area as painting clips it, within the bounds
            if (!IntersectRect(clipped, client, b) || !Covers(clipped, r)) return deepestWindow();
            origin = TPoint{client.Left, client.Top};
            parent = w;
        }
    }

    static void PaintForm(TCustomForm* form)
    {
        if (!form->surface_ || form->invalid_.empty()) return;
        std::vector<TRect>& rects = P().rects;
        rects.clear();
        rects.swap(form->invalid_);
        TRect in = form->NonClientInsets();
        for (const TRect& r : rects) {
            TCanvas dc(form->surface_.get());
            dc.IntersectClipRect(r.Left, r.Top, r.Right, r.Bottom);
            try {
                TPoint at;
                TControl* sole = SolePainter(form, r, at);
                if (sole && sole->IsWinControl()) {
                    static_cast<TWinControl*>(sole)->PaintTo(&dc, at.X, at.Y);
                } else if (sole) {
                    // As the parent paints a graphic child, with nothing beneath it.
                    dc.OffsetViewportOrg(at.X, at.Y);
                    dc.IntersectClipRect(0, 0, sole->Width(), sole->Height());
                    sole->Perform(WM_PAINT, reinterpret_cast<WPARAM>(&dc), 0);
                } else {
                    form->PaintTo(&dc, -in.Left, -in.Top);
                }
            } catch (...) {
                Application()->HandleException(form);
            }
            ui_detail::AddRect(form->dirty_, r);
        }
    }

    static void Present(TCustomForm* form)
    {
        if (form->dirty_.empty() || !form->window_ || !form->surface_) return;
        std::vector<TRect>& dirty = P().dirty;
        dirty.clear();
        dirty.swap(form->dirty_);
        form->window_->Present(*form->surface_, dirty, ui_detail::CaretOverlay(form));
    }

    static void Pass()
    {
        TScreen* screen = ui_detail::ExistingScreen();
        if (P().painting || !screen) return;
        P().painting = true;
        std::vector<TCustomForm*>& forms = P().forms;
        forms = screen->forms_;
        for (TCustomForm* f : forms) {
            if (std::find(screen->forms_.begin(), screen->forms_.end(), f) == screen->forms_.end())
                continue;
            bool repainted = !f->invalid_.empty();
            PaintForm(f);
            ui_detail::DrawCompositionIfDue(f, repainted);
            Present(f);
        }
        P().painting = false;
    }

    static TRect Insets(const TControl* c)
    {
        return c->IsWinControl() ? static_cast<const TWinControl*>(c)->NonClientInsets() : TRect{};
    }

    static void AddInvalid(TCustomForm* form, const TRect& r)
    {
        ui_detail::AddRect(form->invalid_, r);
    }
    static void AddDirty(TCustomForm* form, const TRect& r) { ui_detail::AddRect(form->dirty_, r); }
};

namespace ui_detail {

void AddRect(std::vector<TRect>& list, const TRect& r)
{
    if (r.IsEmpty()) return;
    for (const TRect& e : list) {
        TRect i;
        if (IntersectRect(i, e, r) && i == r) return;
    }
    list.erase(std::remove_if(list.begin(), list.end(),
                   [&](const TRect& e) {
                       TRect i;
                       return IntersectRect(i, e, r) && i == e;
                   }),
        list.end());
    list.push_back(r);
    if (list.size() > 8) {
        TRect u{};
        for (const TRect& e : list) UnionRect(u, u, e);
        list.assign(1, u);
    }
}

void EnsurePaintPass()
{
    if (!P().prepareHook)
        P().prepareHook = EventLoop::Main().AddPrepareHook([] { Painter::Pass(); });
}

TCustomForm* SurfaceForm(const TControl* control)
{
    auto* form = dynamic_cast<TCustomForm*>(GetTopLevel(control));
    return form && form->Surface() ? form : nullptr;
}

TPoint ClientOriginInForm(const TControl* control)
{
    TControl* top = GetTopLevel(control);
    TPoint a = control->ClientOrigin();
    TPoint b = top->ClientOrigin();
    return TPoint{a.X - b.X, a.Y - b.Y};
}

TRect VisibleClientInForm(const TControl* control)
{
    TPoint o = ClientOriginInForm(control);
    TRect r = Bounds(o.X, o.Y, control->ClientWidth(), control->ClientHeight());
    // Each parent's client origin follows from its child's, so the walk up is done once.
    for (const TControl* c = control; const TWinControl* p = c->Parent(); c = p) {
        const TRect in = Painter::Insets(c);
        o = TPoint{o.X - in.Left - c->Left(), o.Y - in.Top - c->Top()};
        TRect pr = Bounds(o.X, o.Y, p->ClientWidth(), p->ClientHeight());
        if (!IntersectRect(r, r, pr)) return TRect{};
    }
    return r;
}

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
    MarkInvalid(form, r);
}

void UpdateNow(TControl* control)
{
    TCustomForm* form = SurfaceForm(control);
    if (!form || P().painting) return;
    P().painting = true;
    Painter::PaintForm(form);
    Painter::Present(form);
    P().painting = false;
}

void MarkPresent(TCustomForm* form, const TRect& rect)
{
    Painter::AddDirty(form, rect);
    EnsurePaintPass();
}

void MarkInvalid(TCustomForm* form, const TRect& rect)
{
    Painter::AddInvalid(form, rect);
    EnsurePaintPass();
}

void PushPaint(TWinControl* control, HDC dc) { P().paintStack.push_back(PaintFrame{control, dc}); }

void PopPaint()
{
    if (!P().paintStack.empty()) P().paintStack.pop_back();
}

void ResetPaintingForTests()
{
    P().paintStack.clear();
    P().windowDCs.clear();
    P().prepareHook = 0;
    P().painting = false;
}

}  // namespace ui_detail

void TControlCanvas::AdoptRetained(bool wholeWindow)
{
    TCustomForm* form = ui_detail::SurfaceForm(control_);
    if (!form || !form->Surface() || !control_->Showing()) {
        SelectBitmap(nullptr);
        return;
    }
    SelectBitmap(form->Surface());
    TPoint o = ui_detail::ClientOriginInForm(control_);
    TRect vis = ui_detail::VisibleClientInForm(control_);
    if (wholeWindow && control_->Parent()) {
        // The non-client insets are what lies between the window's corner and its client.
        const TPoint corner =
            control_->Parent()->ClientToScreen(TPoint{control_->Left(), control_->Top()});
        const TPoint client = control_->ClientOrigin();
        o = TPoint{o.X - (client.X - corner.X), o.Y - (client.Y - corner.Y)};
        vis = Bounds(o.X, o.Y, control_->Width(), control_->Height());
        if (!IntersectRect(vis, vis, ui_detail::VisibleClientInForm(control_->Parent())))
            vis = TRect{};
    }
    SetWindowOrg(TPoint{0, 0});
    SetViewportOrg(o);
    TRegion clip(vis);
    SelectClipRgn(&clip);
    ui_detail::MarkPresent(form, vis);
}

namespace {
TCanvas* NullDC()
{
    if (!P().screenDC) P().screenDC = std::make_unique<TCanvas>(nullptr);
    return P().screenDC.get();
}
}  // namespace

HDC BeginPaint(HWND wnd, PAINTSTRUCT& ps)
{
    ps = PAINTSTRUCT{};
    TWinControl* c = TWinControl::FindControl(wnd);
    auto& stack = P().paintStack;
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

HDC GetDC(HWND wnd)
{
    TWinControl* c = wnd ? TWinControl::FindControl(wnd) : nullptr;
    if (!c) {
        auto dc = std::make_unique<TControlCanvas>(nullptr);
        HDC h = dc.get();
        P().windowDCs[h] = std::move(dc);
        return h;
    }
    auto dc = std::make_unique<TControlCanvas>(c);
    dc->AdoptRetained();
    HDC h = dc.get();
    P().windowDCs[h] = std::move(dc);
    return h;
}

HDC GetWindowDC(HWND wnd)
{
    TWinControl* c = wnd ? TWinControl::FindControl(wnd) : nullptr;
    if (!c) return GetDC(wnd);
    auto dc = std::make_unique<TControlCanvas>(c);
    dc->AdoptRetained(true);
    HDC h = dc.get();
    P().windowDCs[h] = std::move(dc);
    return h;
}

int ReleaseDC(HWND, HDC dc) { return P().windowDCs.erase(dc) ? 1 : 0; }

bool InvalidateRect(HWND wnd, const TRect* rect, bool)
{
    TWinControl* c = TWinControl::FindControl(wnd);
    if (!c) return false;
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
    if (clip) IntersectRect(r, r, *clip);
    c->InvalidateRect(r);
    return true;
}
