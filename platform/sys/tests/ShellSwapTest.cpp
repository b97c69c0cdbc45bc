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

std::string Lines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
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
        outsideListing = TreeListing(outside);
        for (const char* entry : {"", "/secret", "/inner", "/inner/deep"})
            watch.Watch(outside + entry);
        watch.Forget();
    }

    // A fresh source: a file, and a folder holding a file and a folder `depth` levels deep
    // with a file at the bottom; and fresh links to swap in.
    void MakeSource(int depth = 1)
    {
        Clean();
        std::error_code ec;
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
        EXPECT_EQ(TreeListing(outside), outsideListing);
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
    };
    const auto swapFolderAfterLook = [this](const std::string& folder, int looksBefore) {
        faults::AfterLook(
            folder, [=, this] { ASSERT_TRUE(Exchange(folder, folderLink)) << std::strerror(errno); },
            looksBefore);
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
    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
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
    for (int round = 0; round < kRounds && !HasFatalFailure(); ++round) {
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
        ASSERT_TRUE(events.empty()) << "round " << round << ", outside the tree:" << Lines(events);
    }
    stop = true;
    swapper.join();
    ExpectOutsideUntouched();
    EXPECT_GT(swaps.load(), kRounds) << "the swapper hardly ran";
    // Not a check: how often the swaps met the operations, for whoever reads the log.
    std::cout << "swaps " << swaps << ", copies done " << copied << " of " << kRounds
              << ", moves done " << moved << " of " << kRounds << "\n";
}

}  // namespace
