// The GIF decoder and the control's compositing on arbitrary bytes: every input either
// loads or empties the control, within the memory budget, never more.
#include <cstddef>
#include <cstdint>
#include <span>

#include "controls/GifControl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TGifControl gif(nullptr);
    gif.SetData(std::span<const uint8_t>(data, size));
    // Walk every frame so that disposal and the saved rectangles run too.
    for (int k = 2; k <= gif.FrameCount(); ++k) gif.SetCurrentFrame(k);
    return 0;
}
