#pragma once
// TVfxCustomControl: the windowed base of the panel family. It paints over a parent's
// background when transparent, draws hot and focused frames (with system colours: there
// is no theme library here), lets the user move and size it with the mouse through hit
// testing, and takes shared looks from a face controller.

#include <cstdint>
#include <memory>

#include "controls/VfxBevel.h"
#include "controls/VfxControl.h"
#include "controls/VfxEffectObject.h"
#include "controls/VfxFaceController.h"
#include "controls/VfxImageListLink.h"
#include "controls/VfxXPStyles.h"
#include "platform/ui/Controls.h"

// Moving and sizing a control with the mouse.
class IVfxMoveSize {
public:
    virtual ~IVfxMoveSize() = default;
    virtual bool GetMovable() = 0;
    virtual void SetMovable(bool value) = 0;
    virtual bool GetSizable() = 0;
    virtual void SetSizable(bool value) = 0;
    virtual bool GetHitTestOff() = 0;
    virtual void SetHitTestOff(bool value) = 0;
    virtual TRect GetMoveArea() = 0;  // client coordinates
    virtual void SetMovedHandler(TNotifyEvent handler) = 0;
    virtual TNotifyEvent GetMovedHandler() = 0;
};

class TVfxCustomControl : public TCustomControl,
                          public IVfxThemeMode,
                          public IVfxFaceClient,
                          public IVfxBackground,
                          public IVfxMoveSize {
public:
    explicit TVfxCustomControl(TComponent* owner);
    ~TVfxCustomControl() override;

    // -- look --
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    // 1: drawn on a transparent window over the parent (WS_EX_TRANSPARENT when transparent).
    int BackgroundMode() const { return backgroundMode_; }
    void SetBackgroundMode(int value);
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool value);  // CM_CTL3DCHANGED
    bool DrawsFrames() const { return drawsFrames_; }
    void SetDrawsFrames(bool value) { drawsFrames_ = value; }
    bool RedrawOnChange() const { return redrawOnChange_; }
    void SetRedrawOnChange(bool value) { redrawOnChange_ = value; }
    bool MouseAbove() const { return mouseAbove_; }
    bool IsFocused() const { return focused_; }
    TVfxFaceController* FaceController() const { return faceController_; }
    void SetFaceController(TVfxFaceController* controller);
    TVfxCustomImageList* ImageList() const { return imageList_.List(); }
    void SetImageList(TVfxCustomImageList* list);
    TVfxBitmapEffectObject& Effects() { return *effects_; }
    bool UseXPTheme();

    // -- moving and sizing --
    bool Movable() const { return movable_; }
    bool Sizable() const { return sizable_; }
    bool SizeGripOnly() const { return sizeGripOnly_; }
    void SetSizeGripOnly(bool value);  // repaints: the grip shows
    bool ChildrenBlockMoving() const { return childrenBlockMoving_; }
    void SetChildrenBlockMoving(bool value) { childrenBlockMoving_ = value; }
    int SizingBorderWidth() const { return sizingBorderWidth_; }
    void SetSizingBorderWidth(int value) { sizingBorderWidth_ = static_cast<uint8_t>(value); }
    bool RaiseOnHit() const { return raiseOnHit_; }
    void SetRaiseOnHit(bool value) { raiseOnHit_ = value; }

    // Counted; EndUpdate(true) at the outermost level repaints through BackUpdate.
    void BeginUpdate() { ++updateCount_; }
    virtual void EndUpdate(bool repaint);
    bool IsUpdating() const { return updateCount_ > 0; }

    TNotifyEvent OnFocusGained;  // after the focus change is complete
    TNotifyEvent OnFocusLost;
    TNotifyEvent OnMouseExit;  // OnMouseEnter is the control's own

    // IVfxThemeMode
    uint8_t GetThemeMode() override { return themeMode_; }
    void SetThemeMode(uint8_t value) override;
    bool CanUseXPTheme() override { return false; }

    // IVfxFaceClient: the control's state as the face controller sees it.
    bool FaceFocused() override { return focused_; }
    bool FaceHot() override { return mouseAbove_; }
    bool FaceDefaultTransparent() override { return transparent_; }
    int FaceValueA() override { return themeMode_; }
    bool FaceDefaultCtlXP() override { return themeMode_ != 0; }
    int FaceValueB() override { return ctl3D_; }
    bool FaceEnabled() override { return Enabled(); }
    TColor FaceDefaultColor() override { return Color(); }

    // IVfxBackground
    TBitmap* GetBackBitmap() override;
    bool BackActive() override { return VfxParentBackActive(this); }
    bool DrawBackArea(TCanvas*, const TRect&, TPoint) override { return false; }
    bool UsesParentBack() override { return transparent_; }
    TPoint BackOffset(TPoint point) override { return point; }
    HPALETTE GetBackPalette() override { return VfxBackPalette(this); }
    // Repaints and tells the children, except while loading or being destroyed.
    void BackChanged() override;
    TControl* GetBackControl(int index) override { return Controls(index); }
    int GetBackControlCount() override { return ControlCount(); }

    // IVfxMoveSize
    bool GetMovable() override { return movable_; }
    void SetMovable(bool value) override { movable_ = value; }
    bool GetSizable() override { return sizable_; }
    void SetSizable(bool value) override { sizable_ = value; }
    bool GetHitTestOff() override { return hitTestOff_; }
    void SetHitTestOff(bool value) override { hitTestOff_ = value; }
    TRect GetMoveArea() override { return ClientRect(); }
    void SetMovedHandler(TNotifyEvent handler) override { onMoved_ = std::move(handler); }
    TNotifyEvent GetMovedHandler() override { return onMoved_; }

    void DefineProperties(TFiler& filer) override;

    // What the face controller supplies, else the control's own.
    TFont& GetFont();
    bool IsTransparent();
    int GetThemeModeFace();
    TColor GetColor();
    int GetThemeModeFace2();
    bool GetCtl3D();
    TVfxBevel* GetFaceBevel();
    TVfxBitmapEffectObject& GetEffects();

protected:
    virtual void ThemeChanged();
    virtual bool DrawsThemeParentBack() { return true; }
    virtual bool UseThemeParentBack();
    virtual void OpenTheme();
    virtual void CloseTheme();
    virtual const char* ThemeClassName() { return "EDIT"; }
    virtual void Moved() { FireEvent(onMoved_, this); }
    virtual TRect GetGripArea() { return ClientRect(); }
    virtual bool TransparentOverBack() { return IsTransparent() && BackActive(); }
    virtual void PaintBackground();
    virtual void BackUpdate(TObject* sender);
    virtual bool ShowDesignFrame() { return true; }
    virtual bool IsReadOnly() { return false; }
    virtual void ImageListChanged(TObject*) { BackUpdate(nullptr); }
    virtual void MouseEnter();
    virtual void MouseExit();
    virtual void DrawNormalFrame();
    virtual void DrawFocusedFrame();
    // Theme class, part and state of the frame: state 1 normal, 5 focused, 2 hot,
    // 6 read-only, 4 disabled (the later rule wins).
    virtual void GetThemePartState(const char*& className, int& part, int& state);

    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Paint() override;
    void DoEnter() override;
    void DoExit() override;
    void Dispatch(TMessage& message) override;
    // Fills rect with Color unless themes or a parent background paint it.
    void FillControl(const TRect& rect);
    // The frame's place: the window rectangle (borders included) in window coordinates.
    TRect WindowRect() const { return TRect{0, 0, Width(), Height()}; }
    void DrawDashedFrame();
    void InvalidateEffects() { GetEffects().InvalidateBuffer(); }
    bool HasFocus() const { return Focused(); }
    void MarkMouseAbove() { mouseAbove_ = true; }
    void SendToChildren(uint32_t msg);

    HTHEME themeHandle_ = 0;
    HTHEME statusThemeHandle_ = 0;
    bool hotByFace_ = false;

private:
    // Stores a changed value and sends msg to the control itself.
    template <class T> void StoreAndTell(T& field, T value, uint32_t msg)
    {
        if (field == value) return;
        field = value;
        Perform(msg);
    }
    void HitTest(TMessage& message);
    void RaiseAboveSiblings();
    // The theme's frame for the current state, when themes draw it.
    bool DrawThemedFrame();
    void EraseBackground(TMessage& message);
    void FaceHotChanged(bool hot);

    bool raiseOnHit_ = true;
    bool themeBackDrawn_ = false;
    bool mouseAbove_ = false;
    bool focused_ = false;
    bool drawsFrames_ = false;
    bool transparent_ = false;
    bool redrawOnChange_ = true;
    bool ctl3D_ = true;
    TVfxImageListLink imageList_;
    bool movable_ = false;
    bool sizable_ = false;
    bool sizeGripOnly_ = false;
    bool moving_ = false;
    bool childrenBlockMoving_ = false;
    bool hitTestOff_ = false;
    uint8_t sizingBorderWidth_ = 4;
    TPoint sizeMoveStart_{};
    TNotifyEvent onMoved_;
    TVfxFaceController* faceController_ = nullptr;
    TComponent* faceControllerComponent_ = nullptr;  // compared while it is freed
    std::unique_ptr<TVfxBitmapEffectObject> effects_;
    int backgroundMode_ = 0;
    int updateCount_ = 0;
    uint8_t themeMode_ = 1;
};
