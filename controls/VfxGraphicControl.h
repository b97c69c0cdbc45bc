#pragma once
// TVfxGraphicControl: the non-windowed base with an owned bevel whose changes redraw the
// control (the ticker's base).

#include <memory>

#include "controls/VfxBaseGraphicControl.h"
#include "controls/VfxBevel.h"

class TVfxGraphicControl : public TVfxBaseGraphicControl {
public:
    explicit TVfxGraphicControl(TComponent* owner);
    ~TVfxGraphicControl() override;

    TVfxBevel& Bevel() { return *bevel_; }
    const TVfxBevel& Bevel() const { return *bevel_; }
    void SetBevel(TVfxBevel& value) { bevel_->Assign(&value); }
    int BevelExt() const { return bevel_->TotalWidth(); }

protected:
    bool ContentEmpty() const override { return false; }
    void Paint() override;

private:
    std::unique_ptr<TVfxBevel> bevel_;
};
