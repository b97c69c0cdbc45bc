/*
 * Checks TStringList and the TStrings base it shares with other views. The tests cover splitting
 * and joining text, indexing and bounds, the object slot of each item, update notifications,
 * sorted lists with their duplicate policies, comma text, name=value lines, streams and
 * assignment. The last test shows that a subclass overriding only the abstract operations gets the
 * rest from the base.
 */
#include "platform/core/StringList.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

TEST(StringList, TextSplitsAtCrLfAndCrLf)
{
    // CR, LF and CRLF each end a line, and a break at the very end adds no empty item. LF followed
    // by a lone CR counts as two breaks, because CR pairs with LF only when CR comes first.
    struct Case {
        std::string text;
        Lines items;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
        {"a\n\r", {"a", ""}},  // LF then a lone CR: two breaks
        {"안녕\r\n하세요", {"안녕", "하세요"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TStringList list;
        list.SetText(c.text);
        EXPECT_EQ(list.ToVector(), c.items);
    }
}

TEST(StringList, TextJoinsWithCrLfAfterEveryItem)
{
    // Text puts CRLF after every item, including the last, and is empty for an empty list.
    TStringList list;
    EXPECT_EQ(list.Text(), "");
    list.Add("a");
    list.Add("");
    list.Add("b");
    EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
}

TEST(StringList, AddInsertDeleteIndexOfAndBounds)
{
    // Add returns the new index, and Insert accepts Count as the end, so "four" lands last. Get,
    // Delete and Put raise EListError for any index outside 0..Count-1. Insert raises for any
    // index outside 0..Count. The message carries the offending index.
    TStringList list;
    EXPECT_EQ(list.Add("one"), 0);
    EXPECT_EQ(list.Add("three"), 1);
    list.Insert(1, "two");
    list.Insert(3, "four");
    EXPECT_EQ(list.ToVector(), (Lines{"one", "two", "three", "four"}));
    EXPECT_EQ(list.IndexOf("THREE"), 2);  // case-insensitive by default
    EXPECT_EQ(list.IndexOf("five"), -1);
    list.Delete(0);
    EXPECT_EQ(list[0], "two");
    EXPECT_EQ(list.Count(), 3);

    for (int bad : {-1, 3, 100}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(list.Get(bad), EListError);
        EXPECT_THROW(list.Delete(bad), EListError);
        EXPECT_THROW(list.Put(bad, "x"), EListError);
    }
    EXPECT_THROW(list.Insert(4, "x"), EListError);
    try {
        list.Get(7);
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message, "List index out of bounds (7)");
    }
    EXPECT_EQ(list.Count(), 3);
}

TEST(StringList, ObjectsAreAPointerSlot)
{
    // The addresses are fake and are only compared, never followed. Add leaves the slot null, and
    // Move and Exchange carry each object along with its string.
    TStringList list;
    auto* a = reinterpret_cast<TObject*>(0x1000);
    auto* b = reinterpret_cast<TObject*>(0x2000);
    list.AddObject("a", a);
    list.Add("x");
    list.InsertObject(1, "b", b);
    EXPECT_EQ(list.Objects(0), a);
    EXPECT_EQ(list.Objects(1), b);
    EXPECT_EQ(list.Objects(2), nullptr);
    EXPECT_EQ(list.IndexOfObject(b), 1);
    list.Move(0, 2);
    EXPECT_EQ(list.ToVector(), (Lines{"b", "x", "a"}));
    EXPECT_EQ(list.Objects(2), a);
    list.Exchange(0, 2);
    EXPECT_EQ(list.ToVector(), (Lines{"a", "x", "b"}));
    EXPECT_EQ(list.Objects(0), a);
    EXPECT_EQ(list.Objects(2), b);
}

TEST(StringList, UpdatesNestAndNotifyOnceAtTheOutermostLevel)
{
    TStringList list;
    std::vector<std::string> events;
    list.OnChanging = [&](TStringList*) { events.push_back("changing"); };
    list.OnChange = [&](TStringList* sender) {
        EXPECT_EQ(sender, &list);
        events.push_back("change");
    };
    list.Add("a");
    EXPECT_EQ(events, (Lines{"changing", "change"}));
    events.clear();

    // Outside an update, each change fires OnChanging then OnChange. Within nested updates,
    // OnChanging fires at the first change only, and OnChange waits for the outermost EndUpdate.
    // The inner EndUpdate fires nothing.
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add("b");
    list.Delete(0);
    list.EndUpdate();
    EXPECT_EQ(events, (Lines{"changing"}));
    list.Add("c");
    list.EndUpdate();
    EXPECT_EQ(events, (Lines{"changing", "change"}));
    EXPECT_EQ(list.UpdateCount(), 0);

    events.clear();
    list.EndUpdate();  // unbalanced: ignored
    EXPECT_TRUE(events.empty());
    // SetText replaces all items yet fires a single pair of events.
    list.SetText("x\r\ny\r\nz");
    EXPECT_EQ(events, (Lines{"changing", "change"}));
}

TEST(StringList, SortedListsAndDuplicates)
{
    TStringList list;
    // Under the default duplicate policy, the sorted list drops "apple" as equal to "Apple". For a
    // missing string, Find returns false and sets index to the insertion point: 2 for "grape",
    // between "fig" and "pear". Positional Insert and Put are refused on a sorted list.
    list.SetSorted(true);
    for (const char* s : {"pear", "Apple", "fig", "apple"}) list.Add(s);
    EXPECT_EQ(list.ToVector(), (Lines{"Apple", "fig", "pear"}));  // dupIgnore, case-insensitive
    EXPECT_EQ(list.CheckConsistency(), "");
    int index = -1;
    EXPECT_TRUE(list.Find("FIG", index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list.Find("grape", index));
    EXPECT_EQ(index, 2);
    EXPECT_THROW(list.Insert(0, "x"), EListError);
    EXPECT_THROW(list.Put(0, "x"), EListError);

    // dupError raises EStringListError for an equal string whatever its case. dupAccept keeps
    // equal items, and Find reports the first of them.
    list.SetDuplicates(dupError);
    EXPECT_THROW(list.Add("PEAR"), EStringListError);
    list.SetDuplicates(dupAccept);
    list.Add("fig");
    EXPECT_EQ(list.Count(), 4);
    EXPECT_TRUE(list.Find("fig", index));
    EXPECT_EQ(index, 1);  // the first of equal items
    EXPECT_EQ(list.CheckConsistency(), "");

    // Switching to case-sensitive comparison keeps the order valid here, since Apple, fig, fig,
    // pear also sorts by byte value. IndexOf then matches case exactly.
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.CheckConsistency(), "");
    EXPECT_EQ(list.IndexOf("apple"), -1);
    EXPECT_EQ(list.IndexOf("Apple"), 0);
}

TEST(StringList, SortingAnUnsortedList)
{
    TStringList list;
    // Turning Sorted on sorts the existing items. CustomSort takes a comparator that is negative
    // when a belongs before b, so comparing b with a reverses the order.
    list.SetCommaText("c,a,b");
    list.SetSorted(true);
    EXPECT_EQ(list.ToVector(), (Lines{"a", "b", "c"}));
    list.SetSorted(false);
    list.CustomSort([](TStringList& l, int a, int b) { return l[b].compare(l[a]); });
    EXPECT_EQ(list.ToVector(), (Lines{"c", "b", "a"}));
}

TEST(StringList, CommaText)
{
    // Items split at commas, or at blanks outside quotes, and blanks around an item are trimmed.
    // Doubled quotes stand for one quote, and an unterminated quote runs to the end. An empty item
    // between commas is kept, but a trailing comma adds none.
    struct Case {
        std::string text;
        Lines items;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a b", {"a", "b"}},
        {"\"a b\",c", {"a b", "c"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"a,,b", {"a", "", "b"}},
        {"  a , b  ", {"a", "b"}},
        {"a,", {"a"}},
        {"\"unterminated", {"unterminated"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TStringList list;
        list.SetCommaText(c.text);
        EXPECT_EQ(list.ToVector(), c.items);
    }
    TStringList list;
    list.Add("plain");
    list.Add("two words");
    list.Add("q\"uote");
    list.Add("");
    // Items holding a blank or a quote are quoted on output, with inner quotes doubled. An empty
    // item is written as nothing, so the final empty item is lost on the way back.
    EXPECT_EQ(list.CommaText(), "plain,\"two words\",\"q\"\"uote\",");
    TStringList back;
    back.SetCommaText(list.CommaText());
    EXPECT_EQ(back.ToVector(), (Lines{"plain", "two words", "q\"uote"}));
}

TEST(StringList, NamesAndValues)
{
    TStringList list;
    // Name lookup ignores case, and a line without '=' has an empty name. SetValues rewrites a
    // matching line under the spelling passed in, appends a line for a new name, and removes the
    // line when the value is empty.
    list.SetText("server=1\r\nName=kim\r\nnovalue");
    EXPECT_EQ(list.Values("SERVER"), "1");
    EXPECT_EQ(list.Names(1), "Name");
    EXPECT_EQ(list.ValueFromIndex(1), "kim");
    EXPECT_EQ(list.Names(2), "");
    list.SetValues("name", "lee");
    EXPECT_EQ(list[1], "name=lee");
    list.SetValues("new", "v");
    EXPECT_EQ(list.Count(), 4);
    list.SetValues("server", "");
    EXPECT_EQ(list.IndexOfName("server"), -1);
}

TEST(StringList, StreamsAndAssign)
{
    TStringList list;
    list.SetText("a\r\nb");
    TMemoryStream stream;
    stream.WriteString("ignored");
    // SaveToStream writes at the current position, after the bytes already there. LoadFromStream
    // reads from the current position to the end and replaces any items already in the list.
    list.SaveToStream(stream);
    EXPECT_EQ(stream.DataString(), "ignoreda\r\nb\r\n");
    stream.SetPosition(7);
    TStringList back;
    back.Add("old");
    back.LoadFromStream(stream);
    EXPECT_EQ(back.ToVector(), (Lines{"a", "b"}));

    TStringList copy;
    copy.Assign(list);
    // Assigning a list to itself leaves its items as they are.
    copy.Assign(copy);
    EXPECT_EQ(copy.ToVector(), (Lines{"a", "b"}));
    EXPECT_THROW(copy.LoadFromFile("/nonexistent/dir/file.txt"), EFOpenError);
}

// A view that keeps items elsewhere: only the abstract operations are overridden.
class VectorView : public TStrings {
public:
    std::vector<std::string> items;
    int updates = 0;
    std::string Get(int i) const override { return items.at(static_cast<size_t>(i)); }
    int GetCount() const override { return static_cast<int>(items.size()); }
    void Insert(int i, const std::string& s) override { items.insert(items.begin() + i, s); }
    void Delete(int i) override { items.erase(items.begin() + i); }
    void Clear() override { items.clear(); }
    // Counts only the calls that enter an update state, so one SetText must enter exactly one.
    void SetUpdateState(bool updating) override { updates += updating ? 1 : 0; }
};

TEST(Strings, ViewsGetTheRestFromTheBase)
{
    VectorView view;
    view.SetText("x\ny");
    EXPECT_EQ(view.updates, 1);
    view.Add("z");
    view.Put(0, "X");
    EXPECT_EQ(view.items, (Lines{"X", "y", "z"}));
    // Add, Put, IndexOf, Text and Assign all come from the base class and work through the
    // overrides above.
    EXPECT_EQ(view.IndexOf("Y"), 1);
    EXPECT_EQ(view.Text(), "X\r\ny\r\nz\r\n");
    TStringList list;
    list.Assign(view);
    EXPECT_EQ(list.ToVector(), view.items);
}

}  // namespace
