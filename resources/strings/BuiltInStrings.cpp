/*
 * Registers the Korean and neutral tables on the first call only, through a function-local
 * static's one-time initialiser.
 */
#include "resources/strings/BuiltInStrings.h"

#include "platform/sys/StringTable.h"

void RegisterBuiltInStrings()
{
    static const bool registered = [] {
        RegisterStringTable(TStringLanguage::Korean, KoreanStringTableText());
        RegisterStringTable(TStringLanguage::Neutral, NeutralStringTableText());
        return true;
    }();
    (void)registered;
}
