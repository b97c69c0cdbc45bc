/*
 * Tests TLSvrInfo, a table of user entries sized at construction and filled from user-list items
 * by their Index, and the way TLiveGVar holds one across a session. A cleared entry has UserNo -1
 * and zero in every other checked field, except entry 0, whose Class is 3. CheckConsistency
 * returns an empty string when the table is sound. Update writes each item whose Index falls
 * inside the table, and a later item overwrites an earlier one. Update returns how many items it
 * wrote, and Entry returns null outside the table. The session's table exists only between
 * CreateUserTable and FreeUserTable.
 */
#include "client/app/SessionVariables.h"
#include "client/app/UserTable.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each field is seed plus its own offset, so every copied field can be told apart: with seed 10
// the entry gets State 10, Class 11, MarkA 12, MarkC 13, Level 14 and Value 1010. MarkB is never
// set, so it must stay 0 after Update.
TUserListItem Item(uint16_t index, int16_t userNo, uint8_t seed)
{
    TUserListItem it;
    it.Index = index;
    it.State = seed;
    it.Class = static_cast<uint8_t>(seed + 1);
    it.MarkA = static_cast<uint8_t>(seed + 2);
    it.MarkC = static_cast<uint8_t>(seed + 3);
    it.Tag.UserNo = userNo;
    it.Tag.Kind = 2;
    it.Tag.Level = static_cast<uint8_t>(seed + 4);
    std::memcpy(it.Tag.Name1.data(), "name", 4);
    it.Value = static_cast<uint16_t>(1000 + seed);
    std::memcpy(it.Text.data(), "text", 4);
    // Setting the last of the 50 text bytes checks that the whole array reaches the entry.
    it.Text[49] = static_cast<char>(seed);
    return it;
}

void ExpectCleared(const TLSvrInfo& t)
{
    for (int32_t i = 0; i < t.Count(); ++i) {
        const TUserEntry* e = t.Entry(i);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->UserNo, -1) << i;
        // Entry 0 is cleared with Class 3; every other entry is cleared with Class 0.
        EXPECT_EQ(e->Class, i == 0 ? 3 : 0) << i;
        EXPECT_EQ(e->Flag, 0) << i;
        EXPECT_EQ(e->State, 0) << i;
        EXPECT_EQ(e->MarkA, 0) << i;
        EXPECT_EQ(e->MarkB, 0) << i;
        EXPECT_EQ(e->MarkC, 0) << i;
        EXPECT_EQ(e->Text, (std::array<char, 50>{})) << i;
    }
    EXPECT_EQ(t.CheckConsistency(), "");
}

TEST(UserTableTest, CreatedCleared)
{
    for (int32_t n : {0, 1, 2, 300, 65535}) {
        TLSvrInfo t(n);
        EXPECT_EQ(t.Count(), n);
        ExpectCleared(t);
    }
    // A negative size gives an empty table instead of failing.
    TLSvrInfo negative(-4);
    EXPECT_EQ(negative.Count(), 0);
}

TEST(UserTableTest, ItemsFillTheirEntries)
{
    TLSvrInfo t(4);
    const TUserListItem items[] = {Item(2, 77, 10)};
    EXPECT_EQ(t.Update(items), 1);
    const TUserEntry* e = t.Entry(2);
    // The entry's UserNo comes from the item's Tag.UserNo, so both hold 77.
    EXPECT_EQ(e->UserNo, 77);
    EXPECT_EQ(e->Tag.UserNo, 77);
    EXPECT_EQ(e->Tag.Level, 14);
    EXPECT_EQ(e->State, 10);
    EXPECT_EQ(e->Class, 11);
    EXPECT_EQ(e->MarkA, 12);
    EXPECT_EQ(e->MarkB, 0);
    EXPECT_EQ(e->MarkC, 13);
    EXPECT_EQ(e->Value, 1010);
    EXPECT_EQ(std::string(e->Text.data(), 4), "text");
    EXPECT_EQ(e->Text[49], 10);
    EXPECT_EQ(e->Flag, 0);
    // The neighbours stay cleared.
    EXPECT_EQ(t.Entry(1)->UserNo, -1);
    EXPECT_EQ(t.Entry(3)->UserNo, -1);
    EXPECT_EQ(t.CheckConsistency(), "");
}

TEST(UserTableTest, LaterItemForTheSameIndexWins)
{
    TLSvrInfo t(3);
    const TUserListItem items[] = {Item(1, 5, 1), Item(1, 6, 2)};
    // Both items are counted even though they land on the same entry.
    EXPECT_EQ(t.Update(items), 2);
    EXPECT_EQ(t.Entry(1)->UserNo, 6);
    EXPECT_EQ(t.Entry(1)->State, 2);
    EXPECT_EQ(t.Entry(1)->Value, 1002);
}

TEST(UserTableTest, ItemsOutsideTheTableAreSkipped)
{
    struct Case {
        int32_t size;
        uint16_t badIndex;
    };
    // Each bad index is at or past the size, including the largest uint16_t. With size 0 even
    // index 0 is outside the table.
    const Case cases[] = {{0, 0}, {3, 3}, {3, 4}, {3, 65535}, {1, 1}};
    for (const Case& c : cases) {
        TLSvrInfo t(c.size);
        std::vector<TUserListItem> items = {Item(c.badIndex, 9, 1)};
        if (c.size > 0) items.push_back(Item(0, 8, 2));
        // The out-of-range item is written nowhere and not counted; only the index-0 item counts,
        // and only when the table has room for it.
        EXPECT_EQ(t.Update(items), c.size > 0 ? 1 : 0) << c.size << " " << c.badIndex;
        EXPECT_EQ(t.Count(), c.size);
        if (c.size > 0) {
            EXPECT_EQ(t.Entry(0)->UserNo, 8);
        }
        EXPECT_EQ(t.Entry(c.badIndex), nullptr);
        EXPECT_EQ(t.CheckConsistency(), "");
    }
}

TEST(UserTableTest, ClearResetsEveryEntry)
{
    TLSvrInfo t(5);
    const TUserListItem items[] = {Item(0, 1, 1), Item(4, 2, 2)};
    t.Update(items);
    t.Clear();
    ExpectCleared(t);

    TLSvrInfo empty(0);
    // Clear on an empty table must not write entry 0, since that entry does not exist.
    empty.Clear();  // no entry 0 to write
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.Entry(0), nullptr);

    // ClearEntry ignores indexes outside 0..Count-1, so neither call changes the table.
    t.ClearEntry(-1);  // outside: nothing happens
    t.ClearEntry(5);
    EXPECT_EQ(t.CheckConsistency(), "");
}

TEST(UserTableTest, UpdateFromADecodedMessageTakesOnlyItsItems)
{
    TLSvrInfo t(30);
    TUserListPacket message;
    message.Count = 2;
    message.Items[0] = Item(3, 30, 1);
    message.Items[1] = Item(4, 40, 2);
    message.Items[2] = Item(5, 50, 3);  // beyond Count: not part of the message
    // Only the first Count items are read, so entry 5 stays cleared.
    EXPECT_EQ(t.Update(message), 2);
    EXPECT_EQ(t.Entry(4)->UserNo, 40);
    EXPECT_EQ(t.Entry(5)->UserNo, -1);

    message.Count = 60000;  // a count beyond the record's room reads only what is there
    // The returned count equals kMaxUserListItems, so Update caps the read at the packet's array
    // size instead of following Count.
    EXPECT_EQ(t.Update(message), static_cast<int>(kMaxUserListItems));
}

TEST(UserTableTest, SessionIgnoresTheUserListBeforeTheFirstLoginAcceptance)
{
    TLiveGVar vars;
    TUserListPacket message;
    message.Count = 1;
    message.Items[0] = Item(0, 12, 1);

    // With no table yet, UserListBegin fails and items are dropped with a count of 0.
    EXPECT_FALSE(vars.UserListBegin());
    EXPECT_EQ(vars.UserListItems(message), 0);
    EXPECT_EQ(vars.UserTable, nullptr);

    EXPECT_TRUE(vars.CreateUserTable(10));
    ASSERT_NE(vars.UserTable, nullptr);
    TLSvrInfo* first = vars.UserTable.get();
    EXPECT_FALSE(vars.CreateUserTable(20));  // a second 21030 keeps the table
    EXPECT_EQ(vars.UserTable.get(), first);
    EXPECT_EQ(vars.UserTable->Count(), 10);

    // Items reach the table once it exists; UserListBegin then resets every entry, so entry 0 is
    // back to UserNo -1 and Class 3.
    EXPECT_EQ(vars.UserListItems(message), 1);
    EXPECT_EQ(vars.UserTable->Entry(0)->UserNo, 12);
    EXPECT_TRUE(vars.UserListBegin());
    EXPECT_EQ(vars.UserTable->Entry(0)->UserNo, -1);
    EXPECT_EQ(vars.UserTable->Entry(0)->Class, 3);

    vars.FreeUserTable();
    EXPECT_EQ(vars.UserTable, nullptr);
    EXPECT_EQ(vars.UserListItems(message), 0);
    // A size-0 table still counts as created, so UserListBegin succeeds while every item is
    // skipped.
    EXPECT_TRUE(vars.CreateUserTable(0));  // a new session may get an empty table
    EXPECT_TRUE(vars.UserListBegin());
    EXPECT_EQ(vars.UserListItems(message), 0);
}

TEST(UserTableTest, SessionVariablesStartCleared)
{
    TLiveGVar vars;
    vars.LoggedIn = true;
    vars.NameA = "zavizozo";
    vars.CreateUserTable(3);
    vars.Speakers.Remember(NoTargetTag());
    // Clear resets the login flag and names, frees the table and empties the speaker ring; Kind
    // goes back to 2, and CasterDigit and CommentatorIndex go back to -1.
    vars.Clear();
    EXPECT_FALSE(vars.LoggedIn);
    EXPECT_EQ(vars.NameA, "");
    EXPECT_EQ(vars.Kind, 2);
    EXPECT_EQ(vars.CasterDigit, -1);
    EXPECT_EQ(vars.CommentatorIndex, -1);
    EXPECT_EQ(vars.NoTarget.UserNo, -1);
    EXPECT_EQ(vars.NoTarget, NoTargetTag());
    EXPECT_EQ(vars.UserTable, nullptr);
    EXPECT_EQ(vars.Speakers.WriteIndex, 0);
    EXPECT_FALSE(vars.Speakers.Entries[0].Used);

    // The same reset is checked on the global variables through InitializeSessionVariables, which
    // also sets OwnTag to the no-target tag.
    LiveGVar().LoggedIn = true;
    LiveGVar().CreateUserTable(2);
    InitializeSessionVariables();
    EXPECT_FALSE(LiveGVar().LoggedIn);
    EXPECT_EQ(LiveGVar().UserTable, nullptr);
    EXPECT_EQ(LiveGVar().OwnTag, NoTargetTag());
}

TEST(UserTableTest, SpeakerRingWrapsAfterFifty)
{
    TSpeakerRing ring;
    // 51 writes go into 50 slots: the 51st write (UserNo 50) lands in slot 0 and WriteIndex moves
    // to 1, while slots 1..49 keep the values from the first pass.
    for (int i = 0; i < 51; ++i) {
        TUserTag tag = NoTargetTag();
        tag.UserNo = static_cast<int16_t>(i);
        ring.Remember(tag);
    }
    EXPECT_EQ(ring.WriteIndex, 1);
    EXPECT_EQ(ring.Entries[0].Tag.UserNo, 50);
    EXPECT_EQ(ring.Entries[1].Tag.UserNo, 1);
    EXPECT_EQ(ring.Entries[49].Tag.UserNo, 49);
    for (const auto& e : ring.Entries) EXPECT_TRUE(e.Used);
}

}  // namespace
