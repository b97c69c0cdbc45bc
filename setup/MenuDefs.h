#pragma once
// The explorer components' menus are built at run time from tables of these.

#include "platform/ui/Menus.h"
#include "setup/Language.h"

struct TMenuDef {
    int Tag;  // 0: a separator
    const char* Name;
    const char* English;
    const char* French;  // the other languages use the English captions
};

// A menu item of `menu` made from a definition, with the caption of the language.
TMenuItem* MakeMenuItem(TPopupMenu* menu, const TMenuDef& def, TLanguage language);
