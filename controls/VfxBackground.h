#pragma once
// Background sharing: a control that paints transparently asks its parent (or a
// background component on its form) for a background bitmap and copies its piece.

#include "platform/graphics/Canvas.h"
#include "platform/graphics/GdiObjects.h"
#include "platform/ui/Controls.h"

class TCustomForm;

class IVfxBackground {
public:
    virtual ~IVfxBackground() = default;
    virtual TBitmap* GetBackBitmap() = 0;  // what children copy from, or nullptr
    virtual bool BackActive() = 0;         // GetBackBitmap is valid for children
    // Paints the part of the background behind dest.
    virtual bool DrawBackArea(TCanvas* canvas, const TRect& dest, TPoint point) = 0;
    virtual bool UsesParentBack() = 0;
    virtual TPoint BackOffset(TPoint point) = 0;  // this control's point in bitmap coordinates
    virtual HPALETTE GetBackPalette() = 0;
    virtual void BackChanged() = 0;  // repaint and pass the news on
    virtual TControl* GetBackControl(int index) = 0;
    virtual int GetBackControlCount() = 0;
};

// The interface of an object, or false (nullptr never supports it).
bool VfxSupports(TObject* object, IVfxBackground*& intf);
// The first owned component of the form that is not a control and supports the interface.
bool VfxFindBackComponent(TCustomForm* form, IVfxBackground*& intf);
TBitmap* VfxGetParentBackBitmap(TControl* control);
// Climbs the parent chain until a form's background component or a control with its
// own bitmap answers; false for a control that does not support the interface.
bool VfxParentBackActive(TControl* control);
void VfxBackOffset(TControl* control, TPoint point, TPoint& result);
HPALETTE VfxBackPalette(TControl* control);
// Tells the control's background children (not the control itself).
void VfxBackChanged(TControl* control);
void VfxBackChangedFrom(TControl* control, TObject* provider);
