#pragma once
// The image list a control refers to (not owned), followed through a change link and a
// free notification, so that a freed list leaves no dangling reference. Stored in a form
// as "Internal" when the list is one of the global lists.

#include <memory>

#include "controls/VfxBaseController.h"
#include "controls/VfxImageList.h"

class TFiler;

class TVfxImageListLink {
public:
    // onChange runs for every change of the list (the sender being the list).
    TVfxImageListLink(TComponent* client, TNotifyEvent onChange);
    ~TVfxImageListLink();

    TVfxCustomImageList* List() const { return list_; }
    const TVfxChangeLink& ChangeLink() const { return *link_; }
    // Moves the change link and the client's free notification to list (nullptr: none).
    void Set(TVfxCustomImageList* list);
    // The client's Notification: when the removed component is the list, forgets it
    // without calling it (it is being freed) and answers true.
    bool Removed(TComponent* component, TOperation operation);
    // "Internal": written for a global list; read back through set.
    void DefineInternal(TFiler& filer, const std::function<void(TVfxCustomImageList*)>& set);

private:
    TComponent* client_;
    TVfxCustomImageList* list_ = nullptr;
    TComponent* listComponent_ = nullptr;  // the same object, compared while it is freed
    std::unique_ptr<TVfxChangeLink> link_;
};
