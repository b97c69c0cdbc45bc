/*
 * Converts text between UTF-8, UTF-16 and CP949, and measures, cuts and stores CP949 text in
 * fixed-size fields. Each conversion is a loop that decodes one code point with a Decode helper,
 * which advances the index, and hands it to an Append helper; malformed input becomes U+FFFD, and
 * characters CP949 cannot hold become kCp949Unmappable. The CP949 mapping comes from the C
 * library's iconv, read into lookup tables on first use and shared by all CP949 functions.
 * UndeclaredTextIsCp949 guesses which of the two encodings unlabelled bytes use.
 */
#include "platform/core/TextCodec.h"

#include "platform/core/Exceptions.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Decodes one code point of UTF-8 at s[i]; advances i past it. Malformed input yields
// U+FFFD and advances past the maximal prefix of a well-formed sequence (at least 1).
char32_t DecodeUtf8(std::string_view s, size_t& i)
{
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    size_t need;
    char32_t cp;
    uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // Bytes 80 to C1 and F5 to FF cannot start a sequence and take the last branch. Example E2 82
    // AC: need is 2 and cp is 2, then (2 << 6) | 2 = 130, then (130 << 6) | 0x2C = 0x20AC.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // overlong
        if (b0 == 0xED) hi = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;  // overlong
        if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        ++i;
        return kReplacementChar;
    }
    size_t k = i + 1;
    for (size_t n = 0; n < need; ++n, ++k) {
        // A sequence cut off by the end consumes everything up to the end. A bad continuation byte
        // is left unconsumed, so E2 41 gives U+FFFD and then 41 is decoded as the next character.
        if (k >= s.size()) {
            i = k;
            return kReplacementChar;
        }
        const uint8_t b = byte(k);
        const uint8_t l = n == 0 ? lo : 0x80, h = n == 0 ? hi : 0xBF;
        if (b < l || b > h) {
            i = k;
            return kReplacementChar;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i = k;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    // Needs cp to be at most 0x10FFFF, which the decoders here never exceed.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // Example U+1F600: subtracting 0x10000 leaves 0xF600, whose top ten bits 0x3D and low ten
        // bits 0x200 give D83D DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Decodes one code point of UTF-16 at s[i]; unpaired surrogates yield U+FFFD.
char32_t DecodeUtf16(std::u16string_view s, size_t& i)
{
    const char16_t u = s[i++];
    if (u >= 0xD800 && u <= 0xDBFF) {
        // A high surrogate without a low one after it yields U+FFFD and leaves the next unit to be
        // decoded on its own.
        if (i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
            const char16_t v = s[i++];
            return 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(v) - 0xDC00);
        }
        return kReplacementChar;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) return kReplacementChar;
    return u;
}

// The CP949 mapping as two tables read once from iconv. decode[b] for a single byte,
// decodePair[(lead - 0x81) * 256 + trail] for a pair, encode[u] for a BMP character:
// 0 marks "no mapping" (U+0000 only maps to and from the byte 0, handled apart).
struct Cp949Tables {
    std::array<char16_t, 256> decode{};
    // The leads 0x81 to 0xFE make 126 rows of 256 slots, each indexed by the trail byte itself.
    std::vector<char16_t> decodePair = std::vector<char16_t>(126 * 256, 0);
    std::vector<uint16_t> encode = std::vector<uint16_t>(65536, 0);

    Cp949Tables()
    {
        iconv_t cd = iconv_open("UTF-16LE", "CP949");
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw EConvertError("The CP949 converter of the C library is not available");
        // Each call resets the converter so that every code is converted alone; a failure, input
        // left over, or output other than one 16-bit unit (a surrogate pair, for instance) maps to
        // 0.
        const auto convert = [&](const char* in, size_t len) -> char16_t {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            char inBuf[2];
            std::memcpy(inBuf, in, len);
            char outBuf[8];
            char* inPtr = inBuf;
            char* outPtr = outBuf;
            size_t inLeft = len, outLeft = sizeof outBuf;
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return 0;
            if (inLeft != 0 || sizeof outBuf - outLeft != 2) return 0;  // not one BMP char
            return static_cast<char16_t>(
                static_cast<uint8_t>(outBuf[0]) | (static_cast<uint8_t>(outBuf[1]) << 8));
        };
        for (int b = 0; b < 0x80; ++b) decode[b] = static_cast<char16_t>(b);
        for (int b = 0x80; b < 0x100; ++b) {
            // A lead byte has no character on its own, so its decode entry stays 0.
            if (IsCp949LeadByte(static_cast<uint8_t>(b))) continue;
            const char c = static_cast<char>(b);
            decode[b] = convert(&c, 1);
        }
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x41; trail <= 0xFE; ++trail) {
                if (!IsCp949TrailByte(static_cast<uint8_t>(trail))) continue;
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                decodePair[(lead - 0x81) * 256 + trail] = convert(pair, 2);
            }
        }
        iconv_close(cd);
        // The inverse; where two codes share a character the lower code wins.
        for (int b = 0xFF; b >= 1; --b)
            if (decode[b] != 0) encode[decode[b]] = static_cast<uint16_t>(b);
        // Pairs only fill entries that are empty or hold another pair, so a single-byte code beats
        // any pair for the same character.
        for (int lead = 0xFE; lead >= 0x81; --lead)
            for (int trail = 0xFE; trail >= 0x41; --trail) {
                const char16_t u = decodePair[(lead - 0x81) * 256 + trail];
                if (u != 0 && (encode[u] == 0 || encode[u] > 0xFF))
                    encode[u] = static_cast<uint16_t>((lead << 8) | trail);
            }
        // ASCII maps to itself last, overriding any other code for those characters; encode[0]
        // ends up 0, and AppendCp949 handles U+0000 apart.
        for (int b = 0; b < 0x80; ++b) encode[b] = static_cast<uint16_t>(b);
    }
};

const Cp949Tables& Tables()
{
    // A function-local static is built on the first call and initialised once even with several
    // threads; if the constructor raises, the next call tries again.
    static const Cp949Tables tables;
    return tables;
}

// Decodes one CP949 character at s[i] to UTF-16 (BMP only, or U+FFFD); advances i.
char16_t DecodeCp949(const Cp949Tables& t, std::string_view s, size_t& i)
{
    const uint8_t b = static_cast<uint8_t>(s[i]);
    // A pair needs a lead byte followed by a valid trail. A lead byte without one is taken alone,
    // finds 0 in decode and gives U+FFFD, consuming one byte.
    if (IsCp949LeadByte(b) && i + 1 < s.size() &&
        IsCp949TrailByte(static_cast<uint8_t>(s[i + 1]))) {
        const char16_t u = t.decodePair[(b - 0x81) * 256 + static_cast<uint8_t>(s[i + 1])];
        i += 2;
        return u != 0 ? u : kReplacementChar;
    }
    ++i;
    // Checked apart because decode[0] is 0, which would otherwise read as no mapping.
    if (b == 0) return 0;
    return t.decode[b] != 0 ? t.decode[b] : kReplacementChar;
}

void AppendCp949(const Cp949Tables& t, std::string& out, char32_t cp)
{
    if (cp == 0) {
        out.push_back('\0');
        return;
    }
    // Code points above the BMP have no entry and count as unmappable; two-byte codes are written
    // lead byte first.
    const uint16_t code = cp < 0x10000 ? t.encode[cp] : 0;
    if (code == 0) {
        out.push_back(kCp949Unmappable);
    } else if (code <= 0xFF) {
        out.push_back(static_cast<char>(code));
    } else {
        out.push_back(static_cast<char>(code >> 8));
        out.push_back(static_cast<char>(code & 0xFF));
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    // UTF-8 never needs more UTF-16 units than it has bytes, since a 4-byte sequence gives only 2
    // units.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) AppendUtf16(out, DecodeUtf8(utf8, i));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size() * 3 / 2);
    for (size_t i = 0; i < utf16.size();) AppendUtf8(out, DecodeUtf16(utf16, i));
    return out;
}

bool IsValidUtf8(std::string_view utf8)
{
    for (size_t i = 0; i < utf8.size();) {
        const size_t start = i;
        // Malformed input also decodes to U+FFFD, so it is told apart from a real one by having
        // consumed exactly the three bytes EF BF BD.
        if (DecodeUtf8(utf8, i) == kReplacementChar) {
            // A literal U+FFFD is well formed: EF BF BD.
            if (!(i - start == 3 && utf8.substr(start, 3) == "\xEF\xBF\xBD")) return false;
        }
    }
    return true;
}

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Does a run of characters beyond ASCII stand right next to an ASCII letter?
bool RunTouchesAsciiLetter(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        if ((bytes[i] & 0x80) == 0) {
            ++i;
            continue;
        }
        // end stops at the first byte without the high bit; the bytes just before and just after
        // the run are the ones tested.
        size_t end = i;
        while (end < bytes.size() && (bytes[end] & 0x80) != 0) ++end;
        if ((i > 0 && IsAsciiLetter(bytes[i - 1])) ||
            (end < bytes.size() && IsAsciiLetter(bytes[end])))
            return true;
        i = end;
    }
    return false;
}

}  // namespace

bool UndeclaredTextIsCp949(std::string_view bytes)
{
    const bool beyondAscii =
        std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
    // Pure ASCII reads the same in both encodings, and invalid UTF-8 cannot be UTF-8, so both
    // count as CP949.
    if (!beyondAscii || !IsValidUtf8(bytes)) return true;
    // In valid UTF-8, any byte from E0 up starts a 3- or 4-byte sequence, which decides for UTF-8.
    const bool longSequence = std::any_of(
        bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xE0; });
    if (longSequence) return false;
    // What remains is valid UTF-8 made only of two-byte sequences. Example café (63 61 66 C3 A9):
    // either this test fails or the letter f just before the run does, so the result is false.
    if (Cp949ToUtf16(bytes).find(kReplacementChar) != std::u16string::npos) return false;
    return !RunTouchesAsciiLetter(bytes);
}

std::string Utf8ToCp949(std::string_view utf8)
{
    const Cp949Tables& t = Tables();
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) AppendCp949(t, out, DecodeUtf8(utf8, i));
    return out;
}

std::string Cp949ToUtf8(std::string_view cp949)
{
    const Cp949Tables& t = Tables();
    std::string out;
    out.reserve(cp949.size() * 3 / 2);
    for (size_t i = 0; i < cp949.size();) AppendUtf8(out, DecodeCp949(t, cp949, i));
    return out;
}

std::string Utf16ToCp949(std::u16string_view utf16)
{
    const Cp949Tables& t = Tables();
    std::string out;
    out.reserve(utf16.size() * 2);
    for (size_t i = 0; i < utf16.size();) AppendCp949(t, out, DecodeUtf16(utf16, i));
    return out;
}

std::u16string Cp949ToUtf16(std::string_view cp949)
{
    const Cp949Tables& t = Tables();
    std::u16string out;
    out.reserve(cp949.size());
    for (size_t i = 0; i < cp949.size();) out.push_back(DecodeCp949(t, cp949, i));
    return out;
}

size_t Cp949CharLength(std::string_view cp949, size_t pos)
{
    // Returns 0 at or past the end; a lead byte at the end, or one before a byte that is not a
    // trail, counts as 1.
    if (pos >= cp949.size()) return 0;
    if (IsCp949LeadByte(static_cast<uint8_t>(cp949[pos])) && pos + 1 < cp949.size() &&
        IsCp949TrailByte(static_cast<uint8_t>(cp949[pos + 1])))
        return 2;
    return 1;
}

size_t Cp949CutLength(std::string_view cp949, size_t maxBytes)
{
    // Never splits a pair: with A followed by two pairs and maxBytes 4, A and the first pair reach
    // 3 and the next pair would make 5, so 3 is returned.
    if (cp949.size() <= maxBytes) return cp949.size();
    size_t pos = 0;
    for (;;) {
        const size_t n = Cp949CharLength(cp949, pos);
        if (n == 0 || pos + n > maxBytes) return pos;
        pos += n;
    }
}

std::string Cp949Cut(std::string_view cp949, size_t maxBytes)
{
    return std::string(cp949.substr(0, Cp949CutLength(cp949, maxBytes)));
}

// Each unmappable character counts as the one byte that replaces it.
size_t Cp949Length(std::string_view utf8) { return Utf8ToCp949(utf8).size(); }

std::string Utf8CutToCp949Bytes(std::string_view utf8, size_t maxBytes)
{
    const Cp949Tables& t = Tables();
    size_t bytes = 0;
    std::string scratch;
    for (size_t i = 0; i < utf8.size();) {
        const size_t start = i;
        const char32_t cp = DecodeUtf8(utf8, i);
        scratch.clear();
        AppendCp949(t, scratch, cp);
        // Each code point is measured by encoding it alone, and the cut falls at the start of the
        // first one that no longer fits, so the result holds only whole UTF-8 characters.
        if (bytes + scratch.size() > maxBytes) return std::string(utf8.substr(0, start));
        bytes += scratch.size();
    }
    return std::string(utf8);
}

void WriteFixedFieldCp949(std::span<char> field, std::string_view cp949)
{
    // The field gets the longest whole-character prefix and zeros after it; a text that fills the
    // field leaves no terminating zero. Example: a 4-byte field and AB give A, B, 0, 0.
    const size_t n = Cp949CutLength(cp949, field.size());
    std::copy_n(cp949.data(), n, field.data());
    std::fill(field.begin() + static_cast<std::ptrdiff_t>(n), field.end(), '\0');
}

void WriteFixedField(std::span<char> field, std::string_view utf8)
{
    // The text is converted first, so the cut counts CP949 bytes, not UTF-8 bytes.
    WriteFixedFieldCp949(field, Utf8ToCp949(utf8));
}

std::string ReadFixedFieldCp949(std::span<const char> field)
{
    // Stops at the first zero byte, or at the end of the field when it holds none, as a field
    // filled to the brim does.
    const auto end = std::find(field.begin(), field.end(), '\0');
    return std::string(field.begin(), end);
}

std::string ReadFixedField(std::span<const char> field)
{
    return Cp949ToUtf8(ReadFixedFieldCp949(field));
}
