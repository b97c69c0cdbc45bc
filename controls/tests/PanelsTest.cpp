// The parent's picture under transparent controls, the panel's tiles and bevels, the
// bevel shapes, the label's 3D text and the splitter's start.

#include "controls/Bevel.h"
#include "controls/DrawUtils.h"
#include "controls/EffectLabel.h"
#include "controls/ImagePanel.h"
#include "controls/Splitter.h"
#include "controls/tests/SkinTestSupport.h"

namespace {

using Panels = SkinTest;

// A graphic control that fills itself with its colour.
class TBlock : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;

protected:
    void Paint() override
    {
        Canvas()->Brush().SetColor(Color());
        Canvas()->FillRect(ClientRect());
    }
};

class TWinBlock : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    void Paint() override
    {
        Canvas()->Brush().SetColor(Color());
        Canvas()->FillRect(ClientRect());
    }
};

TBitmap ParentImageOf(TControl* c)
{
    TBitmap b(c->Width(), c->Height());
    b.Canvas()->Brush().SetColor(clBlack);
    b.Canvas()->FillRect(TRect{0, 0, c->Width(), c->Height()});
    DrawParentImage(c, b.Canvas());
    return b;
}

TEST_F(Panels, ParentImageShowsTheParentAndTheSiblingsBeneath)
{
    form->SetColor(clWhite);
    auto* target = Put<TBlock>(form, "Target", Bounds(10, 10, 40, 40));
    auto* before = Put<TBlock>(form, "Before", Bounds(0, 0, 20, 20));
    before->SetColor(clRed);
    form->SetChildOrder(before, 0);  // beneath the target
    auto* after = Put<TBlock>(form, "After", Bounds(40, 40, 20, 20));
    after->SetColor(clBlue);
    auto* windowed = Put<TWinBlock>(form, "Windowed", Bounds(10, 40, 10, 10));
    windowed->SetColor(clLime);
    auto* first = Put<TBlock>(form, "First", Bounds(100, 100, 10, 10));
    form->SetChildOrder(first, 0);
    form->Show();

    TBitmap b = ParentImageOf(target);
    EXPECT_EQ(b.GetPixel(5, 5), RGB(255, 0, 0));        // the earlier sibling shows through
    EXPECT_EQ(b.GetPixel(35, 35), RGB(255, 255, 255));  // the later one does not
    EXPECT_EQ(b.GetPixel(3, 35), RGB(255, 255, 255));   // nor the windowed one
    EXPECT_EQ(b.GetPixel(20, 20), RGB(255, 255, 255));
    // The first child sees only the parent's own painting.
    EXPECT_EQ(ParentImageOf(first).GetPixel(2, 2), RGB(255, 255, 255));
    // A windowed control sees every overlapping non-windowed sibling, before or after it.
    TBitmap w = ParentImageOf(windowed);
    EXPECT_EQ(w.GetPixel(1, 1), RGB(255, 255, 255));
    auto* over = Put<TBlock>(form, "Over", Bounds(12, 42, 4, 4));
    over->SetColor(clYellow);
    EXPECT_EQ(ParentImageOf(windowed).GetPixel(3, 3), RGB(255, 255, 0));
}

TEST_F(Panels, WallpaperTilesAndNestedBevels)
{
    auto* paper = new TepBitmap(form);
    auto tile = std::make_unique<TBitmap>(30, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 30; ++x) tile->SetPixel(x, y, RGB(uint8_t(x * 8), uint8_t(y * 6), 0));
    paper->Bitmap().SetGraphic(std::move(tile));
    auto* p = Put<TepImagePanel>(form, "P", Bounds(0, 0, 100, 100));
    p->SetWallpaper(paper);
    p->SetBevelOuter(bvNone);
    form->Show();
    // Tiles from the corner: the fourth column and third row, cut by the edges.
    EXPECT_EQ(At(p, 95, 85), RGB(uint8_t(5 * 8), uint8_t(5 * 6), 0));
    EXPECT_EQ(At(p, 31, 41), RGB(8, 6, 0));
    // Raised outside, lowered inside, 2 pixels of border: the inner ring 3 pixels in.
    p->SetBevelOuter(bvRaised);
    p->SetBevelInner(bvLowered);
    p->SetBevelWidth(1);
    p->SetBorderWidth(2);
    p->SetBevelInnerColor(clWhite);
    p->SetBevelOuterColor(clBlack);
    EXPECT_EQ(At(p, 0, 50), RGB(255, 255, 255));
    EXPECT_EQ(At(p, 99, 50), RGB(0, 0, 0));
    EXPECT_EQ(At(p, 3, 50), RGB(0, 0, 0));  // lowered: dark on the left
    EXPECT_EQ(At(p, 96, 50), RGB(255, 255, 255));
    // Freeing the wallpaper holder leaves the panel plain.
    delete paper;
    EXPECT_EQ(p->Wallpaper(), nullptr);
    EXPECT_EQ(At(p, 50, 50), ColorToRgbValue(clBtnFace));
}

TEST_F(Panels, BevelShapes)
{
    auto* b = Put<TepBevel>(form, "B", Bounds(10, 10, 20, 10));
    b->SetInnerColor(clWhite);
    b->SetOuterColor(clBlack);
    form->SetColor(TColor(0x808080));
    form->Show();
    const COLORREF grey = RGB(128, 128, 128), white = RGB(255, 255, 255), black = 0;
    b->SetShape(bsTopLine);
    EXPECT_EQ(At(b, 5, 0), black);
    EXPECT_EQ(At(b, 5, 1), white);
    EXPECT_EQ(At(b, 5, 2), grey);
    EXPECT_EQ(At(b, 5, 9), grey);
    b->SetShape(bsFrame);  // etched: a dark ring over a light one moved by one
    EXPECT_EQ(At(b, 0, 0), black);
    EXPECT_EQ(At(b, 1, 1), white);
    EXPECT_EQ(At(b, 18, 8), black);
    EXPECT_EQ(At(b, 19, 9), white);
    b->SetStyle(bsRaised);
    b->SetShape(bsRightLine);
    EXPECT_EQ(At(b, 18, 5), white);
    EXPECT_EQ(At(b, 19, 5), black);
    EXPECT_EQ(At(b, 17, 5), grey);
}

TEST_F(Panels, LabelDrawsItsCaptionOnceOrInThreeColours)
{
    auto* l = Put<TepLabel>(form, "L", Bounds(10, 10, 80, 20));
    l->SetColor(clWhite);
    l->SetParentColor(false);
    l->Font().SetColor(clBlack);
    l->SetInnerColor(clRed);
    l->SetOuterColor(clBlue);
    l->SetCaption("IIII");
    form->Show();
    l->Font().SetHeight(-16);
    // Pixels near a colour (text edges are smoothed).
    auto count = [&](COLORREF want) {
        TBitmap shot = ui->Snapshot(l);
        int n = 0;
        for (int y = 0; y < shot.Height(); ++y)
            for (int x = 0; x < shot.Width(); ++x) {
                const COLORREF p = shot.GetPixel(x, y);
                n += std::abs(GetRValue(p) - GetRValue(want)) < 60 &&
                    std::abs(GetGValue(p) - GetGValue(want)) < 60 &&
                    std::abs(GetBValue(p) - GetBValue(want)) < 60;
            }
        return n;
    };
    EXPECT_GT(count(RGB(255, 0, 0)), 0);
    EXPECT_GT(count(RGB(0, 0, 255)), 0);
    l->SetUseInnerColor(false);
    l->SetUseOuterColor(false);
    EXPECT_EQ(count(RGB(255, 0, 0)), 0);
    EXPECT_EQ(count(RGB(0, 0, 255)), 0);
    EXPECT_GT(count(RGB(0, 0, 0)), 0);
    // No caption: no text, still the background effect.
    l->SetCaption("");
    l->SetGradEffect(true);
    l->SetGradColor(clRed);
    l->SetGradKind(gdLeft);
    EXPECT_EQ(count(RGB(0, 0, 0)), 0);
    EXPECT_EQ(At(l, 0, 5), RGB(255, 0, 0));
}

TEST_F(Panels, SplitterWithoutANeighbourDoesNotSize)
{
    auto* host = Put<TepImagePanel>(form, "Host", Bounds(0, 0, 200, 100));
    auto* s = Put<TepSplitter>(host, "S", Bounds(0, 0, 4, 10));
    s->SetAlign(alLeft);
    int moved = 0;
    s->OnMoved = [&](TObject*) { ++moved; };
    form->Show();
    ui->Press(s, TPoint{1, 10});
    EXPECT_FALSE(s->Sizing());
    ui->Release(s, TPoint{1, 10});
    EXPECT_EQ(moved, 0);
}

}  // namespace
