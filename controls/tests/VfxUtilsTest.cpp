/*
 * Checks the string scrambler and its text form, the rectangle and path helpers, and the ini
 * control's properties and string scrambling. The scrambler tests trace one key step by hand and
 * list malformed texts that must fail. The ini tests set properties in order and read back the
 * values derived from them. The last test writes a memory ini file into a scratch folder and reads
 * it back, to see that leaving the memory target saves the file.
 */
#include "controls/VfxUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "controls/VfxIniCtrl.h"
#include "controls/VfxScrambler.h"
#include "controls/VfxSysInfo.h"
#include "platform/core/Exceptions.h"
#include "platform/core/StringList.h"
#include "platform/sys/tests/ScratchFolder.h"

namespace {

TEST(VfxScrambler, EncryptDecryptRoundTripsAndDependsOnTheKey)
{
    const std::string text = "password \xea\xb8\xb0\x00\xff tail";
    // Keys 0 and 65535 are the ends of the 16-bit range; 27604 is the ini control's default key.
    for (uint16_t key : {0, 1, 27604, 65535}) {
        const std::string enc = VfxEncryptString(text, key);
        EXPECT_EQ(enc.size(), text.size());
        EXPECT_EQ(VfxDecryptString(enc, key), text) << key;
    }
    EXPECT_NE(VfxEncryptString(text, 1), VfxEncryptString(text, 2));
    // First byte: 'A' xor (27604 shr 8 = $6B); the key then moves by the cipher byte.
    const std::string two = VfxEncryptString("AA", 27604);
    EXPECT_EQ(static_cast<uint8_t>(two[0]), 'A' ^ 0x6B);
    // The key after the first byte is (key + cipher byte) * 16981 + 98952, kept to 16 bits; its
    // high byte masks the second byte.
    const uint16_t next = static_cast<uint16_t>((27604 + (('A' ^ 0x6B) & 0xFF)) * 16981u + 98952u);
    EXPECT_EQ(static_cast<uint8_t>(two[1]), 'A' ^ (next >> 8));
}

TEST(VfxScrambler, TextEncodingRoundTripsAndIsPrintable)
{
    EXPECT_EQ(VfxEncodeToText(""), "0:");
    // Each group is written as '0' plus its value: 24 gives 'H', 22 gives 'F', 9 gives '9' and 35
    // gives 'S'.
    EXPECT_EQ(VfxEncodeToText("abc"), "3:HF9S");  // $616263 in 6-bit groups 24 22 9 35
    const std::string four = VfxEncodeToText("abcd");
    EXPECT_EQ(four.substr(0, 2), "4:");
    // Four bytes need two 3-byte groups, so eight digits follow the 2-character prefix.
    EXPECT_EQ(four.size(), 10u);
    for (const std::string& data :
        std::vector<std::string>{"", "a", "abc", "abcd", std::string("\x00\xff\x80 \x01", 5)}) {
        const std::string text = VfxEncodeToText(data);
        for (char c : text.substr(text.find(':') + 1)) {
            EXPECT_GE(c, '0');
            EXPECT_LE(c, 'o');
        }
        EXPECT_EQ(VfxDecodeFromText(text), data);
    }
}

TEST(VfxScrambler, BadTextIsAnError)
{
    // Each of these is refused: no colon, an empty or non-numeric count, a digit count that does
    // not match the byte count, a digit above 'o' or below '0', and an oversized count.
    for (const char* bad : {"", "abc", ":XF=c", "x3:XF=c", "3:XF=", "3:XF=cX", "4:XF=c", "3:XF=p",
             "3:XF= ", "12345678901:"}) {
        EXPECT_THROW(VfxDecodeFromText(bad), EConvertError) << bad;
    }
    // A count below what the digits hold is accepted, and the extra decoded byte is dropped.
    EXPECT_EQ(VfxDecodeFromText("2:HF9S"), "ab");
}

TEST(VfxUtils, FitRotateAndSlashes)
{
    TRect r;
    // Scaling 40 x 20 by 2.5 fills the 100-wide target at 100 x 50, anchored at the target's
    // top-left.
    VfxFitRect(Rect(0, 0, 40, 20), Rect(10, 10, 110, 110), r);
    EXPECT_EQ(r, Rect(10, 10, 110, 60));
    VfxFitRect(Rect(0, 0, 0, 20), Rect(10, 10, 110, 110), r);  // empty source: nothing
    EXPECT_TRUE(r.IsEmpty());

    TRect rot = Rect(5, 5, 105, 25);
    VfxRotateRect(rot, 90);
    EXPECT_EQ(rot, Rect(0, 0, 20, 100));
    rot = Rect(5, 5, 105, 25);
    VfxRotateRect(rot, 0);
    EXPECT_EQ(rot, Rect(5, 5, 105, 25));
    EXPECT_EQ(VfxMaxValue({3, -1, 7}), 7);
    EXPECT_EQ(VfxMinValue({3, -1, 7}), -1);

    EXPECT_EQ(VfxAppendSlash("/usr/share"), "/usr/share/");
    EXPECT_EQ(VfxAppendSlash("/usr/share/"), "/usr/share/");
    EXPECT_EQ(VfxAppendSlash("  "), "  /");
    EXPECT_EQ(VfxRemoveSlash("/usr//"), "/usr/");
    EXPECT_EQ(VfxGetPathPrefix(ppFixed, true), "");
    EXPECT_EQ(VfxGetPathPrefix(ppProgram, true).back(), '/');
    EXPECT_NE(VfxGetPathPrefix(ppProgram, false).back(), '/');
    EXPECT_TRUE(VfxIsBlank("   "));
    EXPECT_FALSE(VfxIsBlank(" x "));
    EXPECT_EQ(VfxPChar(""), nullptr);
    EXPECT_FALSE(VfxSIUserName().empty());
    EXPECT_FALSE(VfxSystemFacts().CompositionEnabled);
}

TEST(VfxIniCtrl, PropertiesAndScrambling)
{
    TVfxIniCtrl ini(nullptr);
    EXPECT_EQ(ini.EffectiveTarget(), itRegistry);
    EXPECT_EQ(ini.EncKey, 27604);
    ini.SetMaxEntries(30);
    ini.SetAlphaCounter(true);
    // With the alpha counter on, the limit is capped at 26, and this includes a limit set before
    // the counter was switched on.
    EXPECT_EQ(ini.MaxEntries(), 26);
    ini.SetMaxEntries(27);
    EXPECT_EQ(ini.MaxEntries(), 26);
    ini.SetIniFile("settings");
    EXPECT_EQ(ini.IniFile(), "settings.INI");
    ini.IniPrefix = ppFixed;
    EXPECT_EQ(ini.FullPath(), "settings.INI");
    ini.SetNetUser(true);
    EXPECT_EQ(ini.User, VfxSIUserName());

    const std::string secret = "nick\xea\xb0\x80";
    for (auto mode : {icmKey, icmTextKey}) {
        ini.CryptMode = mode;
        EXPECT_EQ(ini.DecodeString(ini.EncodeString(secret)), secret);
    }
    ini.CryptMode = icmTextKey;
    EXPECT_THROW(ini.DecodeString("garbage"), EConvertError);
    ini.CryptMode = icmCustom;
    EXPECT_EQ(ini.EncodeString("x"), "x");
    ini.OnEncodeString = [](TObject*, std::string& v) { v = "[" + v + "]"; };
    EXPECT_EQ(ini.EncodeString("x"), "[x]");
}

TEST(VfxIniCtrl, MemoryIniFileIsWrittenWhenLeft)
{
    const TScratchFolder folder("kestrun-vfx-ini");
    const std::string path = folder.Path() + "/vfxini_test.INI";
    TVfxIniCtrl ini(nullptr);
    ini.IniPrefix = ppFixed;
    ini.SetIniFile(path);
    ini.SetTarget(itMemIniFile);
    ASSERT_NE(ini.MemIniFile(), nullptr);
    ini.MemIniFile()->Add("[Main]");
    // Leaving the memory target writes its lines to the path and frees it; itAuto then resolves to
    // the registry.
    ini.SetTarget(itAuto);
    EXPECT_EQ(ini.MemIniFile(), nullptr);
    EXPECT_EQ(ini.EffectiveTarget(), itRegistry);
    TStringList back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.Text(), "[Main]\r\n");
}

}  // namespace
