#pragma once
// The memo the fuzz targets drive: headless, measured at 7 pixels a character, with the
// client's span keys, a key that ends at its paragraph's end and one keyword.

#include <memory>

#include "memo/SpanMemo.h"
#include "platform/backend/Headless.h"

inline std::unique_ptr<TSpanMemoU> MakeFuzzMemo(int width)
{
    static bool ready = [] {
        UseHeadlessBackend();
        return true;
    }();
    (void)ready;
    auto m = std::make_unique<TSpanMemoU>(nullptr);
    m->SetMeasurer(std::make_unique<TFixedWidthMeasurer>(7, 16));
    m->SetBounds(0, 0, width, 100);
    m->StartStopKeys().Add(u"\x03\x03\x03", u"\x04\x04\x04", false, 0, -1, 0, 1, kStyleBold, 0);
    m->StartStopKeys().Add(u"[", u"]", true, 0, -1, 0, 2, kStyleItalic, kKeySeparators);
    m->Keywords().Add(u"go", kKeySeparators, kStyleBold, 3, 0, -1, 0);
    return m;
}
