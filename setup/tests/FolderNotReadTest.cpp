// Folders that cannot be read, met on the explorer's paths as the ordinary user (for whom
// folder modes hold): the user hears once about the folder they opened, never about the
// folders a tree or combo walks through to follow the list, and a folder whose expansion
// failed can be expanded again.
#include "SetupTestSupport.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include "platform/sys/tests/ChildRun.h"
#include "platform/sys/tests/TempHome.h"
#include "setup/QfDirTree21.h"
#include "setup/QfDirTreeCombo28.h"
#include "setup/QfFilelistView28.h"

namespace {

std::string NotRead(const fs::path& folder, int error)
{
    return "The folder \"" + folder.string() + "\" could not be read whole.\r" +
        std::strerror(error);
}

std::string Lines(const std::vector<std::string>& boxes)
{
    std::string out;
    for (const std::string& box : boxes) out += "\n  box: " + box;
    return out.empty() ? "\n  no box" : out;
}

enum class TFollower { Tree, Combo };

// A child's view of the explorer over one drive: the headless application, a form, and
// what went otherwise than the part meant (its report).
struct ChildExplorer {
    TAutomation ui;
    TForm* form = TestForm(760, 400);
    std::string report;

    explicit ChildExplorer(const fs::path& drive)
    {
        const std::string path = drive.string() + "/";
        SetDriveProvider([path] { return std::vector<TDrive>{{path, "Home", DRIVE_FIXED}}; });
    }
    // The boxes `act` shows must be `expected`.
    void ExpectBoxes(const std::string& step, const std::vector<std::string>& expected,
        const std::function<void()>& act)
    {
        const size_t before = ui.MessageBoxLog().size();
        ui.AnswerMessageBoxes(std::deque<int>(expected.size(), IDOK));
        act();
        const std::vector<std::string> shown(
            ui.MessageBoxLog().begin() + static_cast<long>(before), ui.MessageBoxLog().end());
        if (shown != expected)
            report += step + ": expected" + Lines(expected) + "\nshown" + Lines(shown) + "\n";
    }
    void Expect(bool ok, const std::string& what)
    {
        if (!ok) report += what + "\n";
    }
    // The report, with the problems of the driving.
    std::string Report()
    {
        for (const std::string& p : ui.Problems()) report += "problem: " + p + "\n";
        return report;
    }
};

// A file list with a folder tree or a folder combo attached.
struct ChildListAndFollower : ChildExplorer {
    TQfFilelistView28* list = nullptr;

    ChildListAndFollower(const fs::path& drive, TFollower follower) : ChildExplorer(drive)
    {
        list = Place<TQfFilelistView28>(form, "List", alClient);
        if (follower == TFollower::Tree) {
            auto* tree = Place<TQfDirTree21>(form, "Tree", alLeft);
            tree->ReLoad();
            list->SetDirTree(tree);
        } else {
            list->SetDirTreeCombo(Place<TQfDirTreeCombo28>(form, "Combo", alTop));
        }
        form->Show();
        ui.Settle();
    }
    // Opens the list's item of that caption: a click on it and Enter, or a double click.
    void Open(const std::string& caption, bool doubleClick)
    {
        for (int i = 0; i < list->Items().Count(); ++i) {
            TListItem* item = list->Items().Item(i);
            if (item->Caption() != caption) continue;
            const TRect r = list->ItemRect(item);
            const TPoint p{r.Left + 20, (r.Top + r.Bottom) / 2};
            ui.ClickAt(list, p);
            if (doubleClick)
                ui.ClickAt(list, p);
            else
                ui.PressKey(VK_RETURN);
            return;
        }
        report += "no item " + caption + " in " + list->Directory() + "\n";
    }
    void ExpectDirectory(const fs::path& folder)
    {
        Expect(list->Directory() == folder.string() + "/",
            "the list shows " + list->Directory() + ", not " + folder.string());
    }
};

const char* Name(TFollower follower) { return follower == TFollower::Tree ? "tree" : "combo"; }

struct FolderNotReadTest : SetupTest {
    // A home the ordinary user reaches (made after the one of SetupTest, so that its
    // variables hold), and the modes of its folders given back at the end, also when a
    // part fails (declared after the home: they are given back before it goes).
    std::optional<TempHome> shared;
    fs::path drive;
    std::optional<TModeGuard> passable;

    void SetUp() override
    {
        SetupTest::SetUp();
        shared.emplace(OrdinaryUserTempRoot());
        drive = shared->Home();
    }
    // Hands the home to the ordinary user (a root test process; others are that user).
    void HandOver() { GiveToOrdinaryUser(shared->Root()); }
    static void RunAsOrdinaryUser(const std::function<std::string()>& part)
    {
        EXPECT_EQ(RunInChild(part, true).Report, "");
    }
};

// One Enter, or one double click, on a folder that cannot be read in a list with a tree
// or a combo attached: one box, naming that folder; the tree's walk to it tells nothing.
TEST_F(FolderNotReadTest, OpeningAFolderThatCannotBeReadTellsOnce)
{
    const fs::path records = drive / "records", closed = records / "closed";
    fs::create_directories(closed / "inner");
    WriteFile(records / "game.sgf", "(;)");
    HandOver();
    for (const TFollower follower : {TFollower::Tree, TFollower::Combo}) {
        for (const bool doubleClick : {false, true}) {
            SCOPED_TRACE(
                std::string(Name(follower)) + (doubleClick ? ", double click" : ", Enter"));
            const TModeGuard closing(closed.string(), 0);
            RunAsOrdinaryUser([&] {
                ChildListAndFollower x(drive, follower);
                x.list->SetDirectory(records.string());
                x.ExpectBoxes("open closed", {NotRead(closed, EACCES)},
                    [&] { x.Open("closed", doubleClick); });
                x.ExpectDirectory(closed);
                return x.Report();
            });
        }
    }
}

// Below a folder that can be passed but not listed (another user's home of mode 711),
// opening folders and going up tells nothing; going up into that folder tells once.
TEST_F(FolderNotReadTest, BelowAFolderThatCannotBeListedOnlyThatFolderIsTold)
{
    const fs::path pass = drive / "pass", a = pass / "a", b = a / "b", c = b / "c";
    fs::create_directories(c);
    WriteFile(a / "game.sgf", "(;)");
    HandOver();
    // Another user's folder when root runs the test; else the user's own, its read bit off.
    if (::geteuid() == 0) ::lchown(pass.c_str(), 0, 0);
    passable.emplace(pass.string(), ::geteuid() == 0 ? 0711 : 0311);
    for (const TFollower follower : {TFollower::Tree, TFollower::Combo}) {
        SCOPED_TRACE(Name(follower));
        RunAsOrdinaryUser([&] {
            ChildListAndFollower x(drive, follower);
            x.list->SetDirectory(a.string());
            x.ExpectBoxes("Enter on b", {}, [&] { x.Open("b", false); });
            x.ExpectDirectory(b);
            x.ExpectBoxes("double click on c", {}, [&] { x.Open("c", true); });
            x.ExpectDirectory(c);
            x.ExpectBoxes("Backspace in c", {}, [&] { x.ui.PressKey(VK_BACK); });
            x.ExpectDirectory(b);
            x.ExpectBoxes("Enter on the parent entry", {}, [&] { x.Open(" Parent", false); });
            x.ExpectDirectory(a);
            x.ExpectBoxes(
                "Backspace in a", {NotRead(pass, EACCES)}, [&] { x.ui.PressKey(VK_BACK); });
            x.ExpectDirectory(pass);
            return x.Report();
        });
    }
}

// A folder whose expansion failed keeps its expand button: once it can be read, a click
// on the button shows its folders. In the folder tree and in the combo's drop-down.
TEST_F(FolderNotReadTest, AFolderWhoseExpansionFailedCanBeExpandedAgain)
{
    const fs::path closed = drive / "closed";
    fs::create_directories(closed / "inner");
    HandOver();
    for (const TFollower where : {TFollower::Tree, TFollower::Combo}) {
        SCOPED_TRACE(Name(where));
        const TModeGuard closing(closed.string(), 0);
        RunAsOrdinaryUser([&] {
            ChildExplorer x(drive);
            // Expands the drive, then the closed folder twice: before and after it opens.
            auto expand = [&](TCustomTreeView* tree) {
                TTreeNode* driveNode = tree->Items().GetFirstNode()->GetFirstChild();
                x.ui.ClickAt(tree, ExpandButtonCentre(tree, driveNode));
                TTreeNode* node = ChildNode(driveNode, "closed");
                if (!node) return x.Expect(false, "no node for the closed folder");
                x.ExpectBoxes("expanding the closed folder", {NotRead(closed, EACCES)},
                    [&] { x.ui.ClickAt(tree, ExpandButtonCentre(tree, node)); });
                x.Expect(node->HasChildren(), "the failed folder lost its expand button");
                ::chmod(closed.c_str(), 0755);
                x.ui.RunFor(kDoubleClickMs + 1);  // a click of its own, not a double click
                x.ExpectBoxes("expanding it again", {},
                    [&] { x.ui.ClickAt(tree, ExpandButtonCentre(tree, node)); });
                x.Expect(ChildNode(node, "inner") != nullptr, "its folder is not shown");
            };
            if (where == TFollower::Tree) {
                auto* tree = Place<TQfDirTree21>(x.form, "Tree", alClient);
                tree->ReLoad();
                tree->Items().GetFirstNode()->Expand(false);
                x.form->Show();
                x.ui.Settle();
                expand(tree);
            } else {
                auto* combo = Place<TQfDirTreeCombo28>(x.form, "Combo", alTop);
                x.form->Show();
                x.ui.Settle();
                x.ui.WhenModal([&](TCustomForm*) {
                    expand(combo->DropTree());
                    x.ui.PressKey(VK_ESCAPE);
                });
                x.ui.ClickAt(combo, TPoint{combo->ClientWidth() - 5, 5});
                x.ui.Settle();
            }
            return x.Report();
        });
    }
}

}  // namespace
