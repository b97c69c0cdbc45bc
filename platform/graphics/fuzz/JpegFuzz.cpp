// JPEG decoding of arbitrary bytes: an exception for a malformed file, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/graphics/ImageCodecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        TBitmap b = DecodeJpeg(std::span<const uint8_t>(data, size));
        if (!b.CheckConsistency().empty()) std::abort();
    } catch (const EInvalidGraphic&) {
    } catch (const EOutOfResources&) { }
    return 0;
}
