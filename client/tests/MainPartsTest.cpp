// The main window's game and chat parts on their own, each against a recording host:
// what they ask of the window around them when a game closes, a game's information
// arrives, a line is sent or a chat ban is noticed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/app/SessionVariables.h"
#include "client/chat/ChatLine.h"
#include "client/forms/MainChat.h"
#include "client/forms/MainSlots.h"
#include "client/tests/SessionTestSupport.h"

namespace {

// Stands in for the window around both parts. Each action asked of it is appended to Calls as a
// short string, so a test can compare the exact order. Queries answer fixed values: no slot is
// open and no owner, bitmap or form exists. Ticked plays the notice box; NoticeBoxTicked reads it
// and UntickNoticeBox clears it.
struct TRecordingHost : ISlotsHost, IChatHost {
    FakeSessionSocket Socket;
    // PartsSession hands this session to the parts, so whatever they send ends up as bytes in
    // Socket.Sent.
    TSession Session{&Socket};
    int Tab = 0;
    bool Ticked = false;
    std::vector<std::string> Calls;

    TComponent* PartsOwner() override { return nullptr; }
    TSession& PartsSession() override { return Session; }
    int ShownTab() const override { return Tab; }
    bool UserListActive() const override { return false; }
    void ShowTabButton(int tab, bool show) override
    {
        Calls.push_back("tab " + std::to_string(tab) + (show ? " shown" : " hidden"));
    }
    void ReturnToLobby() override { Calls.push_back("lobby"); }
    void ShowCastButton() override { Calls.push_back("cast"); }
    TBitmap* WatermarkI() override { return nullptr; }
    TBitmap* WatermarkM() override { return nullptr; }
    void LobbyGameInfo(int slot) override { Calls.push_back("info " + std::to_string(slot)); }
    void LobbyGameClosed(int slot) override { Calls.push_back("closed " + std::to_string(slot)); }

    void ClickTab(int tab) override { Calls.push_back("click " + std::to_string(tab)); }
    TWinControl* ViewSite() override { return nullptr; }
    bool CastButtonShown() const override { return false; }
    void FocusRoomChatLine() override { Calls.push_back("focus room chat"); }
    bool NoticeBoxTicked() const override { return Ticked; }
    void UntickNoticeBox() override
    {
        Ticked = false;
        Calls.push_back("untick");
    }
    bool IsSlotOpen(int) const override { return false; }
    TCustomForm* GameFormOfSlot(int) override { return nullptr; }
    void LobbyNotice(const std::string& utf8) override { Calls.push_back("notice " + utf8); }
};

struct MainParts : ::testing::Test {
    TRecordingHost host;
    void SetUp() override
    {
        LiveGVar().Clear();
        host.Session.SetConnected(true);
    }
    void TearDown() override
    {
        LiveGVar().Clear();
        // LiveGVar and GameInfoTable are shared by every test in the process. Both are reset here
        // so that one test's game information is not seen by the next.
        for (TGameInfoRecord& r : GameInfoTable()) r = TGameInfoRecord{};
    }
};

TEST_F(MainParts, GamePartClosesAGameThroughItsHost)
{
    TMainSlots games(host);
    TGameControlPacket close = MakeGameControlPacket(PacketCode::GameClose, 2, 0);
    // Slot 2 is still closed here, so the close must ask nothing of the host.
    games.GameClosed(close);
    EXPECT_TRUE(host.Calls.empty()) << "a slot that is not open changes nothing";

    games.Slots[2].Open = true;
    games.GameClosed(close);
    EXPECT_FALSE(games.IsSlotOpen(2));
    // Once slot 2 is open, closing it hides tab 3, returns to the lobby and then reports the
    // closed slot, in that order.
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"tab 3 hidden", "lobby", "closed 2"}));

    host.Calls.clear();
    games.Slots[kFileSlot].Open = true;
    games.GameClosed(MakeGameControlPacket(PacketCode::GameClose, kFileSlot, 0));
    // The file slot takes the same path to the lobby but makes no closed call.
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"tab 5 hidden", "lobby"}))
        << "the file slot has no place in the lobby panel";
}

TEST_F(MainParts, GamePartHandsLiveGameInformationToTheLobby)
{
    TMainSlots games(host);
    TGameInfoPacket info = MakeGameInfoPacket(1, {});
    info.Kind = LiveGVar().Kind;
    games.GameInfoReceived(info);
    // Only information whose Kind equals the live Kind is handed to the lobby. A packet one above
    // it adds no call; the uint8_t cast keeps the sum in one byte.
    info.Kind = uint8_t(LiveGVar().Kind + 1);
    games.GameInfoReceived(info);
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"info 1"})) << "another kind is dropped";
}

TEST_F(MainParts, ChatPartSendsThroughTheHostsSessionAndNoticeBox)
{
    TMainChat chat(host);
    LiveGVar().LoggedIn = true;
    const TUserTag own = LiveGVar().OwnTag;

    chat.SendChatText(TMainChat::kLobbyTarget, "hello");
    host.Ticked = true;
    // With the box clear the first line goes out as lobby chat. With the box ticked the second
    // goes out as notice chat and the box is unticked. Both carry the own tag, in send order.
    chat.SendChatText(TMainChat::kLobbyTarget, "to all");
    EXPECT_FALSE(host.Ticked);
    EXPECT_EQ(host.Socket.Sent,
        Concat({Wire(MakeChatPacket(PacketCode::LobbyChat, TMainChat::kLobbyTarget, own, "hello")),
            Wire(MakeChatPacket(PacketCode::NoticeChat, TMainChat::kLobbyTarget, own, "to all"))}));

    host.Calls.clear();
    // A ban notice carrying 90, with 6 in its header, becomes one lobby notice whose text is
    // ChatBanNotice(90).
    chat.ChatBanReceived(TChatBanNoticePacket{{PacketCode::ChatBanNotice, 6}, 90});
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"notice " + ChatBanNotice(90)}));
}

}  // namespace
