#pragma once
// Panels, bevels, pictures, paint boxes and splitters.

#include <functional>
#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/ui/Controls.h"
#include "platform/ui/StdCtrls.h"

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TPanelBorderStyle { pbsNone, pbsSingle };

// A container with up to two bevels and a caption.
class TPanel : public TCustomControl {
public:
    explicit TPanel(TComponent* owner);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut v);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut v);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int v);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    TPanelBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TPanelBorderStyle v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    bool FullRepaint() const { return fullRepaint_; }
    void SetFullRepaint(bool v) { fullRepaint_ = v; }
    // Whether the bevels narrow the area children are aligned in (the default). Off, the
    // children may cover the bevel, as in window bars whose contents run to the edge.
    bool BevelInsetsChildren() const { return bevelInsetsChildren_; }
    void SetBevelInsetsChildren(bool v);

protected:
    void Paint() override;
    void AdjustClientRect(TRect& rect) override;
    void CreateParams(TCreateParams& params) override;
    void Dispatch(TMessage& message) override;

private:
    void Changed();
    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TPanelBorderStyle borderStyle_ = pbsNone;
    TAlignment alignment_ = taCenter;
    bool fullRepaint_ = true;
    bool bevelInsetsChildren_ = true;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

// A sunken or raised frame or line, drawn on the parent.
class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* owner);
    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape v);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle v);

protected:
    void Paint() override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

// Shows a picture: at its size from the top left, centred, or stretched to the control.
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);
    // Changing the picture through this reference repaints the image.
    TPicture& Picture();
    const TPicture& Picture() const { return picture_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v);
    bool Center() const { return center_; }
    void SetCenter(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);

protected:
    void Paint() override;

private:
    TPicture picture_;
    bool stretch_ = false;
    bool center_ = false;
    bool transparent_ = false;
};

// A drawing area. Canvas() outside OnPaint draws into the box's own retained bitmap,
// which every repaint shows before OnPaint runs, so drawings made from timers or input
// handlers are never lost to a repaint. Inside OnPaint it is the painting canvas.
class TPaintBox : public TGraphicControl {
public:
    explicit TPaintBox(TComponent* owner);
    ~TPaintBox() override;
    TCanvas* Canvas();
    // The retained bitmap (the control's size; grown or cut when the control is sized).
    TBitmap& Retained() { return *retained_; }
    TNotifyEvent OnPaint;

protected:
    void Paint() override;
    void BoundsChanged(bool moved, bool sized) override;

private:
    std::unique_ptr<TBitmap> retained_;
    std::unique_ptr<TCanvas> retainedCanvas_;
    bool painting_ = false;
};

enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };
using TCanResizeEvent = std::function<void(TObject* sender, int& newSize, bool& accept)>;

// Resizes the control aligned next to it (the neighbour on the side of the splitter's
// alignment) by dragging. The neighbour never gets smaller than MinSize, and the space
// left to the parent's other controls never drops below MinSize either.
class TSplitter : public TGraphicControl {
public:
    explicit TSplitter(TComponent* owner);
    int MinSize() const { return minSize_; }
    void SetMinSize(int v) { minSize_ = v < 1 ? 1 : v; }
    bool Beveled() const { return beveled_; }
    void SetBeveled(bool v);
    TResizeStyle ResizeStyle() const { return resizeStyle_; }
    void SetResizeStyle(TResizeStyle v) { resizeStyle_ = v; }
    // The neighbour this splitter sizes, or nullptr.
    TControl* FindNeighbour() const;
    // The size range the neighbour may take now.
    void SizeLimits(TControl* neighbour, int& minSize, int& maxSize) const;
    TCanResizeEvent OnCanResize;
    TNotifyEvent OnMoved;

protected:
    void Paint() override;
    void Dispatch(TMessage& message) override;
    void RequestAlign() override;

private:
    bool Horizontal() const { return Align() == alLeft || Align() == alRight; }
    int NeighbourSize(TControl* c) const { return Horizontal() ? c->Width() : c->Height(); }
    void ApplySize(int size);
    TControl* control_ = nullptr;  // the neighbour while dragging
    TPoint downScreen_{};
    int startSize_ = 0;
    int minSize_ = 30;
    bool beveled_ = false;
    TResizeStyle resizeStyle_ = rsUpdate;
};
