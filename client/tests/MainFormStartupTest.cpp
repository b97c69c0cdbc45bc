// The program block: its command line, the start-up of the units and forms, and the
// snapshots a run without a display leaves.
#include "client/tests/MainFormTestSupport.h"

#include "client/app/Settings.h"
#include "platform/graphics/ImageCodecs.h"

namespace {

// The arguments, then what ParseClientOptions should give; error means only that Error is not
// empty.
struct OptionCase {
    std::vector<std::string> args;
    bool headless;
    std::string snapshots, autoLogin;
    std::vector<std::string> record;
    bool help;
    bool error;
};

TEST(MainFormStartup, CommandLineOptions)
{
    // Words that are not options become RecordArgs in order, and "--" makes the words after it
    // RecordArgs too; an option missing its value, one with an empty value and an unknown option
    // are errors.
    const OptionCase cases[] = {
        {{}, false, "", "", {}, false, false},
        {{"--headless"}, true, "", "", {}, false, false},
        {{"--snapshot-dir", "out"}, false, "out", "", {}, false, false},
        {{"--headless", "--auto-login", "demo", "a.sgf"}, true, "", "demo", {"a.sgf"}, false,
            false},
        {{"/tmp/my", "game.sgf"}, false, "", "", {"/tmp/my", "game.sgf"}, false, false},
        {{"--", "--headless"}, false, "", "", {"--headless"}, false, false},
        {{"--help"}, false, "", "", {}, true, false},
        {{"--snapshot-dir"}, false, "", "", {}, false, true},
        {{"--snapshot-dir", ""}, false, "", "", {}, false, true},
        {{"--auto-login"}, false, "", "", {}, false, true},
        {{"--colour", "red"}, false, "", "", {}, false, true},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        TClientOptions o = ParseClientOptions(c.args);
        EXPECT_EQ(!o.Error.empty(), c.error);
        // On an error the other fields are not checked.
        if (c.error) continue;
        EXPECT_EQ(o.Headless, c.headless);
        EXPECT_EQ(o.SnapshotDir, c.snapshots);
        EXPECT_EQ(o.AutoLogin, c.autoLogin);
        EXPECT_EQ(o.RecordArgs, c.record);
        EXPECT_EQ(o.Help, c.help);
    }
    // The usage text names the snapshot option.
    EXPECT_NE(ClientUsage().find("--snapshot-dir"), std::string::npos);
}

using Startup = MainFormFixture;

TEST_F(Startup, FormsComeUpInOrderWithTheApplicationOwningThem)
{
    TMainForm* m = Create();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Application()->MainForm(), m);
    EXPECT_EQ(MainForm(), m);
    EXPECT_EQ(m->Owner(), Application());
    // Both report Healthy once the forms are up.
    EXPECT_TRUE(LiniInfo().Healthy());
    EXPECT_TRUE(LiniUnit().Healthy());
}

TEST_F(Startup, SnapshotsOfTheShownForms)
{
    TAutomation ui;
    // The three-byte record cannot be read, so start-up shows a modal notice; the empty handler
    // lets it run out.
    ui.WhenModal([](TCustomForm*) {});
    CreateShown({home->WriteFile("g.sgf", "xyz")});
    std::string dir = (home->Root / "shots").string();
    std::string error;
    // WriteFormSnapshots gives the number of pictures written and leaves error empty on success.
    int n = WriteFormSnapshots(dir, &error);
    EXPECT_GE(n, 1);
    EXPECT_TRUE(error.empty()) << error;
    TBitmap main = LoadPngFile(dir + "/MainForm.png");
    // The picture has the size of the client area, not of the whole window.
    EXPECT_EQ(main.Width(), form->ClientWidth());
    EXPECT_EQ(main.Height(), form->ClientHeight());
    // A folder that cannot be made is reported, not thrown.
    home->WriteFile("blocked", "a file where the folder would go");
    std::string blockedError;
    // Nothing is written and the count is 0.
    EXPECT_EQ(WriteFormSnapshots((home->Root / "blocked/shots").string(), &blockedError), 0);
    EXPECT_FALSE(blockedError.empty());
}

// A run without a display that opens a record (no login, no live games) tours the views it
// has: the lobby and the record's own view, each left as a picture of the main window.
TEST_F(Startup, TheViewTourOfARunThatOpensARecord)
{
    TAutomation ui;
    ui.WhenModal([](TCustomForm*) {});
    const std::string record = home->WriteFile("g.sgf", "(;GM[1]SZ[19];B[pd];W[dp];B[qp])");
    CreateShown({record});
    // Wait until the record's view, tab kFileSlot + 1, is shown before the tour starts.
    ASSERT_TRUE(ui.RunUntil([&] { return form->ShownTab() == kFileSlot + 1; }, 5000));
    const std::string dir = (home->Root / "shots").string();
    StartViewTour(form, dir, {.StepMs = 10, .WaitMs = 20000, .OnPicture = {}});
    const std::vector<std::string> views = {"view-lobby.png", "view-record.png"};
    // True only once every expected picture exists.
    const auto all = [&] {
        for (const std::string& view : views)
            if (!std::filesystem::exists(dir + "/" + view)) return false;
        return true;
    };
    ASSERT_TRUE(ui.RunUntil(all, 5000));
    for (const std::string& view : views) {
        const TBitmap shot = LoadPngFile(dir + "/" + view);
        EXPECT_EQ(shot.Width(), form->ClientWidth()) << view;
        EXPECT_EQ(shot.Height(), form->ClientHeight()) << view;
    }
    // The tour did not log in.
    EXPECT_FALSE(LiveGVar().LoggedIn);
}

}  // namespace
