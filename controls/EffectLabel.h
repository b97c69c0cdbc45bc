/*
 * Declares the label whose every style setter stores its value and repaints at once, while
 * PaintContent and DoEffect do the drawing.
 */
#pragma once
// TepLabel: a label with 3D text and the skinned gradient or tint under it.

#include "controls/EffectControl.h"

class TepCustomLabel : public TEffectGControl {
public:
    explicit TepCustomLabel(TComponent* owner);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v) { Store(alignment_, v); }
    bool Text3D() const { return text3D_; }
    void SetText3D(bool v) { Store(text3D_, v); }
    TColor InnerColor() const { return innerColor_; }
    void SetInnerColor(TColor v) { Store(innerColor_, v); }
    TColor OuterColor() const { return outerColor_; }
    void SetOuterColor(TColor v) { Store(outerColor_, v); }
    bool UseInnerColor() const { return useInner_; }
    void SetUseInnerColor(bool v) { Store(useInner_, v); }
    bool UseOuterColor() const { return useOuter_; }
    void SetUseOuterColor(bool v) { Store(useOuter_, v); }
    TColor GradColor() const { return gradColor_; }
    void SetGradColor(TColor v) { Store(gradColor_, v); }
    bool GradEffect() const { return gradEffect_; }
    void SetGradEffect(bool v) { Store(gradEffect_, v); }
    TGradKind GradKind() const { return gradKind_; }
    void SetGradKind(TGradKind v) { Store(gradKind_, v); }
    bool MiddleTransparent() const { return middleTransparent_; }
    void SetMiddleTransparent(bool v) { Store(middleTransparent_, v); }

protected:
    void PaintContent() override;
    void DoEffect(TEffectBmp& effect) override;
    void Dispatch(TMessage& message) override;

private:
    // Assigns and redraws with no equality check, so setting a property to its current value still
    // repaints.
    template <class T> void Store(T& field, T value)
    {
        field = value;
        Redraw();
    }
    TAlignment alignment_ = taLeftJustify;
    // On by default together with both shadow colours, so a new label draws lime copies of its
    // caption offset up-left and down-right.
    bool text3D_ = true;
    TColor innerColor_ = clLime;
    TColor outerColor_ = clLime;
    bool useInner_ = true;
    bool useOuter_ = true;
    TColor gradColor_ = 0;
    bool gradEffect_ = false;
    TGradKind gradKind_ = gdRight;
    // Has an effect only while Transparent is on: alone it blends Color over the parent's picture,
    // and with GradEffect it averages the gradient with that picture.
    bool middleTransparent_ = false;
};

class TepLabel : public TepCustomLabel {
public:
    using TepCustomLabel::TepCustomLabel;
};
