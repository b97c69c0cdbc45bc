// The client's session over the platform's client socket, against the broadcast
// simulator on loopback: login and user list, chat echo, a game opened by the simulator
// and by the client as caster, moves, time record, schedule, the move to the next server,
// and the demo's games and viewers' lobby chat. The simulator's codec is its own, so both
// sides check each other.
#include "client/session/ClientSocketAdapter.h"
#include "client/session/FixedFields.h"
#include "client/session/Session.h"
#include "client/tests/EndToEndTestSupport.h"
#include "platform/core/TextCodec.h"
#include "platform/net/ClientSocket.h"
#include "platform/loop/EventLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Simulator = e2e::TSimulator;

// The member order matters: the adapter wraps the socket and the session writes through the
// adapter, so each must be built before the next.
struct Client {
    TClientSocket Socket;
    TClientSocketAdapter Adapter{Socket};
    TSession Session{&Adapter};
    bool Disconnected = false;
    TUserTag OwnTag;
    std::vector<uint16_t> Codes;

    // Every connection starts from a reset session, is marked connected, then logs in at once, so
    // each test only opens the socket and waits.
    Client()
    {
        BindSessionEvents(Socket, Session);
        Socket.OnConnect = [this](TClientSocket*, TCustomWinSocket*) {
            Session.ResetSession();
            Session.SetConnected(true);
            TFixed10 nameA, nameB;
            StrToField10("lgsimtests", nameA);
            StrToField10("tester  lg", nameB);
            Session.SendLoginPacket(MakeLoginPacket(nameA, nameB, 37, 0));
        };
        Socket.OnDisconnect = [this](TClientSocket*, TCustomWinSocket*) {
            Session.SetConnected(false);
            Disconnected = true;
        };
        // A socket error clears the code and is treated like a disconnect, so Wait stops instead
        // of running until its timeout.
        Socket.OnError = [this](TClientSocket*, TCustomWinSocket*, TErrorEvent, int& code) {
            code = 0;
            Disconnected = true;
        };
        // The tag is built from the same two names sent at login plus the user number and flag the
        // server returns, so later packets can be compared against the client's own tag.
        Session.OnLoginAccepted = [this](const TLoginAcceptedPacket& p) {
            Codes.push_back(p.Header.Code);
            TFixed10 nameA, nameB;
            StrToField10("lgsimtests", nameA);
            StrToField10("tester  lg", nameB);
            OwnTag = MakeOwnTag(p.UserNo, 37, nameA, nameB, p.OrderFlag);
        };
        Session.OnUserListBegin = [this] { Codes.push_back(PacketCode::UserListBegin); };
        Session.OnUserListEnd = [this] { Codes.push_back(PacketCode::UserListEnd); };
        Session.OnNextServer = [this] { Codes.push_back(PacketCode::NextServer); };
    }

    // Runs the event loop until the condition holds, a disconnect happens or the timeout passes,
    // and succeeds only if the condition held without a disconnect.
    bool Wait(const std::function<bool()>& done)
    {
        return EventLoop::Main().RunUntil([&] { return done() || Disconnected; }, 10000) &&
            !Disconnected;
    }
};

bool Has(const std::vector<uint16_t>& codes, uint16_t code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

TEST(SessionSimulatorTest, ScriptedSessionOverLoopback)
{
    // Resetting the shared event loop at the start and again at the end keeps state from leaking
    // between tests.
    EventLoop::Main().ResetForTests();
    Simulator sim;
    ASSERT_TRUE(sim.Start()) << "the simulator could not be started";

    Client c;
    TUserListPacket users;
    c.Session.OnUserListItems = [&](const TUserListPacket& p) { users = p; };
    c.Socket.SetAddress("127.0.0.1");
    c.Socket.SetPort(sim.SessionPort);
    c.Socket.Open();
    ASSERT_TRUE(c.Wait([&] { return Has(c.Codes, PacketCode::UserListEnd); }));
    // The acceptance must come first, then the user-list begin and end, in that order.
    EXPECT_EQ(c.Codes, (std::vector<uint16_t>{21030, 25010, 25020}));
    EXPECT_EQ(c.OwnTag.UserNo, 1);
    ASSERT_EQ(users.Count, 1);
    EXPECT_EQ(users.Items[0].Tag, c.OwnTag);

    // Chat: relayed to everyone, the speaker included.
    std::string echoed;
    int display = 0;
    c.Session.OnChatReceived = [&](int type, const TChatPacket& p) {
        display = type;
        echoed = std::string(p.TextView());
        EXPECT_EQ(p.Speaker, c.OwnTag);
    };
    // The speaker gets its own chat back, so one client is enough to test the relay.
    ASSERT_TRUE(c.Session.SendChatPacket(
        MakeChatPacket(PacketCode::LobbyChat, kLobbyChatTarget, c.OwnTag, "안녕 world")));
    ASSERT_TRUE(c.Wait([&] { return !echoed.empty(); }));
    // The echo is compared as raw bytes, not as the UTF-8 literal that was sent.
    EXPECT_EQ(echoed, "\xBE\xC8\xB3\xE7 world");
    EXPECT_EQ(display, 3);
    // The simulator decodes with its own codec, so finding the original text in its report checks
    // the client's encoding from the other side.
    std::string seen = sim.Command(R"({"cmd": "expect", "code": 23050, "timeout": 5})");
    EXPECT_NE(seen.find("안녕 world"), std::string::npos) << seen;

    // A game opened by the server on slot 2, with a move and its information.
    TGameOpenPacket opened;
    TMovePacket moved;
    TGameInfoPacket info;
    int opens = 0;
    c.Session.OnGameOpened = [&](const TGameOpenPacket& p) {
        opened = p;
        ++opens;
    };
    c.Session.OnMoveReceived = [&](const TMovePacket& p) { moved = p; };
    c.Session.OnGameInfoReceived = [&](const TGameInfoPacket& p) { info = p; };
    // The simulator answers each command with a report, and "true" in it means the message was
    // sent.
    EXPECT_NE(sim.Command(R"({"cmd": "send", "msg": {"code": 55010, "slot": 2, "komi": 6,)"
                          R"( "main_time": 3600, "black_time": 3600, "white_time": 3500,)"
                          R"( "byo_seconds": 60, "byo_count": 3, "clock_running": 1,)"
                          R"( "caster": {"user_no": 99, "kind": 2, "name1": "zavizozo",)"
                          R"( "name2": "castname"}}})")
                  .find("true"),
        std::string::npos);
    sim.Command(R"({"cmd": "send", "msg": {"code": 54005, "slot": 2, "kind": 2,)"
                R"( "black": "흑돌", "white": "백돌", "title": "제1국", "memo": "메모"}})");
    sim.Command(R"({"cmd": "send", "msg": {"code": 55015, "slot": 2, "move": 1, "x": 16,)"
                R"( "y": 4, "clock": 200000}})");
    // Only the move is awaited. With the open, information and move written in that order on one
    // connection, the first two have already been handled by then.
    ASSERT_TRUE(c.Wait([&] { return moved.MoveNumber == 1; }));
    EXPECT_EQ(opened.Slot, 2);
    EXPECT_EQ(opened.MainTime, 3600);
    EXPECT_EQ(opened.WhiteTime, 3500);
    EXPECT_EQ(FixedToStr(opened.Caster.Name1), "zavizozo");
    EXPECT_EQ(FixedToStr(info.BlackName), "흑돌");
    EXPECT_EQ(FixedToStr(info.Title), "제1국");
    // The memo is checked as raw bytes from MemoView, while the fixed-width names are read through
    // FixedToStr.
    EXPECT_EQ(std::string(info.MemoView()), "\xB8\xDE\xB8\xF0");
    EXPECT_EQ(moved.X, 16);
    EXPECT_EQ(moved.Y, 4);
    EXPECT_EQ(moved.ClockWord, 200000u);

    // The client as caster of slot 0: its moves, clock and schedule come back to it.
    moved = {};
    ASSERT_TRUE(c.Session.SendGameOpenPacket(MakeGameOpenPacket(c.OwnTag, 0, 6, 600, 30, 3)));
    // The server-opened game was the first open, so a count of 2 means the client's own open came
    // back.
    ASSERT_TRUE(c.Wait([&] { return opens == 2; }));
    EXPECT_EQ(opened.Slot, 0);
    EXPECT_EQ(opened.Caster, c.OwnTag);
    ASSERT_TRUE(c.Session.SendMovePacket(MakeMovePacket(0, 1, 4, 4, 590)));
    ASSERT_TRUE(c.Wait([&] { return moved.MoveNumber == 1 && moved.Slot == 0; }));
    int clockRun = -1;
    c.Session.OnClockRunReceived = [&](const TGameControlPacket& p) { clockRun = p.Value; };
    ASSERT_TRUE(c.Session.SendGameControlPacket(MakeGameControlPacket(PacketCode::ClockRun, 0, 0)));
    ASSERT_TRUE(c.Wait([&] { return clockRun == 0; }));
    TTimeRecordPacket times;
    c.Session.OnTimeRecordReceived = [&](const TTimeRecordPacket& p) { times = p; };
    ASSERT_TRUE(
        c.Session.SendTimeRecordRequestPacket(MakeTimeRecordRequest(uint16_t(c.OwnTag.UserNo), 0)));
    // Both the header size and the record count are checked before reading the reply.
    ASSERT_TRUE(c.Wait([&] { return times.Header.Size >= 24 && times.Count == 1; }));
    bool scheduled = false;
    c.Session.OnScheduleSetReceived = [&](const TSchedulePacket& p) { scheduled = p.Event == 1; };
    ASSERT_TRUE(
        c.Session.SendScheduleSetPacket(MakeSchedulePacket(uint16_t(c.OwnTag.UserNo), 0, 1, 1)));
    ASSERT_TRUE(c.Wait([&] { return scheduled; }));

    // The move to the next server, then a message the client's gate refuses.
    EXPECT_NE(sim.Command(R"({"cmd": "next_server"})").find("true"), std::string::npos);
    ASSERT_TRUE(c.Wait([&] { return Has(c.Codes, PacketCode::NextServer); }));
    // The raw message has a move's code but the wrong size, so the session's gate must refuse it
    // and count one rejection.
    sim.Command(R"({"cmd": "send_raw", "hex": "e7d613000000"})");  // a move of size 19
    ASSERT_TRUE(c.Wait([&] { return c.Session.RejectedCount() == 1; }));
    c.Socket.Close();
    // Close fires the disconnect handler before it returns.
    EXPECT_TRUE(c.Disconnected);
    EventLoop::Main().ResetForTests();
}

TEST(SessionSimulatorTest, DemoGamesDecodeCleanly)
{
    EventLoop::Main().ResetForTests();
    Simulator sim;
    ASSERT_TRUE(sim.Start({"--demo", "--pace", "0.005", "--seed", "7"}))
        << "the simulator could not be started";

    Client c;
    int opened = 0, infos = 0, chunks = 0, moves = 0, lines = 0, diagrams = 0;
    // All handlers are set before Open, so nothing the demo sends early is missed.
    c.Session.OnGameOpened = [&](const TGameOpenPacket& p) {
        EXPECT_LT(p.Slot, 4);
        EXPECT_EQ(p.Caster.Kind, kClientKind);
        ++opened;
    };
    c.Session.OnGameInfoReceived = [&](const TGameInfoPacket& p) {
        EXPECT_EQ(p.Kind, kClientKind);
        EXPECT_FALSE(FixedToStr(p.BlackName).empty());
        ++infos;
    };
    c.Session.OnFileChunkReceived = [&](const TFileChunkPacket& p) {
        EXPECT_GE(p.ChunkNumber, 1);
        EXPECT_LE(p.ChunkNumber, p.ChunkCount);
        EXPECT_EQ(p.Data[0], 0xFF);  // JPEG data begins FF D8
        ++chunks;
    };
    c.Session.OnMoveReceived = [&](const TMovePacket& p) {
        EXPECT_LE(p.X, 19);
        EXPECT_LE(p.Y, 19);
        // Only the low 16 bits of the clock word are bounded here.
        EXPECT_LE(p.ClockWord & 0xFFFF, 3600u);
        ++moves;
    };
    // A move list adds all its moves to the count.
    c.Session.OnMoveListReceived = [&](const TMoveListPacket& p) { moves += p.Count; };
    c.Session.OnCommentaryReceived = [&](const TCommentaryPacket& p) {
        EXPECT_EQ(p.Sender.Kind, kClientKind);
        if (p.Header.Code == PacketCode::RefDiagram) {
            // Reference diagrams must carry the "\!" sequence, and other commentary is counted as
            // lines.
            EXPECT_NE(p.TextView().find("\\!"), std::string_view::npos);
            ++diagrams;
        } else {
            ++lines;
        }
    };
    // The demo's viewers talk in the lobby: Korean lines in code page 949, each with its
    // speaker's own tag.
    std::set<int> speakers;
    c.Session.OnChatReceived = [&](int type, const TChatPacket& p) {
        EXPECT_EQ(type, 3) << "lobby chat";
        EXPECT_EQ(p.Target, kLobbyChatTarget);
        EXPECT_EQ(p.Speaker.Kind, kClientKind);
        EXPECT_NE(p.Speaker.UserNo, c.OwnTag.UserNo);
        // Converting to UTF-8 and back must give the original bytes, which shows the text is valid
        // code page 949. A byte of 0xB0 or above is taken as a sign of Hangul.
        const std::string text = Cp949ToUtf8(p.TextView());
        EXPECT_EQ(Utf8ToCp949(text), p.TextView()) << "not code page 949";
        EXPECT_TRUE(std::any_of(p.TextView().begin(), p.TextView().end(),
            [](char b) { return static_cast<unsigned char>(b) >= 0xB0; }))
            << "no Hangul in " << text;
        // Distinct user numbers are collected to show more than one viewer spoke.
        speakers.insert(p.Speaker.UserNo);
    };
    c.Socket.SetAddress("127.0.0.1");
    c.Socket.SetPort(sim.SessionPort);
    c.Socket.Open();
    // The wait covers only the slowest events. The other counts are checked afterwards, as the
    // demo has already produced them by then.
    ASSERT_TRUE(c.Wait([&] { return diagrams >= 1 && lines >= 2 && speakers.size() >= 2; }));
    EXPECT_GE(opened, 1);
    EXPECT_GE(infos, 1);
    EXPECT_GE(chunks, 2);
    EXPECT_GE(moves, 25);
    // A clean demo must not trip the session's gate even once.
    EXPECT_EQ(c.Session.RejectedCount(), 0u);
    c.Socket.Close();
    EventLoop::Main().ResetForTests();
}

}  // namespace
