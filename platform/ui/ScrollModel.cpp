/*
 * Implements TScrollModel: SetInfo and SetPosition keep range, page and position within the
 * invariant, PositionFor turns scroll codes into clamped positions, and the geometry methods map
 * the same state onto a bar rectangle. Each geometry method re-derives arrows and track from the
 * rectangle through Measure, so ThumbRect, HitTest, PositionAtThumbOffset and Paint agree on where
 * each part lies. Conversions between positions and pixels use 64-bit arithmetic.
 */
#include "platform/ui/ScrollModel.h"

#include <algorithm>
#include <vector>

namespace {

// Length along the bar, arrow size and thumb-track span.
struct Geometry {
    int start, length, button, trackStart, trackLength;
};

// Arrows are as long as the bar is thick, but each takes at most half its length; a vertical bar
// 17 wide and 200 tall gives buttons of 17 and a track from 17 to 183 (166 long), one only 20 tall
// gives buttons of 10 and no track.
Geometry Measure(const TRect& bar, TScrollBarKind kind)
{
    bool vert = kind == sbVertical;
    int start = vert ? bar.Top : bar.Left;
    int length = vert ? bar.Height() : bar.Width();
    int across = vert ? bar.Width() : bar.Height();
    int button = std::min(across, length / 2);
    return {start, length, button, start + button, std::max(0, length - 2 * button)};
}

TRect Along(const TRect& bar, TScrollBarKind kind, int from, int to)
{
    return kind == sbVertical ? TRect{bar.Left, from, bar.Right, to}
                              : TRect{from, bar.Top, to, bar.Bottom};
}

void DrawArrow(TCanvas& c, const TRect& r, TScrollBarKind kind, bool first, bool enabled)
{
    int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    // The triangle's half-width is a quarter of the button's shorter side, at least 1 (4 for a 17
    // x 17 button); its tip points toward the end of the bar the button sits at.
    int s = std::max(1, std::min(r.Width(), r.Height()) / 4);
    std::vector<TPoint> pts;
    if (kind == sbVertical)
        pts = first
            ? std::vector<TPoint>{{cx, cy - s / 2 - 1}, {cx - s, cy + s / 2}, {cx + s, cy + s / 2}}
            : std::vector<TPoint>{{cx, cy + s / 2 + 1}, {cx - s, cy - s / 2}, {cx + s, cy - s / 2}};
    else
        pts = first
            ? std::vector<TPoint>{{cx - s / 2 - 1, cy}, {cx + s / 2, cy - s}, {cx + s / 2, cy + s}}
            : std::vector<TPoint>{{cx + s / 2 + 1, cy}, {cx - s / 2, cy - s}, {cx - s / 2, cy + s}};
    TColor col = enabled ? clBtnText : clGrayText;
    c.Pen().SetColor(col);
    c.Brush().SetColor(col);
    c.Polygon(pts);
}

}  // namespace

int TScrollModel::MaxPosition() const
{
    // Without a page, every position up to Max is reachable; with one, the last page must fit:
    // 0..99 with page 10 gives 90, and a page longer than the range gives Min.
    if (page_ <= 0) return max_;
    return std::max(min_, max_ - page_ + 1);
}

int TScrollModel::SetInfo(const SCROLLINFO& info)
{
    if (info.fMask & SIF_RANGE) {
        min_ = info.nMin;
        max_ = std::max(info.nMin, info.nMax);
    }
    // The unsigned page is capped at INT_MAX before the cast so it cannot turn negative. The cut
    // to the span below runs on every call, so narrowing the range also shrinks a page set
    // earlier.
    if (info.fMask & SIF_PAGE) page_ = static_cast<int>(std::min<uint32_t>(info.nPage, 0x7FFFFFFF));
    int64_t span = int64_t(max_) - min_ + 1;
    if (page_ > span) page_ = static_cast<int>(span);
    if (info.fMask & SIF_POS) pos_ = info.nPos;
    // Clamped even without SIF_POS, since a new range or page can leave the old position out of
    // bounds.
    pos_ = std::clamp(pos_, min_, MaxPosition());
    return pos_;
}

SCROLLINFO TScrollModel::Info() const
{
    SCROLLINFO i;
    i.fMask = SIF_ALL;
    i.nMin = min_;
    i.nMax = max_;
    i.nPage = static_cast<uint32_t>(page_);
    i.nPos = pos_;
    // The model keeps no separate track position, so the position is reported for both.
    i.nTrackPos = pos_;
    return i;
}

bool TScrollModel::SetPosition(int pos)
{
    pos = std::clamp(pos, min_, MaxPosition());
    if (pos == pos_) return false;
    pos_ = pos;
    return true;
}

int TScrollModel::PositionFor(uint16_t code, int line, int thumb) const
{
    // 64-bit so that pos plus a line or page cannot overflow before the clamp. Without a page, a
    // page step moves `line` units, at least 1.
    int64_t p = pos_;
    int page = page_ > 0 ? page_ : std::max(1, line);
    switch (code) {
    case SB_LINEUP:
        p -= line;
        break;
    case SB_LINEDOWN:
        p += line;
        break;
    case SB_PAGEUP:
        p -= page;
        break;
    case SB_PAGEDOWN:
        p += page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        p = thumb;
        break;
    case SB_TOP:
        p = min_;
        break;
    case SB_BOTTOM:
        p = MaxPosition();
        break;
    // Other codes, SB_ENDSCROLL among them, keep the current position.
    default:
        break;
    }
    // E.g. range 0..99, page 10, pos 85: SB_PAGEDOWN asks for 95 and gets 90.
    return static_cast<int>(std::clamp<int64_t>(p, min_, MaxPosition()));
}

uint16_t TScrollModel::CodeFor(Part part)
{
    switch (part) {
    case spLineUp:
        return SB_LINEUP;
    case spLineDown:
        return SB_LINEDOWN;
    case spPageUp:
        return SB_PAGEUP;
    case spPageDown:
        return SB_PAGEDOWN;
    default:
        return SB_ENDSCROLL;
    }
}

int TScrollModel::ArrowLength(const TRect& bar, TScrollBarKind kind)
{
    return Measure(bar, kind).button;
}

int TScrollModel::TrackStart(const TRect& bar, TScrollBarKind kind)
{
    return Measure(bar, kind).trackStart;
}

TRect TScrollModel::ThumbRect(const TRect& bar, TScrollBarKind kind) const
{
    Geometry g = Measure(bar, kind);
    // No thumb when the bar cannot scroll or the track is shorter than kMinThumbLength.
    if (!Scrollable() || g.trackLength < kMinThumbLength) return TRect{};
    int64_t span = int64_t(max_) - min_ + 1;
    // The thumb takes the page's share of the track, or a square as long as the arrows without a
    // page; track 166, range 0..99, page 10 gives 16 pixels and 150 of travel over 90 positions,
    // so pos 45 sits 75 pixels in.
    int thumb = page_ > 0 ? static_cast<int>(int64_t(g.trackLength) * page_ / span) : g.button;
    thumb = std::clamp(thumb, std::min(kMinThumbLength, g.trackLength), g.trackLength);
    int travel = g.trackLength - thumb;
    int64_t range = int64_t(MaxPosition()) - min_;
    int off = range > 0 ? static_cast<int>(int64_t(travel) * (pos_ - min_) / range) : 0;
    return Along(bar, kind, g.trackStart + off, g.trackStart + off + thumb);
}

TScrollModel::Part TScrollModel::HitTest(const TRect& bar, TScrollBarKind kind, TPoint p) const
{
    if (!bar.Contains(p)) return spNone;
    Geometry g = Measure(bar, kind);
    int at = kind == sbVertical ? p.Y : p.X;
    // Arrows are tested before the thumb, so they still answer on a bar with no thumb, where
    // presses on the track give spNone.
    if (at < g.trackStart) return spLineUp;
    if (at >= g.start + g.length - g.button) return spLineDown;
    TRect t = ThumbRect(bar, kind);
    if (t.IsEmpty()) return spNone;
    int ts = kind == sbVertical ? t.Top : t.Left, te = kind == sbVertical ? t.Bottom : t.Right;
    if (at < ts) return spPageUp;
    if (at >= te) return spPageDown;
    return spThumb;
}

int TScrollModel::PositionAtThumbOffset(const TRect& bar, TScrollBarKind kind, int offset) const
{
    Geometry g = Measure(bar, kind);
    TRect t = ThumbRect(bar, kind);
    int thumb = kind == sbVertical ? t.Height() : t.Width();
    int travel = g.trackLength - thumb;
    // With no travel (thumb as long as the track, or no track) the position stays.
    if (travel <= 0) return pos_;
    int64_t range = int64_t(MaxPosition()) - min_;
    int64_t o = std::clamp(offset, 0, travel);
    // Rounded to the nearest position: travel 150 over 90 positions at offset 75 gives (6750 + 75)
    // / 150 = 45. Offsets past either end of the travel give Min or MaxPosition().
    return static_cast<int>(min_ + (o * range + travel / 2) / travel);
}

void TScrollModel::Paint(
    TCanvas& c, const TRect& bar, TScrollBarKind kind, Part pressed, bool enabled) const
{
    if (bar.IsEmpty()) return;
    Geometry g = Measure(bar, kind);
    // A disabled or non-scrollable bar draws grey arrows and no thumb.
    bool live = enabled && Scrollable();
    // The track: the classic dithered look is approximated by the scroll-bar colour.
    c.Brush().SetColor(pressed == spPageUp || pressed == spPageDown ? clBtnShadow : clScrollBar);
    c.Brush().SetStyle(bsSolid);
    c.FillRect(bar);
    TRect up = Along(bar, kind, g.start, g.start + g.button);
    TRect down = Along(bar, kind, g.start + g.length - g.button, g.start + g.length);
    for (int i = 0; i < 2; ++i) {
        TRect r = i == 0 ? up : down;
        bool held = pressed == (i == 0 ? spLineUp : spLineDown);
        c.Brush().SetColor(clBtnFace);
        c.FillRect(r);
        TRect e = r;
        c.DrawEdge(e, held ? BDR_SUNKENOUTER : EDGE_RAISED, held ? BF_RECT | BF_FLAT : BF_RECT);
        // A held arrow is drawn flat and sunken, with its glyph moved one pixel down and right.
        if (held) r.Offset(1, 1);
        DrawArrow(c, r, kind, i == 0, live);
    }
    TRect t = ThumbRect(bar, kind);
    if (live && !t.IsEmpty()) {
        c.Brush().SetColor(clBtnFace);
        c.FillRect(t);
        c.DrawEdge(t, EDGE_RAISED, BF_RECT);
    }
}

std::string TScrollModel::CheckConsistency() const
{
    // Returns the first broken invariant as text, or an empty string when all hold.
    if (min_ > max_) return "Min above Max";
    if (page_ < 0 || int64_t(page_) > int64_t(max_) - min_ + 1)
        return "the page is outside the range";
    if (pos_ < min_ || pos_ > MaxPosition()) return "the position is outside Min..MaxPosition";
    return "";
}
