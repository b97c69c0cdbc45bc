#pragma once
// Base of the settings objects a control publishes as sub-properties: one change event
// and an uncounted update flag, so that the owner repaints on any change.

#include <string>

#include "platform/ui/Component.h"

class TVfxObject : public TPersistent {
public:
    TVfxObject() = default;

    // Fires OnChange(this) unless an update is in progress.
    virtual void Change();
    // The change handler owners give their nested objects: a nested change is a change here.
    void GetChange(TObject* /*sender*/) { Change(); }
    TNotifyEvent ChangeHandler()
    {
        return [this](TObject* sender) { GetChange(sender); };
    }
    virtual std::string GetDescription() const { return {}; }

    // Not counted: one EndUpdate ends any number of BeginUpdate calls.
    void BeginUpdate() { updating_ = true; }
    void EndUpdate(bool doChange);
    bool Updating() const { return updating_; }

    TNotifyEvent OnChange;

protected:
    // Stores value in field and calls Change when it differs (the setters' shared rule).
    template <class T, class V> void SetAndChange(T& field, const V& value)
    {
        if (field == value) return;
        field = value;
        Change();
    }

    bool updating_ = false;
};
