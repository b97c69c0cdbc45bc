// Several game windows in one main window: four live games and the record view exist at
// once, each tab shows its own board, and the main window can be freed with them open.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "client/forms/MainForm.h"
#include "client/game/GameControls.h"
#include "client/game/GameForm.h"
#include "client/painter/BoardPainter.h"
#include "client/session/FixedFields.h"
#include "client/tests/MainFormTestSupport.h"

namespace {

TGameOpenPacket OpenRecord(int slot)
{
    TGameOpenPacket p;
    StrToFixed10("caster01", p.Caster.Name1);
    p.Caster.Kind = kClientKind;
    p.Slot = uint8_t(slot);
    p.MainTime = p.BlackTime = p.WhiteTime = 3600;
    return p;
}

// Each slot's one stone: live slot s at (s + 1, s + 1), the record's at (11, 11).
constexpr int kRecordPoint = 11;
int OwnPoint(int slot) { return slot == kFileSlot ? kRecordPoint : slot + 1; }

struct GameWindows : MainFormFixture {
    void SetUp() override
    {
        MainFormFixture::SetUp();
        CreateShown();  // the chat windows exist: the room chat docks into the shown game
        LiveGVar().CreateUserTable(10);
    }
    TGameForm* Game(int slot) { return dynamic_cast<TGameForm*>(form->Games.GameFormOfSlot(slot)); }

    // Opens the live slots given, one stone each, then the record view.
    void OpenGames(std::initializer_list<int> liveSlots)
    {
        for (int s : liveSlots) {
            form->Games.GameOpened(OpenRecord(s));
            form->Games.MoveReceived(
                MakeMovePacket(uint16_t(s), 1, uint8_t(OwnPoint(s)), uint8_t(OwnPoint(s)), 0));
        }
        ASSERT_TRUE(form->Records.LoadGameRecord(home->WriteFile("one.sgf", "(;PB[B]PW[W];B[kk])")))
            << form->Records.RecordError();
    }
};

TEST_F(GameWindows, FourLiveGamesAndTheRecordViewAtOnce)
{
    OpenGames({0, 1, 2, 3});
    TAutomation ui;
    std::set<TGameForm*> windows;
    for (int s = 0; s < kSlotCount; ++s) {
        SCOPED_TRACE(s);
        ASSERT_NE(Game(s), nullptr);
        windows.insert(Game(s));
        // Automation finds each window, and its controls, by the window's own name.
        const std::string name = "GameForm" + std::to_string(s + 1);
        EXPECT_EQ(Game(s)->Name(), name);
        EXPECT_EQ(ui.Find(name + ".VarBtn"), Game(s)->VarBtn);
        EXPECT_EQ(Game(s)->Board().MoveCount(), 1);
    }
    EXPECT_EQ(windows.size(), size_t(kSlotCount));

    for (int tab = 1; tab <= kSlotCount; ++tab) {
        SCOPED_TRACE(tab);
        form->SetTab(tab);
        TGameForm* shown = Game(tab - 1);
        EXPECT_TRUE(shown->Visible());
        EXPECT_EQ(shown->Parent(), form->BaseP);
        EXPECT_EQ(form->Games.PaintBox->Parent(), shown->LBaseP);
        for (int s = 0; s < kSlotCount; ++s) {
            if (s != tab - 1) {
                EXPECT_FALSE(Game(s)->Visible()) << s;
            }
            const int p = OwnPoint(s);
            EXPECT_EQ(form->Games.Painter->Stone(p, p), s == tab - 1 ? GoBlack : GoEmpty) << s;
        }
    }
    EXPECT_TRUE(ui.Problems().empty());
}

TEST_F(GameWindows, MainWindowFreedWithGamesOpen)
{
    OpenGames({0, 2});
    // The shown game holds the lent buttons, the paint box and the room chat; the other
    // windows keep pointers to the buttons they were lent before.
    form->SetTab(1);
    form->SetTab(3);
    form->SetTab(5);
    form->SetTab(1);
    ASSERT_EQ(form->Games.PaintBox->Parent(), Game(0)->LBaseP);
    delete form;
    form = nullptr;
    EXPECT_EQ(MainForm(), nullptr);
}

TEST_F(GameWindows, AFreedGameWindowGivesBackWhatItWasLent)
{
    OpenGames({0, 1});
    form->SetTab(1);
    TControl* tool = form->Games.ToolButtons[0];
    TControl* bevel = form->Games.ToolBevels[0];
    TControl* nav = form->Games.NavButtons[0];
    ASSERT_TRUE(Game(0)->ContainsControl(tool));
    ASSERT_TRUE(Game(0)->ContainsControl(form->Games.PaintBox));
    form->SetTab(0);  // the lobby: the hidden window keeps what it was lent
    delete form->Games.Slots[0].GameForm;
    form->Games.Slots[0].GameForm = nullptr;
    // Still the main window's, and its only: freed once, with it.
    EXPECT_EQ(form->FindComponent("ToolBtn0"), tool);
    EXPECT_EQ(form->FindComponent("ToolBvl0"), bevel);
    EXPECT_EQ(form->FindComponent("NavBtn0"), nav);
    EXPECT_EQ(tool->Parent(), nullptr);
    EXPECT_EQ(form->Games.PaintBox->Parent(), nullptr);
    form->SetTab(2);
    EXPECT_TRUE(Game(1)->ContainsControl(tool));
    EXPECT_TRUE(Game(1)->ContainsControl(form->Games.PaintBox));
    EXPECT_EQ(form->Games.Painter->Stone(OwnPoint(1), OwnPoint(1)), GoBlack);
}

TEST_F(GameWindows, TenToolButtonsExistAndTheFirstFourAreLent)
{
    OpenGames({0});
    form->SetTab(1);
    for (size_t i = 0; i < form->Games.ToolButtons.size(); ++i) {
        SCOPED_TRACE(i);
        TControl* tool = form->Games.ToolButtons[i];
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(form->FindComponent("ToolBtn" + std::to_string(i)), tool);
        EXPECT_EQ(tool->Tag(), int(i));
        EXPECT_EQ(Game(0)->ContainsControl(tool), i < 4);
        EXPECT_EQ(Game(0)->ContainsControl(form->Games.ToolBevels[i]), i < 4);
    }
}

}  // namespace
