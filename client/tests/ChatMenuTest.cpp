// The chat windows' popup menu: only visible items shown, an item's click closes the menu
// before its handler runs, Escape and a second popup close the first, nothing shown when
// no item is visible.
#include "client/chat/ChatMenu.h"
#include "platform/backend/Automation.h"
#include "platform/backend/Headless.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each test starts with a shown host form that owns a menu of three items, Item0 to Item2,
// captioned "caption 0" to "caption 2" and tagged 0 to 2; every handler logs its item's name and
// checks that the menu has closed and that the sender is that item.
struct ChatMenuTest : UiTest {
    TForm* host = nullptr;
    TChatPopupMenu* menu = nullptr;
    std::vector<std::string> clicked;

    void SetUp() override
    {
        UiTest::SetUp();
        host = new TForm(Application());
        host->SetName("Host");
        host->SetBounds(0, 0, 300, 200);
        host->Show();
        menu = new TChatPopupMenu(host);
        menu->SetName("TestMenu");
        for (int i = 0; i < 3; ++i) {
            std::string name = "Item" + std::to_string(i);
            // `name` is captured by value because the loop's string is gone by the time a handler
            // runs.
            menu->Add(name, "caption " + std::to_string(i), i, [this, name](TObject* s) {
                clicked.push_back(name);
                EXPECT_FALSE(menu->IsPopped()) << "closed before the handler runs";
                EXPECT_EQ(static_cast<TComponent*>(s)->Name(), name);
            });
        }
    }
    void TearDown() override { UiTest::TearDown(); }
};

}  // namespace

TEST_F(ChatMenuTest, ShowsVisibleItemsAndClosesOnAChoice)
{
    // With Item1 hidden, the popup lists only captions 0 and 2 and holds no control named Item1.
    menu->Items(1)->Visible = false;
    TAutomation ui;
    menu->Popup(40, 50);
    ASSERT_TRUE(menu->IsPopped());
    EXPECT_EQ(menu->VisibleCaptions(), (std::vector<std::string>{"caption 0", "caption 2"}));
    EXPECT_EQ(menu->PopupForm()->Left(), 40);
    EXPECT_EQ(menu->PopupForm()->Top(), 50);
    EXPECT_EQ(ui.Find(menu->PopupForm(), "Item1"), nullptr) << "hidden items are not shown";
    ui.Click(ui.Find(menu->PopupForm(), "Item2"));
    EXPECT_EQ(clicked, std::vector<std::string>{"Item2"});
    EXPECT_FALSE(menu->IsPopped());
}

TEST_F(ChatMenuTest, ASecondPopupReplacesTheFirstAndEscapeCloses)
{
    TAutomation ui;
    menu->Popup(10, 10);
    menu->Popup(20, 20);  // the first one's name is free again
    ASSERT_TRUE(menu->IsPopped());
    // PopupCount counts every popup shown, so it reaches 2 here, while PopupForm is the second
    // one, at 20.
    EXPECT_EQ(menu->PopupCount(), 2);
    EXPECT_EQ(menu->PopupForm()->Left(), 20);
    ui.Settle();
    ui.PressKey(VK_ESCAPE);
    EXPECT_FALSE(menu->IsPopped());
    EXPECT_TRUE(clicked.empty());
}

TEST_F(ChatMenuTest, NothingIsShownWithoutVisibleItems)
{
    // Popup with every item hidden shows nothing, so IsPopped stays false and PopupCount stays 0.
    for (int i = 0; i < menu->Count(); ++i) menu->Items(i)->Visible = false;
    menu->Popup(10, 10);
    EXPECT_FALSE(menu->IsPopped());
    EXPECT_EQ(menu->PopupCount(), 0);
}

TEST_F(ChatMenuTest, FreeingTheMenuWhilePoppedIsSafe)
{
    menu->Popup(10, 10);
    // The form is kept so it can be checked once the menu is gone; after Settle, no form may be
    // left under the menu's name.
    TCustomForm* popped = menu->PopupForm();
    ASSERT_NE(popped, nullptr);
    delete menu;
    EXPECT_FALSE(popped->Visible()) << "its window closes with it";
    TAutomation ui;
    ui.Settle();
    EXPECT_EQ(ui.Form("TestMenu"), nullptr);
}
