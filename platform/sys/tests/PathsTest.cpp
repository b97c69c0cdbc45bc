#include "platform/sys/Paths.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(Paths, SpecialFoldersFollowTheEnvironment)
{
    TempHome home;
    const std::string h = home.Home();
    home.Set("XDG_CONFIG_HOME", nullptr);
    home.Set("XDG_DATA_HOME", "relative/is/ignored");
    EXPECT_EQ(HomeDir(), h);
    EXPECT_EQ(SpecialFolderPath(TSpecialFolder::Config), h + "/.config");
    EXPECT_EQ(SpecialFolderPath(TSpecialFolder::Data), h + "/.local/share");
    EXPECT_EQ(SpecialFolderPath(TSpecialFolder::InstallDefault),
        h + "/.local/share/Vesk2000/MorvaneLive");
    EXPECT_EQ(SpecialFolderPath(TSpecialFolder::Desktop), h + "/Desktop");
    EXPECT_EQ(SpecialFolderPath(TSpecialFolder::Trash), h + "/.local/share/Trash");

    home.Set("XDG_DATA_HOME", home.Root() + "/data");
    home.Set("XDG_CONFIG_HOME", home.Root() + "/cfg");
    EXPECT_EQ(SpecialFolderPath(TSpecialFolder::InstallDefault),
        home.Root() + "/data/Vesk2000/MorvaneLive");
    EXPECT_EQ(SpecialFolderPath(TSpecialFolder::SendTo), home.Root() + "/data/Vesk2000/SendTo");
    EXPECT_EQ(SpecialFolderPath(TSpecialFolder::Home), h);

    Spit(home.Root() + "/cfg/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/바탕 화면\"\n");
    EXPECT_EQ(SpecialFolderPath(TSpecialFolder::Desktop), h + "/바탕 화면");

    home.Set("XDG_DATA_DIRS", "/a:relative:/b/");
    EXPECT_EQ(XdgDataDirs(), (std::vector<std::string>{"/a", "/b/"}));
    home.Set("XDG_DATA_DIRS", nullptr);
    EXPECT_EQ(XdgDataDirs(), (std::vector<std::string>{"/usr/local/share", "/usr/share"}));
    home.Set("XDG_RUNTIME_DIR", "run");
    EXPECT_EQ(XdgRuntimeDir(), "");
}

TEST(Paths, BackslashesAndJoins)
{
    EXPECT_EQ(NativePath("C:\\Vesk2000\\MorvaneLive\\"), "C:/Vesk2000/MorvaneLive/");
    EXPECT_EQ(NativePath("\\AdvI36.bmp"), "/AdvI36.bmp");
    struct Case {
        const char* dir;
        const char* name;
        const char* joined;
    } cases[] = {
        {"/a", "b", "/a/b"},
        {"/a/", "b", "/a/b"},
        {"/a//", "/b", "/a/b"},
        {"/", "b", "/b"},
        {"", "b", "b"},
        {"a", "b/c", "a/b/c"},
    };
    for (const auto& c : cases) EXPECT_EQ(JoinPath(c.dir, c.name), c.joined);
}

TEST(Paths, ExecutablePathNamesThisProgram)
{
    const std::string exe = ExecutablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe[0], '/');
    EXPECT_NE(exe.find("platform_sys_tests"), std::string::npos) << exe;
}

TEST(Paths, ForceDirectories)
{
    TempHome home;
    const std::string deep = home.Root() + "/x/y z/PImage";
    EXPECT_TRUE(ForceDirectories(deep));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_TRUE(ForceDirectories(deep + "/"));
    Spit(home.Root() + "/file", "f");
    EXPECT_FALSE(ForceDirectories(home.Root() + "/file"));
    EXPECT_FALSE(ForceDirectories(home.Root() + "/file/below"));
    EXPECT_FALSE(ForceDirectories(""));
}

}  // namespace
