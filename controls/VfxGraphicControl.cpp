/*
 * Paints the owned bevel over the client area and passes the bevel's changes on to GetChange.
 */
#include "controls/VfxGraphicControl.h"

#include "platform/graphics/Canvas.h"

TVfxGraphicControl::TVfxGraphicControl(TComponent* owner)
    : TVfxBaseGraphicControl(owner), bevel_(std::make_unique<TVfxBevel>())
{
    bevel_->OnChange = [this](TObject* sender) { GetChange(sender); };
}

// Cleared so that a change raised while the bevel is destroyed no longer reaches this control.
TVfxGraphicControl::~TVfxGraphicControl() { bevel_->OnChange = nullptr; }

void TVfxGraphicControl::Paint()
{
    if (updateCount_ > 0) return;
    if (ContentEmpty() && BevelExt() == 0) {
        TVfxBaseGraphicControl::Paint();
        return;
    }
    bevel_->PaintBevel(*Canvas(), ClientRect(), Transparent());
}
