/*
 * Keeps a control's reference to an image list in step with that list. Set moves the change-link
 * registration and the client's free notification from the old list to the new one. Removed drops
 * the reference when the list is freed. DefineInternal streams the reference only when it is a
 * global list.
 */
#include "controls/VfxImageListLink.h"

#include "controls/VfxContainer.h"
#include "platform/ui/Filer.h"

TVfxImageListLink::TVfxImageListLink(TComponent* client, TNotifyEvent onChange)
    : client_(client), link_(std::make_unique<TVfxChangeLink>())
{
    link_->OnChange = std::move(onChange);
}

TVfxImageListLink::~TVfxImageListLink() { link_->OnChange = nullptr; }

void TVfxImageListLink::Set(TVfxCustomImageList* list)
{
    // A list being freed clears the link's Sender first, so it is never called here.
    if (TVfxBaseController* old = link_->Sender) old->UnRegisterChangeLink(link_.get());
    if (list_) list_->RemoveFreeNotification(client_);
    list_ = list;
    // listComponent_ keeps the list as a TComponent, so Removed can compare pointers without
    // converting an object that is already being freed.
    listComponent_ = list;
    if (!list_) return;
    list_->RegisterChangeLink(link_.get());
    list_->FreeNotification(client_);
}

bool TVfxImageListLink::Removed(TComponent* component, TOperation operation)
{
    if (operation != opRemove || !component || component != listComponent_) return false;
    list_ = nullptr;
    listComponent_ = nullptr;
    return true;
}

void TVfxImageListLink::DefineInternal(
    TFiler& filer, const std::function<void(TVfxCustomImageList*)>& set)
{
    filer.DefineProperty(
        "Internal", [set](TReader& reader) { set(VfxReadGlobalListRef(reader)); },
        [this](TWriter& writer) { VfxWriteGlobalListRef(writer, list_); }, VfxIsGlobalList(list_));
}
