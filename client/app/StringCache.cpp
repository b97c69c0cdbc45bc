/*
 * Serves string-table texts through one program-wide TStringCache. On its first call, that cache's
 * loader registers the built-in tables unless a Korean table is registered already, then reads the
 * entry. Get loads an entry only while it is empty and keeps the result cut to kStringCacheWidth
 * CP949 bytes. Clear empties every entry, so each id is loaded again on its next use.
 */
#include "client/app/StringCache.h"

#include "platform/core/TextCodec.h"
#include "platform/sys/StringTable.h"
#include "resources/strings/BuiltInStrings.h"

namespace {

bool InCache(int id) { return id >= 0 && id < kStringCacheSize; }

std::string LoadFromTable(int id)
{
    // Tables registered by the program itself (or a test) take precedence.
    static const bool ready = [] {
        if (!IsStringTableRegistered(TStringLanguage::Korean)) RegisterBuiltInStrings();
        return true;
    }();
    (void)ready;
    return LoadResString(id);
}

TStringCache& ProgramCache()
{
    static TStringCache cache(LoadFromTable);
    return cache;
}

}  // namespace

std::string TStringCache::Get(int id)
{
    if (!InCache(id)) return {};
    std::string& entry = entries_[static_cast<size_t>(id)];
    if (entry.empty() && loader_) entry = Utf8CutToCp949Bytes(loader_(id), kStringCacheWidth);
    return entry;
}

void TStringCache::Clear()
{
    for (std::string& e : entries_) e.clear();
}

bool TStringCache::IsLoaded(int id) const
{
    return InCache(id) && !entries_[static_cast<size_t>(id)].empty();
}

std::string GetResString(int id) { return ProgramCache().Get(id); }

void ClearStringCache() { ProgramCache().Clear(); }
