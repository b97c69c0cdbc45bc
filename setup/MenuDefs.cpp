/*
 * Turns one menu definition into a menu item: CaptionFor picks the caption for the language, the
 * item gets its name, tag and picture, and a Tag of 0 gives a bare separator instead.
 */
#include "setup/MenuDefs.h"

#include "resources/pictures/Pictures.h"

TMenuItem* MakeMenuItem(TPopupMenu* menu, const TMenuDef& def, TLanguage language)
{
    auto* item = new TMenuItem(menu);
    // A separator gets only the "-" caption: no name, tag or picture.
    if (def.Tag == 0) {
        item->SetCaption("-");
        return item;
    }
    item->SetName(def.Name);
    item->SetTag(def.Tag);
    item->SetCaption(
        CaptionFor(language, def.English, def.French, def.German, def.Spanish, def.Portuguese));
    // A null Bitmap leaves the item without a picture.
    if (def.Bitmap) LoadResourceBitmap3D(item->Bitmap(), def.Bitmap);
    return item;
}

const char* CaptionFor(TLanguage language, const char* english, const char* french,
    const char* german, const char* spanish, const char* portuguese)
{
    switch (language) {
    case lnFrench:
        return french;
    case lnGerman:
        return german;
    case lnSpanish:
        return spanish;
    case lnPortuguese:
        return portuguese;
    // Any other value, lnSysDefault and lnEnglish included, gives English.
    default:
        return english;
    }
}
