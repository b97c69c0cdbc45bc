/*
 * Checks the explorer helpers without a window: the path and name string helpers, the choice of
 * language and its text table, the tree-size walk, and two file moves. The text check reads a
 * tab-separated fixture and compares each field of TExplorerTexts in five languages, reached
 * through a map of member pointers. The FilesTest cases build trees under the fixture's home and
 * then bend them with links, an atomic folder swap injected through faults::AfterLook, a chain
 * deeper than the walk's limit, a chroot or a permission mode. Each case then checks the bytes,
 * files and unreadable folders that TreeSize reports. Cases that need their own root or an
 * ordinary user do their checks in a child process, which hands back an empty report on success.
 */
#include "SetupTestSupport.h"

#include <map>
#include <set>

#include "setup/ExplorerHelpers.h"
#include "setup/Installer.h"
#include "setup/Language.h"
#include "setup/TreeSize.h"
#include "platform/sys/testing/InjectedFaults.h"
#include "platform/sys/tests/ChildRun.h"
#include "platform/sys/tests/DeepChain.h"

#include <fcntl.h>
#include <stdio.h>

namespace {

TEST(ExplorerHelpers, PathsNamesAndSizes)
{
    // AddSlash leaves an empty path empty instead of making it "/", DelSlash keeps the root "/" as
    // it is, and JoinPath gives an empty string when the folder part is empty.
    EXPECT_EQ(qf::AddSlash(""), "");
    EXPECT_EQ(qf::AddSlash("/media"), "/media/");
    EXPECT_EQ(qf::AddSlash("/media/"), "/media/");
    EXPECT_EQ(qf::DelSlash("/a/b/"), "/a/b");
    EXPECT_EQ(qf::DelSlash("/"), "/");
    EXPECT_EQ(qf::JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(qf::JoinPath("", "b"), "");
    // FolderOf ignores a trailing slash: "/a/b/" is the folder b, so its folder is "/a/".
    EXPECT_EQ(qf::FolderOf("/a/b/"), "/a/");
    // Comma and plus are among the forbidden name characters; Hangul letters and a space are not.
    EXPECT_TRUE(qf::HasAnyChar(qf::kForbiddenNameChars, "a,b"));
    EXPECT_TRUE(qf::HasAnyChar(qf::kForbiddenNameChars, "a+b"));
    EXPECT_FALSE(qf::HasAnyChar(qf::kForbiddenNameChars, "기보 모음"));
    // A non-zero size below a kilobyte still shows as 1 KB, and only 0 shows as 0 KB. 5 << 40
    // bytes is 5 × 2^30 KB, printed as 5368709120 with no grouping.
    EXPECT_EQ(qf::SizeText(0, "file"), "0 KB");
    EXPECT_EQ(qf::SizeText(1, "file"), "1 KB");
    EXPECT_EQ(qf::SizeText(1023, "file"), "1 KB");
    EXPECT_EQ(qf::SizeText(5ull << 40, "file"), "5368709120 KB");
    // A "dir" entry gets a single space in place of a size, whatever byte count is passed.
    EXPECT_EQ(qf::SizeText(4096, "dir"), " ");
    // The first occurrence of the extension text goes, as the components always did.
    EXPECT_EQ(qf::NameWithoutExt("/x/a.txt.b.txt"), "a.b.txt");
}

TEST(ExplorerHelpers, Languages)
{
    // Each case asks for a language and gives a system id. The id decides only when lnSysDefault
    // is asked: id 12 gives lnFrench then, but with lnGerman asked the result stays lnGerman. Id
    // 18 has no language of its own here and falls back to lnEnglish.
    struct Case {
        TLanguage asked;
        int id;
        TLanguage expected;
    } cases[] = {{lnSysDefault, 12, lnFrench}, {lnSysDefault, 7, lnGerman},
        {lnSysDefault, 0x40A, lnSpanish}, {lnSysDefault, 22, lnPortuguese},
        {lnSysDefault, 18, lnEnglish}, {lnGerman, 12, lnGerman}};
    for (const Case& c : cases) EXPECT_EQ(ResolveLanguage(c.asked, c.id), c.expected) << c.id;
    // LoadTreeTexts replaces the shared table that ExplorerTexts returns, so the last load wins
    // for every later reader; the English load undoes the French one.
    LoadTreeTexts(lnFrench);
    EXPECT_EQ(ExplorerTexts().NotFound, "찾지 못했습니다");
    LoadTreeTexts(lnEnglish);
    EXPECT_EQ(ExplorerTexts().NotFound, "not found");
}

// Every text of every language against the table typed into the fixture.
TEST(ExplorerHelpers, EveryTextOfEveryLanguage)
{
    using T = TExplorerTexts;
    // Maps each fixture row name to the member of TExplorerTexts it checks, so that one row reads
    // that member from each language's table.
    const std::map<std::string, std::string T::*> fields{{"DriveHeading", &T::DriveHeading},
        {"FolderHeading", &T::FolderHeading}, {"ErrorPrefix", &T::ErrorPrefix},
        {"FileWord", &T::FileWord}, {"FromLabel", &T::FromLabel}, {"ToLabel", &T::ToLabel},
        {"CancelCaption", &T::CancelCaption}, {"BrowseCaption", &T::BrowseCaption},
        {"CannotPrefix", &T::CannotPrefix}, {"SpecifyDirectory", &T::SpecifyDirectory},
        {"InvalidDriveId", &T::InvalidDriveId}, {"DriveNotReady", &T::DriveNotReady},
        {"AlreadyExists", &T::AlreadyExists}, {"InvalidDirName", &T::InvalidDirName},
        {"RenameQuestion", &T::RenameQuestion}, {"CannotAddDrives", &T::CannotAddDrives},
        {"NewFolderName", &T::NewFolderName}, {"InvalidChars", &T::InvalidChars},
        {"NotFound", &T::NotFound}, {"OperationFailed", &T::OperationFailed},
        {"IsReadOnly", &T::IsReadOnly}, {"NoFileSelected", &T::NoFileSelected},
        {"SendToAnyFolder", &T::SendToAnyFolder}, {"EnterSendToPath", &T::EnterSendToPath},
        {"ShortcutSaveFailed", &T::ShortcutSaveFailed}, {"TreeSizeTitle", &T::TreeSizeTitle},
        {"AllSubFolders", &T::AllSubFolders}};
    // The fixture's columns follow this order: cell i + 1 holds the text for languages[i], from
    // English in cell 1 to Portuguese in cell 5.
    const TLanguage languages[] = {lnEnglish, lnFrench, lnGerman, lnSpanish, lnPortuguese};
    std::ifstream in(std::string(KESTRUN_SOURCE_DIR) + "/setup/tests/data/explorer-texts.tsv");
    ASSERT_TRUE(in) << "fixture missing";
    std::set<std::string> seen;
    int checked = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank lines and lines starting with # are comments in the fixture.
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
        // A row is the field name followed by five quoted texts; a row that splits into any other
        // number of cells stops the test.
        ASSERT_EQ(cells.size(), 6u) << line;
        const auto field = fields.find(cells[0]);
        ASSERT_NE(field, fields.end()) << cells[0];
        seen.insert(cells[0]);
        for (int i = 0; i < 5; ++i) {
            const std::string& quoted = cells[i + 1];
            // Each text is wrapped in double quotes so that leading or trailing spaces survive the
            // tab split; substr(1, size - 2) strips exactly the two quotes.
            ASSERT_TRUE(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"')
                << quoted;
            EXPECT_EQ(
                LanguageTexts(languages[i]).*(field->second), quoted.substr(1, quoted.size() - 2))
                << cells[0] << " in language " << languages[i];
            ++checked;
        }
    }
    // Every field must appear in the fixture. 27 fields times 5 languages gives the 135
    // comparisons.
    EXPECT_EQ(seen.size(), fields.size());
    EXPECT_EQ(checked, 135);
}

// Takes home and the rest of its set-up from SetupTest unchanged.
struct FilesTest : SetupTest { };

TEST_F(FilesTest, TreeSizeCountsFilesOnlyOnceAndNeverFollowsLinks)
{
    // Two files of 1000 and 24 bytes give 1024. The folder link back to t must not be followed, or
    // the loop would repeat the tree, and the link to /proc/kcore must add nothing either.
    WriteFile(home / "t" / "a", std::string(1000, 'a'));
    WriteFile(home / "t" / "sub" / "b", std::string(24, 'b'));
    fs::create_directory_symlink(home / "t", home / "t" / "sub" / "loop");
    fs::create_symlink("/proc/kcore", home / "t" / "kcore");
    const TTreeSizeResult r = TreeSize((home / "t").string());
    EXPECT_EQ(r.Bytes, 1024u);
    EXPECT_EQ(r.Files, 2u);
    LoadTreeTexts(lnEnglish);
    // With 1000 passed as the size, the message shows the folder's last name in quotes, the bytes
    // grouped by thousands, and a kilobyte figure with two decimals.
    const std::string text = TreeSizeMessage((home / "t").string(), false, 1000);
    EXPECT_NE(text.find("Folder \"t\""), std::string::npos) << text;
    EXPECT_NE(text.find("1,000 Bytes"), std::string::npos) << text;
    EXPECT_NE(text.find("(i.e. 1.00 KB )"), std::string::npos) << text;
    int asked = 0;
    // The callback is asked during the walk and returns true on its first call, so the walk over
    // /usr stops and reports Cancelled.
    EXPECT_TRUE(TreeSize("/usr", [&asked] { return ++asked > 0; }).Cancelled);
}

// A folder swapped for a link to elsewhere just after the walk saw it is not entered, and
// nothing it leads to is counted; a tree deeper than the walk keeps folders open for is
// counted whole.
TEST_F(FilesTest, TreeSizeNeverCountsWhatAFolderSwappedForALinkLeadsTo)
{
    // Forty nested d folders put b far below sub; once the swap is undone, b's 24 bytes must still
    // reach the total.
    fs::path deep = home / "t" / "sub";
    for (int level = 0; level < 40; ++level) deep /= "d";
    WriteFile(home / "t" / "a", std::string(1000, 'a'));
    WriteFile(deep / "b", std::string(24, 'b'));
    WriteFile(home / "outside" / "big", std::string(5000, 'o'));
    fs::create_directory_symlink(home / "outside", home / "link");
    // RENAME_EXCHANGE swaps the two names atomically: t/sub becomes the link to outside and link
    // becomes the real tree, so a second call restores both.
    const auto exchange = [this] {
        ASSERT_EQ(::renameat2(AT_FDCWD, (home / "t" / "sub").c_str(), AT_FDCWD,
                      (home / "link").c_str(), RENAME_EXCHANGE),
            0);
    };
    faults::TScope scope;
    // The hook runs the swap once, right after the walk has looked at t/sub and before it goes in;
    // Dealt() counts that it fired.
    faults::AfterLook((home / "t" / "sub").string(), exchange);
    TTreeSizeResult r = TreeSize((home / "t").string());
    EXPECT_EQ(faults::Dealt(), 1);
    // Only a's 1000 bytes are counted: neither the 24 bytes below sub nor outside's 5000.
    EXPECT_EQ(r.Bytes, 1000u);
    EXPECT_EQ(r.Unreadable, 1u) << "the folder swapped out is missing from the total";
    exchange();
    r = TreeSize((home / "t").string());
    EXPECT_EQ(r.Bytes, 1024u);
    EXPECT_EQ(r.Files, 2u);
    EXPECT_EQ(r.Unreadable, 0u);
}

// A tree deeper than a walk goes: what lies below its deepest level is not counted, and the
// total says that it lacks a folder.
TEST_F(FilesTest, TreeSizeOfATreeDeeperThanAWalkGoesSaysItIsShort)
{
    const std::string tree = (home / "t").string();
    const TChainRemoval removal{tree};
    // The chain runs two levels past kDeepestLevel, so the walk stops short of its bottom and
    // counts that as one unreadable folder; only top's 10 bytes are counted.
    MakeChain(tree, kDeepestLevel + 2);
    WriteFile(home / "t" / "top", std::string(10, 't'));
    const TTreeSizeResult r = TreeSize(tree);
    EXPECT_EQ(r.Bytes, 10u) << "counted below the deepest level";
    EXPECT_EQ(r.Files, 1u);
    EXPECT_EQ(r.Unreadable, 1u);
}

// The root drive's tree is counted from the root folder itself, which no folder holds.
TEST_F(FilesTest, TreeSizeCountsTheRootFolder)
{
    // The machine's own root, stopped once a few hundred entries are counted.
    int asked = 0;
    // The callback returns true on its second call, so the walk of / stops early. By then it must
    // have counted some files and met no unreadable folder.
    const TTreeSizeResult machine = TreeSize("/", [&asked] { return ++asked > 1; });
    EXPECT_TRUE(machine.Cancelled);
    EXPECT_GT(machine.Files, 0u) << "nothing counted below /";
    EXPECT_EQ(machine.Unreadable, 0u);
    // chroot needs root, so the exact count is only checked when the test runs as root.
    if (::geteuid() != 0) GTEST_SKIP() << "a root folder of the test's own needs root to shut a child in";
    // A child shut in a tree of the test's own, which is "/" for it: counted exactly.
    WriteFile(home / "t" / "a", std::string(1000, 'a'));
    WriteFile(home / "t" / "sub" / "b", std::string(24, 'b'));
    const TChildRun run = RunInChild([this]() -> std::string {
        // Inside the child, t is /, so each spelling of the root below must reach the same a and
        // sub/b: 1024 bytes in 2 files.
        if (::chroot((home / "t").c_str()) != 0 || ::chdir("/") != 0)
            return std::string("cannot shut the child in: ") + std::strerror(errno);
        std::string report;
        // A doubled slash, a trailing dot, and a step down and back up all name the root. Each
        // spelling that miscounts appends its figures to the report.
        for (const char* root : {"/", "//", "/.", "/sub/..", "/sub/../"}) {
            const TTreeSizeResult r = TreeSize(root);
            if (r.Bytes != 1024 || r.Files != 2 || r.Unreadable != 0)
                report += std::string(root) + ": " + std::to_string(r.Bytes) + " bytes in " +
                    std::to_string(r.Files) + " files, " + std::to_string(r.Unreadable) +
                    " unreadable; ";
        }
        return report;
    });
    // An empty report means every spelling counted exactly.
    EXPECT_EQ(run.Report, "");
}

// A folder that lists but cannot be entered shows its names and nothing of them: the total
// lacks it, and says so.
TEST_F(FilesTest, TreeSizeCountsAFolderItCannotEnterAsUnreadable)
{
    const TScratchFolder scratch(OrdinaryUserTempRoot(), "treesize");
    const fs::path tree = fs::path(scratch.Path()) / "t";
    WriteFile(tree / "a", std::string(1000, 'a'));
    WriteFile(tree / "shut" / "b", std::string(24, 'b'));
    WriteFile(tree / "shut" / "c", std::string(24, 'c'));
    // The scratch folder goes to the ordinary user because root would enter shut whatever its
    // mode.
    GiveToOrdinaryUser(scratch.Path());
    // Mode 0444 lets shut be listed but not entered, so b and c are named but cannot be sized. The
    // result is 1000 bytes in 1 file, with shut as the one unreadable folder.
    ASSERT_EQ(::chmod((tree / "shut").c_str(), 0444), 0);
    const TChildRun run = RunInChild([&tree]() -> std::string {
        const TTreeSizeResult r = TreeSize(tree.string());
        if (r.Bytes != 1000 || r.Files != 1 || r.Unreadable != 1)
            return std::to_string(r.Bytes) + " bytes in " + std::to_string(r.Files) + " files, " +
                std::to_string(r.Unreadable) + " unreadable";
        return "";
    }, true);
    EXPECT_EQ(run.Report, "");
}

TEST_F(FilesTest, AFolderNeverGoesIntoItself)
{
    fs::create_directories(home / "a" / "b");
    ResetApplicationForTests();
    TAutomation ui;
    ui.AnswerMessageBoxes({IDOK});
    // Copying a into its own subfolder b must fail before anything is written; the one box it
    // raises is answered with the queued IDOK.
    const TFileOpResult r =
        qf::ShellFileOperation(FO_COPY, {(home / "a").string()}, (home / "a" / "b").string());
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(fs::exists(home / "a" / "b" / "a"));
    EXPECT_EQ(ui.MessageBoxLog().size(), 1u);
}

TEST_F(FilesTest, ShippedLinksMoveAsLinksAndTheInstallerStaysByIdentity)
{
    const fs::path src = home / "src", dst = home / "dst";
    // The installer's own file is matched by IdentityOf, not by its name, so the renamed copy
    // still stays in src.
    WriteFile(src / "setup-renamed", "me", 0755);
    WriteFile(src / "data.bin", "1234", 0600);
    // A relative link: it must arrive in dst still reading data.bin, neither resolved to an
    // absolute path nor copied as a file.
    fs::create_symlink("data.bin", src / "current");
    fs::create_directories(dst);
    const TInstallResult r =
        MoveShippedFiles(src.string(), dst.string(), IdentityOf((src / "setup-renamed").string()));
    EXPECT_TRUE(r.SourceOpened);
    EXPECT_TRUE(r.NotMoved.empty());
    EXPECT_TRUE(fs::exists(src / "setup-renamed"));
    EXPECT_TRUE(fs::is_symlink(dst / "current"));
    EXPECT_EQ(fs::read_symlink(dst / "current"), "data.bin");
    EXPECT_EQ(ModeOf(dst / "data.bin"), 0600u);
    EXPECT_FALSE(fs::exists(src / "data.bin"));
    // A source folder that does not exist shows in SourceOpened, here with an empty identity.
    EXPECT_FALSE(MoveShippedFiles((home / "missing").string(), dst.string(), {}).SourceOpened);
}

}  // namespace
