// Painting and coordinates: each display line is drawn into a bitmap one line high and
// copied to the window in one transfer. Pen positions come from the layout's measurer,
// so what is drawn, the caret and hit testing always agree.
#include <algorithm>
#include <vector>

#include "memo/SpanMemo.h"
#include "memo/TextDrawing.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Timer.h"

// Draws the memo one display line at a time and converts between text offsets and pixels, with
// both sides taking pen positions from BoundaryXs so drawing, caret and hit testing share one
// measurement. LineBoundaries formats a paragraph on demand and feeds ColumnToX, XToColumn,
// OffsetToPoint and PaintLine. Paint picks the lines in the clip rectangle, has PaintLine render
// each into the shared view_.lineBitmap, copies it out, and fills what is left with the tiled
// picture or the control colour. Right-to-left display mirrors every x through the client width.
// ChunkLimit divides 16384 by the widest character, giving at least 1: a width of 8 gives 2048,
// and zero or less counts as 1.
int32_t ChunkLimit(int32_t maxCharWidth) { return std::max(1, 16384 / std::max(1, maxCharWidth)); }

namespace {

// x of every boundary of a display line, from its start (index 0) to its stop, as the
// layout measures: codes take no width, tabs go to the next stop, justified spaces widen.
std::vector<int32_t> BoundaryXs(const TParagraph& P, const TLineRecord& r, TTextMeasurer& m,
    int32_t tab, bool staticFormat, int32_t spread, uint8_t fontStyle)
{
    std::vector<int32_t> xs;
    // One entry per boundary: a line of 5 characters yields 6 x values, index 0 before the first
    // character and index 5 after the last.
    xs.reserve(static_cast<size_t>(r.stop - r.start + 1));
    // Style state is replayed from the line's starting style and run index, so a line is measured
    // without walking its paragraph from the start.
    TStyleByte code = static_cast<TStyleByte>(r.startStyle);
    int32_t idx = r.runIndex, x = 0;
    const int32_t runs = static_cast<int32_t>(P.runs.size());
    int32_t perSpace = 0, rest = 0, acc = 0;
    // The spread is shared out like a line-drawing error term: each space gets perSpace, and acc
    // adds one more pixel whenever it passes spaceCount. With spread 10 over 4 spaces (perSpace 2,
    // rest 2, acc starting at 1) the spaces get 2, 3, 2, 3, using all 10 pixels.
    if (spread > 0 && r.spaceCount > 0) {
        perSpace = spread / r.spaceCount;
        rest = spread % r.spaceCount;
        acc = rest / 2;
    }
    xs.push_back(0);
    // Also stops at the text's end; the loop below pads the remaining boundaries with the last x,
    // so callers can index every column up to stop - start.
    for (int32_t k = r.start; k < r.stop && k < P.Length(); ++k) {
        const char16_t c = P.text[k];
        while (idx < runs && P.runs[idx].position <= k) ++idx;
        const TStyleByte style = MeasureStyle(code, P.FormatBefore(idx), fontStyle);
        // Under staticFormat a style code only changes code and adds no width; otherwise it is
        // measured like any character. A tab always moves to the next multiple of tab: with tab
        // 32, x 40 becomes 64 and x 64 becomes 96.
        if (IsStyleCode(c) && staticFormat)
            ApplyCode(code, c);
        else if (c == kTab)
            x = (x / tab + 1) * tab;
        else if (c == kSpace) {
            x += m.SpaceWidth(style);
            // Spaces before justifyStart keep their measured width only.
            if (spread > 0 && k >= r.justifyStart) {
                x += perSpace;
                acc += rest;
                if (acc >= r.spaceCount) {
                    acc -= r.spaceCount;
                    ++x;
                }
            }
        } else
            x += m.TextWidth(std::u16string_view(&P.text[k], 1), style);
        xs.push_back(x);
    }
    while (static_cast<int32_t>(xs.size()) < r.stop - r.start + 1) xs.push_back(x);
    return xs;
}

}  // namespace

void TSpanMemoU::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    // Bars that hide when not needed appear once the text needs them (UpdateVScrollBar).
    const bool autoBars = HasOption(pmoAutoScrollBars);
    if (HasVerticalBar() && !autoBars) params.Style |= WS_VSCROLL;
    if (HasHorizontalBar() && !autoBars) params.Style |= WS_HSCROLL;
    // A single border is drawn as a sunken client edge instead of the plain WS_BORDER frame.
    if (borderStyle_ == bsSingle) {
        params.Style &= ~WS_BORDER;
        params.ExStyle |= WS_EX_CLIENTEDGE;
    }
}

// Returns the window x where the line's text starts, after horizontal scrolling. A spread
// justified line starts at the left margin; otherwise alignment places its measured width. With
// client 200, margins 10 and 10, width 80 and hPos 0, right alignment gives 110 and centring gives
// (10 + 190 - 80) / 2 = 60.
int32_t TSpanMemoU::TextAreaLeft(const TLineRecord& r, int32_t lineInPara, int32_t para)
{
    (void)lineInPara;
    (void)para;
    const int32_t left = leftMargin_ - view_.hPos;
    const int32_t right = ClientWidth() - rightMargin_ - view_.hPos;
    if (justified_ && r.justifyStart < r.stop) return left;
    if (alignment_ == taRightJustify) return right - r.width;
    if (alignment_ == taCenter) return (left + right - r.width) / 2;
    return left;
}

namespace {
// Pixels to share among a justified line's spaces: the text area's width minus the line's width,
// never negative. Client 200, margins 10 and 10 and width 150 give 30; lines not spread or without
// spaces get 0.
int32_t JustifySpread(
    bool justified, const TLineRecord& r, int32_t clientWidth, int32_t lm, int32_t rm)
{
    if (!justified || r.justifyStart >= r.stop || r.spaceCount == 0) return 0;
    return std::max(clientWidth - lm - rm - r.width, 0);
}
}  // namespace

// Returns the boundary x list of one display line and, through left, the window x where it starts.
// lineInPara is clamped in place, so callers can index the paragraph's lines with it afterwards.
// An unknown paragraph or a missing measurer yields the single boundary 0 at the left margin.
std::vector<int32_t> TSpanMemoU::LineBoundaries(int32_t para, int32_t& lineInPara, int32_t& left)
{
    if (para < 0 || para >= ParagraphCount() || !measurer_) {
        left = leftMargin_ - view_.hPos;
        return {0};
    }
    TParagraph* P = paras_.Get(para);
    // Line records exist only after formatting, so the paragraph is formatted on demand.
    if (!P->formatted) FormatRange(para, para, true);
    lineInPara = std::clamp(lineInPara, 0, P->LineCount() - 1);
    const TLineRecord& r = P->lines[lineInPara];
    left = TextAreaLeft(r, lineInPara, para);
    return BoundaryXs(*P, r, *measurer_, TabWidth(), staticFormat_,
        JustifySpread(justified_, r, ClientWidth(), leftMargin_, rightMargin_),
        static_cast<uint8_t>(Font().Style()));
}

// A column beyond either end is pinned to the first or last boundary, so any offset on the line
// gives an x; the result is mirrored for right-to-left.
int32_t TSpanMemoU::ColumnToX(int32_t para, int32_t column, int32_t lineInPara)
{
    int32_t left = 0;
    const auto xs = LineBoundaries(para, lineInPara, left);
    column = std::clamp(column, 0, static_cast<int32_t>(xs.size()) - 1);
    return MirroredX(left + xs[column]);
}

// Mirroring is its own inverse: with client width 300, 40 maps to 260 and back to 40, which lets
// XToColumn apply it to mouse x.
int32_t TSpanMemoU::MirroredX(int32_t x) const { return RightToLeft() ? ClientWidth() - x : x; }

int32_t TSpanMemoU::XToColumn(int32_t para, bool tabFlag, int32_t x, int32_t lineInPara)
{
    int32_t left = 0;
    const auto xs = LineBoundaries(para, lineInPara, left);
    if (para < 0 || para >= ParagraphCount()) return 0;
    const TParagraph* P = paras_.Get(para);
    const TLineRecord& r = P->lines[lineInPara];
    // rel is the mouse x in the line's own coordinates, after undoing mirroring and the line's
    // start position.
    const int32_t rel = MirroredX(x) - left;
    // A wrapped line's last boundary is the next line's first: stop before it.
    const bool lastLine = lineInPara == P->LineCount() - 1;
    int32_t n = static_cast<int32_t>(xs.size()) - 1;
    if (!lastLine && n > 0) --n;
    // A column is taken once x reaches the midpoint of the character before it: with boundaries 0,
    // 8, 16, x 3 gives column 0 and x 4 gives column 1.
    int32_t col = 0;
    while (col < n && rel >= (xs[col] + xs[col + 1] + 1) / 2) ++col;
    // With tabFlag, a point in the right half of a tab, short of its end, puts the column before
    // the tab instead of after it.
    if (tabFlag && col > 0 && rel < xs[col] && P->text[r.start + col - 1] == kTab) --col;
    return col;
}

// Returns the document-wide display line of an offset, formatting its paragraph first.
int32_t TSpanMemoU::LineOfOffset(int32_t offset)
{
    offset = NormalizeOffset(offset);
    const int32_t p = ParagraphOfOffset(offset);
    TParagraph* P = paras_.Get(p);
    if (!P->formatted) FormatRange(p, p, true);
    const int32_t in = offset - ParagraphOffset(p);
    int32_t line = 0;
    while (line + 1 < P->LineCount() && P->lines[line].stop <= in) ++line;
    return ParagraphFirstLine(p) + line;
}

// x comes from the column within the display line and y from the line's distance to topLine_, so a
// line above the view gives a negative y.
TPoint TSpanMemoU::OffsetToPoint(int32_t offset)
{
    offset = NormalizeOffset(offset);
    const int32_t p = ParagraphOfOffset(offset);
    const int32_t line = LineOfOffset(offset);
    const int32_t k = line - ParagraphFirstLine(p);
    const TLineRecord& r = paras_.Get(p)->lines[k];
    const int32_t in = offset - ParagraphOffset(p);
    return {ColumnToX(p, in - r.start, k), LineToY(line - topLine_)};
}

// A point above the first line gives 0 and one below the last line gives the text length.
// FormatUpToLine runs first so the line lookup sees a laid-out line; pmoKeepColumnPos becomes
// XToColumn's tab rule.
int32_t TSpanMemoU::OffsetAtPoint(int32_t x, int32_t y)
{
    const int32_t line = topLine_ + YToLine(y);
    if (line < 0) return 0;
    FormatUpToLine(line);
    if (line >= LineCount()) return TextLength();
    const int32_t p = ParagraphOfLine(line);
    const int32_t k = line - ParagraphFirstLine(p);
    const TLineRecord& r = paras_.Get(p)->lines[k];
    const int32_t col = XToColumn(p, HasOption(pmoKeepColumnPos), x, k);
    return ParagraphOffset(p) + r.start + col;
}

// Marks lines a through b, in either order, for repainting without erasing, since Paint covers
// each line itself. Ranges wholly outside the view, with one line of slack below, are skipped, and
// ends beyond the view widen to the client's top or bottom edge.
void TSpanMemoU::InvalidateLines(int32_t a, int32_t b, bool erase)
{
    (void)erase;
    if (!HandleAllocated()) return;
    if (a > b) std::swap(a, b);
    const int32_t visible = VisibleLines();
    if (a > topLine_ + visible + 1 || b < topLine_) return;
    const int32_t lh = DisplayLineHeight();
    TRect r{0, a <= topLine_ ? 0 : LineToY(a - topLine_), ClientWidth(),
        b > topLine_ + visible + 1 ? ClientHeight() : LineToY(b + 1 - topLine_)};
    (void)lh;
    ::InvalidateRect(Handle(), &r, false);
}

// Repaints the display lines spanning two offsets given in either order.
void TSpanMemoU::InvalidateOffsets(int32_t a, int32_t b)
{
    if (!HandleAllocated()) return;
    InvalidateLines(LineOfOffset(std::min(a, b)), LineOfOffset(std::max(a, b)), false);
}

// Relays out and repaints at once. The top line is pulled back when the new layout is shorter, and
// UpdateWindow paints before the caret is placed from the new layout.
void TSpanMemoU::RefreshAll()
{
    if (!HandleAllocated()) return;
    ResetFormatting();
    UpdateHScrollBar();  // margins, alignment and fonts change what the bar spans
    const int32_t maxTop = std::max(LineCount() - VisibleLines() + 1, 0);
    if (topLine_ > maxTop) ScrollToLine(maxTop);
    Invalidate();
    UpdateWindow(Handle());
    UpdateCaret(false);
}

void TSpanMemoU::Paint()
{
    // Nothing is drawn while formatting, inside an update, or before a measurer exists.
    if (formatting_ || updateCount_ > 0 || !measurer_) return;
    TCanvas& canvas = *Canvas();
    const TRect update = canvas.ClipRect();
    const int32_t lh = DisplayLineHeight(), width = std::max(ClientWidth(), 1);
    // The line bitmap lives until the width or the line height changes.
    if (!view_.lineBitmap || view_.lineBitmap->Width() != width ||
        view_.lineBitmap->Height() != lh) {
        // The canvas is released before its bitmap is replaced, because it was built over the old
        // bitmap's pointer.
        view_.lineCanvas.reset();
        view_.lineBitmap = std::make_unique<TBitmap>(width, lh, pf32bit);
        view_.lineCanvas = std::make_unique<TCanvas>(view_.lineBitmap.get());
    }
    TCanvas& lc = *view_.lineCanvas;
    // Only the paragraphs drawn are formatted here (below, line by line): those above the
    // view are left to the background, which keeps the top line's text where it is.
    const int32_t first = std::max(topLine_ + YToLine(update.Top), 0);
    // The clip's top and bottom rows become the first and last document lines they touch;
    // update.Bottom is exclusive, hence the - 1.
    const int32_t last = std::max(topLine_ + YToLine(update.Bottom - 1), 0);
    // bottom ends at the lower edge of the last line copied, or the clip's top if none was; the
    // area below it is filled afterwards.
    int32_t bottom = update.Top;
    for (int32_t line = first; line <= last && line < LineCount(); ++line) {
        const int32_t p = ParagraphOfLine(line);
        if (!paras_.Get(p)->formatted) FormatRange(p, p, true);
        const int32_t k = line - ParagraphFirstLine(p);
        // A line past the paragraph's line records ends the loop; the rest is filled as
        // background.
        if (k < 0 || k >= paras_.Get(p)->LineCount()) break;
        PaintLine(lc, line, p, k);
        const int32_t y = LineToY(line - topLine_);
        // The whole line-high bitmap is copied, even when the clip covers only part of it.
        canvas.BitBlt(0, y, width, lh, &lc, 0, 0, SRCCOPY);
        bottom = y + lh;
    }
    if (bottom < update.Bottom) {
        const TRect rest{update.Left, bottom, update.Right, update.Bottom};
        const TPicture& pic = backgroundBmp_;
        if (pic.Width() >= 1 && pic.Height() >= 1) {
            TCanvas& c = canvas;
            const int32_t pw = pic.Width(), ph = pic.Height();
            // Tiles are aligned to document coordinates so the picture scrolls with the text: with
            // tile height 50, vPos 120 and bottom 30, (120 + 30) % 50 is 0 and a tile row starts
            // at 30, document row 150. PaintLine aligns each line's tiles the same way.
            const int32_t y0 = bottom - static_cast<int32_t>((int64_t{view_.vPos} + bottom) % ph);
            const int32_t x0 = -(view_.hPos % pw);
            // The clip is narrowed to the uncovered strip while tiling and restored afterwards, so
            // tiles reaching past it leave the copied lines alone.
            c.SaveDC();
            c.IntersectClipRect(rest.Left, rest.Top, rest.Right, rest.Bottom);
            for (int32_t y = y0; y < rest.Bottom; y += ph)
                for (int32_t x = x0; x < rest.Right; x += pw)
                    c.BitBltBitmap(
                        x, y, pw, ph, const_cast<TPicture&>(pic).Bitmap(), 0, 0, SRCCOPY);
            c.RestoreDC(-1);
        } else {
            canvas.Brush().SetColor(Color());
            canvas.Brush().SetStyle(bsSolid);
            canvas.FillRect(rest);
        }
    }
    // End-of-text mark just below the last line.
    if (endOfTextMark_.Color() != static_cast<TColor>(-1)) {
        // A pen colour of -1 turns the mark off. The mark sits at the document bottom of the last
        // line, lowered by half the pen width so the stroke falls below the text; 64 bits keep
        // long documents from overflowing.
        const int64_t y = int64_t{LineCount()} * lh - view_.vPos + endOfTextMark_.Width() / 2;
        if (y >= update.Top && y < update.Bottom) {
            canvas.Pen().Assign(endOfTextMark_);
            canvas.MoveTo(0, static_cast<int32_t>(y));
            canvas.LineTo(update.Right, static_cast<int32_t>(y));
        }
    }
}

// Renders display line k of paragraph para into the line canvas at y 0, in window x: background,
// selection fill, text in chunks, wavy underline, then inverted selection and the paragraph mark.
// Later steps paint over earlier ones, so this order decides what shows.
void TSpanMemoU::PaintLine(TCanvas& lc, int32_t lineIndex, int32_t para, int32_t k)
{
    TParagraph* P = paras_.Get(para);
    const TLineRecord& r = P->lines[k];
    const int32_t width = ClientWidth(), lh = DisplayLineHeight();
    const bool lastOfPara = k == P->LineCount() - 1;
    const bool lastPara = para == ParagraphCount() - 1;

    // 1. background
    const TRect lineRect{0, 0, width, lh};
    const bool pictureUnder = backgroundBmp_.Width() >= 1 && backgroundBmp_.Height() >= 1;
    if (pictureUnder) {
        const int32_t pw = backgroundBmp_.Width(), ph = backgroundBmp_.Height();
        // The tile offset comes from the line's document y, lh * lineIndex, matching Paint's
        // tiling below the last line.
        const int32_t y0 = -static_cast<int32_t>((int64_t{lh} * lineIndex) % ph);
        const int32_t x0 = -(view_.hPos % pw);
        for (int32_t y = y0; y < lh; y += ph)
            for (int32_t x = x0; x < width; x += pw)
                lc.BitBltBitmap(x, y, pw, ph, backgroundBmp_.Bitmap(), 0, 0, SRCCOPY);
    } else {
        lc.Brush().SetStyle(bsSolid);
        lc.Brush().SetColor(Color());
        lc.FillRect(lineRect);
    }

    // 2. geometry
    int32_t left = 0, lineInPara = k;
    // The same boundaries as caret placement and hit testing, so selection edges and text meet
    // exactly.
    const auto xs = LineBoundaries(para, lineInPara, left);
    const int32_t n = static_cast<int32_t>(xs.size()) - 1;

    // Right to left, every horizontal extent is mirrored in the client width.
    const bool rtl = RightToLeft();
    auto span = [&](int32_t x0, int32_t x1, int32_t top, int32_t bottom) {
        return rtl ? TRect{width - x1, top, width - x0, bottom} : TRect{x0, top, x1, bottom};
    };

    // 3. selection on this line (offsets within the paragraph)
    const int32_t base = ParagraphOffset(para);
    const bool colourMode = HasOption(pmoWindowsSelColors);
    const bool showSel = selLength_ != 0 && (!hideSelection_ || Focused());
    int32_t selA = INT32_MAX, selB = INT32_MIN;  // columns selected on this line
    int32_t sx0 = 0, sx1 = 0;
    bool selOnLine = false, endParMark = false;
    if (showSel && !blockActive_) {
        // Selection ends become paragraph-relative in 64 bits and may lie far outside this
        // paragraph.
        const int64_t ss = int64_t{selStart_} - base, se = int64_t{selEnd_} - base;
        // On a paragraph's last line the end reaches the full paragraph length, so a selection
        // running past the final character still counts as on this line.
        const int64_t lineEnd = lastOfPara ? P->Length() : r.stop;
        // The line is touched when the selection ends after its start and begins no later than its
        // end, unless it begins exactly at a wrapped line's end, which belongs to the next line.
        if (se > r.start && ss <= lineEnd && !(ss == lineEnd && !lastOfPara)) {
            selA = static_cast<int32_t>(std::max<int64_t>(ss, r.start)) - r.start;
            selB = static_cast<int32_t>(std::min<int64_t>(se, r.stop)) - r.start;
            selA = std::min(selA, n);
            selB = std::min(selB, n);
            sx0 = left + xs[selA];
            const bool continues = se > lineEnd;
            // A selection continuing past the line reaches the client edge with pmoFullLineSelect,
            // otherwise the last selected boundary.
            sx1 = continues && HasOption(pmoFullLineSelect) ? width : left + xs[selB];
            selOnLine = true;
            // A paragraph break inside the selection gets a small box after the text, only between
            // paragraphs and not in full-line mode.
            endParMark = continues && lastOfPara && !lastPara && showEndParSelected_ &&
                !HasOption(pmoFullLineSelect);
        }
    } else if (showSel && blockActive_) {
        const int32_t sw = SpaceWidth();
        if (LineOfOffset(selStart_) <= lineIndex && LineOfOffset(selEnd_) >= lineIndex) {
            // A block selection spans fixed columns counted in space widths from the left margin,
            // whatever the text's own widths.
            sx0 = sw * blockLeft_ + leftMargin_ - view_.hPos;
            sx1 = sw * blockRight_ + leftMargin_ - view_.hPos;
            if (sx0 > sx1) std::swap(sx0, sx1);
            selOnLine = true;
            selA = 0;
            selB = 0;
            // Only characters wholly inside the block count: with boundaries 0, 8, 16, 24 (left
            // 0), sx0 8 and sx1 24, selA is 1 and selB 3, so columns 1 and 2 are selected.
            for (int32_t c = 0; c <= n; ++c) {
                if (left + xs[c] < sx0) selA = c + 1;
                if (left + xs[c] <= sx1) selB = c;
            }
        }
    }
    // In colour mode the selection background goes down before the text; invert mode works after
    // the text instead.
    if (selOnLine && colourMode) {
        lc.Brush().SetColor(selBackColor_);
        lc.FillRect(span(sx0, sx1, 0, lh));
    }

    // 4. text
    TFont baseFont;
    baseFont.Assign(Font());
    lc.Font().Assign(baseFont);
    const TTextMetric tm = lc.GetTextMetrics();
    // The baseline sits the descent plus one pixel above the line bottom; if that leaves less room
    // than the ascent without internal leading it drops to lh - tmInternalLeading, and never below
    // the bitmap. For lh 16, descent 4, height 16 and leading 3 it stays 11, since 11 ≥ 9.
    int32_t baseline = lh - tm.tmDescent - 1;
    if (baseline < tm.tmHeight - tm.tmInternalLeading - tm.tmDescent)
        baseline = lh - tm.tmInternalLeading;
    if (baseline > lh) baseline = lh;
    lc.SetTextAlign(TA_BASELINE);

    // The chunk that reaches the end of a wrapped line, nothing but codes after it, loses
    // its trailing spaces; the codes left out take no width.
    int32_t drawEnd = r.stop - r.start;
    // A wrapped line ending in "ab" and two spaces draws only "ab"; a paragraph's last line keeps
    // its trailing spaces.
    if (!lastOfPara)
        while (drawEnd > 0) {
            const char16_t e = P->text[r.start + drawEnd - 1];
            if (e != kSpace && !(staticFormat_ && IsStyleCode(e))) break;
            --drawEnd;
        }

    TStyleByte code = static_cast<TStyleByte>(r.startStyle);
    int32_t idx = r.runIndex;
    const int32_t runs = static_cast<int32_t>(P->runs.size());
    const TFontStyles fontStyle = Font().Style();
    // wavyFrom is the x where the open wavy-underlined stretch began, or INT32_MIN when none is
    // open.
    int32_t wavyFrom = INT32_MIN;
    int32_t c = 0;
    TStyleByte style = 0;
    // Draws the open wavy stretch to the given x, one pixel under the baseline and mirrored like
    // the rest, then closes it.
    auto flushWavy = [&](int32_t to) {
        if (wavyFrom == INT32_MIN) return;
        lc.Pen().Assign(specUnderline_);
        const TRect w = span(wavyFrom, to, 0, 0);
        DrawWavyLine(lc, w.Left, w.Right, baseline + 1);
        wavyFrom = INT32_MIN;
    };
    while (c < drawEnd) {
        const int32_t kk = r.start + c;
        const char16_t ch = P->text[kk];
        while (idx < runs && P->runs[idx].position <= kk) ++idx;
        // idx has passed every run starting at or before this character, so this is the run in
        // force here.
        const TFormatRun& run = P->FormatBefore(idx);
        // Style codes are consumed without drawing or width and are not checked for wavy style, so
        // an open stretch stays open across them.
        if (IsStyleCode(ch) && staticFormat_) {
            ApplyCode(code, ch);
            ++c;
            continue;
        }
        style = DisplayStyle(code, run, static_cast<uint8_t>(fontStyle));
        if (style & kWavyBit) {
            if (wavyFrom == INT32_MIN) wavyFrom = left + xs[c];
        } else
            flushWavy(left + xs[c]);
        // colours
        TColor fg = Font().Color(), bg = static_cast<TColor>(-1);
        if (style & 0x10) {
            fg = highlightColor_;
            bg = highlightBackgnd_;
        }
        // A key run overrides the colours unless both are 0; -1 in either leaves that colour as it
        // was.
        if (run.IsKeyRun() && !(run.background == 0 && run.foreground == 0)) {
            if (run.foreground != -1) fg = static_cast<TColor>(run.foreground);
            if (run.background != -1) bg = static_cast<TColor>(run.background);
        }
        const bool selected = selOnLine && c >= selA && c < selB;
        // Selected text in colour mode uses the selection text colour and no own background,
        // keeping the selection fill already painted.
        if (selected && colourMode) {
            fg = selTextColor_;
            bg = static_cast<TColor>(-1);
        }
        // the chunk: same run, no code, no tab, same selection state
        int32_t e = c + 1;
        // A tab is a chunk of its own; other chunks grow until a tab, a style code, the next run's
        // start or a selection edge, so each chunk draws in one font and colour.
        if (ch != kTab) {
            while (e < drawEnd) {
                const int32_t ke = r.start + e;
                const char16_t ce = P->text[ke];
                if (ce == kTab || (IsStyleCode(ce) && staticFormat_)) break;
                // runs[idx] is the first run starting after the chunk's first character, so
                // reaching its position means the format changes.
                if (idx < runs && P->runs[idx].position <= ke) break;
                if (selOnLine && (e == selA || e == selB)) break;
                ++e;
            }
        }
        const int32_t x0 = left + xs[c], x1 = left + xs[e];
        // A chunk starting right of the client area ends the line, since later chunks start
        // further right.
        if (x0 > width) break;
        // A background the line already has (no picture under it) needs no fill.
        if (bg != static_cast<TColor>(-1) && (bg != Color() || pictureUnder)) {
            lc.Brush().SetStyle(bsSolid);
            lc.Brush().SetColor(bg);
            lc.FillRect(span(x0, x1, 0, lh));
        }
        // A tab draws nothing but its background.
        if (ch != kTab) {
            const bool alt = (style & kStyleAltFont) != 0;
            lc.Font().Assign(alt ? altFont_ : baseFont);
            // The low four bits of the style become the font style; kStyleAltFont picks the
            // alternate font.
            lc.Font().SetStyle(static_cast<TFontStyles>(style & 0x0F));
            lc.SetBkMode(TRANSPARENT);
            lc.SetTextColor(ColorToRgbValue(fg));
            // In pieces of the font's chunk limit; what lies far left is only measured.
            DrawTextChunked(lc, rtl ? width - x0 : x0, baseline,
                std::u16string_view(&P->text[kk], static_cast<size_t>(e - c)), chunk_, width, rtl,
                x1 - x0);
        }
        c = e;
    }
    // Closes a wavy stretch still open at the last drawn chunk or where drawing stopped at the
    // right edge.
    flushWavy(left + xs[std::min(c, n)]);

    // 5. selection in invert mode, then the end-of-paragraph mark
    if (selOnLine && !colourMode) lc.InvertRect(span(sx0, sx1, 0, lh));
    if (endParMark) {
        // The mark is half a space plus one pixel wide and fills the middle third of the line: lh
        // 18 and a space of 6 give 4 by 6 pixels from sx1.
        const TRect mark = span(sx1, sx1 + SpaceWidth() / 2 + 1, lh / 3, 2 * (lh / 3));
        if (colourMode) {
            lc.Brush().SetColor(selBackColor_);
            lc.FillRect(mark);
        } else
            lc.InvertRect(mark);
    }
}

TMemoViewState::TMemoViewState() = default;
TMemoViewState::~TMemoViewState() = default;
