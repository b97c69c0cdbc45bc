#pragma once
// Drawing helpers of the memo: text drawn and measured in bounded chunks, points clamped
// to 16-bit drawing coordinates, and the wavy underline.

#include <cstdint>
#include <string_view>

#include "platform/graphics/Types.h"

class TCanvas;

// The left edge before which whole chunks are skipped instead of drawn.
constexpr int kSkipLeftOf = -16383;

// Width of the text in the canvas's font, measured chunk characters at a time.
int32_t ChunkedTextWidth(TCanvas& canvas, std::u16string_view text, int32_t chunk);
// Draws the text from the pen's x on baseline-independent row y, chunk by chunk, until the
// text runs out or the pen passes rightEdge; returns the pen's x afterwards. Right to
// left, the text is drawn reversed, ending at the pen's x. A caller that knows the whole
// text's width (0 or more) spares measuring a text that is one chunk.
int32_t DrawTextChunked(TCanvas& canvas, int32_t x, int32_t y, std::u16string_view text,
    int32_t chunk, int32_t rightEdge, bool rightToLeft = false, int32_t knownWidth = -1);
TPoint ClampPoint(TPoint p);
// The wavy underline from x0 to x1 at height y: period 4, amplitude 2, in the pen's colour.
void DrawWavyLine(TCanvas& canvas, int32_t x0, int32_t x1, int32_t y);
