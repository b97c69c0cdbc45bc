#include "platform/sys/Shell.h"

#include "ChildRun.h"
#include "TempHome.h"
#include "TreeListing.h"
#include "platform/sys/Mounts.h"
#include "platform/sys/Paths.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

class TrashTest : public ::testing::Test {
protected:
    TempHome home;
    std::string dir = home.Root() + "/work";
    void SetUp() override { fs::create_directories(dir); }
    std::string P(const std::string& name) const { return dir + "/" + name; }
};

std::string ModeOf(const std::string& path)
{
    struct stat st { };
    if (::lstat(path.c_str(), &st) != 0) return "missing";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return mode;
}

// What a part in a child found wrong, one line each; "" when all was as expected.
struct TReport {
    std::string Text;
    void Expect(bool ok, const std::string& what)
    {
        if (!ok) Text += what + "\n";
    }
    template <typename T> void ExpectEq(const T& is, const T& should, const std::string& what)
    {
        if (!(is == should)) Text += what + ": is\n" + is + "\nshould be\n" + should + "\n";
    }
};

// In a child: a tmpfs of its own at `folder`, seen by nobody else and gone with the child.
// "" or why not.
std::string MountPrivateTmpfs(const std::string& folder)
{
    if (::unshare(CLONE_NEWNS) != 0)
        return "no mount namespace: " + std::string(std::strerror(errno));
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "mounts stay shared: " + std::string(std::strerror(errno));
    // Mode 1777, as the shared places where another user's trash could wait are.
    if (::mount("kestrun-trash", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
            "mode=1777,size=16m") != 0)
        return "no tmpfs: " + std::string(std::strerror(errno));
    return "";
}

// The top of another file system than the home's, where a test may plant `.Trash-<uid>`.
// Best a tmpfs of the test's own, mounted in the child that runs the part. Without the
// right to mount one, the file system of a scratch folder elsewhere (/dev/shm on most
// machines), whose top is shared: its `.Trash-<uid>` is then the test's only while the test
// holds a lock on the top and found none there, and it goes when the test ends.
class TOtherTop {
public:
    // `uid`: the user whose trash the test uses.
    TOtherTop(const std::string& besides, uid_t uid) : trashName_(".Trash-" + std::to_string(uid))
    {
        if (CanMountPrivately()) {
            // Where the ordinary user reaches it too: a private TMPDIR of the test's user
            // would shut that user out of the tmpfs mounted there.
            std::string parent = TempRoot();
            try {
                parent = OrdinaryUserTempRoot();
            } catch (const std::exception&) {
                // Parts run as the test's own user only.
            }
            mountPoint_.emplace(parent, "kestrun-trash-top");
            return;
        }
        shared_.emplace(ScratchOnAnotherFileSystem(besides));
        if (shared_->Path().empty()) {
            missing_ = "no other file system to delete on, and no right to mount one";
            return;
        }
        top_ = MountPointOf(shared_->Path());
        lock_ = ::open(top_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (top_.empty() || lock_ < 0 || ::flock(lock_, LOCK_EX) != 0) {
            missing_ = "the top of " + shared_->Path() + " cannot be held";
            return;
        }
        struct stat st { };
        if (::lstat(JoinPath(top_, trashName_).c_str(), &st) == 0) {
            missing_ = JoinPath(top_, trashName_) + " is there already; it is left alone";
            return;
        }
        ownsTrash_ = true;
    }
    ~TOtherTop()
    {
        if (ownsTrash_) RemoveScratchFolder(JoinPath(top_, trashName_));
        if (lock_ >= 0) ::close(lock_);
    }
    TOtherTop(const TOtherTop&) = delete;
    TOtherTop& operator=(const TOtherTop&) = delete;

    // Why there is no other file system to use; "" when there is.
    const std::string& Missing() const { return missing_; }

    // Runs part(top, work) in a child, as the ordinary user when asked: `top` is the other
    // file system's top, `work` an empty folder of the test's on it, of the user the part
    // runs as. `before` runs first, as the test's own user. Each run starts with no trash
    // at the top. What the part reports ("" when all went as meant).
    using TPart = std::function<std::string(const std::string& top, const std::string& work)>;
    std::string Run(const TPart& part, bool asOrdinaryUser = false,
        const std::function<void(const std::string& top)>& before = {}) const
    {
        std::string work;
        if (shared_) {
            work = shared_->Path();
            RemoveScratchFolder(JoinPath(top_, trashName_));
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(work, ec))
                RemoveScratchFolder(entry.path());
            if (asOrdinaryUser) GiveToOrdinaryUser(work);
        }
        return RunInChild([&]() -> std::string {
            std::string top = top_;
            if (mountPoint_) {
                top = mountPoint_->Path();
                if (std::string why = MountPrivateTmpfs(top); !why.empty()) return why;
                work = top + "/work";
                if (::mkdir(work.c_str(), 0755) != 0) return "no work folder";
                if (asOrdinaryUser) GiveToOrdinaryUser(work);
            }
            if (before) before(top);
            if (asOrdinaryUser && ::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryGid) != 0 ||
                    ::setuid(kOrdinaryUid) != 0))
                return "cannot become the ordinary user";
            return part(top, work);
        }).Report;
    }

private:
    static bool CanMountPrivately()
    {
        static const bool can = [] {
            const TScratchFolder probe("kestrun-trash-probe");
            return RunInChild([&] { return MountPrivateTmpfs(probe.Path()); }).Report.empty();
        }();
        return can;
    }

    std::string trashName_;
    std::optional<TScratchFolder> mountPoint_;  // of the private tmpfs
    std::optional<TScratchFolder> shared_;      // on the shared file system
    std::string top_;                           // of the shared file system
    int lock_ = -1;
    bool ownsTrash_ = false;
    std::string missing_;
};

// The .trashinfo of an entry: "[Trash Info]", Path as given, a DeletionDate of 19
// characters (YYYY-MM-DDThh:mm:ss).
std::string CheckTrashInfo(const std::string& info, const std::string& encodedPath)
{
    const std::string head = "[Trash Info]\nPath=" + encodedPath + "\nDeletionDate=";
    if (info.rfind(head, 0) != 0 || info.size() != head.size() + 20 || info.back() != '\n' ||
        info[head.size() + 10] != 'T')
        return "the trash info is\n" + info + "\nnot for " + encodedPath + "\n";
    return "";
}

TEST_F(TrashTest, DeleteGoesToTheHomeTrash)
{
    Spit(P("game 1.sgf"), "(;GM[1])");
    Spit(P("other/game 1.sgf"), "(;GM[1]C[2])");
    ASSERT_TRUE(ShellFileOperation(FO_DELETE, {P("game 1.sgf")}, "").Ok);
    ASSERT_TRUE(ShellFileOperation(FO_DELETE, {P("other/game 1.sgf")}, "").Ok);
    EXPECT_FALSE(fs::exists(P("game 1.sgf")));
    const std::string trash = home.Home() + "/.local/share/Trash";
    EXPECT_EQ(Slurp(trash + "/files/game 1.sgf"), "(;GM[1])");
    EXPECT_EQ(Slurp(trash + "/files/game 1.sgf.2"), "(;GM[1]C[2])");
    const std::string info = Slurp(trash + "/info/game 1.sgf.trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + dir + "/game%201.sgf\nDeletionDate=", 0), 0u)
        << info;
    EXPECT_EQ(info.size(),
        std::string("[Trash Info]\nPath=" + dir + "/game%201.sgf\nDeletionDate=").size() + 20);
    EXPECT_NE(Slurp(trash + "/info/game 1.sgf.2.trashinfo").find("/other/game%201.sgf"),
        std::string::npos);
}

// The home trash is made private whatever the umask; one that is a link the user made is
// used where it leads; a link deleted by a relative path goes itself, not what it leads to.
TEST_F(TrashTest, TheHomeTrashIsPrivateAndMayBeALinkOfTheUsers)
{
    Spit(P("a.sgf"), "a");
    const mode_t umask = ::umask(0);
    const TFileOpResult made = ShellFileOperation(FO_DELETE, {P("a.sgf")}, "");
    ::umask(umask);
    ASSERT_TRUE(made.Ok) << made.Error;
    const std::string trash = home.Home() + "/.local/share/Trash";
    for (const std::string& folder : {trash, trash + "/files", trash + "/info"})
        EXPECT_EQ(ModeOf(folder), "0700") << folder;

    const std::string mine = home.Root() + "/my trash";
    fs::rename(trash, mine);
    fs::create_directory_symlink(mine, trash);
    Spit(P("target.sgf"), "t");
    fs::create_symlink("target.sgf", P("link"));
    {
        const TCurrentFolder here(dir);
        const TFileOpResult r = ShellFileOperation(FO_DELETE, {"link"}, "");
        ASSERT_TRUE(r.Ok) << r.Error;
    }
    EXPECT_EQ(fs::read_symlink(mine + "/files/link"), "target.sgf");
    EXPECT_EQ(Slurp(P("target.sgf")), "t");
    EXPECT_FALSE(fs::exists(fs::symlink_status(P("link"))));
    EXPECT_EQ(CheckTrashInfo(Slurp(mine + "/info/link.trashinfo"), dir + "/link"), "");
}

// A file on another file system goes to `.Trash-<uid>` at its top: made private when
// missing, used when it is the user's own, the Path relative to the top; a link goes as a
// link, also by a relative path.
TEST_F(TrashTest, AnotherFileSystemHasItsOwnTrashAtItsTop)
{
    const TOtherTop other(home.Root(), ::geteuid());
    if (!other.Missing().empty()) GTEST_SKIP() << other.Missing();
    const std::string report = other.Run([](const std::string& top, const std::string& work) {
        TReport report;
        const std::string trash = JoinPath(top, ".Trash-" + std::to_string(::geteuid()));
        const std::string where = fs::path(work).lexically_relative(top).string();
        Spit(work + "/sub/game 1.sgf", "(;GM[1])");
        const mode_t umask = ::umask(0);
        const TFileOpResult made = ShellFileOperation(FO_DELETE, {work + "/sub/game 1.sgf"}, "");
        ::umask(umask);
        report.Expect(made.Ok, "a missing trash is not made: " + made.Error);
        for (const std::string& folder : {trash, trash + "/files", trash + "/info"})
            report.ExpectEq(ModeOf(folder), std::string("0700"), folder);
        report.ExpectEq(
            Slurp(trash + "/files/game 1.sgf"), std::string("(;GM[1])"), "the trashed file");
        report.Text += CheckTrashInfo(
            Slurp(trash + "/info/game 1.sgf.trashinfo"), where + "/sub/game%201.sgf");

        // The user's own trash, readable by others: used, and a taken name is not replaced.
        ::chmod(trash.c_str(), 0755);
        Spit(work + "/game 1.sgf", "second");
        Spit(work + "/target.sgf", "t");
        fs::create_symlink("target.sgf", work + "/link");
        const TFileOpResult again = ShellFileOperation(FO_DELETE, {work + "/game 1.sgf"}, "");
        report.Expect(again.Ok, "the user's own trash is not used: " + again.Error);
        report.ExpectEq(Slurp(trash + "/files/game 1.sgf"), std::string("(;GM[1])"), "the first");
        report.ExpectEq(Slurp(trash + "/files/game 1.sgf.2"), std::string("second"), "the second");
        report.Text +=
            CheckTrashInfo(Slurp(trash + "/info/game 1.sgf.2.trashinfo"), where + "/game%201.sgf");
        {
            const TCurrentFolder here(work);
            const TFileOpResult link = ShellFileOperation(FO_DELETE, {"link"}, "");
            report.Expect(link.Ok, "a link by a relative path: " + link.Error);
        }
        std::error_code ec;
        report.ExpectEq(fs::read_symlink(trash + "/files/link", ec).string(),
            std::string("target.sgf"), "the trashed link");
        report.ExpectEq(Slurp(work + "/target.sgf"), std::string("t"), "what the link led to");
        report.Text += CheckTrashInfo(Slurp(trash + "/info/link.trashinfo"), where + "/link");
        return report.Text;
    });
    EXPECT_EQ(report, "");
}

// The home's file system has the home trash only: when that cannot be used, a file there
// stays, and no trash is made at the top of that file system. Elsewhere the top's trash
// still serves.
TEST_F(TrashTest, WithoutAHomeTrashTheHomesFileSystemHasNone)
{
    const TOtherTop other(home.Root(), ::geteuid());
    if (!other.Missing().empty()) GTEST_SKIP() << other.Missing();
    const std::string homeTrash = home.Home() + "/.local/share/Trash";
    Spit(homeTrash, "not a folder");
    const std::string report = other.Run([&](const std::string& top, const std::string& work) {
        TReport report;
        const std::string trash = JoinPath(top, ".Trash-" + std::to_string(::geteuid()));
        Spit(work + "/elsewhere.sgf", "e");
        const TFileOpResult elsewhere =
            ShellFileOperation(FO_DELETE, {work + "/elsewhere.sgf"}, "");
        report.Expect(
            elsewhere.Ok, "not trashed at the top of its own file system: " + elsewhere.Error);
        report.ExpectEq(
            Slurp(trash + "/files/elsewhere.sgf"), std::string("e"), "the trashed file");

        // The home on the other file system now, its trash still a file.
        const std::string data = work + "/data";
        Spit(data + "/Trash", "not a folder");
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        Spit(work + "/game.sgf", "(;GM[1])");
        const std::string before = TreeListing(top);
        const TFileOpResult r = ShellFileOperation(FO_DELETE, {work + "/game.sgf"}, "");
        report.Expect(!r.Ok && r.Error.find(data + "/Trash\" is not a folder") != std::string::npos,
            "not refused for the home trash: " + r.Error);
        report.ExpectEq(TreeListing(top), before, "what the top holds");
        return report.Text;
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(Slurp(homeTrash), "not a folder");
}

// A trash at the top of another file system that is not the user's own, wherever on the
// way: refused with the reason, the file left whole where it was, nothing written into the
// trash or where a link of it leads.
TEST_F(TrashTest, ATrashOfAnotherFileSystemThatIsNotTheUsersIsRefused)
{
    const bool root = ::geteuid() == 0;
    const TOtherTop other(home.Root(), ::geteuid());
    if (!other.Missing().empty()) GTEST_SKIP() << other.Missing();
    const std::string report = other.Run([root](const std::string& top, const std::string& work) {
        const std::string trash = JoinPath(top, ".Trash-" + std::to_string(::geteuid()));
        const std::string theirs = work + "/theirs";        // another user's folder
        const std::string elsewhere = work + "/elsewhere";  // one of the user's, not for the trash
        // What each part of a trash is made as: mine (0700), or planted.
        enum TPlant { Mine, Link, LinkToTheirs, Theirs, OpenToAll, OpenToGroup, AFile };
        struct Case {
            const char* name;
            TPlant top, files, info;
            const char* why;
        } cases[] = {
            {"the trash a link", Link, Mine, Mine, "is a link"},
            {"the trash a link to another's folder", LinkToTheirs, Mine, Mine, "is a link"},
            {"the trash another's", Theirs, Mine, Mine, "belongs to another user"},
            {"the trash open to all", OpenToAll, Mine, Mine,
                "is open to others' writes (mode 0777)"},
            {"the trash open to its group", OpenToGroup, Mine, Mine,
                "is open to others' writes (mode 0770)"},
            {"the trash a file", AFile, Mine, Mine, "is not a folder"},
            {"files/ a link", Mine, Link, Mine, "/files\" is a link"},
            {"files/ another's", Mine, Theirs, Mine, "/files\" belongs to another user"},
            {"files/ open to all", Mine, OpenToAll, Mine, "/files\" is open to others' writes"},
            {"info/ a link", Mine, Mine, Link, "/info\" is a link"},
            {"info/ another's", Mine, Mine, Theirs, "/info\" belongs to another user"},
            {"info/ open to all", Mine, Mine, OpenToAll, "/info\" is open to others' writes"},
        };
        std::string text;
        for (const Case& c : cases) {
            if (!root &&
                (c.top == Theirs || c.files == Theirs || c.info == Theirs || c.top == LinkToTheirs))
                continue;
            TReport report;
            std::error_code ec;
            fs::remove_all(trash, ec);
            fs::remove_all(theirs, ec);
            fs::remove_all(elsewhere, ec);
            ::mkdir(elsewhere.c_str(), 0700);
            ::mkdir(theirs.c_str(), 0777);
            ::chmod(theirs.c_str(), 0777);
            if (root) ::chown(theirs.c_str(), kOrdinaryUid, kOrdinaryGid);
            const auto plant = [&](const std::string& path, TPlant how) {
                if (how == Link || how == LinkToTheirs) {
                    ::symlink((how == Link ? elsewhere : theirs).c_str(), path.c_str());
                } else if (how == AFile) {
                    Spit(path, "");
                } else {
                    ::mkdir(path.c_str(), 0700);
                    ::chmod(path.c_str(),
                        how == OpenToAll         ? 0777
                            : how == OpenToGroup ? 0770
                                                 : 0700);
                    if (how == Theirs) ::chown(path.c_str(), kOrdinaryUid, kOrdinaryGid);
                }
            };
            plant(trash, c.top);
            if (c.top == Mine) {
                plant(trash + "/files", c.files);
                plant(trash + "/info", c.info);
            }
            Spit(work + "/game.sgf", "(;GM[1])");
            const std::string before = TreeListing(work) + TreeListing(trash);
            const TFileOpResult r = ShellFileOperation(FO_DELETE, {work + "/game.sgf"}, "");
            report.Expect(!r.Ok && r.Code != 0, "not refused");
            report.Expect(r.Error.find(trash) != std::string::npos &&
                    r.Error.find(c.why) != std::string::npos,
                "the reason: " + r.Error);
            report.ExpectEq(TreeListing(work) + TreeListing(trash), before, "what is there");
            if (!report.Text.empty()) text += std::string(c.name) + ":\n" + report.Text;
        }
        return text;
    });
    EXPECT_EQ(report, "");
    if (!root) GTEST_SKIP() << "only root can plant a folder of another user";
}

// An ordinary user's trash on another file system: made by that user and used (an entry
// that cannot be moved leaves no info file there), and one that another user (root here)
// made first refused, however open it is to the user.
TEST_F(TrashTest, AnOrdinaryUsersTrashIsTheirOwn)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root can run a part as another user";
    TempHome shared(OrdinaryUserTempRoot());  // a home the ordinary user reaches
    GiveToOrdinaryUser(shared.Root());
    const TOtherTop other(shared.Root(), kOrdinaryUid);
    if (!other.Missing().empty()) GTEST_SKIP() << other.Missing();
    const std::string trash = ".Trash-" + std::to_string(kOrdinaryUid);
    const auto used = [&](const std::string& top, const std::string& work) {
        TReport report;
        Spit(work + "/game.sgf", "(;GM[1])");
        const TFileOpResult r = ShellFileOperation(FO_DELETE, {work + "/game.sgf"}, "");
        report.Expect(r.Ok, "the user's trash is not used: " + r.Error);
        const std::string there = JoinPath(top, trash);
        report.ExpectEq(Slurp(there + "/files/game.sgf"), std::string("(;GM[1])"), "the file");
        report.ExpectEq(ModeOf(there), std::string("0700"), "the trash");
        // A folder the user may not change cannot take its new name (its ".." would change):
        // it stays where it is, and no info file is left for it.
        ::mkdir((work + "/read only").c_str(), 0555);
        const TFileOpResult stays = ShellFileOperation(FO_DELETE, {work + "/read only"}, "");
        report.Expect(!stays.Ok && stays.Code == EACCES, "a read-only folder: " + stays.Error);
        report.ExpectEq(ModeOf(work + "/read only"), std::string("0555"), "the read-only folder");
        report.ExpectEq(TreeListing(there + "/info"),
            std::string("game.sgf.trashinfo 0600 = ") + Slurp(there + "/info/game.sgf.trashinfo") +
                "\n",
            "the info files");
        return report.Text;
    };
    EXPECT_EQ(other.Run(used, true), "");

    const auto plantedByRoot = [&](const std::string& top) {
        const std::string planted = JoinPath(top, trash);
        ::mkdir(planted.c_str(), 0777);
        ::chmod(planted.c_str(), 0777);
    };
    const auto refused = [&](const std::string& top, const std::string& work) {
        TReport report;
        Spit(work + "/game.sgf", "(;GM[1])");
        const TFileOpResult r = ShellFileOperation(FO_DELETE, {work + "/game.sgf"}, "");
        report.Expect(!r.Ok && r.Error.find("belongs to another user") != std::string::npos,
            "a trash of root's is used: " + r.Error);
        report.ExpectEq(Slurp(work + "/game.sgf"), std::string("(;GM[1])"), "the file");
        report.ExpectEq(
            TreeListing(JoinPath(top, trash)), std::string(), "what root's trash holds");
        return report.Text;
    };
    EXPECT_EQ(other.Run(refused, true, plantedByRoot), "");
}

}  // namespace
