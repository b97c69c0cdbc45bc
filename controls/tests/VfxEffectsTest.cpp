/*
 * Exercises the pixel effects on bitmaps, the fill object that paints a rectangle according to its
 * style, and the alpha and effect setting objects built on them. Solid and Numbered build small
 * input bitmaps and Reds reads back the red channel in row order, so most expected results are
 * short lists of red values. The VfxBmp functions take a source, a rectangle, a target and a
 * destination point; the tests pin rounding, clamping, in-place flips, format handling and
 * clipping at both bitmaps. The setting-object tests count OnChange calls to fix which writers
 * notify, and two subclasses force IsActive to true to reach the blend and effect paths the base
 * objects leave off.
 */
#include <gtest/gtest.h>

#include <climits>

#include "controls/VfxBmp.h"
#include "controls/VfxCFCSettingObject.h"
#include "controls/VfxEffectObject.h"
#include "controls/VfxFillObject.h"
#include "controls/tests/PixelGrid.h"

namespace {

// A bitmap of one colour.
TBitmap Solid(int w, int h, COLORREF color, TPixelFormat format = pf24bit)
{
    TBitmap b(w, h, format);
    b.Canvas()->Brush().SetColor(static_cast<TColor>(color));
    b.Canvas()->FillRect(Rect(0, 0, w, h));
    return b;
}

// A 3 x 2 bitmap whose pixels are told apart by their red value (10 x index + 10).
TBitmap Numbered(TPixelFormat format = pf24bit)
{
    TBitmap b(3, 2, format);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            b.SetPixel(x, y, RGB(static_cast<uint8_t>(10 * (y * 3 + x) + 10), 0, 0));
    return b;
}

// Red channel of every pixel, row by row and left to right; a 3 x 2 bitmap gives six values.
std::vector<int> Reds(const TBitmap& b)
{
    std::vector<int> reds;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) reds.push_back(GetRValue(b.GetPixel(x, y)));
    return reds;
}

TEST(VfxBmp, GrayScaleRoundsEachProductHalvesToEven)
{
    // The expected values are red times 0.3, green times 0.59 and blue times 0.11, each product
    // rounded on its own with halves to even, so white sums to 76 + 150 + 28 = 254, not 255; both
    // 24- and 32-bit bitmaps are checked.
    const struct {
        COLORREF in;
        int grey;
    } cases[] = {
        {RGB(255, 0, 0), 76},      // 76.5 -> 76
        {RGB(0, 255, 0), 150},     // 150.45
        {RGB(0, 0, 255), 28},      // 28.05
        {RGB(5, 0, 0), 2},         // 1.5 -> 2
        {RGB(255, 255, 255), 254}  // 76 + 150 + 28
    };
    for (auto format : {pf24bit, pf32bit})
        for (const auto& c : cases) {
            TBitmap b = Solid(2, 2, c.in, format);
            // Source and target are the same bitmap, so the effect runs in place.
            VfxBmpGrayScale(b, Rect(0, 0, 2, 2), b, {0, 0});
            const auto g = static_cast<uint8_t>(c.grey);
            EXPECT_EQ(b.GetPixel(1, 1), RGB(g, g, g)) << std::hex << c.in;
        }
}

TEST(VfxBmp, BrightnessClampsAndInvertComplements)
{
    // Brightness adds the offset to each channel and clamps to 0..255, so 250 + 10 gives 255 and 5
    // - 10 gives 0; invert gives 255 minus each channel.
    TBitmap b = Solid(1, 1, RGB(250, 5, 128));
    TBitmap up, down, inv;
    VfxBmpBrightness(b, Rect(0, 0, 1, 1), up, 10, {0, 0});  // an empty target: nothing to write
    EXPECT_EQ(up.Width(), 0);
    // Copies give each target the source's size and format before the effects write into them.
    up = b;
    down = b;
    inv = b;
    VfxBmpBrightness(b, Rect(0, 0, 1, 1), up, 10, {0, 0});
    VfxBmpBrightness(b, Rect(0, 0, 1, 1), down, -10, {0, 0});
    VfxBmpInvert(b, Rect(0, 0, 1, 1), inv, {0, 0});
    EXPECT_EQ(up.GetPixel(0, 0), RGB(255, 15, 138));
    EXPECT_EQ(down.GetPixel(0, 0), RGB(240, 0, 118));
    EXPECT_EQ(inv.GetPixel(0, 0), RGB(5, 250, 127));
}

TEST(VfxBmp, FlipsInPlaceAndFourthByteKept)
{
    TBitmap v = Numbered(pf32bit);
    v.ScanLine(0)[3] = 0x77;  // the fourth byte of pixel (0, 0)
    VfxBmpFlipVertical(v, Rect(0, 0, 3, 2), v, {0, 0});
    EXPECT_EQ(Reds(v), (std::vector<int>{40, 50, 60, 10, 20, 30}));
    EXPECT_EQ(v.ScanLine(0)[3], 0x77);

    TBitmap h = Numbered();
    VfxBmpFlipHorizontal(h, Rect(0, 0, 3, 2), h, {0, 0});
    EXPECT_EQ(Reds(h), (std::vector<int>{30, 20, 10, 60, 50, 40}));

    // A rectangle flipped onto an overlapping place of the same bitmap reads the old pixels.
    TBitmap shifted = Numbered();
    VfxBmpFlipHorizontal(shifted, Rect(0, 0, 2, 1), shifted, {1, 0});
    // Pixels 10, 20 mirror to 20, 10 and land at x = 1 and x = 2, giving 10, 20, 10; had the flip
    // read pixels it had already written, x = 2 would get 20 instead.
    EXPECT_EQ(Reds(shifted), (std::vector<int>{10, 20, 10, 40, 50, 60}));
}

TEST(VfxBmp, OtherDepthsAreCopiedAndTargetsTakeTheSourceFormat)
{
    TBitmap indexed = Solid(2, 2, RGB(255, 0, 0), pf8bit);
    TBitmap target = Solid(5, 5, 0);
    // An 8-bit source is copied unchanged, and the target takes its format and size: the 5 x 5
    // 24-bit target becomes 2 x 2 8-bit.
    VfxBmpGrayScale(indexed, Rect(0, 0, 2, 2), target, {0, 0});
    EXPECT_EQ(target.PixelFormat(), pf8bit);
    EXPECT_EQ(target.Width(), 2);
    EXPECT_EQ(target.GetPixel(0, 0), indexed.GetPixel(0, 0));

    TBitmap source = Solid(2, 2, RGB(0, 0, 0), pf32bit);
    TBitmap narrow = Solid(2, 2, RGB(1, 1, 1), pf24bit);
    // A 32-bit source turns the 24-bit target into 32-bit before black is inverted to white.
    VfxBmpInvert(source, Rect(0, 0, 2, 2), narrow, {0, 0});
    EXPECT_EQ(narrow.PixelFormat(), pf32bit);
    EXPECT_EQ(narrow.GetPixel(1, 1), RGB(255, 255, 255));
}

// Rectangles and points reaching past either bitmap touch only the pixels inside both;
// under AddressSanitizer this is also the check that nothing is read or written outside.
TEST(VfxBmp, RectanglesAndPointsAreClippedToSourceAndTarget)
{
    const struct {
        TRect rect;
        TPoint at;
        std::vector<int> inverted;  // red values of the 3 x 2 target after the inversion
    } cases[] = {
        {Rect(-5, -5, 50, 50), {-5, -5}, {245, 235, 225, 215, 205, 195}},
        {Rect(1, 1, 9, 9), {0, 0}, {205, 195, 0, 0, 0, 0}},
        {Rect(0, 0, 3, 2), {2, 1}, {0, 0, 0, 0, 0, 245}},
        {Rect(0, 0, 3, 2), {-2, -1}, {195, 0, 0, 0, 0, 0}},
        {Rect(0, 0, 3, 2), {3, 0}, {0, 0, 0, 0, 0, 0}},
        {Rect(2, 2, 1, 1), {0, 0}, {0, 0, 0, 0, 0, 0}},
        {Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), {INT_MAX, INT_MAX}, {0, 0, 0, 0, 0, 0}},
        {Rect(0, 0, 3, 2), {INT_MIN, INT_MIN}, {0, 0, 0, 0, 0, 0}},
    };
    // For Rect(1,1,9,9) at (0,0) only source pixels (1,1) and (2,1), reds 50 and 60, are inside;
    // they land at target (0,0) and (1,0) as 205 and 195. The INT_MIN and INT_MAX cases must write
    // nothing.
    for (const auto& c : cases) {
        TBitmap source = Numbered();
        TBitmap target = Solid(3, 2, 0);
        VfxBmpInvert(source, c.rect, target, c.at);
        // Only the red channel is compared; green and blue of written pixels are 255.
        EXPECT_EQ(Reds(target), c.inverted) << c.rect.Left << "," << c.rect.Top << " at " << c.at.X;
    }
    // Flips mirror within the rectangle as given, not as clipped.
    TBitmap source = Numbered();
    TBitmap target = Solid(3, 2, 0);
    // Rect(0,0,4,1) mirrors across width 4: source x = 1 and x = 2 go to target x = 2 and x = 1,
    // source x = 0 would go to x = 3 outside the target, and target x = 0 would take the missing
    // source column 3, so it stays 0.
    VfxBmpFlipHorizontal(source, Rect(0, 0, 4, 1), target, {0, 0});
    EXPECT_EQ(Reds(target), (std::vector<int>{0, 30, 20, 0, 0, 0}));
}

TEST(VfxBmp, AlphaBlendTableAndClipping)
{
    TBitmap s1 = Solid(4, 4, RGB(200, 0, 255));
    TBitmap s2 = Solid(4, 4, RGB(100, 255, 0));
    TBitmap target = Solid(4, 4, RGB(1, 1, 1), pf32bit);
    // The result is alpha times source 1 plus (1 - alpha) times source 2, and the 32-bit target is
    // turned into 24-bit like the sources.
    VfxBmpAlphaBlend(s1, s2, Rect(0, 0, 4, 4), {0, 0}, 0.6f, target, {0, 0});
    EXPECT_EQ(target.PixelFormat(), pf24bit);
    EXPECT_EQ(target.GetPixel(3, 3), RGB(160, 102, 153));  // 100 + 60, 255 - 153, 0 + 153

    // Out-of-range points and an alpha outside 0..1 stay inside the bitmaps and the bytes.
    TBitmap t2 = Solid(4, 4, RGB(1, 1, 1));
    // A target x of -100 puts the whole blend outside the target, so nothing is written.
    VfxBmpAlphaBlend(s1, s2, Rect(-2, -2, 9, 9), {3, 3}, 2.0f, t2, {-100, 2});
    EXPECT_EQ(t2.GetPixel(0, 0), RGB(1, 1, 1));
    // Alpha 2.0 gives twice source 1 minus source 2, clamped to a byte: 300, -255 and 510 become
    // 255, 0 and 255; with the point at (2,2) the blend reaches (3,3) but leaves (1,1) as it was.
    VfxBmpAlphaBlend(s1, s2, Rect(0, 0, 4, 4), {2, 2}, 2.0f, t2, {0, 0});
    EXPECT_EQ(t2.GetPixel(3, 3), RGB(255, 0, 255));
    EXPECT_EQ(t2.GetPixel(1, 1), RGB(1, 1, 1));
}

TEST(VfxBmp, WrongPixelFormatNamesTheBitmap)
{
    TBitmap ok = Solid(2, 2, 0);
    TBitmap indexed(2, 2, pf8bit);
    const struct {
        TBitmap* s1;
        TBitmap* s2;
        TBitmap* t;
        const char* message;
    } cases[] = {
        {&indexed, &ok, &ok, "Wrong PixelFormat in Source 1 bitmap!"},
        {&ok, &indexed, &ok, "Wrong PixelFormat in Source 2 bitmap!"},
        {&ok, &ok, &indexed, "Wrong PixelFormat in Target bitmap!"},
    };
    // Each case puts the 8-bit bitmap in a different position, and the message must name that
    // position.
    for (const auto& c : cases) {
        try {
            VfxBmpAlphaBlend(*c.s1, *c.s2, Rect(0, 0, 2, 2), {0, 0}, 0.5f, *c.t, {0, 0});
            // Reached only if the call returned without throwing.
            ADD_FAILURE() << c.message;
        } catch (const EVfxWrongPixelFormat& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // VfxBytesPerPixel answers false for an 8-bit bitmap and sets the count to 0, overwriting the
    // -1.
    int bytes = -1;
    EXPECT_FALSE(VfxBytesPerPixel(indexed, bytes));
    EXPECT_EQ(bytes, 0);
    EXPECT_TRUE(VfxCheckPixelFormat(ok, "x"));
}

TEST(VfxFillObject, StylesPaintAndAnswer)
{
    TVfxFillObject fill;
    EXPECT_EQ(fill.Style(), sfNone);
    EXPECT_EQ(fill.TileMode(), tmTile);
    EXPECT_EQ(fill.Options(), foFillInner | foGrUseBitmap);
    TBitmap surface = Solid(6, 4, RGB(9, 9, 9));
    TCanvas& c = *surface.Canvas();
    // A new fill with style sfNone paints nothing and answers false.
    EXPECT_FALSE(fill.FillCanvas(c, Rect(0, 0, 6, 4), clRed));
    EXPECT_EQ(surface.GetPixel(0, 0), RGB(9, 9, 9));

    // An empty bitmap: the colour fills the rectangle (foFillInner), the answer is false.
    fill.SetStyle(sfBitmap);
    EXPECT_FALSE(fill.FillCanvas(c, Rect(0, 0, 6, 4), clRed));
    EXPECT_EQ(surface.GetPixel(5, 3), RGB(255, 0, 0));
    // Without foFillInner an empty bitmap paints nothing: the red from the call before stays.
    fill.SetOptions(foGrUseBitmap);
    EXPECT_FALSE(fill.FillCanvas(c, Rect(0, 0, 6, 4), clBlue));
    EXPECT_EQ(surface.GetPixel(5, 3), RGB(255, 0, 0));

    // A brush fill paints only the given rectangle, (1,1) to (3,3), and answers true.
    fill.SetStyle(sfBrush);
    fill.Brush().SetColor(clLime);
    EXPECT_TRUE(fill.FillCanvas(c, Rect(1, 1, 3, 3), clRed));
    EXPECT_EQ(PixelGrid(surface, {{RGB(255, 0, 0), 'r'}, {RGB(0, 255, 0), 'g'}}),
        (std::vector<std::string>{"rrrrrr", "rggrrr", "rggrrr", "rrrrrr"}));

    // A two-colour gradient from black to white across 6 columns: the first column is black, the
    // last white.
    fill.SetStyle(sfGradient);
    fill.Gradient().SetStyle(gstHorizontal);
    fill.Gradient().SetColor(clBlack);
    fill.Gradient().SetEndColor(clWhite);
    fill.Gradient().SetColorCount(2);
    EXPECT_TRUE(fill.FillCanvas(c, Rect(0, 0, 6, 4), clRed));
    EXPECT_EQ(surface.GetPixel(0, 2), RGB(0, 0, 0));
    EXPECT_EQ(surface.GetPixel(5, 2), RGB(255, 255, 255));
}

TEST(VfxFillObject, BitmapTileModesAndPlacement)
{
    // A 2 x 2 checker on a 5 x 3 surface. tmTile repeats it; tmNone places one copy at the
    // alignment corner moved by the offset; tmCenter puts it at x = (5 - 2) / 2 = 1, y = 0;
    // tmStretch splits the columns 2 and 3 and the rows 1 and 2. Where no bitmap pixel lands the
    // passed red is painted, since foFillInner is on by default.
    TBitmap tile(2, 2, pf24bit);
    tile.SetPixel(0, 0, RGB(0, 0, 255));
    tile.SetPixel(1, 0, RGB(0, 255, 0));
    tile.SetPixel(0, 1, RGB(0, 255, 0));
    tile.SetPixel(1, 1, RGB(0, 0, 255));
    const std::map<COLORREF, char> legend{
        {RGB(0, 0, 255), 'b'}, {RGB(0, 255, 0), 'g'}, {RGB(255, 0, 0), 'r'}, {0, '.'}};
    const struct {
        TVfxTileMode mode;
        TVfxAlignment align;
        int dx;
        std::vector<std::string> grid;
    } cases[] = {
        {tmTile, agTopLeft, 0, {"bgbgb", "gbgbg", "bgbgb"}},
        {tmNone, agTopLeft, 0, {"bgrrr", "gbrrr", "rrrrr"}},
        {tmNone, agBottomRight, 0, {"rrrrr", "rrrbg", "rrrgb"}},
        {tmNone, agTopLeft, 2, {"rrbgr", "rrgbr", "rrrrr"}},
        {tmCenter, agTopLeft, 0, {"rbgrr", "rgbrr", "rrrrr"}},
        {tmStretch, agTopLeft, 0, {"bbggg", "ggbbb", "ggbbb"}},
    };
    for (const auto& c : cases) {
        TVfxFillObject fill;
        fill.SetBitmap(&tile);
        fill.SetStyle(sfBitmap);
        fill.SetTileMode(c.mode);
        fill.SetAlignment(c.align);
        fill.SetOffsetX(c.dx);
        TBitmap surface = Solid(5, 3, 0);
        EXPECT_TRUE(fill.FillCanvas(*surface.Canvas(), Rect(0, 0, 5, 3), clRed));
        EXPECT_EQ(PixelGrid(surface, legend), c.grid) << c.mode << " " << c.align;
    }

    // A brush bitmap is the pattern of the fill.
    TVfxFillObject brush;
    brush.SetBitmap(&tile);
    brush.SetStyle(sfBrushBitmap);
    TBitmap surface = Solid(4, 2, 0);
    EXPECT_TRUE(brush.FillCanvas(*surface.Canvas(), Rect(0, 0, 4, 2), clRed));
    EXPECT_EQ(PixelGrid(surface, legend), (std::vector<std::string>{"bgbg", "gbgb"}));
    // The canvas brush has no bitmap afterwards, so the pattern does not carry over into later
    // drawing on that canvas.
    EXPECT_EQ(surface.Canvas()->Brush().Bitmap(), nullptr);
}

TEST(VfxFillObject, WritersNotifyAndAssignCopies)
{
    TVfxFillObject fill;
    int changes = 0;
    fill.OnChange = [&changes](TObject*) { ++changes; };
    fill.SetAlignment(agCenter);  // not shown while tiled: stored silently
    fill.SetOffsetX(3);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(fill.Alignment(), agCenter);
    fill.SetStyle(sfBitmap);
    fill.SetTileMode(tmNone);
    fill.SetOffsetY(4);
    fill.SetOptions(foQuickDraw);
    // Setting the same options again fires nothing, so the count is 6, not 7.
    fill.SetOptions(foQuickDraw);
    // Changes inside the fill's own gradient and brush reach the fill's OnChange.
    fill.Gradient().SetColor(clRed);
    fill.Brush().SetColor(clRed);
    EXPECT_EQ(changes, 6);

    TVfxFillObject copy;
    int copyChanges = 0;
    copy.OnChange = [&copyChanges](TObject*) { ++copyChanges; };
    // Assign fires one OnChange for the whole copy.
    copy.Assign(&fill);
    EXPECT_EQ(copyChanges, 1);
    EXPECT_EQ(copy.Style(), sfBitmap);
    EXPECT_EQ(copy.TileMode(), tmNone);
    EXPECT_EQ(copy.Options(), foQuickDraw);
    EXPECT_EQ(copy.Brush().Color(), clRed);
    EXPECT_EQ(copy.Gradient().Color(), clRed);
    EXPECT_EQ(copy.Alignment(), agTopLeft);  // alignment and offsets are not copied
    EXPECT_EQ(copy.OffsetY(), 0);

    // Assign works between TVfxFillObject and TVfxShapeFill in both directions; an unrelated type
    // throws EConvertError.
    TVfxShapeFill shape;
    shape.Assign(&fill);
    EXPECT_EQ(shape.Style(), sfBitmap);
    TVfxFillObject fromShape;
    shape.SetStyle(sfGradient);
    fromShape.Assign(&shape);
    EXPECT_EQ(fromShape.Style(), sfGradient);
    TVfxGradient gradient;
    EXPECT_THROW(fill.Assign(&gradient), EConvertError);
}

TEST(VfxFillObject, Descriptions)
{
    // Descriptions are indexed by style value, sfNone to sfGradient; a TVfxShapeFill starts at
    // sfBrush, where the fill object starts at sfNone.
    const char* const names[] = {
        "{Disabled}", "{BitmapBrush}", "{Brush}", "{Bitmap}", "{BitmapList}", "{Gradient}"};
    TVfxShapeFill fill;
    for (int s = sfNone; s <= sfGradient; ++s) {
        fill.SetStyle(static_cast<TVfxFillStyle>(s));
        EXPECT_EQ(fill.GetDescription(), names[s]);
    }
    EXPECT_EQ(TVfxShapeFill().Style(), sfBrush);
}

TEST(VfxAlphaObject, FixedOffButDescribed)
{
    // The overlay starts at strength 0.6, its description follows its fill's style, and a change
    // to that fill notifies through the overlay.
    TVfxAlphaObject alpha;
    int changes = 0;
    alpha.OnChange = [&changes](TObject*) { ++changes; };
    EXPECT_FLOAT_EQ(alpha.Strength(), 0.6f);
    EXPECT_EQ(alpha.GetDescription(), "{Disabled}");
    alpha.FillObject().SetStyle(sfBrush);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(alpha.GetDescription(), "{Enabled (brush), strength: 0.600}");
    alpha.FillObject().SetStyle(sfBitmapList);
    EXPECT_EQ(alpha.GetDescription(), "{Enabled (bmp), strength: 0.600}");
    alpha.FillObject().SetStyle(sfGradient);
    EXPECT_EQ(alpha.GetDescription(), "{Enabled (grad), strength: 0.600}");
    alpha.FillObject().SetStyle(sfBrushBitmap);
    EXPECT_EQ(alpha.GetDescription(), "{Enabled (), strength: 0.600}");

    // The image list and both index writers are ignored: the list gains no link, the indexes stay
    // 0, and nothing fires.
    changes = 0;
    TVfxImageList list(nullptr);
    alpha.SetImageList(&list);
    alpha.SetImageIndex(3);
    alpha.SetListIndex(2);
    EXPECT_EQ(alpha.ImageList(), nullptr);
    EXPECT_EQ(list.LinkCount(), 0);
    EXPECT_EQ(alpha.ImageIndex(), 0);
    EXPECT_EQ(alpha.ListIndex(), 0);
    EXPECT_EQ(changes, 0);
    // SetStrength(0.9) leaves the strength at 0 and fires once, as 0.6 becomes 0; the same call
    // again changes nothing and fires nothing.
    alpha.SetStrength(0.9f);
    EXPECT_EQ(alpha.Strength(), 0.0f);
    EXPECT_EQ(changes, 1);
    alpha.SetStrength(0.9f);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(alpha.IsActive());

    // Not active: the image is left as it is, even with a fill and strength 0.
    TBitmap image = Solid(3, 3, RGB(10, 20, 30), pf32bit);
    alpha.BlendBitmap(image);
    EXPECT_EQ(image.PixelFormat(), pf32bit);
    EXPECT_EQ(image.GetPixel(1, 1), RGB(10, 20, 30));
}

// The blend itself, for an overlay that is on.
class ActiveAlpha : public TVfxAlphaObject {
public:
    // Forcing IsActive lets BlendBitmap run the mix that the base object skips.
    bool IsActive() const override { return true; }
};

TEST(VfxAlphaObject, BlendWhenActiveMixesImageAndFill)
{
    ActiveAlpha alpha;
    alpha.FillObject().SetStyle(sfBrush);
    alpha.FillObject().Brush().SetColor(static_cast<TColor>(RGB(100, 100, 100)));
    TBitmap image = Solid(2, 2, RGB(200, 0, 100), pf32bit);
    alpha.BlendBitmap(image);
    EXPECT_EQ(image.PixelFormat(), pf24bit);
    // 0.6 of the image plus 0.4 of the fill: 0.6 * 200 + 0.4 * 100 = 160, 0 + 40 = 40, 60 + 40 =
    // 100.
    EXPECT_EQ(image.GetPixel(0, 0), RGB(160, 40, 100));
}

TEST(VfxBitmapEffectObject, FixedOffWithoutNotification)
{
    TVfxBitmapEffectObject effects;
    int changes = 0;
    effects.OnChange = [&changes](TObject*) { ++changes; };
    // Every effect writer is ignored without a notification; only the overlay's fill notifies.
    effects.SetFlipVertical(true);
    effects.SetFlipHorizontal(true);
    effects.SetGrayScale(true);
    effects.SetInvert(true);
    effects.SetBuffered(true);
    effects.SetBrightness(40);
    EXPECT_FALSE(effects.FlipVertical());
    EXPECT_FALSE(effects.FlipHorizontal());
    EXPECT_FALSE(effects.GrayScale());
    EXPECT_FALSE(effects.Invert());
    EXPECT_FALSE(effects.Buffered());
    EXPECT_EQ(effects.Brightness(), 0);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(effects.IsActive());
    EXPECT_EQ(effects.GetDescription(), "{Disabled}");

    // The overlay's fill may be set; the image still passes through unchanged.
    effects.AlphaBlend().FillObject().SetStyle(sfBrush);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(effects.GetDescription(), "{alpha}");
    TBitmap image = Numbered(pf32bit);
    const TBitmap before(image);
    // ApplyEffects leaves the image, format included, as it was.
    effects.ApplyEffects(image);
    EXPECT_EQ(image.PixelFormat(), pf32bit);
    EXPECT_EQ(Reds(image), Reds(before));
    EXPECT_EQ(image.GetPixel(2, 1), before.GetPixel(2, 1));

    TBitmap target = Solid(3, 2, 0, pf32bit);
    // Source columns 1 and 2 are copied into target columns 0 and 1, so reds 20, 30 and 50, 60
    // land there and column 2 stays 0.
    effects.ApplyEffectsRect(image, Rect(1, 0, 3, 2), Rect(0, 0, 2, 2), target);
    EXPECT_EQ(Reds(target), (std::vector<int>{20, 30, 0, 50, 60, 0}));

    TVfxBitmapEffectObject copy;
    int copyChanges = 0;
    copy.OnChange = [&copyChanges](TObject*) { ++copyChanges; };
    // Assign fires one change and carries the overlay's fill style across.
    copy.Assign(&effects);
    EXPECT_EQ(copyChanges, 1);
    EXPECT_EQ(copy.AlphaBlend().FillObject().Style(), sfBrush);
}

// The effects themselves, for an object that is on.
class ActiveEffects : public TVfxBitmapEffectObject {
public:
    bool IsActive() const override { return true; }
    // Sets the flag and brightness members directly, since the public writers leave them
    // unchanged.
    void On(Flag flag) { flags_[flag] = true; }
    void SetOffset(int brightness) { brightness_ = brightness; }
};

TEST(VfxBitmapEffectObject, ActiveEffectsRunInOrderAndBuffer)
{
    ActiveEffects effects;
    effects.On(TVfxBitmapEffectObject::efFlipHorizontal);
    effects.On(TVfxBitmapEffectObject::efInvert);
    effects.SetOffset(-5);
    // Flip horizontal, invert, then brightness -5: the top row 10, 20, 30 flips to 30, 20, 10,
    // inverts to 225, 235, 245 and darkens to 220, 230, 240.
    EXPECT_EQ(effects.GetDescription(), "{FH,INV,B}");
    TBitmap image = Numbered();
    effects.ApplyEffects(image);
    EXPECT_EQ(Reds(image), (std::vector<int>{220, 230, 240, 190, 200, 210}));

    // With buffering the first result is kept and later calls copy it over whatever image they
    // get; changing the overlay fill's options invalidates the buffer.
    effects.On(TVfxBitmapEffectObject::efBuffered);
    TBitmap first = Numbered();
    effects.ApplyEffects(first);
    EXPECT_TRUE(effects.BufferValid());
    TBitmap other = Solid(3, 2, 0);
    effects.ApplyEffects(other);  // drawn from the buffer
    EXPECT_EQ(Reds(other), Reds(first));
    effects.AlphaBlend().FillObject().SetOptions(0);
    EXPECT_FALSE(effects.BufferValid());
    // SetBuffered(false) still reads back false, like the other ignored writers.
    effects.SetBuffered(false);
    EXPECT_FALSE(effects.Buffered());
}

TEST(VfxBitmapEffectObject, RegisteredAsSettingsClasses)
{
    // The factory builds each class from its name and returns an object of that type.
    auto fill = VfxCreateSettingObject("TVfxFillObject");
    auto effects = VfxCreateSettingObject("TVfxBitmapEffectObject");
    EXPECT_NE(dynamic_cast<TVfxFillObject*>(fill.get()), nullptr);
    EXPECT_NE(dynamic_cast<TVfxBitmapEffectObject*>(effects.get()), nullptr);
}

}  // namespace
