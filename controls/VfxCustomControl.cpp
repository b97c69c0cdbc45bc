/*
 * Implements the windowed base control of the panel family. Look settings (font, colour,
 * transparency, theme mode, effects, bevel) come from the face controller when one is attached,
 * else from the control's own fields. Theme handles are opened and closed along with the window
 * handle. Painting chooses between the theme's parent background, a parent background bitmap and a
 * solid fill, and frames are drawn on the window context according to focus and hover state.
 * Dispatch routes messages: hit testing turns client hits into caption or border codes so the user
 * can move and size the control with the mouse.
 */
#include "controls/VfxCustomControl.h"

#include "controls/VfxApplication.h"
#include "controls/VfxBaseControl.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Painting.h"

// The image list link reports changes to ImageListChanged, and changes to the effect object go to
// BackUpdate, so both repaint only while redrawOnChange_ is set; SetBounds keeps the position and
// gives a default 100 by 40 size.
TVfxCustomControl::TVfxCustomControl(TComponent* owner)
    : TCustomControl(owner),
      imageList_(this, [this](TObject* sender) { ImageListChanged(sender); }),
      effects_(std::make_unique<TVfxBitmapEffectObject>())
{
    effects_->OnChange = [this](TObject* sender) { BackUpdate(sender); };
    SetBounds(Left(), Top(), 100, 40);
    SetTabStop(false);
}

TVfxCustomControl::~TVfxCustomControl()
{
    Destroying();
    if (faceController_) VfxFaceRemoveControl(faceController_, this);
    // Clears the effect handler, which captures this, so the effect object cannot reach BackUpdate
    // while the control is being torn down.
    effects_->OnChange = nullptr;
}

// -- look --

void TVfxCustomControl::SetTransparent(bool value)
{
    // The message is sent only when the value changes; Dispatch answers it by recreating the
    // window, so CreateParams can re-read WS_EX_TRANSPARENT.
    StoreAndTell(transparent_, value, CM_VFXTRANSPARENTCHANGED);
}

void TVfxCustomControl::SetBackgroundMode(int value)
{
    // Uses the same message as Transparent because CreateParams needs both values to decide on
    // WS_EX_TRANSPARENT.
    StoreAndTell(backgroundMode_, value, CM_VFXTRANSPARENTCHANGED);
}

void TVfxCustomControl::SetCtl3D(bool value) { StoreAndTell(ctl3D_, value, CM_CTL3DCHANGED); }

void TVfxCustomControl::SetThemeMode(uint8_t value)
{
    if (value == themeMode_) return;
    themeMode_ = value;
    ThemeChanged();
}

// Detaches from the old controller (control list and free notification) before attaching the new
// one; the second pointer is kept as a TComponent so Notification can compare it while the
// controller is being freed.
void TVfxCustomControl::SetFaceController(TVfxFaceController* controller)
{
    if (faceController_) {
        VfxFaceRemoveControl(faceController_, this);
        faceController_->RemoveFreeNotification(this);
    }
    faceController_ = controller;
    faceControllerComponent_ = controller;
    if (faceController_) {
        faceController_->FreeNotification(this);
        VfxFaceAddControl(faceController_, this);
    }
    // Repaints only when VfxComponentBusy reports false.
    if (!VfxComponentBusy(this)) Invalidate();
}

void TVfxCustomControl::SetImageList(TVfxCustomImageList* list)
{
    // A nullptr sender goes to ImageListChanged, which by default repaints through BackUpdate.
    imageList_.Set(list);
    ImageListChanged(nullptr);
}

void TVfxCustomControl::SetSizeGripOnly(bool value)
{
    if (value == sizeGripOnly_) return;
    sizeGripOnly_ = value;
    Invalidate();
}

bool TVfxCustomControl::UseXPTheme()
{
    TVfxApplication& app = VfxApplication();
    // All four conditions must hold; CanUseXPTheme returns false in this class, so the result is
    // false unless a subclass overrides it.
    return CanUseXPTheme() && app.ThemesActive() && app.UseXP() && GetThemeModeFace2() != 0;
}

TFont& TVfxCustomControl::GetFont()
{
    TFont* font = VfxFaceGetFont(faceController_, this);
    // A null font from the face controller falls back to the control's own Font.
    return font ? *font : Font();
}

bool TVfxCustomControl::IsTransparent()
{
    return faceController_ ? VfxFaceGetTransparent(faceController_, this) : transparent_;
}

int TVfxCustomControl::GetThemeModeFace()
{
    return faceController_ ? VfxFaceGetCtlXP(faceController_, this) : themeMode_;
}

int TVfxCustomControl::GetThemeModeFace2() { return GetThemeModeFace(); }

TColor TVfxCustomControl::GetColor()
{
    return faceController_ ? VfxFaceGetColor(faceController_, this) : Color();
}

bool TVfxCustomControl::GetCtl3D() { return ctl3D_; }

TVfxBitmapEffectObject& TVfxCustomControl::GetEffects()
{
    // InvalidateEffects goes through this, so it invalidates whichever effect object is actually
    // in use.
    auto* face = VfxFaceGetObject<TVfxBitmapEffectObject>(faceController_, this);
    return face ? *face : *effects_;
}

TVfxBevel* TVfxCustomControl::GetFaceBevel()
{
    return faceController_ ? VfxFaceGetBevel(faceController_, this) : nullptr;
}

// -- themes --

void TVfxCustomControl::ThemeChanged()
{
    // Old handles are released before new ones are opened; each child gets CM_VFXTHEMECHANGED,
    // which a TVfxCustomControl child answers with its own ThemeChanged, so the change cascades
    // down the tree.
    CloseTheme();
    OpenTheme();
    Invalidate();
    SendToChildren(CM_VFXTHEMECHANGED);
}

bool TVfxCustomControl::UseThemeParentBack()
{
    // Reads the control's own themeMode_, not the face controller's value.
    return IsTransparent() && VfxApplication().ThemesActive() && themeMode_ != 0 && !BackActive();
}

void TVfxCustomControl::OpenTheme()
{
    // Both handles are zeroed first, so an early return leaves none open; without a window handle
    // nothing opens, and CreateWnd calls this again once a handle exists.
    themeHandle_ = statusThemeHandle_ = 0;
    if (!UseXPTheme() || !HandleAllocated()) return;
    themeHandle_ = VfxOpenThemeData(Handle(), ThemeClassName());
    if (sizeGripOnly_) statusThemeHandle_ = VfxOpenThemeData(Handle(), "STATUS");
}

void TVfxCustomControl::CloseTheme()
{
    if (VfxThemeLibraryLoaded()) {
        VfxCloseThemeData(themeHandle_);
        VfxCloseThemeData(statusThemeHandle_);
    }
    // Zeroed even when the library is not loaded, so a later OpenTheme starts clean.
    themeHandle_ = statusThemeHandle_ = 0;
}

void TVfxCustomControl::GetThemePartState(const char*& className, int& part, int& state)
{
    className = "EDIT";
    part = 1;
    state = 1;
    // Each later test overwrites the state. Example: a focused, hovered control gives 2; if it is
    // also disabled, it gives 4.
    if (focused_) state = 5;
    if (mouseAbove_) state = 2;
    if (IsReadOnly()) state = 6;
    if (!Enabled()) state = 4;
}

// -- background and painting --

TBitmap* TVfxCustomControl::GetBackBitmap()
{
    return BackActive() ? VfxGetParentBackBitmap(this) : nullptr;
}

void TVfxCustomControl::BackChanged()
{
    // The effect buffer is invalidated before repainting, so effects are rebuilt from the new
    // background.
    if (ComponentState() & (csLoading | csDestroying)) return;
    InvalidateEffects();
    Invalidate();
    VfxBackChanged(this);
}

void TVfxCustomControl::BackUpdate(TObject*)
{
    // The sender is ignored; nothing is repainted while redrawOnChange_ is false.
    if (redrawOnChange_) Invalidate();
}

void TVfxCustomControl::EndUpdate(bool repaint)
{
    // The guard keeps unbalanced calls from going negative. Example: after two BeginUpdate calls,
    // the first EndUpdate(true) leaves 1 and does not repaint; the second reaches 0 and repaints.
    if (updateCount_ > 0) --updateCount_;
    if (updateCount_ == 0 && repaint) BackUpdate(nullptr);
}

void TVfxCustomControl::PaintBackground()
{
    // Stops when WM_ERASEBKGND already drew the theme's parent background or it would be drawn.
    // Next it tries the parent bitmap (the base DrawBackArea returns false). Otherwise it fills
    // with the face-aware colour.
    if (themeBackDrawn_ || (UseThemeParentBack() && DrawsThemeParentBack())) return;
    if (TransparentOverBack() && DrawBackArea(Canvas(), ClientRect(), TPoint{0, 0})) return;
    TCanvas* canvas = Canvas();
    canvas->Brush().SetStyle(bsSolid);
    canvas->Brush().SetColor(GetColor());
    canvas->FillRect(ClientRect());
}

void TVfxCustomControl::FillControl(const TRect& rect)
{
    // With themes in use the area is left unfilled.
    if (UseXPTheme()) return;
    if (TransparentOverBack() && DrawBackArea(Canvas(), rect, TPoint{0, 0})) return;
    TCanvas* canvas = Canvas();
    canvas->Brush().SetStyle(bsSolid);
    canvas->Brush().SetColor(Color());
    canvas->FillRect(rect);
}

void TVfxCustomControl::DrawDashedFrame() { VfxDrawDesignFrame(*Canvas(), Width(), Height()); }
void TVfxCustomControl::Paint()
{
    // Nothing is drawn while loading; at design time the dashed frame replaces the normal frame.
    if (ComponentState() & csLoading) return;
    PaintBackground();
    if (!(ComponentState() & csDesigning))
        DrawNormalFrame();
    else if (ShowDesignFrame())
        DrawDashedFrame();
}

namespace {

// Runs draw on a context over the control's whole window, borders included.
template <class F> void WithWindowDC(TWinControl* control, F draw)
{
    // No window context is taken for a control without a handle or not showing.
    if (!control->HandleAllocated() || !control->Showing()) return;
    HDC dc = GetWindowDC(control->Handle());
    draw(*dc);
    ReleaseDC(control->Handle(), dc);
}

void FrameIn(TCanvas& canvas, const TRect& rect, TColor color)
{
    canvas.FrameRect(rect, CreateSolidBrush(ColorToRgbValue(color)));
}

}  // namespace

bool TVfxCustomControl::DrawThemedFrame()
{
    if (!UseXPTheme()) return false;
    const char* cls = nullptr;
    int part = 0, state = 0;
    GetThemePartState(cls, part, state);
    VfxDrawThemeBackground(themeHandle_, Canvas(), part, state, ClientRect());
    return true;
}

void TVfxCustomControl::DrawFocusedFrame()
{
    // When themes draw the frame, the system-colour frames below are skipped.
    if (DrawThemedFrame()) return;
    const bool ctl3D = GetCtl3D();
    WithWindowDC(this, [&](TCanvas& dc) {
        TRect r = WindowRect();
        if (!ctl3D) {
            FrameIn(dc, r, clWindowFrame);
            return;
        }
        // For a 100 by 40 window: a window-frame line over 1..100 by 1..40, a button-face line
        // over 0..99 by 0..39, then a sunken inner edge over the whole rectangle.
        FrameIn(dc, TRect{r.Left + 1, r.Top + 1, r.Right, r.Bottom}, clWindowFrame);
        FrameIn(dc, TRect{r.Left, r.Top, r.Right - 1, r.Bottom - 1}, clBtnFace);
        dc.DrawEdge(r, BDR_SUNKENINNER, BF_RECT);
    });
}

void TVfxCustomControl::DrawNormalFrame()
{
    // Leaves the frame alone while focused, hovered or with frames off, so the focused or hot look
    // is not painted over; MouseExit and DoExit clear their flag before calling this.
    if (focused_ || !drawsFrames_ || mouseAbove_) return;
    if (DrawThemedFrame()) return;
    const bool ctl3D = GetCtl3D();
    WithWindowDC(this, [&](TCanvas& dc) {
        TRect r = WindowRect();
        FrameIn(dc, r, clBtnFace);
        if (ctl3D) FrameIn(dc, TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, clBtnFace);
    });
}

// -- mouse, focus --

void TVfxCustomControl::FaceHotChanged(bool hot)
{
    hotByFace_ = hot;
    // The window is recreated and realigned so styles from the face controller's hot look take
    // effect, then the control and its background are refreshed.
    RecreateWnd();
    Realign();
    BackUpdate(nullptr);
    BackChanged();
}

void TVfxCustomControl::MouseEnter()
{
    FireEvent(OnMouseEnter, this);
    // FaceHotChanged runs only when the face has not already made the control hot.
    if (faceController_ && !hotByFace_) FaceHotChanged(true);
    mouseAbove_ = true;
}

void TVfxCustomControl::MouseExit()
{
    // Cleared first, otherwise the guard in DrawNormalFrame would return at once.
    mouseAbove_ = false;
    if (!focused_ && drawsFrames_ && !hotByFace_) DrawNormalFrame();
    if (faceController_) {
        const TPoint p = ScreenToClient(Screen()->CursorPos());
        // The face's hot look ends only when the cursor really lies outside the client area.
        if (!PtInRect(ClientRect(), p)) FaceHotChanged(false);
    }
    FireEvent(OnMouseExit, this);
}

void TVfxCustomControl::DoEnter()
{
    // Set before drawing so the frame reflects the new focus; with a face controller, the focused
    // frame is drawn even when drawsFrames_ is off.
    focused_ = true;
    if (drawsFrames_ || faceController_) DrawFocusedFrame();
    TCustomControl::DoEnter();
}

void TVfxCustomControl::DoExit()
{
    // Cleared first, otherwise DrawNormalFrame would see the control as still focused and return.
    focused_ = false;
    DrawNormalFrame();
    TCustomControl::DoExit();
}

void TVfxCustomControl::SendToChildren(uint32_t msg)
{
    // Reaches only direct children; deeper levels follow when a child's own handler passes the
    // message on.
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(msg);
}

// -- component --

void TVfxCustomControl::DefineProperties(TFiler& filer)
{
    TCustomControl::DefineProperties(filer);
    // The list read from the stream goes through SetImageList, so ImageListChanged runs for it as
    // well.
    imageList_.DefineInternal(filer, [this](TVfxCustomImageList* list) { SetImageList(list); });
}

void TVfxCustomControl::Loaded()
{
    TCustomControl::Loaded();
    // Refreshes once loading ends when a list was linked while loading.
    if (imageList_.List()) ImageListChanged(nullptr);
}

void TVfxCustomControl::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    // Only removals matter: the image list link, the effect lists and the face controller each
    // drop their reference to the freed component.
    if (operation != opRemove || !component) return;
    if (imageList_.Removed(component, operation)) ImageListChanged(nullptr);
    VfxEffectsListRemoved(this, *effects_, component);
    // Only the pointer is compared, not dereferenced; the controller is not asked to remove the
    // control because it is going away.
    if (component == static_cast<TComponent*>(faceControllerComponent_)) {
        faceController_ = nullptr;
        faceControllerComponent_ = nullptr;
    }
}

void TVfxCustomControl::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    // Clearing CS_HREDRAW and CS_VREDRAW stops a full repaint on every resize; the WM_SIZE handler
    // decides what to invalidate instead.
    params.Style |= WS_CLIPCHILDREN;
    if (transparent_ && backgroundMode_ == 1) params.ExStyle |= WS_EX_TRANSPARENT;
    params.WindowClassStyle &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TVfxCustomControl::CreateWnd()
{
    TCustomControl::CreateWnd();
    // OpenTheme needs the handle, so it runs after the base has created the window; DestroyWnd
    // closes the handles after the window is gone.
    OpenTheme();
}

void TVfxCustomControl::DestroyWnd()
{
    TCustomControl::DestroyWnd();
    CloseTheme();
}

// -- messages --

void TVfxCustomControl::RaiseAboveSiblings()
{
    // Hit tests come with every mouse move: a control already on top is left alone.
    TWinControl* parent = Parent();
    // The last entry in the parent's Controls list is the topmost.
    if (parent && parent->Controls(parent->ControlCount() - 1) != this) BringToFront();
}

void TVfxCustomControl::HitTest(TMessage& m)
{
    // The base answers first, so m.Result holds the default code; only HTCLIENT answers are
    // changed, and sizing takes precedence over moving.
    TCustomControl::Dispatch(m);
    if (hitTestOff_ || (ComponentState() & csDesigning)) return;
    const TPoint p = ScreenToClient(LParamToPoint(m.LParam));
    if (sizable_ && m.Result == HTCLIENT) {
        int code = 0;
        if (sizeGripOnly_) {
            const TRect grip = GetGripArea();
            // Example: with a grip rectangle of (80,20,100,40), the point (90,30) gives
            // HTBOTTOMRIGHT; GetGripArea defaults to ClientRect, so the whole client area counts.
            if (p.X >= grip.Left && p.Y >= grip.Top) code = HTBOTTOMRIGHT;
        } else {
            code = VfxBorderHitTest(p, ClientRect(), sizingBorderWidth_);
        }
        if (code) {
            // Cleared so the WM_EXITSIZEMOVE that ends a resize does not fire Moved.
            moving_ = false;
            if (raiseOnHit_) RaiseAboveSiblings();
            m.Result = code;
            return;
        }
    }
    // Aligned controls are never moved by dragging, and with childrenBlockMoving_ a control under
    // the cursor prevents the drag.
    if (Align() != alNone) return;
    if (!movable_ || m.Result != HTCLIENT || !PtInRect(GetMoveArea(), p)) return;
    if (childrenBlockMoving_ && ControlAtPos(p, true)) return;
    // Our input routing goes on passing mouse moves for a caption hit, so none is sent here.
    moving_ = true;
    if (raiseOnHit_) RaiseAboveSiblings();
    // HTCAPTION makes the system drag the window; moving_ lets WM_EXITSIZEMOVE check whether the
    // position changed.
    m.Result = HTCAPTION;
}

void TVfxCustomControl::EraseBackground(TMessage& m)
{
    // Reset on every erase; PaintBackground reads it in the paint that follows.
    themeBackDrawn_ = false;
    if (transparent_) {
        if (UseThemeParentBack() && DrawsThemeParentBack()) {
            themeBackDrawn_ =
                VfxDrawThemeParentBackground(Handle(), reinterpret_cast<HDC>(m.WParam), nullptr);
            // A result of 1 reports the background as erased, so the default erase does not
            // overwrite what shows through or what PaintBackground will draw.
            m.Result = 1;
            return;
        }
        if (backgroundMode_ == 1) {
            m.Result = 1;
            return;
        }
    }
    if (TransparentOverBack()) {
        m.Result = 1;
        return;
    }
    TCustomControl::Dispatch(m);
}

void TVfxCustomControl::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_NCHITTEST:
        HitTest(m);
        return;
    case WM_ERASEBKGND:
        EraseBackground(m);
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        TCustomControl::Dispatch(m);
        // Posted, so the handlers run once the focus change is complete.
        PostMessage(Handle(), m.Msg == WM_SETFOCUS ? CM_VFXFOCUSGAINED : CM_VFXFOCUSLOST, 0, 0);
        return;
    case CM_VFXFOCUSGAINED:
    case CM_VFXFOCUSLOST:
        FireEvent(m.Msg == CM_VFXFOCUSGAINED ? OnFocusGained : OnFocusLost, this);
        // Repaints on focus changes with a face controller, since the face sees the focus through
        // FaceFocused.
        if (faceController_) BackUpdate(nullptr);
        return;
    case WM_MOVE:
        TCustomControl::Dispatch(m);
        // A moved transparent control sits over a different part of the background, so its effects
        // and contents are redrawn.
        if (TransparentOverBack() || (transparent_ && backgroundMode_ == 1)) {
            InvalidateEffects();
            Invalidate();
        }
        return;
    case WM_ENTERSIZEMOVE:
        // Example: a drag that starts at (10,10) and ends at (10,10) fires no Moved.
        sizeMoveStart_ = TPoint{Left(), Top()};
        TCustomControl::Dispatch(m);
        return;
    case WM_EXITSIZEMOVE:
        // The drag by the client area has ended: that is when the control has moved.
        TCustomControl::Dispatch(m);
        if (moving_) {
            moving_ = false;
            if (Left() != sizeMoveStart_.X || Top() != sizeMoveStart_.Y) Moved();
        }
        return;
    case WM_SIZE:
        TCustomControl::Dispatch(m);
        InvalidateEffects();
        // A transparent window in mode 1 repaints and tells its children; a control over a parent
        // background goes through BackChanged; others simply repaint.
        if (backgroundMode_ == 1 && transparent_) {
            Invalidate();
            SendToChildren(CM_VFXPARENTBACKCHANGED);
        } else if (TransparentOverBack()) {
            BackChanged();
        } else {
            Invalidate();
        }
        return;
    case CM_SYSCOLORCHANGE:
        TCustomControl::Dispatch(m);
        // Only opaque controls repaint on system colour changes.
        if (!transparent_) Invalidate();
        return;
    // The base's handling of these only fires the events; MouseEnter and MouseExit do.
    case CM_MOUSEENTER:
        MouseEnter();
        return;
    case CM_MOUSELEAVE:
        MouseExit();
        return;
    case WM_THEMECHANGED:
    case CM_VFXTHEMECHANGED:
        ThemeChanged();
        return;
    case CM_RECREATEWND:
        // Re-creating the window here re-reads its styles; the theme handles follow it.
        CloseTheme();
        TCustomControl::Dispatch(m);
        OpenTheme();
        return;
    case CM_VFXTRANSPARENTCHANGED:
        // A hidden control or one without a window keeps the new settings until its window is next
        // created.
        if (Visible() && HandleAllocated()) RecreateWnd();
        return;
    case CM_VFXBACKMOVED:
        // Children are told only when this control paints over a parent background.
        if (TransparentOverBack()) SendToChildren(CM_VFXPARENTBACKCHANGED);
        return;
    default:
        TCustomControl::Dispatch(m);
    }
}
