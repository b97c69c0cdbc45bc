#include "platform/sys/RegistryFormat.h"

#include "platform/core/StrUtils.h"

#include <algorithm>
#include <cstdint>

namespace RegistryFormat {

std::vector<std::string> SplitKey(const std::string& path)
{
    std::vector<std::string> parts;
    size_t pos = 0;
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
    const auto parts = SplitKey(path);
    return JoinKey(parts, parts.size());
}

bool ValidKey(const std::string& path)
{
    return std::none_of(
        path.begin(), path.end(), [](char c) { return c == '\n' || c == '\r' || c == '\0'; });
}

// Levels of a key path that name its file: one, or two under "Software".
size_t UnitDepth(const std::vector<std::string>& parts)
{
    if (parts.empty()) return 0;
    return parts.size() >= 2 && SameText(parts[0], "Software") ? 2 : 1;
}

bool IsSameOrBelow(const std::string& key, const std::string& ancestor)
{
    if (ancestor.empty()) return true;
    if (key.size() < ancestor.size()) return false;
    if (!SameText(std::string_view(key).substr(0, ancestor.size()), ancestor)) return false;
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
bool ParseQuoted(const std::string& line, size_t& pos, std::string& out)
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

bool ParseValueData(const std::string& text, TRegValue& value)
{
    if (!text.empty() && text[0] == '"') {
        size_t pos = 0;
        std::string s;
        if (!ParseQuoted(text, pos, s) || pos != text.size()) return false;
        value = TRegValue{rdString, s, 0};
        return true;
    }
    if (text.rfind("dword:", 0) == 0) {
        const std::string digits = text.substr(6);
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
    const bool expand = text.rfind("hex(2):", 0) == 0;
    if (text.rfind("hex:", 0) == 0 || expand) {
        std::string bytes;
        const std::string body = text.substr(expand ? 7 : 4);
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
        value = TRegValue{expand ? rdExpandString : rdBinary, bytes, 0};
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
        return "dword:" + LowerCase(IntToHex(static_cast<uint32_t>(v.Integer), 8));
    case rdExpandString:
    case rdBinary:
    default: {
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

KeyData* Hive::Find(const std::string& path)
{
    for (auto& k : keys)
        if (SameText(k.path, path)) return &k;
    return nullptr;
}

const KeyData* Hive::Find(const std::string& path) const
{
    return const_cast<Hive*>(this)->Find(path);
}

KeyData& Hive::Ensure(const std::string& path)
{
    if (KeyData* k = Find(path)) return *k;
    keys.push_back(KeyData{path, {}});
    return keys.back();
}

void Hive::EnsureWithParents(const std::string& path)
{
    const auto parts = SplitKey(path);
    for (size_t n = std::max<size_t>(UnitDepth(parts), 1); n <= parts.size(); ++n)
        Ensure(JoinKey(parts, n));
}

bool Hive::AnyAtOrBelow(const std::string& path) const
{
    return std::any_of(
        keys.begin(), keys.end(), [&](const KeyData& k) { return IsSameOrBelow(k.path, path); });
}

namespace {

void SetIn(KeyData& k, const std::string& name, const TRegValue& value)
{
    auto it = std::find_if(
        k.values.begin(), k.values.end(), [&](const auto& nv) { return SameText(nv.first, name); });
    if (it != k.values.end()) {
        it->second = value;
    } else {
        k.values.emplace_back(name, value);
    }
}

}  // namespace

void Hive::SetValue(const std::string& path, const std::string& name, const TRegValue& value)
{
    EnsureWithParents(path);
    SetIn(*Find(path), name, value);
}

std::string Hive::CheckConsistency() const
{
    for (size_t i = 0; i < keys.size(); ++i) {
        const KeyData& k = keys[i];
        if (k.path.empty() || k.path != NormalizeKey(k.path) || !ValidKey(k.path))
            return "Badly formed key path \"" + k.path + "\"";
        for (size_t j = 0; j < i; ++j)
            if (SameText(keys[j].path, k.path)) return "Key \"" + k.path + "\" held twice";
        for (size_t a = 0; a < k.values.size(); ++a)
            for (size_t b = 0; b < a; ++b)
                if (SameText(k.values[a].first, k.values[b].first))
                    return "Value \"" + k.values[a].first + "\" held twice";
    }
    return "";
}

// Reads what can be read; a bad line is skipped, never fatal.
Hive Parse(const std::string& text)
{
    Hive hive;
    // An index, not a pointer: keys may grow while the file is read.
    size_t current = SIZE_MAX;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            current = SIZE_MAX;
            const size_t close = line.rfind(']');
            if (close == std::string::npos || close == 0) continue;
            const std::string key = NormalizeKey(line.substr(1, close - 1));
            if (key.empty() || !ValidKey(key)) continue;
            hive.Ensure(key);
            current = static_cast<size_t>(hive.Find(key) - hive.keys.data());
            continue;
        }
        if (current == SIZE_MAX) continue;
        std::string name;
        size_t p = 0;
        if (line[0] == '@') {
            p = 1;
        } else if (!ParseQuoted(line, p, name)) {
            continue;
        }
        if (p >= line.size() || line[p] != '=') continue;
        TRegValue value;
        if (!ParseValueData(line.substr(p + 1), value)) continue;
        SetIn(hive.keys[current], name, value);
    }
    return hive;
}

std::string Serialize(const Hive& hive)
{
    std::string out = "; Kestrun registry store. Written atomically by the program; keep the "
                      "format when editing.\n";
    for (const auto& key : hive.keys) {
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
