/*
 * Checks how the session turns socket reads into dispatched messages. Bytes are assembled into
 * messages by the size in each six-byte header, a code and size gate rejects bad headers, and each
 * accepted message goes to its handler. A read turn is bounded by receives, messages and time,
 * refuses to nest, and leaves the rest of a chunk for a later turn that it asks for through
 * OnMoreToRead. Harness drives one session over a fake socket with a still clock. LoopbackSession
 * runs one over the platform socket and the real event loop.
 */
#include "SessionTestSupport.h"
#include "client/session/ClientSocketAdapter.h"
#include "platform/loop/EventLoop.h"
#include "platform/net/ClientSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace {

// A session over a fake socket that records every dispatched message as (code, size).
// Its loop clock stands still unless a test moves it, so a turn's count, not a slow
// machine's time budget, is what ends it.
struct Harness {
    // Declared first so that the still clock is on the main loop before the socket and session are
    // built, and so that it outlives them.
    std::shared_ptr<FakeClock> Clock = StillClock();
    FakeSessionSocket Socket;
    TSession Session{&Socket};
    // Each entry is (header code, header size). Handlers that get no packet record the fixed size
    // 6, which is the header alone.
    std::vector<std::pair<uint16_t, uint16_t>> Seen;

    Harness()
    {
        Session.SetConnected(true);
        Session.OnNextServer = [this] { Seen.push_back({PacketCode::NextServer, 6}); };
        Session.OnUserListBegin = [this] { Seen.push_back({PacketCode::UserListBegin, 6}); };
        Session.OnUserListEnd = [this] { Seen.push_back({PacketCode::UserListEnd, 6}); };
        Session.OnChatReceived = [this](int, const TChatPacket& p) {
            Seen.push_back({p.Header.Code, p.Header.Size});
        };
        Session.OnMoveReceived = [this](const TMovePacket& p) {
            Seen.push_back({p.Header.Code, p.Header.Size});
        };
        Session.OnScheduleSetReceived = [this](const TSchedulePacket& p) {
            Seen.push_back({p.Header.Code, p.Header.Size});
        };
        Session.OnUserListItems = [this](const TUserListPacket& p) {
            Seen.push_back({p.Header.Code, p.Header.Size});
        };
        Session.OnGameInfoReceived = [this](const TGameInfoPacket& p) {
            Seen.push_back({p.Header.Code, p.Header.Size});
        };
        Session.OnCommentaryReceived = [this](const TCommentaryPacket& p) {
            Seen.push_back({p.Header.Code, p.Header.Size});
        };
    }
    // The loop is process-wide, so the fake clock is taken off it here. Otherwise the next test
    // would run on a clock that no longer advances.
    ~Harness() { EventLoop::Main().SetClock(nullptr); }
    // Copying is deleted because every handler captures this; a copy would record into the
    // original's Seen.
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // Starts at 5000 ms with auto-advance off. Time then moves only when a test calls Advance, so
    // a turn's time budget is never used up by accident.
    static std::shared_ptr<FakeClock> StillClock()
    {
        auto clock = std::make_shared<FakeClock>(5000);
        clock->SetAutoAdvance(false);
        EventLoop::Main().SetClock(clock);
        return clock;
    }

    // Every feed is a single read turn on a single chunk. The consistency check after it fails the
    // test as soon as the session's internal counters disagree.
    void Feed(std::vector<uint8_t> chunk)
    {
        Socket.Chunks.push_back(std::move(chunk));
        Session.SocketRead();
        EXPECT_EQ(Session.CheckConsistency(), "");
    }
};

// The third argument runs through 4..13 as number grows, so consecutive moves differ on the wire
// and can be told apart.
TMovePacket SomeMove(uint16_t number)
{
    return MakeMovePacket(1, number, uint8_t(4 + number % 10), 16, 3600);
}

// Mixes every path the assembler takes: an 18-byte move, a chat, header-only list markers, a
// schedule at its largest accepted size, an ignored code, and a 2084-byte commentary. Payloads
// span many cut points.
std::vector<uint8_t> MixedStream()
{
    return Concat({Wire(SomeMove(1)),
        Wire(MakeChatPacket(PacketCode::LobbyChat, 100, MakeTag(3, 5, "abcd", "lgx"), "hello")),
        RawMessage(PacketCode::UserListBegin, 6), Wire(SomeMove(2)),
        RawMessage(PacketCode::Schedule, 16383, 0x5A), RawMessage(PacketCode::Ignored25035, 100),
        Wire(MakeCommentaryPacket(
            PacketCode::Commentary, 0, MakeTag(3, 5, "a", "b"), 7, std::string(2048, 'x'))),
        RawMessage(PacketCode::UserListEnd, 6)});
}

// Ignored25035 has no entry because it is accepted but reaches no handler. The commentary's 2084
// is its 2048 text bytes plus the fixed part.
const std::vector<std::pair<uint16_t, uint16_t>> kMixedExpected = {
    {55015, 18}, {23050, 35}, {25010, 6}, {55015, 18}, {55060, 16383}, {55005, 2084}, {25020, 6}};

TEST(SessionReceiveTest, ByteByByteMatchesOneChunk)
{
    Harness whole;
    whole.Feed(MixedStream());
    EXPECT_EQ(whole.Seen, kMixedExpected);

    Harness bytes;
    // Feeding one byte per turn forces the header to be assembled across six reads and every body
    // across as many reads as it has bytes.
    for (uint8_t b : MixedStream()) bytes.Feed({b});
    EXPECT_EQ(bytes.Seen, kMixedExpected);
    // Once the last byte of UserListEnd arrives nothing is half-assembled, so a trailing partial
    // message would show up here.
    EXPECT_EQ(bytes.Session.AssembledCount(), 0);
}

TEST(SessionReceiveTest, AnyCutPointMatchesOneChunk)
{
    std::vector<uint8_t> stream = MixedStream();
    // The cuts fall inside the first header (1, 4..7) and around the first move's end at 18. 24
    // ends the second header, and 53 (18+35) ends the chat. The schedule starts at 77 and runs to
    // 16460, so 2000 and 16000 fall inside it. 18500 falls inside the commentary, which ends at
    // 18644.
    for (size_t cut : {1u, 4u, 5u, 6u, 7u, 17u, 18u, 19u, 24u, 53u, 2000u, 16000u, 18500u}) {
        SCOPED_TRACE(cut);
        Harness h;
        // Two chunks queued before any read, so one turn may see both receives. The loop below
        // keeps turning while either the socket or the session's pending chunk still holds bytes.
        h.Socket.Chunks.push_back({stream.begin(), stream.begin() + long(cut)});
        h.Socket.Chunks.push_back({stream.begin() + long(cut), stream.end()});
        // Read turns, as the loop gives them while the socket reports bytes waiting.
        while (h.Socket.ReceiveLength() > 0 || h.Session.PendingChunkBytes() > 0)
            h.Session.SocketRead();
        EXPECT_EQ(h.Seen, kMixedExpected);
    }
}

// The fourth move is cut after four bytes. That is short of the six a header needs, so the
// message's size is not yet known.
TEST(SessionReceiveTest, ThreeMessagesAndFourBytesKeepTheFourAssembled)
{
    Harness h;
    std::vector<uint8_t> fourth = Wire(SomeMove(4));
    h.Feed(Concat({Wire(SomeMove(1)), Wire(SomeMove(2)), Wire(SomeMove(3)),
        std::vector<uint8_t>(fourth.begin(), fourth.begin() + 4)}));
    EXPECT_EQ(h.Seen.size(), 3u);
    EXPECT_EQ(h.Session.AssembledCount(), 4);
    EXPECT_EQ(h.Session.ExpectedSize(), 0);  // not gated before its sixth byte

    // Bytes 5 and 6 complete the header, and the gate can now fix the expected size at 18.
    h.Feed({fourth[4], fourth[5]});
    EXPECT_EQ(h.Session.ExpectedSize(), 18);
    h.Feed({fourth.begin() + 6, fourth.end()});
    EXPECT_EQ(h.Seen.size(), 4u);
}

// A lobby chat declaring 29 bytes fails the gate. The two moves after it in the same chunk are
// thrown away rather than parsed from a position that may be wrong.
TEST(SessionReceiveTest, BadHeaderDropsTheRestOfItsChunkOnly)
{
    Harness h;
    std::vector<uint8_t> badChat = RawMessage(PacketCode::LobbyChat, 29);
    h.Feed(Concat({Wire(SomeMove(1)), badChat, Wire(SomeMove(2)), Wire(SomeMove(3))}));
    // Only the move before the bad header got through, and nothing is left half-assembled.
    ASSERT_EQ(h.Seen.size(), 1u);
    EXPECT_EQ(h.Session.RejectedCount(), 1u);
    EXPECT_EQ(h.Session.AssembledCount(), 0);

    // The next chunk starts clean, so both of its moves arrive and Seen goes from 1 to 3.
    h.Feed(Concat({Wire(SomeMove(4)), Wire(SomeMove(5))}));
    EXPECT_EQ(h.Seen.size(), 3u);
}

// Each case must be refused on its header alone. This covers sizes wrong for the code, codes the
// client never accepts, and sizes smaller than the header itself.
TEST(SessionReceiveTest, RejectedMessagesTable)
{
    struct Case {
        const char* Name;
        std::vector<uint8_t> Message;
    } cases[] = {
        {"move of 19", RawMessage(PacketCode::Move, 19)},
        {"user list of 2107", RawMessage(PacketCode::UserListItems, 2107)},
        {"schedule of 20000", RawMessage(PacketCode::Schedule, 20000)},
        {"schedule of 16384", RawMessage(PacketCode::Schedule, 16384)},
        {"login received", RawMessage(PacketCode::Login, 36)},
        {"ban request received", RawMessage(PacketCode::ChatBanRequest, 32)},
        {"23030", RawMessage(23030, 40)},
        {"size below the header", HeaderBytes(PacketCode::Move, 3)},
        {"size zero", HeaderBytes(PacketCode::UserListBegin, 0)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Harness h;
        // Pad so that a size the gate wrongly passed would complete and show up.
        std::vector<uint8_t> m = c.Message;
        // 20010 bytes is more than the largest size in the table (20000). A size the gate let
        // through would therefore complete inside this chunk and appear in Seen.
        m.resize(20010, 0);
        h.Feed(Concat({m, Wire(SomeMove(1))}));
        EXPECT_TRUE(h.Seen.empty());
        // Exactly one rejection, and the valid move after the padding is dropped with the rest of
        // the chunk.
        EXPECT_EQ(h.Session.RejectedCount(), 1u);
        // The following chunk parses normally, so a rejection costs only its own chunk.
        h.Feed(Wire(SomeMove(2)));
        EXPECT_EQ(h.Seen.size(), 1u);
    }
}

TEST(SessionReceiveTest, LongestScheduleIsAssembledAndDispatched)
{
    Harness h;
    // 16383 is the largest schedule size accepted, since 16384 is rejected above. The test checks
    // that a body this long is assembled whole.
    h.Feed(RawMessage(PacketCode::Schedule, 16383, 0xEE));
    ASSERT_EQ(h.Seen.size(), 1u);
    EXPECT_EQ(h.Seen[0].second, 16383);
}

TEST(SessionReceiveTest, AcceptedButIgnoredCodesPassQuietly)
{
    Harness h;
    h.Feed(
        Concat({RawMessage(PacketCode::Ignored25035, 100), RawMessage(PacketCode::Ignored25050, 6),
            RawMessage(PacketCode::Ignored25060, 8), Wire(SomeMove(1))}));
    EXPECT_EQ(h.Seen.size(), 1u);
    // DispatchedCount counts the three ignored codes as well, while Seen records only the move.
    EXPECT_EQ(h.Session.DispatchedCount(), 4u);
}

TEST(SessionReceiveTest, NothingIsReadWhileNotConnected)
{
    Harness h;
    h.Session.SetConnected(false);
    h.Socket.Chunks.push_back(Wire(SomeMove(1)));
    h.Session.SocketRead();
    // A disconnected session never calls Receive, so the queued chunk stays on the socket.
    EXPECT_EQ(h.Socket.ReceiveCalls, 0);
    // Direct dispatch is refused too when not connected.
    h.Session.DispatchPacket(Wire(SomeMove(1)));
    EXPECT_TRUE(h.Seen.empty());

    h.Session.SetConnected(true);
    // Being connected is not enough: an inactive socket is not read either.
    h.Socket.Active = false;
    h.Session.SocketRead();
    EXPECT_EQ(h.Socket.ReceiveCalls, 0);
}

// A handler may pump the loop and call SocketRead again. That inner call must not receive or
// dispatch, or messages would arrive out of order inside the outer dispatch.
TEST(SessionReceiveTest, ReadHandlerIsNotReentered)
{
    Harness h;
    int nested = 0;
    int calls = 0;
    h.Session.OnMoveReceived = [&](const TMovePacket&) {
        if (++calls > 1) return;
        // A handler that pumps messages (a modal notice) may raise OnRead again.
        h.Socket.Chunks.push_back(Wire(SomeMove(9)));
        int before = h.Socket.ReceiveCalls;
        // The nested call comes back at once with the reading flag still set, and ReceiveCalls
        // does not move.
        h.Session.SocketRead();
        nested += h.Socket.ReceiveCalls - before;
        EXPECT_TRUE(h.Session.IsReading());
    };
    int asked = 0;
    h.Session.OnMoreToRead = [&] { ++asked; };
    h.Feed(Wire(SomeMove(1)));
    // The nested call made no receives. After the outer turn the flag is clear, and move 9 is
    // still waiting on the socket.
    EXPECT_EQ(nested, 0);
    EXPECT_FALSE(h.Session.IsReading());
    // The bytes the nested call left wait for the next turn, which the turn asks for.
    EXPECT_GT(h.Socket.ReceiveLength(), 0);
    // The outer turn saw bytes still waiting and asked for another turn exactly once. It did not
    // rely on the socket to signal again.
    EXPECT_EQ(asked, 1);
    // That later turn receives move 9, which makes the second call to the move handler.
    h.Session.SocketRead();
    EXPECT_EQ(calls, 2);
}

TEST(SessionReceiveTest, FailedReceiveIsSkippedAndTheLoopGoesOn)
{
    Harness h;
    // One short of the limit: failed receives are skipped and retried inside the same turn. The
    // fourth success then delivers the move without closing the socket.
    h.Socket.FailingReceives = TSession::kMaxFailedReceives - 1;
    h.Socket.Chunks.push_back(Wire(SomeMove(1)));
    h.Session.SocketRead();
    EXPECT_EQ(h.Seen.size(), 1u);
    EXPECT_EQ(h.Socket.CloseCalls, 0);
}

TEST(SessionReceiveTest, ReceiveThatKeepsFailingEndsAsADisconnect)
{
    Harness h;
    h.Socket.FailForever = true;
    h.Session.SocketRead();
    // The turn makes exactly kMaxFailedReceives attempts, then closes the socket once and ends
    // both the connection and the read.
    EXPECT_EQ(h.Socket.ReceiveCalls, TSession::kMaxFailedReceives);
    EXPECT_EQ(h.Socket.CloseCalls, 1);
    EXPECT_FALSE(h.Session.IsConnected());
    EXPECT_FALSE(h.Session.IsReading());
}

TEST(SessionReceiveTest, HandlerThatEndsTheSessionStopsTheChunk)
{
    Harness h;
    h.Session.OnNextServer = [&] {
        h.Seen.push_back({PacketCode::NextServer, 6});
        h.Socket.Close();  // the move request deactivates the socket
    };
    // Closing the socket inside the NextServer handler stops the chunk, so the move behind it is
    // never dispatched.
    h.Feed(Concat({RawMessage(PacketCode::NextServer, 6), Wire(SomeMove(1))}));
    EXPECT_EQ(h.Seen.size(), 1u);
}

// A reset followed by a new connection inside a handler must not carry old bytes into the new
// session.
TEST(SessionReceiveTest, HandlerThatResetsTheSessionAbandonsTheChunk)
{
    Harness h;
    h.Session.OnUserListBegin = [&] {
        h.Seen.push_back({PacketCode::UserListBegin, 6});
        h.Session.ResetSession();
        h.Session.SetConnected(true);  // a new session starts at once
    };
    std::vector<uint8_t> half = Wire(SomeMove(2));
    // Nine bytes of move 2 are left after move 1. If kept, they would join move 3's bytes into a
    // corrupt message.
    half.resize(9);
    h.Feed(Concat({RawMessage(PacketCode::UserListBegin, 6), Wire(SomeMove(1)), half}));
    EXPECT_EQ(h.Seen.size(), 1u);
    // Nothing is assembled and the turn is over. The move and the half message after the reset
    // point were dropped.
    EXPECT_EQ(h.Session.AssembledCount(), 0);
    EXPECT_FALSE(h.Session.IsReading());
    // Move 3 arrives whole in the new session, which proves no leftover bytes came before it.
    h.Feed(Wire(SomeMove(3)));
    EXPECT_EQ(h.Seen.size(), 2u);
}

TEST(SessionReceiveTest, ResetSessionDropsAHalfMessageAndTheQueue)
{
    Harness h;
    std::vector<uint8_t> m = Wire(SomeMove(1));
    h.Feed({m.begin(), m.begin() + 10});
    EXPECT_EQ(h.Session.AssembledCount(), 10);
    // A send limit of zero makes the socket take no bytes, so the move stays in the session's send
    // queue, all 18 bytes of it.
    h.Socket.SendLimits = {0};
    EXPECT_TRUE(h.Session.SendMovePacket(SomeMove(3)));
    EXPECT_EQ(h.Session.SendLength(), 18);

    // The reset clears both directions: the 10 assembled receive bytes, the expected size and the
    // queued send.
    h.Session.ResetSession();
    EXPECT_EQ(h.Session.AssembledCount(), 0);
    EXPECT_EQ(h.Session.ExpectedSize(), 0);
    EXPECT_EQ(h.Session.SendLength(), 0);
    EXPECT_FALSE(h.Session.IsConnected());

    h.Session.SetConnected(true);
    h.Feed(Wire(SomeMove(2)));
    EXPECT_EQ(h.Seen.size(), 1u);
    EXPECT_TRUE(h.Socket.Sent.empty());  // the queued move never went out
}

// Each of the three chat codes maps to its own display type: 23020 to 2, 23050 to 3, 23060 to 4.
// Target, speaker and text must survive decoding.
TEST(SessionReceiveTest, DispatchGivesEachHandlerItsDecodedRecord)
{
    Harness h;
    int display = 0;
    TChatPacket chat;
    h.Session.OnChatReceived = [&](int type, const TChatPacket& p) {
        display = type;
        chat = p;
    };
    struct Case {
        uint16_t Code;
        int Display;
    } cases[] = {{23020, 2}, {23050, 3}, {23060, 4}};
    for (auto c : cases) {
        h.Feed(Wire(MakeChatPacket(c.Code, 2, MakeTag(5, 37, "abcd", "lgq"), "가나")));
        EXPECT_EQ(display, c.Display);
        EXPECT_EQ(chat.Target, 2);
        EXPECT_EQ(chat.Speaker.UserNo, 5);
        // The text is compared as raw bytes. The record also keeps a zero byte right after
        // TextLength, so the text can be read as a C string.
        EXPECT_EQ(std::string(chat.TextView()), "\xB0\xA1\xB3\xAA");
        EXPECT_EQ(chat.Text[chat.TextLength], 0);
    }
}

// Goes through DispatchPacket directly, skipping the assembler and gate. Each code in the table
// must reach its own handler exactly once and in the order sent.
TEST(SessionReceiveTest, EveryHandledCodeReachesItsHandler)
{
    FakeSessionSocket socket;
    TSession s(&socket);
    s.SetConnected(true);
    std::vector<uint16_t> got;
    auto note = [&](uint16_t c) { got.push_back(c); };
    s.OnNextServer = [&] { note(11080); };
    s.OnChatBanNotice = [&](auto& p) { note(p.Header.Code); };
    s.OnLoginAccepted = [&](auto& p) { note(p.Header.Code); };
    s.OnLobbyHeader = [&](auto& p) { note(p.Header.Code); };
    s.OnChatReceived = [&](int, auto& p) { note(p.Header.Code); };
    s.OnLobbyView = [&](auto& p) { note(p.Header.Code); };
    s.OnUserListBegin = [&] { note(25010); };
    s.OnUserListEnd = [&] { note(25020); };
    s.OnUserListItems = [&](auto& p) { note(p.Header.Code); };
    s.OnStatisticsReceived = [&](auto& p) { note(p.Header.Code); };
    s.OnMemoReceived = [&](auto& p) { note(p.Header.Code); };
    s.OnReviewSnapshotReceived = [&](auto& p) { note(p.Header.Code); };
    s.OnMarksReceived = [&](auto& p) { note(p.Header.Code); };
    s.OnReviewStepReceived = [&](auto& p) { note(p.Header.Code); };
    s.OnMoveListReceived = [&](auto& p) { note(p.Header.Code); };
    s.OnGameInfoReceived = [&](auto& p) { note(p.Header.Code); };
    s.OnCommentaryReceived = [&](auto& p) { note(p.Header.Code); };
    s.OnGameOpened = [&](auto& p) { note(p.Header.Code); };
    s.OnMoveReceived = [&](auto& p) { note(p.Header.Code); };
    s.OnGameClosed = [&](auto& p) { note(p.Header.Code); };
    s.OnFileChunkReceived = [&](auto& p) { note(p.Header.Code); };
    s.OnClockRunReceived = [&](auto& p) { note(p.Header.Code); };
    s.OnClockSetReceived = [&](auto& p) { note(p.Header.Code); };
    s.OnTimeRecordReceived = [&](auto& p) { note(p.Header.Code); };
    s.OnScheduleSetReceived = [&](auto& p) { note(p.Header.Code); };

    // 55060 appears twice, at 12 and 300 bytes, because a schedule's size varies. Every other code
    // is sent once at one size it accepts.
    const std::pair<uint16_t, uint16_t> messages[] = {{11080, 6}, {14005, 6}, {21030, 10},
        {22030, 36}, {23020, 30}, {23050, 31}, {23060, 2078}, {24010, 90}, {25010, 6}, {25020, 6},
        {25030, 90}, {25045, 40}, {50005, 60}, {52030, 13}, {53015, 10}, {53035, 38}, {54000, 1210},
        {54005, 200}, {55000, 36}, {55005, 40}, {55025, 2084}, {55010, 88}, {55015, 18}, {55020, 8},
        {55030, 26}, {55035, 8}, {55040, 12}, {55050, 24}, {55060, 12}, {55060, 300}};
    std::vector<uint16_t> want;
    for (auto [code, size] : messages) {
        // The payload is filled with byte 1, so each decoder gets non-zero fields.
        s.DispatchPacket(RawMessage(code, size, 1));
        want.push_back(code);
    }
    EXPECT_EQ(got, want);
}

}  // namespace

namespace {

TEST(SessionReceiveTest, OneReadTurnIsBoundedAndTheNextTurnsGoOn)
{
    Harness h;
    // 3k+1 single-move chunks: three full turns of k receives each, then one more turn for the
    // last chunk.
    const int chunks = 3 * TSession::kReceivesPerTurn + 1;
    for (int i = 0; i < chunks; ++i) h.Socket.Chunks.push_back(Wire(SomeMove(uint16_t(i + 1))));
    // A turn takes its share and hands the loop back with bytes still waiting.
    h.Session.SocketRead();
    // The turn stops after its receive quota even though the socket still has bytes. It hands the
    // loop back instead of draining everything.
    EXPECT_EQ(h.Socket.ReceiveCalls, TSession::kReceivesPerTurn);
    EXPECT_EQ(h.Seen.size(), size_t(TSession::kReceivesPerTurn));
    EXPECT_GT(h.Socket.ReceiveLength(), 0);
    EXPECT_FALSE(h.Session.IsReading());
    int turns = 1;
    while (h.Socket.ReceiveLength() > 0) {
        h.Session.SocketRead();
        ++turns;
    }
    // Turns 2 and 3 take k chunks each, and turn 4 takes the final one. That gives four turns for
    // 3k+1 chunks.
    EXPECT_EQ(turns, 4);
    EXPECT_EQ(h.Seen.size(), size_t(chunks));
    h.Session.CheckConsistency();
}

TEST(SessionReceiveTest, ABadHeaderDropsOnlyTheRestOfItsChunkAcrossTurns)
{
    Harness h;
    // This header fails the gate, so each of these chunks loses its trailing move.
    std::vector<uint8_t> bad = {0xFF, 0xFF, 0x02, 0x00, 0, 0};
    for (int i = 0; i < TSession::kReceivesPerTurn; ++i)
        h.Socket.Chunks.push_back(Concat({bad, Wire(SomeMove(9))}));
    h.Socket.Chunks.push_back(Wire(SomeMove(1)));
    // This first turn uses its whole receive quota on the k bad chunks. The lone good move waits
    // for the next turn.
    h.Session.SocketRead();
    EXPECT_TRUE(h.Seen.empty());  // each bad header took its chunk's move with it
    h.Session.SocketRead();
    ASSERT_EQ(h.Seen.size(), 1u);
    EXPECT_EQ(h.Seen[0], (std::pair<uint16_t, uint16_t>{55015, 18}));
}

}  // namespace

namespace {

TEST(SessionReceiveTest, AChunkOfManyMessagesIsDispatchedOverSeveralTurnsInOrder)
{
    Harness h;
    int asked = 0;
    h.Session.OnMoreToRead = [&] { ++asked; };
    std::vector<uint8_t> chunk;
    // One chunk of 2k+3 moves. The message cap, not the receive cap, must split it: k, then k,
    // then 3.
    const int total = 2 * TSession::kMessagesPerTurn + 3;
    for (int i = 0; i < total; ++i) {
        const std::vector<uint8_t> one = Wire(SomeMove(uint16_t(i + 1)));
        chunk.insert(chunk.end(), one.begin(), one.end());
    }
    std::vector<uint16_t> numbers;
    h.Session.OnMoveReceived = [&](const TMovePacket& p) { numbers.push_back(p.MoveNumber); };
    h.Socket.Chunks.push_back(chunk);
    // Move 999 is queued behind the chunk and must not be dispatched before the chunk's remaining
    // messages.
    h.Socket.Chunks.push_back(Wire(SomeMove(999)));  // newer bytes wait behind the chunk
    h.Session.SocketRead();
    EXPECT_EQ(numbers.size(), size_t(TSession::kMessagesPerTurn));
    EXPECT_EQ(asked, 1);  // the loop is asked to come back: the socket may stay quiet
    EXPECT_GT(h.Session.PendingChunkBytes(), 0);
    // Only one receive in the first turn, because the chunk's leftover messages are used up before
    // the socket is read again.
    EXPECT_EQ(h.Socket.ReceiveCalls, 1);
    while (h.Session.PendingChunkBytes() > 0 || h.Socket.ReceiveLength() > 0)
        h.Session.SocketRead();
    ASSERT_EQ(numbers.size(), size_t(total + 1));
    for (int i = 0; i < total; ++i) EXPECT_EQ(numbers[size_t(i)], i + 1);
    EXPECT_EQ(numbers.back(), 999);
    // More turns were asked for only after turns one and two, which stopped with chunk bytes left.
    // Turn three finished the chunk, so it did not ask.
    EXPECT_EQ(asked, 2);
    h.Session.CheckConsistency();
    // A session that ends drops what its chunk still held.
    h.Socket.Chunks.push_back(chunk);
    h.Session.SocketRead();
    // This read leaves k+3 messages pending. The reset must discard them.
    h.Session.ResetSession();
    EXPECT_EQ(h.Session.PendingChunkBytes(), 0);
}

}  // namespace

namespace {

// Slow handlers: each message costs the loop's clock 3 ms, so a turn stops once its time
// is up, well before its count, and the next turn goes on with the next message.
TEST(SessionReceiveTest, ATurnStopsWhenItsTimeIsUpAndTheNextGoesOnInOrder)
{
    Harness h;
    FakeClock* clock = h.Clock.get();
    int asked = 0;
    h.Session.OnMoreToRead = [&] { ++asked; };
    std::vector<uint16_t> numbers;
    h.Session.OnMoveReceived = [&](const TMovePacket& p) {
        numbers.push_back(p.MoveNumber);
        clock->Advance(3);
    };
    std::vector<uint8_t> chunk;
    // Two below the message cap, so the count alone would never end a turn; only time does.
    const int total = TSession::kMessagesPerTurn - 2;
    for (int i = 0; i < total; ++i) {
        const std::vector<uint8_t> one = Wire(SomeMove(uint16_t(i + 1)));
        chunk.insert(chunk.end(), one.begin(), one.end());
    }
    h.Socket.Chunks.push_back(chunk);
    // A turn stops once its elapsed time reaches the budget, which means ceil(budget / 3) messages
    // at 3 ms each. For a 16 ms budget that is 6 messages, or 18 ms, because 5 messages take only
    // 15 ms.
    const size_t perTurn = (TSession::kTurnBudgetMs + 2) / 3;
    h.Session.SocketRead();
    EXPECT_EQ(numbers.size(), perTurn);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(h.Session.IsReading());
    h.Session.SocketRead();
    EXPECT_EQ(numbers.size(), 2 * perTurn);
    // One message slower than a whole turn still goes through: the stream never stalls.
    h.Session.OnMoveReceived = [&](const TMovePacket& p) {
        numbers.push_back(p.MoveNumber);
        clock->Advance(10 * TSession::kTurnBudgetMs);
    };
    // A single message that costs ten budgets is still dispatched before the turn stops, so every
    // turn handles at least one message.
    h.Session.SocketRead();
    EXPECT_EQ(numbers.size(), 2 * perTurn + 1);
    while (h.Session.PendingChunkBytes() > 0) h.Session.SocketRead();
    ASSERT_EQ(numbers.size(), size_t(total));
    for (int i = 0; i < total; ++i) EXPECT_EQ(numbers[size_t(i)], i + 1);
    EXPECT_EQ(h.Session.CheckConsistency(), "");
}

}  // namespace

namespace {

// A session over the platform's socket, connected on loopback to a peer the test writes
// to and closes.
struct LoopbackSession {
    int Listener = -1;
    int Peer = -1;
    TClientSocket Socket;
    TClientSocketAdapter Adapter{Socket};
    TSession Session{&Adapter};
    std::vector<uint16_t> Numbers;
    bool Disconnected = false;
    size_t SeenAtDisconnect = 0;

    // Loop state is reset first so that timers or watches from an earlier test cannot fire on this
    // socket.
    LoopbackSession()
    {
        EventLoop::Main().ResetForTests();
        BindSessionEvents(Socket, Session);
        // The connection flag follows the socket's own events. Connect below waits for this
        // handler.
        Socket.OnConnect = [this](TClientSocket*, TCustomWinSocket*) { Session.SetConnected(true); };
        // SeenAtDisconnect records how many moves were handled before the disconnect was
        // processed.
        Socket.OnDisconnect = [this](TClientSocket*, TCustomWinSocket*) {
            Session.SetConnected(false);
            Disconnected = true;
            SeenAtDisconnect = Numbers.size();
        };
        Session.OnMoveReceived = [this](const TMovePacket& p) { Numbers.push_back(p.MoveNumber); };
    }
    ~LoopbackSession()
    {
        // The test's own descriptors are closed before the client socket, so the client sees its
        // peer go away.
        if (Peer >= 0) ::close(Peer);
        if (Listener >= 0) ::close(Listener);
        Socket.Close();
        EventLoop::Main().ResetForTests();
    }
    void Connect()
    {
        // The zeroed address has port 0, so bind takes a free loopback port, and getsockname then
        // reads which port it was.
        Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(Listener, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ASSERT_EQ(::bind(Listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(::listen(Listener, 1), 0);
        ASSERT_EQ(::getsockname(Listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
        Socket.SetHost("127.0.0.1");
        Socket.SetPort(ntohs(addr.sin_port));
        Socket.Open();
        ASSERT_TRUE(EventLoop::Main().RunUntil([&] { return Session.IsConnected(); }, 5000));
        // The client's connection already sits in the backlog, so this accept returns without
        // waiting.
        Peer = ::accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
        ASSERT_GE(Peer, 0);
    }
    // The peer sends moves numbered from..from+count-1 in one write.
    void SendMoves(int from, int count)
    {
        std::vector<uint8_t> bytes;
        for (int i = from; i < from + count; ++i) {
            const std::vector<uint8_t> one = Wire(SomeMove(uint16_t(i)));
            bytes.insert(bytes.end(), one.begin(), one.end());
        }
        ASSERT_EQ(::send(Peer, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    }
    void ClosePeer()
    {
        ::close(Peer);
        Peer = -1;
    }
};

// Over a real socket on loopback: while the rest of a chunk waits for its posted turn, the
// socket's own read notice runs no second slice in the same loop turn, and nothing stalls
// once the chunk is used up (the receive that follows re-arms the notice).
TEST(SessionReceiveTest, OverASocketEachLoopTurnRunsOneReadSlice)
{
    LoopbackSession s;
    s.Connect();
    // Six turns' worth of messages, sent in two writes. The second write arrives while the first
    // chunk's rest is still pending.
    const int total = 6 * TSession::kMessagesPerTurn;
    s.SendMoves(1, total / 2);
    ASSERT_TRUE(EventLoop::Main().RunUntil([&] { return !s.Numbers.empty(); }, 5000));
    // The socket has more to say while the first chunk's rest waits.
    s.SendMoves(total / 2 + 1, total / 2);
    for (int turns = 0; s.Numbers.size() < size_t(total) && turns < 200; ++turns) {
        const size_t before = s.Numbers.size();
        EventLoop::Main().RunOnce(1000);
        // Each RunOnce is one loop turn. Even with the socket's read notice and the posted turn
        // both ready, no more than one slice of kMessagesPerTurn messages may run.
        EXPECT_LE(s.Numbers.size() - before, size_t(TSession::kMessagesPerTurn));
    }
    ASSERT_EQ(s.Numbers.size(), size_t(total));
    for (int i = 0; i < total; ++i) EXPECT_EQ(s.Numbers[size_t(i)], i + 1);
}

// A handler that runs a nested loop (a modal box) while the peer goes on sending: the
// socket's notice given inside it is refused, yet every message is handled once and in
// order as soon as the handler returns, later ones too, and a peer that leaves during the
// loop ends the session after its last message.
TEST(SessionReceiveTest, ANestedLoopInAHandlerLosesNothing)
{
    for (bool leaveDuringLoop : {false, true}) {
        SCOPED_TRACE(leaveDuringLoop ? "the peer leaves during the loop" : "the peer stays");
        LoopbackSession s;
        s.Connect();
        bool looped = false;
        s.Session.OnMoveReceived = [&](const TMovePacket& p) {
            s.Numbers.push_back(p.MoveNumber);
            // Only move 2 runs the nested loop. Every other move returns right after being
            // recorded.
            if (p.MoveNumber != 2) return;
            EventLoop& loop = EventLoop::Main();
            // Moves 3 to 6 are written before the nested loop starts, so their read notice comes
            // inside it.
            s.SendMoves(3, 4);
            int sent = 0;
            // The timer fires every 20 ms. The first firing sends moves 7 to 10, the second closes
            // the peer in the leaving case, and the third lets the loop end.
            const int timer = loop.AddTimer(20, [&] {
                if (++sent == 1) s.SendMoves(7, 4);
                if (sent == 2 && leaveDuringLoop) s.ClosePeer();
            });
            // This nested loop handles the socket's read notices and timers while the outer read
            // turn is still running.
            loop.RunUntil([&] { return sent >= 3; }, 5000);
            loop.RemoveTimer(timer);
            looped = true;
            // Nothing is handled inside the handler: the read turn refuses to nest.
            EXPECT_EQ(s.Numbers.back(), 2);
        };
        s.SendMoves(1, 2);
        ASSERT_TRUE(EventLoop::Main().RunUntil([&] { return looped; }, 5000));
        if (leaveDuringLoop) {
            ASSERT_TRUE(EventLoop::Main().RunUntil([&] { return s.Disconnected; }, 5000));
            // All ten moves are handled before the disconnect is processed, including the eight
            // sent during the loop.
            EXPECT_EQ(s.SeenAtDisconnect, 10u);
            EXPECT_FALSE(s.Session.IsConnected());
        } else {
            s.SendMoves(11, 10);
            ASSERT_TRUE(EventLoop::Main().RunUntil([&] { return s.Numbers.size() >= 20; }, 5000));
            // Runs 50 ms more with no target, so any duplicate dispatch would push the count past
            // 20 before the size check.
            EventLoop::Main().RunUntil([] { return false; }, 50);
            s.ClosePeer();
            ASSERT_TRUE(EventLoop::Main().RunUntil([&] { return s.Disconnected; }, 5000));
        }
        // Ten moves when the peer left after move 10, twenty when it stayed and sent 11 to 20. In
        // both cases they are numbered 1..total in order.
        const size_t total = leaveDuringLoop ? 10 : 20;
        ASSERT_EQ(s.Numbers.size(), total);
        for (size_t i = 0; i < total; ++i) EXPECT_EQ(s.Numbers[i], i + 1);
    }
}

}  // namespace
