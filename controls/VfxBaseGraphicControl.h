#pragma once
// TVfxBaseGraphicControl: the non-windowed base of the labels and the ticker. It is
// transparent by default (no csOpaque) and redraws on every change of its settings:
// invalidating when transparent, painting at once when opaque.

#include "controls/VfxBaseControl.h"

class TVfxBaseGraphicControl : public TVfxBaseControl {
public:
    explicit TVfxBaseGraphicControl(TComponent* owner);

    bool Transparent() const { return transparent_; }
    // Toggles csOpaque, then CM_VFXTRANSPARENTCHANGED redraws a visible control.
    virtual void SetTransparent(bool value);
    void GetChange(TObject* sender) override;  // redraws
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();

    bool UsesParentBack() override { return transparent_; }
    bool UsesBackground() override;

protected:
    // Opaque without telling anyone (for subclasses that always paint their whole area).
    void MakeOpaque();
    void Redraw();
    void Paint() override;  // the dashed design frame, at design time only
    void Dispatch(TMessage& message) override;

private:
    bool transparent_ = true;
};
