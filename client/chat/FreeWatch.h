#pragma once
// Tells a plain object when components it points at are freed, so that it never uses a
// freed window: controls go with their parent whoever owns them.

#include <functional>
#include <vector>

#include "platform/ui/Component.h"

// Calls back when a watched component is freed, so holders can drop their pointers.
class TFreeWatch : public TComponent {
public:
    explicit TFreeWatch(std::function<void(TComponent*)> onFreed)
        : TComponent(nullptr), onFreed_(std::move(onFreed))
    { }
    ~TFreeWatch() override
    {
        for (TComponent* c : watched_) c->RemoveFreeNotification(this);
    }
    void Watch(TComponent* c)
    {
        if (!c) return;
        c->FreeNotification(this);
        watched_.push_back(c);
    }

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation != opRemove) return;
        bool mine = false;
        for (auto it = watched_.begin(); it != watched_.end();) {
            if (*it == component) {
                it = watched_.erase(it);
                mine = true;
            } else
                ++it;
        }
        if (mine && onFreed_) onFreed_(component);
    }

private:
    std::function<void(TComponent*)> onFreed_;
    std::vector<TComponent*> watched_;
};
