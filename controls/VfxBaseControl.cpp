/*
 * Connects the base control to its image list link and effects object. Both report changes through
 * GetChange: the link through the callback given at construction, and the effects through
 * OnChange. Removal notices drop references to freed image lists, whether held by the link or by
 * the alpha overlay.
 */
#include "controls/VfxBaseControl.h"

#include "platform/ui/Filer.h"

TVfxBaseControl::TVfxBaseControl(TComponent* owner)
    : TVfxControl(owner), imageList_(this, [this](TObject* sender) { ImageListChanged(sender); }),
      effects_(std::make_unique<TVfxBitmapEffectObject>())
{
    (void)reserved_;
    // Effect changes take the same GetChange path as image list changes.
    effects_->OnChange = [this](TObject* sender) { GetChange(sender); };
}

TVfxBaseControl::~TVfxBaseControl()
{
    Destroying();
    // OnChange is cleared because effects_ is destroyed only after this body returns, and its
    // callback captures this.
    effects_->OnChange = nullptr;
}

void TVfxBaseControl::SetImageList(TVfxCustomImageList* list)
{
    imageList_.Set(list);
    // Runs even when the list is unchanged or nullptr.
    ImageListChanged(nullptr);
}

void TVfxBaseControl::BackChanged()
{
    if (!Visible()) return;
    // While loading, or when the background does not matter, no repaint is asked for. The effects
    // buffer is still dropped whenever the control is visible.
    if (!(ComponentState() & csLoading) && UsesBackground()) GetChange(nullptr);
    effects_->InvalidateBuffer();
}

void TVfxBaseControl::DefineProperties(TFiler& filer)
{
    TVfxControl::DefineProperties(filer);
    imageList_.DefineInternal(filer, [this](TVfxCustomImageList* list) { SetImageList(list); });
}

void TVfxBaseControl::ClientToScreenRect(const TRect& rect, TRect& result) const
{
    const TPoint a = ClientToScreen(TPoint{rect.Left, rect.Top});
    const TPoint b = ClientToScreen(TPoint{rect.Right, rect.Bottom});
    result = TRect{a.X, a.Y, b.X, b.Y};
}

void TVfxBaseControl::Loaded()
{
    TVfxControl::Loaded();
    // Once loading has finished, a list that is set gets one ImageListChanged; with no list
    // nothing is called.
    if (imageList_.List()) ImageListChanged(nullptr);
}

void TVfxBaseControl::Notification(TComponent* component, TOperation operation)
{
    TVfxControl::Notification(component, operation);
    // Only removals matter. The link decides whether the removed component was its list.
    if (operation != opRemove) return;
    if (imageList_.Removed(component, operation)) ImageListChanged(nullptr);
    VfxEffectsListRemoved(this, *effects_, component);
}

void VfxEffectsListRemoved(
    TComponent* control, TVfxBitmapEffectObject& effects, TComponent* component)
{
    // A control that is being destroyed, or a null component, is ignored. Only the alpha overlay's
    // image list is compared and cleared.
    if (control->IsDestroying() || !component) return;
    if (component == effects.AlphaBlend().ImageList()) effects.AlphaBlend().SetImageList(nullptr);
}
