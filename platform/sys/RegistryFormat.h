#pragma once
// The text form of the registry store's files, apart from the store so that it can be
// tested and fuzzed on its own. A file holds keys as sections and their values in the
// regedit notation (see Registry.h). Parsing never fails: lines that cannot be read are
// skipped. Serialize(Parse(text)) is a fixed point: parsing it again gives the same keys.

#include "platform/sys/Registry.h"

#include <string>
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

// One key of a stored hive: its path and values.
struct KeyData {
    std::string path;
    std::vector<std::pair<std::string, TRegValue>> values;  // name "" is the default value

    bool operator==(const KeyData&) const = default;
};

// The keys of one file, in the order they were made. Invariant: paths are normalised,
// non-empty and unique without regard to ASCII case; so are value names within a key.
struct Hive {
    std::vector<KeyData> keys;

    KeyData* Find(const std::string& path);
    const KeyData* Find(const std::string& path) const;
    KeyData& Ensure(const std::string& path);
    // Creates the key and its ancestors down from the file's own key.
    void EnsureWithParents(const std::string& path);
    bool AnyAtOrBelow(const std::string& path) const;
    // Sets a value, replacing one of the same name (case ignored); creates the key.
    void SetValue(const std::string& path, const std::string& name, const TRegValue& value);
    // Empty when the invariant holds, else what broke.
    std::string CheckConsistency() const;

    bool operator==(const Hive&) const = default;
};

Hive Parse(const std::string& text);
std::string Serialize(const Hive& hive);

}  // namespace RegistryFormat
