/*
 * Draws and measures memo text in pieces of at most `chunk` characters so that extents and points
 * stay within 16-bit coordinates. DrawTextChunked uses ChunkedTextWidth for right-to-left text,
 * skips pieces far to the left, then draws until the pen passes the right edge.
 */
#include "memo/TextDrawing.h"

#include <algorithm>
#include <string>

#include "platform/graphics/Canvas.h"

namespace {
int32_t Width(TCanvas& canvas, std::u16string_view text)
{
    return canvas.GetTextExtentPoint32W(text).cx;
}
}  // namespace

int32_t ChunkedTextWidth(TCanvas& canvas, std::u16string_view text, int32_t chunk)
{
    // A chunk below 1 becomes 1 so the loop always advances; 10 characters in chunks of 4 are
    // measured as 4, 4 and 2.
    chunk = std::max(chunk, 1);
    int32_t w = 0;
    for (size_t i = 0; i < text.size(); i += static_cast<size_t>(chunk))
        w += Width(canvas, text.substr(i, static_cast<size_t>(chunk)));
    return w;
}

int32_t DrawTextChunked(TCanvas& canvas, int32_t x, int32_t y, std::u16string_view text,
    int32_t chunk, int32_t rightEdge, bool rightToLeft, int32_t knownWidth)
{
    chunk = std::max(chunk, 1);
    // With the width given and the text fitting one chunk, the text is drawn and its end found
    // without measuring.
    const bool onePiece = knownWidth >= 0 && text.size() <= static_cast<size_t>(chunk);
    if (rightToLeft) {
        // Right to left, the reversed text is drawn left to right from x minus its width, and that
        // left edge is returned instead of the pen's end.
        std::u16string reversed(text.rbegin(), text.rend());
        int32_t start = x - (onePiece ? knownWidth : ChunkedTextWidth(canvas, reversed, chunk));
        DrawTextChunked(canvas, start, y, reversed, chunk, rightEdge, false, knownWidth);
        return start;
    }
    if (onePiece && x >= kSkipLeftOf) {
        if (x <= rightEdge) {
            TPoint at = ClampPoint({x, y});
            canvas.TextOutW(at.X, at.Y, text);
        }
        return x + knownWidth;
    }
    size_t i = 0;
    // Chunks that end left of the skip edge only move the pen.
    while (i < text.size() && x < kSkipLeftOf) {
        std::u16string_view piece = text.substr(i, static_cast<size_t>(chunk));
        int32_t w = Width(canvas, piece);
        if (x + w >= kSkipLeftOf) break;
        x += w;
        i += piece.size();
    }
    // Stops before the first piece that would start past rightEdge, so the returned x equals the
    // full width only when the text ran out.
    while (i < text.size() && x <= rightEdge) {
        std::u16string_view piece = text.substr(i, static_cast<size_t>(chunk));
        TPoint at = ClampPoint({x, y});
        canvas.TextOutW(at.X, at.Y, piece);
        x += Width(canvas, piece);
        i += piece.size();
    }
    return x;
}

TPoint ClampPoint(TPoint p)
{
    return {std::clamp(p.X, -32768, 32767), std::clamp(p.Y, -32768, 32767)};
}

void DrawWavyLine(TCanvas& canvas, int32_t x0, int32_t x1, int32_t y)
{
    x0 = std::max(x0, -32768);
    x1 = std::min(x1, 32767);
    if (x1 <= x0) return;
    canvas.MoveTo(x0, y + 2);
    int32_t x = x0;
    bool up = true;
    while (x < x1) {
        int32_t next = x + 2;
        int32_t from = up ? y + 2 : y;
        int32_t to = up ? y : y + 2;
        if (next > x1) {  // the last segment ends at x1, at the height its slope reaches
            // One pixel left while rising: to = y+2 + (-2)*1/2 = y+1, so the line ends halfway up.
            to = from + (to - from) * (x1 - x) / 2;
            next = x1;
        }
        canvas.LineTo(next, to);
        x = next;
        up = !up;
    }
}
