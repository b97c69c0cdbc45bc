#pragma once
// Links between the control tree and the form machinery that only the UI layer uses.

#include "platform/graphics/Types.h"

class TControl;
class TWinControl;
class TCustomForm;
class TCanvas;

namespace ui_detail {

// Marks a rectangle of a control (its client coordinates) for the next paint pass.
void Invalidate(TControl* control, const TRect& clientRect);
// Runs the paint pass of the control's top-level form now.
void UpdateNow(TControl* control);
// Forgets a control that leaves its tree (capture, pointer, focus, caret owner).
void ControlLeavingTree(TControl* control);
// The top-level form holding the control when it is a form with a surface.
TCustomForm* SurfaceForm(const TControl* control);
// Client origin of a control in its top-level form's client coordinates, and the part
// of its client area that is visible through its ancestors (same coordinates).
TPoint ClientOriginInForm(const TControl* control);
TRect VisibleClientInForm(const TControl* control);
// Marks a rectangle of the form's client area for presenting (retained drawing).
void MarkPresent(TCustomForm* form, const TRect& rect);
// The context BeginPaint hands out while a windowed control paints.
void PushPaint(TWinControl* control, TCanvas* dc);
void PopPaint();

}  // namespace ui_detail
