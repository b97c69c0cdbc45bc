#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/ScrollBars.h"

namespace {

using WindowScrollBars = UiTest;

class TScrolled : public TProbePanel {
public:
    using TProbePanel::TProbePanel;
    std::vector<std::pair<int, int>> vscroll;  // code, position

protected:
    void Dispatch(TMessage& m) override
    {
        if (m.Msg == WM_VSCROLL) {
            vscroll.push_back({LoWord(m.WParam), static_cast<int16_t>(HiWord(m.WParam))});
            return;
        }
        TProbePanel::Dispatch(m);
    }
};

// A shown form with a control `height` pixels tall whose vertical bar has range 0..99,
// page 20 and position `pos`.
TScrolled* ShownVerticalBar(int height, int pos)
{
    TForm* f = MakeForm("F", 200, 200);
    auto* p = Make<TScrolled>(f, "P", Bounds(0, 0, 100, height));
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMax = 99;
    si.nPage = 20;
    si.nPos = pos;
    SetScrollInfo(p->Handle(), SB_VERT, si, true);
    f->Show();
    return p;
}

TEST_F(WindowScrollBars, RangeAndPageShowHideAndClampTheBar)
{
    TForm* f = MakeForm("F", 200, 200);
    auto* p = Make<TScrolled>(f, "P", Bounds(0, 0, 100, 100));
    HWND h = p->Handle();
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 20;
    si.nPos = 95;
    EXPECT_EQ(SetScrollInfo(h, SB_VERT, si, true), 80);  // at most max - page + 1
    EXPECT_TRUE(p->WindowStyle() & WS_VSCROLL);
    EXPECT_EQ(p->ClientWidth(), 100 - kScrollBarSize);
    SCROLLINFO got;
    got.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(h, SB_VERT, got));
    EXPECT_EQ(got.nMax, 99);
    EXPECT_EQ(got.nPage, 20u);
    EXPECT_EQ(got.nPos, 80);
    // A page as large as the range: not needed, hidden; kept with SIF_DISABLENOSCROLL.
    si.fMask = SIF_PAGE;
    si.nPage = 100;
    SetScrollInfo(h, SB_VERT, si, true);
    EXPECT_FALSE(p->WindowStyle() & WS_VSCROLL);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 0);
    si.fMask = SIF_PAGE | SIF_DISABLENOSCROLL;
    SetScrollInfo(h, SB_VERT, si, true);
    EXPECT_TRUE(p->WindowStyle() & WS_VSCROLL);
    EXPECT_EQ(SetScrollPos(h, SB_VERT, 5, true), 0);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 0);
    int lo = -1, hi = -1;
    EXPECT_TRUE(GetScrollRange(h, SB_VERT, lo, hi));
    EXPECT_EQ(hi, 99);
    EXPECT_FALSE(GetScrollRange(0, SB_VERT, lo, hi));
}

TEST_F(WindowScrollBars, ArrowsPagesAndThumbSendScrollRequests)
{
    TScrolled* p = ShownVerticalBar(116, 0);
    TAutomation ui;
    int x = p->ClientWidth() + 8;   // the bar lies right of the client area
    ui.ClickAt(p, TPoint{x, 5});    // up arrow
    ui.ClickAt(p, TPoint{x, 110});  // down arrow
    ui.ClickAt(p, TPoint{x, 90});   // below the thumb
    ASSERT_EQ(p->vscroll.size(), 6u);
    EXPECT_EQ(p->vscroll[0].first, SB_LINEUP);
    EXPECT_EQ(p->vscroll[1].first, SB_ENDSCROLL);
    EXPECT_EQ(p->vscroll[2].first, SB_LINEDOWN);
    EXPECT_EQ(p->vscroll[4].first, SB_PAGEDOWN);
    // Dragging the thumb to the far end gives the last position.
    p->vscroll.clear();
    ui.Drag(p, TPoint{x, 20}, TPoint{x, 200});
    ASSERT_GE(p->vscroll.size(), 3u);
    EXPECT_EQ(p->vscroll.back().first, SB_ENDSCROLL);
    EXPECT_EQ(p->vscroll[p->vscroll.size() - 2], (std::pair<int, int>{SB_THUMBPOSITION, 80}));
    EXPECT_EQ(p->vscroll[p->vscroll.size() - 3], (std::pair<int, int>{SB_THUMBTRACK, 80}));
    // A held arrow repeats after the delay, then quickly.
    p->vscroll.clear();
    ui.Press(p, TPoint{x, 110});
    ui.RunFor(kScrollRepeatDelayMs + 2 * kScrollRepeatMs);
    ui.Release(p, TPoint{x, 110});
    int downs = 0;
    for (auto& e : p->vscroll) downs += e.first == SB_LINEDOWN;
    EXPECT_EQ(downs, 4);  // the press, the end of the delay, two repeats
}

TEST_F(WindowScrollBars, AThumbThatFillsItsTrackStaysWhereItIsWhenDragged)
{
    // 40 pixels: two 16-pixel arrows and an 8-pixel track, all taken by the shortest thumb.
    TScrolled* p = ShownVerticalBar(40, 50);
    TAutomation ui;
    int x = p->ClientWidth() + 8;
    ui.Drag(p, TPoint{x, 20}, TPoint{x, 35});
    ASSERT_GE(p->vscroll.size(), 2u);
    EXPECT_EQ(p->vscroll[p->vscroll.size() - 2], (std::pair<int, int>{SB_THUMBPOSITION, 50}));
}

}  // namespace
