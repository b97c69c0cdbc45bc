/*
 * Implements the base of the non-windowed family. Bounds changes are found by comparing the
 * rectangle before and after the base SetBounds. Mouse enter and exit messages become events only
 * outside design time, and theme messages go to ThemeChanged. Background painting asks the parent,
 * through the Vfx background helpers, for the bitmap and the offset to copy from.
 */
#include "controls/VfxControl.h"

#include "controls/VfxApplication.h"

bool VfxComponentBusy(const TComponent* component)
{
    return component->ComponentState() & (csLoading | csReading | csDestroying);
}

TVfxControl::TVfxControl(TComponent* owner) : TGraphicControl(owner) { }

void TVfxControl::SetBounds(int left, int top, int width, int height)
{
    // Taken before the base call, since afterwards only the new bounds are known; a move of 5
    // pixels at the same size reports only kVfxPosChanged.
    const TRect old = BoundsRect();
    TGraphicControl::SetBounds(left, top, width, height);
    TVfxBoundsChanges changes = 0;
    if (Left() != old.Left || Top() != old.Top) changes |= kVfxPosChanged;
    if (Width() != old.Width() || Height() != old.Height()) changes |= kVfxSizeChanged;
    if (changes && !(ComponentState() & csLoading)) BoundsChanged(changes);
}

void TVfxControl::BoundsChanged(TVfxBoundsChanges changes)
{
    FireEvent(OnBoundsChanged, this, changes);
}

void TVfxControl::GetChange(TObject*)
{
    // Settings changes arriving during an update, or while loading, reading or destroying, end
    // here without a repaint.
    if (IsUpdating() || VfxComponentBusy(this)) return;
    Invalidate();
}

void TVfxControl::ThemeChanged()
{
    // Controls that report no XP theme, which is the default, ignore theme changes.
    if (CanUseXPTheme()) Invalidate();
}

void TVfxControl::SetThemeMode(uint8_t value)
{
    if (value == themeMode_) return;
    themeMode_ = value;
    ThemeChanged();
}

void TVfxControl::MouseEnter()
{
    if (Enabled()) FireEvent(OnMouseEnter, this);
}

void TVfxControl::MouseExit()
{
    if (Enabled()) FireEvent(OnMouseExit, this);
}

void TVfxControl::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    // The base's handling of these only fires OnMouseEnter/OnMouseLeave unconditionally;
    // here the events follow the family's rule instead.
    case CM_MOUSEENTER:
        if (!(ComponentState() & csDesigning)) MouseEnter();
        return;
    case CM_MOUSELEAVE:
        if (!(ComponentState() & csDesigning)) MouseExit();
        return;
    case WM_THEMECHANGED:
    case CM_VFXTHEMECHANGED:
        ThemeChanged();
        return;
    default:
        TGraphicControl::Dispatch(m);
    }
}

TBitmap* TVfxControl::GetBackBitmap() { return VfxGetParentBackBitmap(this); }

bool TVfxControl::BackActive() { return VfxParentBackActive(this); }

bool TVfxControl::DrawBackArea(TCanvas* canvas, const TRect& rect, TPoint)
{
    TBitmap* back = GetBackBitmap();
    if (back && canvas) {
        // The rect's top-left is translated into the provider's bitmap coordinates, and an area of
        // the rect's size is copied from there.
        const TPoint o = BackOffset(TPoint{rect.Left, rect.Top});
        canvas->CopyRect(rect, *back->Canvas(), Bounds(o.X, o.Y, rect.Width(), rect.Height()));
    }
    return true;
}

TPoint TVfxControl::BackOffset(TPoint point)
{
    if (!BackActive()) return point;
    TPoint result;
    VfxBackOffset(this, point, result);
    return result;
}

void VfxDrawDesignFrame(TCanvas& canvas, int width, int height)
{
    canvas.Pen().SetColor(clBlack);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetStyle(psDash);
    canvas.Pen().SetMode(pmCopy);
    canvas.Brush().SetStyle(bsClear);
    canvas.Rectangle(0, 0, width, height);
}

void TVfxControl::DrawDashFrame() { VfxDrawDesignFrame(*Canvas(), Width(), Height()); }

void TVfxControl::FillClientColor()
{
    TCanvas* canvas = Canvas();
    canvas->Brush().SetStyle(bsSolid);
    canvas->Brush().SetColor(Color());
    canvas->Pen().SetStyle(psClear);
    canvas->FillRect(ClientRect());
}
