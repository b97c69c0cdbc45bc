// Text output of the canvas: ExtTextOut with GDI's alignment modes, background, clipping,
// character extra, justification and escapement; extents and metrics; DrawText.

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/core/TextCodec.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/CanvasInternal.h"
#include "platform/graphics/FontEngine.h"

using namespace detail;

namespace {

// Decodes UTF-16 into code points. When unitIndex is given, it receives the index of each code
// point's first unit. Example: units 0x61, 0xD83D, 0xDE00 give code points 0x61, 0x1F600 and index
// 0, 1. Unpaired surrogates become U+FFFD.
std::u32string DecodeUtf16(std::u16string_view s, std::vector<int>* unitIndex = nullptr)
{
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        const size_t start = i;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] < 0xE000) {
            // (0xD83D - 0xD800) << 10 is 0xF400; adding 0x10000 and the low unit's 0x200 gives
            // 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        out.push_back(c);
        if (unitIndex) unitIndex->push_back(int(start));
    }
    return out;
}

// No unit index is kept, so dx for UTF-8 text is read as one entry per code point.
std::u32string DecodeUtf8(std::string_view s) { return DecodeUtf16(Utf8ToUtf16(s)); }

// advances runs parallel to chars, and width is their sum.
struct Run {
    std::u32string chars;
    std::vector<int> advances;
    int width = 0;
};

std::shared_ptr<FontInstance> FontOf(const TCanvas& c) { return FontInstance::Get(c.State().font); }

// Advances with character extra and justification (or the caller's dx). breakError is
// the justification error term, moved on for each break.
Run Layout(const TCanvas& canvas, FontInstance& font, std::u32string chars, const int* dx,
    const std::vector<int>* unitIndex, int& breakError)
{
    Run run;
    run.chars = std::move(chars);
    const TDCState& st = canvas.State();
    for (size_t i = 0; i < run.chars.size(); ++i) {
        int adv;
        if (dx) {
            adv = 0;
            // A character made of two UTF-16 units takes both entries.
            const int from = unitIndex ? (*unitIndex)[i] : int(i);
            const int to = unitIndex ? (i + 1 < unitIndex->size() ? (*unitIndex)[i + 1] : from + 1)
                                     : int(i) + 1;
            for (int k = from; k < to; ++k) adv += dx[k];
        } else {
            adv = font.Advance(run.chars[i]) + st.charExtra;
            // Justification goes only to spaces, and only without dx. Example: breakExtra 10 over
            // 3 breaks gives each space 3. The remainder 1 builds the error to 1, 2, 3, so the
            // third space gets one more, 10 in all. A negative breakExtra steps by -1 the same
            // way.
            if (run.chars[i] == U' ' && st.breakCount > 0) {
                const int rem = st.breakExtra % st.breakCount;
                adv += st.breakExtra / st.breakCount;
                breakError += std::abs(rem);
                if (breakError >= st.breakCount) {
                    breakError -= st.breakCount;
                    adv += rem < 0 ? -1 : 1;
                }
            }
        }
        run.advances.push_back(adv);
        run.width += adv;
    }
    return run;
}

void DrawGlyphs(TCanvas& canvas, FontInstance& font, const Run& run, double ox, double oy,
    const ClipList& clip, const Surface& surface)
{
    const TDCState& st = canvas.State();
    // Glyphs are fetched as 1-bit shapes when the surface is 1-bit or the font is not antialiased.
    const bool mono = surface.bpp == 1 || !font.Antialiased();
    const COLORREF color = st.textColor & 0x00FFFFFF;
    const uint32_t dev = ColorToDevice(surface, color);
    const double cs = std::cos(font.Escapement()), sn = std::sin(font.Escapement());
    double pen = 0;
    for (size_t i = 0; i < run.chars.size(); ++i) {
        const char32_t ch = run.chars[i];
        // The pen moves along the escapement angle; y is subtracted because device y grows
        // downward.
        const double gx = ox + pen * cs, gy = oy - pen * sn;
        pen += run.advances[i];
        // Spaces and control characters still advance the pen but paint nothing.
        if (ch == U' ' || ch < 0x20) continue;
        const Glyph& g = font.GetGlyph(ch, mono);
        if (g.coverage.empty()) continue;
        if (std::abs(gx) > 1e8 || std::abs(gy) > 1e8) continue;  // far outside any surface
        // The glyph box is placed by its left bearing and by its top above the baseline origin.
        const int bx = int(std::lround(gx)) + g.left, by = int(std::lround(gy)) - g.top;
        const TRect gr = Bounds(bx, by, g.width, g.rows);
        // Clip rectangles are disjoint, so each glyph pixel is blended at most once.
        for (const TRect& c : clip) {
            TRect r;
            if (!IntersectRect(r, gr, c)) continue;
            for (int y = r.Top; y < r.Bottom; ++y) {
                uint8_t* row = surface.Row(y);
                const uint8_t* cov = g.coverage.data() + size_t(y - by) * g.width;
                // The depth is checked per row so that the 24- and 32-bit loops use the inline
                // blend.
                if (surface.bpp == 32)
                    for (int x = r.Left; x < r.Right; ++x)
                        BlendPixelRgb<32>(row, x, color, dev, cov[x - bx]);
                else if (surface.bpp == 24)
                    for (int x = r.Left; x < r.Right; ++x)
                        BlendPixelRgb<24>(row, x, color, dev, cov[x - bx]);
                else
                    for (int x = r.Left; x < r.Right; ++x)
                        BlendPixel(surface, row, x, color, dev, cov[x - bx]);
            }
        }
    }
}

// Fills a rotated box (along the baseline from 0 to len, across from -up to down) in the
// background or text colour.
void FillBox(const PaintContext& pc, double ox, double oy, double cs, double sn, double len,
    double up, double down, uint32_t dev, const ClipList& clip)
{
    Ink ink;
    ink.value = dev;
    // With no rotation, the box is filled as a rectangle with its edges rounded to whole pixels.
    if (std::abs(sn) < 1e-9 && cs > 0) {
        const TRect r{int(std::lround(ox)), int(std::lround(oy - up)), int(std::lround(ox + len)),
            int(std::lround(oy + down))};
        FillRectClipped(pc.surface, clip, r, ink, 0xF0);
        return;
    }
    // at(a, d) maps a point a along the baseline and d below it into device space.
    auto at = [&](double a, double d) {
        return PointF{ox + a * cs + d * sn, oy - a * sn + d * cs};
    };
    std::vector<std::vector<PointF>> poly{{at(0, -up), at(len, -up), at(len, down), at(0, down)}};
    // Rop 0xF0 copies the ink value, and rows are limited to the surface.
    FillPolygons(
        poly, false,
        [&](int y, int x0, int x1) { FillSpanClipped(pc.surface, clip, y, x0, x1, ink, 0xF0); }, 0,
        pc.surface.height);
}

bool TextOutImpl(TCanvas& canvas, int x, int y, uint32_t options, const TRect* rect,
    std::u32string chars, const int* dx, const std::vector<int>* unitIndex)
{
    std::shared_ptr<FontInstance> font = FontOf(canvas);
    const TDCState& st = canvas.State();
    const TTextMetric& tm = font->Metrics();
    // The justification error is read from the canvas and written back, so the spaces of
    // consecutive calls share it.
    int breakError = st.breakError;
    Run run = Layout(canvas, *font, std::move(chars), dx, unitIndex, breakError);
    canvas.SetBreakError(breakError);
    const uint32_t align = st.textAlign;
    const bool updateCP = (align & TA_UPDATECP) != 0;
    // With TA_UPDATECP, the current pen position replaces (x, y).
    TPoint ref = updateCP ? st.penPos : TPoint{x, y};
    const TPoint dref = canvas.LogicalToDevice(ref);
    double along = 0;
    // Bits 1 and 2 select the horizontal alignment: TA_LEFT is 0, TA_RIGHT 2 and TA_CENTER 6.
    switch (align & 6) {
    case TA_RIGHT:
        along = -run.width;
        break;
    case TA_CENTER:
        // Integer halving truncates toward zero, so a 25-wide run starts 12 to the left.
        along = -run.width / 2;
        break;
    default:
        break;
    }
    double across = tm.tmAscent;  // baseline below the reference point
    // TA_BASELINE is tested before TA_BOTTOM because its value contains the bottom bit. With
    // ascent 12, TA_TOP puts the baseline 12 pixels below the reference point.
    if ((align & TA_BASELINE) == TA_BASELINE)
        across = 0;
    else if (align & TA_BOTTOM)
        across = -tm.tmDescent;
    const double cs = std::cos(font->Escapement()), sn = std::sin(font->Escapement());
    // (ox, oy) is the start of the baseline in device space, with the offsets turned by the
    // escapement.
    const double ox = dref.X + along * cs + across * sn, oy = dref.Y - along * sn + across * cs;

    // The pen moves only for left and right alignment, and centred text leaves it in place. This
    // also happens while a path is open.
    if (updateCP) {
        if ((align & 6) == TA_RIGHT)
            canvas.SetPenPos({ref.X - run.width, ref.Y});
        else if ((align & 6) == TA_LEFT)
            canvas.SetPenPos({ref.X + run.width, ref.Y});
    }

    // While a path is open, the glyph outlines become closed figures and nothing is painted.
    if (PathOpen(canvas)) {
        std::vector<std::vector<PointF>> contours;
        double pen = 0;
        for (size_t i = 0; i < run.chars.size(); ++i) {
            font->AddOutline(run.chars[i], ox + pen * cs, oy - pen * sn, contours);
            pen += run.advances[i];
        }
        for (auto& c : contours) AddPathFigure(canvas, std::move(c), true);
        return true;
    }

    PaintContext pc(canvas);
    // A canvas with nothing to paint still reports success.
    if (!pc.Valid()) return true;
    ClipList clip = pc.clip;
    TRect drect;
    if (rect) {
        const TPoint a = canvas.LogicalToDevice(rect->TopLeft());
        // Only the top-left corner is mapped; the width and height are kept as given.
        drect = Bounds(a.X, a.Y, rect->Width(), rect->Height());
    }
    // ETO_OPAQUE fills the rectangle with the background colour whatever the background mode. This
    // happens before the clip is narrowed.
    if (rect && (options & ETO_OPAQUE)) {
        Ink bk;
        bk.value = ColorToDevice(pc.surface, st.bkColor & 0x00FFFFFF);
        FillRectClipped(pc.surface, clip, drect, bk, 0xF0);
    }
    // ETO_CLIPPED narrows each clip rectangle to the text rectangle for the glyphs and bars that
    // follow.
    if (rect && (options & ETO_CLIPPED)) {
        ClipList c2;
        for (const TRect& c : clip) {
            TRect i;
            if (IntersectRect(i, c, drect)) c2.push_back(i);
        }
        clip = std::move(c2);
    }
    // An opaque background mode fills from the ascent above the baseline to the descent below it.
    // This is skipped when ETO_OPAQUE has already filled the rectangle.
    if (st.bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE)) && run.width > 0)
        FillBox(pc, ox, oy, cs, sn, run.width, tm.tmAscent, tm.tmDescent,
            ColorToDevice(pc.surface, st.bkColor & 0x00FFFFFF), clip);
    // Glyphs go over the background and under the underline and strikeout bars.
    DrawGlyphs(canvas, *font, run, ox, oy, clip, pc.surface);
    const uint32_t fg = ColorToDevice(pc.surface, st.textColor & 0x00FFFFFF);
    // The underline band starts UnderlinePosition below the baseline and is UnderlineThickness
    // deep. The strikeout band starts StrikeoutPosition above the baseline and runs down by its
    // thickness.
    if (st.font.lfUnderline && run.width > 0)
        FillBox(pc, ox, oy, cs, sn, run.width, -font->UnderlinePosition(),
            font->UnderlinePosition() + font->UnderlineThickness(), fg, clip);
    if (st.font.lfStrikeOut && run.width > 0)
        FillBox(pc, ox, oy, cs, sn, run.width, font->StrikeoutPosition(),
            -font->StrikeoutPosition() + font->StrikeoutThickness(), fg, clip);
    return true;
}

}  // namespace

bool TCanvas::ExtTextOut(
    int x, int y, uint32_t options, const TRect* rect, std::string_view text, const int* dx)
{
    // A dx array, if given, has one entry per code point of the decoded text.
    return TextOutImpl(*this, x, y, options, rect, DecodeUtf8(text), dx, nullptr);
}

bool TCanvas::ExtTextOutW(
    int x, int y, uint32_t options, const TRect* rect, std::u16string_view text, const int* dx)
{
    // index maps code points to UTF-16 units, so dx entries are taken per unit.
    std::vector<int> index;
    std::u32string chars = DecodeUtf16(text, &index);
    return TextOutImpl(*this, x, y, options, rect, std::move(chars), dx, &index);
}

void TCanvas::TextOut(int x, int y, std::string_view text) { ExtTextOut(x, y, 0, nullptr, text); }

void TCanvas::TextRect(const TRect& r, int x, int y, std::string_view text)
{
    // TextRect always clips to r and fills r when the background mode is opaque.
    uint32_t options = ETO_CLIPPED;
    if (st_.bkMode == OPAQUE) options |= ETO_OPAQUE;
    ExtTextOut(x, y, options, &r, text);
}

TSize TCanvas::GetTextExtentPoint32W(std::u16string_view text)
{
    std::shared_ptr<FontInstance> font = FontOf(*this);
    int breakError = st_.breakError;  // measuring leaves the error term alone
    // The extent includes character extra and justification, as drawing would.
    const Run run = Layout(*this, *font, DecodeUtf16(text), nullptr, nullptr, breakError);
    // The height is the font's tmHeight whatever the text.
    return {run.width, font->Metrics().tmHeight};
}

TSize TCanvas::GetTextExtentPoint32(std::string_view text)
{
    return GetTextExtentPoint32W(Utf8ToUtf16(text));
}

TSize TCanvas::GetTextExtentExPointW(
    std::u16string_view text, int maxExtent, int* fit, std::vector<int>* widths)
{
    std::shared_ptr<FontInstance> font = FontOf(*this);
    std::vector<int> index;
    int breakError = st_.breakError;
    const Run run = Layout(*this, *font, DecodeUtf16(text, &index), nullptr, nullptr, breakError);
    int sum = 0, fitted = 0;
    if (widths) widths->clear();
    for (size_t i = 0; i < run.chars.size(); ++i) {
        sum += run.advances[i];
        // fit becomes the count of leading code points up to the last one whose running total is
        // within maxExtent.
        if (sum <= maxExtent) fitted = int(i) + 1;
        if (widths) {
            // One entry per UTF-16 unit, as the wide call reports.
            const size_t units =
                (i + 1 < index.size() ? size_t(index[i + 1]) : text.size()) - size_t(index[i]);
            // A surrogate pair repeats the running total for both of its units.
            for (size_t k = 0; k < units; ++k) widths->push_back(sum);
        }
    }
    if (fit) *fit = fitted;
    return {run.width, font->Metrics().tmHeight};
}

TTextMetric TCanvas::GetTextMetrics() { return FontOf(*this)->Metrics(); }

bool TCanvas::GetCharWidth32(uint32_t first, uint32_t last, int* widths)
{
    // The range is inclusive, so widths needs last - first + 1 entries; these advances carry no
    // character extra.
    if (!widths || last < first) return false;
    std::shared_ptr<FontInstance> font = FontOf(*this);
    for (uint32_t c = first; c <= last; ++c) widths[c - first] = font->Advance(char32_t(c));
    return true;
}

int TCanvas::TextWidth(std::string_view text) { return GetTextExtentPoint32(text).cx; }
// Any text gives the font height.
int TCanvas::TextHeight(std::string_view text) { return GetTextExtentPoint32(text).cy; }
TSize TCanvas::TextExtent(std::string_view text) { return GetTextExtentPoint32(text); }

// ---- DrawText ----

namespace {

struct DtLine {
    std::u32string chars;
    int prefixAt = -1;  // index of the underlined character
    int width = 0;
};

// Returns the width of s[from, to) drawn from startX. A tab jumps to the next multiple of
// tabWidth, counted from the line start, so with tabWidth 64 a tab at x 70 goes to 128.
int MeasureChars(FontInstance& font, const std::u32string& s, size_t from, size_t to, int extra,
    int tabWidth, int startX)
{
    int x = startX;
    for (size_t i = from; i < to; ++i) {
        if (s[i] == U'\t' && tabWidth > 0)
            x = (x / tabWidth + 1) * tabWidth;
        else
            x += font.Advance(s[i]) + extra;
    }
    return x - startX;
}

// What every step of one DrawText call measures with.
struct DtLayout {
    // The reference stays valid for one DrawTextExW call, which holds the shared font instance.
    FontInstance& font;
    uint32_t format;
    int extra;      // character extra of the canvas
    int tabWidth;   // 0: tabs are not expanded
    int areaWidth;  // between the margins
};

// The text without its prefix characters ("&x" underlines x, "&&" is one "&"), and the
// indexes (into the result) of the characters to underline, in order.
struct DtChars {
    std::u32string chars;
    std::vector<int> prefixMarks;
};

DtChars StripPrefixes(std::u16string_view text, uint32_t format)
{
    DtChars out;
    const std::u32string raw = DecodeUtf16(text);
    for (size_t i = 0; i < raw.size(); ++i) {
        if (!(format & DT_NOPREFIX) && raw[i] == U'&') {
            if (i + 1 < raw.size() && raw[i + 1] == U'&') {
                out.chars.push_back(U'&');
                ++i;
                continue;
            }
            // A lone & at the end is dropped with no mark. Example: "&&A&b" becomes "&Ab" with a
            // mark at 2.
            if (i + 1 < raw.size()) out.prefixMarks.push_back(int(out.chars.size()));
            continue;
        }
        out.chars.push_back(raw[i]);
    }
    return out;
}

// A single line drops its line breaks; the marks move with the characters.
void DropLineBreaks(DtChars& t)
{
    std::u32string cleaned;
    std::vector<int> marks;
    size_t m = 0;
    for (size_t i = 0; i < t.chars.size(); ++i) {
        while (m < t.prefixMarks.size() && t.prefixMarks[m] < int(i)) ++m;
        if (m < t.prefixMarks.size() && t.prefixMarks[m] == int(i))
            marks.push_back(int(cleaned.size()));
        if (t.chars[i] != U'\r' && t.chars[i] != U'\n') cleaned.push_back(t.chars[i]);
    }
    t.chars = cleaned;
    t.prefixMarks = marks;
}

// Where the next line of a paragraph ends when it starts at `s` (DT_WORDBREAK); nothing
// when the rest fits or is one word that cannot be broken.
std::optional<size_t> NextBreak(
    const DtLayout& lay, const std::u32string& chars, size_t s, size_t paraEnd)
{
    // One scan per line, stopping where it overflows, keeps long texts linear.
    size_t fitEnd = s, lastBreak = std::u32string::npos;
    bool overflow = false;
    int w = 0;
    for (size_t k = s; k < paraEnd; ++k) {
        // A tab's advance reaches the next stop measured from the line start s.
        const int adv = (chars[k] == U'\t' && lay.tabWidth > 0)
            ? (w / lay.tabWidth + 1) * lay.tabWidth - w
            : lay.font.Advance(chars[k]) + lay.extra;
        if (chars[k] == U' ' || chars[k] == U'\t') lastBreak = k;
        // Spaces never overflow, so trailing spaces may run past the area.
        if (w + adv > lay.areaWidth && chars[k] != U' ') {
            overflow = true;
            break;
        }
        w += adv;
        fitEnd = k + 1;
    }
    if (!overflow) return std::nullopt;  // the rest fits (trailing spaces may hang over)
    // The break falls at the last space or tab after s, and the line ends before it.
    if (lastBreak != std::u32string::npos && lastBreak >= s && lastBreak < fitEnd + 1 &&
        lastBreak > s)
        return lastBreak;
    // DT_EDITCONTROL cuts inside the word where it stops fitting. The cut is at least one
    // character on, so each line makes progress.
    if (lay.format & DT_EDITCONTROL) return std::max(fitEnd, s + 1);
    // A word longer than the line stays whole, up to the next space.
    size_t cut = s;
    while (cut < paraEnd && chars[cut] != U' ') ++cut;
    // Without another space, the rest stays one line.
    if (cut >= paraEnd) return std::nullopt;
    return cut;
}

// The lines to draw: one for a single line, else one per paragraph, broken at words
// when DT_WORDBREAK asks for it.
std::vector<DtLine> BreakLines(const DtLayout& lay, const DtChars& t)
{
    std::vector<DtLine> lines;
    const std::u32string& chars = t.chars;
    auto pushLine = [&](size_t from, size_t to) {
        DtLine l;
        l.chars = chars.substr(from, to - from);
        // Marks are in order; the last one on the line is underlined.
        auto it = std::lower_bound(t.prefixMarks.begin(), t.prefixMarks.end(), int(to));
        if (it != t.prefixMarks.begin() && *(it - 1) >= int(from))
            l.prefixAt = *(it - 1) - int(from);
        // Widths are measured from the line start, with tab stops counted from x 0.
        l.width = MeasureChars(lay.font, l.chars, 0, l.chars.size(), lay.extra, lay.tabWidth, 0);
        lines.push_back(std::move(l));
    };
    if (lay.format & DT_SINGLELINE) {
        // A single line holds all the text; the caller has already dropped its line breaks.
        pushLine(0, chars.size());
        return lines;
    }
    size_t start = 0;
    // The loop runs one past the end so that the last paragraph is flushed.
    for (size_t i = 0; i <= chars.size(); ++i) {
        const bool end = i == chars.size();
        if (!end && chars[i] != U'\r' && chars[i] != U'\n') continue;
        const size_t paraEnd = i;
        size_t s = start;
        while ((lay.format & DT_WORDBREAK) && s < paraEnd) {
            const std::optional<size_t> cut = NextBreak(lay, chars, s, paraEnd);
            if (!cut) break;
            pushLine(s, *cut);
            // Spaces after a break are skipped so that the next line starts at a word.
            s = *cut;
            while (s < paraEnd && chars[s] == U' ') ++s;
        }
        // An empty paragraph still pushes an empty line, so blank lines take up height.
        pushLine(s, paraEnd);
        if (end) break;
        // CR LF counts as one break.
        if (chars[i] == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n') ++i;
        start = i + 1;
    }
    return lines;
}

// DT_END_ELLIPSIS: a line that does not fit keeps the longest start that leaves room
// for "...".
void AddEllipses(const DtLayout& lay, std::vector<DtLine>& lines)
{
    const std::u32string dots = U"...";
    // The dots are measured without tabs.
    const int dotsW = MeasureChars(lay.font, dots, 0, 3, lay.extra, 0, 0);
    for (DtLine& l : lines) {
        if (l.width <= lay.areaWidth) continue;
        size_t keep = 0;
        int w = 0;
        // Characters are kept while their width plus the dots still fits; if none do, the line
        // becomes "..." alone.
        for (size_t k = 0; k < l.chars.size(); ++k) {
            const int next =
                w + MeasureChars(lay.font, l.chars, k, k + 1, lay.extra, lay.tabWidth, w);
            if (next + dotsW > lay.areaWidth) break;
            w = next;
            keep = k + 1;
        }
        std::u32string s = l.chars.substr(0, keep);
        l.chars = s + dots;
        // An underline mark in the dropped part is removed.
        if (l.prefixAt >= int(s.size())) l.prefixAt = -1;
        l.width = MeasureChars(lay.font, l.chars, 0, l.chars.size(), lay.extra, lay.tabWidth, 0);
    }
}

std::u16string EncodeUtf16(const std::u32string& s, size_t from, size_t to)
{
    std::u16string out;
    for (size_t q = from; q < to; ++q) {
        const char32_t c = s[q];
        // Code points above 0xFFFF are split back into a surrogate pair, so 0x1F600 becomes
        // 0xD83D, 0xDE00.
        if (c >= 0x10000) {
            out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
    }
    return out;
}

// Draws one line at (x, y): tabs split it into pieces placed at the stops; the prefix
// character is underlined.
void DrawLine(
    TCanvas& canvas, const DtLayout& lay, const TTextMetric& tm, const DtLine& l, int x, int y)
{
    // DT_PREFIXONLY skips the text and draws only the underline.
    if (!(lay.format & DT_PREFIXONLY)) {
        size_t from = 0;
        int px = 0;
        // Tabs split the line into pieces, and the loop runs one past the end to draw the last
        // piece.
        for (size_t k = 0; k <= l.chars.size(); ++k) {
            if (k < l.chars.size() && !(l.chars[k] == U'\t' && lay.tabWidth > 0)) continue;
            if (k > from) {
                canvas.ExtTextOutW(x + px, y, 0, nullptr, EncodeUtf16(l.chars, from, k));
                // A piece holds no tabs, so no tab stops enter its width.
                px += MeasureChars(lay.font, l.chars, from, k, lay.extra, 0, 0);
            }
            // A tab moves px on to the next multiple of tabWidth.
            if (k < l.chars.size()) px = (px / lay.tabWidth + 1) * lay.tabWidth;
            from = k + 1;
        }
    }
    if (l.prefixAt >= 0 && !(lay.format & DT_HIDEPREFIX)) {
        // The underline starts where the prefix character is drawn, tab stops included, and spans
        // its advance without character extra.
        const int ux =
            x + MeasureChars(lay.font, l.chars, 0, size_t(l.prefixAt), lay.extra, lay.tabWidth, 0);
        const int uw = lay.font.Advance(l.chars[size_t(l.prefixAt)]);
        // Lines are drawn with TA_TOP, so y + tmAscent is the baseline.
        const int uy = y + tm.tmAscent + lay.font.UnderlinePosition();
        const HBRUSH b = CreateSolidBrush(canvas.GetTextColor());
        canvas.FillRect(Rect(ux, uy, ux + uw, uy + lay.font.UnderlineThickness()), b);
    }
}

}  // namespace

int TCanvas::DrawTextExW(
    std::u16string_view text, TRect& r, uint32_t format, TDrawTextParams* params)
{
    std::shared_ptr<FontInstance> font = FontOf(*this);
    const TTextMetric tm = font->Metrics();
    const int leftMargin = params ? params->iLeftMargin : 0;
    const int rightMargin = params ? params->iRightMargin : 0;
    // Tabs default to 8 average character widths and are expanded only with DT_EXPANDTABS.
    const int tabChars = params && params->iTabLength > 0 ? params->iTabLength : 8;
    const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    const int areaLeft = r.Left + leftMargin;
    const DtLayout lay{*font, format, st_.charExtra,
        (format & DT_EXPANDTABS) ? tabChars * tm.tmAveCharWidth : 0,
        std::max(0, r.Right - rightMargin - areaLeft)};

    DtChars chars = StripPrefixes(text, format);
    // The whole text is reported, counted in UTF-16 units.
    if (params) params->uiLengthDrawn = unsigned(text.size());
    const bool single = (format & DT_SINGLELINE) != 0;
    if (single) DropLineBreaks(chars);
    std::vector<DtLine> lines = BreakLines(lay, chars);
    if (format & DT_END_ELLIPSIS) AddEllipses(lay, lines);

    int maxWidth = 0;
    for (const DtLine& l : lines) maxWidth = std::max(maxWidth, l.width);
    const int textHeight = int(lines.size()) * lineHeight;
    // DT_CALCRECT only resizes r to the text plus margins and returns the height; nothing is
    // drawn.
    if (format & DT_CALCRECT) {
        r.Right = r.Left + leftMargin + maxWidth + rightMargin;
        r.Bottom = r.Top + textHeight;
        return textHeight;
    }

    int y = r.Top;
    if (single && (format & DT_VCENTER))
        y = r.Top + (r.Height() - lineHeight) / 2;
    else if (single && (format & DT_BOTTOM))
        y = r.Bottom - lineHeight;

    // SaveDC and RestoreDC(-1) bracket the clip and alignment changes, so the caller's state comes
    // back afterwards.
    SaveDC();
    if (!(format & DT_NOCLIP)) IntersectClipRect(r.Left, r.Top, r.Right, r.Bottom);
    // DrawLine places each line by its top-left corner.
    SetTextAlign(TA_LEFT | TA_TOP);
    SetTextCharacterExtra(lay.extra);
    int lineY = y;
    for (const DtLine& l : lines) {
        int x = areaLeft;
        // Each line is centred or right-aligned by its own width.
        if (format & DT_CENTER)
            x = areaLeft + (lay.areaWidth - l.width) / 2;
        else if (format & DT_RIGHT)
            x = areaLeft + lay.areaWidth - l.width;
        DrawLine(*this, lay, tm, l, x, lineY);
        lineY += lineHeight;
    }
    RestoreDC(-1);
    // A centred or bottom single line returns the distance from r's top to the line's bottom: 12 +
    // 16 = 28 in the example above.
    if (single && (format & (DT_VCENTER | DT_BOTTOM))) return y - r.Top + lineHeight;
    return textHeight;
}

// UTF-8 text is converted to UTF-16 and handled by the wide path.
int TCanvas::DrawTextEx(std::string_view text, TRect& r, uint32_t format, TDrawTextParams* params)
{
    return DrawTextExW(Utf8ToUtf16(text), r, format, params);
}

int TCanvas::DrawTextW(std::u16string_view text, TRect& r, uint32_t format)
{
    return DrawTextExW(text, r, format, nullptr);
}

int TCanvas::DrawText(std::string_view text, TRect& r, uint32_t format)
{
    return DrawTextExW(Utf8ToUtf16(text), r, format, nullptr);
}
