// Pop-up menus on the headless backend: choosing by keys, accelerators and mouse,
// sub-menus, disabled, hidden and separator items, and closing without a choice.

#include "platform/ui/Menus.h"

#include <gtest/gtest.h>

#include "platform/backend/Automation.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

struct Menus : UiFormTest {
    TPopupMenu* menu = nullptr;
    std::vector<std::string> clicked;
    void SetUp() override
    {
        UiFormTest::SetUp();
        menu = new TPopupMenu(form);
        form->Show();
        a->Settle();
    }
    TMenuItem* Item(TMenuItem* parent, const std::string& caption, intptr_t tag = 0)
    {
        auto* i = new TMenuItem(form);
        i->SetCaption(caption);
        i->SetTag(tag);
        i->OnClick = [this](
                         TObject* s) { clicked.push_back(static_cast<TMenuItem*>(s)->Caption()); };
        parent->Add(i);
        return i;
    }
};

TEST_F(Menus, KeysWalkOverSeparatorsDisabledAndHiddenItems)
{
    Item(menu->Items(), "&Copy");
    Item(menu->Items(), "-");
    Item(menu->Items(), "Hidden")->SetVisible(false);
    Item(menu->Items(), "Dim")->SetEnabled(false);
    Item(menu->Items(), "&Info");
    a->WhenModal([&](TCustomForm*) {
        a->PressKey(VK_DOWN);    // Copy
        a->PressKey(VK_DOWN);    // over the line to Dim
        a->PressKey(VK_RETURN);  // disabled: nothing
        a->PressKey(VK_DOWN);    // Info
        a->PressKey(VK_RETURN);
    });
    menu->Popup(50, 50);
    EXPECT_EQ(clicked, (std::vector<std::string>{"&Info"}));
    EXPECT_FALSE(menu->IsOpen());
}

TEST_F(Menus, AcceleratorAndEscape)
{
    Item(menu->Items(), "&Copy");
    Item(menu->Items(), "&Paste");
    a->WhenModal([&](TCustomForm*) { a->TypeText("p"); });
    menu->Popup(10, 10);
    a->WhenModal([&](TCustomForm*) { a->PressKey(VK_ESCAPE); });
    menu->Popup(10, 10);
    EXPECT_EQ(clicked, (std::vector<std::string>{"&Paste"}));
}

TEST_F(Menus, SubMenuChoiceClosesEveryLevelThenClicks)
{
    Item(menu->Items(), "Top");
    TMenuItem* sub = Item(menu->Items(), "More");
    Item(sub, "Deep", 7);
    int popups = 0;
    menu->OnPopup = [&](TObject*) { ++popups; };
    a->WhenModal([&](TCustomForm*) {
        a->PressKey(VK_DOWN);
        a->PressKey(VK_DOWN);
        a->WhenModal([&](TCustomForm*) {
            EXPECT_TRUE(menu->IsOpen());
            a->PressKey(VK_DOWN);
            a->PressKey(VK_RETURN);
        });
        a->PressKey(VK_RIGHT);
    });
    menu->Popup(10, 10);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Deep"}));
    EXPECT_EQ(popups, 1);
}

TEST_F(Menus, MouseChoosesAndAPressOutsideCloses)
{
    Item(menu->Items(), "One");
    Item(menu->Items(), "Two");
    a->WhenModal([&](TCustomForm* f) {
        a->ClickAt(f->Controls(0), TPoint{10, 1 + kMenuItemHeight + 5});
    });
    menu->Popup(100, 100);
    a->WhenModal([&](TCustomForm* f) { a->ClickAt(f->Controls(0), TPoint{-50, -50}); });
    menu->Popup(100, 100);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Two"}));
}

TEST_F(Menus, RadioItemsCheckWithinTheirGroupAndTreeEditsAreChecked)
{
    TMenuItem* a1 = Item(menu->Items(), "A");
    TMenuItem* b1 = Item(menu->Items(), "B");
    for (auto* i : {a1, b1}) i->SetRadioItem(true);
    a1->SetChecked(true);
    b1->Click();
    EXPECT_FALSE(a1->Checked());
    EXPECT_TRUE(b1->Checked());
    EXPECT_THROW(a1->Add(menu->Items()), EInvalidOperation);
    EXPECT_THROW(menu->Items()->Add(a1), EInvalidOperation);
    EXPECT_EQ(menu->Items()->Find("a"), a1);
    menu->Items()->Delete(0);
    EXPECT_EQ(menu->Items()->Count(), 1);
    EXPECT_THROW(menu->Items()->Items(5), EListError);
    // An empty menu does not open.
    menu->Items()->Clear();
    menu->Popup(0, 0);
    EXPECT_TRUE(a->Problems().empty());
}

TEST_F(Menus, ContextMenuComesFromTheNearestControlThatHasOne)
{
    Item(menu->Items(), "Whisper");
    auto* panel = new TProbePanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 100, 100);
    auto* inner = new TProbeBox(form);
    inner->SetParent(panel);
    inner->SetBounds(10, 10, 20, 20);
    panel->SetPopupMenu(menu);
    a->WhenModal([&](TCustomForm*) {
        a->PressKey(VK_DOWN);
        a->PressKey(VK_RETURN);
    });
    EXPECT_TRUE(ShowContextMenu(inner, inner->ClientToScreen(TPoint{5, 5})));
    EXPECT_EQ(menu->PopupComponent(), inner);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Whisper"}));
    EXPECT_FALSE(ShowContextMenu(form, TPoint{0, 0}));
    menu->SetAutoPopup(false);
    EXPECT_FALSE(ShowContextMenu(inner, TPoint{0, 0}));
    delete inner;
    EXPECT_EQ(menu->PopupComponent(), nullptr);
}

TEST_F(Menus, AMenuFreedWhileOpenIsLeftAlone)
{
    Item(menu->Items(), "One");
    a->WhenModal([&](TCustomForm*) {
        delete menu;
        menu = nullptr;
        a->PressKey(VK_ESCAPE);
    });
    menu->Popup(10, 10);
    EXPECT_TRUE(clicked.empty());
}

}  // namespace
