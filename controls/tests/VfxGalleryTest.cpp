// Draws the procedures' shapes side by side and leaves the picture in the build folder
// (controls_gallery.png) for review; each cell must have been painted.
#include <gtest/gtest.h>

#include "controls/VfxBevel.h"
#include "controls/VfxDrawText.h"
#include "controls/VfxGradient.h"
#include "controls/tests/PixelGrid.h"
#include "platform/graphics/ImageCodecs.h"

namespace {

// Returns true at the first pixel in r that is not pure white (0xFFFFFF), so one changed pixel is
// enough; an empty rect returns false.
bool Painted(const TBitmap& b, const TRect& r)
{
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (b.GetPixel(x, y) != 0xFFFFFF) return true;
    return false;
}

TEST(VfxGallery, GradientsBevelsAndCaptions)
{
    // A white 640×330 canvas, so Painted can tell any drawing apart from the background.
    auto b = WhiteBitmap(640, 330);
    TCanvas& c = *b->Canvas();
    TVfxGradient g;
    g.SetColor(0xC08040);
    g.SetEndColor(0xFFFFFF);
    // Ten gradient styles, cast from 0 to 9, in cells 56 wide at steps of 62: for s = 9 the cell
    // spans x 568 to 624, inside the 640 width.
    for (int s = 0; s < 10; ++s) {
        const TRect r = Bounds(10 + s * 62, 10, 56, 56);
        VfxGradientFill(
            c, r, static_cast<TVfxGradientStyle>(s), 0, kVfxDrawClip, nullptr, &g.Colors());
        EXPECT_TRUE(Painted(*b, r)) << s;
    }
    const struct {
        TVfxBevelMode mode;
        TVfxBevelStyle outer, inner;
        TVfxBorderStyle standard;
    } bevels[] = {{bmCustom, TVfxBevelStyle::bvRaised, TVfxBevelStyle::bvLowered, lsNone},
        {bmCustom, TVfxBevelStyle::bvFrameRaised, TVfxBevelStyle::bvNone, lsNone},
        {bmCustom, TVfxBevelStyle::bvShadow, TVfxBevelStyle::bvShadow, lsNone},
        {bmStandard, TVfxBevelStyle::bvNone, TVfxBevelStyle::bvNone, lsRaised},
        {bmStandard, TVfxBevelStyle::bvNone, TVfxBevelStyle::bvNone, lsFrameInset},
        {bmStandard, TVfxBevelStyle::bvNone, TVfxBevelStyle::bvNone, lsWindowBorder},
        {bmEdge, TVfxBevelStyle::bvNone, TVfxBevelStyle::bvNone, lsNone},
        {bmWindows, TVfxBevelStyle::bvNone, TVfxBevelStyle::bvNone, lsNone}};
    // Eight bevel cases in cells 70 wide at steps of 78, so the last one spans x 556 to 626.
    for (int i = 0; i < 8; ++i) {
        TVfxBevel bevel;
        bevel.SetMode(bevels[i].mode);
        bevel.SetStyleOuter(bevels[i].outer);
        bevel.SetStyleInner(bevels[i].inner);
        bevel.SetStandardStyle(bevels[i].standard);
        bevel.SetWidthOuter(3);
        bevel.SetWidthInner(2);
        bevel.SetBorderWidth(2);
        const TRect r = Bounds(10 + i * 78, 80, 70, 50);
        c.Brush().SetColor(clBtnFace);
        bevel.PaintBevel(c, r, false);
        EXPECT_TRUE(Painted(*b, r)) << i;
    }
    c.Font().SetName("Liberation Sans");
    c.Font().SetSize(16);
    c.Font().SetStyle({fsBold});
    c.Font().SetColor(0x804000);
    // Eleven caption styles on a six-column grid: s = 7 gives column 1, row 1, at (114, 200). The
    // grey fill would already make every cell count as painted, so Painted is not checked here.
    for (int s = 0; s < 11; ++s) {
        TVfx3DCaption caption;
        caption.SetStyle(static_cast<TVfxThreeDStyle>(s));
        caption.SetShadowDepth(3);
        caption.SetLightDepth(1);
        caption.SetColor(0, 0xFFFFFF);
        caption.SetColor(1, 0x808080);
        const TRect r = Bounds(10 + (s % 6) * 104, 150 + (s / 6) * 50, 100, 44);
        c.Brush().SetColor(0xE0E0E0);
        c.Brush().SetStyle(bsSolid);
        c.FillRect(r);
        VfxDrawTextExt(c, "Kestrun", &caption, nullptr, kVfxTextEnabled, DT_SINGLELINE | DT_VCENTER,
            Bounds(r.Left + 6, r.Top, 94, 44));
    }
    TVfxFxCaption rotated;
    rotated.SetAngle(30);
    rotated.SetStyle(tdShadow);
    // The box starts with zero size at (330, 200). VfxMeasureText3D sizes it for the rotated text,
    // and the same box is then drawn into and checked.
    TRect box = Bounds(330, 200, 0, 0);
    VfxMeasureText3D("Rotated", &rotated, box, DT_SINGLELINE, 0, true, false, c.Font());
    VfxDrawTextExt(c, "Rotated", &rotated, nullptr, kVfxTextEnabled, DT_SINGLELINE, box);
    EXPECT_TRUE(Painted(*b, box));
    // EXPECT failures do not stop the test, so the picture is saved even when a cell failed.
    SavePngFile(*b, std::string(KESTRUN_BINARY_DIR) + "/controls_gallery.png");
}

}  // namespace
