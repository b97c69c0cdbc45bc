#pragma once
// TVfxCustomPanel: a windowed container that accepts child controls and passes its
// parent's background on to transparent children, skipping its own border.

#include "controls/VfxCustomControl.h"

class TVfxCustomPanel : public TVfxCustomControl {
public:
    explicit TVfxCustomPanel(TComponent* owner);

    // The point in the background's coordinates, past the panel's non-client border.
    TPoint BackOffset(TPoint point) override;
    // Copies the background behind rect (moved by point) from the parent's provider.
    bool DrawBackArea(TCanvas* canvas, const TRect& rect, TPoint point) override;

protected:
    void Dispatch(TMessage& message) override;
};
