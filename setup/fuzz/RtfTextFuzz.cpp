// Arbitrary bytes as an RTF document: reading its plain text never crashes, always gives
// valid UTF-8 and never more than a few bytes for each byte read.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/core/TextCodec.h"
#include "setup/RtfText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text =
        RtfPlainText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!IsValidUtf8(text)) std::abort();
    if (text.size() > 3 * size) std::abort();
    return 0;
}
