#pragma once
// The one text codec of the program. Text inside the program is UTF-8; the memo keeps
// UTF-16; code page 949 (Unified Hangul Code, the Korean ANSI code page) exists only at
// the edges that carry it. Every length or cut counted in bytes is counted on the CP949
// form, and no cut ever splits a double-byte character.
//
// Invalid input never throws and never crashes:
//  - malformed UTF-8, unpaired UTF-16 surrogates and undefined CP949 byte pairs decode to
//    U+FFFD (one per maximal bad sequence; a CP949 lead byte followed by a byte that is
//    no trail byte yields U+FFFD for the lead alone, and the next byte is read afresh);
//  - characters that CP949 cannot represent encode as '?'.
// The CP949 mapping is glibc iconv's "CP949", read into tables at first use.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

inline constexpr char16_t kReplacementChar = 0xFFFD;
inline constexpr char kCp949Unmappable = '?';

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

std::string Utf8ToCp949(std::string_view utf8);
std::string Cp949ToUtf8(std::string_view cp949);
std::string Utf16ToCp949(std::u16string_view utf16);
std::u16string Cp949ToUtf16(std::string_view cp949);

// True when the UTF-8 text is well formed (no replacement would happen on decoding).
bool IsValidUtf8(std::string_view utf8);

// Text that names no charset, as this system meets it: code page 949 (what it writes
// itself) unless it is UTF-8 as a whole with characters beyond ASCII and holds a
// character of three or four bytes (Korean in UTF-8), bytes that are no code page 949, or
// a character beyond ASCII right next to an ASCII letter. Some Hangul syllables of code
// page 949 are two-byte UTF-8 by chance ("홍창호"), and nearly every accented Latin letter
// in UTF-8 is a syllable of code page 949 ("ü" is "체"): an accented letter stands inside
// a Latin word, the Hangul next to Hangul, blanks, digits and punctuation.
bool UndeclaredTextIsCp949(std::string_view bytes);

// True for the bytes that open a double-byte CP949 character (0x81..0xFE).
constexpr bool IsCp949LeadByte(uint8_t b) { return b >= 0x81 && b <= 0xFE; }
// True for the bytes that may follow a lead byte (A-Z, a-z, 0x81..0xFE).
constexpr bool IsCp949TrailByte(uint8_t b)
{
    return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
}

// Length in bytes of the character starting at cp949[pos] (1 or 2); 0 at the end.
size_t Cp949CharLength(std::string_view cp949, size_t pos);

// Length of the longest prefix of cp949 that is at most maxBytes long and does not end
// in the middle of a double-byte character.
size_t Cp949CutLength(std::string_view cp949, size_t maxBytes);
std::string Cp949Cut(std::string_view cp949, size_t maxBytes);

// Number of bytes of the CP949 form of a UTF-8 text.
size_t Cp949Length(std::string_view utf8);

// The longest prefix of a UTF-8 text whose CP949 form fits in maxBytes, whole characters.
std::string Utf8CutToCp949Bytes(std::string_view utf8, size_t maxBytes);

// Fixed-size fields of records (char[N] on the wire or on disk). Writing converts to
// CP949, cuts at the field size without splitting a character and fills the rest with
// zero bytes; a text that fills the field exactly has no terminator. Reading takes the
// bytes up to the first zero byte or the end of the field, never past it.
void WriteFixedField(std::span<char> field, std::string_view utf8);
void WriteFixedFieldCp949(std::span<char> field, std::string_view cp949);
std::string ReadFixedField(std::span<const char> field);
std::string ReadFixedFieldCp949(std::span<const char> field);

inline void WriteFixedField(std::span<uint8_t> field, std::string_view utf8)
{
    WriteFixedField(std::span<char>(reinterpret_cast<char*>(field.data()), field.size()), utf8);
}
inline std::string ReadFixedField(std::span<const uint8_t> field)
{
    return ReadFixedField(
        std::span<const char>(reinterpret_cast<const char*>(field.data()), field.size()));
}
