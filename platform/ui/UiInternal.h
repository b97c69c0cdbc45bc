#pragma once
// Links between the parts of the UI layer (control tree, paint pass, input routing,
// forms, caret) that only the layer itself uses. Public headers never include it.

#include <string>
#include <vector>

#include "platform/graphics/Types.h"
#include "platform/ui/Backend.h"

class TComponent;
class TControl;
class TWinControl;
class TCustomForm;
class TCanvas;
class TApplication;
class TScreen;

namespace ui_detail {

// Adds a rectangle to a list of areas, dropping the ones it covers and merging the
// list into one when it grows long.
void AddRect(std::vector<TRect>& list, const TRect& r);
// True when `c` is `ancestor` or lies inside it.
bool IsWithin(const TControl* c, const TControl* ancestor);

// -- the paint pass (PaintPass.cpp) --
// Marks a rectangle of a control (its client coordinates) for the next paint pass.
void Invalidate(TControl* control, const TRect& clientRect);
// Runs the paint pass of the control's top-level form now.
void UpdateNow(TControl* control);
// The top-level form holding the control when it is a form with a surface.
TCustomForm* SurfaceForm(const TControl* control);
// Client origin of a control in its top-level form's client coordinates, and the part
// of its client area that is visible through its ancestors (same coordinates).
TPoint ClientOriginInForm(const TControl* control);
TRect VisibleClientInForm(const TControl* control);
// Marks a rectangle of the form's client area for presenting (retained drawing).
void MarkPresent(TCustomForm* form, const TRect& rect);
// Marks a rectangle of the form's client area for painting.
void MarkInvalid(TCustomForm* form, const TRect& rect);
// Makes sure the paint pass runs before the loop next waits.
void EnsurePaintPass();
// The context BeginPaint hands out while a windowed control paints.
void PushPaint(TWinControl* control, TCanvas* dc);
void PopPaint();
void ResetPaintingForTests();

// -- the caret and the text being composed (Caret.cpp) --
// Where the caret shows in `form` now (invisible when it is elsewhere or hidden).
TCaretOverlay CaretOverlay(TCustomForm* form);
void CaretControlLeaving(const TControl* control);
// Sets the text an input method is composing for `form` (empty: none).
void SetComposition(TCustomForm* form, const std::u16string& text);
// Draws the composition over `form` when it is shown there and needs drawing again.
void DrawCompositionIfDue(TCustomForm* form, bool repainted);
void ResetCaretForTests();

// -- input routing (InputRouting.cpp) --
// Forgets a control that leaves its tree (capture, pointer, focus, caret owner).
void ControlLeavingTree(TControl* control);
void UpdateCursor(TControl* control, int hit);
void ResetInputForTests();

// -- forms (Form.cpp) --
// True when a modal form other than `form` (and not inside it) takes the input.
bool BlockedByModal(TCustomForm* form);
TCustomForm* TopModalForm();
void ResetModalForTests();

// -- the application and the screen (Application.cpp) --
// The application and screen if they exist; unlike Application() these never create them.
TApplication* ExistingApplication();
TScreen* ExistingScreen();

// -- menus (Menus.cpp) --
// Shows `menu` for `control` at a screen point when it is a pop-up menu that pops up by
// itself (AutoPopup); true when it was shown.
bool PopupContextMenu(TComponent* menu, TControl* control, TPoint screen);

// -- the clipboard (Clipboard.cpp) --
void ResetClipboardForTests();

}  // namespace ui_detail
