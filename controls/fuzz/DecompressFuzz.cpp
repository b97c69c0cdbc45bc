// The block decoder and the block stream reader on arbitrary bytes: every input either
// decodes within a block's bounds or raises EReadError.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "controls/VfxCompress.h"
#include "controls/VfxStreamUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> out;
    try {
        VfxDecompress({data, size}, out);
        if (out.size() > kVfxBlockInput) std::abort();
        // A decoded block re-encodes to something that decodes to the same bytes.
        std::vector<uint8_t> again;
        VfxDecompress(VfxCompress(out), again);
        if (again != out) std::abort();
    } catch (const EReadError&) { }
    try {
        TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
        VfxReadCompressed(stream);
    } catch (const EReadError&) { }
    return 0;
}
