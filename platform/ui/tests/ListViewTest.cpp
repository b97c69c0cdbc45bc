// The report list view on the headless backend: columns and header clicks, sorting,
// single and multiple selection by mouse and keys, scrolling and label editing.
#include "platform/ui/ListView.h"

#include <gtest/gtest.h>

#include "platform/backend/Automation.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

struct ListViewTest : UiFormTest {
    ListViewTest() : UiFormTest(300, 200) { }
    TListView* list = nullptr;
    void SetUp() override
    {
        UiFormTest::SetUp();
        // Put creates the list on the form at the given bounds; it fills the whole 300x200 client
        // area, so the rows and the header lie inside the form.
        list = Put<TListView>(form, "List", Bounds(0, 0, 300, 200));
        // Multiple selection is needed for the Shift click and SelectAll steps, which expect more
        // than one selected item.
        list->SetMultiSelect(true);
        list->Columns() = {
            {"Name", 120, taLeftJustify, nullptr}, {"Size", 80, taRightJustify, nullptr}};
        // The captions are added out of alphabetical order so that sorting visibly moves rows:
        // index 0 is "b.txt" and index 1 is "a.txt".
        for (const char* name : {"b.txt", "a.txt", "c.txt", "d.txt"}) {
            TListItem* item = list->Items().Add();
            item->SetCaption(name);
            // The sub-item is the caption's first letter minus 'a': "b.txt" gets "1" and "d.txt"
            // gets "3", which is why sorted rows read "a.txt\t0" and "d.txt\t3".
            item->SubItems().push_back(std::to_string(name[0] - 'a'));
        }
        form->Show();
        // Settling after Show lets layout finish, so ItemRect and header hit tests see real
        // positions.
        a->Settle();
    }
    TPoint RowPoint(int index)
    {
        // x 20 lies inside the 120-pixel Name column, and y is the row's middle by integer
        // division: a row from 20 to 37 gives 28.
        const TRect r = list->ItemRect(list->Items().Item(index));
        return TPoint{20, (r.Top + r.Bottom) / 2};
    }
    std::vector<std::string> Selection()
    {
        std::vector<std::string> out;
        // The walk goes from Selected through GetNextSelected until null, so the captions come out
        // in row order and no selection gives an empty vector.
        for (TListItem* i = list->Selected(); i; i = list->GetNextSelected(i))
            out.push_back(i->Caption());
        return out;
    }
};

TEST_F(ListViewTest, HeaderClicksReportTheColumnAndSortingIsByTheCompare)
{
    std::vector<int> clicked;
    list->OnColumnClick = [&](TObject*, int col) { clicked.push_back(col); };
    // y 5 is on the header; x 150 lies past the 120-pixel Name column, in Size (120 to 200), and x
    // 10 lies in Name, hence {1, 0}.
    a->ClickAt(list, TPoint{150, 5});
    a->ClickAt(list, TPoint{10, 5});
    EXPECT_EQ(clicked, (std::vector<int>{1, 0}));
    // The compare returns a negative, zero or positive value as std::string::compare does;
    // negating it reverses the order, which puts "d.txt" first.
    list->CustomSort(
        [](const TListItem* x, const TListItem* y) { return x->Caption().compare(y->Caption()); });
    EXPECT_EQ(a->Items(list).front(), "a.txt\t0");
    list->CustomSort(
        [](const TListItem* x, const TListItem* y) { return -x->Caption().compare(y->Caption()); });
    EXPECT_EQ(a->Items(list).front(), "d.txt\t3");
}

TEST_F(ListViewTest, SelectsWithClicksModifiersAndKeys)
{
    a->ClickAt(list, RowPoint(0));
    EXPECT_EQ(Selection(), std::vector<std::string>{"b.txt"});
    a->Press(list, RowPoint(2));  // nothing held: one item
    a->Release(list, RowPoint(2));
    EXPECT_EQ(Selection(), std::vector<std::string>{"c.txt"});
    a->KeyDown(VK_SHIFT);
    // Shift extends from the last clicked row, c.txt at index 2, up to index 0, so rows 0 to 2 are
    // selected and listed in row order.
    a->ClickAt(list, RowPoint(0));
    a->KeyUp(VK_SHIFT);
    EXPECT_EQ(Selection(), (std::vector<std::string>{"b.txt", "a.txt", "c.txt"}));
    // End without modifiers moves the focus to the last row and leaves only that row selected.
    a->PressKey(VK_END);
    EXPECT_EQ(Selection(), std::vector<std::string>{"d.txt"});
    EXPECT_EQ(list->ItemFocused()->Caption(), "d.txt");
    list->SelectAll();
    EXPECT_EQ(list->SelCount(), 4);
    // Item 1 is "a.txt", which is selected after SelectAll; deleting it lowers the count from 4 to
    // 3.
    list->Items().Item(1)->Delete();
    EXPECT_EQ(list->SelCount(), 3);
    a->ClickAt(
        list, TPoint{20, list->ItemRect(list->Items().Item(2)).Bottom + 20});  // below the rows
    EXPECT_EQ(list->SelCount(), 0);
    EXPECT_EQ(list->CheckConsistency(), "");
}

TEST_F(ListViewTest, ScrollsAndEditsCaptions)
{
    list->Items().BeginUpdate();
    // BeginUpdate and EndUpdate wrap the 1000 additions into one batch; the list then holds 1004
    // items.
    for (int i = 0; i < 1000; ++i) list->Items().Add()->SetCaption("f" + std::to_string(i));
    list->Items().EndUpdate();
    // Focusing an item scrolls it into view: in a 200-pixel view, row 900 can only be visible with
    // a top index above 800.
    list->SetItemFocused(list->Items().Item(900));
    EXPECT_GT(list->TopIndex(), 800);
    list->SetItemFocused(list->Items().Item(0));
    EXPECT_EQ(list->TopIndex(), 0);

    // EditCaption returns whether an editor opened; the typed text followed by "\r" commits it as
    // the new caption.
    ASSERT_TRUE(list->Items().Item(0)->EditCaption());
    a->TypeText("renamed.txt\r");
    EXPECT_EQ(list->Items().Item(0)->Caption(), "renamed.txt");
    list->Items().Item(1)->EditCaption();
    // Escape drops the edit, so item 1 keeps "a.txt", since this test never sorts.
    a->PressKey(VK_ESCAPE);
    EXPECT_EQ(list->Items().Item(1)->Caption(), "a.txt");
    EXPECT_EQ(list->CheckConsistency(), "");
}

}  // namespace
