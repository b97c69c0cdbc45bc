#pragma once
// TFormMoveHandle, the strip that drags a borderless top-level form by its own title bar.

#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

// Dragging it moves its top-level form.
class TFormMoveHandle : public TGraphicControl {
public:
    explicit TFormMoveHandle(TComponent* owner);

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    bool dragging_ = false;
    TPoint start_{};      // pointer on the screen when the drag began
    TPoint formStart_{};  // the form's position then
};
