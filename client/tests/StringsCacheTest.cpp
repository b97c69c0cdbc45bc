/*
 * Tests TStringCache through a loader that counts its calls per id. A non-empty text is loaded
 * once and kept. An empty result is asked for again on every call. Ids outside 0..850 return empty
 * without calling the loader. Texts are cut to at most kStringCacheWidth bytes of their code page
 * 949 form, and a character is never split. Clear drops every entry. The last test applies these
 * rules to the program's global cache, where the selected language matters only when a text is
 * loaded.
 */
#include "client/app/StringCache.h"

#include "platform/core/TextCodec.h"
#include "platform/sys/StringTable.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A string table that counts how often each id is loaded.
struct CountingTable {
    std::map<int, std::string> texts;
    std::map<int, int> loads;
    // The lambda captures this, so the table must outlive every cache built from it. An unknown id
    // yields an empty string, which the cache does not keep.
    TStringCache::TLoader Loader()
    {
        return [this](int id) {
            ++loads[id];
            auto it = texts.find(id);
            return it == texts.end() ? std::string() : it->second;
        };
    }
};

TEST(StringsCacheTest, LoadsEachTextOnce)
{
    CountingTable table;
    table.texts = {{0, "zero"}, {38, "[메모]"}, {850, "last"}};
    TStringCache cache(table.Loader());
    // Only the first round may reach the loader; the load counts of 1 below show that the later
    // rounds were served from the cache.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(cache.Get(38), "[메모]");
        EXPECT_EQ(cache.Get(0), "zero");
        EXPECT_EQ(cache.Get(850), "last");
    }
    EXPECT_EQ(table.loads[38], 1);
    EXPECT_EQ(table.loads[0], 1);
    EXPECT_EQ(table.loads[850], 1);
    EXPECT_TRUE(cache.IsLoaded(38));
}

TEST(StringsCacheTest, EmptyTextIsLookedUpAgainEveryTime)
{
    CountingTable table;
    TStringCache cache(table.Loader());
    EXPECT_EQ(cache.Get(5), "");
    EXPECT_EQ(cache.Get(5), "");
    EXPECT_FALSE(cache.IsLoaded(5));
    EXPECT_EQ(table.loads[5], 2);

    // Once the table has a text, the next call picks it up and keeps it.
    table.texts[5] = "now";
    EXPECT_EQ(cache.Get(5), "now");
    table.texts[5] = "changed";
    EXPECT_EQ(cache.Get(5), "now");
    // Three loads: the two empty misses plus the one that returned "now". The "changed" text was
    // never read.
    EXPECT_EQ(table.loads[5], 3);
}

TEST(StringsCacheTest, IdsOutsideTheCacheGiveEmptyWithoutLoading)
{
    CountingTable table;
    // 850 loads in the first test while 851 is refused, so the held range is 0..850. INT_MIN and
    // INT_MAX test the bound comparison at its extremes.
    for (int id : {-1, 851, 1000, -2147483647 - 1, 2147483647}) table.texts[id] = "outside";
    TStringCache cache(table.Loader());
    for (int id : {-1, 851, 1000, -2147483647 - 1, 2147483647}) {
        EXPECT_EQ(cache.Get(id), "") << id;
        EXPECT_FALSE(cache.IsLoaded(id)) << id;
        EXPECT_EQ(table.loads[id], 0) << id;
    }
}

TEST(StringsCacheTest, TextsAreCutToOneHundredBytesOfTheirKoreanCodePageForm)
{
    struct Case {
        std::string text;
        std::string kept;
    };
    const std::string a100(100, 'a');
    const std::string han50 = [] {
        std::string s;
        for (int i = 0; i < 50; ++i) s += "한";  // two bytes each in code page 949
        return s;
    }();
    const Case cases[] = {
        {a100, a100},
        {a100 + "b", a100},
        {std::string(99, 'a') + "한", std::string(99, 'a')},  // no half character
        {han50, han50},
        {han50 + "x", han50},
    };
    for (const Case& c : cases) {
        CountingTable table;
        table.texts[1] = c.text;
        TStringCache cache(table.Loader());
        EXPECT_EQ(cache.Get(1), c.kept);
        EXPECT_LE(Cp949Length(cache.Get(1)), kStringCacheWidth);
    }
}

TEST(StringsCacheTest, ClearForgetsEveryEntry)
{
    CountingTable table;
    table.texts[3] = "three";
    TStringCache cache(table.Loader());
    EXPECT_EQ(cache.Get(3), "three");
    cache.Clear();
    EXPECT_FALSE(cache.IsLoaded(3));
    EXPECT_EQ(cache.Get(3), "three");
    EXPECT_EQ(table.loads[3], 2);
}

TEST(StringsCacheTest, ProgramCacheReadsTheBuiltInKoreanTable)
{
    SelectStringLanguage(TStringLanguage::Korean);
    ClearStringCache();
    EXPECT_EQ(GetResString(38), "[메모]");
    EXPECT_EQ(GetResString(28), "형세분석");
    EXPECT_EQ(GetResString(57), "관전마침");
    EXPECT_EQ(GetResString(109), "아직 준비되지 않은 기능입니다.");
    EXPECT_EQ(GetResString(0), "");    // unused id
    EXPECT_EQ(GetResString(851), "");  // outside the table
    EXPECT_EQ(GetResString(-1), "");

    // A cached text stays when the language changes until the cache is cleared.
    SelectStringLanguage(TStringLanguage::Neutral);
    EXPECT_EQ(GetResString(57), "관전마침");
    ClearStringCache();
    // After clearing, the next Get loads again, now from the neutral table.
    EXPECT_EQ(GetResString(57), "Leave Game");
    SelectStringLanguage(TStringLanguage::Korean);
    // Korean and an empty cache are restored so that tests run after this one see the Korean
    // texts.
    ClearStringCache();
}

}  // namespace
