// The bitmap, wave and string lists' streams and the alpha object's "Internal" reference
// on arbitrary bytes: each either loads or raises an Exception, never more.
#include <cstddef>
#include <cstdint>

#include "controls/VfxContainer.h"
#include "controls/VfxEffectObject.h"
#include "platform/ui/Filer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    // The first byte picks the reader and the index flag; the rest is its input.
    const uint8_t pick = data[0] % 7;
    const bool withIndex = data[0] & 0x80;
    TReadOnlyMemoryStream stream(data + 1, static_cast<int64_t>(size - 1));
    try {
        switch (pick) {
        case 0: {
            TVfxBitmapList list(nullptr);
            list.LoadFromStream(stream, withIndex);
            for (int i = 0; i < list.Count(); ++i) list.GetDimension(i, 0);
            break;
        }
        case 1: {
            TVfxWaveList list(nullptr);
            list.LoadFromStream(stream, withIndex);
            break;
        }
        case 2: {
            TVfxStringList list(nullptr);
            list.LoadFromStream(stream, withIndex);
            break;
        }
        case 3: {
            TVfxBitmapListItem item(nullptr);
            item.LoadFromStream(stream);
            break;
        }
        case 4: {
            TVfxWaveListItem item(nullptr);
            item.LoadFromStream(stream);
            break;
        }
        case 5: {
            TVfxStringListItem item(nullptr);
            item.LoadFromStream(stream);
            break;
        }
        default: {
            TVfxAlphaObject alpha;
            TReader reader(stream);
            reader.ReadProperties(alpha);
        }
        }
    } catch (const Exception&) { }
    return 0;
}
