/*
 * Lets a control find the object that supplies its background. When the direct parent is a form,
 * the provider is the form's first non-control component that has IVfxBackground. Otherwise it is
 * the parent itself, if the parent supports the interface. The bitmap, active-state, offset and
 * palette queries all pick their provider this way, and change notices go to the provider's listed
 * background controls.
 */
#include "controls/VfxBackground.h"

#include "platform/ui/Forms.h"

bool VfxSupports(TObject* object, IVfxBackground*& intf)
{
    intf = object ? dynamic_cast<IVfxBackground*>(object) : nullptr;
    return intf != nullptr;
}

bool VfxFindBackComponent(TCustomForm* form, IVfxBackground*& intf)
{
    intf = nullptr;
    if (!form) return false;
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* c = form->Components(i);
        // Controls are skipped even if they support the interface, so only non-visual components
        // can be a form's provider; the first match wins.
        if (!c->Is<TControl>() && VfxSupports(c, intf)) return true;
    }
    return false;
}

namespace {

TCustomForm* ParentForm(TControl* control)
{
    // Tests only the direct parent. A control inside a panel gets nullptr here even when that
    // panel sits on a form.
    return control && control->Parent() ? dynamic_cast<TCustomForm*>(control->Parent()) : nullptr;
}

}  // namespace

TBitmap* VfxGetParentBackBitmap(TControl* control)
{
    if (!control || !control->Parent()) return nullptr;
    IVfxBackground* intf = nullptr;
    if (TCustomForm* form = ParentForm(control))
        return VfxFindBackComponent(form, intf) ? intf->GetBackBitmap() : nullptr;
    return VfxSupports(control->Parent(), intf) ? intf->GetBackBitmap() : nullptr;
}

bool VfxParentBackActive(TControl* control)
{
    IVfxBackground* self = nullptr;
    if (!VfxSupports(control, self) || !control->Parent()) return false;
    IVfxBackground* intf = nullptr;
    // On a form the control's own UsesParentBack is not asked. Under any other parent it must
    // return true, and the parent must support the interface.
    if (TCustomForm* form = ParentForm(control))
        return VfxFindBackComponent(form, intf) && intf->BackActive();
    if (!VfxSupports(control->Parent(), intf) || !self->UsesParentBack()) return false;
    return intf->BackActive();
}

void VfxBackOffset(TControl* control, TPoint point, TPoint& result)
{
    result = point;
    if (!control || !control->Parent()) return;
    IVfxBackground* intf = nullptr;
    // With a form provider, the control's Left and Top are added to the point. Under a supporting
    // parent, the parent's BackOffset maps the control's position instead. With no provider the
    // point is left unchanged.
    if (TCustomForm* form = ParentForm(control)) {
        if (VfxFindBackComponent(form, intf)) {
            result.X += control->Left();
            result.Y += control->Top();
        }
        return;
    }
    if (VfxSupports(control->Parent(), intf)) {
        const TPoint off = intf->BackOffset({control->Left(), control->Top()});
        result.X += off.X;
        result.Y += off.Y;
    }
}

HPALETTE VfxBackPalette(TControl* control)
{
    if (!VfxParentBackActive(control)) return nullptr;
    TBitmap* bitmap = VfxGetParentBackBitmap(control);
    // Returns nullptr when the bitmap is missing or has no palette entries. Otherwise a new
    // palette is built from a copy of the entries and its handle is returned.
    if (!bitmap || bitmap->Palette().empty()) return nullptr;
    TLogPalette palette;
    palette.entries.assign(bitmap->Palette().begin(), bitmap->Palette().end());
    return CreatePalette(palette);
}

void VfxBackChangedFrom(TControl* control, TObject* provider)
{
    IVfxBackground* intf = nullptr;
    // The provider is tried first, then the control itself. If neither supports the interface,
    // nothing is sent.
    if (!VfxSupports(provider, intf) && !VfxSupports(control, intf)) return;
    for (int i = 0; i < intf->GetBackControlCount(); ++i) {
        TControl* child = intf->GetBackControl(i);
        IVfxBackground* childIntf = nullptr;
        // The control that reported the change is skipped, as are children without the interface.
        if (child != control && VfxSupports(child, childIntf)) childIntf->BackChanged();
    }
}

void VfxBackChanged(TControl* control) { VfxBackChangedFrom(control, control); }
