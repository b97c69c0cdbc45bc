// The tree view on the headless backend: children loaded on expansion, hit testing,
// keys, scrolling and label editing.
#include "platform/ui/TreeView.h"

#include <gtest/gtest.h>

#include "platform/backend/Automation.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

struct TreeViewTest : UiFormTest {
    TreeViewTest() : UiFormTest(240, 200) { }
    TTreeView* tree = nullptr;
    int loads = 0;
    void SetUp() override
    {
        UiFormTest::SetUp();
        tree = Put<TTreeView>(form, "Tree", Bounds(0, 0, 240, 200));
        // Each node gets three children when it is first expanded.
        tree->OnExpanding = [this](TObject*, TTreeNode* node, bool& allow) {
            allow = true;
            if (node->GetFirstChild() || node->Level() >= 2) return;
            ++loads;
            for (const char* name : {"charlie", "Alpha", "bravo"})
                tree->Items().AddChild(node, name)->SetHasChildren(true);
            // After sorting, the children read "Alpha", "bravo", "charlie", the order the tests
            // expect.
            node->AlphaSort();
        };
        // The root is marked as having children while it has none, so its expand button appears
        // before the first load.
        tree->Items().Add("root")->SetHasChildren(true);
        form->Show();
        a->Settle();
    }
    TPoint Centre(TTreeNode* n)
    {
        const TRect r = tree->NodeRect(n, true);
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
};

TEST_F(TreeViewTest, LoadsChildrenOnceWhenFirstExpanded)
{
    TTreeNode* root = tree->Items().GetFirstNode();
    EXPECT_EQ(root->Count(), 0);
    const TPoint c = Centre(root);
    // Going left from the text rectangle by 2 and then half the indent lands on the expand button.
    // The same row's centre hits the label, and x 200, past the short label, hits the area to its
    // right.
    const int buttonX = tree->NodeRect(root, true).Left - 2 - tree->Indent() / 2;
    EXPECT_EQ(tree->GetHitTestInfoAt(buttonX, c.Y), uint32_t(htOnButton));
    EXPECT_EQ(tree->GetHitTestInfoAt(c.X, c.Y), uint32_t(htOnLabel));
    EXPECT_EQ(tree->GetHitTestInfoAt(200, c.Y), uint32_t(htOnRight));
    a->ClickAt(tree, TPoint{buttonX, c.Y});
    EXPECT_TRUE(root->Expanded());
    EXPECT_EQ(
        a->Items(tree), (std::vector<std::string>{"root", "  Alpha", "  bravo", "  charlie"}));
    // These two clicks collapse the root and expand it again. Its children already exist, so the
    // handler returns early and `loads` stays at 1.
    a->ClickAt(tree, TPoint{buttonX, c.Y});
    a->ClickAt(tree, TPoint{buttonX, c.Y});
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(tree->Selected(), nullptr) << "the button does not select";
    EXPECT_EQ(tree->CheckConsistency(), "");
}

TEST_F(TreeViewTest, KeysMoveExpandAndCollapse)
{
    TTreeNode* root = tree->Items().GetFirstNode();
    a->ClickAt(tree, Centre(root));
    EXPECT_EQ(tree->Selected(), root);
    // Right on a collapsed node expands it, and Right on an expanded node moves to its first
    // child. Left moves to the parent and then collapses.
    a->PressKey(VK_RIGHT);  // expands
    a->PressKey(VK_RIGHT);  // to the first child
    EXPECT_EQ(tree->Selected()->Text(), "Alpha");
    a->PressKey(VK_DOWN);
    EXPECT_EQ(tree->Selected()->Text(), "bravo");
    a->PressKey(VK_LEFT);  // to the parent
    a->PressKey(VK_LEFT);  // collapses
    EXPECT_EQ(tree->Selected(), root);
    EXPECT_FALSE(root->Expanded());
}

TEST_F(TreeViewTest, CollapsingMovesAHiddenSelectionUpAndDeletingClearsIt)
{
    TTreeNode* root = tree->Items().GetFirstNode();
    root->Expand(false);
    TTreeNode* bravo = root->Item(1);
    tree->SetSelected(bravo);
    // Collapsing hides bravo, so the selection moves up to the root.
    root->Collapse(false);
    EXPECT_EQ(tree->Selected(), root);
    root->Expand(false);
    tree->SetSelected(root->Item(2));
    // Deleting the selected node leaves no selection at all.
    root->Item(2)->Delete();
    EXPECT_EQ(tree->Selected(), nullptr);
    EXPECT_EQ(tree->CheckConsistency(), "");
}

TEST_F(TreeViewTest, ScrollsToKeepTheSelectionInView)
{
    TTreeNode* root = tree->Items().GetFirstNode();
    tree->Items().BeginUpdate();
    // The root has not been expanded yet. After these 500 children exist, expanding it makes the
    // handler return early, so no sorted trio is mixed in.
    for (int i = 0; i < 500; ++i) tree->Items().AddChild(root, "n" + std::to_string(i));
    tree->Items().EndUpdate();
    root->Expand(false);
    // Selecting the last of 500 children scrolls it into view, so the top row lies deep in the
    // list.
    tree->SetSelected(root->Item(root->Count() - 1));
    EXPECT_GT(tree->TopItem()->Index(), 400);
    // Ten wheel notches of 120 each move the top row back above index 480.
    a->Wheel(tree, 120 * 10);
    EXPECT_LT(tree->TopItem()->Index(), 480);
}

TEST_F(TreeViewTest, EditsLabelsInPlace)
{
    TTreeNode* root = tree->Items().GetFirstNode();
    std::vector<std::string> edited;
    tree->OnEdited = [&](TObject*, TTreeNode*, std::string& text) { edited.push_back(text); };
    a->ClickAt(tree, Centre(root));
    a->PressKey(VK_F2);
    ASSERT_TRUE(tree->IsEditing());
    a->TypeText("새 이름");
    // Escape cancels the edit: the text stays "root" and OnEdited is not raised.
    a->PressKey(VK_ESCAPE);
    EXPECT_EQ(root->Text(), "root");
    EXPECT_TRUE(edited.empty());
    EXPECT_FALSE(tree->IsEditing()) << "the editor stays made, the edit is over";
    // EditText starts a new edit from code. The trailing "\r" in the next line commits it, which
    // raises OnEdited once with the new text.
    ASSERT_TRUE(root->EditText());
    a->TypeText("새 이름\r");
    EXPECT_FALSE(tree->IsEditing());
    EXPECT_EQ(root->Text(), "새 이름");
    EXPECT_EQ(edited, std::vector<std::string>{"새 이름"});
    tree->SetReadOnly(true);
    // A read-only tree refuses to start an edit, and the focus stays on the tree.
    EXPECT_FALSE(root->EditText());
    EXPECT_TRUE(tree->Focused());
}

}  // namespace
