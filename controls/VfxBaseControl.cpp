#include "controls/VfxBaseControl.h"

#include "platform/ui/Filer.h"

TVfxBaseControl::TVfxBaseControl(TComponent* owner)
    : TVfxControl(owner), changeLink_(std::make_unique<TVfxChangeLink>())
{
    changeLink_->OnChange = [this](TObject* sender) { ImageListChanged(sender); };
}

TVfxBaseControl::~TVfxBaseControl()
{
    Destroying();
    changeLink_->OnChange = nullptr;
}

void TVfxBaseControl::SetImageList(TVfxCustomImageList* list)
{
    // The link's Sender is cleared by a list being freed, so a dying list is never called.
    if (TVfxBaseController* old = changeLink_->Sender) old->UnRegisterChangeLink(changeLink_.get());
    if (imageList_ && !imageList_->IsDestroying()) imageList_->RemoveFreeNotification(this);
    imageList_ = list;
    if (imageList_) {
        imageList_->RegisterChangeLink(changeLink_.get());
        imageList_->FreeNotification(this);
    }
    ImageListChanged(nullptr);
}

void TVfxBaseControl::BackChanged()
{
    if (!Visible()) return;
    if (!(ComponentState() & csLoading) && UsesBackground()) GetChange(nullptr);
}

void TVfxBaseControl::DefineProperties(TFiler& filer) { TVfxControl::DefineProperties(filer); }

void TVfxBaseControl::ClientToScreenRect(const TRect& rect, TRect& result) const
{
    const TPoint a = ClientToScreen(TPoint{rect.Left, rect.Top});
    const TPoint b = ClientToScreen(TPoint{rect.Right, rect.Bottom});
    result = TRect{a.X, a.Y, b.X, b.Y};
}

void TVfxBaseControl::Loaded()
{
    TVfxControl::Loaded();
    if (imageList_) ImageListChanged(nullptr);
}

void TVfxBaseControl::Notification(TComponent* component, TOperation operation)
{
    TVfxControl::Notification(component, operation);
    if (operation == opRemove && component && component == imageList_) SetImageList(nullptr);
}
