#pragma once
// TVfxCustomStatusBar: a bevel panel whose labels add its label offset to their width
// when sizing and to their left edge when painting.

#include "controls/VfxCustomBevelPanel.h"

class TVfxCustomStatusBar : public TVfxCustomBevelPanel {
public:
    using TVfxCustomBevelPanel::TVfxCustomBevelPanel;
    virtual int GetLabelOffset() { return 0; }
};
