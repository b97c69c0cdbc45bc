// Pop-up menus on the headless backend: choosing by keys, accelerators and mouse,
// sub-menus, disabled, hidden and separator items, and closing without a choice.

#include "platform/ui/Menus.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/backend/Automation.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

// Each test adds items to the form's pop-up menu and records, in order, the captions of the items
// that fire OnClick.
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
        // The caption is recorded as set, including the '&' marker, so a choice of Info is
        // recorded as "&Info".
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
    // WhenModal's callback runs inside the modal loop that Popup starts, so the keys are queued
    // before Popup and the result is checked after it returns.
    a->WhenModal([&](TCustomForm*) {
        a->PressKey(VK_DOWN);    // Copy
        a->PressKey(VK_DOWN);    // over the line to Dim
        a->PressKey(VK_RETURN);  // disabled: nothing
        a->PressKey(VK_DOWN);    // Info
        a->PressKey(VK_RETURN);
    });
    menu->Popup(50, 50);
    EXPECT_EQ(clicked, (std::vector<std::string>{"&Info"}));
    // Choosing an item closes the menu.
    EXPECT_FALSE(menu->IsOpen());
}

TEST_F(Menus, AcceleratorAndEscape)
{
    Item(menu->Items(), "&Copy");
    Item(menu->Items(), "&Paste");
    // Typing "p" picks the item whose '&' marks P, even though the letter is lower case.
    a->WhenModal([&](TCustomForm*) { a->TypeText("p"); });
    menu->Popup(10, 10);
    // The second pop-up is closed with Escape and adds nothing, so only "&Paste" is recorded.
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
    // Two downs reach "More", and Right opens its sub-menu; the nested callback is registered
    // before the Right press so that it is ready when the sub-menu starts its own modal loop.
    a->WhenModal([&](TCustomForm*) {
        a->PressKey(VK_DOWN);
        a->PressKey(VK_DOWN);
        a->WhenModal([&](TCustomForm*) {
            // While the sub-menu is open, the top menu still reports that it is open.
            EXPECT_TRUE(menu->IsOpen());
            a->PressKey(VK_DOWN);
            a->PressKey(VK_RETURN);
        });
        a->PressKey(VK_RIGHT);
    });
    menu->Popup(10, 10);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Deep"}));
    // Opening the sub-menu does not fire the top menu's OnPopup again.
    EXPECT_EQ(popups, 1);
}

TEST_F(Menus, MouseChoosesAndAPressOutsideCloses)
{
    Item(menu->Items(), "One");
    Item(menu->Items(), "Two");
    a->WhenModal([&](TCustomForm* f) {
        // Controls(0) is the control that draws the items; adding one item height to y moves the
        // point from the first row onto the second, "Two".
        a->ClickAt(f->Controls(0), TPoint{10, 1 + kMenuItemHeight + 5});
    });
    menu->Popup(100, 100);
    // A point left of and above the menu is outside it, so the press closes the menu with no
    // choice.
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
    // Clicking a radio item checks it and unchecks the other radio items in its group.
    b1->Click();
    EXPECT_FALSE(a1->Checked());
    EXPECT_TRUE(b1->Checked());
    // A menu tree cannot take its own root as a child, and it cannot take again an item it already
    // holds; both attempts throw.
    EXPECT_THROW(a1->Add(menu->Items()), EInvalidOperation);
    EXPECT_THROW(menu->Items()->Add(a1), EInvalidOperation);
    // Find matches "a" to the caption "A".
    EXPECT_EQ(menu->Items()->Find("a"), a1);
    menu->Items()->Delete(0);
    EXPECT_EQ(menu->Items()->Count(), 1);
    // After the delete only index 0 exists, so index 5 throws EListError.
    EXPECT_THROW(menu->Items()->Items(5), EListError);
    // An empty menu does not open.
    menu->Items()->Clear();
    menu->Popup(0, 0);
    // No modal callback is registered here, so a menu that opened would show up in Problems.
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
    // Only the panel has a menu; the inner box has none, so the search climbs from the box to the
    // panel.
    panel->SetPopupMenu(menu);
    a->WhenModal([&](TCustomForm*) {
        a->PressKey(VK_DOWN);
        a->PressKey(VK_RETURN);
    });
    // ShowContextMenu returns true when it found a menu and showed it; the menu's PopupComponent
    // is then the panel that holds it.
    EXPECT_TRUE(ShowContextMenu(inner, inner->ClientToScreen(TPoint{5, 5})));
    EXPECT_EQ(menu->PopupComponent(), panel) << "the control whose menu it is";
    EXPECT_EQ(clicked, (std::vector<std::string>{"Whisper"}));
    EXPECT_FALSE(ShowContextMenu(form, TPoint{0, 0}));
    menu->SetAutoPopup(false);
    // With AutoPopup off, the menu is found but not shown, so the call returns false.
    EXPECT_FALSE(ShowContextMenu(inner, TPoint{0, 0}));
    delete inner;
    delete panel;
    // Deleting the panel clears PopupComponent, so the menu is left with no pointer to the freed
    // control.
    EXPECT_EQ(menu->PopupComponent(), nullptr);
}

// The real input path: a right click, the menu key or Shift+F10 on a control opens the
// nearest PopupMenu up its parents (the control it belongs to is its PopupComponent).
TEST_F(Menus, RightClickAndMenuKeysOpenTheNearestPopupMenu)
{
    Item(menu->Items(), "Whisper");
    auto* panel = new TProbePanel(form);
    panel->SetName("P");
    panel->SetParent(form);
    panel->SetBounds(0, 0, 200, 200);
    auto* box = new TProbeBox(form);
    box->SetParent(panel);
    box->SetBounds(10, 10, 20, 20);
    auto* field = new TProbePanel(form);
    field->SetParent(panel);
    field->SetBounds(50, 50, 40, 40);
    // The focusable field sits inside the panel, so menu-key cases start from the field and climb
    // to the panel's menu.
    field->SetTabStop(true);
    panel->SetPopupMenu(menu);
    ShowAndFocus(field);
    bool swallow = false;
    field->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
        // Setting the key to 0 in OnKeyDown consumes it, so the menu key opens nothing.
        if (swallow) key = 0;
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        TControl* component;  // nullptr: no menu
    };
    const Case cases[] = {
        {"right click on a control without a menu", [&] { a->ClickAt(box, {5, 5}, mbRight); },
            panel},
        {"right click on the owner", [&] { a->ClickAt(panel, {150, 150}, mbRight); }, panel},
        {"menu key", [&] { a->PressKey(VK_APPS); }, panel},
        {"Shift+F10", [&] { a->PressKey(VK_F10, ssShift); }, panel},
        {"F10 alone", [&] { a->PressKey(VK_F10); }, nullptr},
        {"Ctrl+menu key", [&] { a->PressKey(VK_APPS, ssCtrl); }, nullptr},
        {"a left click", [&] { a->ClickAt(box, {5, 5}); }, nullptr},
        {"menu key taken by the control's handler",
            [&] {
                swallow = true;
                a->PressKey(VK_APPS);
                swallow = false;
            },
            nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicked.clear();
        // PopupComponent is reset before each case, so the check after the case reflects only that
        // case.
        menu->SetPopupComponent(nullptr);
        const size_t problems = a->Problems().size();  // a menu nobody expected lands there
        // The answering keys are queued only for cases expected to open the menu; an unexpected
        // menu is recorded in Problems, which the count check catches.
        if (c.component)
            a->WhenModal([&](TCustomForm*) {
                a->PressKey(VK_DOWN);
                a->PressKey(VK_RETURN);
            });
        // The focus is restored before each case because the key cases go to the focused field.
        field->SetFocus();
        c.act();
        a->Settle();
        EXPECT_EQ(a->Problems().size(), problems);
        EXPECT_EQ(menu->PopupComponent(), c.component);
        EXPECT_EQ(clicked.size(), c.component ? 1u : 0u);
    }
    // From the keyboard the menu opens at the focused control, not at the pointer nor at
    // the control whose menu it is.
    TPoint at{-1, -1};
    a->WhenModal([&](TCustomForm* m) {
        // This maps the menu form's top-left corner into field coordinates, so {0, 0} means the
        // menu opened at the field's top-left corner.
        at = field->ScreenToClient(m->ClientToScreen(TPoint{0, 0}));
        a->PressKey(VK_ESCAPE);
    });
    field->SetFocus();
    a->PressKey(VK_APPS);
    EXPECT_EQ(at, (TPoint{0, 0}));
    // A menu that does not pop up by itself, or one freed, opens nothing.
    const size_t problems = a->Problems().size();
    menu->SetAutoPopup(false);
    a->ClickAt(box, {5, 5}, mbRight);
    menu->SetAutoPopup(true);
    delete menu;
    menu = nullptr;
    // Freeing the menu clears the panel's reference to it.
    EXPECT_EQ(panel->PopupMenu(), nullptr);
    a->ClickAt(box, {5, 5}, mbRight);
    a->PressKey(VK_APPS);
    a->Settle();
    EXPECT_EQ(a->Problems().size(), problems);
}

TEST_F(Menus, AMenuFreedWhileOpenIsLeftAlone)
{
    Item(menu->Items(), "One");
    a->WhenModal([&](TCustomForm*) {
        // The menu is freed inside its own modal loop; Escape then ends the loop, and Popup must
        // return without firing any item.
        delete menu;
        menu = nullptr;
        a->PressKey(VK_ESCAPE);
    });
    menu->Popup(10, 10);
    EXPECT_TRUE(clicked.empty());
}

}  // namespace
