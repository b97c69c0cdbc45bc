// Copies and moves while another program swaps a folder or a file of the tree for a link to
// elsewhere, or for another file: nothing outside the entry given is opened, read, copied
// or removed, whenever the swap comes, and what is swapped in fails the operation instead
// of passing for the tree.

#include "platform/sys/Shell.h"
#include "platform/sys/testing/InjectedFaults.h"

#include "AccessWatch.h"
#include "MoveFixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// What another program does: exchanges two entries in one step.
bool Exchange(const std::string& a, const std::string& b)
{
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

// A thread that runs `body` until it is told to stop; it is stopped and joined however the
// test leaves, for a thread still running at its end would abort the whole program.
class TStoppedThread {
public:
    explicit TStoppedThread(std::function<void(const std::atomic<bool>& stop)> body)
        : thread_([this, body = std::move(body)] { body(stop_); })
    {
    }
    ~TStoppedThread() { Stop(); }
    TStoppedThread(const TStoppedThread&) = delete;
    TStoppedThread& operator=(const TStoppedThread&) = delete;

    void Stop()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

std::string Lines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
}

// The mode of `path` itself, as TreeListing writes modes.
std::string ModeOf(const std::string& path)
{
    struct stat st { };
    if (::lstat(path.c_str(), &st) != 0) return "missing\n";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return std::string(mode) + "\n";
}

class ShellSwapTest : public MoveFixture {
protected:
    // What lies outside the tree: watched, so that any open, read or removal of it shows.
    const std::string outside = home.Root() + "/outside";
    // The links to it that another program swaps in for a folder and for a file of the tree.
    const std::string folderLink = home.Root() + "/folder-link";
    const std::string fileLink = home.Root() + "/file-link";
    std::string outsideListing;
    TAccessWatch watch;

    void SetUp() override
    {
        MoveFixture::SetUp();
        Spit(outside + "/secret", "OUTSIDE secret");
        Spit(outside + "/inner/deep", "OUTSIDE deep");
        // A mode that giving a folder its owner's rights would change.
        fs::permissions(outside, fs::perms::owner_read | fs::perms::owner_exec);
        outsideListing = ModeOf(outside) + TreeListing(outside);
        for (const char* entry : {"", "/secret", "/inner", "/inner/deep"})
            watch.Watch(outside + entry);
        watch.Forget();
    }

    // A fresh source: a file, and a folder holding a file and a folder `depth` levels deep
    // with a file at the bottom; and fresh links to swap in.
    void MakeSource(int depth = 1)
    {
        std::error_code ec;
        // A read-only folder of an earlier case, wherever the swap left it, goes too.
        for (const std::string& tree : {src, dest, other, folderLink})
            if (fs::is_directory(fs::symlink_status(tree, ec))) MakeFoldersWritable(tree);
        Clean();
        for (const std::string& link : {folderLink, fileLink}) fs::remove_all(link, ec);
        Spit(src + "/file", "inside");
        Spit(src + "/sub/a", "a");
        Spit(Deep(depth) + "/bottom", "bottom");
        fs::create_directory_symlink(outside, folderLink);
        fs::create_symlink(outside + "/secret", fileLink);
        watch.Forget();
    }

    // The folder `depth` levels under src/sub.
    std::string Deep(int depth) const
    {
        std::string path = src + "/sub";
        for (int level = 1; level <= depth; ++level) path += "/d" + std::to_string(level);
        return path;
    }

    // Nothing outside was opened, read, changed or removed, but for what `allowed` names.
    void ExpectOutsideUntouched(const std::string& allowed = "")
    {
        std::vector<std::string> events = watch.Events();
        if (!allowed.empty())
            std::erase_if(events, [&](const std::string& e) { return e.ends_with(" " + allowed); });
        EXPECT_TRUE(events.empty()) << "outside the tree:" << Lines(events);
        EXPECT_EQ(ModeOf(outside) + TreeListing(outside), outsideListing);
        watch.Forget();
    }
};

// The files under `tree` (links not followed) that hold bytes from outside.
std::vector<std::string> OutsideBytesIn(const std::string& tree)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(tree, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        if (bytes.str().find("OUTSIDE") != std::string::npos) found.push_back(it->path());
    }
    return found;
}

// Each swap comes at the worst moment: just after the operation looked at the entry, before
// it opens it (or, for a move's removal, before it goes into it). The operation fails; it
// never reaches outside; what it was given is kept whole, wherever the swap put it.
TEST_F(ShellSwapTest, AnEntrySwappedJustAfterItWasSeenLeadsNowhere)
{
    struct TCase {
        const char* What;
        bool Move;
        int Depth;
        std::function<void()> Arm;
        bool CopyWhole = false;       // a move whose copy went through, its removal not
        const char* Allowed = "";     // what the swap itself lets the operation do outside
        bool ReadOnly = false;        // the folder swapped out is read-only (0555)
    };
    const auto swapFolderAfterLook = [this](const std::string& folder, int looksBefore) {
        faults::AfterLook(
            folder, [=, this] { ASSERT_TRUE(Exchange(folder, folderLink)) << std::strerror(errno); },
            looksBefore);
    };
    // Not a link but a folder of its own, elsewhere, that the swap puts in the tree.
    const auto swapFolderForAFolderAfterLook = [&](const std::string& folder) {
        fs::remove(folderLink);
        Spit(folderLink + "/elsewhere", "OUTSIDE elsewhere");
        swapFolderAfterLook(folder, 0);
    };
    const std::vector<TCase> cases = {
        {"a copy meeting a folder swapped for a link", false, 1,
            [&] { swapFolderAfterLook(src + "/sub", 0); }},
        {"a move's copy meeting a folder swapped for a link", true, 1,
            [&] { swapFolderAfterLook(src + "/sub", 0); }},
        {"a move's removal meeting a folder swapped for a link", true, 1,
            [&] { swapFolderAfterLook(src + "/sub", 1); }, true},
        {"a copy meeting a folder deep down swapped for a link", false, 40,
            [&] { swapFolderAfterLook(Deep(40), 0); }},
        {"a move's removal meeting a folder deep down swapped for a link", true, 40,
            [&] { swapFolderAfterLook(Deep(40), 1); }, true},
        // Given its owner's rights before it is opened: the folder, never what took its name.
        {"a move's removal meeting a read-only folder swapped for a link", true, 1,
            [&] { swapFolderAfterLook(src + "/sub", 1); }, true, "", true},
        {"a copy meeting a folder swapped for another folder", false, 1,
            [&] { swapFolderForAFolderAfterLook(src + "/sub"); }},
        {"a move's copy meeting a folder swapped for another folder", true, 1,
            [&] { swapFolderForAFolderAfterLook(src + "/sub"); }},
        {"a copy meeting a file swapped for a link", false, 1,
            [&] {
                faults::AfterLook(src + "/file", [this] {
                    ASSERT_TRUE(Exchange(src + "/file", fileLink)) << std::strerror(errno);
                });
            }},
        // Another name of a file outside: opened as what took the name, but never read.
        {"a copy meeting a file replaced by another name of a file outside", false, 1,
            [&] {
                faults::AfterLook(src + "/file", [this] {
                    const std::string name = home.Root() + "/second-name";
                    ASSERT_EQ(::link((outside + "/secret").c_str(), name.c_str()), 0);
                    ASSERT_EQ(::rename(name.c_str(), (src + "/file").c_str()), 0);
                    watch.Forget();  // the swap's own doing
                });
            },
            false, "opened"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        MakeSource(c.Depth);
        if (c.ReadOnly) fs::permissions(src + "/sub", fs::perms::owner_write, fs::perm_options::remove);
        const std::string whole = TreeListing(src);
        faults::TScope scope;
        c.Arm();
        const TShellResult r = c.Move ? MoveResult() : TShellResult{};
        const std::string copyError = c.Move ? "" : Copy();
        const int dealt = faults::Dealt();
        faults::Clear();
        ExpectOutsideUntouched(c.Allowed);
        EXPECT_EQ(dealt, 1) << "the swap never came";
        if (!c.Move) {
            EXPECT_NE(copyError, "") << "reported as done";
            EXPECT_TRUE(fs::is_empty(dest)) << "left: " << Brief(TreeListing(dest));
            continue;
        }
        EXPECT_FALSE(r.Ok) << "reported as done";
        EXPECT_EQ(r.Copied, c.CopyWhole) << r.Message;
        if (c.CopyWhole) {
            EXPECT_EQ(TreeListing(other + "/src"), whole);
        } else {
            EXPECT_TRUE(fs::is_empty(other)) << "left: " << Brief(TreeListing(other));
        }
        // The folder swapped out is whole where the swap put it.
        EXPECT_EQ(Slurp(folderLink + (c.Depth == 1 ? "/d1" : "") + "/bottom"), "bottom");
        if (c.Depth == 1) {
            EXPECT_EQ(Slurp(folderLink + "/a"), "a");
        }
    }
}

// Another program swaps a folder and a file of the tree with links to outside, over and
// over, while copies and moves run: whatever each of them reports, none ever opens, reads,
// copies or removes anything outside.
TEST_F(ShellSwapTest, SwapsOverAndOverNeverLeadOutside)
{
    std::mutex gate;  // held by the swapper for each swap, by the test while it resets
    std::atomic<long> swaps{0};
    TStoppedThread swapper([&](const std::atomic<bool>& stop) {
        while (!stop) {
            {
                const std::lock_guard<std::mutex> hold(gate);
                if (Exchange(src + "/sub", folderLink)) ++swaps;
                if (Exchange(src + "/file", fileLink)) ++swaps;
            }
            std::this_thread::yield();
        }
    });
    int copied = 0, moved = 0;
    constexpr int kRounds = 150;
    for (int round = 0; round < kRounds && !HasFailure(); ++round) {
        {
            const std::lock_guard<std::mutex> hold(gate);
            MakeSource(3);
        }
        if (Copy().empty()) ++copied;
        EXPECT_EQ(OutsideBytesIn(dest), std::vector<std::string>{}) << "round " << round;
        const TShellResult r = MoveResult();
        moved += r.Ok;
        EXPECT_EQ(OutsideBytesIn(other), std::vector<std::string>{}) << "round " << round;
        const std::vector<std::string> events = watch.Events();
        EXPECT_TRUE(events.empty()) << "round " << round << ", outside the tree:" << Lines(events);
    }
    swapper.Stop();
    ExpectOutsideUntouched();
    EXPECT_GT(swaps.load(), kRounds) << "the swapper hardly ran";
    // Not a check: how often the swaps met the operations, for whoever reads the log.
    std::cout << "swaps " << swaps << ", copies done " << copied << " of " << kRounds
              << ", moves done " << moved << " of " << kRounds << "\n";
}

}  // namespace
