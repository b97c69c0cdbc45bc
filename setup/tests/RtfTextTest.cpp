// The plain text of RTF documents: a note as a word processor writes it (Korean in code
// page 949, Unicode characters with fallbacks, tables and pictures to leave out), and
// malformed documents, which give what could be read.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "setup/RtfText.h"

namespace {

TEST(RtfText, ANoteAsAWordProcessorWritesIt)
{
    std::ifstream in(
        std::string(KESTRUN_SOURCE_DIR) + "/setup/tests/data/record-note.rtf", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    ASSERT_TRUE(LooksLikeRtf(bytes.str()));
    EXPECT_EQ(RtfPlainText(bytes.str()),
        "기보 Black\tWhite\nMove 37: {A} \\ done\nnext\nGo●stone\u00A0end😊\n");
}

TEST(RtfText, MalformedDocumentsGiveWhatCouldBeRead)
{
    struct Case {
        std::string rtf, text;
    } cases[] = {
        {"{\\rtf1 open {\\b bold", "open bold"},
        {"{\\rtf1 a}}} b}", "a b"},
        {"{\\rtf1 cut \\'4", "cut "},
        {"{\\rtf1 bad \\'zz!}", "bad zz!"},
        {"{\\rtf1 end\\", "end"},
        {"{\\rtf1 \\u65", "A"},
        {"{\\rtf1 \\u99999999999 x}", ""},
        {"{\\rtf1 " + std::string(100000, '{') + "deep" + std::string(100000, '}') + " out}",
            " out"},
        {"{\\rtf1 {\\*\\unknown hidden}{\\fonttbl{\\f0 X;}}shown}", "shown"},
        {"{\\rtf1\\ansi caf\\'e9 \\'80}", "café €"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf.substr(0, 40));
        EXPECT_EQ(RtfPlainText(c.rtf), c.text);
    }
    EXPECT_FALSE(LooksLikeRtf("plain {\\rtf1}"));
}

}  // namespace
