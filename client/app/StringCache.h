#pragma once
// Cached access to the program's string table. Each text is loaded once and kept, cut
// to the cache's width, in one of 851 entries (ids 0 to 850). An entry whose text is
// empty counts as not loaded, so a text that is empty in the table is asked for again
// at every call.

#include <array>
#include <functional>
#include <string>

inline constexpr int kStringCacheSize = 851;
// Most bytes an entry keeps, counted on the code page 949 form of its text (the form
// the cache held them in), never splitting a character.
inline constexpr size_t kStringCacheWidth = 100;

// A cache of the string table's texts.
class TStringCache {
public:
    // Loads the text of an id from the string table.
    using TLoader = std::function<std::string(int id)>;

    explicit TStringCache(TLoader loader) : loader_(std::move(loader)) { }

    // The text of id, loaded on first use; "" for an id outside 0 to 850.
    std::string Get(int id);

    // Forgets every entry (the cache is empty at start-up).
    void Clear();

    // True when the entry of id holds a text.
    bool IsLoaded(int id) const;

private:
    TLoader loader_;
    std::array<std::string, kStringCacheSize> entries_;
};

// The text of a string-table entry through the program's one cache. On first use it
// registers the built-in tables (resources/strings) unless tables are registered already.
std::string GetResString(int id);

// Empties the program's cache, as the start-up of the session variables does.
void ClearStringCache();
