#include "SetupTestSupport.h"

#include "setup/ExplorerHelpers.h"
#include "setup/Installer.h"
#include "setup/Language.h"
#include "setup/TreeSize.h"

namespace {

TEST(ExplorerHelpers, PathsNamesAndSizes)
{
    EXPECT_EQ(qf::AddSlash(""), "");
    EXPECT_EQ(qf::AddSlash("/media"), "/media/");
    EXPECT_EQ(qf::AddSlash("/media/"), "/media/");
    EXPECT_EQ(qf::DelSlash("/a/b/"), "/a/b");
    EXPECT_EQ(qf::DelSlash("/"), "/");
    EXPECT_EQ(qf::JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(qf::JoinPath("", "b"), "");
    EXPECT_EQ(qf::FolderOf("/a/b/"), "/a/");
    EXPECT_TRUE(qf::HasAnyChar(qf::kForbiddenNameChars, "a,b"));
    EXPECT_TRUE(qf::HasAnyChar(qf::kForbiddenNameChars, "a+b"));
    EXPECT_FALSE(qf::HasAnyChar(qf::kForbiddenNameChars, "기보 모음"));
    EXPECT_EQ(qf::SizeText(0, "file"), "0 KB");
    EXPECT_EQ(qf::SizeText(1, "file"), "1 KB");
    EXPECT_EQ(qf::SizeText(1023, "file"), "1 KB");
    EXPECT_EQ(qf::SizeText(5ull << 40, "file"), "5368709120 KB");
    EXPECT_EQ(qf::SizeText(4096, "dir"), " ");
    // The first occurrence of the extension text goes, as the components always did.
    EXPECT_EQ(qf::NameWithoutExt("/x/a.txt.b.txt"), "a.b.txt");
}

TEST(ExplorerHelpers, Languages)
{
    struct Case {
        TLanguage asked;
        int id;
        TLanguage expected;
    } cases[] = {{lnSysDefault, 12, lnFrench}, {lnSysDefault, 7, lnGerman},
        {lnSysDefault, 0x40A, lnSpanish}, {lnSysDefault, 22, lnPortuguese},
        {lnSysDefault, 18, lnEnglish}, {lnGerman, 12, lnGerman}};
    for (const Case& c : cases) EXPECT_EQ(ResolveLanguage(c.asked, c.id), c.expected) << c.id;
    // French carries the Korean messages, with the rename labels left in English.
    EXPECT_EQ(LanguageTexts(lnFrench).NewFolderName, "새 폴더");
    EXPECT_EQ(LanguageTexts(lnFrench).FromLabel, "From  : ");
    LoadTreeTexts(lnFrench);
    EXPECT_EQ(ExplorerTexts().NotFound, "찾지 못했습니다");
    LoadTreeTexts(lnEnglish);
    EXPECT_EQ(ExplorerTexts().NotFound, "not found");
}

struct FilesTest : SetupTest { };

TEST_F(FilesTest, TreeSizeCountsFilesOnlyOnceAndNeverFollowsLinks)
{
    WriteFile(home / "t" / "a", std::string(1000, 'a'));
    WriteFile(home / "t" / "sub" / "b", std::string(24, 'b'));
    fs::create_directory_symlink(home / "t", home / "t" / "sub" / "loop");
    fs::create_symlink("/proc/kcore", home / "t" / "kcore");
    const TTreeSizeResult r = TreeSize((home / "t").string());
    EXPECT_EQ(r.Bytes, 1024u);
    EXPECT_EQ(r.Files, 2u);
    LoadTreeTexts(lnEnglish);
    const std::string text = TreeSizeMessage((home / "t").string(), false, 1000);
    EXPECT_NE(text.find("Folder \"t\""), std::string::npos) << text;
    EXPECT_NE(text.find("1,000 Bytes"), std::string::npos) << text;
    EXPECT_NE(text.find("(i.e. 1.00 KB )"), std::string::npos) << text;
    int asked = 0;
    EXPECT_TRUE(TreeSize("/usr", [&asked] { return ++asked > 0; }).Cancelled);
}

TEST_F(FilesTest, AFolderNeverGoesIntoItself)
{
    fs::create_directories(home / "a" / "b");
    ResetApplicationForTests();
    TAutomation ui;
    ui.AnswerMessageBoxes({IDOK});
    const TFileOpResult r =
        qf::ShellFileOperation(FO_COPY, {(home / "a").string()}, (home / "a" / "b").string());
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(fs::exists(home / "a" / "b" / "a"));
    EXPECT_EQ(ui.MessageBoxLog().size(), 1u);
}

TEST_F(FilesTest, ShippedLinksMoveAsLinksAndTheInstallerStaysByIdentity)
{
    const fs::path src = home / "src", dst = home / "dst";
    WriteFile(src / "setup-renamed", "me", 0755);
    WriteFile(src / "data.bin", "1234", 0600);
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
    EXPECT_FALSE(MoveShippedFiles((home / "missing").string(), dst.string(), {}).SourceOpened);
}

}  // namespace
