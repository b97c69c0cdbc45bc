/*
 * Tests the registry store and its TRegistry and TRegIniFile wrappers by writing values and then
 * reading them back through a second object, a forked process, or after the backing file has been
 * edited, damaged, shut or enlarged by hand. Most tests use kLiveKey, whose file LiveFile() lets
 * them check the stored text directly. Each test first makes a TempHome. Tests whose point is a
 * file or folder the user cannot read run through RunInChild, because root passes every mode
 * check.
 */
#include "platform/sys/Registry.h"

#include "ChildRun.h"
#include "TempHome.h"
#include "platform/core/StringList.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

const char* const kLiveKey = "Software\\DravelinTessaly";

std::string LiveFile()
{
    // The file name is the key lowercased with its backslash written as %5c, so
    // "Software\\DravelinTessaly" gives "software%5cdravelintessaly.reg"; keys beneath it, such as
    // its Login Info section, are stored in the same file, as the text checks below show.
    return RegistryStore::RootFolder(HKEY_CURRENT_USER) + "/software%5cdravelintessaly.reg";
}

// A plain vector lets EXPECT_EQ compare a whole list, order included, and print it when it
// differs.
std::vector<std::string> Items(const TStrings& s) { return s.ToVector(); }

TEST(Registry, FirstRunReadsDefaultsThenWritesAndReadsBack)
{
    TempHome home;
    {
        TRegIniFile ini(kLiveKey);
        // Nothing is stored yet, so each read answers the default it was given.
        EXPECT_EQ(ini.ReadString("Version Info", "version", ""), "");
        EXPECT_EQ(ini.ReadInteger("Login Info", "fntsize", 9), 9);
        EXPECT_FALSE(ini.ReadBool("Login Info", "onsave", false));
        EXPECT_EQ(ini.ReadInteger("Macro Info", "mtpos0", -1), -1);
        ini.WriteString("Version Info", "version", "808A");
        ini.WriteInteger("Login Info", "fntsize", 11);
        ini.WriteBool("Login Info", "onsave", true);
        ini.WriteString("Login Info", "myname", "바둑왕");
        ini.WriteString("Login Info", "livedir", "/home/user/Live");
    }
    // The inner block has already destroyed the first object, so these values come back through a
    // new one.
    TRegIniFile again(kLiveKey);
    EXPECT_EQ(again.ReadString("Version Info", "version", ""), "808A");
    EXPECT_EQ(again.ReadInteger("Login Info", "fntsize", 9), 11);
    EXPECT_TRUE(again.ReadBool("Login Info", "onsave", false));
    EXPECT_EQ(again.ReadString("Login Info", "myname", ""), "바둑왕");
    // "server" was never written, so the read answers the default 0.
    EXPECT_EQ(again.ReadInteger("Login Info", "server", 0), 0);  // missing: its default

    // Integers and booleans are stored as text.
    const std::string text = Slurp(LiveFile());
    // A section header holds the full key path, not just the section name.
    EXPECT_NE(text.find("[Software\\DravelinTessaly\\Login Info]\n"), std::string::npos) << text;
    // Integers are stored as quoted text ("11", not dword:), so ReadInteger has to parse text.
    EXPECT_NE(text.find("\"fntsize\"=\"11\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"onsave\"=\"1\"\n"), std::string::npos) << text;
    struct stat st { };
    ASSERT_EQ(stat(LiveFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // settings hold a password
}

TEST(Registry, ValuesOfEveryKindRoundTrip)
{
    TempHome home;
    struct Case {
        const char* name;
        TRegValue value;
    } cases[] = {
        {"plain", {rdString, "hello", 0}},
        {"", {rdString, "the default value", 0}},
        {"empty", {rdString, "", 0}},
        {"quotes \"and\" \\slashes\\", {rdString, "C:\\Live\\Kestrun.exe \"%1\"", 0}},
        {"breaks", {rdString, "line1\r\nline2\ttab\x01\x7f", 0}},
        {"korean", {rdString, "안녕하세요 [섹션] = \"값\"", 0}},
        {"bytes", {rdString, std::string("\xff\xfe\x80 raw", 7), 0}},
        {"dword", {rdInteger, {}, -123456}},
        {"zero", {rdInteger, {}, 0}},
        {"EditFlags", {rdBinary, std::string("\x00\x00\x01\x00", 4), 0}},
        {"emptybin", {rdBinary, "", 0}},
        {"expand", {rdExpandString, "%HOME%/x", 0}},
    };
    // All the cases go to one key and so to one file, software%5ctest.reg.
    for (const auto& c : cases)
        RegistryStore::WriteValue(HKEY_CURRENT_USER, "Software\\Test\\Kinds", c.name, c.value);
    // A fresh parse of the file, not the cache: touch it so the stamp changes.
    const std::string file = RegistryStore::RootFolder(HKEY_CURRENT_USER) + "/software%5ctest.reg";
    // The text is kept before the touch, so the format checks below see the store's own output.
    const std::string text = Slurp(file);
    Spit(file, text + "\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto v = RegistryStore::ReadValue(HKEY_CURRENT_USER, "Software\\Test\\Kinds", c.name);
        ASSERT_TRUE(v.has_value());
        // The whole TRegValue must match: its kind, its data bytes (NULs and 0xff included) and
        // its integer.
        EXPECT_EQ(*v, c.value);
    }
    // The empty value name is written as @.
    EXPECT_NE(text.find("@=\"the default value\""), std::string::npos);
    EXPECT_NE(text.find("\"EditFlags\"=hex:00,00,01,00"), std::string::npos);
    // -123456 is stored as its 32-bit two's complement: 2^32 - 123456 = 4294843840 = 0xfffe1dc0.
    EXPECT_NE(text.find("\"dword\"=dword:fffe1dc0"), std::string::npos) << text;
}

TEST(Registry, NamesIgnoreCase)
{
    TempHome home;
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Case\\Key", true));
    reg.WriteString("Name", "v1");
    // "NAME" replaces "Name" rather than adding a second value, and the stored name keeps its
    // first spelling, as the listing below shows.
    reg.WriteString("NAME", "v2");
    reg.CloseKey();
    // A leading backslash makes the path absolute, and each part of it may differ in case from the
    // key as created.
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\case\\KEY", false));
    EXPECT_EQ(reg.ReadString("name"), "v2");
    TStringList names;
    reg.GetValueNames(names);
    EXPECT_EQ(Items(names), (std::vector<std::string>{"Name"}));
}

TEST(Registry, OpenKeyCreatesOnlyWhenAllowed)
{
    TempHome home;
    TRegistry reg;
    // A new TRegistry starts at HKEY_CURRENT_USER.
    EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
    // With creation off, opening a missing key fails and leaves no file behind.
    EXPECT_FALSE(reg.OpenKey("\\Software\\MorvaneTessaly\\Version Info", false));
    EXPECT_FALSE(reg.KeyExists("Software\\MorvaneTessaly"));
    EXPECT_FALSE(fs::exists(
        RegistryStore::RootFolder(HKEY_CURRENT_USER) + "/software%5cmorvanetessaly.reg"));

    ASSERT_TRUE(reg.OpenKey("\\Software\\MorvaneTessaly\\Version Info", true));
    // CurrentPath drops the leading backslash it was given.
    EXPECT_EQ(reg.CurrentPath(), "Software\\MorvaneTessaly\\Version Info");
    reg.WriteString("version", "1.2");
    reg.CloseKey();

    // Parents exist once a child does, at every level.
    for (const char* key :
        {"Software", "Software\\MorvaneTessaly", "software\\morvanetessaly\\version info"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(reg.KeyExists(key));
    }
    ASSERT_TRUE(reg.OpenKey("Software", false));
    // A path without a leading backslash is taken relative to the key that is open.
    ASSERT_TRUE(reg.OpenKey("MorvaneTessaly", false));  // relative to the open key
    EXPECT_EQ(reg.CurrentPath(), "Software\\MorvaneTessaly");
    EXPECT_TRUE(reg.HasSubKeys());
    TStringList keys;
    reg.GetKeyNames(keys);
    EXPECT_EQ(Items(keys), (std::vector<std::string>{"Version Info"}));
    ASSERT_TRUE(reg.OpenKey("\\Software\\MorvaneTessaly\\Version Info", false));
    reg.WriteString("version", "");
    // An empty string is still a value, unlike a missing one.
    EXPECT_TRUE(reg.ValueExists("version"));
    EXPECT_EQ(reg.ReadString("version"), "");

    // A new object with no key open lists the keys at the top of its root.
    TRegistry root;
    TStringList top;
    root.GetKeyNames(top);
    EXPECT_EQ(Items(top), (std::vector<std::string>{"Software"}));
}

TEST(Registry, ReadingErrorsAndDataTypes)
{
    TempHome home;
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Types", true));
    reg.WriteInteger("n", 42);
    reg.WriteString("s", "text");
    const uint8_t flags[4] = {1, 0, 0, 0};
    reg.WriteBinaryData("b", flags, 4);
    // A missing value reads as "" through ReadString, but ReadInteger raises; reading a value as
    // the wrong kind raises either way.
    EXPECT_EQ(reg.ReadString("missing"), "");
    EXPECT_THROW(reg.ReadInteger("missing"), ERegistryException);
    EXPECT_THROW(reg.ReadInteger("s"), ERegistryException);
    EXPECT_THROW(reg.ReadString("n"), ERegistryException);
    EXPECT_EQ(reg.ReadInteger("n"), 42);
    // ReadBool over an integer value answers true for 42.
    EXPECT_TRUE(reg.ReadBool("n"));
    EXPECT_EQ(reg.GetDataType("b"), rdBinary);
    // The size of "text" is 5, one more than its four characters, as with a terminating zero; a
    // missing value answers -1 rather than raising.
    EXPECT_EQ(reg.GetDataSize("s"), 5);
    EXPECT_EQ(reg.GetDataSize("missing"), -1);
    uint8_t small[2];
    // A buffer smaller than the 4 stored bytes raises; a larger one is filled in part, and the
    // call answers 4.
    EXPECT_THROW(reg.ReadBinaryData("b", small, 2), ERegistryException);
    uint8_t big[8] = {};
    EXPECT_EQ(reg.ReadBinaryData("b", big, 8), 4);
    EXPECT_EQ(big[0], 1);
    EXPECT_TRUE(reg.DeleteValue("n"));
    EXPECT_FALSE(reg.DeleteValue("n"));

    // The ini wrapper answers defaults instead of raising.
    TRegIniFile ini("Software");
    // The ini wrapper answers its default where TRegistry raised: for a string read as an integer,
    // and for binary read as a string.
    EXPECT_EQ(ini.ReadInteger("Types", "s", 7), 7);
    EXPECT_EQ(ini.ReadString("Types", "b", "dflt"), "dflt");
    ini.WriteString("Types", "num", " 12");
    // The integer is parsed from text, leading space and all: " 12" gives 12.
    EXPECT_EQ(ini.ReadInteger("Types", "num", 0), 12);
}

TEST(Registry, ReadOnlyKeysRefuseWrites)
{
    TempHome home;
    // CreateKey makes a key that holds no values.
    RegistryStore::CreateKey(HKEY_CURRENT_USER, "Software\\Ro");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Ro"));
    EXPECT_THROW(reg.WriteString("x", "y"), ERegistryException);
    // OpenKeyReadOnly never creates: a missing key answers false.
    EXPECT_FALSE(reg.OpenKeyReadOnly("Software\\Nope"));
    TRegistry readAccess(KEY_READ);
    // Read access alone forbids creating a key even when creation is asked for.
    EXPECT_FALSE(readAccess.OpenKey("Software\\New", true));
}

TEST(Registry, SectionsListingAndErasing)
{
    TempHome home;
    TRegIniFile ini(kLiveKey);
    ini.WriteString("Login Info", "myname", "kim");
    ini.WriteString("Login Info", "mypass", "pw");
    ini.WriteInteger("Print Option Info", "tmargin", 500);
    TStringList list;
    ini.ReadSections(list);
    // Sections are listed by their own names, without the key's path.
    EXPECT_EQ(Items(list), (std::vector<std::string>{"Login Info", "Print Option Info"}));
    ini.ReadSection("Login Info", list);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"myname", "mypass"}));
    ini.ReadSectionValues("Login Info", list);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"myname=kim", "mypass=pw"}));
    EXPECT_TRUE(ini.ValueExists("Login Info", "mypass"));
    ini.DeleteKey("Login Info", "mypass");
    EXPECT_FALSE(ini.ValueExists("Login Info", "mypass"));
    // Erasing a section removes its values as well, so the read below falls back to its default.
    ini.EraseSection("Print Option Info");
    EXPECT_FALSE(ini.SectionExists("Print Option Info"));
    EXPECT_EQ(ini.ReadInteger("Print Option Info", "tmargin", 1), 1);
    EXPECT_TRUE(ini.SectionExists("Login Info"));

    TRegistry reg;
    // Deleting the top key removes its subkeys and its file; a second delete answers false.
    EXPECT_TRUE(reg.DeleteKey("Software\\DravelinTessaly"));
    EXPECT_FALSE(reg.KeyExists("Software\\DravelinTessaly\\Login Info"));
    EXPECT_FALSE(fs::exists(LiveFile()));
    EXPECT_FALSE(reg.DeleteKey("Software\\DravelinTessaly"));
}

TEST(Registry, InterruptedWriteKeepsTheOldContent)
{
    TempHome home;
    TRegIniFile ini(kLiveKey);
    ini.WriteString("Login Info", "myname", "old");
    const std::string before = Slurp(LiveFile());

    // A writer killed between writing its temporary file and renaming it: its pid is
    // gone and its half-written file lies beside ours.
    const pid_t dead = fork();
    // The child ends at once; after waitpid its pid belongs to no running process.
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    // The temporary name is "." plus the file name plus ".tmp-", then the pid and a counter.
    const std::string temp = RegistryStore::RootFolder(HKEY_CURRENT_USER) +
        "/.software%5cdravelintessaly.reg.tmp-" + std::to_string(dead) + "-0";
    Spit(temp, "[Software\\DravelinTessaly\\Login Info]\n\"myname\"=\"ne");

    TRegIniFile reader(kLiveKey);
    // The half-written temporary file is ignored, and the live file stays byte for byte as it was.
    EXPECT_EQ(reader.ReadString("Login Info", "myname", ""), "old");
    EXPECT_EQ(Slurp(LiveFile()), before);

    ini.WriteString("Login Info", "myname", "new");
    // The reader was not reopened: it sees the new value because the file changed.
    EXPECT_EQ(reader.ReadString("Login Info", "myname", ""), "new");
    EXPECT_FALSE(fs::exists(temp));  // the stale temporary is cleared by the next write
    for (const auto& e : fs::directory_iterator(RegistryStore::RootFolder(HKEY_CURRENT_USER)))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST(Registry, CorruptFilesReadWhatTheyCanAndNeverCrash)
{
    TempHome home;
    const std::string junk[] = {
        "",
        std::string("\0\0\0\xff\xfe garbage", 13),
        "\"orphan\"=\"value before any section\"\n[Software\\DravelinTessaly\\Login "
        "Info]\n\"myname\"=\"kim\"\n",
        "[Software\\DravelinTessaly\\Login Info\n\"myname\"=\"lost\"\n",
        "[Software\\DravelinTessaly\\Login Info]\n\"myname\"=\"unterminated\n\"fntsize\"=\"12\"\n",
        "[Software\\DravelinTessaly\\Login "
        "Info]\r\n\"fntsize\"=dword:zz\r\n\"server\"=hex:0\r\n\"x\"=hex:00,\r\n",
        "[Software\\DravelinTessaly\\Login Info]\n\"myname\"=\"a\\x4\"\n\"mypass\"=\"b\\",
        "[]\n[\\\\\\]\n@\n=\n\"\"=\n[Software\\DravelinTessaly\\Login Info]\n\"fntsize\"=\"10\"",
        std::string(100000, '['),
    };
    for (const auto& text : junk) {
        SCOPED_TRACE(text.substr(0, 40));
        Spit(LiveFile(), text);
        TRegIniFile ini(kLiveKey);
        const std::string name = ini.ReadString("Login Info", "myname", "?");
        // Only the third junk text holds a readable myname, "kim".
        EXPECT_TRUE(name == "?" || name == "kim") << name;
        const int size = ini.ReadInteger("Login Info", "fntsize", 9);
        // The eighth text gives 10 and the fifth gives 12; every other text leaves the default 9.
        EXPECT_TRUE(size == 9 || size == 10 || size == 12) << size;
        // Writing keeps what could be read and adds the new value.
        ini.WriteString("Login Info", "mypass", "pw");
        TRegIniFile again(kLiveKey);
        EXPECT_EQ(again.ReadString("Login Info", "mypass", ""), "pw");
        EXPECT_EQ(again.ReadString("Login Info", "myname", "?"), name);
        EXPECT_EQ(again.ReadInteger("Login Info", "fntsize", 9), size);
    }
}

// "": the write was refused and the settings kept; else what went wrong.
std::string WriteOverUnreadableFile()
{
    TempHome home;
    TRegIniFile ini(kLiveKey);
    ini.WriteString("Login Info", "myname", "kim");
    // Settings this process has not seen (edited by hand), then unreadable.
    Spit(LiveFile(), "[Software\\DravelinTessaly\\Login Info]\n\"myname\"=\"lee, by hand\"\n");
    // The outcome starts as a failure and is cleared only when the write raises.
    std::string outcome = "written over";
    {
        // The guard shuts the file (mode 0) and gives its mode back when the block ends, even if
        // the write throws, so the read below can open it.
        const TModeGuard shut(LiveFile(), 0);
        try {
            ini.WriteString("Login Info", "mypass", "pw");
        } catch (const ERegistryException&) {
            outcome.clear();
        }
    }
    // The hand-written value must survive; a write built from this process's "kim" would have
    // replaced it.
    if (TRegIniFile(kLiveKey).ReadString("Login Info", "myname", "") != "lee, by hand")
        outcome = "settings lost";
    return outcome;
}

TEST(Registry, UnreadableFileIsNeverOverwritten)
{
    // Root reads every file: the store is tried as the unprivileged user it serves.
    EXPECT_EQ(RunInChild(WriteOverUnreadableFile, true).Report, "");
}

TEST(Registry, AFileTooLargeToReadIsNeverOverwritten)
{
    TempHome home;
    TRegIniFile ini(kLiveKey);
    ini.WriteString("Login Info", "myname", "kim");
    // 5 << 20 is 5 MiB; truncate extends the file with a hole, so no data is written.
    ASSERT_EQ(truncate(LiveFile().c_str(), 5 << 20), 0);  // sparse: cheap to make
    // The store refuses a file this large: the write raises, the size stays 5 MiB, and a read
    // answers its default.
    EXPECT_THROW(ini.WriteString("Login Info", "mypass", "pw"), ERegistryException);
    EXPECT_EQ(fs::file_size(LiveFile()), static_cast<uintmax_t>(5 << 20));
    EXPECT_EQ(ini.ReadString("Login Info", "myname", "default"), "default");
}

TEST(Registry, ChangesByAnotherWriterAreSeen)
{
    TempHome home;
    TRegIniFile ini(kLiveKey);
    ini.WriteString("Login Info", "myname", "kim");
    EXPECT_EQ(ini.ReadString("Login Info", "myname", ""), "kim");
    Spit(LiveFile(),
        "[Software\\DravelinTessaly\\Login Info]\n\"myname\"=\"lee, edited by hand\"\n");
    // The same object, never reopened, sees the edit because the file changed under it.
    EXPECT_EQ(ini.ReadString("Login Info", "myname", ""), "lee, edited by hand");
}

TEST(Registry, WritersInTwoProcessesLoseNothing)
{
    TempHome home;
    // Written before the fork, so both processes start from a file that holds it.
    TRegIniFile(kLiveKey).WriteString("Login Info", "start", "1");
    const pid_t child = fork();
    if (child == 0) {
        TRegIniFile ini(kLiveKey);
        // The child writes 40 values to its own section while the parent writes 40 to another; the
        // checks below need all 80, plus "start", so no write may drop values written by the other
        // process.
        for (int i = 0; i < 40; ++i)
            ini.WriteInteger("Child", std::string("c").append(std::to_string(i)), i);
        _exit(0);
    }
    TRegIniFile ini(kLiveKey);
    for (int i = 0; i < 40; ++i)
        ini.WriteInteger("Parent", std::string("p").append(std::to_string(i)), i);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    TRegIniFile check(kLiveKey);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(check.ReadInteger("Child", std::string("c").append(std::to_string(i)), -1), i);
        EXPECT_EQ(check.ReadInteger("Parent", std::string("p").append(std::to_string(i)), -1), i);
    }
    EXPECT_EQ(check.ReadString("Login Info", "start", ""), "1");
}

TEST(Registry, BatchWritesOnceAndReadsItsOwnWrites)
{
    TempHome home;
    {
        // While a batch is open, writes stay in memory: the file does not exist yet, but reads and
        // SectionExists already see the pending values.
        TRegistryBatch batch;
        TRegIniFile ini(kLiveKey);
        for (int i = 0; i < 10; ++i)
            ini.WriteString("Macro Info", std::string("mtext").append(std::to_string(i)),
                std::string("m").append(std::to_string(i)));
        EXPECT_EQ(ini.ReadString("Macro Info", "mtext3", ""), "m3");
        EXPECT_TRUE(ini.SectionExists("Macro Info"));
        EXPECT_FALSE(fs::exists(LiveFile()));
        {
            // The inner batch ending writes nothing; only the end of the outermost one writes the
            // file.
            TRegistryBatch inner;
            ini.WriteInteger("Macro Info", "mtpos0", -1);
        }
        EXPECT_FALSE(fs::exists(LiveFile()));
    }
    // One file now holds every value from both batches.
    ASSERT_TRUE(fs::exists(LiveFile()));
    TRegIniFile ini(kLiveKey);
    EXPECT_EQ(ini.ReadString("Macro Info", "mtext9", ""), "m9");
    EXPECT_EQ(ini.ReadInteger("Macro Info", "mtpos0", 0), -1);
}

TEST(Registry, KeyNamesBecomeSafeFileNames)
{
    TempHome home;
    const char* keys[] = {
        "..", ".sgf", "a/b", "Software\\..\\..\\etc", "Software\\x/../../y", "con*?:|<>"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        RegistryStore::WriteValue(HKEY_CLASSES_ROOT, key, "", TRegValue{rdString, "v", 0});
        EXPECT_EQ(RegistryStore::ReadValue(HKEY_CLASSES_ROOT, key, "")->Data, "v");
    }
    const std::string folder = RegistryStore::RootFolder(HKEY_CLASSES_ROOT);
    // Every regular file under the home must lie in the classes-root folder; the only other files
    // the walk allows are under an applications folder or named mimeapps.list.
    for (const auto& e : fs::recursive_directory_iterator(home.Root())) {
        if (!e.is_regular_file()) continue;
        EXPECT_EQ(e.path().parent_path().string().rfind(folder, 0) == 0 ||
                e.path().string().find("/applications/") != std::string::npos ||
                e.path().string().find("mimeapps.list") != std::string::npos,
            true)
            << e.path();
    }
    // A newline in a key name raises through RegistryStore but makes OpenKey answer false; an
    // unknown root key raises.
    EXPECT_THROW(
        RegistryStore::WriteValue(HKEY_CURRENT_USER, "bad\nkey", "x", TRegValue{rdString, "", 0}),
        ERegistryException);
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey("bad\nkey", true));
    EXPECT_THROW(reg.SetRootKey(0x1234), ERegistryException);
}

}  // namespace
