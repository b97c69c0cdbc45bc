#pragma once
// The explorer components' menus are built at run time from tables of these.

#include "platform/ui/Menus.h"
#include "setup/Language.h"

struct TMenuDef {
    int Tag;  // 0: a separator
    const char* Name;
    const char* Bitmap;  // the resource picture shown beside the caption
    const char* English;
    const char* French;
    const char* German;
    const char* Spanish;
    const char* Portuguese;
};

// The caption of a language among five (lnSysDefault reads as English).
const char* CaptionFor(TLanguage language, const char* english, const char* french,
    const char* german, const char* spanish, const char* portuguese);

// A menu item of `menu` made from a definition, with the caption of the language and its
// picture (3D greys mapped to the system's colours).
TMenuItem* MakeMenuItem(TPopupMenu* menu, const TMenuDef& def, TLanguage language);
