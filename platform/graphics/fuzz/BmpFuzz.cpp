// BMP decoding of arbitrary bytes: an exception for a malformed file, never a crash;
// a decoded picture must also draw and save.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/Canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        TBitmap b = DecodeBmp(std::span<const uint8_t>(data, size));
        if (!b.CheckConsistency().empty()) std::abort();
        TBitmap target(16, 16, pf32bit);
        target.Canvas()->StretchDraw(Rect(0, 0, 16, 16), b);
        (void)EncodeBmp(b);
    } catch (const EInvalidGraphic&) {
    } catch (const EOutOfResources&) { }
    return 0;
}
