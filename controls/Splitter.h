#pragma once
// TepSplitter: resizes the control just before it along its alignment, drawn in two
// colours (or tiled with a glyph). While sizing an inverted line follows the mouse;
// Escape ends the sizing without applying it, and so does losing the mouse.

#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/ui/Controls.h"

class TepSplitter : public TGraphicControl {
public:
    explicit TepSplitter(TComponent* owner);
    ~TepSplitter() override;

    bool UseGlyph() const { return useGlyph_; }
    void SetUseGlyph(bool v);
    TBitmap& SplitterGlyph() { return *glyph_; }
    void SetSplitterGlyph(const TBitmap& glyph);
    TColor InnerColor() const { return innerColor_; }
    void SetInnerColor(TColor v);
    TColor OuterColor() const { return outerColor_; }
    void SetOuterColor(TColor v);
    bool Beveled() const { return beveled_; }
    void SetBeveled(bool v);
    int MinSize() const { return minSize_; }
    void SetMinSize(int v) { minSize_ = v < 0 ? 0 : v; }
    TNotifyEvent OnMoved;

    bool Sizing() const { return control_ != nullptr; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Dispatch(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TControl* FindControl() const;
    void CalcSplitSize(int x, int y);
    void DrawLine();
    void ApplySize();
    void StopSizing();
    void Unhook();

    bool useGlyph_ = false;
    std::unique_ptr<TBitmap> glyph_;
    TColor innerColor_ = clBtnHighlight;
    TColor outerColor_ = clBtnShadow;
    bool beveled_ = true;
    int minSize_ = 30;

    TControl* control_ = nullptr;
    TPoint down_;
    int split_ = 0;
    int maxSize_ = 0;
    int newSize_ = 0;
    std::unique_ptr<TControlCanvas> lineDC_;
    bool lineVisible_ = false;
    TWinControl* hooked_ = nullptr;
    TKeyEvent savedKeyDown_;
};
