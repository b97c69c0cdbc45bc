// Arbitrary bytes through every conversion and cut: nothing may crash, cuts must stay
// within their limit and on character boundaries, and well-formed text must round-trip.
#include "platform/core/TextCodec.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t limit = size ? data[0] % 32 : 0;

    const std::string utf8 = Cp949ToUtf8(bytes);
    if (!IsValidUtf8(utf8)) std::abort();
    const std::u16string u16 = Utf8ToUtf16(bytes);
    if (!IsValidUtf8(Utf16ToUtf8(u16))) std::abort();
    const std::string cp949 = Utf8ToCp949(bytes);
    // What CP949 decodes to encodes back to the same bytes when nothing was replaced.
    if (utf8.find("\xEF\xBF\xBD") == std::string::npos && Utf8ToCp949(utf8) != bytes) std::abort();

    const size_t cut = Cp949CutLength(cp949, limit);
    if (cut > limit || cut > cp949.size()) std::abort();
    if (cut < cp949.size() && Cp949CharLength(cp949, cut) == 0) std::abort();
    const std::string shortened = Utf8CutToCp949Bytes(bytes, limit);
    if (Cp949Length(shortened) > limit) std::abort();

    char field[16];
    WriteFixedField(std::span<char>(field, limit % 16), bytes);
    (void)ReadFixedField(std::span<const char>(field, limit % 16));
    return 0;
}
