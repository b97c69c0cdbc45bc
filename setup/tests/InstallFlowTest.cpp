// The install end to end on the headless backend: the setup window, the folder dialog
// driven by clicks, the files moved, the association exported and the updater started.
#include "SetupTestSupport.h"

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

#include "platform/sys/Process.h"
#include "platform/sys/StringTable.h"
#include "platform/sys/testing/InjectedFaults.h"
#include "setup/DirForm.h"
#include "setup/SetUpForm.h"

namespace {

struct InstallFlowTest : SetupTest {
    fs::path source, target;
    TAutomation* ui = nullptr;

    void SetUp() override
    {
        SetupTest::SetUp();
        source = root / "shipped";
        target = home / "games";
        Ship();
    }

    void Ship()
    {
        fs::create_directories(target);
        // The installer under another name: it stays behind by identity, not by name.
        fs::create_directories(source);
        fs::copy_file(
            fs::path(KESTRUN_BINARY_DIR) / "setup" / "vesksetup", source / "vesksetup.bin");
        WriteFile(source / "kestrun", "#!/bin/sh\nexit 0\n", 0755);
        WriteFile(source / "기보 설명.txt", "data one", 0640);
        WriteFile(source / "sounds.dat", std::string(5000, 'x'), 0600);
        WriteFile(source / "extra" / "inside.txt", "stays");
        // The updater writes its arguments and working folder where it runs, whole: the
        // test reads the log as soon as it is there.
        WriteFile(source / "Quorrel",
            "#!/bin/sh\necho \"$#:$(pwd)\" > updater.part && mv updater.part updater.log\n", 0755);
    }

    // A fresh install for one case of a table: the shipped folder as at the start, no
    // target, no registration, a fresh application.
    void ShipAgain()
    {
        std::error_code ec;
        fs::remove_all(source, ec);
        fs::remove_all(target, ec);
        fs::remove_all(root / "data", ec);
        Ship();
        ResetApplicationForTests();
    }

    void OpenForms()
    {
        Application()->CreateForm(SetUpForm);
        Application()->CreateForm(DirForm);
        SetUpForm->SetProgramPath((source / "vesksetup.bin").string());
        Application()->ShowMainForm();
    }

    // The forms of a table's case: the updater's box unticked, `target` as the folder.
    void OpenFormsForTarget(TAutomation& automation)
    {
        ui = &automation;
        OpenForms();
        SetUpForm->exeCheck->SetChecked(false);
        SetUpForm->PathEdit->SetText(target.string());
    }

    // Clicks a node's caption in the dialog's tree.
    void ClickNode(TTreeNode* node)
    {
        ui->ClickAt(DirForm->Directory, NodeCentre(DirForm->Directory, node));
    }

    TTreeNode* Child(TTreeNode* parent, const std::string& caption)
    {
        return ChildNode(parent, caption);
    }

    // Picks `target` in the folder dialog with clicks: the drive, its expand button, the
    // folder, then OK.
    void PickTargetInDialog()
    {
        ui->WhenModal([this](TCustomForm*) {
            TQfDirTree21* tree = DirForm->Directory;
            TTreeNode* root = tree->Items().GetFirstNode();
            ASSERT_NE(root, nullptr);
            ASSERT_TRUE(root->Expanded());
            TTreeNode* drive = root->GetFirstChild();
            ASSERT_NE(drive, nullptr);
            ClickNode(drive);
            EXPECT_EQ(tree->SelectedPath(), home.string() + "/");
            ui->ClickAt(tree, ExpandButtonCentre(tree, drive));
            TTreeNode* games = Child(drive, "games");
            ASSERT_NE(games, nullptr) << "the drive's folders are loaded on expansion";
            ClickNode(games);
            EXPECT_EQ(tree->SelectedPath(), target.string());
            ui->SnapshotPng(DirForm, std::string(KESTRUN_BINARY_DIR) + "/setup/dirform.png");
            ui->Click(DirForm->Button1);
        });
        ui->Click(SetUpForm->Button1);
    }
};

TEST_F(InstallFlowTest, InstallsThroughTheFolderDialog)
{
    TAutomation automation;
    ui = &automation;
    OpenForms();
    ASSERT_EQ(ui->Caption(SetUpForm->PathEdit), root.string() + "/data/Vesk2000/MorvaneLive/");
    PickTargetInDialog();
    ASSERT_EQ(ui->Caption(SetUpForm->PathEdit), target.string());

    ui->Click(SetUpForm->OkBtn);
    EXPECT_TRUE(ui->MessageBoxLog().empty()) << ui->MessageBoxLog().front();
    EXPECT_TRUE(ui->Problems().empty());

    // Moved with their modes; the installer and the subfolder stay.
    EXPECT_EQ(ModeOf(target / "kestrun"), 0755u);
    EXPECT_EQ(ModeOf(target / "기보 설명.txt"), 0640u);
    EXPECT_EQ(ReadFile(target / "sounds.dat").size(), 5000u);
    EXPECT_FALSE(fs::exists(source / "kestrun"));
    EXPECT_FALSE(fs::exists(source / "sounds.dat"));
    EXPECT_TRUE(fs::exists(source / "vesksetup.bin"));
    EXPECT_TRUE(fs::exists(source / "extra" / "inside.txt"));
    EXPECT_FALSE(fs::exists(target / "extra"));
    EXPECT_TRUE(fs::is_directory(target / "PImage"));

    // The updater ran in the target with no arguments.
    for (int i = 0; i < 1000 && !fs::exists(target / "updater.log"); ++i) ::usleep(10000);
    EXPECT_EQ(ReadFile(target / "updater.log"), "0:" + target.string() + "\n");

    // The desktop answers the client's entry for game records, and it runs the
    // installed program.
    char out[256] = {};
    FILE* p = ::popen("xdg-mime query default application/x-go-sgf 2>/dev/null", "r");
    ASSERT_NE(p, nullptr);
    const size_t n = std::fread(out, 1, sizeof out - 1, p);
    ::pclose(p);
    std::string entry(out, n);
    while (!entry.empty() && entry.back() == '\n') entry.pop_back();
    ASSERT_FALSE(entry.empty());
    const std::string desktop = ReadFile(root / "data" / "applications" / entry);
    EXPECT_NE(desktop.find("Exec=\"" + (target / "kestrun").string() + "\" %f"), std::string::npos)
        << desktop;
}

TEST_F(InstallFlowTest, AnInstallRemovesTheCopiesThatKilledRunsLeft)
{
    // One run that is gone, one that still runs (its copies are in use).
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const pid_t running = ::fork();
    if (running == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(running, 0);
    const std::string g = std::to_string(gone), r = std::to_string(running);
    const std::vector<std::string> leftovers{".kestrun.copy-" + g + "-0",
        "..sounds.dat.copy-" + g + "-1.tmp-" + g + "-0", ".current.install-" + g + "-2"};
    for (const std::string& name : leftovers) WriteFile(target / name, "half");
    fs::create_symlink("nowhere", target / (".link.install-" + g + "-3"));
    const std::vector<std::string> kept{".kestrun.copy-" + r + "-0", ".notes.copy-" + g + "-x",
        "kestrun.copy-" + g + "-0", ".copy-" + g + "-0"};
    for (const std::string& name : kept) WriteFile(target / name, "keep");
    fs::create_directories(target / (".folder.copy-" + g + "-0"));

    TAutomation automation;
    ui = &automation;
    OpenForms();
    SetUpForm->exeCheck->SetChecked(false);
    PickTargetInDialog();
    ui->Click(SetUpForm->OkBtn);
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
    EXPECT_TRUE(ui->MessageBoxLog().empty());
    for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(target / name)) << name;
    EXPECT_FALSE(fs::is_symlink(target / (".link.install-" + g + "-3")));
    for (const std::string& name : kept) EXPECT_EQ(ReadFile(target / name), "keep") << name;
    EXPECT_TRUE(fs::is_directory(target / (".folder.copy-" + g + "-0")));
    EXPECT_EQ(ModeOf(target / "kestrun"), 0755u);
}

TEST_F(InstallFlowTest, TheDialogMakesANewFolderAndOffersIt)
{
    TAutomation automation;
    ui = &automation;
    OpenForms();
    ui->WhenModal([this](TCustomForm*) {
        TQfDirTree21* tree = DirForm->Directory;
        DirForm->folderpopPopup(nullptr);
        EXPECT_FALSE(DirForm->newFolder->Enabled()) << "nothing selected yet";
        ClickNode(tree->Items().GetFirstNode());
        EXPECT_FALSE(DirForm->Button1->Enabled()) << "the root is no folder";
        DirForm->folderpopPopup(nullptr);
        EXPECT_FALSE(DirForm->newFolder->Enabled());
        ClickNode(tree->Items().GetFirstNode()->GetFirstChild());
        EXPECT_TRUE(DirForm->Button1->Enabled());
        DirForm->folderpopPopup(nullptr);
        ASSERT_TRUE(DirForm->newFolder->Enabled());
        DirForm->newFolder->Click();
        EXPECT_FALSE(tree->IsEditing()) << "a name was given";
        ui->Click(DirForm->Button1);
    });
    ui->Click(SetUpForm->Button1);
    EXPECT_TRUE(fs::is_directory(home / "새폴더"));
    EXPECT_EQ(ui->Caption(SetUpForm->PathEdit), (home / "새폴더").string() + "/");
}

TEST_F(InstallFlowTest, CancelChangesNothing)
{
    TAutomation automation;
    ui = &automation;
    OpenForms();
    ui->WhenModal([this](TCustomForm*) { ui->Click(DirForm->Button2); });
    ui->Click(SetUpForm->Button1);
    ui->Click(SetUpForm->CCBtn);
    EXPECT_TRUE(fs::exists(source / "kestrun"));
    EXPECT_FALSE(fs::exists(root / "data" / "Vesk2000"));
    EXPECT_FALSE(fs::exists(root / "data" / "applications"));
}

TEST_F(InstallFlowTest, TargetEqualToTheSourceMovesNothing)
{
    TAutomation automation;
    ui = &automation;
    OpenForms();
    SetUpForm->exeCheck->SetChecked(false);
    SetUpForm->PathEdit->SetText(source.string() + "/");
    ui->Click(SetUpForm->OkBtn);
    for (const char* name : {"kestrun", "sounds.dat", "Quorrel", "vesksetup.bin"})
        EXPECT_TRUE(fs::exists(source / name)) << name;
    EXPECT_FALSE(fs::exists(source / "updater.log"));
}

TEST_F(InstallFlowTest, AFileThatCannotBeWrittenStaysAndIsNamed)
{
    TAutomation automation;
    ui = &automation;
    OpenForms();
    SetUpForm->exeCheck->SetChecked(false);
    std::optional<TModeGuard> shut;
    if (::geteuid() == 0) {
        // Permissions do not stop root: a folder in the way of one file does.
        WriteFile(target / "sounds.dat" / "busy", "x");
    } else {
        shut.emplace(target.string(), 0555);
    }
    SetUpForm->PathEdit->SetText(target.string());
    ui->AnswerMessageBoxes({IDOK});
    ui->Click(SetUpForm->OkBtn);
    shut.reset();
    ASSERT_EQ(ui->MessageBoxLog().size(), 1u);
    EXPECT_NE(ui->MessageBoxLog()[0].find("sounds.dat"), std::string::npos);
    EXPECT_TRUE(fs::exists(source / "sounds.dat"));
    EXPECT_EQ(ReadFile(source / "sounds.dat").size(), 5000u);
}

// The source's listing fails: at once, partway, or partway and again when the files it
// missed are looked for. What was listed is moved; nothing is lost, and every file that
// stays is named (or, when the folder cannot be read again, the box says so).
TEST_F(InstallFlowTest, AListingThatFailsPartwayMovesWhatItReadAndNamesTheRest)
{
    const std::string kNotInstalled = "다음 파일을 설치하지 못했습니다";
    const std::string kUnreadable =
        "(the folder could not be read: " + std::string(std::strerror(EIO));
    struct Case {
        const char* what;
        size_t afterNames;
        int times;
    } const cases[] = {{"at once", 0, 1}, {"partway", 3, 1}, {"partway, and again", 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShipAgain();
        std::map<std::string, std::string> shipped;
        for (int i = 0; i < 8; ++i) {
            const std::string name = "part" + std::to_string(i) + ".dat";
            shipped[name] = std::string(100 + i, static_cast<char>('a' + i));
            WriteFile(source / name, shipped[name]);
        }
        shipped["kestrun"] = ReadFile(source / "kestrun");
        shipped["sounds.dat"] = ReadFile(source / "sounds.dat");
        TAutomation automation;
        OpenFormsForTarget(automation);
        faults::TScope scope;
        faults::FailListing(source.string(), c.afterNames, EIO, c.times);
        ui->AnswerMessageBoxes({IDOK});
        ui->Click(SetUpForm->OkBtn);
        EXPECT_EQ(faults::Dealt(), c.times);
        EXPECT_EQ(ui->MessageBoxLog().size(), 1u);
        const std::string box = ui->MessageBoxLog().empty() ? "" : ui->MessageBoxLog()[0];
        if (c.afterNames == 0) {
            // Nothing could be read: nothing is tried, and the user may still cancel.
            EXPECT_NE(box.find(source.string()), std::string::npos) << box;
            EXPECT_TRUE(SetUpForm->Showing());
            EXPECT_FALSE(fs::exists(root / "data" / "applications"));
            for (const auto& [name, data] : shipped) EXPECT_EQ(ReadFile(source / name), data);
            continue;
        }
        EXPECT_EQ(box.find(kNotInstalled), 0u) << box;
        const bool foldersUnreadable = box.find(kUnreadable) != std::string::npos;
        EXPECT_EQ(foldersUnreadable, c.times > 1) << box;
        int moved = 0;
        for (const auto& [name, data] : shipped) {
            SCOPED_TRACE(name);
            if (fs::exists(source / name)) {
                EXPECT_FALSE(fs::exists(target / name));
                EXPECT_EQ(ReadFile(source / name), data);
                if (!foldersUnreadable) {
                    EXPECT_NE(box.find("\r" + name + " ("), std::string::npos) << box;
                }
            } else {
                EXPECT_EQ(ReadFile(target / name), data);
                ++moved;
            }
        }
        EXPECT_GT(moved, 0) << "what was listed is moved";
        EXPECT_LT(moved, static_cast<int>(shipped.size()));
        EXPECT_TRUE(fs::exists(source / "vesksetup.bin"));
        EXPECT_EQ(box.find("vesksetup.bin"), std::string::npos) << "the installer stays unnamed";
        EXPECT_EQ(box.find("extra"), std::string::npos) << "folders stay unnamed";
    }
}

// What an entry is, to compare: a link's value after "-> ", a file's bytes, or "none".
std::string Describe(const fs::path& path)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (fs::is_symlink(status)) return "-> " + fs::read_symlink(path, ec).string();
    return fs::exists(status) ? ReadFile(path) : "none";
}

// The boxes' texts in the languages of the string tables.
struct TBoxTexts {
    TStringLanguage Language;
    std::string NotInstalled, CopiedButKept, Changed;
};
const TBoxTexts kBoxTexts[] = {
    {TStringLanguage::Korean, "다음 파일을 설치하지 못했습니다",
        "다음 파일은 설치 폴더에 복사했지만", "복사한 뒤에 바뀌었습니다"},
    {TStringLanguage::Neutral, "These files were not installed",
        "These files were copied to the installation folder", "it changed after it was copied"},
};

// Selects a language of the string tables while it lives.
struct TLanguageScope {
    const TStringLanguage Was = SelectedStringLanguage();
    explicit TLanguageScope(TStringLanguage language) { SelectStringLanguage(language); }
    ~TLanguageScope() { SelectStringLanguage(Was); }
};

// A file or link that another program changes while it is moved stays where it was, as
// that program left it, and the box says what happened, in the user's language: cut short
// as it is copied, a file is not copied at all and was not installed; replaced after its
// copy (a file as it is read, a link once it is read), the copy of what was there is
// installed and the new one stays, never removed in its place.
TEST_F(InstallFlowTest, AnEntryChangedDuringTheMoveStaysAndTheBoxSaysWhatHappened)
{
    const auto replaceLink = [](const fs::path& link) {
        faults::AfterLinkRead(link.string(), [link] {
            fs::create_symlink("elsewhere", link.string() + ".new");
            fs::rename(link.string() + ".new", link);
        });
    };
    struct TCase {
        const char* What;
        const char* Entry;
        std::function<void(const fs::path& entry)> Fault;
        std::string LeftInSource, Installed;  // as Describe gives them
        bool CopyInstalled;                   // else it was not installed
    };
    const std::vector<TCase> cases = {
        {"a file cut short", "sounds.dat",
            [](const fs::path& file) { faults::ShrinkOnFirstRead(file.string(), 100); },
            std::string(100, 'x'), "none", false},
        {"a file replaced", "sounds.dat",
            [](const fs::path& file) {
                faults::BeforeFirstRead(file.string(), [file] {
                    WriteFile(file.string() + ".new", "the new sounds");
                    fs::rename(file.string() + ".new", file);
                });
            },
            "the new sounds", std::string(5000, 'x'), true},
        {"a link replaced", "manual", replaceLink, "-> elsewhere", "-> 기보 설명.txt", true},
    };
    for (const TBoxTexts& texts : kBoxTexts) {
        const TLanguageScope language(texts.Language);
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.What) + ", box in " + texts.NotInstalled);
            ShipAgain();
            fs::create_symlink("기보 설명.txt", source / "manual");
            TAutomation automation;
            OpenFormsForTarget(automation);
            faults::TScope scope;
            c.Fault(source / c.Entry);
            ui->AnswerMessageBoxes({IDOK});
            ui->Click(SetUpForm->OkBtn);
            EXPECT_EQ(faults::Dealt(), 1);
            ASSERT_EQ(ui->MessageBoxLog().size(), 1u);
            const std::string box = ui->MessageBoxLog()[0];
            const std::string line = "\r" + std::string(c.Entry) + " (";
            if (c.CopyInstalled) {
                EXPECT_EQ(box.find(texts.CopiedButKept), 0u) << box;
                EXPECT_NE(box.find(line + texts.Changed + ")"), std::string::npos) << box;
                EXPECT_EQ(box.find(texts.NotInstalled), std::string::npos) << box;
            } else {
                EXPECT_EQ(box.find(texts.NotInstalled), 0u) << box;
                EXPECT_NE(box.find(line), std::string::npos) << box;
                EXPECT_EQ(box.find(texts.CopiedButKept), std::string::npos) << box;
            }
            EXPECT_EQ(Describe(source / c.Entry), c.LeftInSource);
            EXPECT_EQ(Describe(target / c.Entry), c.Installed);
            EXPECT_EQ(ModeOf(target / "kestrun"), 0755u) << "the other files are moved";
            if (std::string(c.Entry) != "manual") {
                EXPECT_EQ(Describe(target / "manual"), "-> 기보 설명.txt") << "links move as links";
                EXPECT_EQ(Describe(source / "manual"), "none");
            }
        }
    }
}

// A shipped link that leads to the installed file of its name, by an absolute path or
// through "..", would take that file's place and lead to itself: the link stays and is
// named, and the installed file stays whole; the other files are installed.
TEST_F(InstallFlowTest, AShippedLinkToTheInstalledFileOfItsNameLeavesThatFileWhole)
{
    const std::string leads[] = {
        (target / "manual").string(), fs::relative(target / "manual", source).string()};
    ASSERT_EQ(leads[1].rfind("../", 0), 0u) << leads[1];
    for (const std::string& lead : leads) {
        SCOPED_TRACE(lead);
        ShipAgain();
        WriteFile(target / "manual", "the installed manual");
        fs::create_symlink(lead, source / "manual");
        TAutomation automation;
        OpenFormsForTarget(automation);
        ui->AnswerMessageBoxes({IDOK});
        ui->Click(SetUpForm->OkBtn);
        ASSERT_EQ(ui->MessageBoxLog().size(), 1u);
        EXPECT_NE(ui->MessageBoxLog()[0].find("\rmanual ("), std::string::npos)
            << ui->MessageBoxLog()[0];
        EXPECT_EQ(Describe(target / "manual"), "the installed manual");
        EXPECT_EQ(Describe(source / "manual"), "-> " + lead);
        EXPECT_EQ(ModeOf(target / "kestrun"), 0755u) << "the other files are installed";
    }
}

TEST_F(InstallFlowTest, ASourceThatCannotBeReadStopsTheInstall)
{
    TAutomation automation;
    ui = &automation;
    OpenForms();
    SetUpForm->SetProgramPath((root / "gone" / "vesksetup").string());
    SetUpForm->PathEdit->SetText(target.string());
    ui->AnswerMessageBoxes({IDOK});
    ui->Click(SetUpForm->OkBtn);
    ASSERT_EQ(ui->MessageBoxLog().size(), 1u);
    EXPECT_NE(ui->MessageBoxLog()[0].find((root / "gone").string()), std::string::npos);
    EXPECT_TRUE(SetUpForm->Showing()) << "the user may still cancel";
    EXPECT_FALSE(fs::exists(root / "data" / "applications"));
    EXPECT_FALSE(fs::exists(target / "PImage"));
}

TEST_F(InstallFlowTest, KeysInThePathEditInstallNothingAndChangeNothing)
{
    TAutomation automation;
    ui = &automation;
    OpenForms();
    SetUpForm->PathEdit->SetText(target.string());
    ui->Click(SetUpForm->PathEdit);
    ASSERT_TRUE(SetUpForm->PathEdit->Focused());
    ui->PressKey(VK_RETURN);
    ui->TypeText("x\r");
    ui->PressKey(VK_BACK);
    ui->Settle();
    EXPECT_EQ(SetUpForm->PathEdit->Text(), target.string());
    EXPECT_TRUE(SetUpForm->Showing());
    EXPECT_TRUE(fs::exists(source / "kestrun")) << "nothing was installed";
    EXPECT_FALSE(fs::exists(target / "kestrun"));
    EXPECT_TRUE(ui->MessageBoxLog().empty());
}

}  // namespace
