/*
 * Implements integer conversion with the library's text rules and byte-string helpers for
 * trimming, ASCII case mapping, comparison, 1-based substrings, replacement and line flattening.
 * StrToInt, StrToInt64 and their Def and Try forms all funnel into one parser, ParseInteger. Each
 * form gets the bounds of its target type and differs only in how it reports failure: by throwing,
 * by a default value, or by a false return.
 */
#include "platform/core/StrUtils.h"

#include "platform/core/Exceptions.h"

#include <algorithm>
#include <limits>

namespace {

// Every byte up to space counts as blank, control characters included. The unsigned cast keeps
// bytes 0x80 and above from ever counting.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Parses s into value within [min, max] for decimal and [0, umax] for hexadecimal
// (wrapped to the signed type).
bool ParseInteger(std::string_view s, int64_t min, int64_t max, uint64_t umax, int64_t& value)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < s.size() && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // A sign or prefix with no digits after it, or empty text, is invalid.
    if (i >= s.size()) return false;
    uint64_t acc = 0;
    // For a negative decimal the limit is -(min+1)+1, the magnitude of min taken without signed
    // overflow, so int32 accepts 2147483648 after a minus sign. Hexadecimal uses the unsigned
    // maximum.
    const uint64_t limit = hex
        ? umax
        : (negative ? static_cast<uint64_t>(-(min + 1)) + 1 : static_cast<uint64_t>(max));
    for (; i < s.size(); ++i) {
        const char c = s[i];
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return false;
        }
        const unsigned base = hex ? 16 : 10;
        // Rejects before multiplying: acc*base+digit stays within limit exactly when acc <=
        // (limit-digit)/base, so acc never overflows.
        if (acc > (limit - digit) / base) return false;
        acc = acc * base + digit;
    }
    if (hex) {
        // Wrap into the signed range of the target type.
        int64_t v;
        // For int32, acc 0xFFFFFFFF becomes -1 here. A minus sign is then applied in unsigned
        // arithmetic, and the result is wrapped into int32 again.
        if (umax == std::numeric_limits<uint32_t>::max()) {
            v = static_cast<int32_t>(static_cast<uint32_t>(acc));
        } else {
            v = static_cast<int64_t>(acc);
        }
        value = negative ? static_cast<int64_t>(0 - static_cast<uint64_t>(v)) : v;
        if (umax == std::numeric_limits<uint32_t>::max())
            value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
        return true;
    }
    // The negation is done in unsigned arithmetic, so the largest negative magnitude converts to
    // min itself without overflow.
    value = negative ? static_cast<int64_t>(0 - acc) : static_cast<int64_t>(acc);
    return true;
}

[[noreturn]] void ThrowNotInteger(std::string_view s)
{
    throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
}

}  // namespace

std::string IntToStr(int64_t value) { return std::to_string(value); }

std::string IntToHex(uint64_t value, int digits)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // Digits are produced lowest first and reversed at the end. IntToHex(0x1A, 4) builds "A1",
    // pads it to "A100", and returns "001A"; zero still gives "0".
    do {
        out.push_back(kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    while (static_cast<int>(out.size()) < digits) out.push_back('0');
    std::reverse(out.begin(), out.end());
    return out;
}

bool TryStrToInt(std::string_view s, int32_t& value)
{
    int64_t v = 0;
    if (!ParseInteger(s, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
            std::numeric_limits<uint32_t>::max(), v))
        return false;
    // The parser was given int32 bounds, so v fits.
    value = static_cast<int32_t>(v);
    return true;
}

int32_t StrToInt(std::string_view s)
{
    int32_t v = 0;
    if (!TryStrToInt(s, v)) ThrowNotInteger(s);
    return v;
}

int32_t StrToIntDef(std::string_view s, int32_t defaultValue)
{
    int32_t v = 0;
    return TryStrToInt(s, v) ? v : defaultValue;
}

bool TryStrToInt64(std::string_view s, int64_t& value)
{
    return ParseInteger(s, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
        std::numeric_limits<uint64_t>::max(), value);
}

int64_t StrToInt64(std::string_view s)
{
    int64_t v = 0;
    if (!TryStrToInt64(s, v)) ThrowNotInteger(s);
    return v;
}

int64_t StrToInt64Def(std::string_view s, int64_t defaultValue)
{
    int64_t v = 0;
    return TryStrToInt64(s, v) ? v : defaultValue;
}

std::string Trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    // An all-blank input ends with b == e, giving an empty string.
    return std::string(s.substr(b, e - b));
}

std::string TrimLeft(std::string_view s)
{
    size_t b = 0;
    while (b < s.size() && IsBlank(s[b])) ++b;
    return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s)
{
    size_t e = s.size();
    while (e > 0 && IsBlank(s[e - 1])) --e;
    return std::string(s.substr(0, e));
}

std::string UpperCase(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = ToUpperAscii(c);
    return out;
}

std::string LowerCase(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = ToLowerAscii(c);
    return out;
}

int CompareText(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Unsigned bytes, so bytes from 0x80 up sort after all ASCII.
        const auto x = static_cast<unsigned char>(ToUpperAscii(a[i]));
        const auto y = static_cast<unsigned char>(ToUpperAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    // When one text is a prefix of the other, the shorter one sorts first.
    return a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b)
{
    // The size test comes first and settles most mismatches without a scan.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

std::string Copy(std::string_view s, int64_t index, int64_t count)
{
    // An index below 1 is treated as 1, so Copy("abcdef", 0, 3) is "abc".
    if (index < 1) index = 1;
    if (count <= 0 || index > static_cast<int64_t>(s.size())) return {};
    const auto start = static_cast<size_t>(index - 1);
    // The count is clipped to the tail: Copy("abcdef", 5, 10) starts at offset 4 and takes 2
    // bytes, "ef".
    return std::string(s.substr(start,
        static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(s.size() - start)))));
}

int64_t Pos(std::string_view sub, std::string_view s)
{
    if (sub.empty()) return 0;
    const size_t p = s.find(sub);
    return p == std::string_view::npos ? 0 : static_cast<int64_t>(p) + 1;
}

std::string StringReplaceAll(std::string_view s, std::string_view from, std::string_view to)
{
    // An empty from would match everywhere, so the input is returned unchanged.
    if (from.empty()) return std::string(s);
    std::string out;
    size_t pos = 0;
    for (;;) {
        const size_t p = s.find(from, pos);
        if (p == std::string_view::npos) break;
        out.append(s.substr(pos, p - pos));
        out.append(to);
        // The search resumes after the match, so matches are replaced left to right without
        // overlap, and inserted text is never scanned again.
        pos = p + from.size();
    }
    out.append(s.substr(pos));
    return out;
}

std::string OneLine(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool lineEnd = c == '\r' || c == '\n';
        // Swallows the second byte only when it is the other line-end character: "a\r\nb" gives "a
        // b", while "\r\r" gives two blanks.
        if (lineEnd && i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') &&
            text[i + 1] != c)
            ++i;
        out += lineEnd ? ' ' : c;
    }
    return out;
}
