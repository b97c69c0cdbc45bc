/*
 * Tests how the session queues outgoing packets and drains them through a fake socket whose
 * per-call send limits script partial, failed or refused writes. Each test builds a connected
 * session over that socket, sends packets, then checks the queued length, the bytes the socket
 * received, the drop counter and the session's own consistency report. The tests cover whole and
 * partial sends, a message refused whole when it cannot fit, a flush that makes room before
 * refusing, sending while disconnected, the exact wire size and header of every sender, and
 * records that cannot be encoded.
 */
#include "SessionTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Socket is declared before Session so it is constructed first; the session keeps its address, and
// marking it connected up front lets every test send at once.
struct SendHarness {
    FakeSessionSocket Socket;
    TSession Session{&Socket};
    SendHarness() { Session.SetConnected(true); }
};

// Only the second argument changes between calls, so Move(1) and Move(2) give distinct 18-byte
// packets whose order on the wire can be told apart.
TMovePacket Move(uint16_t n) { return MakeMovePacket(0, n, 4, 4, 100); }

TEST(SessionSendTest, WholeSendEmptiesTheQueue)
{
    SendHarness h;
    EXPECT_TRUE(h.Session.SendMovePacket(Move(1)));
    EXPECT_EQ(h.Session.SendLength(), 0);
    EXPECT_EQ(h.Socket.Sent, Wire(Move(1)));
}

TEST(SessionSendTest, PartialSendsKeepTheTailInOrder)
{
    SendHarness h;
    // Each send call takes the next limit: 5 bytes, then -1 for a failed call, then 0 for a call
    // that takes nothing, then 7. Once the list is used up, each call takes everything.
    h.Socket.SendLimits = {5, -1, 0, 7};
    EXPECT_TRUE(h.Session.SendMovePacket(Move(1)));  // 5 of 18 go out
    EXPECT_EQ(h.Session.SendLength(), 13);
    EXPECT_TRUE(h.Session.SendMovePacket(Move(2)));  // the call fails: nothing goes out
    // The failed call leaves the 13-byte tail of the first move and queues all 18 bytes of the
    // second behind it: 13 + 18 = 31.
    EXPECT_EQ(h.Session.SendLength(), 31);
    h.Session.SocketWrite();  // writable again, but it takes nothing
    EXPECT_EQ(h.Session.SendLength(), 31);
    h.Session.SocketWrite();  // 7 more
    EXPECT_EQ(h.Session.SendLength(), 24);
    h.Session.SocketWrite();  // the rest
    EXPECT_EQ(h.Session.SendLength(), 0);
    // The wire must hold both moves whole and in order, which shows the tail of the first was
    // never cut or reordered behind the second.
    EXPECT_EQ(h.Socket.Sent, Concat({Wire(Move(1)), Wire(Move(2))}));
    EXPECT_EQ(h.Session.CheckConsistency(), "");
}

TEST(SessionSendTest, MessageThatDoesNotFitIsDroppedWhole)
{
    SendHarness h;
    // A hundred zero limits outlast the loop's write attempts, so nothing leaves the queue while
    // it fills.
    h.Socket.SendLimits.assign(100, 0);  // the peer takes nothing for a while
    std::string text(2000, 'a');
    TChatPacket chat = MakeChatPacket(PacketCode::LobbyChat, 100, MakeTag(1, 1, "a", "b"), text);
    // A 2000-byte text makes a 2030-byte chat packet, so the loop queues whole packets until the
    // next one would overflow kSendCapacity.
    const int size = 2030;
    int queued = 0;
    while (h.Session.SendChatPacket(chat)) ++queued;
    EXPECT_EQ(queued, TSession::kSendCapacity / size);
    EXPECT_EQ(h.Session.SendLength(), queued * size);
    // The one refused packet ends the loop, and the counter shows it was dropped whole rather than
    // split across the capacity edge.
    EXPECT_EQ(h.Session.DroppedSendCount(), 1u);
    // A small message still fits in what is left.
    EXPECT_TRUE(h.Session.SendMovePacket(Move(1)));
    EXPECT_EQ(h.Session.CheckConsistency(), "");

    // Once the peer takes data, everything queued leaves in order and uncut.
    h.Socket.SendLimits.clear();
    // With the limits cleared, a single write drains the whole queue: every queued chat in order,
    // then the move.
    h.Session.SocketWrite();
    EXPECT_EQ(h.Session.SendLength(), 0);
    std::vector<uint8_t> want;
    for (int i = 0; i < queued; ++i) {
        auto w = Wire(chat);
        want.insert(want.end(), w.begin(), w.end());
    }
    auto m = Wire(Move(1));
    want.insert(want.end(), m.begin(), m.end());
    EXPECT_EQ(h.Socket.Sent, want);
}

TEST(SessionSendTest, FlushBeforeDroppingMakesRoom)
{
    SendHarness h;
    // Six zero limits are used up by the six sends' own write attempts, so all six stay queued at
    // 6 × 2030 = 12180 bytes.
    h.Socket.SendLimits = {0, 0, 0, 0, 0, 0};
    TChatPacket chat =
        MakeChatPacket(PacketCode::LobbyChat, 100, MakeTag(1, 1, "a", "b"), std::string(2000, 'b'));
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(h.Session.SendChatPacket(chat));
    EXPECT_EQ(h.Session.SendLength(), 6 * 2030);
    // The seventh does not fit; the flush before giving up drains the queue, so it goes.
    EXPECT_TRUE(h.Session.SendChatPacket(chat));
    // The seventh send's flush finds no limit left, so the queue drains, the seventh goes too, and
    // nothing is counted as dropped.
    EXPECT_EQ(h.Session.SendLength(), 0);
    EXPECT_EQ(h.Socket.Sent.size(), 7u * 2030);
    EXPECT_EQ(h.Session.DroppedSendCount(), 0u);
}

TEST(SessionSendTest, NothingIsQueuedWhileNotConnected)
{
    SendHarness h;
    h.Session.SetConnected(false);
    // A send while disconnected is refused outright, so there is nothing to flush after
    // reconnecting.
    EXPECT_FALSE(h.Session.SendMovePacket(Move(1)));
    EXPECT_EQ(h.Session.SendLength(), 0);
    h.Session.SetConnected(true);
    h.Session.FlushSendBuffer();
    EXPECT_TRUE(h.Socket.Sent.empty());
}

TEST(SessionSendTest, FlushWhileDisconnectedKeepsTheQueue)
{
    SendHarness h;
    // The single limit lets 3 of the move's 18 bytes out, leaving 15 queued.
    h.Socket.SendLimits = {3};
    h.Session.SendMovePacket(Move(1));
    h.Socket.Active = false;
    // With the socket inactive, SocketWrite must not call send at all, so SendCalls stays at the
    // one call made by SendMovePacket.
    h.Session.SocketWrite();
    EXPECT_EQ(h.Session.SendLength(), 15);
    EXPECT_EQ(h.Socket.SendCalls, 1);
}

TEST(SessionSendTest, EverySenderWritesExactlyItsSize)
{
    SendHarness h;
    TUserTag own = MakeTag(9, 37, "abcd", "lgabcdefgh");
    TWireMove marks[] = {{1, 1, 100}, {19, 19, 125}};
    TGameInfoTexts info{"흑", "백", "해설", "중계", "b.jpg", "w.jpg", "제목", "메모"};
    // Each case sends one packet through a captureless lambda, which converts to the function
    // pointer type. Code and Size are the header values and the byte count expected on the wire.
    struct Case {
        const char* Name;
        bool (*Send)(TSession&, const TUserTag&, std::span<const TWireMove>, const TGameInfoTexts&);
        uint16_t Code;
        uint16_t Size;
    } cases[] = {
        {"ban",
            [](TSession& s, const TUserTag& t, auto, auto&) {
                return s.SendBanRequestPacket(MakeChatBanRequestPacket(t));
            },
            14000, 32},
        {"stat",
            [](TSession& s, const TUserTag& t, auto, auto&) {
                return s.SendStatRequestPacket(MakeStatRequestPacket(t));
            },
            25045, 40},
        {"clock set",
            [](TSession& s, const TUserTag&, auto, auto&) {
                return s.SendClockSetPacket(MakeClockSetPacket(1, 1, 3600));
            },
            55040, 12},
        {"login",
            [](TSession& s, const TUserTag& t, auto, auto&) {
                return s.SendLoginPacket(MakeLoginPacket(t.Name2, t.Name1, 5, 0));
            },
            20000, 36},
        {"marks",
            [](TSession& s, const TUserTag&, auto m, auto&) {
                return s.SendMarksPacket(MakeMarksPacket(2, m));
            },
            53015, 16},
        {"chat",
            [](TSession& s, const TUserTag& t, auto, auto&) {
                return s.SendChatPacket(MakeChatPacket(23020, 1, t, "가나다"));
            },
            23020, 36},
        {"game open",
            [](TSession& s, const TUserTag& t, auto, auto&) {
                return s.SendGameOpenPacket(MakeGameOpenPacket(t, 0, 6, 10800, 60, 3));
            },
            55010, 88},
        {"game info",
            [](TSession& s, const TUserTag&, auto, auto& i) {
                return s.SendGameInfoPacket(MakeGameInfoPacket(0, i));
            },
            54005, 204},
        {"memo",
            [](TSession& s, const TUserTag& t, auto, auto&) {
                return s.SendMemoPacket(MakeMemoPacket(t, NoTargetTag(), 1, 20101));
            },
            50005, 60},
        {"move",
            [](TSession& s, const TUserTag&, auto, auto&) {
                return s.SendMovePacket(MakeMovePacket(0, 1, 16, 4, 10800));
            },
            55015, 18},
        {"commentary",
            [](TSession& s, const TUserTag& t, auto, auto&) {
                return s.SendCommentaryPacket(MakeCommentaryPacket(55025, 0, t, 3, "abc"));
            },
            55025, 39},
        {"review step",
            [](TSession& s, const TUserTag& t, auto, auto&) {
                return s.SendReviewStepPacket(MakeReviewStepPacket(0, t, 10, 11, 3, 3, 1));
            },
            53035, 38},
        {"close",
            [](TSession& s, const TUserTag&, auto, auto&) {
                return s.SendGameControlPacket(MakeGameControlPacket(55020, 3, 0));
            },
            55020, 8},
        {"clock run",
            [](TSession& s, const TUserTag&, auto, auto&) {
                return s.SendGameControlPacket(MakeGameControlPacket(55035, 3, 1));
            },
            55035, 8},
        {"time record",
            [](TSession& s, const TUserTag&, auto, auto&) {
                return s.SendTimeRecordRequestPacket(MakeTimeRecordRequest(9, 2));
            },
            55050, 8},
        {"schedule",
            [](TSession& s, const TUserTag&, auto, auto&) {
                return s.SendScheduleSetPacket(MakeSchedulePacket(9, 2, 1, 77));
            },
            55060, 12},
    };
    // No limits are set, so each packet leaves whole on its own send, and clearing Sent per case
    // isolates each packet's bytes.
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        h.Socket.Sent.clear();
        ASSERT_TRUE(c.Send(h.Session, own, std::span<const TWireMove>(marks), info));
        ASSERT_EQ(h.Socket.Sent.size(), c.Size);
        // The first four bytes are read as two little-endian 16-bit words, the packet code then
        // the packet size, and the size word must match the byte count.
        EXPECT_EQ(h.Socket.Sent[0] | (h.Socket.Sent[1] << 8), c.Code);
        EXPECT_EQ(h.Socket.Sent[2] | (h.Socket.Sent[3] << 8), c.Size);
    }
}

TEST(SessionSendTest, RecordsThatCannotBeEncodedAreRefused)
{
    SendHarness h;
    TChatPacket chat = MakeChatPacket(PacketCode::LobbyChat, 100, MakeTag(1, 1, "a", "b"), "x");
    // A chat record carrying a non-chat code is refused instead of being written.
    chat.Header.Code = PacketCode::Move;  // not a chat code
    EXPECT_FALSE(h.Session.SendChatPacket(chat));
    chat.Header.Code = PacketCode::LobbyChat;
    // A text length larger than the record can carry is refused too, as is a game control record
    // carrying a move code, so nothing reaches the socket.
    chat.TextLength = 2049;  // beyond its capacity
    EXPECT_FALSE(h.Session.SendChatPacket(chat));
    TGameControlPacket control = MakeGameControlPacket(PacketCode::Move, 0, 0);
    EXPECT_FALSE(h.Session.SendGameControlPacket(control));
    EXPECT_TRUE(h.Socket.Sent.empty());
}

}  // namespace
