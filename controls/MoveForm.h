#pragma once
// TepMoveForm: an invisible handle (a title bar of one's own) that drags its owner window.

#include "platform/ui/Controls.h"

class TepMoveForm : public TGraphicControl {
public:
    explicit TepMoveForm(TComponent* owner);
    bool Dragging() const { return dragging_; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    bool dragging_ = false;
    TPoint press_;
};
