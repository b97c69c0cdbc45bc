#pragma once
// The non-windowed bases of the label and ticker family: TVfxBaseGraphicControl adds
// transparency and its redraw rule to the graphic control; TVfxGraphicControl adds an
// owned bevel whose changes redraw the control.

#include <memory>

#include "controls/VfxBevel.h"
#include "platform/ui/Controls.h"

class TVfxBaseGraphicControl : public TGraphicControl {
public:
    explicit TVfxBaseGraphicControl(TComponent* owner);

    bool Transparent() const { return transparent_; }
    // Toggles csOpaque and redraws (invalidates when transparent, else paints at once).
    virtual void SetTransparent(bool value);
    // Change handler for nested settings objects: redraws.
    virtual void GetChange(TObject* sender);
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();

protected:
    void Redraw();
    void Paint() override;  // the dashed design frame, at design time only

    int updateCount_ = 0;

private:
    bool transparent_ = true;
};

class TVfxGraphicControl : public TVfxBaseGraphicControl {
public:
    explicit TVfxGraphicControl(TComponent* owner);
    ~TVfxGraphicControl() override;

    TVfxBevel& Bevel() { return *bevel_; }
    const TVfxBevel& Bevel() const { return *bevel_; }
    void SetBevel(TVfxBevel& value) { bevel_->Assign(&value); }
    int BevelExt() const { return bevel_->TotalWidth(); }

protected:
    // True when the control has something of its own to draw.
    virtual bool HasContent() const { return true; }
    void Paint() override;

private:
    std::unique_ptr<TVfxBevel> bevel_;
};
