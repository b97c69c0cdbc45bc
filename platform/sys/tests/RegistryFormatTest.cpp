/*
 * Tests a text format for registry keys and values in the style of .reg files. It covers key-path
 * normalisation and comparison, parsing with duplicates and bad lines, serialising back, and a
 * Hive whose keys are found through an index. CheckConsistency gives an empty string when the key
 * list and its lookups agree, including after the list has been changed directly.
 */
#include "platform/sys/RegistryFormat.h"

#include <gtest/gtest.h>

namespace {

using namespace RegistryFormat;

TEST(RegistryFormat, KeyPaths)
{
    // Doubled, leading and trailing backslashes collapse, so empty segments vanish.
    EXPECT_EQ(NormalizeKey("\\\\Software\\\\A\\"), "Software\\A");
    EXPECT_EQ(SplitKey("a\\\\b"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(UnitDepth(SplitKey("Software\\Vendor\\App")), 2u);
    EXPECT_EQ(UnitDepth(SplitKey("SOFTWARE")), 1u);
    EXPECT_EQ(UnitDepth(SplitKey(".sgf")), 1u);
    EXPECT_EQ(UnitDepth(SplitKey("")), 0u);
    // Comparison ignores case and works on whole segments, so A\B is below A but AB is not, and
    // every key is below the empty path.
    EXPECT_TRUE(IsSameOrBelow("Software\\A\\B", "software\\a"));
    EXPECT_TRUE(IsSameOrBelow("Software\\A", "Software\\A"));
    EXPECT_FALSE(IsSameOrBelow("Software\\AB", "Software\\A"));
    EXPECT_TRUE(IsSameOrBelow("x", ""));
    // A NUL or a newline inside a key name makes the key invalid.
    EXPECT_FALSE(ValidKey(std::string("a\0b", 3)));
    EXPECT_FALSE(ValidKey("a\nb"));
}

TEST(RegistryFormat, ParseKeepsTheLastOfDuplicatesAndSkipsBadLines)
{
    // Names compare without regard to case. X replaces the value of x but keeps the first
    // spelling, and the three sections merge into two keys under the first spelling of each path.
    // Lines before any section and unreadable lines are dropped, and hex: with no bytes gives an
    // empty binary value.
    const Hive hive = Parse("; comment\n"
                            "\"before\"=\"any section\"\n"
                            "[Software\\A]\r\n"
                            "\"x\"=\"1\"\r\n"
                            "\"X\"=\"2\"\n"
                            "\"bad hex\"=hex:0g\n"
                            "\"no value\"\n"
                            "[software\\a\\B]\n"
                            "@=dword:7fffffff\n"
                            "[SOFTWARE\\a]\n"
                            "\"y\"=hex:\n");
    EXPECT_EQ(hive.CheckConsistency(), "");
    ASSERT_EQ(hive.keys.size(), 2u);
    EXPECT_EQ(hive.keys[0].path, "Software\\A");
    ASSERT_EQ(hive.keys[0].values.size(), 2u);
    EXPECT_EQ(hive.keys[0].values[0].first, "x");
    EXPECT_EQ(hive.keys[0].values[0].second, (TRegValue{rdString, "2", 0}));
    EXPECT_EQ(hive.keys[0].values[1].second, (TRegValue{rdBinary, "", 0}));
    EXPECT_EQ(hive.keys[1].values[0].second, (TRegValue{rdInteger, {}, 0x7fffffff}));
    // Serialising the hive and parsing the text again gives an equal hive.
    EXPECT_EQ(Parse(Serialize(hive)), hive);
}

TEST(RegistryFormat, SetValueCreatesParentsBelowTheFileKey)
{
    Hive hive;
    // Setting a value creates each missing parent down to the key, but the parents stop at
    // Software\App and do not reach Software alone.
    hive.SetValue("Software\\App\\Login Info\\Deep", "v", TRegValue{rdString, "1", 0});
    EXPECT_EQ(hive.CheckConsistency(), "");
    std::vector<std::string> paths;
    for (const auto& k : hive.keys) paths.push_back(k.path);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths,
        (std::vector<std::string>{
            "Software\\App", "Software\\App\\Login Info", "Software\\App\\Login Info\\Deep"}));
    // A path and a value name that differ only in case reach the same key and value, so the count
    // stays at 1.
    hive.SetValue("software\\app\\login info\\deep", "V", TRegValue{rdString, "2", 0});
    EXPECT_EQ(hive.Find("Software\\App\\Login Info\\Deep")->values.size(), 1u);
    // A duplicated key must be reported by CheckConsistency.
    hive.keys.push_back(hive.keys[0]);
    EXPECT_NE(hive.CheckConsistency(), "");
}

}  // namespace

namespace {

TEST(RegistryFormat, CountsTheLinesItCouldNotRead)
{
    struct Case {
        const char* text;
        size_t unread;
    };
    // These count as unread: an orphan value before any section, an unclosed section header
    // together with the value under it, a bad dword, a value without =, and a noise line. Comments
    // and blank lines do not count.
    const Case cases[] = {
        {"; only a comment\n\n[A]\n\"x\"=\"1\"\n", 0},
        {"\"orphan\"=\"1\"\n[A]\n\"x\"=\"1\"\n", 1},
        {"[A\n\"x\"=\"1\"\n", 2},
        {"[A]\n\"x\"=dword:zz\n\"y\"\nnoise\n", 3},
    };
    for (const Case& c : cases) {
        // The count starts at 99, so a Parse that left it untouched would fail the check.
        size_t unread = 99;
        Parse(c.text, &unread);
        EXPECT_EQ(unread, c.unread) << c.text;
    }
    size_t unread = 0;
    // The length 26 keeps the NUL inside the text, which makes the key A\0B invalid. Its header
    // and its value both count as unread, and only C is kept.
    const Hive hive = Parse(std::string("[A\0B]\n\"x\"=\"1\"\n[C]\n\"y\"=\"2\"\n", 26), &unread);
    EXPECT_EQ(unread, 2u);
    ASSERT_EQ(hive.keys.size(), 1u);
    EXPECT_EQ(hive.keys[0].path, "C");
}

TEST(RegistryFormat, LookupsStayRightAfterTheKeysChangeFromOutside)
{
    Hive hive;
    // A thousand keys, each with one value named v0 to v6, give the lookup index enough entries to
    // exercise it.
    for (int i = 0; i < 1000; ++i)
        hive.SetValue("K" + std::to_string(i), "v" + std::to_string(i % 7), {rdInteger, {}, i});
    EXPECT_EQ(hive.CheckConsistency(), "");
    ASSERT_NE(hive.Find("k999"), nullptr);
    EXPECT_EQ(hive.Find("k999")->Get("V5")->Integer, 999);
    hive.EraseAtOrBelow("K5");
    EXPECT_EQ(hive.Find("K5"), nullptr);
    EXPECT_NE(hive.Find("K50"), nullptr);  // a sibling whose name starts alike stays
    // Erasing straight from keys bypasses the index, yet Find must still find no K0 and return the
    // right K1.
    hive.keys.erase(hive.keys.begin());    // K0 removed behind the index's back
    EXPECT_EQ(hive.Find("K0"), nullptr);
    ASSERT_NE(hive.Find("K1"), nullptr);
    EXPECT_EQ(hive.Find("K1")->path, "K1");
    KeyData& k = *hive.Find("K2");
    // Erase reports whether the value was there, and Get and Set ignore case in value names.
    EXPECT_TRUE(k.Erase("v2"));
    EXPECT_FALSE(k.Erase("v2"));
    k.Set("V2", {rdString, "again", 0});
    EXPECT_EQ(k.Get("v2")->Data, "again");
    EXPECT_EQ(hive.CheckConsistency(), "");
}

}  // namespace
