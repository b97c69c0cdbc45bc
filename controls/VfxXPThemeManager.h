#pragma once
// Keeps the application object's themed-drawing state in step with the system: a new
// window refreshes it, a theme change re-applies it. Without a theme library (as here)
// themes are never active, so the manager only ever refreshes the state to off.

#include "controls/VfxWndProcComponent.h"

class TVfxXPThemeManager : public TVfxWndProcComponent {
public:
    using TVfxWndProcComponent::TVfxWndProcComponent;

protected:
    void WndProc(TMessage& message) override;
};

// The program's own instance: no owner, so it never hooks a window.
TVfxXPThemeManager& VfxThemeManager();
