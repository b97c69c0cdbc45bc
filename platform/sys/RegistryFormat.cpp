/*
 * Converts registry keys and values between memory and the bracketed, regedit-style text of a
 * store file. Parse turns file text into a Hive, a list of KeyData sections each holding named
 * TRegValue entries, and Serialize writes a Hive back in the same notation. Key paths and value
 * names are matched without regard to ASCII case through FoldIndex, an open-addressing hash table
 * that stores positions into the owning vector and is rebuilt lazily whenever its entry count no
 * longer matches that vector's size. Path helpers split, join and normalize '\'-separated keys and
 * work out how many levels name a key's file.
 */
#include "platform/sys/RegistryFormat.h"

#include "platform/core/StrUtils.h"

#include <algorithm>
#include <cstdint>

namespace RegistryFormat {

std::vector<std::string> SplitKey(const std::string& path)
{
    std::vector<std::string> parts;
    size_t pos = 0;
    // Empty pieces are dropped, so "\A\\B\" yields {"A","B"}; an empty path yields no parts, and
    // the <= test lets the final piece after the last separator be taken.
    while (pos <= path.size()) {
        size_t end = path.find('\\', pos);
        if (end == std::string::npos) end = path.size();
        if (end > pos) parts.push_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

std::string JoinKey(const std::vector<std::string>& parts, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count && i < parts.size(); ++i) {
        if (i) out += '\\';
        out += parts[i];
    }
    return out;
}

std::string NormalizeKey(const std::string& path)
{
    // An already normal path is returned as it is, without splitting and rejoining; the empty path
    // also passes through unchanged.
    const bool normal = !path.empty() && path.front() != '\\' && path.back() != '\\' &&
        path.find("\\\\") == std::string::npos;
    if (normal || path.empty()) return path;
    const auto parts = SplitKey(path);
    return JoinKey(parts, parts.size());
}

bool ValidKey(const std::string& path)
{
    // A key path is written inside a "[...]" line, so a line break or NUL in it would split or cut
    // the section header.
    return std::none_of(
        path.begin(), path.end(), [](char c) { return c == '\n' || c == '\r' || c == '\0'; });
}

// Levels of a key path that name its file: one, or two under "Software".
size_t UnitDepth(const std::vector<std::string>& parts)
{
    if (parts.empty()) return 0;
    // "Software\A\B" has depth 2 (its file is named by "Software\A"); "Software" alone or
    // "Classes\X" has depth 1.
    return parts.size() >= 2 && SameText(parts[0], "Software") ? 2 : 1;
}

bool IsSameOrBelow(const std::string& key, const std::string& ancestor)
{
    // The empty ancestor is the root, above everything; the comparison ignores case.
    if (ancestor.empty()) return true;
    if (key.size() < ancestor.size()) return false;
    if (!SameText(std::string_view(key).substr(0, ancestor.size()), ancestor)) return false;
    // The separator test keeps "Software\AB" from counting as below "Software\A".
    return key.size() == ancestor.size() || key[ancestor.size()] == '\\';
}

namespace {

std::string EscapeString(const std::string& s)
{
    std::string out;
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Other control bytes become two lowercase hex digits, e.g. byte 0x01 as "\x01", so
            // every value stays on one line.
            if (c < 0x20 || c == 0x7F) {
                out += "\\x";
                out += LowerCase(IntToHex(c, 2));
            } else {
                out += ch;
            }
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted string at line[pos] (pos at the opening quote); advances past the
// closing quote. False when the string is not closed.
bool ParseQuoted(std::string_view line, size_t& pos, std::string& out)
{
    if (pos >= line.size() || line[pos] != '"') return false;
    ++pos;
    out.clear();
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == '"') return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= line.size()) return false;
        const char e = line[pos++];
        // Any escape other than n, r, t and x yields the character itself, which brings back the
        // "\\" and "\"" written by EscapeString.
        switch (e) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            if (pos + 2 > line.size()) return false;
            const int hi = HexDigit(line[pos]), lo = HexDigit(line[pos + 1]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            pos += 2;
            break;
        }
        default:
            out += e;
            break;
        }
    }
    return false;
}

bool ParseValueData(std::string_view text, TRegValue& value)
{
    if (!text.empty() && text[0] == '"') {
        size_t pos = 0;
        std::string s;
        // The closing quote must end the text, so trailing characters after a string value make
        // the line unreadable.
        if (!ParseQuoted(text, pos, s) || pos != text.size()) return false;
        value = TRegValue{rdString, std::move(s), 0};
        return true;
    }
    if (text.starts_with("dword:")) {
        const std::string_view digits = text.substr(6);
        // At most 8 hex digits fit 32 bits; "dword:ffffffff" reads as the int32 -1 through the
        // unsigned accumulator.
        if (digits.empty() || digits.size() > 8) return false;
        uint32_t v = 0;
        for (char c : digits) {
            const int d = HexDigit(c);
            if (d < 0) return false;
            v = v * 16 + static_cast<uint32_t>(d);
        }
        value = TRegValue{rdInteger, {}, static_cast<int32_t>(v)};
        return true;
    }
    const bool expand = text.starts_with("hex(2):");
    if (text.starts_with("hex:") || expand) {
        std::string bytes;
        // The prefix lengths are 7 for "hex(2):" and 4 for "hex:"; an empty body gives a value
        // with no bytes.
        const std::string_view body = text.substr(expand ? 7 : 4);
        size_t pos = 0;
        while (pos < body.size()) {
            if (pos + 2 > body.size()) return false;
            const int hi = HexDigit(body[pos]), lo = HexDigit(body[pos + 1]);
            if (hi < 0 || lo < 0) return false;
            bytes += static_cast<char>(hi * 16 + lo);
            pos += 2;
            if (pos < body.size()) {
                if (body[pos] != ',') return false;
                ++pos;
            }
        }
        value = TRegValue{expand ? rdExpandString : rdBinary, std::move(bytes), 0};
        return true;
    }
    return false;
}

std::string SerializeValue(const TRegValue& v)
{
    switch (v.Type) {
    case rdString:
        return std::string("\"").append(EscapeString(v.Data)).append("\"");
    case rdInteger:
        // The integer is cast to unsigned first, so -1 is written as dword:ffffffff, matching what
        // ParseValueData reads back.
        return "dword:" + LowerCase(IntToHex(static_cast<uint32_t>(v.Integer), 8));
    case rdExpandString:
    case rdBinary:
    default: {
        // Any type other than string and integer, rdUnknown included, is written as "hex:" and so
        // reads back as rdBinary.
        std::string out = v.Type == rdExpandString ? "hex(2):" : "hex:";
        for (size_t i = 0; i < v.Data.size(); ++i) {
            if (i) out += ',';
            out += LowerCase(IntToHex(static_cast<unsigned char>(v.Data[i]), 2));
        }
        return out;
    }
    }
}

}  // namespace

std::string FoldName(std::string_view name)
{
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

void FoldIndex::Clear()
{
    slots_.clear();
    count_ = 0;
}

uint32_t FoldIndex::Hash(std::string_view name)
{
    uint64_t h = 1469598103934665603ull;
    for (char c : name) {
        // Case is folded inside the hash so that names differing only in ASCII case land in the
        // same bucket chain.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return static_cast<uint32_t>(h ^ (h >> 32));
}

void FoldIndex::Place(Slot slot)
{
    // The table doubles, starting at 16 slots, so its size stays a power of two and the mask below
    // works; old entries are placed again into the new table.
    if ((count_ + 1) * 2 > slots_.size()) {
        // Grow to keep the table at most half full.
        std::vector<Slot> old(std::max<size_t>(16, slots_.size() * 2));
        old.swap(slots_);
        count_ = 0;
        for (const Slot& s : old)
            if (s.pos) Place(s);
    }
    const size_t mask = slots_.size() - 1;
    size_t i = slot.hash & mask;
    while (slots_[i].pos != 0) i = (i + 1) & mask;
    slots_[i] = slot;
    ++count_;
}

void KeyData::Reindex() const
{
    index_.Clear();
    for (size_t i = 0; i < values.size(); ++i)
        index_.Add(i, [this](size_t p) -> std::string_view { return values[p].first; });
}

const std::pair<std::string, TRegValue>* KeyData::Lookup(const std::string& name) const
{
    // Most keys hold a handful of values: a scan beats building an index for them.
    if (values.size() <= kScanLimit) {
        for (const auto& nv : values)
            if (SameText(nv.first, name)) return &nv;
        return nullptr;
    }
    // The index is rebuilt only when its count has drifted from the vector, as after Erase clears
    // it.
    if (index_.Size() != values.size()) Reindex();
    const auto pos =
        index_.Find(name, [this](size_t p) -> std::string_view { return values[p].first; });
    return pos ? &values[*pos] : nullptr;
}

const TRegValue* KeyData::Get(const std::string& name) const
{
    const auto* nv = Lookup(name);
    return nv ? &nv->second : nullptr;
}

void KeyData::Set(const std::string& name, const TRegValue& value)
{
    if (const auto* nv = Lookup(name)) {
        values[static_cast<size_t>(nv - values.data())].second = value;
        return;
    }
    values.emplace_back(name, value);
    // The new entry is added to the index only when the index was in step; otherwise the next
    // indexed Lookup rebuilds it whole.
    if (index_.Size() + 1 == values.size())
        index_.Add(
            values.size() - 1, [this](size_t p) -> std::string_view { return values[p].first; });
}

bool KeyData::Erase(const std::string& name)
{
    const auto* nv = Lookup(name);
    if (!nv) return false;
    values.erase(values.begin() + (nv - values.data()));
    // Erasing shifts later positions, so the index is dropped rather than patched.
    index_.Clear();
    return true;
}

void Hive::Reindex() const
{
    index_.Clear();
    for (size_t i = 0; i < keys.size(); ++i)
        index_.Add(i, [this](size_t p) -> std::string_view { return keys[p].path; });
}

KeyData* Hive::Find(const std::string& path)
{
    // Hive::Find is also reached from the const overload through a cast, and may rebuild the index
    // there.
    if (index_.Size() != keys.size()) Reindex();
    const auto pos =
        index_.Find(path, [this](size_t p) -> std::string_view { return keys[p].path; });
    return pos ? &keys[*pos] : nullptr;
}

const KeyData* Hive::Find(const std::string& path) const
{
    return const_cast<Hive*>(this)->Find(path);
}

KeyData& Hive::Ensure(const std::string& path)
{
    if (KeyData* k = Find(path)) return *k;
    // The new key goes at the end, so its position is keys.size() - 1 and existing positions keep
    // their meaning.
    keys.emplace_back().path = path;
    index_.Add(keys.size() - 1, [this](size_t p) -> std::string_view { return keys[p].path; });
    return keys.back();
}

void Hive::EnsureWithParents(const std::string& path)
{
    const auto parts = SplitKey(path);
    // Parents above the file's level are not held in the hive: "Software\A\B\C" ensures
    // "Software\A", "Software\A\B" and "Software\A\B\C". An empty path ensures nothing.
    for (size_t n = std::max<size_t>(UnitDepth(parts), 1); n <= parts.size(); ++n)
        Ensure(JoinKey(parts, n));
}

bool Hive::AnyAtOrBelow(const std::string& path) const
{
    if (Find(path)) return true;
    return std::any_of(
        keys.begin(), keys.end(), [&](const KeyData& k) { return IsSameOrBelow(k.path, path); });
}

void Hive::EraseAtOrBelow(const std::string& path)
{
    // An empty path erases every key, since IsSameOrBelow treats it as the root.
    std::erase_if(keys, [&](const KeyData& k) { return IsSameOrBelow(k.path, path); });
    Reindex();
}

void Hive::SetValue(const std::string& path, const std::string& name, const TRegValue& value)
{
    EnsureWithParents(path);
    Find(path)->Set(name, value);
}

std::string Hive::CheckConsistency() const
{
    FoldIndex paths;
    const auto pathAt = [this](size_t p) -> std::string_view { return keys[p].path; };
    for (size_t i = 0; i < keys.size(); ++i) {
        const KeyData& k = keys[i];
        // A key is rejected when its path is empty, is not in normal form, or holds a forbidden
        // character; the first problem found is reported as a message, and "" means the hive is
        // sound.
        if (k.path.empty() || k.path != NormalizeKey(k.path) || !ValidKey(k.path))
            return "Badly formed key path \"" + k.path + "\"";
        if (paths.Find(k.path, pathAt)) return "Key \"" + k.path + "\" held twice";
        paths.Add(i, pathAt);
        FoldIndex names;
        const auto nameAt = [&k](size_t p) -> std::string_view { return k.values[p].first; };
        for (size_t v = 0; v < k.values.size(); ++v) {
            if (names.Find(k.values[v].first, nameAt))
                return "Value \"" + k.values[v].first + "\" held twice";
            names.Add(v, nameAt);
        }
    }
    return "";
}

// Reads what can be read; a bad line is skipped, never fatal.
Hive Parse(const std::string& text, size_t* unreadLines)
{
    Hive hive;
    size_t unread = 0;
    // An index, not a pointer: keys may grow while the file is read.
    size_t current = SIZE_MAX;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line = std::string_view(text).substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            current = SIZE_MAX;
            // A header without ']' yields an empty key and counts as unread; text after the last
            // ']' is ignored.
            const size_t close = line.rfind(']');
            const std::string key = close == std::string::npos
                ? ""
                : NormalizeKey(std::string(line.substr(1, close - 1)));
            if (key.empty() || !ValidKey(key)) {
                ++unread;
                continue;
            }
            // A header seen twice resolves to the same key through Ensure, so the two sections
            // merge.
            current = static_cast<size_t>(&hive.Ensure(key) - hive.keys.data());
            continue;
        }
        std::string name;
        size_t p = 0;
        TRegValue value;
        bool named = true;
        // "@" stands for the default value, whose name is empty.
        if (line[0] == '@')
            p = 1;
        else
            named = ParseQuoted(line, p, name);
        if (current == SIZE_MAX || !named || p >= line.size() || line[p] != '=' ||
            !ParseValueData(line.substr(p + 1), value)) {
            ++unread;
            continue;
        }
        // A value name repeated within a key replaces the earlier data, so the last line wins.
        hive.keys[current].Set(name, value);
    }
    if (unreadLines) *unreadLines = unread;
    return hive;
}

std::string Serialize(const Hive& hive)
{
    std::string out = "; Kestrun registry store. Written atomically by the program; keep the "
                      "format when editing.\n";
    for (const auto& key : hive.keys) {
        // Each section is preceded by a blank line, and the default value is written as "@" when
        // read back by Parse.
        out += "\n[" + key.path + "]\n";
        for (const auto& [name, value] : key.values) {
            if (name.empty()) {
                out += '@';
            } else {
                out.append("\"").append(EscapeString(name)).append("\"");
            }
            out.append("=").append(SerializeValue(value)).append("\n");
        }
    }
    return out;
}

}  // namespace RegistryFormat
