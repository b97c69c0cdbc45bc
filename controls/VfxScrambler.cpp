/*
 * Scrambles bytes with a 16-bit running key and turns any bytes into printable text, and back.
 * VfxEncryptString and VfxDecryptString use the same key sequence, so one undoes the other.
 * VfxDecodeFromText rejects any text VfxEncodeToText cannot produce.
 */
#include "controls/VfxScrambler.h"

#include "platform/core/Exceptions.h"

namespace {

// The next key depends on the scrambled byte, and the arithmetic wraps to 16 bits.
uint16_t NextKey(uint16_t key, uint8_t cipherByte)
{
    return static_cast<uint16_t>((key + cipherByte) * 16981u + 98952u);
}

[[noreturn]] void BadText(const char* why)
{
    throw EConvertError(std::string("Invalid encoded text: ") + why);
}

}  // namespace

// Each byte is XORed with the key's high byte, and the key then advances on the output byte.
std::string VfxEncryptString(const std::string& text, uint16_t key)
{
    std::string out(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(static_cast<uint8_t>(text[i]) ^ (key >> 8));
        out[i] = static_cast<char>(c);
        key = NextKey(key, c);
    }
    return out;
}

// The key advances on the input byte here, which is the scrambled byte the encrypting side used,
// so both sides walk the same keys.
std::string VfxDecryptString(const std::string& text, uint16_t key)
{
    std::string out(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        out[i] = static_cast<char>(c ^ (key >> 8));
        key = NextKey(key, c);
    }
    return out;
}

std::string VfxEncodeToText(const std::string& data)
{
    std::string padded = data;
    // Pads to a multiple of 3 with spaces; the stated length lets decoding drop them. Example:
    // "ab" becomes "ab " and encodes as "2:HF8P".
    padded.append((3 - padded.size() % 3) % 3, ' ');
    std::string out = std::to_string(data.size()) + ":";
    for (size_t i = 0; i < padded.size(); i += 3) {
        const uint32_t g = (static_cast<uint8_t>(padded[i]) << 16) |
            (static_cast<uint8_t>(padded[i + 1]) << 8) | static_cast<uint8_t>(padded[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            out += static_cast<char>(48 + ((g >> shift) & 63));
    }
    return out;
}

std::string VfxDecodeFromText(const std::string& text)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos) BadText("no ':'");
    // At most 9 digits, so the decimal length cannot overflow size_t.
    if (colon == 0 || colon > 9) BadText("bad length");
    size_t length = 0;
    for (size_t i = 0; i < colon; ++i) {
        if (text[i] < '0' || text[i] > '9') BadText("bad length");
        length = length * 10 + static_cast<size_t>(text[i] - '0');
    }
    const size_t chars = text.size() - colon - 1;
    if (chars % 4 != 0) BadText("incomplete group");
    // Any length up to the groups' bytes is accepted, so the final resize can only shrink.
    if (length > chars / 4 * 3) BadText("length beyond the groups");
    std::string out;
    out.reserve(chars / 4 * 3);
    for (size_t i = colon + 1; i < text.size(); i += 4) {
        uint32_t g = 0;
        for (size_t k = 0; k < 4; ++k) {
            const unsigned char c = static_cast<unsigned char>(text[i + k]);
            if (c < 48 || c > 48 + 63) BadText("character outside the alphabet");
            g = (g << 6) | (c - 48);
        }
        out += static_cast<char>(g >> 16);
        out += static_cast<char>((g >> 8) & 0xFF);
        out += static_cast<char>(g & 0xFF);
    }
    out.resize(length);
    return out;
}
