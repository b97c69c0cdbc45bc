#pragma once
// Base of the library's non-visual components (controllers, containers, the timer pool,
// the settings component): a change event with an uncounted update flag.

#include <cstdint>
#include <string>

#include "platform/ui/Component.h"

using TVfxAboutVar = std::string;

class TVfxCustomComponent : public TComponent {
public:
    explicit TVfxCustomComponent(TComponent* owner);

    // Fires OnChange(this) unless an update is in progress; the argument is not used here.
    virtual void Change(TObject* sender);
    // The change handler owners give their nested objects.
    void GetChange(TObject* sender) { Change(sender); }
    TNotifyEvent ChangeHandler()
    {
        return [this](TObject* sender) { GetChange(sender); };
    }
    // Not counted: one EndUpdate ends any number of BeginUpdate calls.
    void BeginUpdate() { updating_ = true; }
    void EndUpdate(bool doChange);
    bool Updating() const { return updating_; }

    TVfxAboutVar About;
    TNotifyEvent OnChange;

protected:
    uint8_t createdFlag_ = 1;  // set by construction; read by nothing
    bool updating_ = false;
};
