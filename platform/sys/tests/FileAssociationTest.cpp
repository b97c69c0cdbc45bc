/*
 * Tests that Windows-style file associations written through the registry are exported as
 * freedesktop files: a desktop entry, a MIME package and mimeapps.list entries. The tests check
 * those files right after the registry writes, with no export call of their own, so writing the
 * association is what exports it. Each test runs in a TempHome, so every file lands under its
 * scratch home. PATH is pointed at a bin folder there, so cache tools run only when a test puts
 * them in it. The conversion of open commands and the lookup of extensions are also checked on
 * their own, as plain functions.
 */
#include "platform/sys/FileAssociation.h"

#include "TempHome.h"
#include "platform/sys/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(FileAssociation, ExecLinesFromOpenCommands)
{
    // Each case pairs a registry open command with the Exec line expected. %1 and %L become %f,
    // even when %1 is quoted. Backslashes become slashes, and an unquoted program gets quoted.
    // Other arguments are kept. Each $ and ` inside the quotes gets an escaped backslash, and %
    // becomes %%. A command that is empty or only spaces gives an empty line.
    struct Case {
        const char* command;
        const char* exec;
    } cases[] = {
        {"\"/opt/kestrun/kestrun\" %1", "\"/opt/kestrun/kestrun\" %f"},
        {"\"/home/u/My Games/kestrun\" %1", "\"/home/u/My Games/kestrun\" %f"},
        {"\"C:\\Live\\Kestrun.exe\" %1", "\"C:/Live/Kestrun.exe\" %f"},
        {"/usr/bin/kestrun", "\"/usr/bin/kestrun\" %f"},
        {"\"/a/$HOME`x`/100%\" \"%1\"", "\"/a/\\\\$HOME\\\\`x\\\\`/100%%\" %f"},
        {"\"/a/b\" --view %L", "\"/a/b\" --view %f"},
        {"\"/a/b\" \"two words\" %1", "\"/a/b\" \"two words\" %f"},
        {"", ""},
        {"   ", ""},
    };
    // The command is printed on failure, so the failing case is named.
    for (const auto& c : cases) EXPECT_EQ(DesktopExecFromCommand(c.command), c.exec) << c.command;
}

TEST(FileAssociation, KnownTypes)
{
    // The lookup ignores the case of the extension but needs its leading dot; an unknown extension
    // gives an empty type.
    EXPECT_EQ(MimeTypeForExtension(".sgf"), "application/x-go-sgf");
    EXPECT_EQ(MimeTypeForExtension(".SGF"), "application/x-go-sgf");
    EXPECT_EQ(MimeTypeForExtension(".txt"), "");
    EXPECT_EQ(MimeTypeForExtension("sgf"), "");
}

// The association as the client and the setup program write it, in their order.
void WriteSgfAssociation(const std::string& folder)
{
    // The program sits under `folder`, so a caller can pass a folder with a space to check quoting
    // in the Exec line.
    const std::string exe = folder + "/kestrun";
    TRegistry reg;
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(reg.OpenKey(".sgf", true));
    reg.WriteString("", "SGFFile");
    reg.WriteString("Content Type", "application/sgfgibofile");
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey("SGFFile", true));
    reg.WriteString("", "Live Gibo File");
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey("SGFFile\\shell\\open\\command", true));
    // This is the quoted %1 form that DesktopExecFromCommand turns into "%f".
    reg.WriteString("", "\"" + exe + "\" %1");
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey("SGFFile\\DefaultIcon", true));
    reg.WriteString("", exe + ",0");
    reg.CloseKey();
    const uint8_t flags1[4] = {0, 0, 1, 0}, flags2[4] = {1, 0, 0, 0};
    ASSERT_TRUE(reg.OpenKey("SGFFile", true));
    reg.WriteBinaryData("EditFlags", flags1, 4);
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey("SGFFile\\shell\\open", true));
    reg.WriteBinaryData("EditFlags", flags2, 4);
    reg.CloseKey();
}

TEST(FileAssociation, RegistryWritesAreExportedTheFreedesktopWay)
{
    TempHome home;
    home.Set("PATH", home.Root() + "/bin");  // no cache tools: the files alone are checked
    const std::string data = home.Home() + "/.local/share";
    const std::string config = home.Home() + "/.config";
    // An unrelated default and another program's added association are put there first, so the
    // test can see both kept.
    Spit(config + "/mimeapps.list",
        "[Default Applications]\ntext/plain=editor.desktop;\n\n[Added "
        "Associations]\napplication/x-go-sgf=other.desktop;\n");

    // The space in this folder must come out quoted in the Exec line.
    WriteSgfAssociation(data + "/Vesk2000/Morvane Live");

    // The entry takes its Name from the class key's default value. NoDisplay keeps it out of
    // menus, and its type comes from the extension, not from the registry's Content Type.
    EXPECT_EQ(Slurp(data + "/applications/kestrun-sgffile.desktop"),
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Live Gibo File\n"
        "Exec=\"" +
            data +
            "/Vesk2000/Morvane Live/kestrun\" %f\n"
            "MimeType=application/x-go-sgf;\n"
            "NoDisplay=true\n"
            "Terminal=false\n");
    // No system definition of the type exists in this home, so a user MIME package with a glob for
    // the extension is written.
    const std::string mime = Slurp(data + "/mime/packages/kestrun-application-x-go-sgf.xml");
    EXPECT_NE(mime.find("<mime-type type=\"application/x-go-sgf\">"), std::string::npos) << mime;
    EXPECT_NE(mime.find("<glob pattern=\"*.sgf\"/>"), std::string::npos) << mime;
    // The text/plain default stays. The new default is added, and among the added associations the
    // new entry goes before other.desktop.
    EXPECT_EQ(Slurp(config + "/mimeapps.list"),
        "[Default Applications]\n"
        "text/plain=editor.desktop;\n"
        "application/x-go-sgf=kestrun-sgffile.desktop;\n"
        "\n"
        "[Added Associations]\n"
        "application/x-go-sgf=kestrun-sgffile.desktop;other.desktop;\n");

    // Nothing changed: nothing is written again.
    EXPECT_TRUE(ExportFileAssociations().Written.empty());
    EXPECT_TRUE(ExportFileAssociations().Ok);
}

TEST(FileAssociation, SystemDefinitionOfTheTypeIsUsed)
{
    TempHome home;
    home.Set("PATH", home.Root() + "/bin");
    // A package under the scratch root already defines the type.
    Spit(home.Root() + "/system/mime/packages/freedesktop.org.xml",
        "<mime-info><mime-type type=\"application/x-go-sgf\"><glob "
        "pattern=\"*.sgf\"/></mime-type></mime-info>\n");
    WriteSgfAssociation("/opt/kestrun");
    // The existing definition means no user MIME package is written, but the desktop entry and the
    // defaults still are.
    EXPECT_FALSE(fs::exists(home.Home() + "/.local/share/mime/packages"));
    EXPECT_TRUE(fs::exists(home.Home() + "/.local/share/applications/kestrun-sgffile.desktop"));
    EXPECT_EQ(Slurp(home.Home() + "/.config/mimeapps.list"),
        "[Default Applications]\napplication/x-go-sgf=kestrun-sgffile.desktop;\n"
        "\n[Added Associations]\napplication/x-go-sgf=kestrun-sgffile.desktop;\n");
}

TEST(FileAssociation, IncompleteAssociationsExportNothing)
{
    TempHome home;
    home.Set("PATH", home.Root() + "/bin");
    TRegistry reg;
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(reg.OpenKey(".sgf", true));
    // The class named here has no open command, so this association is incomplete.
    reg.WriteString("", "SGFFile");  // no command yet
    // The leading backslash names the key from the root, not below .sgf, which is still open.
    ASSERT_TRUE(reg.OpenKey("\\.txt", true));
    reg.WriteString("", "TxtFile");
    ASSERT_TRUE(reg.OpenKey("\\TxtFile\\shell\\open\\command", true));
    // This association is complete but its extension has no known type, so it is not exported
    // either.
    reg.WriteString("", "\"/usr/bin/editor\" %1");  // a type we do not export
    const TAssociationExport result = ExportFileAssociations();
    EXPECT_TRUE(result.Ok);
    EXPECT_TRUE(result.Written.empty());
    // Nothing at all is created: not even the folders.
    EXPECT_FALSE(fs::exists(home.Home() + "/.local/share/applications"));
    EXPECT_FALSE(fs::exists(home.Home() + "/.config/mimeapps.list"));
}

TEST(FileAssociation, CacheToolsRunWhenPresent)
{
    TempHome home;
    const std::string bin = home.Root() + "/bin";
    // Stand-ins for the cache tools that note their arguments.
    for (const char* tool : {"update-desktop-database", "update-mime-database"}) {
        Spit(bin + "/" + tool,
            "#!/bin/sh\necho \"$@\" >> \"" + home.Root() + "/" + tool + ".log\"\n");
        // owner_all makes the scripts executable.
        fs::permissions(bin + "/" + tool, fs::perms::owner_all);
    }
    home.Set("PATH", bin + ":/usr/bin:/bin");
    WriteSgfAssociation("/opt/kestrun");
    // The desktop database tool gets -q and the applications folder; the MIME tool gets only the
    // mime folder.
    EXPECT_EQ(Slurp(home.Root() + "/update-desktop-database.log"),
        "-q " + home.Home() + "/.local/share/applications\n");
    EXPECT_EQ(
        Slurp(home.Root() + "/update-mime-database.log"), home.Home() + "/.local/share/mime\n");
}

}  // namespace
