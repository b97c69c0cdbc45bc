/*
 * Exercises TOMLCForm, which holds the macros copied from a TMacroInfo plus a short and a long
 * table of canned entries for each group. A message number picks its group from the ten-thousands,
 * and the thousands digit picks one of the two tables. EntryOf, LobbyEntryName and LobbyEntryFlag
 * all resolve through that mapping, so an entry edited through ShortEntry or LongEntry must be the
 * one its number finds. The tests also cover numbers out of range, ClearTables, and the name
 * search across both tables.
 */
#include "client/app/CannedMessages.h"

#include "client/app/Settings.h"

#include <gtest/gtest.h>

namespace {

TMacroInfo SampleMacros()
{
    TMacroInfo m;
    for (int i = 0; i < 10; ++i) {
        m.MText[static_cast<size_t>(i)] = "macro " + std::to_string(i);
        // Positions start at -1, so a negative position is copied like any other.
        m.MTPos[static_cast<size_t>(i)] = i * 3 - 1;
    }
    return m;
}

TEST(CannedMessagesTest, CreationCopiesTheMacrosAndStartsEmpty)
{
    TOMLCForm form(SampleMacros());
    EXPECT_EQ(form.Mode(), 0);
    for (int i = 0; i < TOMLCForm::kMacros; ++i) {
        EXPECT_EQ(form.Macro(i).Text, "macro " + std::to_string(i));
        EXPECT_EQ(form.Macro(i).Position, i * 3 - 1);
    }
    // A fresh form has no names in either table, so every number in range yields an empty name.
    for (int32_t number : {0, 1, 5, 105, 4999, 5000, 5299, 10000, 65299})
        EXPECT_EQ(form.LobbyEntryName(number), "") << number;
    form.SetMode(2);
    EXPECT_EQ(form.Mode(), 2);
}

TEST(CannedMessagesTest, NumbersNameTheirEntries)
{
    TOMLCForm form(TMacroInfo{});
    struct Case {
        int32_t number;
        bool longTable;
        int group;
        int index;
    };
    // The cases follow this mapping. The group is number / 10000. If the remainder's thousands
    // digit is 5 to 9, the last three digits index the long table; otherwise the short table is
    // indexed by hundreds digit × 10 + units digit. For example, 23456 gives group 2, remainder
    // 3456 and short index 4 × 10 + 6 = 46.
    const Case cases[] = {
        {0, false, 0, 0},
        {7, false, 0, 7},
        {105, false, 0, 15},  // (105 div 100) * 10 + 105 mod 10
        {999, false, 0, 99},
        {4999, false, 0, 99},  // thousands digit 4: still the 100-entry table
        {5000, true, 0, 0},    // thousands digit 5: the 300-entry table
        {5123, true, 0, 123},
        {9299, true, 0, 299},
        {10000, false, 1, 0},
        {23456, false, 2, 46},  // 456 → 4 * 10 + 6
        {65299, true, 6, 299},
        {69042, true, 6, 42},
    };
    for (const Case& c : cases) {
        TCannedEntry* e =
            c.longTable ? form.LongEntry(c.group, c.index) : form.ShortEntry(c.group, c.index);
        ASSERT_NE(e, nullptr) << c.number;
        e->Number = c.number;
        e->Name = "n" + std::to_string(c.number);
        e->Marked = c.number % 2 == 1;
        EXPECT_EQ(form.EntryOf(c.number), e) << c.number;
        EXPECT_EQ(form.LobbyEntryName(c.number), e->Name) << c.number;
        EXPECT_EQ(form.LobbyEntryFlag(c.number), e->Marked) << c.number;
        e->Name.clear();
        e->Marked = false;
    }
}

TEST(CannedMessagesTest, NumbersOutsideTheTablesNameNothing)
{
    TOMLCForm form(TMacroInfo{});
    // Mark every entry, so that any number reaching one would show a name.
    for (int g = 0; g < TOMLCForm::kGroups; ++g) {
        for (int i = 0; i < TOMLCForm::kShortGroupSize; ++i) form.ShortEntry(g, i)->Name = "s";
        for (int i = 0; i < TOMLCForm::kLongGroupSize; ++i) form.LongEntry(g, i)->Name = "l";
    }
    // Every case falls outside the tables: it is below zero, in group 7 or above, or lands on a
    // long-table index of 300 or more (5300 gives 300, and 69999 gives group 6, index 999).
    for (int32_t number : {-1, -5, -10000, -2147483647 - 1,  // negative
             70000, 79999, 2147483647,                       // group 7 and above
             5300, 5999, 15300, 69999}) {                    // beyond 300 entries
        EXPECT_EQ(form.EntryOf(number), nullptr) << number;
        EXPECT_EQ(form.LobbyEntryName(number), "") << number;
        EXPECT_FALSE(form.LobbyEntryFlag(number)) << number;
    }
    EXPECT_EQ(form.ShortEntry(7, 0), nullptr);
    EXPECT_EQ(form.ShortEntry(0, 100), nullptr);
    EXPECT_EQ(form.LongEntry(-1, 0), nullptr);
    EXPECT_EQ(form.LongEntry(0, 300), nullptr);
}

TEST(CannedMessagesTest, ClearTablesEmptiesNumbersAndNames)
{
    TOMLCForm form(TMacroInfo{});
    form.ShortEntry(3, 4)->Number = 30004;
    form.ShortEntry(3, 4)->Name = "안녕하세요";
    form.LongEntry(1, 200)->Number = 15200;
    form.LongEntry(1, 200)->Name = "수고하셨습니다";
    EXPECT_EQ(form.LobbyEntryName(30004), "안녕하세요");
    EXPECT_NE(form.FindByName("수고하셨습니다"), nullptr);
    form.ClearTables();
    // Clearing resets numbers to 0 and names to empty, so neither the number lookup nor the name
    // search finds these entries any more.
    EXPECT_EQ(form.ShortEntry(3, 4)->Number, 0);
    EXPECT_EQ(form.LobbyEntryName(30004), "");
    EXPECT_EQ(form.LobbyEntryName(15200), "");
    EXPECT_EQ(form.FindByName("수고하셨습니다"), nullptr);
}

TEST(CannedMessagesTest, FindByNameSearchesBothTablesAndNeverMatchesEmpty)
{
    TOMLCForm form(TMacroInfo{});
    EXPECT_EQ(form.FindByName(""), nullptr);  // every unused entry has an empty name
    TCannedEntry* greet = form.LongEntry(2, 7);
    greet->Name = "인사";
    greet->SubCount = 2;
    greet->SubNumbers[0] = 20001;
    greet->SubNumbers[1] = 20002;
    EXPECT_EQ(form.FindByName("인사"), greet);
    // Matching is on the whole name, so a prefix finds nothing.
    EXPECT_EQ(form.FindByName("인"), nullptr);
    form.ShortEntry(6, 99)->Name = "인사";
    EXPECT_EQ(form.FindByName("인사"), form.ShortEntry(6, 99));  // short table first
}

}  // namespace
