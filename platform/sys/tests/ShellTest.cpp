#include "platform/sys/Shell.h"

#include "ChildRun.h"
#include "TempHome.h"
#include "TreeListing.h"
#include "platform/sys/Paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

class ShellTest : public ::testing::Test {
protected:
    TempHome home;
    std::string dir = home.Root() + "/work";
    void SetUp() override { fs::create_directories(dir); }
    std::string P(const std::string& name) const { return dir + "/" + name; }
};

TEST_F(ShellTest, CopyIntoAFolderAndToANewName)
{
    Spit(P("a.txt"), "alpha");
    Spit(P("sub/deep/b.txt"), "beta");
    fs::create_directories(P("dest"));
    TFileOpResult r = ShellFileOperation(FO_COPY, {P("a.txt"), P("sub")}, P("dest"));
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Done.size(), 2u);
    EXPECT_EQ(Slurp(P("dest/a.txt")), "alpha");
    EXPECT_EQ(Slurp(P("dest/sub/deep/b.txt")), "beta");
    EXPECT_EQ(Slurp(P("a.txt")), "alpha");

    r = ShellFileOperation(FO_COPY, {P("a.txt")}, P("renamed copy.txt"));
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(Slurp(P("renamed copy.txt")), "alpha");
}

TEST_F(ShellTest, NothingIsReplacedSilently)
{
    Spit(P("a.txt"), "new");
    Spit(P("dest/a.txt"), "old");
    Spit(P("b.txt"), "b");
    TFileOpResult r = ShellFileOperation(FO_COPY, {P("b.txt"), P("a.txt")}, P("dest"));
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Aborted);  // b.txt went before a.txt stopped the run
    EXPECT_EQ(r.Done, (std::vector<std::string>{P("b.txt")}));
    EXPECT_NE(r.Error.find("already exists"), std::string::npos) << r.Error;
    EXPECT_EQ(Slurp(P("dest/a.txt")), "old");
    r = ShellFileOperation(FO_MOVE, {P("a.txt")}, P("dest"));
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(Slurp(P("a.txt")), "new");
    r = ShellFileOperation(FO_RENAME, {P("a.txt")}, "b.txt");
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(Slurp(P("b.txt")), "b");
}

// One source and a target path without a trailing '/': the path is the item's own, so an
// entry there (a folder, a link to one, a dangling link) is refused, never entered nor
// followed; with the trailing '/' the same folder is the one to go into.
TEST_F(ShellTest, AnExplicitTargetIsNeverEnteredNorFollowed)
{
    Spit(P("src/docs/in.txt"), "in");
    Spit(P("src/a.txt"), "a");
    Spit(P("dest/docs/keep.txt"), "keep");
    fs::create_directories(P("outside"));
    fs::create_directory_symlink(P("outside"), P("dest/linked"));
    fs::create_symlink(P("nowhere"), P("dest/dangling"));
    const struct {
        TFileOperation op;
        const char* from;
        const char* to;
    } cases[] = {
        {FO_COPY, "src/docs", "dest/docs"},
        {FO_MOVE, "src/docs", "dest/docs"},
        {FO_COPY, "src/docs", "dest/linked"},
        {FO_MOVE, "src/docs", "dest/linked"},
        {FO_COPY, "src/a.txt", "dest/linked"},
        {FO_MOVE, "src/a.txt", "dest/dangling"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        const TFileOpResult r = ShellFileOperation(c.op, {P(c.from)}, P(c.to));
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Code, EEXIST);
        EXPECT_EQ(r.Target, P(c.to));
    }
    EXPECT_EQ(Slurp(P("src/docs/in.txt")), "in");
    EXPECT_EQ(Slurp(P("src/a.txt")), "a");
    EXPECT_FALSE(fs::exists(P("dest/docs/docs")));
    EXPECT_TRUE(fs::is_empty(P("outside")));
    EXPECT_FALSE(fs::exists(P("nowhere")));

    const TFileOpResult into = ShellFileOperation(FO_COPY, {P("src/docs")}, P("dest/linked/"));
    ASSERT_TRUE(into.Ok) << into.Error;
    EXPECT_EQ(Slurp(P("outside/docs/in.txt")), "in") << "a folder named as such is gone into";
    const TFileOpResult notAFolder = ShellFileOperation(FO_COPY, {P("src/a.txt")}, P("src/a.txt/"));
    EXPECT_FALSE(notAFolder.Ok);
    EXPECT_EQ(notAFolder.Code, ENOTDIR);
}

TEST_F(ShellTest, MoveAndRename)
{
    Spit(P("folder/x.txt"), "x");
    fs::create_directories(P("dest"));
    ASSERT_TRUE(ShellFileOperation(FO_MOVE, {P("folder")}, P("dest") + "/").Ok);
    EXPECT_FALSE(fs::exists(P("folder")));
    EXPECT_EQ(Slurp(P("dest/folder/x.txt")), "x");
    ASSERT_TRUE(ShellFileOperation(FO_RENAME, {P("dest/folder")}, "새 폴더").Ok);
    EXPECT_EQ(Slurp(P("dest/새 폴더/x.txt")), "x");
    ASSERT_TRUE(ShellFileOperation(FO_RENAME, {P("dest/새 폴더/x.txt")}, P("y.txt")).Ok);
    EXPECT_EQ(Slurp(P("y.txt")), "x");
}

TEST_F(ShellTest, RefusedOperations)
{
    Spit(P("folder/x.txt"), "x");
    Spit(P("a"), "a");
    Spit(P("b"), "b");
    fs::create_directory_symlink(P("folder"), P("alias"));
    struct Case {
        const char* name;
        TFileOperation op;
        std::vector<std::string> from;
        std::string to;
    } cases[] = {
        {"folder into itself", FO_COPY, {P("folder")}, P("folder")},
        {"folder below itself", FO_MOVE, {P("folder")}, P("folder/inner")},
        {"folder below itself through a link", FO_COPY, {P("folder")}, P("alias/inner")},
        {"copy onto itself", FO_COPY, {P("a")}, P("a")},
        {"two sources, no folder", FO_COPY, {P("a"), P("b")}, P("nowhere")},
        {"no sources", FO_COPY, {}, dir},
        {"no destination", FO_MOVE, {P("a")}, ""},
        {"missing source", FO_MOVE, {P("missing")}, P("dest2")},
        {"delete missing", FO_DELETE, {P("missing")}, ""},
        {"rename missing", FO_RENAME, {P("missing")}, "c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TFileOpResult r = ShellFileOperation(c.op, c.from, c.to);
        EXPECT_FALSE(r.Ok);
        EXPECT_FALSE(r.Error.empty());
    }
    EXPECT_EQ(ShellFileOperation(FO_COPY, {P("folder")}, P("alias/inner")).Code, EINVAL)
        << "refused before anything is copied";
    EXPECT_EQ(Slurp(P("folder/x.txt")), "x");
    EXPECT_FALSE(fs::exists(P("folder/inner")));
    EXPECT_EQ(Slurp(P("a")), "a");
}

TEST_F(ShellTest, CopyFileReplacesOnlyWhenAllowed)
{
    Spit(P("src"), "new");
    Spit(P("dst"), "old");
    chmod(P("src").c_str(), 0750);
    EXPECT_FALSE(CopyFile(P("src"), P("dst"), true).Ok);
    EXPECT_EQ(Slurp(P("dst")), "old");
    ASSERT_TRUE(CopyFile(P("src"), P("dst"), false).Ok);
    EXPECT_EQ(Slurp(P("dst")), "new");
    struct stat st { };
    stat(P("dst").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
    EXPECT_FALSE(CopyFile(P("src"), P("src"), false).Ok);
    EXPECT_EQ(Slurp(P("src")), "new");
    EXPECT_FALSE(CopyFile(P("missing"), P("x"), false).Ok);
    EXPECT_FALSE(CopyFile(P("src"), P("no/such/dir/x"), false).Ok);
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string()[0] == '.', false) << "temporary left: " << e.path();
}

// A move by copy takes a link as the link it is, in its copy and in its removal alike,
// whatever it points to (a file, a folder, nothing), and replaces an entry of that name;
// a folder or a pipe is refused and nothing arrives.
TEST_F(ShellTest, AMoveByCopyTakesALinkAsALink)
{
    Spit(P("file.txt"), "the file");
    fs::create_directories(P("folder"));
    fs::create_symlink("file.txt", P("to a file"));
    fs::create_symlink("folder", P("to a folder"));
    fs::create_symlink("nowhere", P("dangling"));
    Spit(P("dest/to a file"), "taken");
    for (const char* name : {"to a file", "to a folder", "dangling"}) {
        SCOPED_TRACE(name);
        const std::string value = fs::read_symlink(P(name)).string();
        const TShellResult r = MoveFileByCopy(P(name), P("dest/") + name);
        EXPECT_TRUE(r.Ok) << r.Message;
        EXPECT_FALSE(fs::exists(fs::symlink_status(P(name)))) << "the source stays";
        ASSERT_TRUE(fs::is_symlink(P("dest/") + name));
        EXPECT_EQ(fs::read_symlink(P("dest/") + name).string(), value);
    }
    EXPECT_EQ(Slurp(P("file.txt")), "the file");
    ASSERT_EQ(::mkfifo(P("pipe").c_str(), 0600), 0);
    for (const char* name : {"folder", "pipe"}) {
        SCOPED_TRACE(name);
        const TShellResult r = MoveFileByCopy(P(name), P("dest/") + name);
        EXPECT_FALSE(r.Ok);
        EXPECT_FALSE(r.Copied);
        EXPECT_TRUE(fs::exists(fs::symlink_status(P(name))));
        EXPECT_FALSE(fs::exists(fs::symlink_status(P("dest/") + name)));
    }
    for (const auto& e : fs::directory_iterator(P("dest")))
        EXPECT_NE(e.path().filename().string()[0], '.') << "temporary left: " << e.path();
}

// A link moved onto what it leads to (the file at its end, or a link or folder on its way)
// would take that entry's place and lead to itself, and the file would be lost: the move
// is refused and nothing is touched, however the link names it. Two links to one file are
// two entries: one moves onto the other.
TEST_F(ShellTest, ALinkIsNeverMovedOntoWhatItLeadsTo)
{
    Spit(P("t/manual"), "the manual");
    fs::create_directories(P("s"));
    fs::create_symlink("manual", P("t/alias"));
    fs::create_directory_symlink(P("t"), P("t-link"));
    const struct {
        const char* What;
        std::string Link, Destination;
    } refused[] = {
        {"an absolute link", P("t/manual"), P("t/manual")},
        {"a link through ..", "../t/manual", P("t/manual")},
        {"a link through a link to a folder", "../t-link/manual", P("t/manual")},
        {"a link through the link it replaces", P("t/alias"), P("t/alias")},
        {"a link through the folder link it replaces", P("t-link/manual"), P("t-link")},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.What);
        fs::remove(P("s/manual"));
        fs::create_symlink(c.Link, P("s/manual"));
        const std::string before = TreeListing(dir);
        const TShellResult r = MoveFileByCopy(P("s/manual"), c.Destination);
        EXPECT_FALSE(r.Ok);
        EXPECT_FALSE(r.Copied);
        EXPECT_EQ(r.Error, EINVAL) << r.Message;
        EXPECT_EQ(TreeListing(dir), before) << "something was touched";
        EXPECT_EQ(Slurp(P("t/manual")), "the manual");
    }
    Spit(P("doc"), "doc");
    fs::remove(P("s/manual"));
    fs::create_symlink(P("doc"), P("s/manual"));
    fs::create_directories(P("u"));
    fs::create_symlink(P("doc"), P("u/manual"));
    const TShellResult r = MoveFileByCopy(P("s/manual"), P("u/manual"));
    EXPECT_TRUE(r.Ok) << r.Message;
    EXPECT_EQ(fs::read_symlink(P("u/manual")), P("doc"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(P("s/manual"))));
    EXPECT_EQ(Slurp(P("doc")), "doc");
}

// What an ordinary user copies and moves: a read-only folder (filled, then given its
// mode) with a read-only file, a read-only subfolder and links in it, and links of the
// three kinds at the top (to a file, to a folder, dangling). Every link arrives as the
// link it is, for a copy and for a move across file systems, inside a folder or not.
TEST_F(ShellTest, ReadOnlyFoldersAndLinksCopyAndMoveAsAnOrdinaryUser)
{
    TempHome shared(OrdinaryUserTempRoot());  // a home the ordinary user reaches
    const std::string src = shared.Root() + "/src", dest = shared.Root() + "/dest";
    Spit(src + "/ro/file.txt", "read only");
    Spit(src + "/ro/sub/deep.txt", "deep");
    fs::create_symlink("file.txt", src + "/ro/to file");
    fs::create_symlink("sub", src + "/ro/to folder");
    fs::create_symlink("nowhere", src + "/ro/dangling");
    fs::create_symlink("ro/file.txt", src + "/link to a file");
    fs::create_directory_symlink(src + "/ro/sub", src + "/link to a folder");
    fs::create_symlink("missing", src + "/dangling link");
    fs::create_directories(dest);
    chmod((src + "/ro/file.txt").c_str(), 0444);
    chmod((src + "/ro/sub").c_str(), 0555);  // the home opens them when it goes
    chmod((src + "/ro").c_str(), 0555);
    const std::vector<std::string> items = {
        src + "/ro", src + "/link to a file", src + "/link to a folder", src + "/dangling link"};
    const std::string before = TreeListing(src);
    const TScratchFolder otherFolder = ScratchOnAnotherFileSystem(shared.Root());
    std::string other = otherFolder.Path();
    const bool seam = other.empty();
    if (seam) {
        // No second file system to be had: the move's copy-then-remove step is tried
        // directly, as a rename that fails with EXDEV would run it.
        other = shared.Root() + "/other";
        fs::create_directories(other);
    }
    GiveToOrdinaryUser(shared.Root());
    GiveToOrdinaryUser(other);

    const TChildRun run = RunInChild(
        [&]() -> std::string {
            const TFileOpResult copy = ShellFileOperation(FO_COPY, items, dest);
            if (!copy.Ok) return "copy: " + copy.Error;
            // A taken name is refused, links included, also a dangling one.
            const TFileOpResult again = ShellFileOperation(FO_COPY, {src + "/dangling link"}, dest);
            if (again.Ok || again.Code != EEXIST) return "copied onto a taken name";
            if (!seam) {
                const TFileOpResult move = ShellFileOperation(FO_MOVE, items, other + "/");
                return move.Ok ? "" : "move: " + move.Error;
            }
            for (const std::string& item : items) {
                const TShellResult r = MoveAcrossFileSystems(
                    item, JoinPath(other, fs::path(item).filename().string()));
                if (!r.Ok) return "move: " + r.Message;
            }
            return "";
        },
        true);
    EXPECT_EQ(run.Report, "");
    EXPECT_EQ(TreeListing(dest), before);
    EXPECT_EQ(TreeListing(other), before);
    EXPECT_TRUE(fs::is_empty(src)) << "moved: " << TreeListing(src);
    EXPECT_EQ(TreeListing(dest).find("/."), std::string::npos) << "no temporary left";
}

// The data extents of a file (SEEK_DATA / SEEK_HOLE): where its bytes are kept.
std::vector<std::pair<off_t, off_t>> DataExtents(const std::string& path)
{
    std::vector<std::pair<off_t, off_t>> extents;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return extents;
    for (off_t at = 0;;) {
        const off_t data = lseek(fd, at, SEEK_DATA);
        if (data < 0) break;
        const off_t hole = lseek(fd, data, SEEK_HOLE);
        extents.emplace_back(data, hole);
        at = hole;
    }
    close(fd);
    return extents;
}

// Both files hold the same bytes: only where either keeps data can they differ.
bool SameBytes(const std::string& a, const std::string& b)
{
    auto extents = DataExtents(a);
    const auto more = DataExtents(b);
    extents.insert(extents.end(), more.begin(), more.end());
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    std::vector<char> ba(1 << 16), bb(1 << 16);
    for (auto [at, end] : extents) {
        while (at < end) {
            const auto n = static_cast<std::streamsize>(std::min<off_t>(end - at, ba.size()));
            fa.seekg(at);
            fb.seekg(at);
            fa.read(ba.data(), n);
            fb.read(bb.data(), n);
            if (fa.gcount() != fb.gcount() ||
                !std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin()))
                return false;
            if (fa.gcount() == 0) break;
            at += fa.gcount();
        }
    }
    return true;
}

// A sparse file of more than 2 GiB: the copy holds the same bytes, keeps the holes and
// the mode, and the copying process never needs more than a little memory; a copy that
// fails half way (here: a file size limit) leaves nothing behind.
TEST_F(ShellTest, ALargeSparseFileCopiesInLittleMemoryAndStaysSparse)
{
    const std::string big = P("big.dat");
    const off_t size = (off_t(2) << 30) + 12345;
    {
        const int fd = open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0640);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, size), 0);
        const std::string mark = "a mark";
        for (const off_t at : {off_t(0), off_t(1) << 30, size - off_t(mark.size())})
            ASSERT_EQ(pwrite(fd, mark.data(), mark.size(), at), static_cast<ssize_t>(mark.size()));
        close(fd);
        chmod(big.c_str(), 0640);
    }
    struct stat source { };
    ASSERT_EQ(stat(big.c_str(), &source), 0);
    ASSERT_LT(source.st_blocks * 512, 1 << 20) << "the test file itself is sparse";

    const long before = ResidentKb();
    const TChildRun run = RunInChild([&]() -> std::string {
        const TFileOpResult r = ShellFileOperation(FO_COPY, {big}, P("copy.dat"));
        return r.Ok ? "" : r.Error;
    });
    ASSERT_EQ(run.Report, "");
    EXPECT_LT(run.PeakKb - before, 64 * 1024) << "peak " << run.PeakKb << " KB, before " << before;
    struct stat copy { };
    ASSERT_EQ(stat(P("copy.dat").c_str(), &copy), 0);
    EXPECT_EQ(copy.st_size, size);
    EXPECT_EQ(copy.st_mode & 07777, 0640u);
    EXPECT_LT(copy.st_blocks * 512, 16 << 20) << "the holes became data";
    EXPECT_TRUE(SameBytes(big, P("copy.dat")));

    const TChildRun limited = RunInChild([&]() -> std::string {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{off_t(1) << 30, off_t(1) << 30};
        setrlimit(RLIMIT_FSIZE, &limit);
        return ShellFileOperation(FO_COPY, {big}, P("limited.dat")).Ok ? "copied" : "";
    });
    EXPECT_EQ(limited.Report, "");
    EXPECT_FALSE(fs::exists(P("limited.dat")));
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_NE(e.path().filename().string()[0], '.') << "temporary left: " << e.path();
}

TEST_F(ShellTest, OpenUsesXdgOpenAndReportsAFailureToStart)
{
    const std::string bin = home.Root() + "/bin";
    home.Set("PATH", bin);
    TShellResult r = ShellOpen("https://example.org/live");
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Message.find("xdg-open"), std::string::npos) << r.Message;

    const std::string log = home.Root() + "/opened";
    Spit(bin + "/xdg-open",
        "#!/bin/sh\necho \"$1\" > \"" + log + ".tmp\" && mv \"" + log + ".tmp\" \"" + log + "\"\n");
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    home.Set("PATH", bin + ":/usr/bin:/bin");
    r = ShellOpen("/tmp/a game.sgf");
    ASSERT_TRUE(r.Ok) << r.Message;
    for (int i = 0; i < 500 && !fs::exists(log); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Slurp(log), "/tmp/a game.sgf\n");
    EXPECT_FALSE(ShellOpen("").Ok);
}

TEST_F(ShellTest, ExecuteStartsProgramsAndOpensDocuments)
{
    const std::string script = P("tool");
    Spit(script, "#!/bin/sh\npwd > out.txt\necho \"$@\" >> out.txt\n");
    fs::permissions(script, fs::perms::owner_all);
    ASSERT_TRUE(ShellExecute("open", script, "one \"two three\"", dir).Ok);
    for (int i = 0; i < 500 &&
         Slurp(P("out.txt")).find('\n', Slurp(P("out.txt")).find('\n') + 1) == std::string::npos;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Slurp(P("out.txt")), fs::canonical(dir).string() + "\none two three\n");
    EXPECT_FALSE(ShellExecute("properties", script, "", "").Ok);
}

}  // namespace
