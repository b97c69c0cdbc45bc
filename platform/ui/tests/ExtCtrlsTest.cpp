// The memo (lines, batched updates, scrolling, click reports), the splitter's limits,
// scroll codes, the scroll bar control, the paint box's retained drawing and a golden
// picture of the standard controls.

#include "platform/ui/ExtCtrls.h"

#include <gtest/gtest.h>

#include "platform/backend/Automation.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/ui/ScrollBarCtrl.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

struct Ext : UiFormTest {
    // Every test measures or draws with the form's font, so a fixed face and height keep row
    // counts, click positions and the golden picture the same from run to run.
    void SetUp() override
    {
        UiFormTest::SetUp();
        form->Font().SetName("굴림체");
        form->Font().SetHeight(-12);
    }
};

TEST_F(Ext, MemoLinesFollowTheTextAndBatchedAddsChangeOnce)
{
    auto* m = Put<TMemo>(form, "M", Bounds(0, 0, 200, 100));
    int changes = 0;
    m->OnChange = [&](TObject*) { ++changes; };
    EXPECT_EQ(m->Lines().Count(), 0);
    m->Lines().BeginUpdate();
    for (int i = 0; i < 50; ++i) m->Lines().Add("line " + std::to_string(i));
    EXPECT_EQ(changes, 0);
    m->Lines().EndUpdate();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(m->Lines().Count(), 50);
    EXPECT_EQ(m->Lines()[49], "line 49");
    EXPECT_EQ(m->Text().substr(0, 14), "line 0\r\nline 1");
    m->Lines().Delete(0);
    EXPECT_EQ(m->Lines()[0], "line 1");
    EXPECT_THROW(m->Lines().Delete(99), EListError);
    m->Lines().Clear();
    EXPECT_EQ(m->Lines().Count(), 0);
    // Clear leaves no lines at all, yet an added empty string is a line of its own.
    m->Lines().Add("");
    EXPECT_EQ(m->Lines().Count(), 1) << "an added empty line counts";
    m->SetText("a\r\nb");
    EXPECT_EQ(m->Lines().Count(), 2);
    EXPECT_EQ(m->CheckConsistency(), "");
}

TEST_F(Ext, MemoScrollsToTheEndAndByWheelNotches)
{
    auto* m = Put<TMemo>(form, "M", Bounds(0, 0, 200, 100));
    m->SetScrollBars(ssVertical);
    m->SetReadOnly(true);
    for (int i = 0; i < 40; ++i) m->Lines().Add("line " + std::to_string(i));
    form->Show();
    a->Settle();
    int visible = m->VisibleRowCount();
    m->ScrollToEnd();
    EXPECT_EQ(m->TopRow(), m->RowCount() - visible);
    // A positive delta of 120 scrolls up by three rows; smaller deltas are kept and add up, so two
    // 60s make the second notch.
    a->Wheel(m, 120);  // one notch up: three rows
    EXPECT_EQ(m->TopRow(), m->RowCount() - visible - 3);
    a->Wheel(m, 60);  // half a notch waits for the other half
    EXPECT_EQ(m->TopRow(), m->RowCount() - visible - 3);
    a->Wheel(m, 60);
    EXPECT_EQ(m->TopRow(), m->RowCount() - visible - 6);
    struct Case {
        uint16_t code;
        int expect;
    };
    // The cases run in order, each starting where the last left off: top gives 0, a line down 1, a
    // page down 1 + visible, a line up visible, then the bottom, then a page up from the bottom.
    const Case cases[] = {{SB_TOP, 0}, {SB_LINEDOWN, 1}, {SB_PAGEDOWN, 1 + visible},
        {SB_LINEUP, visible}, {SB_BOTTOM, m->RowCount() - visible},
        {SB_PAGEUP, m->RowCount() - 2 * visible}};
    for (const Case& c : cases) {
        m->Perform(WM_VSCROLL, c.code, 0);
        EXPECT_EQ(m->TopRow(), c.expect) << c.code;
    }
    // The thumb position rides in the high word of the first parameter and the scroll code in the
    // low word.
    m->Perform(WM_VSCROLL, MakeLong(SB_THUMBPOSITION, 5), 0);
    EXPECT_EQ(m->TopRow(), 5);
}

TEST_F(Ext, MemoWrapsLongLinesAtSpaces)
{
    auto* m = Put<TMemo>(form, "M", Bounds(0, 0, 120, 100));
    m->SetText("alpha beta gamma delta epsilon zeta eta theta");
    EXPECT_GT(m->RowCount(), 2);
    m->SetWordWrap(false);
    EXPECT_EQ(m->RowCount(), 1);
    // With wrapping off, 200 'x' characters with no space fill one row; turning wrapping on cuts
    // that word into several rows while it stays one line.
    m->SetText(std::string(200, 'x'));  // a word longer than the line is cut
    m->SetWordWrap(true);
    EXPECT_GT(m->RowCount(), 2);
    EXPECT_EQ(m->Lines().Count(), 1);
}

TEST_F(Ext, AddingAndRemovingLinesLaysOutOnlyThoseLines)
{
    auto* m = Put<TMemo>(form, "M", Bounds(0, 0, 300, 150));
    const std::string unbroken(2048, 'w');
    const std::string words = "alpha beta gamma delta epsilon zeta eta theta iota kappa";
    m->Lines().BeginUpdate();
    // Odd lines are 2048 'w' characters with no space to break at; even lines are ten short words.
    for (int i = 0; i < 125; ++i) m->Lines().Add(i % 2 ? unbroken : words);
    m->Lines().EndUpdate();
    const int rows = m->RowCount();
    int64_t before = m->LinesMeasured();
    m->Lines().Add(unbroken);
    EXPECT_LE(m->LinesMeasured() - before, 2);  // the new line and the empty one after it
    const int oneLine = m->RowCount() - rows;
    EXPECT_GT(oneLine, 10);  // an unbreakable line is cut into many rows
    before = m->LinesMeasured();
    m->Lines().BeginUpdate();
    // Deleting the first 25 of the 126 lines and then scrolling must reuse the layout already made
    // for the rest, so no line is measured again.
    for (int i = 0; i < 25; ++i) m->Lines().Delete(0);
    m->Lines().EndUpdate();
    m->ScrollToEnd();
    EXPECT_EQ(m->LinesMeasured() - before, 0);
    // What it keeps is what a fresh layout gives.
    auto* fresh = Put<TMemo>(form, "F", Bounds(0, 0, 300, 150));
    fresh->SetText(m->Text());
    EXPECT_EQ(fresh->RowCount(), m->RowCount());
    // 125 + 1 - 25 = 101 lines.
    EXPECT_EQ(fresh->Lines().Count(), 101);
    EXPECT_EQ(m->CheckConsistency(), "");
    // A new width lays everything out again.
    before = m->LinesMeasured();
    m->SetWidth(200);
    // RowCount is called only for its layout work, so the measured count is read after the new
    // width has been applied.
    m->RowCount();
    EXPECT_GE(m->LinesMeasured() - before, 101);
}

TEST_F(Ext, MemoReportsTheClickedLineAndCharacter)
{
    auto* m = Put<TMemo>(form, "M", Bounds(0, 0, 300, 150));
    m->SetReadOnly(true);
    m->Lines().Add("first");
    m->Lines().Add("second line");
    form->Show();
    a->Settle();
    std::vector<std::pair<int, int>> got;
    m->OnTextClick = [&](TObject*, int line, int offset, TMouseButton) {
        got.emplace_back(line, offset);
    };
    TCanvas c(nullptr);
    c.Font().Assign(m->Font());
    int h = c.GetTextMetrics().tmHeight;
    int sec = c.TextWidth("sec");
    int inner = m->ClientRect().Left;
    a->ClickAt(m, TPoint{inner + 2 + sec + 2, h + h / 2});  // on the fourth character, "o"
    a->ClickAt(m, TPoint{280, 2});                          // beyond the end of "first": no report
    a->ClickAt(m, TPoint{20, 5 * h});                       // below the text: no report
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{1, 3}}));
}

TEST_F(Ext, SplitterKeepsBothSidesAtLeastMinSize)
{
    auto* left = Put<TPanel>(form, "L", Bounds(0, 0, 100, 240));
    left->SetAlign(alLeft);
    auto* split = new TSplitter(form);
    split->SetParent(form);
    split->SetLeft(100);
    split->SetAlign(alLeft);
    split->SetMinSize(40);
    auto* rest = Put<TPanel>(form, "R", Bounds(110, 0, 100, 240));
    rest->SetAlign(alClient);
    int moved = 0;
    split->OnMoved = [&](TObject*) { ++moved; };
    form->Show();
    a->Settle();
    EXPECT_EQ(split->FindNeighbour(), left);
    int width = form->ClientWidth();
    struct Case {
        int dx;
        int expect;
    };
    // Drags add up: 100 + 30 = 130; -500 would go below 40, so it stops at MinSize; +500 stops
    // where the client-aligned panel keeps 40, which is the form width minus the splitter and 40.
    const Case cases[] = {{30, 130}, {-500, 40}, {500, width - split->Width() - 40}};
    for (const Case& c : cases) {
        int start = left->Width();
        a->Drag(split, TPoint{1, 50}, TPoint{1 + c.dx, 50});
        EXPECT_EQ(left->Width(), c.expect) << "from " << start << " by " << c.dx;
        EXPECT_GE(rest->Width(), 40);
    }
    EXPECT_EQ(moved, 3);
    // The left-aligned splitter sits right after the left panel, so its Left equals that panel's
    // width.
    EXPECT_EQ(split->Left(), left->Width());
}

TEST_F(Ext, ScrollModelCodesTable)
{
    TScrollModel m;
    SCROLLINFO i;
    i.fMask = SIF_ALL;
    i.nMin = 0;
    i.nMax = 99;
    i.nPage = 10;
    i.nPos = 50;
    m.SetInfo(i);
    // The highest position is nMax - nPage + 1 = 99 - 10 + 1 = 90, which keeps a whole page inside
    // the range.
    EXPECT_EQ(m.MaxPosition(), 90);
    struct Case {
        uint16_t code;
        int thumb;
        int expect;
    };
    // Each case starts from position 50, as SB_ENDSCROLL returning 50 shows. Lines move by the
    // passed 1, pages by nPage 10, and thumb values clamp to 0-90, so 500 gives 90 and -5 gives 0.
    const Case cases[] = {{SB_LINEUP, 0, 49}, {SB_LINEDOWN, 0, 51}, {SB_PAGEUP, 0, 40},
        {SB_PAGEDOWN, 0, 60}, {SB_TOP, 0, 0}, {SB_BOTTOM, 0, 90}, {SB_THUMBTRACK, 77, 77},
        {SB_THUMBPOSITION, 500, 90}, {SB_THUMBTRACK, -5, 0}, {SB_ENDSCROLL, 0, 50}};
    for (const Case& c : cases) EXPECT_EQ(m.PositionFor(c.code, 1, c.thumb), c.expect) << c.code;
    // Bad ranges are mended, never trusted.
    i.nMin = 10;
    i.nMax = 5;
    i.nPage = 1000;
    m.SetInfo(i);
    EXPECT_EQ(m.CheckConsistency(), "");
    // With nMin 10 above nMax 5, the position ends at the minimum, 10.
    EXPECT_EQ(m.Position(), 10);
}

TEST_F(Ext, ScrollBarControlScrollsByArrowsAndKeys)
{
    auto* sb = new TScrollBar(form);
    sb->SetParent(form);
    sb->SetBounds(0, 0, 200, 16);
    sb->SetParams(0, 0, 10);
    sb->SetLargeChange(4);
    std::vector<int> codes;
    sb->OnScroll = [&](TObject*, uint16_t code, int& pos) {
        codes.push_back(code);
        if (pos == 9) pos = 8;  // the handler may change the position
    };
    form->Show();
    a->Settle();
    // x 195 of a 200-wide bar is on the right arrow, which moves one step, from 0 to 1.
    a->ClickAt(sb, TPoint{195, 8});  // right arrow
    EXPECT_EQ(sb->Position(), 1);
    sb->SetFocus();
    a->PressKey(VK_NEXT);
    // PageDown moves by the large change 4 (from 1 to 5), End goes to the maximum 10, and Left
    // would give 9 but OnScroll turns 9 into 8.
    EXPECT_EQ(sb->Position(), 5);
    a->PressKey(VK_END);
    EXPECT_EQ(sb->Position(), 10);
    a->PressKey(VK_LEFT);
    EXPECT_EQ(sb->Position(), 8);
    EXPECT_THROW(sb->SetParams(0, 5, 1), EInvalidOperation);
}

TEST_F(Ext, PaintBoxKeepsDrawingsMadeOutsidePainting)
{
    auto* pb = Put<TPaintBox>(form, "P", Bounds(10, 10, 50, 50));
    form->Show();
    a->Settle();
    pb->Canvas()->Brush().SetColor(clRed);
    // The fill is made outside OnPaint; the paint box must keep it and show it again on later
    // repaints.
    pb->Canvas()->FillRect(TRect{0, 0, 20, 20});
    a->Settle();
    form->Invalidate();  // a full repaint must not lose it
    a->Settle();
    TBitmap shot = a->Snapshot(form);
    // The box is at (10,10), so form pixel (15,15) is box pixel (5,5) inside the red square, and
    // (40,40) is box pixel (30,30) outside it.
    EXPECT_EQ(shot.GetPixel(15, 15), RGB(255, 0, 0));
    EXPECT_NE(shot.GetPixel(40, 40), RGB(255, 0, 0));
    int painted = 0;
    pb->OnPaint = [&](TObject*) {
        ++painted;
        pb->Canvas()->Brush().SetColor(clBlue);
        pb->Canvas()->FillRect(TRect{30, 30, 40, 40});
    };
    pb->Invalidate();
    a->Settle();
    shot = a->Snapshot(form);
    EXPECT_GE(painted, 1);
    EXPECT_EQ(shot.GetPixel(15, 15), RGB(255, 0, 0));
    // OnPaint's blue square at box (30,30)-(40,40) shows at form (40,40)-(50,50), while the
    // earlier red drawing survives the repaint.
    EXPECT_EQ(shot.GetPixel(45, 45), RGB(0, 0, 255));
}

TEST_F(Ext, GoldenPictureOfTheStandardControls)
{
    auto* panel = Put<TPanel>(form, "Panel", Bounds(0, 0, 320, 240));
    panel->SetAlign(alClient);
    panel->SetBevelInner(bvLowered);
    panel->SetBorderWidth(2);
    auto* l = Put<TLabel>(panel, "L", Bounds(10, 10, 0, 0));
    l->SetCaption("&Nickname 닉네임");
    auto* e = Put<TEdit>(panel, "E", Bounds(10, 28, 140, 21));
    e->SetText("kestrun");
    auto* pw = Put<TEdit>(panel, "P", Bounds(160, 28, 140, 21));
    pw->SetPasswordChar(u'*');
    pw->SetText("secret");
    auto* b = Put<TButton>(panel, "B", Bounds(10, 58, 75, 25));
    b->SetCaption("확인");
    b->SetDefault(true);
    auto* cb = Put<TCheckBox>(panel, "C", Bounds(100, 62, 100, 17));
    cb->SetCaption("Save");
    cb->SetChecked(true);
    auto* r1 = Put<TRadioButton>(panel, "R1", Bounds(200, 62, 50, 17));
    r1->SetCaption("A");
    r1->SetChecked(true);
    auto* r2 = Put<TRadioButton>(panel, "R2", Bounds(250, 62, 50, 17));
    r2->SetCaption("B");
    auto* lb = Put<TListBox>(panel, "LB", Bounds(10, 92, 120, 60));
    for (const char* s : {"제1서버", "제2서버", "제3서버", "제4서버", "제5서버"})
        lb->Items().Add(s);
    lb->SetItemIndex(1);
    auto* combo = Put<TComboBox>(panel, "CB", Bounds(140, 92, 120, 21));
    combo->Items().Add("19 x 19");
    combo->SetItemIndex(0);
    auto* memo = Put<TMemo>(panel, "M", Bounds(10, 160, 250, 60));
    memo->SetScrollBars(ssVertical);
    memo->Lines().Add("흑: 이창호");
    memo->Lines().Add("White: Cho Hunhyun");
    auto* bevel = Put<TBevel>(panel, "V", Bounds(270, 92, 40, 40));
    bevel->SetShape(bsFrame);
    form->Show();
    a->Settle();
    TBitmap shot = a->Snapshot(form);
    std::string golden =
        std::string(KESTRUN_SOURCE_DIR) + "/platform/ui/tests/golden/std_controls.png";
    // With KESTRUN_UPDATE_GOLDEN set, the current picture is written over the golden file before
    // that file is read back, so such a run records the picture rather than testing it.
    if (std::getenv("KESTRUN_UPDATE_GOLDEN")) SavePngFile(shot, golden);
    TBitmap want = LoadPngFile(golden);
    // Sizes are asserted first so the pixel loop never reads outside the golden picture.
    ASSERT_EQ(want.Width(), shot.Width());
    ASSERT_EQ(want.Height(), shot.Height());
    int diff = 0;
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x) diff += shot.GetPixel(x, y) != want.GetPixel(x, y);
    EXPECT_EQ(diff, 0);
}

TEST_F(Ext, PanelBevelsInsetAlignedChildrenUnlessTurnedOff)
{
    auto* panel = Put<TPanel>(form, "P", Bounds(0, 0, 100, 80));
    panel->SetBevelOuter(bvLowered);
    panel->SetBevelInner(bvRaised);
    panel->SetBorderWidth(2);
    auto* child = Put<TPanel>(panel, "C", Bounds(0, 0, 10, 10));
    child->SetAlign(alClient);
    form->Show();
    a->Settle();
    // Each of the two bevels takes 1 pixel and the border 2, so the child is inset 4 on each side:
    // 100 - 8 = 92 wide and 80 - 8 = 72 high.
    EXPECT_EQ(child->BoundsRect(), Bounds(4, 4, 92, 72)) << "two bevels and the border";

    panel->SetBevelInsetsChildren(false);
    a->Settle();
    // Without bevel insets only the 2-pixel border remains: 100 - 4 = 96 and 80 - 4 = 76.
    EXPECT_EQ(child->BoundsRect(), Bounds(2, 2, 96, 76)) << "the border only";
    panel->SetBevelInsetsChildren(true);
    a->Settle();
    EXPECT_EQ(child->BoundsRect(), Bounds(4, 4, 92, 72));
}

}  // namespace
