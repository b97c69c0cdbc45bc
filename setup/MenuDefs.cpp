#include "setup/MenuDefs.h"

TMenuItem* MakeMenuItem(TPopupMenu* menu, const TMenuDef& def, TLanguage language)
{
    auto* item = new TMenuItem(menu);
    if (def.Tag == 0) {
        item->SetCaption("-");
        return item;
    }
    item->SetName(def.Name);
    item->SetTag(def.Tag);
    item->SetCaption(language == lnFrench ? def.French : def.English);
    return item;
}
