// Properties from the tree's and the list's context menus, answered by a stand-in file
// manager on a private session bus (or by no one), as a user reaches them: a right click,
// then the menu item.
#include "SetupTestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include "setup/QfDirTree21.h"
#include "setup/QfDirTree21PopUp.h"
#include "setup/QfFilelistView28.h"
#include "setup/QfFilelistView28PopUp.h"

namespace {

// Forks and, in the child, runs args[0] found on PATH with args as its argv. A non-negative
// stdoutFd or stderrFd replaces descriptor 1 or 2 first, and a failed exec ends the child with
// 127. The parent gets the pid, or -1 when fork fails, and never waits here. args must not be
// empty.
pid_t Spawn(const std::vector<std::string>& args, int stdoutFd = -1, int stderrFd = -1)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (stdoutFd >= 0) ::dup2(stdoutFd, 1);
        if (stderrFd >= 0) ::dup2(stderrFd, 2);
        // These pointers point into the strings of args, which stay alive in the child until exec
        // replaces it.
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Zero or negative pids are skipped: never started, already stopped, or a failed fork. Resetting
// pid to 0 makes a second call do nothing, as when TearDown follows a case's own Stop.
void Stop(pid_t& pid)
{
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    pid = 0;
}

// Each test gets its own dbus-daemon, exported in DBUS_SESSION_BUS_ADDRESS. It may also get a file
// manager program that writes each call it takes to `record`. A form holds a directory tree and a
// file list, both opened on `dir`.
struct PropertiesTest : SetupTest {
    // Zero means not running, which is what Stop expects.
    pid_t bus = 0, fileManager = 0;
    std::string address;
    fs::path record;
    TAutomation* ui = nullptr;
    TForm* form = nullptr;
    TQfDirTree21* tree = nullptr;
    TQfFilelistView28* list = nullptr;
    fs::path dir;

    void SetUp() override
    {
        SetupTest::SetUp();
        record = root / "calls.txt";
        // A bus of our own that starts no services.
        WriteFile(root / "bus.conf",
            "<busconfig><type>session</type><listen>unix:dir=" + root.string() +
                "</listen><policy context=\"default\"><allow send_destination=\"*\" "
                "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                "</policy></busconfig>");
        // The daemon prints its address on this pipe. The parent closes its own write end, so the
        // read below sees end of file if the daemon dies.
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        // Its complaints (such as the descriptor limit it may not raise) go to a log.
        const int log = ::open((root / "bus.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        bus = Spawn({"dbus-daemon", "--nofork", "--config-file=" + (root / "bus.conf").string(),
                        "--print-address"},
            out[1], log);
        ::close(out[1]);
        ::close(log);
        // Reads the address byte by byte up to the first newline. It gives up once nothing arrives
        // for 5000 ms or the pipe ends, keeping whatever came.
        pollfd p{out[0], POLLIN, 0};
        char c;
        while (::poll(&p, 1, 5000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') address += c;
        ::close(out[0]);
        ASSERT_FALSE(address.empty()) << "dbus-daemon gave no address";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    // The file manager is stopped before the bus it is attached to.
    void TearDown() override
    {
        Stop(fileManager);
        Stop(bus);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        SetupTest::TearDown();
    }
    // mode is handed to the program unchanged. The program creates `ready` once it is up, and that
    // file is polled every 10 ms for up to 500 tries, about five seconds.
    void StartFileManager(const char* mode)
    {
        const fs::path ready = root / "fm.ready";
        fileManager = Spawn({KESTRUN_FM_STANDIN, record.string(), mode, ready.string()});
        for (int i = 0; i < 500 && !fs::exists(ready); ++i) ::usleep(10000);
        ASSERT_TRUE(fs::exists(ready)) << "the stand-in did not come up";
    }
    // Fills `dir` with a file whose name holds a space and with a subfolder. Places the tree at
    // 200 px on the left and the list in the rest, then opens both on `dir`. Settling makes the
    // clicks below land on laid-out items. Each call makes a new form, which the table loop
    // deletes.
    void Build(TAutomation& automation)
    {
        ui = &automation;
        dir = home / "기보 모음";
        WriteFile(dir / "a b.sgf", "(;)");
        fs::create_directories(dir / "sub");
        form = TestForm(640, 400);
        tree = Place<TQfDirTree21>(form, "Tree", alLeft);
        tree->SetWidth(200);
        list = Place<TQfFilelistView28>(form, "List", alClient);
        form->Show();
        tree->ReLoad();
        tree->OpenPath(dir.string());
        list->SetDirectory(dir.string());
        ui->Settle();
    }
    // A right click on the tree's selected folder, then Properties.
    void TreeProperties()
    {
        // The handler is registered before the click because the context menu runs modally during
        // the right click.
        ui->WhenModal([this](TCustomForm* menu) {
            ClickMenuItem(*ui, menu, tree->OwnPopup()->Items(), "ItemProperty");
        });
        // A right click at the centre of the selected node, which OpenPath in Build leaves on
        // `dir`.
        ui->ClickAt(tree, NodeCentre(tree, tree->Selected()), mbRight);
    }
    // A right click on a list item, then Properties.
    void ListProperties(const std::string& caption)
    {
        // When captions repeat, the last matching item wins. A failed ASSERT returns from this
        // helper only, and the caller goes on.
        TListItem* item = nullptr;
        for (int i = 0; i < list->Items().Count(); ++i)
            if (list->Items().Item(i)->Caption() == caption) item = list->Items().Item(i);
        ASSERT_NE(item, nullptr) << caption;
        // Selection and focus are set directly, so the menu acts on this item alone.
        list->ClearSelection();
        item->SetSelected(true);
        list->SetItemFocused(item);
        ui->WhenModal([this](TCustomForm* menu) {
            ClickMenuItem(*ui, menu, list->OwnPopup()->Items(), "ItemProperty");
        });
        const TRect r = list->ItemRect(item);
        // The point is 20 px in from the item's left edge and halfway down its rectangle.
        ui->ClickAt(list, TPoint{r.Left + 20, (r.Top + r.Bottom) / 2}, mbRight);
    }
    // Runs the UI loop until the record has content or 5000 ms pass, then 100 ms more so the reply
    // is handled too. Returns "" when no record exists. Each recorded call is a URI followed by a
    // tab and a newline.
    std::string Calls()
    {
        ui->RunUntil([this] { return fs::exists(record) && !ReadFile(record).empty(); }, 5000);
        ui->RunFor(100);  // the reply, too
        return fs::exists(record) ? ReadFile(record) : "";
    }
};

// The last component of the folder's URI as the record shows it, placed after home in the expected
// calls.
const std::string kUriOfDir = "%EA%B8%B0%EB%B3%B4%20%EB%AA%A8%EC%9D%8C";

TEST_F(PropertiesTest, TheFileManagerIsAskedForTheFolderOrTheItem)
{
    StartFileManager("ok");
    TAutomation automation;
    Build(automation);
    TreeProperties();
    // The tree asks about the folder itself, and the list about a file inside it. The record is
    // removed in between, so Calls waits for the second call.
    EXPECT_EQ(Calls(), "file://" + home.string() + "/" + kUriOfDir + "\t\n");
    fs::remove(record);
    ListProperties("a b.sgf");
    EXPECT_EQ(Calls(), "file://" + home.string() + "/" + kUriOfDir + "/a%20b.sgf\t\n");
    EXPECT_TRUE(ui->MessageBoxLog().empty());
    EXPECT_TRUE(ui->Problems().empty());
}

// A file manager that owns its name on the bus but never replies: once the request stops
// waiting for it, the user is told as when none answers. The wait runs on the loop's
// clock, so virtual time ends it once the call has reached the file manager.
TEST_F(PropertiesTest, AFileManagerThatNeverRepliesIsTakenForNone)
{
    StartFileManager("silent");
    TAutomation automation;
    Build(automation);
    // A fake clock that moves only on Advance drives the main loop's timers. The restore object
    // puts the real clock back even when an ASSERT returns early.
    auto clock = std::make_shared<FakeClock>();
    clock->SetAutoAdvance(false);
    EventLoop::Main().SetClock(clock);
    struct RealClockAgain {
        ~RealClockAgain() { EventLoop::Main().SetClock(nullptr); }
    } restore;
    // Real time passes for the bus, virtual time does not.
    auto runUntil = [](const std::function<bool()>& done, int passes = 500) {
        // Turns the loop up to `passes` times, stopping once done holds. Bus traffic goes through
        // while the fake clock stands still.
        for (int i = 0; i < passes && !done(); ++i) EventLoop::Main().RunOnce(10);
    };
    ui->AnswerMessageBoxes({IDOK});
    ListProperties("a b.sgf");
    runUntil([this] { return fs::exists(record) && !ReadFile(record).empty(); });
    ASSERT_NE(ReadFile(record), "") << "the call reached the file manager";
    // After 20000 the request is still waiting, and 10000 more (30000 in all) ends it. So its
    // limit lies between the two.
    clock->Advance(20000);
    runUntil([] { return false; }, 20);
    EXPECT_TRUE(ui->MessageBoxLog().empty()) << "still waiting";
    clock->Advance(10000);
    runUntil([this] { return !ui->MessageBoxLog().empty(); });
    ASSERT_EQ(ui->MessageBoxLog().size(), 1u);
    EXPECT_EQ(ui->MessageBoxLog()[0],
        "There is no application associated with the given filename extension.");
    EXPECT_TRUE(ui->Problems().empty());
}

TEST_F(PropertiesTest, FailuresSayWhatTheComponentsSay)
{
    // arrange runs after Build and act drives the menu. A null message means no box may appear and
    // the call must reach the file manager.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<void()> act;
        const char* message;  // nullptr: none
    };
    const std::string noApp =
        "There is no application associated with the given filename extension.";
    // A loopback port held but not listened on: a connection to it is refused.
    const int held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding port 0 lets the kernel pick a free loopback port, read back by getsockname. Since
    // held never listens, a connection to it is refused.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::getsockname(held, reinterpret_cast<sockaddr*>(&at), &length), 0);
    const int refusingPort = ntohs(at.sin_port);
    // Created in its case's arrange and closed in that case's act.
    int listener = -1;
    const Case cases[] = {
        {"the file manager refuses", [&] { StartFileManager("fail"); }, [&] { TreeProperties(); },
            nullptr},
        {"no file manager on the bus", [] {}, [&] { ListProperties("a b.sgf"); }, noApp.c_str()},
        {"no session bus",
            [&] {
                ::setenv("DBUS_SESSION_BUS_ADDRESS",
                    ("unix:path=" + (root / "none").string()).c_str(), 1);
            },
            [&] { TreeProperties(); }, noApp.c_str()},
        {"a bus address that refuses",
            [&] {
                ::setenv("DBUS_SESSION_BUS_ADDRESS",
                    ("tcp:host=127.0.0.1,port=" + std::to_string(refusingPort)).c_str(), 1);
            },
            [&] { ListProperties("a b.sgf"); }, noApp.c_str()},
        {"a bus that hangs up before it answers",
            [&] {
                listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_un un{};
                un.sun_family = AF_UNIX;
                const std::string path = (root / "silent").string();
                // Copying at most one byte short of the buffer leaves the terminating NUL of the
                // zeroed struct in place. A longer path would be cut.
                path.copy(un.sun_path, sizeof un.sun_path - 1);
                ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&un), sizeof un), 0);
                // Nothing ever accepts, so a client connects and then hears nothing.
                ASSERT_EQ(::listen(listener, 4), 0);
                ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);
            },
            [&] {
                TreeProperties();  // connected, waiting for the greeting that never comes
                ::close(listener);
            },
            noApp.c_str()},
        // The bus's own answers for a file manager that took the call and never replied:
        // the loop's timer, which would say the same, is far off.
        {"the file manager leaves without replying", [&] { StartFileManager("vanish"); },
            [&] { TreeProperties(); }, noApp.c_str()},
        {"the call times out behind the bus",
            [&] { StartFileManager("error=org.freedesktop.DBus.Error.Timeout"); },
            [&] { ListProperties("a b.sgf"); }, noApp.c_str()},
        {"the item is gone", [&] { StartFileManager("ok"); },
            [&] {
                // Build has already listed the file, so the item is still shown after its path is
                // gone.
                fs::remove(dir / "a b.sgf");
                ListProperties("a b.sgf");
            },
            "The specified file was not found."},
        {"its folder is gone", [&] { StartFileManager("ok"); },
            [&] {
                // Two requests: one for a removed subfolder, then, after the whole folder is
                // removed, one for the file. Two answers are queued, and only the last box is
                // compared with the message.
                fs::remove_all(dir / "sub");
                ListProperties("sub");
                fs::remove(record);
                fs::remove_all(dir);
                ListProperties("a b.sgf");
            },
            "The specified path was not found."},
    };
    // Each case starts from the fixture's bus with a fresh automation and form. It ends with the
    // file manager stopped, the ready file and record removed, the form deleted and the
    // application reset.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        TAutomation automation;
        Build(automation);
        c.arrange();
        ui->AnswerMessageBoxes({IDOK, IDOK});
        c.act();
        // An expected box gets 5000 ms. When none is expected, 300 ms is only a check that none
        // comes.
        ui->RunUntil([this] { return !ui->MessageBoxLog().empty(); }, c.message ? 5000 : 300);
        if (c.message) {
            ASSERT_FALSE(ui->MessageBoxLog().empty());
            EXPECT_EQ(ui->MessageBoxLog().back(), c.message);
        } else {
            EXPECT_TRUE(ui->MessageBoxLog().empty());
            EXPECT_NE(Calls(), "") << "the call reached the file manager";
        }
        Stop(fileManager);
        // Without this, the next StartFileManager would find the old ready file and not wait for
        // its own program.
        fs::remove(root / "fm.ready");
        fs::remove(record);
        delete form;
        form = nullptr;
        ResetApplicationForTests();
    }
    ::close(held);
}

}  // namespace
