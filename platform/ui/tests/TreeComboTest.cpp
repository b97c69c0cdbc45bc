// The tree combo on the headless backend: the drop-down opens below (or above) the edit,
// follows the pointer, picks by click or Enter and closes on Escape or a click outside.
#include "platform/ui/TreeCombo.h"

#include <gtest/gtest.h>

#include "platform/backend/Automation.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

// The test combo builds a tree with the root "fruit" and three children, and records each picked
// node's text in `picked`. It also copies that text into the combo so the caption can be checked.
class TFruitCombo : public TCustomTreeCombo {
public:
    using TCustomTreeCombo::TCustomTreeCombo;
    std::vector<std::string> picked;

protected:
    TCustomTreeView* CreateTree() override
    {
        auto* tree = new TTreeView(this);
        TTreeNode* root = tree->Items().Add("fruit");
        for (const char* name : {"apple", "pear", "배"}) tree->Items().AddChild(root, name);
        // The root is expanded so its children are visible as soon as the drop-down opens.
        root->Expand(false);
        return tree;
    }
    void NodePicked(TTreeNode* node) override
    {
        picked.push_back(node->Text());
        SetText(node->Text());
    }
};

struct TreeComboTest : UiFormTest {
    TreeComboTest() : UiFormTest(300, 120) { }
    TFruitCombo* combo = nullptr;
    void SetUp() override
    {
        UiFormTest::SetUp();
        combo = Put<TFruitCombo>(form, "Combo", Bounds(10, 10, 200, 21));
        form->Show();
        a->Settle();
    }
    void OpenWith(std::function<void(TCustomTreeView*)> action)
    {
        // The action runs once the drop-down's modal loop has started. The click near the combo's
        // right edge (4 pixels in, 8 down) opens the drop-down.
        a->WhenModal([this, action](TCustomForm*) { action(combo->Tree()); });
        a->ClickAt(combo, TPoint{combo->ClientWidth() - 4, 8});
        a->Settle();
    }
    TPoint Centre(TCustomTreeView* tree, TTreeNode* n)
    {
        const TRect r = tree->NodeRect(n, true);
        // Integer midpoint of the node's rectangle, used as a click or pointer target.
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
};

TEST_F(TreeComboTest, PicksTheNodeUnderTheClickAndFollowsThePointer)
{
    OpenWith([this](TCustomTreeView* tree) {
        EXPECT_TRUE(combo->DroppedDown());
        const TRect drop = combo->DropRect();
        // The drop-down's top equals the bottom of the combo's client area in screen coordinates,
        // so it opens directly below.
        EXPECT_EQ(drop.Top, combo->ClientToScreen(TPoint{0, 0}).Y + combo->ClientHeight());
        TTreeNode* pear = tree->Items().GetFirstNode()->Item(1);
        // Moving the pointer alone already selects pear. The click then picks it and closes the
        // drop-down.
        a->MoveTo(tree, Centre(tree, pear));
        EXPECT_EQ(tree->Selected(), pear);
        a->ClickAt(tree, Centre(tree, pear));
    });
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->picked, std::vector<std::string>{"pear"});
    EXPECT_EQ(a->Caption(combo), "pear");
    EXPECT_TRUE(a->Problems().empty());
}

TEST_F(TreeComboTest, EnterPicksEscapeAndOutsideClicksClose)
{
    OpenWith([this](TCustomTreeView* tree) {
        // Item 2 of the root is "배"; Enter picks the selected node.
        tree->SetSelected(tree->Items().GetFirstNode()->Item(2));
        a->PressKey(VK_RETURN);
    });
    EXPECT_EQ(combo->picked, std::vector<std::string>{"배"});
    OpenWith([this](TCustomTreeView*) { a->PressKey(VK_ESCAPE); });
    // (-30, -30) lies outside the tree, so the click closes the drop-down without a pick, and
    // `picked` keeps its one entry.
    OpenWith([this](TCustomTreeView* tree) { a->ClickAt(tree, TPoint{-30, -30}); });
    EXPECT_EQ(combo->picked.size(), 1u);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_TRUE(a->Problems().empty());
    // The tree kept its nodes and stays with the combo.
    EXPECT_EQ(combo->Tree()->Items().Count(), 4);
}

TEST_F(TreeComboTest, OpensAboveNearTheBottomOfTheScreen)
{
    // The form sits 100 pixels above the screen's bottom edge and the tree is 240 tall, so there
    // is no room below. The drop-down's bottom meets the top of the combo's client area instead.
    form->SetTop(Screen()->Height() - 100);
    combo->SetTreeHeight(240);
    const TRect drop = combo->DropRect();
    EXPECT_EQ(drop.Bottom, combo->ClientToScreen(TPoint{0, 0}).Y);
}

}  // namespace
