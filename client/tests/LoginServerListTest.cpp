// The server list: a two-record list, the records of other kinds, the last kind-36
// record, more servers than the four entries, line ends, and malformed lists (which
// count as not in service).
#include "client/forms/LoginServerList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each line gets the end appended, the last one too, so Lines({"1", "36"}) gives "1\r\n36\r\n"; a
// body whose last line has no end must be written out by hand.
std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\r\n")
{
    std::string s;
    for (const auto& l : lines) s += l + end;
    return s;
}

// One body and what parsing it must give; servers stays empty in every case that expects the list
// not in service, because those cases check only NextUsable.
struct ListCase {
    const char* what;
    std::string body;
    bool inService;
    std::vector<std::pair<std::string, int>> servers;  // expected entries 1..Count
};

TEST(LoginServerList, Cases)
{
    // As the cases show, a body is a record count, then that many records, each a kind line, an
    // item count and two lines per item; kind 10 with count 3 takes six lines. In a kind-36 record
    // the two lines are an address and a port, trimmed of blanks.
    const ListCase cases[] = {
        {"a two-record list",
            Lines({"2", "10", "1", "x", "y", "36", "2", "a", "7000", "b", "7001"}), true,
            {{"a", 7000}, {"b", 7001}}},
        {"blanks around every value", Lines({" 1 ", "36", " 1", "  host.example  ", " 7100 "}),
            true, {{"host.example", 7100}}},
        {"the last kind-36 record wins",
            Lines({"3", "36", "1", "first", "7000", "5", "0", "36", "2", "second", "7001", "third",
                "7002"}),
            true, {{"second", 7001}, {"third", 7002}}},
        {"six servers: the first four kept",
            Lines(
                {"1", "36", "6", "s1", "1", "s2", "2", "s3", "3", "s4", "4", "s5", "5", "s6", "6"}),
            true, {{"s1", 1}, {"s2", 2}, {"s3", 3}, {"s4", 4}}},
        {"last line without a line end", "1\r\n36\r\n1\r\nhost\r\n7000", true, {{"host", 7000}}},
        {"lines ending in LF only", Lines({"1", "36", "1", "host", "7000"}, "\n"), true,
            {{"host", 7000}}},
        {"lines ending in CR only", Lines({"1", "36", "1", "host", "7000"}, "\r"), true,
            {{"host", 7000}}},
        {"text after the records is ignored", Lines({"1", "36", "1", "host", "7000", "junk"}), true,
            {{"host", 7000}}},
        {"no kind-36 record", Lines({"1", "10", "1", "x", "y"}), false, {}},
        {"no records", Lines({"0"}), false, {}},
        {"a kind-36 record without servers", Lines({"1", "36", "0"}), false, {}},
        {"empty body", "", false, {}},
        {"an HTML error page", "<html><body>503</body></html>", false, {}},
        {"count not a number", Lines({"two", "36", "1", "h", "1"}), false, {}},
        {"kind not a number", Lines({"1", "3x6", "1", "h", "1"}), false, {}},
        {"port not a number", Lines({"1", "36", "1", "h", "70o0"}), false, {}},
        {"port zero", Lines({"1", "36", "1", "h", "0"}), false, {}},
        {"port above 65535", Lines({"1", "36", "1", "h", "65536"}), false, {}},
        {"empty address", Lines({"1", "36", "1", "  ", "7000"}), false, {}},
        {"negative server count", Lines({"1", "36", "-1"}), false, {}},
        {"negative record count", Lines({"-1"}), false, {}},
        {"list cut short in a kind-36 record", Lines({"1", "36", "2", "a", "7000", "b"}), false,
            {}},
        {"list cut short in another record",
            Lines({"2", "10", "3", "x", "y", "36", "1", "a", "7000"}), false, {}},
        {"a huge count of skipped lines", Lines({"1", "10", "2000000000"}), false, {}},
        {"a huge record count", Lines({"2147483647", "36", "1", "a", "7000"}), false, {}},
        {"a count beyond 32 bits", Lines({"99999999999", "36", "1", "a", "7000"}), false, {}},
        {"a malformed record after a good one",
            Lines({"2", "36", "1", "a", "7000", "36", "1", "b", "x"}), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TServerList list = ParseServerList(c.body);
        EXPECT_EQ(list.InService(), c.inService);
        // A list not in service has no usable entry, so NextUsable(1) must give 0.
        if (!c.inService) {
            EXPECT_EQ(list.NextUsable(1), 0);
            continue;
        }
        EXPECT_EQ(list.PageKind, 36);
        // An assertion, not an expectation, so the loop below never asks for entries past Count.
        ASSERT_EQ(list.Count, static_cast<int32_t>(c.servers.size()));
        for (size_t i = 0; i < c.servers.size(); ++i) {
            // Server takes indices from 1 to Count.
            const TServerEntry* e = list.Server(static_cast<int32_t>(i + 1));
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->Address, c.servers[i].first);
            EXPECT_EQ(e->Port, c.servers[i].second);
        }
        // Both ends just outside 1..Count give nullptr.
        EXPECT_EQ(list.Server(0), nullptr);
        EXPECT_EQ(list.Server(list.Count + 1), nullptr);
    }
}

TEST(LoginServerList, BadEntriesKeepTheirPlaceAndAreNeverUsed)
{
    // The explicit length keeps the embedded NUL; built from the literal alone, the string would
    // stop at "evil".
    const std::string nulHost = std::string("evil\0.example", 13);
    const TServerList list = ParseServerList(Lines(
        {"1", "36", "5", "a", "7000", nulHost, "7001", "c", "70o2", "d", "7003", "e", "7004"}));
    ASSERT_TRUE(list.InService());
    ASSERT_EQ(list.Count, 4);  // the cap counts listed entries, bad ones too
    const bool usable[] = {true, false, false, true};
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(list.Server(n)->Usable, usable[n - 1]) << n;
    EXPECT_EQ(list.Server(4)->Address, "d");
    struct {
        int from, next;
    } steps[] = {{1, 1}, {2, 4}, {3, 4}, {4, 4}, {5, 0}, {0, 1}};
    for (auto [from, next] : steps) EXPECT_EQ(list.NextUsable(from), next) << from;
    // Only bad entries: not in service, as a list without servers.
    EXPECT_FALSE(ParseServerList(Lines({"1", "36", "2", nulHost, "7000", "b", "0"})).InService());
}

TEST(LoginServerList, KeepsTheDeclaredCountOfALongList)
{
    // Count is capped at four entries, Declared keeps the count the record gave, and RecordCount
    // the first line.
    TServerList list =
        ParseServerList(Lines({"1", "36", "5", "a", "1", "b", "2", "c", "3", "d", "4", "e", "5"}));
    EXPECT_EQ(list.Count, 4);
    EXPECT_EQ(list.Declared, 5);
    EXPECT_EQ(list.RecordCount, 1);
}

TEST(LoginServerList, PopLineTakesOneLineAndItsEnd)
{
    struct Case {
        std::string text, line, rest;
    };
    // CR LF counts as one line end, a lone CR or LF as one too, and only one end is taken, so
    // "a\r\n\r\n" leaves "\r\n"; empty text gives an empty line and stays empty.
    const Case cases[] = {
        {"a\r\nb\r\n", "a", "b\r\n"},
        {"a\nb", "a", "b"},
        {"a\rb", "a", "b"},
        {"\r\nb", "", "b"},
        {"last", "last", ""},
        {"", "", ""},
        {"a\r", "a", ""},
        {"a\r\n\r\n", "a", "\r\n"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        // PopLine shortens its argument, so each case works on a copy of the text.
        EXPECT_EQ(PopLine(text), c.line) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

}  // namespace
