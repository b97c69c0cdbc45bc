#pragma once
// The records a paragraph is made of: format runs (where formatting changes) and line
// records (one per display line).

#include <array>
#include <cstdint>

#include "memo/WideText.h"

// Bits of a run's state byte above the style.
enum : uint8_t {
    kRunKey = 0x80,     // made by key matching: a span's start or the run that ends one
    kRunInside = 0xC0,  // with kRunKey: the inside of a key span or keyword
};
constexpr int kKeyStackSize = 16;
constexpr int kMaxOpenSpans = 15;
constexpr int16_t kStartStopKeyBit = INT16_MIN;  // key stack entries of start/stop keys

// A format run begins at `position` of its paragraph and holds until the next run.
// Invariant: keyDepth is -1 or indexes a valid keyStack entry; a run is inside a span
// exactly when state >= kRunInside.
struct TFormatRun {
    int32_t position = 0;
    uint8_t state = 0;
    int8_t keyDepth = -1;
    int32_t background = -1;
    int32_t foreground = -1;
    int16_t context = 0;
    int16_t cursor = 0;
    std::array<int16_t, kKeyStackSize> keyStack{};
    uint8_t startLength = 0;
    uint8_t stopLength = 0;

    bool IsKeyRun() const { return (state & kRunKey) != 0; }
    bool InsideSpan() const { return state >= kRunInside; }
    int16_t TopKey() const { return keyDepth >= 0 ? keyStack[keyDepth] : 0; }
    // Same format, wherever it begins.
    bool SameFormat(const TFormatRun& o) const
    {
        return state == o.state && keyDepth == o.keyDepth && background == o.background &&
            foreground == o.foreground && context == o.context && cursor == o.cursor &&
            keyStack == o.keyStack && startLength == o.startLength && stopLength == o.stopLength;
    }
};

// One display line of a paragraph; offsets are within the paragraph.
struct TLineRecord {
    int32_t start = 0;
    int32_t stop = 0;       // just past the last character; the next line's start
    int32_t width = 0;      // pen advance to the end of the last word
    int32_t fullWidth = 0;  // pen advance over the whole line, trailing blanks included
    int32_t reserved = 0;
    int32_t spaceCount = 0;  // spaces that justification may widen
    int32_t justifyStart = 0;
    int32_t startStyle = 0;  // code style at the line's start (low byte)
    int32_t runIndex = 0;    // runs of the paragraph that begin before the line

    bool operator==(const TLineRecord&) const = default;
};

// Display-style bit of the wavy underline (strike-out with highlight inside a key span).
constexpr TStyleByte kWavyBit = 0x80;

// The one rule for the style a character is measured and drawn in: inside a key span the
// span's own style (strike-out with highlight meaning the wavy underline instead), else
// the code style over the font's own style. The run that ends a span is not inside it, so
// codes after a span take effect.
inline TStyleByte DisplayStyle(TStyleByte code, const TFormatRun& run, uint8_t fontStyle)
{
    if (run.InsideSpan())
        return (run.state & 0x18) == 0x18 ? static_cast<TStyleByte>(run.state & 0xA7)
                                          : static_cast<TStyleByte>(run.state & kStyleMask);
    return static_cast<TStyleByte>(code ^ fontStyle);
}
// The same, as a measurer takes it.
inline TStyleByte MeasureStyle(TStyleByte code, const TFormatRun& run, uint8_t fontStyle)
{
    return static_cast<TStyleByte>(DisplayStyle(code, run, fontStyle) & kStyleMask);
}

// The growth of a full run array: at least one record more.
constexpr int32_t GrownRunCapacity(int32_t n) { return n + (n / 64 > 0 ? n / 64 : 1); }
