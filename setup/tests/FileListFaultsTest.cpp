// Ctrl+C or Ctrl+X, then Ctrl+V, of a folder whose listing fails partway: the list says
// the paste failed, the folder stays whole where it was, and nothing is left where it was
// going.
#include "SetupTestSupport.h"

#include "platform/sys/testing/InjectedFaults.h"
#include "platform/sys/tests/ChildRun.h"
#include "platform/sys/tests/TreeListing.h"
#include "setup/QfFilelistView28.h"

namespace {

TEST_F(SetupTest, AFolderWhoseListingFailsIsNeitherPastedNorLost)
{
    const fs::path from = home / "from", games = from / "games";
    for (int i = 1; i <= 6; ++i)
        WriteFile(games / ("g" + std::to_string(i) + ".sgf"), "game " + std::to_string(i));
    WriteFile(games / "pro" / "p1.sgf", "pro");
    const std::string before = TreeListing(from);
    // A move onto the same file system is a rename and lists nothing: the cut goes to
    // another one where there is one.
    std::vector<std::pair<fs::path, bool>> pastes = {{home / "to", false}};
    const TScratchFolder otherFolder = ScratchOnAnotherFileSystem(root.string());
    const std::string& other = otherFolder.Path();
    if (!other.empty()) pastes.push_back({other, true});

    TAutomation ui;
    TForm* form = TestForm(560, 400);
    auto* list = Place<TQfFilelistView28>(form, "List", alClient);
    form->Show();
    faults::TScope scope;
    for (const auto& [target, cut] : pastes) {
        SCOPED_TRACE(cut ? "cut" : "copy");
        fs::create_directories(target);
        list->SetDirectory(from.string());
        ui.Settle();
        list->SetFocus();
        ui.AnswerMessageBoxes({IDOK});
        const size_t boxes = ui.MessageBoxLog().size();
        faults::FailListing(games.string(), 2);
        ui.PressKey('A', ssCtrl);
        ui.PressKey(cut ? 'X' : 'C', ssCtrl);
        list->SetDirectory(target.string());
        ui.PressKey('V', ssCtrl);
        EXPECT_EQ(faults::Dealt(), 1);
        faults::Clear();
        EXPECT_EQ(ui.MessageBoxLog().size(), boxes + 1);
        const std::string box = ui.MessageBoxLog().size() > boxes ? ui.MessageBoxLog().back() : "";
        EXPECT_NE(box.find("Cannot read the folder"), std::string::npos) << box;
        EXPECT_EQ(TreeListing(from), before);
        EXPECT_TRUE(fs::is_empty(target)) << TreeListing(target);
    }
    EXPECT_TRUE(ui.Problems().empty());
}

}  // namespace
