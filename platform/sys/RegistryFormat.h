#pragma once
// The text form of the registry store's files, apart from the store so that it can be
// tested and fuzzed on its own. A file holds keys as sections and their values in the
// regedit notation (see Registry.h). Parsing never fails: lines that cannot be read are
// skipped. Serialize(Parse(text)) is a fixed point: parsing it again gives the same keys.

#include "platform/core/StrUtils.h"
#include "platform/sys/Registry.h"

#include <algorithm>

#include <string>
#include <string_view>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace RegistryFormat {

// Key paths: names between '\' separators; empty names are dropped.
std::vector<std::string> SplitKey(const std::string& path);
std::string JoinKey(const std::vector<std::string>& parts, size_t count);
std::string NormalizeKey(const std::string& path);
// False for names the file format cannot hold (line breaks, zero bytes).
bool ValidKey(const std::string& path);
// Levels of a key path that name its file: one, or two under "Software".
size_t UnitDepth(const std::vector<std::string>& parts);
// True when key is ancestor or lies below it (ASCII case ignored).
bool IsSameOrBelow(const std::string& key, const std::string& ancestor);

// ASCII case folded: the form under which names are matched.
std::string FoldName(std::string_view name);

// Positions of names in a sequence, found by their case-folded hash without copying
// them: open addressing over positions, the names themselves read through the caller.
class FoldIndex {
public:
    size_t Size() const { return count_; }
    void Clear();
    // The position whose name (nameAt(pos)) equals name without regard to ASCII case.
    template <typename NameAt>
    std::optional<size_t> Find(std::string_view name, NameAt nameAt) const;
    // Adds pos, whose name is not in the index yet.
    template <typename NameAt> void Add(size_t pos, NameAt nameAt);

private:
    struct Slot {
        uint32_t pos = 0;   // position + 1; 0 is free
        uint32_t hash = 0;  // kept so that growing and probing rarely read a name
    };
    static uint32_t Hash(std::string_view name);
    void Place(Slot slot);
    std::vector<Slot> slots_;
    size_t count_ = 0;
};

// One key and its values in the order they were made. Lookups go through an index by
// folded name, so a key with many values reads and writes in constant time.
struct KeyData {
    std::string path;
    std::vector<std::pair<std::string, TRegValue>> values;  // name "" is the default value

    // The value of that name (case ignored), or nullptr.
    const TRegValue* Get(const std::string& name) const;
    // Replaces the value of that name (keeping its place) or appends it.
    void Set(const std::string& name, const TRegValue& value);
    bool Erase(const std::string& name);

    // Up to this many values are looked up by a scan, without an index.
    static constexpr size_t kScanLimit = 8;

    bool operator==(const KeyData& other) const
    {
        return path == other.path && values == other.values;
    }

private:
    // Positions in values, for keys above kScanLimit values; rebuilt whenever it no
    // longer covers values.
    mutable FoldIndex index_;
    void Reindex() const;
    const std::pair<std::string, TRegValue>* Lookup(const std::string& name) const;
};

// The keys of one file, in the order they were made (the order they are written in).
// Invariant: paths are normalised, non-empty and unique without regard to ASCII case;
// so are value names within a key. An index by folded path keeps lookups constant; it
// is rebuilt when keys were changed from outside (its size no longer matches).
struct Hive {
    std::vector<KeyData> keys;

    KeyData* Find(const std::string& path);
    const KeyData* Find(const std::string& path) const;
    KeyData& Ensure(const std::string& path);
    // Creates the key and its ancestors down from the file's own key.
    void EnsureWithParents(const std::string& path);
    bool AnyAtOrBelow(const std::string& path) const;
    // Removes the key and every key below it.
    void EraseAtOrBelow(const std::string& path);
    // Sets a value, replacing one of the same name (case ignored); creates the key.
    void SetValue(const std::string& path, const std::string& name, const TRegValue& value);
    // Empty when the invariant holds, else what broke. Linear in the keys and values.
    std::string CheckConsistency() const;

    bool operator==(const Hive& other) const { return keys == other.keys; }

private:
    mutable FoldIndex index_;
    void Reindex() const;
};

// unreadLines, when given, counts the lines that held something but were skipped.
template <typename NameAt>
std::optional<size_t> FoldIndex::Find(std::string_view name, NameAt nameAt) const
{
    if (slots_.empty()) return std::nullopt;
    const uint32_t hash = Hash(name);
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.pos == 0) return std::nullopt;
        if (s.hash == hash && SameText(nameAt(s.pos - 1), name)) return s.pos - 1;
    }
}

template <typename NameAt> void FoldIndex::Add(size_t pos, NameAt nameAt)
{
    Place(Slot{static_cast<uint32_t>(pos + 1), Hash(nameAt(pos))});
}

Hive Parse(const std::string& text, size_t* unreadLines = nullptr);
std::string Serialize(const Hive& hive);

}  // namespace RegistryFormat
