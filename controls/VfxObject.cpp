/*
 * Change fires only outside an update; EndUpdate clears the flag first.
 */
#include "controls/VfxObject.h"

void TVfxObject::Change()
{
    if (!updating_) FireEvent(OnChange, this);
}

void TVfxObject::EndUpdate(bool doChange)
{
    updating_ = false;
    if (doChange) Change();
}
