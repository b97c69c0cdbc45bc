#pragma once
// Controls of the main window beyond platform/ui's standard ones: a panel with the
// caption alignment the bars use and the handle that drags a borderless window (its
// buttons are the shared TSpeedButton, its pictures platform TImages). Each paints
// itself with the classic look; the control library's skinned look can replace them
// later.

#include <memory>
#include <string>
#include <vector>

#include "client/ui/SpeedButton.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

enum TPanelBevel { pbNone, pbRaised, pbLowered };

class TFormPanel : public TCustomControl {
public:
    explicit TFormPanel(TComponent* owner);
    TPanelBevel BevelOuter = pbRaised;
    // Text alignment of the caption (DT_LEFT, DT_CENTER, DT_RIGHT).
    uint32_t Alignment = 1;
    void SetBevelOuter(TPanelBevel bevel)
    {
        BevelOuter = bevel;
        Invalidate();
    }

protected:
    void Paint() override;
};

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
