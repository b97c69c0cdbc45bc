/*
 * Pins font and text behaviour on a canvas: the font file each face name resolves to, GDI-style
 * metrics and the 96 dpi size rule, additive extents with character extra and justification,
 * Hangul fallback, alignment and the current position, opaque cells, 1-bit and palette targets,
 * DrawText measuring, wrapping, prefixes and ellipsis, path outlines and rotation. Checks compare
 * TextWidth or metric sizes, or the box of non-white pixels that InkBox finds, and they rely on a
 * new surface being white.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/tests/GraphicsTestUtil.h"

namespace {

TBitmap Surface(int w, int h) { return TBitmap(w, h, pf32bit); }

// The colour is forced to black so that ink stands out from the white surface.
void SetFont(TCanvas& c, const char* name, int height, TFontStyles style = 0)
{
    c.Font().SetName(name);
    c.Font().SetHeight(height);
    c.Font().SetStyle(style);
    c.Font().SetColor(clBlack);
}

// Bounding box of pixels that are not white.
TRect InkBox(const TBitmap& b)
{
    // These starting bounds are beyond any test surface; if no pixel is non-white, Right stays -1
    // and an empty TRect is returned.
    TRect r{1 << 20, 1 << 20, -1, -1};
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.GetPixel(x, y) != RGB(255, 255, 255)) {
                r.Left = std::min(r.Left, x);
                r.Top = std::min(r.Top, y);
                r.Right = std::max(r.Right, x + 1);
                r.Bottom = std::max(r.Bottom, y + 1);
            }
    return r.Right < 0 ? TRect{} : r;
}

}  // namespace

TEST(Fonts, FaceTableResolvesToPinnedFiles)
{
    struct Case {
        const char* face;
        const char* file;
    };
    // Fixed-pitch Korean faces map to the coding font, proportional ones to the regular Korean
    // files, and Latin faces to bundled Latin families; the first flag selects the bold file.
    const Case cases[] = {
        {"굴림체", "NanumGothicCoding.ttf"},
        {"돋움체", "NanumGothicCoding.ttf"},
        {"굴림", "NanumGothic.ttf"},
        {"돋움", "NanumGothic.ttf"},
        {"바탕", "NanumMyeongjo.ttf"},
        {"Arial", "LiberationSans-Regular.ttf"},
        {"Times New Roman", "LiberationSerif-Regular.ttf"},
        {"MS Sans Serif", "LiberationSans-Regular.ttf"},
        {"MS Serif", "LiberationSerif-Regular.ttf"},
        {"Courier New", "LiberationMono-Regular.ttf"},
        {"Impact", "LiberationSansNarrow-Bold.ttf"},
        {"Verdana", "DejaVuSans.ttf"},
        {"Tahoma", "LiberationSans-Regular.ttf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::path(ResolveFontFile(c.face, false, false)).filename(), c.file)
            << c.face;
    EXPECT_EQ(std::filesystem::path(ResolveFontFile("Arial", true, false)).filename(),
        "LiberationSans-Bold.ttf");
    EXPECT_EQ(std::filesystem::path(ResolveFontFile("굴림", true, false)).filename(),
        "NanumGothicBold.ttf");
}

TEST(Fonts, MetricsFollowTheHeightConvention)
{
    for (const char* face : {"Arial", "Times New Roman", "굴림체", "굴림", "Impact", "MS Serif"}) {
        for (int h : {-8, -11, -12, -16, -24, 13, 20}) {
            TBitmap b = Surface(4, 4);
            TCanvas& c = *b.Canvas();
            SetFont(c, face, h);
            const TTextMetric tm = c.GetTextMetrics();
            EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent) << face << h;
            EXPECT_GE(tm.tmInternalLeading, 0) << face << h;
            // A negative height asks for the character height, which is the cell less its internal
            // leading, and a positive one for the whole cell: -12 gives tmHeight −
            // tmInternalLeading = 12, and 20 gives tmHeight = 20.
            if (h < 0)
                EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -h) << face << h;
            else
                EXPECT_EQ(tm.tmHeight, h) << face << h;
            EXPECT_GT(tm.tmAveCharWidth, 0);
            EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
            EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
        }
    }
}

TEST(Fonts, SizeAndHeightAt96Dpi)
{
    TFont f;
    // Height is −round(size × 96 / 72): size 8 gives −10.67, rounded to −11; size 9 gives −12;
    // size 10 gives −13.33, rounded to −13. In reverse, −16 × 72 / 96 = 12 points.
    EXPECT_EQ(f.Height(), -11);
    EXPECT_EQ(f.Size(), 8);
    f.SetSize(9);
    EXPECT_EQ(f.Height(), -12);
    f.SetSize(10);
    EXPECT_EQ(f.Height(), -13);
    f.SetHeight(-16);
    EXPECT_EQ(f.Size(), 12);
    f.SetStyle(fsBold | fsUnderline);
    EXPECT_EQ(f.Style(), fsBold | fsUnderline);
    EXPECT_EQ(f.LogFont().lfWeight, FW_BOLD);
}

TEST(Text, ExtentsAreAdditiveAndCountExtraAndJustification)
{
    TBitmap b = Surface(4, 4);
    TCanvas& c = *b.Canvas();
    for (const char* face : {"Arial", "굴림체", "Times New Roman"}) {
        SetFont(c, face, -13);
        const std::vector<std::string> words = {
            "Hello", "가나다", " ", "W", "기보 19x19", "AVATAR"};
        // Every pair, mixed scripts and spaces included, must measure the same joined as apart,
        // which rules out kerning for pairs such as "AV".
        for (const std::string& a : words)
            for (const std::string& d : words)
                EXPECT_EQ(c.TextWidth(a + d), c.TextWidth(a) + c.TextWidth(d)) << face << a << d;
        const int plain = c.TextWidth("abc d");
        // An extra of 2 per character adds 5 × 2 = 10 to the five-character "abc d"; justification
        // then puts its 7 pixels on the single space, and each setting is reset before the next
        // check.
        c.SetTextCharacterExtra(2);
        EXPECT_EQ(c.TextWidth("abc d"), plain + 10);
        c.SetTextCharacterExtra(0);
        c.SetTextJustification(7, 1);
        EXPECT_EQ(c.TextWidth("abc d"), plain + 7);
        c.SetTextJustification(0, 0);
        EXPECT_EQ(c.TextHeight("x"), c.GetTextMetrics().tmHeight);
    }
    SetFont(c, "굴림체", -12);
    // The coding font is fixed pitch: every Latin character has the same advance.
    EXPECT_EQ(c.TextWidth("iiii"), c.TextWidth("WWWW"));
    // GDI sets TMPF_FIXED_PITCH for variable-pitch fonts, so a fixed-pitch face must have it
    // clear.
    EXPECT_FALSE(c.GetTextMetrics().tmPitchAndFamily & TMPF_FIXED_PITCH);
}

TEST(Text, KoreanGlyphsAreDrawnEvenInLatinFaces)
{
    for (const char* face : {"굴림체", "Times New Roman", "Arial"}) {
        TBitmap b = Surface(60, 24);
        TCanvas& c = *b.Canvas();
        SetFont(c, face, -16);
        c.Brush().SetStyle(bsClear);
        c.TextOut(2, 2, "가나");
        // More than 40 ink pixels and a width above 8 show that Hangul gets drawn even when a
        // Latin face is selected.
        EXPECT_GT(gtest_util::CountNot(b, RGB(255, 255, 255)), 40) << face;
        EXPECT_GT(c.TextWidth("가"), 8) << face;
    }
}

TEST(Text, AlignmentModesAndCurrentPosition)
{
    TBitmap b = Surface(200, 60);
    TCanvas& c = *b.Canvas();
    SetFont(c, "Arial", -20);
    c.Brush().SetStyle(bsClear);
    const TTextMetric tm = c.GetTextMetrics();
    const int w = c.TextWidth("Hx");

    c.TextOut(10, 10, "H");
    // Top alignment puts the cell's top at y, while TA_BASELINE puts the baseline there, so
    // drawing at y + tmAscent must produce the same ink; the surface is wiped white in between.
    const TRect top = InkBox(b);
    b.Canvas()->Brush().SetStyle(bsSolid);
    b.Canvas()->Brush().SetColor(clWhite);
    b.Canvas()->FillRect(Rect(0, 0, 200, 60));
    c.Brush().SetStyle(bsClear);
    c.SetTextAlign(TA_BASELINE);
    c.TextOut(10, 10 + tm.tmAscent, "H");
    EXPECT_EQ(InkBox(b), top);

    c.SetTextAlign(TA_BASELINE | TA_UPDATECP);
    c.MoveTo(20, 40);
    // With TA_UPDATECP the given coordinates play no part: the text starts at (20,40) and moves
    // the position right by its width, and TA_RIGHT then ends the text at the position and moves
    // it back.
    c.TextOut(0, 0, "Hx");
    EXPECT_EQ(c.PenPos(), Point(20 + w, 40));
    c.SetTextAlign(TA_RIGHT | TA_UPDATECP);
    c.TextOut(0, 0, "Hx");
    EXPECT_EQ(c.PenPos(), Point(20, 40));
}

TEST(Text, OpaqueBackgroundCoversTheCell)
{
    TBitmap b = Surface(100, 30);
    TCanvas& c = *b.Canvas();
    SetFont(c, "Arial", -14);
    c.Brush().SetColor(clRed);  // opaque background in the brush colour
    c.TextOut(5, 5, "ab");
    const TSize ext = c.TextExtent("ab");
    EXPECT_EQ(b.GetPixel(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(b.GetPixel(5 + ext.cx - 1, 5 + ext.cy - 1), RGB(255, 0, 0));
    EXPECT_EQ(b.GetPixel(5 + ext.cx, 5), RGB(255, 255, 255));
    EXPECT_EQ(b.GetPixel(5, 5 + ext.cy), RGB(255, 255, 255));

    // ETO_OPAQUE fills the rectangle; ETO_CLIPPED keeps the text inside it.
    TBitmap e = Surface(100, 30);
    TCanvas& ec = *e.Canvas();
    SetFont(ec, "Arial", -20);
    ec.SetBkColor(RGB(0, 0, 255));
    const TRect r = Rect(0, 0, 8, 30);
    // The 8-pixel-wide rectangle is filled blue and the wide glyphs are cut at its edge, so the
    // ink box is exactly the rectangle.
    ec.ExtTextOut(2, 2, ETO_OPAQUE | ETO_CLIPPED, &r, "WWWW");
    EXPECT_EQ(InkBox(e), Rect(0, 0, 8, 30));
}

TEST(Text, MonochromeTargetsGetTwoLevelText)
{
    TBitmap b(40, 20, pf1bit);
    TCanvas& c = *b.Canvas();
    SetFont(c, "Arial", -14);
    c.TextOut(2, 2, "Ag");
    EXPECT_GT(gtest_util::CountColor(b, 0), 10);
    TBitmap g = Surface(40, 20);
    SetFont(*g.Canvas(), "Arial", -14);
    g.Canvas()->Font().SetQuality(fqNonAntialiased);
    g.Canvas()->TextOut(2, 2, "Ag");
    // Non-antialiased text on a 32-bit surface may leave only pure black or pure white, so the two
    // counts must cover all 40 × 20 = 800 pixels.
    EXPECT_EQ(gtest_util::CountColor(g, 0) + gtest_util::CountColor(g, RGB(255, 255, 255)), 800);
}

TEST(Text, DrawTextMeasuresWrapsAndAligns)
{
    TBitmap b = Surface(200, 100);
    TCanvas& c = *b.Canvas();
    SetFont(c, "Arial", -12);
    const int lh = c.GetTextMetrics().tmHeight;

    TRect r = Rect(10, 10, 10, 10);
    // With DT_CALCRECT nothing is drawn; the call returns the text height and grows the rectangle
    // from its own top-left corner.
    EXPECT_EQ(c.DrawText("Hello", r, DT_CALCRECT | DT_SINGLELINE), lh);
    EXPECT_EQ(r, Rect(10, 10, 10 + c.TextWidth("Hello"), 10 + lh));

    TRect wrap = Rect(0, 0, c.TextWidth("word word") + 1, 0);
    // The three words don't fit in the width of "word word" plus one, so they wrap to two lines,
    // and Right shrinks to the widest line laid out.
    EXPECT_EQ(c.DrawText("word word word", wrap, DT_CALCRECT | DT_WORDBREAK), 2 * lh);
    EXPECT_EQ(wrap.Right, c.TextWidth("word word"));
    TRect lines = Rect(0, 0, 100, 0);
    EXPECT_EQ(c.DrawText("a\r\nb\nc", lines, DT_CALCRECT), 3 * lh);

    // Prefix: "&&" is one ampersand and "&x" takes no width.
    EXPECT_EQ(c.DrawText("&Open", r = Rect(0, 0, 0, 0), DT_CALCRECT | DT_SINGLELINE), lh);
    EXPECT_EQ(r.Right, c.TextWidth("Open"));
    c.DrawText("A&&B", r = Rect(0, 0, 0, 0), DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.Right, c.TextWidth("A&B"));
    c.DrawText("A&&B", r = Rect(0, 0, 0, 0), DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(r.Right, c.TextWidth("A&&B"));

    // Centred and right-aligned text inside the rectangle; nothing outside it.
    c.Brush().SetStyle(bsClear);
    TRect box = Rect(20, 20, 120, 40);
    c.DrawText("center", box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const TRect ink = InkBox(b);
    EXPECT_GE(ink.Left, 20);
    EXPECT_LE(ink.Right, 120);
    EXPECT_NEAR((ink.Left + ink.Right) / 2.0, 70.0, 3.0);

    // The end ellipsis keeps the text within the width.
    TRect ell = Rect(0, 0, 40, 20);
    c.DrawText("a long caption text", ell, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_LE(ell.Right, 40);
}

TEST(Text, PathOutlineStrokesTheGlyphs)
{
    TBitmap b = Surface(80, 40);
    TCanvas& c = *b.Canvas();
    SetFont(c, "Arial", -30, fsBold);
    c.SetBkMode(TRANSPARENT);
    c.BeginPath();
    c.TextOut(4, 4, "O");
    c.EndPath();
    c.Pen().SetColor(clRed);
    c.Pen().SetWidth(2);
    c.StrokePath();
    EXPECT_GT(gtest_util::CountColor(b, RGB(255, 0, 0)), 60);
    // TextOut between BeginPath and EndPath only records glyph outlines, so stroking yields red
    // pixels and no black text pixels.
    EXPECT_EQ(gtest_util::CountColor(b, 0), 0);  // nothing drawn as text
}

TEST(Text, EscapementRotatesText)
{
    TBitmap b = Surface(60, 80);
    TCanvas& c = *b.Canvas();
    SetFont(c, "Arial", -16);
    // Orientation counts tenths of a degree, so 900 turns the text 90 degrees; the ink then runs
    // upward from y = 70.
    c.Font().SetOrientation(900);
    c.Brush().SetStyle(bsClear);
    c.TextOut(20, 70, "WWWW");
    const TRect ink = InkBox(b);
    EXPECT_GT(ink.Height(), ink.Width() * 2);  // runs upward
    EXPECT_LE(ink.Bottom, 71);
}

TEST(Text, JustificationSpreadsExactlyAcrossCalls)
{
    TBitmap b = Surface(400, 30);
    TCanvas& c = *b.Canvas();
    SetFont(c, "Arial", -13);
    c.SetBkMode(TRANSPARENT);
    // The chunks hold 1 + 2 + 1 = 4 spaces, the break count given to SetTextJustification, so over
    // three calls the pen must end exactly at plain + extra, even for odd or negative extras such
    // as 3, 17 and −4.
    const std::vector<std::string> chunks = {"a b", "c d e", "f g"};
    int plain = 0;
    for (const std::string& s : chunks) plain += c.TextWidth(s);
    for (int extra : {10, 3, 0, 17, -4}) {
        c.SetTextJustification(extra, 4);
        c.SetTextAlign(TA_UPDATECP);
        c.MoveTo(0, 0);
        for (const std::string& s : chunks) {
            const int measured = c.TextWidth(s);
            EXPECT_EQ(c.TextWidth(s), measured);  // measuring does not move the error term
            c.TextOut(0, 0, s);
        }
        EXPECT_EQ(c.PenPos().X, plain + extra) << extra;
        c.SetTextJustification(0, 0);
    }
}

TEST(Text, PaletteSurfacesTakeNearestColours)
{
    TBitmap b(40, 20, pf8bit);
    TCanvas& c = *b.Canvas();
    SetFont(c, "Arial", -14);
    c.SetBkMode(TRANSPARENT);
    c.TextOut(2, 2, "Ag");
    int grays = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const COLORREF p = b.GetPixel(x, y);
            grays += p != RGB(255, 255, 255) && p != 0;
        }
    EXPECT_GT(grays, 3);  // edges blended to palette grays
    EXPECT_GT(gtest_util::CountColor(b, 0), 3);
}

TEST(Text, DrawTextLineBreakingTable)
{
    TBitmap b = Surface(10, 10);
    TCanvas& c = *b.Canvas();
    SetFont(c, "Arial", -12);
    const int lh = c.GetTextMetrics().tmHeight;
    struct Case {
        const char* text;
        const char* widthOf;
        uint32_t flags;
        int lines;
    };
    // Each rectangle is as wide as widthOf. Two spaces between a and b still break; empty text
    // takes one line; the blank line between "\r\n" pairs counts; "a\nb c d" gives a / b c / d;
    // DT_SINGLELINE ignores the newline; and DT_EDITCONTROL splits the unbroken "abcdef" into two
    // lines.
    const Case cases[] = {
        {"aaaa bbbb", "aaaa", DT_WORDBREAK, 2},
        {"aaaa bbbb", "aaaa bbbb", DT_WORDBREAK, 1},
        {"superlongword short", "super", DT_WORDBREAK, 2},
        {"a  b", "a", DT_WORDBREAK, 2},
        {"", "a", DT_WORDBREAK, 1},
        {"a\r\n\r\nb", "a", 0, 3},
        {"a\nb c d", "b c", DT_WORDBREAK, 3},
        {"a\nb", "a", DT_SINGLELINE, 1},
        {"abcdef", "abc", DT_WORDBREAK | DT_EDITCONTROL, 2},
    };
    for (const Case& k : cases) {
        TRect r = Rect(0, 0, c.TextWidth(k.widthOf), 0);
        EXPECT_EQ(c.DrawText(k.text, r, DT_CALCRECT | k.flags), k.lines * lh)
            << k.text << " / " << k.widthOf;
    }
}

TEST(Text, DrawTextWrapsLongParagraphsAndHangsTrailingSpaces)
{
    TBitmap b = Surface(10, 10);
    TCanvas& c = *b.Canvas();
    SetFont(c, "Arial", -12);
    const int lh = c.GetTextMetrics().tmHeight;
    std::string text;
    for (int i = 0; i < 4000; ++i) text += "word ";
    TRect r = Rect(0, 0, c.TextWidth("word word"), 0);
    // 4000 words with room for two per line give exactly 2000 lines, which shows wrapping holds up
    // on long paragraphs.
    EXPECT_EQ(c.DrawText(text, r, DT_CALCRECT | DT_WORDBREAK), 2000 * lh);
    TRect t = Rect(0, 0, c.TextWidth("word"), 0);
    // Trailing spaces hang past the edge instead of opening a second line.
    EXPECT_EQ(c.DrawText("word   ", t, DT_CALCRECT | DT_WORDBREAK), lh);
}

TEST(Text, EndEllipsisKeepsTheLongestPrefixThatFits)
{
    TBitmap b = Surface(10, 10);
    TCanvas& c = *b.Canvas();
    SetFont(c, "Arial", -12);
    const std::string longText(50000, 'x');
    const int limit = c.TextWidth("xxxxx...");
    TRect r = Rect(0, 0, limit, 0);
    c.DrawText(longText, r, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
    // The limit is the width of "xxxxx...", so the longest prefix that fits with the ellipsis is
    // five x's and the result fills the limit exactly.
    EXPECT_EQ(r.Right, limit);
    TRect fits = Rect(0, 0, 500, 0);
    c.DrawText("short", fits, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_EQ(fits.Right, c.TextWidth("short"));
}
