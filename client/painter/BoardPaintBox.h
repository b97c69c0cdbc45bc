#pragma once
// TBoardPaintBox: the paint box a board painter draws on. A graphic control whose
// paint requests repaint the board and whose mouse presses and releases go to the
// painter; outside a paint pass the painter draws into the form's retained surface,
// which the next present shows.

#include "client/painter/BoardPainter.h"
#include "platform/ui/Controls.h"

// The paint box a board painter draws on.
class TBoardPaintBox : public TGraphicControl, public IBoardSurface {
public:
    explicit TBoardPaintBox(TComponent* owner);

    // The painter that paints this box and hears its mouse (not owned; null detaches).
    void SetPainter(TVeskGoPB* painter) { painter_ = painter; }
    TVeskGoPB* Painter() const { return painter_; }

    TCanvas* BoardCanvas() override { return Canvas(); }
    // The box takes the board's size; its place stays.
    void SetBoardExtent(int width, int height) override { SetBounds(Left(), Top(), width, height); }

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    TVeskGoPB* painter_ = nullptr;
};
