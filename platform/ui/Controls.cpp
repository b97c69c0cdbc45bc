/*
 * Implements the control tree. TControl covers bounds, visibility, colour and font taken from the
 * parent, mouse translation and click detection. TWinControl adds children in z-order, a tab order
 * of its windowed children, alignment and anchors, non-client insets derived from window styles,
 * handles, keys and painting. Every message goes from Perform to WindowProc (WndProc by default),
 * then Dispatch, and unhandled ones reach DefaultHandler. Handles map back to their controls
 * through a process-wide map filled by CreateWnd and emptied by DestroyWnd. A windowed control
 * paints itself and then its graphic children at their offsets, and PaintTo recurses into windowed
 * children.
 */
#include "platform/ui/Controls.h"

#include <algorithm>
#include <map>

#include "platform/ui/FocusHost.h"
#include "platform/ui/Painting.h"
#include "platform/ui/ScrollBars.h"
#include "platform/ui/UiInternal.h"

namespace {

// A function-local static, built on first use, so no order between static initialisers matters.
std::map<HWND, TWinControl*>& HandleMap()
{
    static std::map<HWND, TWinControl*> map;
    return map;
}

bool IsMouseMessage(uint32_t msg) { return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST; }

}  // namespace

// The top-level ancestor, if it implements IFocusHost; null for controls not under such a window.
IFocusHost* FocusHostOf(const TControl* control)
{
    return dynamic_cast<IFocusHost*>(GetTopLevel(control));
}

// A control without a parent is its own top level.
TControl* GetTopLevel(const TControl* control)
{
    if (!control) return nullptr;
    const TControl* c = control;
    while (c->Parent()) c = c->Parent();
    return const_cast<TControl*>(c);
}

// ================= TControl =================

TControl::TControl(TComponent* owner) : TComponent(owner)
{
    // Perform and the handle's callback go through WindowProc when it is set, so replacing it
    // intercepts every message to this control.
    WindowProc = [this](TMessage& m) { WndProc(m); };
    font_.OnChange = [this] { FontChanged(); };
}

TControl::~TControl()
{
    Destroying();
    ui_detail::ControlLeavingTree(this);
    if (parent_) parent_->RemoveControl(this);
}

// A font changed directly stops following the parent. fontChanging_ suppresses this while
// ParentFontChanged copies the parent's font.
void TControl::FontChanged()
{
    if (fontChanging_) return;
    parentFont_ = false;
    Perform(CM_FONTCHANGED);
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_) return;
    if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    // Also refuses any descendant of this control as its new parent, which would make a cycle.
    if (parent && isWinControl_ && static_cast<TWinControl*>(this)->ContainsControl(parent))
        throw EInvalidOperation("A control cannot have itself as its parent");
    // Leaving the old parent first means InsertControl always receives a control that has no
    // parent.
    if (parent_) parent_->RemoveControl(this);
    if (parent) parent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // Negative sizes become 0. The old area and then the new one are invalidated, so both get
    // repainted.
    width = std::max(width, 0);
    height = std::max(height, 0);
    bool moved = left != left_ || top != top_;
    bool sized = width != width_ || height != height_;
    if (!moved && !sized) return;
    if (parent_) Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    // Records the distances to the parent's right and bottom client edges, which AlignControls
    // later keeps for anchored controls. With client width 200, left 10 and width 50, anchorRight_
    // is 140. Bounds set by the parent's own alignment pass keep the earlier distances.
    if (parent_ && !parent_->aligning_) {
        anchorRight_ = parent_->ClientWidth() - (left_ + width_);
        anchorBottom_ = parent_->ClientHeight() - (top_ + height_);
    }
    if (parent_) Invalidate();
    BoundsChanged(moved, sized);
    // A move made by hand asks the parent to realign. During the parent's alignment pass this is
    // skipped, so the pass cannot re-enter itself.
    if (!parent_ || !parent_->aligning_) RequestAlign();
}

void TControl::BoundsChanged(bool, bool sized)
{
    if (sized) Resize();
}

void TControl::Resize() { FireEvent(OnResize, this); }

void TControl::SetAlign(TAlign align)
{
    if (align == align_) return;
    align_ = align;
    RequestAlign();
}

// Keeps the current distances to the right and bottom edges as those the new anchors will hold.
void TControl::SetAnchors(TAnchors anchors)
{
    anchors_ = anchors;
    if (parent_) {
        anchorRight_ = parent_->ClientWidth() - (left_ + width_);
        anchorBottom_ = parent_->ClientHeight() - (top_ + height_);
    }
}

// With a parent, always asks it to realign, whatever the alignment.
void TControl::RequestAlign()
{
    if (parent_ && (align_ != alNone || true)) parent_->Realign();
}

// Sums each ancestor's position and client insets. A windowed child at (10, 20) with a client
// edge, inside a parent whose client origin is (100, 50), gets (112, 72). Without a parent, left_
// and top_ are the starting point.
TPoint TControl::ClientOrigin() const
{
    TPoint p{left_, top_};
    if (parent_) {
        TPoint base = parent_->ClientOrigin();
        p = TPoint{base.X + left_, base.Y + top_};
    }
    if (isWinControl_) {
        TRect in = static_cast<const TWinControl*>(this)->NonClientInsets();
        p.X += in.Left;
        p.Y += in.Top;
    }
    return p;
}

TPoint TControl::ClientToScreen(TPoint p) const
{
    TPoint o = ClientOrigin();
    return TPoint{p.X + o.X, p.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint p) const
{
    TPoint o = ClientOrigin();
    return TPoint{p.X - o.X, p.Y - o.Y};
}

// The last control in the parent's list is painted last and found first by ControlAtPos.
void TControl::BringToFront()
{
    if (parent_) parent_->SetChildOrder(this, parent_->ControlCount() - 1);
}

void TControl::SendToBack()
{
    if (parent_) parent_->SetChildOrder(this, 0);
}

void TControl::SetVisible(bool visible)
{
    if (visible == visible_) return;
    // Invalidated while still visible: before hiding and after showing. The area is redrawn either
    // way.
    if (!visible) Invalidate();
    visible_ = visible;
    if (visible) Invalidate();
    if (!visible) ui_detail::ControlLeavingTree(this);
    Perform(CM_VISIBLECHANGED, visible ? 1 : 0);
    // Only aligned controls change the parent's layout when shown or hidden.
    if (parent_ && align_ != alNone) parent_->Realign();
}

// By this base a control with no parent never counts as showing. Each ancestor's own Showing
// decides the rest.
bool TControl::Showing() const
{
    if (!visible_) return false;
    if (!parent_) return false;
    return parent_->Showing();
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor color)
{
    if (color == color_) return;
    color_ = color;
    // An explicit colour stops following the parent.
    parentColor_ = false;
    Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool value)
{
    if (value == parentColor_) return;
    parentColor_ = value;
    // Turning the link on copies the parent's colour now; turning it off keeps the current colour.
    if (value && parent_) ParentColorChanged();
}

void TControl::SetParentFont(bool value)
{
    if (value == parentFont_) return;
    parentFont_ = value;
    if (value && parent_) ParentFontChanged();
}

void TControl::ParentColorChanged()
{
    if (!parentColor_ || !parent_) return;
    // The colour is set directly, not through SetColor, so the link to the parent is kept.
    if (color_ != parent_->Color()) {
        color_ = parent_->Color();
        Perform(CM_COLORCHANGED);
    }
    parentColor_ = true;
}

void TControl::ParentFontChanged()
{
    if (!parentFont_ || !parent_) return;
    // The flag keeps font_.OnChange from clearing parentFont_ and sending CM_FONTCHANGED. The one
    // Perform below sends it once.
    fontChanging_ = true;
    font_.Assign(parent_->Font());
    fontChanging_ = false;
    Perform(CM_FONTCHANGED);
    parentFont_ = true;
}

void TControl::SetText(const std::string& text)
{
    if (text == Text()) return;
    text_ = text;
    Perform(CM_TEXTCHANGED);
}

void TControl::SetCursor(TCursor cursor)
{
    if (cursor == cursor_) return;
    cursor_ = cursor;
    Perform(CM_CURSORCHANGED);
}

// The free notification makes Notification clear popupMenu_ when the menu is freed, so it is never
// used after that.
void TControl::SetPopupMenu(TComponent* menu)
{
    if (popupMenu_ == menu) return;
    if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = menu;
    if (menu) menu->FreeNotification(this);
}

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool capture)
{
    if (capture == MouseCapture()) return;
    SetCaptureControl(capture ? this : nullptr);
}

LRESULT TControl::Perform(uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    // Result starts at 0, so handlers that leave it alone report 0.
    TMessage m{msg, wParam, lParam, 0};
    if (WindowProc)
        WindowProc(m);
    else
        WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& m) { Dispatch(m); }

void TControl::HandleMouseMessage(TMessage& m)
{
    TPoint p = LParamToPoint(m.LParam);
    TShiftState shift = KeysToShiftState(m.WParam);
    switch (m.Msg) {
    case WM_MOUSEMOVE:
        MouseMove(shift, p.X, p.Y);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        bool dbl = m.Msg == WM_LBUTTONDBLCLK;
        // csCaptureMouse takes the capture, so the release reaches this control even outside it.
        // csClickEvents arms the click. A double click fires DblClick before MouseDown, which gets
        // ssDouble.
        if (controlStyle_ & csCaptureMouse) SetMouseCapture(true);
        if (controlStyle_ & csClickEvents) controlState_ |= csClicked;
        controlState_ |= csLButtonDown;
        if (dbl && (controlStyle_ & csClickEvents)) DblClick();
        MouseDown(mbLeft, shift | (dbl ? ssDouble : 0), p.X, p.Y);
        break;
    }
    case WM_LBUTTONUP: {
        // Click fires only when a press on this control armed it and the release is inside the
        // client area. A press dragged out and released elsewhere gives no click. The capture is
        // released before Click runs.
        controlState_ &= ~csLButtonDown;
        if (controlStyle_ & csCaptureMouse) SetMouseCapture(false);
        if (controlState_ & csClicked) {
            controlState_ &= ~csClicked;
            if (PtInRect(ClientRect(), p)) Click();
        }
        MouseUp(mbLeft, shift, p.X, p.Y);
        break;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        MouseDown(mbRight, shift | (m.Msg == WM_RBUTTONDBLCLK ? ssDouble : 0), p.X, p.Y);
        break;
    case WM_RBUTTONUP: {
        MouseUp(mbRight, shift, p.X, p.Y);
        // The context menu request follows the release, as the system sends it.
        TPoint screen = ClientToScreen(p);
        Perform(WM_CONTEXTMENU, 0, PointToLParam(screen));
        break;
    }
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        MouseDown(mbMiddle, shift | (m.Msg == WM_MBUTTONDBLCLK ? ssDouble : 0), p.X, p.Y);
        break;
    case WM_MBUTTONUP:
        MouseUp(mbMiddle, shift, p.X, p.Y);
        break;
    case WM_MOUSEWHEEL: {
        // The delta is the signed high word: 0xFF88 gives -120. LParam carries a screen point. An
        // unhandled turn goes to the parent with the same parameters and so climbs until some
        // control handles it.
        int delta = static_cast<int16_t>(HiWord(m.WParam));
        TPoint screen = LParamToPoint(m.LParam);
        if (DoMouseWheel(KeysToShiftState(LoWord(m.WParam)), delta, screen))
            m.Result = 1;
        else if (parent_)
            m.Result = parent_->Perform(WM_MOUSEWHEEL, m.WParam, m.LParam);
        break;
    }
    default:
        break;
    }
}

void TControl::Dispatch(TMessage& m)
{
    if (IsMouseMessage(m.Msg)) {
        HandleMouseMessage(m);
        return;
    }
    switch (m.Msg) {
    case CM_MOUSEENTER:
        FireEvent(OnMouseEnter, this);
        return;
    case CM_MOUSELEAVE:
        FireEvent(OnMouseLeave, this);
        return;
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
        Invalidate();
        return;
    case CM_PARENTCOLORCHANGED:
        ParentColorChanged();
        return;
    case CM_PARENTFONTCHANGED:
        ParentFontChanged();
        return;
    case CM_HITTEST:
        m.Result = HTCLIENT;
        return;
    case WM_CONTEXTMENU: {
        // Our own menu first, else the parent's. From the keyboard the request carries no
        // point (-1, -1): the menu opens at the client origin of the control that has the
        // focus, also when the menu is a parent's.
        TPoint screen = LParamToPoint(m.LParam);
        if (screen.X == -1 && screen.Y == -1) screen = ClientToScreen(TPoint{0, 0});
        // A result of 1 marks the menu as shown, so parents are not asked.
        if (popupMenu_ && ui_detail::PopupContextMenu(popupMenu_, this, screen)) {
            m.Result = 1;
            return;
        }
        if (parent_) m.Result = parent_->Perform(WM_CONTEXTMENU, m.WParam, PointToLParam(screen));
        return;
    }
    // Losing mode drops any capture this control holds.
    case WM_CANCELMODE:
        if (MouseCapture()) SetMouseCapture(false);
        return;
    default:
        DefaultHandler(m);
    }
}

void TControl::DefaultHandler(TMessage& m)
{
    switch (m.Msg) {
    case WM_GETTEXT:
        // Reports the text's length in bytes of its UTF-8 form.
        m.Result = static_cast<LRESULT>(Text().size());
        break;
    default:
        break;
    }
}

void TControl::Click() { FireEvent(OnClick, this); }

void TControl::DblClick() { FireEvent(OnDblClick, this); }

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    FireEvent(OnMouseDown, this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    FireEvent(OnMouseMove, this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    FireEvent(OnMouseUp, this, button, shift, x, y);
}

bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    bool handled = false;
    // The handler sets `handled` by reference. Without a handler the turn counts as unhandled.
    FireEvent(OnMouseWheel, this, shift, wheelDelta, mousePos, handled);
    return handled;
}

void TControl::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

void TControl::Loaded()
{
    // While loading, Realign does nothing and properties may be set in any order. Loaded therefore
    // reapplies the inherited colour and font and records the anchor distances from the final
    // bounds.
    TComponent::Loaded();
    if (parent_) {
        if (parentColor_) ParentColorChanged();
        if (parentFont_) ParentFontChanged();
        anchorRight_ = parent_->ClientWidth() - (left_ + width_);
        anchorBottom_ = parent_->ClientHeight() - (top_ + height_);
    }
}

TRect TControl::RectInForm() const
{
    if (!parent_) return TRect{0, 0, width_, height_};
    TPoint o = ui_detail::ClientOriginInForm(parent_);
    return Bounds(o.X + left_, o.Y + top_, width_, height_);
}

void TControl::Invalidate()
{
    // The whole control, non-client part included, in its own client coordinates.
    TRect r{0, 0, width_, height_};
    if (isWinControl_) {
        TRect in = static_cast<TWinControl*>(this)->NonClientInsets();
        r.Offset(-in.Left, -in.Top);
    }
    ui_detail::Invalidate(this, r);
}

void TControl::InvalidateRect(const TRect& clientRect) { ui_detail::Invalidate(this, clientRect); }

void TControl::Update() { ui_detail::UpdateNow(this); }

void TControl::Repaint()
{
    Invalidate();
    Update();
}

// Returns an empty string when consistent, else the first problem found.
std::string TControl::CheckConsistency() const
{
    if (parent_) {
        int n = 0;
        for (TControl* c : parent_->controls_)
            if (c == this) ++n;
        if (n != 1) return "the parent does not hold the control exactly once";
    }
    if (width_ < 0 || height_ < 0) return "a negative size";
    return "";
}

// ================= TWinControl =================

TWinControl::TWinControl(TComponent* owner) : TControl(owner) { isWinControl_ = true; }

TWinControl::~TWinControl()
{
    Destroying();
    // Children go with their parent whoever owns them, last first.
    while (!controls_.empty()) {
        TControl* c = controls_.back();
        RemoveControl(c);
        delete c;
    }
    // Leave the parent while still whole: removal looks at the non-client insets.
    if (parent_) parent_->RemoveControl(this);
    // From here on, Invalidate and ClientOrigin stop reading the non-client insets, which can call
    // the virtual CreateParams.
    isWinControl_ = false;
    DestroyHandle();
}

TControl* TWinControl::Controls(int index) const
{
    if (index < 0 || index >= ControlCount()) ThrowListIndexError(index);
    return controls_[static_cast<size_t>(index)];
}

void TWinControl::InsertControl(TControl* control)
{
    if (!control || control->parent_ == this) return;
    // The control goes to the top of the z-order and, if windowed, to the end of the tab order.
    control->parent_ = this;
    controls_.push_back(control);
    if (control->isWinControl_) {
        auto* w = static_cast<TWinControl*>(control);
        tabList_.push_back(w);
    }
    if (control->parentColor_) control->ParentColorChanged();
    if (control->parentFont_) control->ParentFontChanged();
    control->anchorRight_ = ClientWidth() - (control->left_ + control->width_);
    control->anchorBottom_ = ClientHeight() - (control->top_ + control->height_);
    // WParam carries the control, and LParam is 1 for an insertion (0 in RemoveControl).
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), 1);
    control->Invalidate();
    if (control->align_ != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* control)
{
    // A control that is not a child is ignored. It is invalidated while still a child, so its area
    // gets repainted.
    auto it = std::find(controls_.begin(), controls_.end(), control);
    if (it == controls_.end()) return;
    control->Invalidate();
    ui_detail::ControlLeavingTree(control);
    controls_.erase(it);
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), control), tabList_.end());
    control->parent_ = nullptr;
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), 0);
    // No relayout while this control is being destroyed.
    if (control->align_ != alNone && !IsDestroying()) Realign();
}

// Walks up from `control`, so this control counts as containing itself.
bool TWinControl::ContainsControl(const TControl* control) const
{
    for (const TControl* c = control; c; c = c->parent_)
        if (c == this) return true;
    return false;
}

// `p` is in this control's client coordinates. Windowed children are tried first, topmost first
// (when allowed), then graphic ones. A graphic control also gets CM_HITTEST at its local point,
// and a zero result lets the point fall through to controls below it.
TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled, bool allowWinControls) const
{
    auto hit = [&](TControl* c) {
        if (!c->visible_ || (!allowDisabled && !c->enabled_)) return false;
        if (!PtInRect(c->BoundsRect(), p)) return false;
        if (!c->isWinControl_) {
            TPoint local{p.X - c->left_, p.Y - c->top_};
            return c->Perform(CM_HITTEST, 0, PointToLParam(local)) != 0;
        }
        return true;
    };
    if (allowWinControls)
        for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
            if ((*it)->isWinControl_ && hit(*it)) return *it;
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if (!(*it)->isWinControl_ && hit(*it)) return *it;
    return nullptr;
}

// Children are tried in z-order, bottom first. The walk stops at the first nonzero Result, and
// children removed meanwhile are skipped.
void TWinControl::Broadcast(TMessage& message)
{
    std::vector<TControl*> list = controls_;
    for (TControl* c : list) {
        if (std::find(controls_.begin(), controls_.end(), c) == controls_.end()) continue;
        c->WindowProc ? c->WindowProc(message) : c->WndProc(message);
        if (message.Result != 0) return;
    }
}

void TWinControl::SetChildOrder(TControl* child, int order)
{
    auto it = std::find(controls_.begin(), controls_.end(), child);
    if (it == controls_.end()) return;
    controls_.erase(it);
    // The order is clamped after removal: with 5 children, order 99 puts the child at the end
    // (index 4).
    order = std::clamp(order, 0, static_cast<int>(controls_.size()));
    controls_.insert(controls_.begin() + order, child);
    child->Invalidate();
}

void TWinControl::EnableAlign()
{
    // Calls beyond the nesting depth are ignored. The last one realigns.
    if (alignLevel_ > 0 && --alignLevel_ == 0) Realign();
}

void TWinControl::Realign()
{
    // Skipped while alignment is disabled, during loading, or inside a running pass.
    if (alignLevel_ > 0 || Loading() || aligning_) return;
    AlignAll();
}

void TWinControl::AlignAll()
{
    aligning_ = true;
    TRect r = ClientRect();
    AdjustClientRect(r);
    try {
        AlignControls(nullptr, r);
    } catch (...) {
        aligning_ = false;
        throw;
    }
    aligning_ = false;
}

void TWinControl::AlignControls(TControl*, TRect& rect)
{
    // Anchors of unaligned children follow the client size.
    int cw = ClientWidth(), ch = ClientHeight();
    // Anchored, unaligned controls are resized or moved to keep their recorded edge distances.
    // With akLeft|akRight, anchorRight_ 140, left 10 and client width growing to 300, the width
    // becomes 300-140-10 = 150. Hidden controls are included here.
    for (TControl* c : controls_) {
        if (c->align_ != alNone) continue;
        if (!(c->anchors_ & (akRight | akBottom))) continue;
        int l = c->left_, t = c->top_, w = c->width_, h = c->height_;
        if (c->anchors_ & akRight) {
            if (c->anchors_ & akLeft)
                w = cw - c->anchorRight_ - l;
            else
                l = cw - c->anchorRight_ - w;
        }
        if (c->anchors_ & akBottom) {
            if (c->anchors_ & akTop)
                h = ch - c->anchorBottom_ - t;
            else
                t = ch - c->anchorBottom_ - h;
        }
        c->SetBounds(l, t, w, h);
    }
    // Groups take space in this order, each cutting from `rect`. Within a group the visible
    // controls keep their current layout: top ones by top, bottom ones by bottom edge (lowest
    // first), and left and right likewise. stable_sort keeps the list order on ties.
    static const TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
    for (TAlign a : order) {
        std::vector<TControl*> list;
        for (TControl* c : controls_)
            if (c->align_ == a && c->visible_) list.push_back(c);
        auto key = [a](TControl* c) {
            switch (a) {
            case alTop:
                return c->top_;
            case alBottom:
                return -(c->top_ + c->height_);
            case alLeft:
                return c->left_;
            case alRight:
                return -(c->left_ + c->width_);
            default:
                return 0;
            }
        };
        std::stable_sort(
            list.begin(), list.end(), [&](TControl* x, TControl* y) { return key(x) < key(y); });
        for (TControl* c : list) {
            int w = c->width_, h = c->height_;
            switch (a) {
            case alTop:
                c->SetBounds(rect.Left, rect.Top, rect.Width(), h);
                // Advances by the height after SetBounds, which clamps negative sizes.
                rect.Top += c->height_;
                break;
            case alBottom:
                c->SetBounds(rect.Left, rect.Bottom - h, rect.Width(), h);
                rect.Bottom -= c->height_;
                break;
            case alLeft:
                c->SetBounds(rect.Left, rect.Top, w, rect.Height());
                rect.Left += c->width_;
                break;
            case alRight:
                c->SetBounds(rect.Right - w, rect.Top, w, rect.Height());
                rect.Right -= c->width_;
                break;
            // Every alClient control gets the same remaining rectangle, and `rect` is not reduced.
            case alClient:
                c->SetBounds(
                    rect.Left, rect.Top, std::max(rect.Width(), 0), std::max(rect.Height(), 0));
                break;
            default:
                break;
            }
        }
    }
}

void TWinControl::RequestAlign() { TControl::RequestAlign(); }

void TWinControl::CurrentStyles(uint32_t& style, uint32_t& exStyle) const
{
    if (stylesKnown_) {
        style = style_;
        exStyle = exStyle_;
        return;
    }
    // Before the handle exists the styles are asked for each time, so that a derived
    // class's CreateParams counts once its constructor has run.
    TCreateParams params;
    const_cast<TWinControl*>(this)->CreateParams(params);
    style = params.Style;
    exStyle = params.ExStyle;
}

uint32_t TWinControl::WindowStyle() const
{
    uint32_t s, e;
    CurrentStyles(s, e);
    return s;
}

uint32_t TWinControl::WindowExStyle() const
{
    uint32_t s, e;
    CurrentStyles(s, e);
    return e;
}

// Per side: 2 for a client edge, 1 for a static edge and 1 for a border, summed. A vertical scroll
// bar adds kScrollBarSize on the right, a horizontal one at the bottom. WS_EX_CLIENTEDGE with
// WS_VSCROLL gives {2, 2, 2+kScrollBarSize, 2}.
TRect TWinControl::NonClientInsets() const
{
    uint32_t style_, exStyle_;
    CurrentStyles(style_, exStyle_);
    TRect in{};
    int edge = 0;
    if (exStyle_ & WS_EX_CLIENTEDGE) edge += 2;
    if (exStyle_ & WS_EX_STATICEDGE) edge += 1;
    if (style_ & WS_BORDER) edge += 1;
    in = TRect{edge, edge, edge, edge};
    if (style_ & WS_VSCROLL) in.Right += kScrollBarSize;
    if (style_ & WS_HSCROLL) in.Bottom += kScrollBarSize;
    return in;
}

TRect TWinControl::ClientRect() const
{
    // Never negative: a control smaller than its insets has an empty client area.
    TRect in = NonClientInsets();
    return TRect{0, 0, std::max(0, Width() - in.Left - in.Right),
        std::max(0, Height() - in.Top - in.Bottom)};
}

void TWinControl::PaintNonClient(HDC dc)
{
    uint32_t style_, exStyle_;
    CurrentStyles(style_, exStyle_);
    TRect r{0, 0, Width(), Height()};
    // BF_ADJUST shrinks `r` after each edge, so the next frame is drawn inside the previous one,
    // in the same order as NonClientInsets adds them.
    if (exStyle_ & WS_EX_CLIENTEDGE) dc->DrawEdge(r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (exStyle_ & WS_EX_STATICEDGE) dc->DrawEdge(r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    if (style_ & WS_BORDER) {
        dc->FrameRect(r, CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME)));
        r.Inflate(-1, -1);
    }
    ui_detail::PaintScrollBars(this, dc);
}

HWND TWinControl::Handle()
{
    // The handle is created on first use.
    if (!handle_) CreateHandle();
    return handle_;
}

void TWinControl::CreateHandle()
{
    if (handle_) return;
    CreateWnd();
}

void TWinControl::CreateWnd()
{
    TCreateParams params;
    CreateParams(params);
    // From now on CurrentStyles returns these stored styles. Only SetWindowStyle, SetWindowExStyle
    // or CM_RECREATEWND change them.
    style_ = params.Style;
    exStyle_ = params.ExStyle;
    stylesKnown_ = true;
    handle_ = AllocateHWnd([this](TMessage& m) {
        if (WindowProc)
            WindowProc(m);
        else
            WndProc(m);
    });
    HandleMap()[handle_] = this;
}

void TWinControl::DestroyWnd()
{
    if (!handle_) return;
    // After this, FindControl no longer finds the control by its old handle.
    HandleMap().erase(handle_);
    DeallocateHWnd(handle_);
    handle_ = 0;
}

void TWinControl::DestroyHandle() { DestroyWnd(); }

void TWinControl::RecreateWnd()
{
    // With a handle, the styles are re-read through CM_RECREATEWND, keeping the same handle.
    // Without one nothing is needed, since the styles are still asked for each time.
    if (handle_) Perform(CM_RECREATEWND);
}

void TWinControl::CreateParams(TCreateParams& params)
{
    params.Caption = Text();
    params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (Visible()) params.Style |= WS_VISIBLE;
    if (!Enabled()) params.Style |= WS_DISABLED;
    if (tabStop_) params.Style |= WS_TABSTOP;
    params.X = Left();
    params.Y = Top();
    params.Width = Width();
    params.Height = Height();
    params.WndParent = Parent();
}

// Null for handles not created by CreateWnd or already destroyed.
TWinControl* TWinControl::FindControl(HWND handle)
{
    auto it = HandleMap().find(handle);
    return it == HandleMap().end() ? nullptr : it->second;
}

void TWinControl::SetWindowStyle(uint32_t style)
{
    // Creates the handle first, so the styles are stored and the new value replaces them. Both the
    // old and the new shape are invalidated, and children realign since the client area may
    // change.
    Handle();
    if (style == style_) return;
    Invalidate();
    style_ = style;
    Realign();
    Invalidate();
}

void TWinControl::SetWindowExStyle(uint32_t exStyle)
{
    Handle();
    if (exStyle == exStyle_) return;
    Invalidate();
    exStyle_ = exStyle;
    Realign();
    Invalidate();
}

// Only GWL_STYLE and GWL_EXSTYLE are known; any other index, or an unknown handle, gives 0.
int32_t GetWindowLong(HWND wnd, int index)
{
    TWinControl* c = TWinControl::FindControl(wnd);
    if (!c) return 0;
    if (index == GWL_STYLE) return static_cast<int32_t>(c->WindowStyle());
    if (index == GWL_EXSTYLE) return static_cast<int32_t>(c->WindowExStyle());
    return 0;
}

int32_t SetWindowLong(HWND wnd, int index, int32_t value)
{
    TWinControl* c = TWinControl::FindControl(wnd);
    if (!c) return 0;
    // Returns the value in force before the change.
    int32_t old = GetWindowLong(wnd, index);
    if (index == GWL_STYLE) c->SetWindowStyle(static_cast<uint32_t>(value));
    if (index == GWL_EXSTYLE) c->SetWindowExStyle(static_cast<uint32_t>(value));
    return old;
}

void TWinControl::BoundsChanged(bool moved, bool sized)
{
    // Both positions and sizes are packed as 16-bit words, so -5 travels as 0xFFFB. Resize fires
    // here after WM_SIZE.
    if (sized) Realign();
    if (handle_ || true) {
        if (moved)
            Perform(
                WM_MOVE, 0, MakeLong(static_cast<uint16_t>(Left()), static_cast<uint16_t>(Top())));
        if (sized) {
            Perform(WM_SIZE, 0,
                MakeLong(
                    static_cast<uint16_t>(ClientWidth()), static_cast<uint16_t>(ClientHeight())));
            Resize();
        }
    }
}

void TWinControl::SetParent(TWinControl* parent) { TControl::SetParent(parent); }

// Needs a focus host at the top. Every control from this one up to, but not including, that top
// must be visible and enabled, and the top itself enabled.
bool TWinControl::CanFocus() const
{
    TControl* form = GetTopLevel(this);
    if (!FocusHostOf(form)) return false;
    for (const TControl* c = this; c && c != form; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return form->Enabled();
}

void TWinControl::SetFocus()
{
    IFocusHost* form = FocusHostOf(this);
    // Raises when the control is not under a focus host.
    if (!form) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    form->FocusControl(this);
}

bool TWinControl::Focused() const
{
    IFocusHost* form = FocusHostOf(this);
    // A control counts as focused only while its form is active.
    return form && form->Active() && form->FocusedControl() == this;
}

int TWinControl::TabOrder() const
{
    if (!Parent()) return -1;
    auto& list = Parent()->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int order)
{
    if (!Parent()) return;
    auto& list = Parent()->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    order = std::clamp(order, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + order, this);
}

// Pre-order: each windowed child is followed by its own descendants, so Tab runs through nested
// containers in place.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list)
{
    for (TWinControl* c : tabList_) {
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

TWinControl* TWinControl::FindNextControl(
    TWinControl* current, bool goForward, bool checkTabStop, bool checkParent)
{
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    int n = static_cast<int>(list.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (list[i] == current) start = i;
    // An unknown `current` makes the search start at the first control going forward, or the last
    // going back. With [A, B, C] and current B going forward, C is tried, then A; it stops before
    // reaching B again.
    if (start < 0) start = goForward ? n - 1 : 0;
    int i = start;
    for (int step = 0; step < n; ++step) {
        i = goForward ? (i + 1) % n : (i - 1 + n) % n;
        TWinControl* c = list[static_cast<size_t>(i)];
        if (c == current) break;
        // checkParent keeps only direct children of this control.
        if ((!checkTabStop || c->TabStop()) && (!checkParent || c->Parent() == this) &&
            c->CanFocus())
            return c;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop)
{
    // Without tab-stop checks the search stays among direct children.
    TWinControl* c = FindNextControl(current, goForward, checkTabStop, !checkTabStop);
    if (c) c->SetFocus();
}

void TWinControl::ManualDock(TWinControl* host, TControl*, TAlign align)
{
    hostDockSite_ = host;
    SetParent(host);
    SetAlign(align);
    if (host) host->Realign();
}

void TWinControl::ManualFloat(const TRect& screenRect)
{
    hostDockSite_ = nullptr;
    SetAlign(alNone);
    SetParent(nullptr);
    // The bounds are set after leaving the parent, so they count as top-level coordinates.
    SetBoundsRect(screenRect);
}

void TWinControl::DoEnter() { FireEvent(OnEnter, this); }

void TWinControl::DoExit() { FireEvent(OnExit, this); }

void TWinControl::KeyDown(uint16_t& key, TShiftState shift)
{
    FireEvent(OnKeyDown, this, key, shift);
}

void TWinControl::KeyUp(uint16_t& key, TShiftState shift) { FireEvent(OnKeyUp, this, key, shift); }

void TWinControl::KeyPress(char16_t& key) { FireEvent(OnKeyPress, this, key); }

// A form with KeyPreview sees its controls' keys first, through the same step.
bool TWinControl::FormPreviews(TMessage& m, bool (TWinControl::*step)(TMessage&))
{
    auto* form = static_cast<TWinControl*>(GetTopLevel(this));
    IFocusHost* host = FocusHostOf(form);
    // The form != this test stops a form from previewing itself. The step runs on the form, and a
    // key it zeroes counts as handled here.
    return host && form != this && host->KeyPreview() && (form->*step)(m);
}

bool TWinControl::DoKeyDown(TMessage& m)
{
    if (FormPreviews(m, &TWinControl::DoKeyDown)) return true;
    // A handler may change or zero the key. The result is written back into WParam for later
    // handlers, and zero means consumed. A key changed by the form's preview reaches this control
    // changed.
    uint16_t key = static_cast<uint16_t>(m.WParam);
    KeyDown(key, KeyDataToShiftState(m.LParam));
    m.WParam = key;
    return key == 0;
}

bool TWinControl::DoKeyUp(TMessage& m)
{
    if (FormPreviews(m, &TWinControl::DoKeyUp)) return true;
    uint16_t key = static_cast<uint16_t>(m.WParam);
    KeyUp(key, KeyDataToShiftState(m.LParam));
    m.WParam = key;
    return key == 0;
}

bool TWinControl::DoKeyPress(TMessage& m)
{
    if (FormPreviews(m, &TWinControl::DoKeyPress)) return true;
    char16_t ch = static_cast<char16_t>(m.WParam);
    KeyPress(ch);
    m.WParam = ch;
    return ch == 0;
}

void TWinControl::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_PAINT:
        PaintHandler(m);
        return;
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(m.WParam);
        // Fills the client area with Color only when a context is given. It always reports the
        // background as erased.
        if (dc) dc->FillRect(ClientRect(), CreateSolidBrush(ColorToRgbValue(Color())));
        m.Result = 1;
        return;
    }
    case WM_NCPAINT: {
        HDC dc = reinterpret_cast<HDC>(m.WParam);
        if (dc) PaintNonClient(dc);
        return;
    }
    case WM_NCHITTEST: {
        // Outside the client area, a scroll bar is tested in whole-window coordinates, the client
        // point shifted by the insets. Anything else counts as border.
        TPoint p = ScreenToClient(LParamToPoint(m.LParam));
        if (PtInRect(ClientRect(), p)) {
            m.Result = HTCLIENT;
            return;
        }
        TRect in = NonClientInsets();
        int bar = ui_detail::ScrollBarHit(this, TPoint{p.X + in.Left, p.Y + in.Top});
        m.Result = bar != HTNOWHERE ? bar : HTBORDER;
        return;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // DefaultHandler sees a key only when no handler consumed it.
        if (!DoKeyDown(m)) DefaultHandler(m);
        return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (!DoKeyUp(m)) DefaultHandler(m);
        return;
    case WM_CHAR:
        if (!DoKeyPress(m)) DefaultHandler(m);
        return;
    // These go to the children in turn until one answers with a nonzero Result.
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
    case CM_FOCUSCHANGED:
        Broadcast(m);
        return;
    case CM_ENTER:
        DoEnter();
        return;
    case CM_EXIT:
        DoExit();
        return;
    case CM_RECREATEWND: {
        TCreateParams params;
        CreateParams(params);
        style_ = params.Style;
        exStyle_ = params.ExStyle;
        Realign();
        Invalidate();
        return;
    }
    // Repaints, then tells each child to take the new parent colour or font if it follows it. The
    // children are walked over a copy of the list.
    case CM_COLORCHANGED:
    case CM_FONTCHANGED: {
        TControl::Dispatch(m);
        uint32_t notify = m.Msg == CM_COLORCHANGED ? CM_PARENTCOLORCHANGED : CM_PARENTFONTCHANGED;
        std::vector<TControl*> list = controls_;
        for (TControl* c : list) c->Perform(notify);
        return;
    }
    default:
        TControl::Dispatch(m);
    }
}

void TWinControl::DefaultHandler(TMessage& m)
{
    switch (m.Msg) {
    case WM_GETDLGCODE:
        // 0 means the control wants no special keys from the dialog.
        m.Result = 0;
        return;
    default:
        TControl::DefaultHandler(m);
    }
}

void TWinControl::PaintHandler(TMessage& m)
{
    HDC dc = reinterpret_cast<HDC>(m.WParam);
    // A context in WParam is painted into directly. Otherwise BeginPaint supplies one, and an
    // empty paint rectangle means this is not a paint pass, so what is invalid is painted now
    // instead.
    if (dc) {
        PaintWindow(dc);
        PaintControls(dc, nullptr);
        return;
    }
    PAINTSTRUCT ps;
    dc = BeginPaint(Handle(), ps);
    if (ps.rcPaint.IsEmpty()) {
        // Not inside a paint pass: paint what is invalid now.
        EndPaint(Handle(), ps);
        Update();
        return;
    }
    PaintWindow(dc);
    PaintControls(dc, nullptr);
    EndPaint(Handle(), ps);
}

void TWinControl::PaintControls(HDC dc, TControl* first)
{
    std::vector<TControl*> list = controls_;
    // Starts at `first`, or at the bottom child when `first` is null; a `first` that is not a
    // child paints nothing. Windowed and hidden children and children outside the clip are
    // skipped. Each graphic child paints with the origin moved to its corner and is clipped to its
    // size, and SaveDC/RestoreDC undo that.
    auto it = first ? std::find(list.begin(), list.end(), first) : list.begin();
    for (; it != list.end(); ++it) {
        TControl* c = *it;
        if (c->isWinControl_ || !c->visible_) continue;
        if (!dc->RectVisible(c->BoundsRect())) continue;
        int saved = dc->SaveDC();
        dc->OffsetViewportOrg(c->left_, c->top_);
        dc->IntersectClipRect(0, 0, c->width_, c->height_);
        c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        dc->RestoreDC(saved);
    }
}

// Renders the whole control at (x, y). The non-client part is painted only when there are insets.
// Background and WM_PAINT follow with the origin at the client corner, then windowed children
// recurse at their positions, which are client coordinates.
void TWinControl::PaintTo(TCanvas* dc, int x, int y)
{
    if (!dc) return;
    int saved = dc->SaveDC();
    dc->OffsetViewportOrg(x, y);
    dc->IntersectClipRect(0, 0, Width(), Height());
    TRect in = NonClientInsets();
    if (in.Left || in.Top || in.Right || in.Bottom)
        Perform(WM_NCPAINT, reinterpret_cast<WPARAM>(dc), 0);
    dc->OffsetViewportOrg(in.Left, in.Top);
    TRect client = ClientRect();
    dc->IntersectClipRect(0, 0, client.Width(), client.Height());
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    // As a window is painted: WM_PAINT without a context, BeginPaint hands it out.
    ui_detail::PushPaint(this, dc);
    try {
        Perform(WM_PAINT, 0, 0);
    } catch (...) {
        ui_detail::PopPaint();
        throw;
    }
    ui_detail::PopPaint();
    std::vector<TControl*> list = controls_;
    for (TControl* c : list) {
        if (!c->isWinControl_ || !c->visible_) continue;
        if (!dc->RectVisible(c->BoundsRect())) continue;
        static_cast<TWinControl*>(c)->PaintTo(dc, c->left_, c->top_);
    }
    dc->RestoreDC(saved);
}

std::string TWinControl::CheckConsistency() const
{
    // Checks recursively, prefixing a child's problem with its name.
    if (std::string problem = TControl::CheckConsistency(); !problem.empty()) return problem;
    for (TControl* c : controls_) {
        if (c->parent_ != this) return "a child names another parent";
        if (std::count(controls_.begin(), controls_.end(), c) != 1) return "a child is held twice";
        if (std::string problem = c->CheckConsistency(); !problem.empty())
            return c->Name() + ": " + problem;
    }
    for (TWinControl* w : tabList_)
        if (w->parent_ != this) return "the tab order holds a control of another parent";
    if (handle_ && FindControl(handle_) != this) return "the handle names another control";
    return "";
}

// ================= canvases =================

void TControlCanvas::Adopt(HDC dc)
{
    // The canvas takes the context's bitmap, origins and clip, so drawing lands where the context
    // would draw. A null context only detaches the bitmap.
    SelectBitmap(dc ? dc->Bitmap() : nullptr);
    if (!dc) return;
    SetViewportOrg(dc->GetViewportOrg());
    SetWindowOrg(dc->GetWindowOrg());
    const auto& clip = dc->State().clip;
    SelectClipRgn(clip ? &*clip : nullptr);
}

TGraphicControl::TGraphicControl(TComponent* owner)
    : TControl(owner), canvas_(std::make_unique<TControlCanvas>(this))
{ }

TGraphicControl::~TGraphicControl() = default;

TCanvas* TGraphicControl::Canvas()
{
    // Outside a paint (painting_ 0) the canvas switches to AdoptRetained; inside Paint it keeps
    // the context adopted for that pass.
    if (painting_ == 0) canvas_->AdoptRetained();
    return canvas_.get();
}

void TGraphicControl::Dispatch(TMessage& m)
{
    if (m.Msg == WM_PAINT) {
        HDC dc = reinterpret_cast<HDC>(m.WParam);
        // A WM_PAINT without a context paints through Update instead.
        if (!dc) {
            Update();
            return;
        }
        ++painting_;
        canvas_->Adopt(dc);
        try {
            Paint();
        } catch (...) {
            --painting_;
            throw;
        }
        --painting_;
        return;
    }
    TControl::Dispatch(m);
}

TCustomControl::TCustomControl(TComponent* owner)
    : TWinControl(owner), canvas_(std::make_unique<TControlCanvas>(this))
{ }

TCustomControl::~TCustomControl() = default;

TCanvas* TCustomControl::Canvas()
{
    if (painting_ == 0) canvas_->AdoptRetained();
    return canvas_.get();
}

void TCustomControl::PaintWindow(HDC dc)
{
    // The same counting as the graphic control: Canvas stays on `dc` while Paint runs.
    ++painting_;
    canvas_->Adopt(dc);
    try {
        Paint();
    } catch (...) {
        --painting_;
        throw;
    }
    --painting_;
}
