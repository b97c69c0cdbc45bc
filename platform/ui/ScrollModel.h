#pragma once
// The one scroll model of the toolkit: range, page and position of a bar, and the
// geometry of its arrows, track and thumb. The window's standard bars (ScrollBars.h) and
// the scroll bar control (ScrollBarCtrl.h) both build on it. Positions run from Min to
// Max - Page + 1 (as the system's bars do when a page is set; without a page, to Max).
// Invariant: Min <= Max, 0 <= Page <= Max - Min + 1, and Min <= Position <= MaxPosition().

#include <cstdint>
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/ui/ScrollBars.h"

// The shortest thumb a bar shows.
constexpr int kMinThumbLength = 8;

enum TScrollBarKind { sbHorizontal, sbVertical };

// Range, page and position of one bar, and the geometry of its parts.
class TScrollModel {
public:
    enum Part { spNone, spLineUp, spPageUp, spThumb, spPageDown, spLineDown };
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Page() const { return page_; }
    int Position() const { return pos_; }
    int MaxPosition() const;
    // Takes the fields the mask names; the rest stay. Bad ranges are mended (max below min
    // becomes min, the page is cut to the range). Returns the new position.
    int SetInfo(const SCROLLINFO& info);
    SCROLLINFO Info() const;
    // Clamped; true when the position changed.
    bool SetPosition(int pos);
    // The position a scroll code asks for (line = `line` units, page = the page or `line`).
    int PositionFor(uint16_t code, int line = 1, int thumb = 0) const;
    // Can the bar scroll at all (a range larger than the page)?
    bool Scrollable() const { return MaxPosition() > min_; }

    // The code a press on a part sends (SB_LINEUP ... SB_PAGEDOWN; SB_ENDSCROLL for others).
    static uint16_t CodeFor(Part part);

    // Geometry along a bar whose arrow buttons are square (as long as the bar is thick),
    // or half the bar each when it is too short; the thumb is never shorter than
    // kMinThumbLength and is left out when the track cannot hold that.
    static int ArrowLength(const TRect& bar, TScrollBarKind kind);
    static int TrackStart(const TRect& bar, TScrollBarKind kind);
    TRect ThumbRect(const TRect& bar, TScrollBarKind kind) const;
    Part HitTest(const TRect& bar, TScrollBarKind kind, TPoint p) const;
    // The position for a thumb dragged so that its leading edge is at `offset` pixels along the track.
    int PositionAtThumbOffset(const TRect& bar, TScrollBarKind kind, int offset) const;
    void Paint(TCanvas& c, const TRect& bar, TScrollBarKind kind, Part pressed, bool enabled) const;
    std::string CheckConsistency() const;

private:
    int min_ = 0, max_ = 100, page_ = 0, pos_ = 0;
};
