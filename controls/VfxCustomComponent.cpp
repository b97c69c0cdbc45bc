/*
 * Fires OnChange only outside an update; EndUpdate clears the flag first so its own Change goes
 * through.
 */
#include "controls/VfxCustomComponent.h"

TVfxCustomComponent::TVfxCustomComponent(TComponent* owner) : TComponent(owner) { }

void TVfxCustomComponent::Change(TObject* /*sender*/)
{
    if (!updating_) FireEvent(OnChange, this);
}

void TVfxCustomComponent::EndUpdate(bool doChange)
{
    updating_ = false;
    if (doChange) Change(this);
}
