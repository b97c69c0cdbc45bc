/*
 * Tests the path helpers: XDG special folders and their fallbacks under a temporary home,
 * backslash conversion and joining, the program's own path, recursive folder creation, and the
 * private runtime folder search. That search must refuse an unsafe fallback in TMPDIR. Each
 * refused case is built in a fresh temporary folder, and tree listings taken before and after the
 * search show it changed nothing.
 */
#include "platform/sys/Paths.h"

#include "TempHome.h"
#include "TreeListing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace {

TEST(Paths, SpecialFoldersFollowTheEnvironment)
{
    TempHome home;
    const std::string h = home.Home();
    // A relative XDG_DATA_HOME is ignored like an unset one, so both fall back to folders under
    // the home folder.
    home.Set("XDG_CONFIG_HOME", nullptr);
    home.Set("XDG_DATA_HOME", "relative/is/ignored");
    EXPECT_EQ(HomeDir(), h);
    EXPECT_EQ(SpecialFolderPath(TSpecialFolder::Config), h + "/.config");
    EXPECT_EQ(SpecialFolderPath(TSpecialFolder::Data), h + "/.local/share");
    EXPECT_EQ(SpecialFolderPath(TSpecialFolder::InstallDefault),
        h + "/.local/share/Vesk2000/MorvaneLive");
    EXPECT_EQ(SpecialFolderPath(TSpecialFolder::Desktop), h + "/Desktop");
    EXPECT_EQ(SpecialFolderPath(TSpecialFolder::Trash), h + "/.local/share/Trash");

    // Absolute XDG values are used as given, and the install and send-to folders sit below the
    // data folder.
    home.Set("XDG_DATA_HOME", home.Root() + "/data");
    home.Set("XDG_CONFIG_HOME", home.Root() + "/cfg");
    EXPECT_EQ(SpecialFolderPath(TSpecialFolder::InstallDefault),
        home.Root() + "/data/Vesk2000/MorvaneLive");
    EXPECT_EQ(SpecialFolderPath(TSpecialFolder::SendTo), home.Root() + "/data/Vesk2000/SendTo");
    EXPECT_EQ(SpecialFolderPath(TSpecialFolder::Home), h);

    // user-dirs.dirs in the config folder overrides Desktop: the comment line is skipped, $HOME is
    // expanded and a non-ASCII name is kept as it is.
    Spit(home.Root() + "/cfg/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/바탕 화면\"\n");
    EXPECT_EQ(SpecialFolderPath(TSpecialFolder::Desktop), h + "/바탕 화면");

    // Relative entries in XDG_DATA_DIRS are dropped and trailing slashes are kept. Unset, it gives
    // the two standard folders. A relative XDG_RUNTIME_DIR gives an empty path.
    home.Set("XDG_DATA_DIRS", "/a:relative:/b/");
    EXPECT_EQ(XdgDataDirs(), (std::vector<std::string>{"/a", "/b/"}));
    home.Set("XDG_DATA_DIRS", nullptr);
    EXPECT_EQ(XdgDataDirs(), (std::vector<std::string>{"/usr/local/share", "/usr/share"}));
    home.Set("XDG_RUNTIME_DIR", "run");
    EXPECT_EQ(XdgRuntimeDir(), "");
}

TEST(Paths, BackslashesAndJoins)
{
    // Every backslash becomes a slash, trailing ones included, and a drive letter is left in
    // place.
    EXPECT_EQ(NativePath("C:\\Vesk2000\\MorvaneLive\\"), "C:/Vesk2000/MorvaneLive/");
    EXPECT_EQ(NativePath("\\AdvI36.bmp"), "/AdvI36.bmp");
    // Joining collapses the slashes where the two parts meet into one, and an empty dir gives the
    // name alone.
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
    // A trailing slash on an existing folder still succeeds. A path that is a file, or that runs
    // through one, fails, and so does an empty path.
    EXPECT_TRUE(ForceDirectories(deep));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_TRUE(ForceDirectories(deep + "/"));
    Spit(home.Root() + "/file", "f");
    EXPECT_FALSE(ForceDirectories(home.Root() + "/file"));
    EXPECT_FALSE(ForceDirectories(home.Root() + "/file/below"));
    EXPECT_FALSE(ForceDirectories(""));
}

// The fallback kestrun-<uid> in $TMPDIR (no $XDG_RUNTIME_DIR) as a case sets it up.
struct TRefusedFallback {
    const char* what;
    TRuntimeFolderRefusal refusal;
    std::string says;  // what the reason says after the folder's path
    // Builds the case at dir, the path the fallback would take.
    std::function<void(const std::string& dir)> setUp;
};

// Looks for the runtime folder with the fallback set up as c says, in a temporary folder of
// its own: it is refused for c's reason, the reason names it, and the temporary folder is
// left as it was (nothing made in the folder, nor through a link).
void ExpectRefused(const TRefusedFallback& c)
{
    // Unsetting XDG_RUNTIME_DIR leaves the uid-named fallback in TMPDIR as the only candidate.
    SCOPED_TRACE(c.what);
    TempHome home;
    const std::string temp = home.Root() + "/temp";
    const std::string dir = temp + "/kestrun-" + std::to_string(::geteuid());
    std::filesystem::create_directory(temp);
    home.Set("TMPDIR", temp);
    home.Set("XDG_RUNTIME_DIR", nullptr);
    c.setUp(dir);
    const std::string before = TreeListing(temp);
    const TRuntimeFolder found = FindPrivateRuntimeFolder();
    EXPECT_EQ(found.Path, "");
    EXPECT_EQ(found.Refusal, c.refusal);
    // The reason text must hold the folder's path followed by the case's wording, for example an
    // octal mode.
    EXPECT_NE(found.Why.find(dir + " " + c.says), std::string::npos) << found.Why;
    // PrivateRuntimeFolder must give an empty path in every refused case as well.
    EXPECT_EQ(PrivateRuntimeFolder(), "");
    EXPECT_EQ(TreeListing(temp), before);
}

void MakeFolder(const std::string& dir, mode_t mode)
{
    // An ASSERT in a void helper only returns from the helper, so the calling test goes on after a
    // failure here.
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0) << dir;
    ASSERT_EQ(::chmod(dir.c_str(), mode), 0) << dir;  // whatever the umask
}

// The fallback is taken only when it is a folder of this user that nobody else may enter
// or change, and never through a link.
TEST(Paths, AFallbackRuntimeFolderThatIsNotPrivateIsRefused)
{
    namespace fs = std::filesystem;
    using R = TRuntimeFolderRefusal;
    const TRefusedFallback cases[] = {
        {"a link to a private folder of this user", R::Link, "is a link",
            [](const std::string& dir) {
                // The link target is relative, so it resolves to a sibling of the fallback's path.
                MakeFolder(fs::path(dir).parent_path() / "elsewhere", 0700);
                fs::create_symlink("elsewhere", dir);
            }},
        {"a link that leads nowhere", R::Link, "is a link",
            [](const std::string& dir) { fs::create_symlink("nowhere", dir); }},
        {"a file", R::NotAFolder, "is not a folder",
            [](const std::string& dir) { Spit(dir, "x"); }},
        {"a folder its group may list", R::OpenToOthers, "is open to others (mode 0750)",
            [](const std::string& dir) { MakeFolder(dir, 0750); }},
        {"a folder others may enter", R::OpenToOthers, "is open to others (mode 0701)",
            [](const std::string& dir) { MakeFolder(dir, 0701); }},
        {"a folder its group may change", R::OpenToOthers, "is open to others (mode 0730)",
            [](const std::string& dir) { MakeFolder(dir, 0730); }},
        {"a temporary folder where nothing can be made", R::CannotMake, "cannot be made",
            [](const std::string& dir) {
                // The temporary folder is replaced by a file, so the fallback folder cannot be
                // made under it.
                fs::remove(fs::path(dir).parent_path());
                Spit(fs::path(dir).parent_path(), "a file");
            }},
    };
    for (const TRefusedFallback& c : cases) ExpectRefused(c);

    // A private one is taken as it is, or made so.
    TempHome home;
    home.Set("TMPDIR", home.Root());
    home.Set("XDG_RUNTIME_DIR", nullptr);
    const std::string dir = home.Root() + "/kestrun-" + std::to_string(::geteuid());
    // Searching twice shows that the first call makes the folder and the second accepts the one
    // already there.
    for (int i = 0; i < 2; ++i) {
        const TRuntimeFolder found = FindPrivateRuntimeFolder();
        EXPECT_EQ(found.Path, dir);
        EXPECT_EQ(found.Refusal, R::None);
        EXPECT_EQ(found.Why, "");
    }
}

TEST(Paths, AFallbackRuntimeFolderOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user, and a folder named after "
                        "this user's uid cannot belong to anyone else without it";
    ExpectRefused({"a folder of another user", TRuntimeFolderRefusal::OwnedByAnother,
        "belongs to another user (uid " + std::to_string(kOrdinaryUid) + ")",
        [](const std::string& dir) {
            MakeFolder(dir, 0700);
            // The reason for this case must quote the uid the folder was given.
            ASSERT_EQ(::chown(dir.c_str(), kOrdinaryUid, kOrdinaryGid), 0);
        }});
}

}  // namespace
