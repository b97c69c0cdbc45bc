// The client's skinned look: the main window's bars, tabs and side buttons in the lobby,
// and a game window with the lent tool and navigation buttons. Probes say what the
// pictures mean; the golden pictures keep the whole look.
#include <gtest/gtest.h>

#include "client/forms/MainForm.h"
#include "client/game/GameForm.h"
#include "client/info/InfoForm.h"
#include "client/session/FixedFields.h"
#include "controls/LabelButton.h"
#include "controls/VfxScrollText.h"
#include "client/tests/MainFormTestSupport.h"
#include "platform/backend/GoldenImage.h"
#include "resources/pictures/Pictures.h"

namespace {

struct SkinnedLook : MainFormFixture {
    std::unique_ptr<TAutomation> ui;
    void SetUp() override
    {
        MainFormFixture::SetUp();
        CreateShown();
        SetTimeOfDay(9, 30, 0);
        ui = std::make_unique<TAutomation>();
        ui->Settle();
    }
    void TearDown() override
    {
        ui.reset();
        MainFormFixture::TearDown();
    }
    COLORREF At(TControl* c, int x, int y)
    {
        const TBitmap shot = ui->Snapshot(form);
        const TPoint p = c->ClientToScreen(TPoint{x, y});
        const TPoint f = form->ClientToScreen(TPoint{0, 0});
        return shot.GetPixel(p.X - f.X, p.Y - f.Y);
    }
    void ExpectGolden(const std::string& name)
    {
        const std::string problem = CompareWithGolden(ui->Snapshot(form),
            std::string(KESTRUN_SOURCE_DIR) + "/client/tests/golden/" + name,
            std::string(KESTRUN_BINARY_DIR) + "/" + name);
        EXPECT_TRUE(problem.empty()) << problem;
    }
};

TEST_F(SkinnedLook, LobbyBarsTabsAndSideButtons)
{
    // The bars wear their wallpaper, tiled from the corner.
    const TBitmap& paper = SharedResourceBitmap("wallbar");
    EXPECT_EQ(At(form->TopP, 300, 20), paper.GetPixel(300 % paper.Width(), 20));
    EXPECT_EQ(At(form->BotP, 450, 1), paper.GetPixel(450 % paper.Width(), 1));
    // The lobby tab is down: sunken frame, dark on the top-left.
    TepSpeedButton* lobby = form->CtrlBtn[0];
    EXPECT_TRUE(lobby->Down());
    EXPECT_EQ(At(lobby, 0, 0), ColorToRgbValue(clBtnShadow));
    // A shown view tab hovers with its text in the hot colour and clicks down.
    form->CtrlBtn[1]->SetVisible(true);
    TepSpeedButton* view1 = form->CtrlBtn[1];
    ui->MoveTo(view1, TPoint{60, 10});
    EXPECT_TRUE(view1->Hot());
    EXPECT_EQ(At(view1, 0, 0), ColorToRgbValue(clBtnHighlight));  // raised
    ui->MoveTo(form->TopP, TPoint{300, 10});
    EXPECT_FALSE(view1->Hot());
    // The system buttons carry glyphs, no captions.
    for (TepSpeedButton* b : {form->SBtn1, form->SBtn2, form->SBtn3}) {
        EXPECT_TRUE(b->Caption().empty());
        EXPECT_GT(b->Glyph().Width(), 0);
    }
    // The ticker moves on real time; the picture is taken with its text at the start.
    if (TInfoForm* info = InfoForm()) {
        info->ScrlText->StopScroll();
        info->ScrlText->Invalidate();
        ui->Settle();
    }
    ExpectGolden("main-lobby.png");
}

TEST_F(SkinnedLook, GameWindowToolAndNavigationButtons)
{
    LiveGVar().CreateUserTable(10);
    TGameOpenPacket open;
    StrToFixed10("caster01", open.Caster.Name1);
    open.Caster.Kind = kClientKind;
    open.Slot = 0;
    open.MainTime = open.BlackTime = open.WhiteTime = 3600;
    form->Games.GameOpened(open);
    form->Games.MoveReceived(MakeMovePacket(0, 1, 4, 4, 0));
    form->SetTab(1);
    ui->Settle();
    TepSpeedButton* tool = form->Games.ToolButtons[0];
    ASSERT_TRUE(tool->Showing());
    // One grey ring; the gradient fades from white to the hot colour as the mouse enters.
    EXPECT_EQ(At(tool, 0, 0), RGB(128, 128, 128));
    EXPECT_EQ(At(tool, 5, 1), RGB(255, 255, 255));
    ui->MoveTo(tool, TPoint{10, 9});
    EXPECT_EQ(At(tool, 5, 1), RGB(194, 202, 207));  // $CCC7BE, 1/18 of the way to white
    // The bevel under it shows as a shadow on its right.
    EXPECT_EQ(At(tool, tool->Width(), 5), RGB(128, 128, 128));
    // Navigation buttons are flat, with glyphs.
    for (TepSpeedButton* b : form->Games.NavButtons) {
        EXPECT_TRUE(b->Flat());
        EXPECT_GT(b->Glyph().Width(), 0);
    }
    // The caption-and-glyph button, lent to the shown game window, shows the points.
    TepLabelButton* score = form->Games.PointBtn;
    ASSERT_NE(score, nullptr);
    EXPECT_TRUE(score->Showing());
    EXPECT_EQ(score->Caption(), "0 point");
    EXPECT_EQ(score->Layout(), blGlyphTop);
    EXPECT_GT(score->Glyph().Width(), 0);
    EXPECT_EQ(score->Width(), 98);
    EXPECT_EQ(score->Height(), 43);
    ui->MoveTo(form->TopP, TPoint{300, 10});
    ExpectGolden("main-game.png");
}

}  // namespace
