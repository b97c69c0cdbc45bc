// Container streams, image list items, wave data and the scrambler's text form on
// arbitrary bytes: each either loads or raises an Exception, never more.
#include <cstddef>
#include <cstdint>
#include <string>

#include "controls/VfxImageList.h"
#include "controls/VfxScrambler.h"
#include "controls/VfxWave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    // The first byte picks the reader; the rest is its input.
    const uint8_t pick = data[0] % 4;
    TReadOnlyMemoryStream stream(data + 1, static_cast<int64_t>(size - 1));
    try {
        switch (pick) {
        case 0:
        case 1: {
            TVfxImageList list(nullptr);
            list.LoadFromStream(stream, pick == 1);
            break;
        }
        case 2: {
            TVfxWave wave;
            wave.ReadData(stream);
            break;
        }
        default:
            VfxDecodeFromText(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
        }
    } catch (const Exception&) {
    }
    return 0;
}
