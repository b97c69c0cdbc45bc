// End to end against the broadcast simulator on loopback: the client (the real main
// window, in process, on the headless backend) logs in through its login dialog; a second
// client is a raw session in the same process (the session variables are the program's
// own, so only one main window can live in a process). A line typed into the lobby chat
// reaches the simulator as 23050 and comes back to both; a click on the other speaker's
// name opens the user menu; a notice to all lands on the ticker line. Snapshots of the
// lobby are written into the build folder for review.
#include "client/app/SessionVariables.h"
#include "client/app/Settings.h"
#include "client/app/ShowNotify.h"
#include "client/chat/ChatForm.h"
#include "client/chat/ChatLine.h"
#include "client/chat/DisplayMemo.h"
#include "client/chat/ChatMenu.h"
#include "client/forms/Dialogs.h"
#include "client/forms/MainForm.h"
#include "client/forms/MainFormStartup.h"
#include "client/info/InfoControls.h"
#include "client/info/InfoForm.h"
#include "controls/VfxScrollText.h"
#include "client/session/ClientSocketAdapter.h"
#include "client/session/FixedFields.h"
#include "client/session/Session.h"
#include "client/tests/EndToEndTestSupport.h"
#include "client/tests/MainFormTestSupport.h"
#include "platform/backend/Automation.h"
#include "platform/backend/Headless.h"
#include "platform/core/TextCodec.h"
#include "platform/net/ClientSocket.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The second client: a raw session that logs in and keeps what it receives.
struct RawClient {
    TClientSocket Socket;
    TClientSocketAdapter Adapter{Socket};
    TSession Session{&Adapter};
    bool LoggedIn = false;
    bool Disconnected = false;
    TUserTag OwnTag;
    std::vector<std::pair<int, TChatPacket>> Chats;
    std::string NameB = "park    lg";

    RawClient()
    {
        BindSessionEvents(Socket, Session);
        Socket.OnConnect = [this](TClientSocket*, TCustomWinSocket*) {
            Session.ResetSession();
            Session.SetConnected(true);
            TFixed10 a, b;
            StrToField10("lgparkpark", a);
            StrToField10(NameB, b);
            Session.SendLoginPacket(MakeLoginPacket(a, b, 37, 0));
        };
        Socket.OnDisconnect = [this](TClientSocket*, TCustomWinSocket*) { Disconnected = true; };
        Socket.OnError = [this](TClientSocket*, TCustomWinSocket*, TErrorEvent, int& code) {
            code = 0;
            Disconnected = true;
        };
        Session.OnLoginAccepted = [this](const TLoginAcceptedPacket& p) {
            TFixed10 a, b;
            StrToField10("lgparkpark", a);
            StrToField10(NameB, b);
            OwnTag = MakeOwnTag(p.UserNo, 37, a, b, p.OrderFlag);
        };
        Session.OnUserListEnd = [this] { LoggedIn = true; };
        Session.OnChatReceived = [this](int type, const TChatPacket& p) {
            Chats.emplace_back(type, p);
        };
    }
    // What this client's memo would show for a received line (the formats are the
    // client's own, tested on their own).
    std::vector<std::string> ShownLines() const
    {
        std::vector<std::string> out;
        for (const auto& [type, p] : Chats) {
            if (type != 3) continue;
            int lineType = NameEquals(p.Speaker.Name1, NameB) ? clOwnLobby : clLobby;
            out.push_back(Utf16ToUtf8(ChatDisplayText(Utf8ToUtf16(FormatChatLine(
                lineType, p.Speaker, Cp949ToUtf8(p.TextView()), NoTargetTag(), NameB)))));
        }
        return out;
    }
};

bool Contains(const std::vector<std::string>& lines, const std::string& part)
{
    return std::any_of(lines.begin(), lines.end(),
        [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

struct LobbyIntegration : ::testing::Test {
    std::unique_ptr<TTempHome> home;
    void SetUp() override
    {
        home = std::make_unique<TTempHome>();
        ResetApplicationForTests();
        UseHeadlessBackend().Reset();
        // Real peers answer in real time.
        EventLoop::Main().SetClock(nullptr);
        InitializeClientUnits();
        LiveGVar().Clear();
        SetShowNotifyHandler({});
    }
    void TearDown() override
    {
        FreeDialogForms();
        ResetApplicationForTests();
        LiveGVar().Clear();
        unsetenv("KESTRUN_WEB_HOST");
        home.reset();
    }
};

}  // namespace

TEST_F(LobbyIntegration, ALobbyLineTravelsTheRoadAndANameClickOpensTheUserMenu)
{
    e2e::TSimulator sim;
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started";
    setenv("KESTRUN_WEB_HOST", ("http://127.0.0.1:" + std::to_string(sim.WebPort)).c_str(), 1);

    // ---- client A: the program's own start-up and login dialog ----
    TMainForm* main = CreateClientForms({});
    TAutomation ui;
    ui.WhenModal([&](TCustomForm* dialog) {
        auto* name = dynamic_cast<TEdit*>(ui.Find(dialog, "edName"));
        ASSERT_NE(name, nullptr);
        name->SetText("김바둑");
        ui.Click(ui.Find(dialog, "OkButton"));
    });
    Application()->ShowMainForm();
    ASSERT_TRUE(ui.RunUntil([] { return LiveGVar().LoggedIn; }, 15000))
        << "client A did not log in";
    TChatForm* lobby = main->Chat.LobbyChat();
    TInfoForm* info = main->Chat.Info();
    ASSERT_NE(lobby, nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(lobby->Showing()) << "the lobby chat is docked in the shown lobby panel";
    EXPECT_EQ(lobby->Parent(), info->ChatP);

    // ---- client B: a raw session ----
    RawClient b;
    b.Socket.SetAddress("127.0.0.1");
    b.Socket.SetPort(sim.SessionPort);
    b.Socket.Open();
    ASSERT_TRUE(ui.RunUntil([&] { return b.LoggedIn || b.Disconnected; }, 10000) && b.LoggedIn);

    // ---- A types a line and presses Enter ----
    const std::string text = "안녕하세요 hello";
    ui.Click(lobby->Edit);
    ui.TypeText(text + "\r");
    EXPECT_EQ(lobby->Edit->Text(), "");
    std::string sent = sim.Command(R"({"cmd": "expect", "code": 23050, "timeout": 10})");
    ASSERT_NE(sent.find("\"ok\": true"), std::string::npos) << sent;
    EXPECT_EQ(e2e::JsonInt(sent, "size"), int(30 + Utf8ToCp949(text).size())) << sent;  // 46
    EXPECT_EQ(e2e::JsonInt(sent, "target"), 100) << sent;
    EXPECT_EQ(e2e::JsonText(sent, "text"), text) << "decoded by the simulator from CP949: " << sent;
    EXPECT_EQ(e2e::JsonInt(sent, "user_no"), LiveGVar().OwnTag.UserNo) << sent;
    EXPECT_EQ(e2e::JsonText(sent, "name1"), FixedToStr(LiveGVar().OwnTag.Name1)) << sent;
    EXPECT_EQ(e2e::JsonInt(sent, "kind"), 2) << sent;

    // Both show it with the speaker's name and rank.
    const std::string label = SpeakerLabel(LiveGVar().OwnTag);
    ASSERT_TRUE(ui.RunUntil([&] { return Contains(lobby->Memo->AutomationItems(), text); }, 10000));
    EXPECT_TRUE(Contains(lobby->Memo->AutomationItems(), label + " : " + text));
    ASSERT_TRUE(ui.RunUntil([&] { return Contains(b.ShownLines(), text); }, 10000));
    EXPECT_TRUE(Contains(b.ShownLines(), label + " : " + text));

    // ---- B speaks; A shows the name as a span and a click on it opens the user menu ----
    b.Session.SendChatPacket(
        MakeChatPacket(PacketCode::LobbyChat, kLobbyChatTarget, b.OwnTag, "반갑습니다"));
    const std::string bLabel = SpeakerLabel(b.OwnTag);
    ASSERT_TRUE(
        ui.RunUntil([&] { return Contains(lobby->Memo->AutomationItems(), "반갑습니다"); }, 10000));
    const std::string raw = MemoParagraphUtf8(lobby->Memo, MemoParagraphCount(lobby->Memo) - 1);
    EXPECT_EQ(raw, "\x03\x03\x03" + bLabel + "\x04\x04\x04\x03\x04\x04\x04\x04\x04 : 반갑습니다");
    ui.Settle();
    ui.SnapshotPng(main, std::string(KESTRUN_BINARY_DIR) + "/lobby-chat.png");

    // Click down the name column until a span answers: that is the line of B's name.
    TChatPopupMenu* menu = lobby->UserMenu;
    for (int y = 3; y < lobby->Memo->ClientHeight() && !menu->IsPopped(); y += 3)
        ui.ClickAt(lobby->Memo, TPoint{8, y});
    ASSERT_TRUE(menu->IsPopped()) << "no click on a name opened the user menu";
    EXPECT_EQ(lobby->ClickedUser().UserNo, b.OwnTag.UserNo);
    EXPECT_EQ(menu->VisibleCaptions(), (std::vector<std::string>{"글꼴 확대", "글꼴 축소"}))
        << "the ban item is offered to a caster only";
    ui.Settle();
    ui.SnapshotPng(menu->PopupForm(), std::string(KESTRUN_BINARY_DIR) + "/lobby-user-menu.png");
    // Choosing an item closes the menu.
    ui.Click(ui.Find(menu->PopupForm(), "LFItem"));
    EXPECT_FALSE(menu->IsPopped());
    EXPECT_EQ(lobby->FontSize(), LiniInfo().Login.FntSize);

    // ---- a notice to all: A ticks the notice box (staff) and sends ----
    main->cbNote->SetChecked(true);
    ui.Click(lobby->Edit);
    ui.TypeText("공지 notice\r");
    std::string notice = sim.Command(R"({"cmd": "expect", "code": 23060, "timeout": 10})");
    ASSERT_NE(notice.find("\"ok\": true"), std::string::npos) << notice;
    EXPECT_FALSE(main->cbNote->Checked()) << "sending unticks the box";
    ASSERT_TRUE(
        ui.RunUntil([&] { return info->TickerLine() == "【전체알림】 공지 notice"; }, 10000))
        << info->TickerLine();
    ASSERT_TRUE(ui.RunUntil(
        [&] {
            return std::any_of(
                b.Chats.begin(), b.Chats.end(), [](const auto& c) { return c.first == 4; });
        },
        10000));
    // The line comes in from the right edge; move it into view for the picture.
    for (int i = 0; i < 120; ++i) info->ScrlText->Step();
    ui.Settle();
    ui.SnapshotPng(main, std::string(KESTRUN_BINARY_DIR) + "/lobby-notice.png");
    EXPECT_TRUE(ui.Problems().empty());
}
