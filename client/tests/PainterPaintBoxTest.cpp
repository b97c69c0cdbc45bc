// The painter on its paint box in a form of the headless backend: the paint pass draws
// the board, a point drawn outside it reaches the form's surface, and clicks arrive as
// board points.
#include <vector>

#include "client/painter/BoardPaintBox.h"
#include "client/tests/PainterTestSupport.h"
#include "platform/backend/Automation.h"
#include "platform/backend/Headless.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/Forms.h"
#include "platform/ui/tests/UiTestSupport.h"

using namespace painter_test;

namespace {

struct PaintBoxTest : UiTest {
    TForm* form = nullptr;
    TBoardPaintBox* box = nullptr;
    std::unique_ptr<TVeskGoPB> painter;

    void SetUp() override
    {
        UiTest::SetUp();
        Application()->CreateForm(form);
        form->SetName("Game");
        form->SetBorderStyle(bsNone);
        form->SetBounds(50, 50, 420, 420);
        form->SetColor(kNormalSurround);
        box = new TBoardPaintBox(form);
        box->SetName("Board");
        box->SetBounds(20, 20, 10, 10);
        box->SetParent(form);
        painter = std::make_unique<TVeskGoPB>(
            box, &SharedResourceBitmap("bedge"), &SharedResourceBitmap("based"));
        box->SetPainter(painter.get());
        form->Show();
        painter->SetBoardSize(9);
        painter->SetBoardPixels(9 * 40);
    }
    void TearDown() override
    {
        if (box) box->SetPainter(nullptr);
        UiTest::TearDown();
    }
};

}  // namespace

TEST_F(PaintBoxTest, TheBoxTakesTheBoardSize)
{
    EXPECT_EQ(box->Width(), 9 * 40 + 14);
    EXPECT_EQ(box->Height(), 9 * 40 + 14);
    EXPECT_EQ(box->Left(), 20);
}

TEST_F(PaintBoxTest, PaintPassDrawsTheBoardAndPointsReachTheSurface)
{
    TAutomation ui;
    painter->SetPoint(GoBlack, 5, 5, 0);
    TBitmap shot = ui.Snapshot(box);
    const TPoint c = painter->PointCentre(5, 5);
    EXPECT_LT(Luma(shot.GetPixel(c.X + 1, c.Y + 1)), 80);
    // The grid of an untouched point, from the paint pass.
    const TPoint g = painter->PointCentre(2, 2);
    EXPECT_EQ(shot.GetPixel(g.X, g.Y), RGB(1, 1, 1));

    // Drawn outside a paint pass, into the retained surface.
    painter->SetPoint(GoWhite, 3, 3, 0);
    ui.Settle();
    shot = ui.Snapshot(box);
    const TPoint w = painter->PointCentre(3, 3);
    EXPECT_GT(Luma(shot.GetPixel(w.X + 1, w.Y + 1)), 185);

    // A full repaint of the form keeps what the painter holds.
    form->Invalidate();
    shot = ui.Snapshot(box);
    EXPECT_GT(Luma(shot.GetPixel(w.X + 1, w.Y + 1)), 185);
    EXPECT_LT(Luma(shot.GetPixel(c.X + 1, c.Y + 1)), 80);
}

TEST_F(PaintBoxTest, ClicksArriveAsBoardPoints)
{
    TAutomation ui;
    std::vector<std::array<int, 3>> clicks;
    painter->OnClick = [&](TMouseButton button, int32_t x, int32_t y) {
        clicks.push_back({int(button), x, y});
    };
    ui.ClickAt(box, TPoint{45, 85});
    ui.ClickAt(box, TPoint{359, 5}, mbRight);
    ui.ClickAt(box, TPoint{365, 5});  // on the edge strip
    ui.Press(box, TPoint{10, 10});
    ui.Release(box, TPoint{50, 10});  // released over another point
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0], (std::array<int, 3>{int(mbLeft), 2, 3}));
    EXPECT_EQ(clicks[1], (std::array<int, 3>{int(mbRight), 9, 1}));
}

TEST_F(PaintBoxTest, DrawingWhileHiddenIsKeptForTheNextPaint)
{
    TAutomation ui;
    box->Hide();
    EXPECT_TRUE(painter->SetPoint(GoBlack, 7, 7, 12));  // nothing to draw on: kept only
    painter->Repaint();
    box->Show();
    const TBitmap shot = ui.Snapshot(box);
    const TPoint c = painter->PointCentre(7, 7);
    EXPECT_LT(Luma(shot.GetPixel(c.X - 12, c.Y + 12)), 90);
    EXPECT_EQ(painter->Mark(7, 7), 12);
}
