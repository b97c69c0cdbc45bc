// Text layout and output of arbitrary text: DrawTextEx with arbitrary flags, margins,
// tab lengths and rectangles, then ExtTextOutW with the same text. Never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/graphics/Canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 16) return 0;
    uint32_t flags;
    int16_t v[6];
    std::memcpy(&flags, data, 4);
    std::memcpy(v, data + 4, 12);
    std::u16string text;
    for (size_t i = 16; i + 1 < size && text.size() < 4096; i += 2)
        text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    static TBitmap surface(64, 32, pf32bit);
    TCanvas& c = *surface.Canvas();
    c.Font().SetName((flags & 0x80000000u) ? "굴림체" : "Arial");
    c.Font().SetHeight(int(v[4] % 40));
    c.SetTextCharacterExtra(v[5] % 8);
    TRect r = Rect(v[0] % 200, v[1] % 200, v[2] % 200, v[3] % 200);
    TDrawTextParams p;
    p.iTabLength = v[5] % 16;
    p.iLeftMargin = v[4] % 16;
    p.iRightMargin = v[3] % 16;
    c.DrawTextExW(text, r, flags & 0x001FFFFF, &p);
    c.SetTextAlign(flags >> 24);
    c.ExtTextOutW(v[0] % 64, v[1] % 32, (flags >> 8) & 6, &r, text);
    c.SetTextCharacterExtra(0);
    c.SetTextAlign(0);
    return 0;
}
