/*
 * Keeps a list of change links it does not own and calls each one after the controller's own
 * change event. Links and controller detach from each other whichever is freed first.
 */
#include "controls/VfxBaseController.h"

#include <algorithm>

TVfxChangeLink::~TVfxChangeLink()
{
    // Sender is null once the controller has dropped this link, so a link that outlives its
    // controller skips the call.
    if (Sender) Sender->UnRegisterChangeLink(this);
}

void TVfxChangeLink::Change() { FireEvent(OnChange, Sender); }

TVfxBaseController::TVfxBaseController(TComponent* owner) : TVfxCustomComponent(owner) { }

// Each pass removes the back link and clears its Sender, so the loop ends and no link destructor
// calls back into this freed controller.
TVfxBaseController::~TVfxBaseController()
{
    while (!links_.empty()) UnRegisterChangeLink(links_.back());
}

void TVfxBaseController::RegisterChangeLink(TVfxChangeLink* link)
{
    if (!link) return;
    link->Sender = this;
    links_.push_back(link);
}

void TVfxBaseController::UnRegisterChangeLink(TVfxChangeLink* link)
{
    auto it = std::find(links_.begin(), links_.end(), link);
    if (it == links_.end()) return;
    link->Sender = nullptr;
    links_.erase(it);
}

void TVfxBaseController::Change(TObject* sender)
{
    // While updating or loading, both the OnChange event and every link notification are
    // suppressed.
    if (updating_ || Loading()) return;
    TVfxCustomComponent::Change(sender);
    // A handler may free observers: walk a copy and skip links gone meanwhile.
    const auto links = links_;
    for (TVfxChangeLink* link : links) {
        if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->Change();
    }
}
