#include "controls/VfxGraphicControl.h"

#include "platform/graphics/Canvas.h"

TVfxBaseGraphicControl::TVfxBaseGraphicControl(TComponent* owner) : TGraphicControl(owner)
{
    SetControlStyle(ControlStyle() & ~csOpaque);
    SetBounds(Left(), Top(), 30, 30);
}

void TVfxBaseGraphicControl::SetTransparent(bool value)
{
    if (value == transparent_) return;
    SetControlStyle(value ? (ControlStyle() & ~csOpaque) : (ControlStyle() | csOpaque));
    transparent_ = value;
    if (Visible()) Redraw();
}

void TVfxBaseGraphicControl::GetChange(TObject*) { Redraw(); }

void TVfxBaseGraphicControl::EndUpdate()
{
    if (updateCount_ > 0) --updateCount_;
    if (updateCount_ == 0) Redraw();
}

void TVfxBaseGraphicControl::Redraw()
{
    if (updateCount_ > 0 || !Parent()) return;
    if (transparent_) {
        Invalidate();
    } else {
        Repaint();
    }
}

void TVfxBaseGraphicControl::Paint()
{
    if (!(ComponentState() & csDesigning)) return;
    TCanvas* canvas = Canvas();
    canvas->Pen().SetStyle(psDash);
    canvas->Pen().SetColor(clBlack);
    canvas->Brush().SetStyle(bsClear);
    canvas->Rectangle(0, 0, Width(), Height());
}

TVfxGraphicControl::TVfxGraphicControl(TComponent* owner)
    : TVfxBaseGraphicControl(owner), bevel_(std::make_unique<TVfxBevel>())
{
    bevel_->OnChange = [this](TObject* sender) { GetChange(sender); };
}

TVfxGraphicControl::~TVfxGraphicControl() { bevel_->OnChange = nullptr; }

void TVfxGraphicControl::Paint()
{
    if (updateCount_ > 0) return;
    if (!HasContent() && BevelExt() == 0) {
        TVfxBaseGraphicControl::Paint();
        return;
    }
    bevel_->PaintBevel(*Canvas(), ClientRect(), Transparent());
}
