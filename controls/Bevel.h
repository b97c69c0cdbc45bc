/*
 * Declares a bevel control whose Style chooses which of its two colours goes on the top-left side
 * and whose Shape chooses a ring, an etched frame or one edge line. Every setter leads to a
 * repaint, and the default is a lowered box.
 */
#pragma once
// TepBevel: a two-colour bevel line, box or etched frame.

#include "platform/ui/ExtCtrls.h"

using TepBevelStyle = TBevelStyle;
using TepBevelShape = TBevelShape;

class TepBevel : public TGraphicControl {
public:
    explicit TepBevel(TComponent* owner);
    TepBevelStyle Style() const { return style_; }
    void SetStyle(TepBevelStyle v);
    TepBevelShape Shape() const { return shape_; }
    void SetShape(TepBevelShape v);
    TColor InnerColor() const { return innerColor_; }
    void SetInnerColor(TColor v);
    TColor OuterColor() const { return outerColor_; }
    void SetOuterColor(TColor v);

protected:
    void Paint() override;

private:
    TepBevelStyle style_ = bsLowered;
    TepBevelShape shape_ = bsBox;
    TColor innerColor_ = clBtnHighlight;
    TColor outerColor_ = clBtnShadow;
};
