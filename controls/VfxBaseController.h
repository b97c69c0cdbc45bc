#pragma once
// A non-visual component that many controls observe. Each observer owns a change link;
// the controller holds the links (not owning them) and calls each one when it changes.
// Either side may go first: a link unregisters itself when freed, a freed controller
// clears every link's Sender.

#include <vector>

#include "controls/VfxCustomComponent.h"

class TVfxBaseController;

class TVfxChangeLink : public TObject {
public:
    TVfxChangeLink() = default;
    ~TVfxChangeLink() override;

    // Calls OnChange with the controller as the sender.
    virtual void Change();

    TVfxBaseController* Sender = nullptr;  // the controller registered with, or nullptr
    TNotifyEvent OnChange;
};

class TVfxBaseController : public TVfxCustomComponent {
public:
    explicit TVfxBaseController(TComponent* owner);
    ~TVfxBaseController() override;

    void RegisterChangeLink(TVfxChangeLink* link);    // nullptr ignored
    void UnRegisterChangeLink(TVfxChangeLink* link);  // unknown links ignored
    int LinkCount() const { return static_cast<int>(links_.size()); }

    // Silent while updating or loading; else OnChange, then every link in list order.
    void Change(TObject* sender) override;

private:
    std::vector<TVfxChangeLink*> links_;
};
