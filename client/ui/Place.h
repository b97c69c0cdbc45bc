#pragma once
// Creating a control in a layout builder: owned by the form, named, placed and parented
// in one step, as a stored form definition would give it.

#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/StdCtrls.h"

template <class T>
T* Place(TComponent* owner, TWinControl* parent, const std::string& name, int left, int top,
    int width, int height)
{
    T* c = new T(owner);
    c->SetName(name);
    c->SetBounds(left, top, width, height);
    c->SetParent(parent);
    return c;
}

// A caption that neither resizes itself nor takes '&' as an accelerator.
inline TLabel* PlaceLabel(TComponent* owner, TWinControl* parent, const std::string& name, int left,
    int top, int width, int height)
{
    TLabel* l = Place<TLabel>(owner, parent, name, left, top, width, height);
    l->SetAutoSize(false);
    l->SetShowAccelChar(false);
    l->SetTransparent(true);
    l->SetBounds(left, top, width, height);  // a label sizes itself until told not to
    return l;
}
