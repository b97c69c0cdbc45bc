/*
 * Refreshes the application object's theme state on WM_CREATE and re-applies it on
 * WM_THEMECHANGED, in each case after the base has passed the message on.
 */
#include "controls/VfxXPThemeManager.h"

#include "controls/VfxApplication.h"

void TVfxXPThemeManager::WndProc(TMessage& message)
{
    TVfxWndProcComponent::WndProc(message);
    if (message.Msg == WM_CREATE) {
        VfxApplication().UpdateThemeState();
    } else if (message.Msg == WM_THEMECHANGED && VfxApplication().UseXPActive()) {
        // Switching off and on again makes the application apply the theme anew, and only while it
        // is active.
        VfxApplication().SetUseXP(false);
        VfxApplication().SetUseXP(true);
    }
}

TVfxXPThemeManager& VfxThemeManager()
{
    static auto* manager = new TVfxXPThemeManager(nullptr);
    return *manager;
}
