#pragma once
// The control tree. Controls are objects of ours, not system windows: a top-level
// form is a backend window and everything inside it is painted by the tree into the
// form's surface. TControl has bounds in its parent's client coordinates, a message
// procedure (Perform -> WindowProc -> WndProc -> Dispatch -> DefaultHandler) and the
// mouse events; TWinControl adds children in z-order (index 0 at the bottom),
// alignment, focus, keys, a handle for messages and a non-client border;
// TGraphicControl and TCustomControl add a Canvas that is valid while painting (and,
// outside painting, draws straight into the form's retained surface).
// Invariant: a control is in exactly its parent's Controls list; a parent's list
// holds no control twice; a windowed child's HWND (when made) maps back to it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Types.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Component.h"
#include "platform/ui/Messages.h"

class TWinControl;
class TCustomForm;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum : uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = uint8_t;

// ControlStyle flags.
enum : uint32_t {
    csAcceptsControls = 0x1,
    csCaptureMouse = 0x2,
    csDesignInteractive = 0x4,
    csClickEvents = 0x8,
    csFramed = 0x10,
    csSetCaption = 0x20,
    csOpaque = 0x40,
    csDoubleClicks = 0x80,
    csFixedWidth = 0x100,
    csFixedHeight = 0x200,
    csNoDesignVisible = 0x400,
    csReplicatable = 0x800,
    csNoStdEvents = 0x1000,
    csDisplayDragImage = 0x2000,
    csReflector = 0x4000,
    csActionClient = 0x8000,
    csMenuEvents = 0x10000,
    csParentBackground = 0x20000,
};
using TControlStyle = uint32_t;

// ControlState flags.
enum : uint32_t {
    csLButtonDown = 0x1,
    csClicked = 0x2,
    csPalette = 0x4,
    csReadingState = 0x8,
    csAlignmentNeeded = 0x10,
    csFocusing = 0x20,
    csCreating = 0x40,
    csPaintCopy = 0x80,
    csCustomPaint = 0x100,
    csDestroyingHandle = 0x200,
    csDocking = 0x400,
};
using TControlState = uint32_t;

// Window styles (the ones the tree reads).
enum : uint32_t {
    WS_OVERLAPPED = 0,
    WS_TABSTOP = 0x00010000,
    WS_MAXIMIZEBOX = 0x00010000,
    WS_MINIMIZEBOX = 0x00020000,
    WS_GROUP = 0x00020000,
    WS_THICKFRAME = 0x00040000,
    WS_SYSMENU = 0x00080000,
    WS_HSCROLL = 0x00100000,
    WS_VSCROLL = 0x00200000,
    WS_DLGFRAME = 0x00400000,
    WS_BORDER = 0x00800000,
    WS_CAPTION = 0x00C00000,
    WS_MAXIMIZE = 0x01000000,
    WS_CLIPCHILDREN = 0x02000000,
    WS_CLIPSIBLINGS = 0x04000000,
    WS_DISABLED = 0x08000000,
    WS_VISIBLE = 0x10000000,
    WS_MINIMIZE = 0x20000000,
    WS_CHILD = 0x40000000,
    WS_POPUP = 0x80000000,
};
enum : uint32_t {
    WS_EX_DLGMODALFRAME = 0x1,
    WS_EX_TOPMOST = 0x8,
    WS_EX_TRANSPARENT = 0x20,
    WS_EX_TOOLWINDOW = 0x80,
    WS_EX_WINDOWEDGE = 0x100,
    WS_EX_CLIENTEDGE = 0x200,
    WS_EX_CONTROLPARENT = 0x10000,
    WS_EX_STATICEDGE = 0x20000,
    WS_EX_APPWINDOW = 0x40000,
    WS_EX_LAYERED = 0x80000,
};
enum : uint32_t { CS_VREDRAW = 0x1, CS_HREDRAW = 0x2, CS_DBLCLKS = 0x8 };
enum : int { GWL_STYLE = -16, GWL_EXSTYLE = -20 };
// Metrics of the classic look, used for non-client areas.
constexpr int kScrollBarSize = 16;
constexpr int kCaptionHeight = 19;
constexpr int kToolCaptionHeight = 16;
constexpr int kDoubleClickMs = 500;
constexpr int kDoubleClickDistance = 4;

// The caption, styles and bounds a windowed control is created with.
struct TCreateParams {
    std::string Caption;
    uint32_t Style = 0;
    uint32_t ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    TWinControl* WndParent = nullptr;
    uint32_t WindowClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    std::string WinClassName;
};

using TMouseEvent =
    std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
using TMouseWheelEvent = std::function<void(
    TObject* sender, TShiftState shift, int wheelDelta, TPoint mousePos, bool& handled)>;
using TKeyEvent = std::function<void(TObject* sender, uint16_t& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TObject* sender, char16_t& key)>;
using TDockOverEvent =
    std::function<void(TObject* sender, TObject* source, int x, int y, int state, bool& accept)>;

// What a window keeps for one of its standard scroll bars (see ScrollBars.h).
struct TScrollBarState {
    int min = 0;
    int max = 0;
    uint32_t page = 0;
    int pos = 0;
    int trackPos = 0;
    bool keepWhenUnneeded = false;  // set through SIF_DISABLENOSCROLL
};

// A visible part of the control tree: bounds, alignment, mouse, painting, messages.
class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    // -- place --
    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    virtual TRect ClientRect() const { return TRect{0, 0, width_, height_}; }
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    void SetClientWidth(int w) { SetWidth(width_ - ClientWidth() + w); }
    void SetClientHeight(int h) { SetHeight(height_ - ClientHeight() + h); }
    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors anchors);
    // Screen coordinates of the client origin; with no top-level form, the tree's own origin.
    virtual TPoint ClientOrigin() const;
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;
    void BringToFront();
    void SendToBack();

    // -- state and look --
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible all the way up to a shown top-level form.
    virtual bool Showing() const;
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool value);
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font) { font_.Assign(font); }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool value);
    const std::string& Caption() const
    {
        RefreshText();
        return text_;
    }
    const std::string& Text() const
    {
        RefreshText();
        return text_;
    }
    void SetCaption(const std::string& text) { SetText(text); }
    virtual void SetText(const std::string& text);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint) { hint_ = hint; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v) { showHint_ = v; }
    TComponent* PopupMenu() const { return popupMenu_; }  // a menu component, not owned
    void SetPopupMenu(TComponent* menu);
    TControlStyle ControlStyle() const { return controlStyle_; }
    void SetControlStyle(TControlStyle style) { controlStyle_ = style; }
    TControlState ControlState() const { return controlState_; }
    void SetControlState(TControlState state) { controlState_ = state; }
    bool MouseCapture() const;
    void SetMouseCapture(bool capture);

    // -- messages --
    LRESULT Perform(uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Replaceable message procedure; hooks save it and call the saved one.
    std::function<void(TMessage&)> WindowProc;
    virtual void WndProc(TMessage& message);
    // The message map: each class handles its numbers and passes the rest to its base;
    // the end of the chain is DefaultHandler.
    virtual void Dispatch(TMessage& message);
    virtual void DefaultHandler(TMessage& message);

    // -- painting --
    virtual void Invalidate();
    void InvalidateRect(const TRect& clientRect);
    virtual void Update();
    virtual void Repaint();
    void Refresh() { Repaint(); }

    // -- events --
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnResize;
    TMouseWheelEvent OnMouseWheel;

    // Lines a list-like control shows, for automation (the base has none).
    virtual std::vector<std::string> AutomationItems() const { return {}; }
    virtual std::string CheckConsistency() const;
    bool IsWinControl() const { return isWinControl_; }

protected:
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
    virtual void Resize();
    virtual void Changed() { }
    // Parent's colour or font changed: take it when ParentColor/ParentFont.
    virtual void ParentColorChanged();
    virtual void ParentFontChanged();
    virtual void RequestAlign();
    // The control was placed (moved or sized): WM_MOVE/WM_SIZE for windowed controls.
    virtual void BoundsChanged(bool moved, bool sized);
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;
    // The control's rectangle in the coordinates of its top-level form's client area.
    TRect RectInForm() const;
    bool isWinControl_ = false;
    TFont font_;
    // A control whose text lives in a model of its own (a memo's lines) brings text_ up
    // to date here, so that a change costs nothing until the text is asked for.
    virtual void RefreshText() const { }
    std::string text_;
    TControlStyle controlStyle_ = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    TControlState controlState_ = 0;

private:
    friend class TWinControl;
    friend class TCustomForm;
    friend struct UiInput;
    friend struct Painter;
    void HandleMouseMessage(TMessage& m);
    void FontChanged();

    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = alNone;
    TAnchors anchors_ = akLeft | akTop;
    // Distances kept for right and bottom anchors, from the parent's client edges.
    int anchorRight_ = 0, anchorBottom_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    TColor color_ = clWindow;
    bool parentColor_ = false;
    bool parentFont_ = true;
    TCursor cursor_ = crDefault;
    std::string hint_;
    bool showHint_ = false;
    TComponent* popupMenu_ = nullptr;
    bool fontChanging_ = false;
};

// A control that holds others and can have the focus: tab order, keys, non-client area.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    void SetParent(TWinControl* parent) override;

    // -- children, z-order from the bottom --
    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    bool ContainsControl(const TControl* control) const;  // itself or a descendant
    // The child at a client point: windowed children first (topmost first), then graphic
    // ones; invisible and (unless allowed) disabled ones are skipped.
    TControl* ControlAtPos(TPoint p, bool allowDisabled, bool allowWinControls = true) const;
    // Sends the message to every child until one answers with a non-zero result.
    void Broadcast(TMessage& message);
    void SetChildOrder(TControl* child, int order);

    // -- alignment --
    void DisableAlign() { ++alignLevel_; }
    void EnableAlign();
    void Realign();
    TRect ClientRect() const override;

    // -- handle and window styles --
    HWND Handle();  // made on first use
    bool HandleAllocated() const { return handle_ != 0; }
    void HandleNeeded() { Handle(); }
    void RecreateWnd();
    // The styles CreateParams gives (kept from when the handle was made, or as edited).
    uint32_t WindowStyle() const;
    uint32_t WindowExStyle() const;
    void SetWindowStyle(uint32_t style);
    void SetWindowExStyle(uint32_t exStyle);
    static TWinControl* FindControl(HWND handle);
    // The standard scroll bars' state (index SB_HORZ 0 or SB_VERT 1).
    TScrollBarState& ScrollBarState(int bar) { return scrollBars_[bar == 1 ? 1 : 0]; }
    const TScrollBarState& ScrollBarState(int bar) const { return scrollBars_[bar == 1 ? 1 : 0]; }

    // -- focus and keys --
    virtual bool CanFocus() const;
    virtual void SetFocus();
    bool Focused() const;
    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool value) { tabStop_ = value; }
    void GetTabOrderList(std::vector<TWinControl*>& list);
    TWinControl* FindNextControl(
        TWinControl* current, bool goForward, bool checkTabStop, bool checkParent);
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);

    // -- docking --
    bool DockSite() const { return dockSite_; }
    void SetDockSite(bool value) { dockSite_ = value; }
    // Moves this control into `host` (aligned as given); its components and events stay.
    virtual void ManualDock(
        TWinControl* host, TControl* dropControl = nullptr, TAlign align = alNone);
    virtual void ManualFloat(const TRect& screenRect);
    TWinControl* HostDockSite() const { return hostDockSite_; }

    // Paints this control and its children into `dc` with its top-left at (x, y).
    void PaintTo(TCanvas* dc, int x, int y);

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TDockOverEvent OnDockOver;

    std::string CheckConsistency() const override;

protected:
    void Dispatch(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;
    virtual void CreateParams(TCreateParams& params);
    virtual void CreateWnd();
    virtual void DestroyWnd();
    virtual void CreateHandle();
    virtual void DestroyHandle();
    // Lays out aligned children inside `rect` (client coordinates), which shrinks.
    virtual void AlignControls(TControl* control, TRect& rect);
    virtual void AdjustClientRect(TRect& rect) { (void)rect; }
    virtual void PaintWindow(HDC dc) { (void)dc; }
    // Paints the control (PaintWindow) and then its graphic children into dc.
    void PaintHandler(TMessage& message);
    void PaintControls(HDC dc, TControl* first);
    virtual void DoEnter();
    virtual void DoExit();
    virtual void KeyDown(uint16_t& key, TShiftState shift);
    virtual void KeyUp(uint16_t& key, TShiftState shift);
    virtual void KeyPress(char16_t& key);
    bool DoKeyDown(TMessage& message);
    bool DoKeyUp(TMessage& message);
    bool DoKeyPress(TMessage& message);
    bool FormPreviews(TMessage& message, bool (TWinControl::*step)(TMessage&));
    void BoundsChanged(bool moved, bool sized) override;
    void RequestAlign() override;
    // Non-client insets (border, edges, scroll bars) of this control.
    virtual TRect NonClientInsets() const;
    virtual void PaintNonClient(HDC dc);

private:
    friend class TControl;
    friend class TCustomForm;
    friend struct Painter;
    friend struct UiInput;
    void AlignAll();
    void CurrentStyles(uint32_t& style, uint32_t& exStyle) const;

    std::vector<TControl*> controls_;
    std::vector<TWinControl*> tabList_;
    HWND handle_ = 0;
    uint32_t style_ = 0;
    uint32_t exStyle_ = 0;
    bool stylesKnown_ = false;
    int alignLevel_ = 0;
    bool aligning_ = false;
    bool tabStop_ = false;
    bool dockSite_ = false;
    TWinControl* hostDockSite_ = nullptr;
    TScrollBarState scrollBars_[2];
};

// Makes a control's Canvas follow a device context while painting and the form's
// retained surface otherwise.
class TControlCanvas : public TCanvas {
public:
    explicit TControlCanvas(TControl* control) : control_(control) { }
    TControl* Control() const { return control_; }
    // Points this canvas at dc: its surface, origin and clip.
    void Adopt(HDC dc);
    // Points this canvas at the control's place in its form's surface: its client area,
    // or with wholeWindow its window rectangle (non-client area included, origin there).
    void AdoptRetained(bool wholeWindow = false);

private:
    TControl* control_;
};

// A control without focus or children, painted on its parent.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    // Valid while painting; outside painting it draws into the retained surface, which
    // the next present shows.
    TCanvas* Canvas();

protected:
    virtual void Paint() { }
    void Dispatch(TMessage& message) override;

private:
    std::unique_ptr<TControlCanvas> canvas_;
    int painting_ = 0;
};

// A windowed control that paints itself on its canvas.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    TCanvas* Canvas();

protected:
    virtual void Paint() { }
    void PaintWindow(HDC dc) override;

private:
    std::unique_ptr<TControlCanvas> canvas_;
    int painting_ = 0;
};

// The top-level form that contains `control`, or nullptr.
TCustomForm* GetParentForm(const TControl* control);
// The outermost ancestor (the control itself without parent).
TControl* GetTopLevel(const TControl* control);

// Mouse capture by control (windowed or graphic).
TControl* GetCaptureControl();
void SetCaptureControl(TControl* control);

// Window-style access for code that edits styles directly (SetWindowLong).
int32_t GetWindowLong(HWND wnd, int index);
int32_t SetWindowLong(HWND wnd, int index, int32_t value);
