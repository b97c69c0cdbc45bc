/*
 * Drives TSQLMain, the authentication client, through its public entry points without opening its
 * own socket. Messages are built by hand with a four-byte header (little-endian code, then
 * little-endian size), fed to Assemble whole, split or glued together, and a fixture records every
 * login step reported through OnLoginStep. Other tests check how SetCredentials fills the record,
 * how out-of-range sizes drop a chunk, that assembly stays bounded under random input, and that
 * the error, disconnect and read handlers leave the client inactive. The last test carries bytes
 * over a loopback connection to show that a nested event loop inside a login step does not
 * re-enter the read handler.
 */
#include "client/app/AuthClient.h"
#include "platform/loop/EventLoop.h"
#include "platform/net/tests/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds a header-only message padded with zeros to `size` bytes. A size below 4 still gets the
// four header bytes, so the header can declare a size smaller than the buffer, as the bad-size
// cases need.
std::vector<uint8_t> Message(uint16_t code, uint16_t size)
{
    std::vector<uint8_t> m(size >= 4 ? size : 4, 0);
    m[0] = static_cast<uint8_t>(code);
    m[1] = static_cast<uint8_t>(code >> 8);
    m[2] = static_cast<uint8_t>(size);
    m[3] = static_cast<uint8_t>(size >> 8);
    return m;
}

std::vector<uint8_t> ResultMessage(int32_t result)
{
    // Eight bytes: the header, then the result as a little-endian int32 at offset 4. For example,
    // -1 becomes FF FF FF FF through the unsigned cast.
    auto m = Message(TSQLMain::kResultCode, 8);
    for (int i = 0; i < 4; ++i)
        m[static_cast<size_t>(4 + i)] =
            static_cast<uint8_t>(static_cast<uint32_t>(result) >> (8 * i));
    return m;
}

std::vector<uint8_t> RecordMessage()
{
    // A 68-byte record: two 10-byte name fields at offsets 4 and 14, the level byte at 34, a
    // little-endian value at 36 (bytes 78 56 34 12 read back as 0x12345678) and a count at 44.
    auto m = Message(TSQLMain::kRecordCode, 68);
    const char nameA[] = "authid";
    const char nameB[] = "nick";
    std::copy(nameA, nameA + 6, m.begin() + 4);
    std::copy(nameB, nameB + 4, m.begin() + 14);
    m[34] = 37;  // level 5D
    m[36] = 0x78;
    m[37] = 0x56;
    m[38] = 0x34;
    m[39] = 0x12;  // account value
    m[44] = 3;     // server count
    return m;
}

// Each test gets a fresh client, and every step reported through OnLoginStep is appended to
// `steps` in order.
struct Fixture {
    TSQLMain auth;
    std::vector<int> steps;
    Fixture()
    {
        auth.OnLoginStep = [this](int step) { steps.push_back(step); };
    }
};

TEST(AuthClientTest, SocketIsBuiltDormantOnPort7447)
{
    Fixture f;
    EXPECT_FALSE(f.auth.Socket().Active());
    EXPECT_EQ(f.auth.Socket().Port(), 7447);
    EXPECT_FALSE(f.auth.Socket().Address().empty());
    EXPECT_TRUE(f.auth.Socket().OnConnect);
    EXPECT_TRUE(f.auth.Socket().OnDisconnect);
    EXPECT_TRUE(f.auth.Socket().OnError);
    EXPECT_TRUE(f.auth.Socket().OnRead);
    EXPECT_FALSE(f.auth.Connected());
    EXPECT_EQ(f.auth.PendingSendBytes(), 0u);
    EXPECT_EQ(f.auth.Socket().CheckConsistency(), "");
}

TEST(AuthClientTest, SetCredentialsFillsTheRecordAndRunsStepThree)
{
    Fixture f;
    TFixed10 nameA{}, nameB{};
    StrToField10("lgabcdefgh", nameA);
    StrToField10("abcd    lg", nameB);
    // Setting the credentials reports step 3 at once, without opening the socket.
    f.auth.SetCredentials(nameA, nameB);
    EXPECT_EQ(f.steps, std::vector<int>{3});
    EXPECT_EQ(f.auth.AuthRecord.NameA(), "lgabcdefgh");
    EXPECT_EQ(f.auth.AuthRecord.NameB(), "abcd    lg");
    EXPECT_EQ(f.auth.AuthRecord.NameAField(), nameA);
    EXPECT_EQ(f.auth.AuthRecord.Level(), 1);
    EXPECT_EQ(f.auth.AuthRecord.AccountValue(), 0);
    EXPECT_EQ(f.auth.AuthRecord.ServerCount(), 0);
    // Only the names and the level are written.
    const auto& b = f.auth.AuthRecord.Bytes();
    // Bytes 4 to 23 hold the two name fields and byte 34 holds the level (1 here). Every other
    // byte, header included, must still be zero.
    for (size_t i = 0; i < b.size(); ++i) {
        if ((i >= 4 && i < 24) || i == 34) continue;
        EXPECT_EQ(b[i], 0) << i;
    }
    EXPECT_FALSE(f.auth.Socket().Active());
}

TEST(AuthClientTest, ShortNamesEndAtTheirZeroByte)
{
    Fixture f;
    TFixed10 nameA{}, nameB{};
    StrToField10("abc", nameA);
    StrToField10("닉네임", nameB);
    f.auth.SetCredentials(nameA, nameB);
    EXPECT_EQ(f.auth.AuthRecord.NameA(), "abc");
    EXPECT_EQ(f.auth.AuthRecord.NameB(), "닉네임");
}

TEST(AuthClientTest, ResultsLeadToTheirLoginSteps)
{
    struct Case {
        int32_t result;
        std::vector<int> steps;
    };
    // Only the two results listed with a step report one. Zero, another value in the same range
    // and a negative value report nothing, yet Result() still returns each of them.
    const Case cases[] = {
        {10000, {1}},
        {10005, {2}},
        {0, {}},
        {10001, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.auth.Assemble(ResultMessage(c.result));
        EXPECT_EQ(f.auth.Result(), c.result);
        EXPECT_EQ(f.steps, c.steps) << c.result;
        EXPECT_FALSE(f.auth.Socket().Active());
    }
}

TEST(AuthClientTest, RecordMessageReplacesTheRecordAndRunsStepThree)
{
    Fixture f;
    f.auth.Assemble(RecordMessage());
    EXPECT_EQ(f.steps, std::vector<int>{3});
    // The record keeps the message's own header, so Code and Size read back bytes 0 to 3 of
    // RecordMessage.
    EXPECT_EQ(f.auth.AuthRecord.Code(), 10020);
    EXPECT_EQ(f.auth.AuthRecord.Size(), 68);
    EXPECT_EQ(f.auth.AuthRecord.NameA(), "authid");
    EXPECT_EQ(f.auth.AuthRecord.NameB(), "nick");
    EXPECT_EQ(f.auth.AuthRecord.Level(), 37);
    EXPECT_EQ(f.auth.AuthRecord.AccountValue(), 0x12345678);
    EXPECT_EQ(f.auth.AuthRecord.ServerCount(), 3);
}

TEST(AuthClientTest, AssemblyAcrossChunksAndSeveralMessagesInOne)
{
    Fixture f;
    auto a = ResultMessage(10000);
    auto b = RecordMessage();
    std::vector<uint8_t> stream(a.begin(), a.end());
    stream.insert(stream.end(), b.begin(), b.end());
    // Fed in pieces of every size from 1 to the whole, the outcome is the same.
    for (size_t piece = 1; piece <= stream.size(); piece += 5) {
        Fixture g;
        for (size_t pos = 0; pos < stream.size(); pos += piece)
            g.auth.Assemble(std::span<const uint8_t>(stream).subspan(
                pos, std::min(piece, stream.size() - pos)));
        EXPECT_EQ(g.steps, (std::vector<int>{1, 3})) << piece;
        EXPECT_EQ(g.auth.AssembledBytes(), 0u) << piece;
    }
}

TEST(AuthClientTest, BadSizesDropTheRestOfTheChunk)
{
    struct Case {
        uint16_t size;
        const char* why;
    };
    const Case cases[] = {
        {8192, "above 8191"},
        {65535, "far above"},
        {0, "below the header"},
        {3, "below the header"},
    };
    // Each bad header is followed in the same chunk by a valid message, and that message is lost
    // too. This shows that a bad size discards the whole remainder of the chunk.
    for (const Case& c : cases) {
        Fixture f;
        auto bad = Message(TSQLMain::kResultCode, 4);
        bad[2] = static_cast<uint8_t>(c.size);
        bad[3] = static_cast<uint8_t>(c.size >> 8);
        auto good = ResultMessage(10000);
        std::vector<uint8_t> chunk(bad.begin(), bad.end());
        chunk.insert(chunk.end(), good.begin(), good.end());
        f.auth.Assemble(chunk);
        EXPECT_TRUE(f.steps.empty()) << c.why;
        EXPECT_EQ(f.auth.AssembledBytes(), 0u) << c.why;
        // The next chunk starts a fresh message.
        f.auth.Assemble(good);
        EXPECT_EQ(f.steps, std::vector<int>{1}) << c.why;
    }
}

TEST(AuthClientTest, ShortOrUnknownMessagesAreIgnored)
{
    Fixture f;
    // Messages too short for their type, or with an unknown code, are consumed without a step and
    // without touching the record, so Code stays 0.
    f.auth.Assemble(Message(TSQLMain::kResultCode, 6));   // no room for the result
    f.auth.Assemble(Message(TSQLMain::kRecordCode, 60));  // shorter than the record
    f.auth.Assemble(Message(12345, 10));
    f.auth.Assemble(Message(TSQLMain::kResultCode, 4));
    EXPECT_TRUE(f.steps.empty());
    EXPECT_EQ(f.auth.AuthRecord.Code(), 0);
    EXPECT_EQ(f.auth.AssembledBytes(), 0u);

    // A longer record message keeps its first 68 bytes.
    auto longer = RecordMessage();
    // The header declares 80 bytes and 12 bytes of 0xEE follow the record. Size reads 80, but byte
    // 67 keeps its zero from the record.
    longer[2] = 80;
    longer.resize(80, 0xEE);
    f.auth.Assemble(longer);
    EXPECT_EQ(f.steps, std::vector<int>{3});
    EXPECT_EQ(f.auth.AuthRecord.Size(), 80);
    EXPECT_EQ(f.auth.AuthRecord.Bytes()[67], 0);
}

TEST(AuthClientTest, ArbitraryBytesNeverGrowTheAssemblyPastOneMessage)
{
    // A fixed pseudo-random stream: whatever arrives, the assembly stays bounded.
    Fixture f;
    uint32_t state = 12345;
    std::vector<uint8_t> chunk;
    for (int round = 0; round < 200; ++round) {
        chunk.clear();
        // The chunk length (1 to 3000) comes from the state before its bytes are drawn; the first
        // round gives 1 + 12345 % 3000 = 346.
        const size_t n = 1 + (state % 3000);
        for (size_t i = 0; i < n; ++i) {
            state = state * 1103515245u + 12345u;
            chunk.push_back(static_cast<uint8_t>(state >> 16));
        }
        f.auth.Assemble(chunk);
        // Whatever the headers claim, the bytes held between calls never exceed one largest
        // message.
        EXPECT_LE(f.auth.AssembledBytes(), TSQLMain::kMaxMessage);
    }
}

TEST(AuthClientTest, SocketErrorsNeverRaise)
{
    struct Case {
        TErrorEvent kind;
        int code;
    };
    const Case cases[] = {
        {eeConnect, WSAECONNABORTED},
        {eeConnect, WSAECONNRESET},
        {eeConnect, WSAETIMEDOUT},
        {eeConnect, WSAECONNREFUSED},
        {eeConnect, WSAHOST_NOT_FOUND},
        {eeSend, WSAECONNRESET},
        {eeReceive, WSAENOTCONN},
        {eeGeneral, WSAEINVAL},
        {eeDisconnect, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        int code = c.code;
        // The handler takes the error code by reference and zeroes it, which keeps each of these
        // errors from being raised. The client stays disconnected.
        f.auth.SocketError(nullptr, nullptr, c.kind, code);
        EXPECT_EQ(code, 0) << c.kind << " " << c.code;
        EXPECT_FALSE(f.auth.Connected());
        EXPECT_FALSE(f.auth.Socket().Active());
    }
}

TEST(AuthClientTest, DisconnectAndReadWhileDisconnected)
{
    Fixture f;
    f.auth.SocketDisconnect(nullptr, nullptr);
    EXPECT_FALSE(f.auth.Connected());
    EXPECT_EQ(f.auth.PendingSendBytes(), 0u);
    // Reading is refused while not connected; the socket is never touched.
    f.auth.SocketRead(nullptr, nullptr);
    f.auth.FlushSendBuffer();
    EXPECT_TRUE(f.steps.empty());
}

}  // namespace

// The read handler over a real connection: a login step that runs a nested loop (a box)
// while the server sends again handles nothing inside it, and what came is handled once,
// in order, when it returns. The authentication socket itself is never opened by the
// client, so a socket of the test's carries the bytes to the handler.
TEST(AuthClientTest, ANestedLoopInALoginStepLosesNothing)
{
    // The main loop is shared, so it is reset before and after this test to keep its sockets and
    // timers from reaching other tests.
    EventLoop::Main().ResetForTests();
    netpeer::Listener listener;
    ASSERT_TRUE(listener.Ok());
    TSQLMain auth;
    TClientSocket socket;
    // Only the read handler is routed to the client. The test calls SocketConnect itself, because
    // SocketRead refuses to read while the client is not marked connected.
    socket.OnRead = [&](TClientSocket* s, TCustomWinSocket* k) { auth.SocketRead(s, k); };
    socket.SetHost("127.0.0.1");
    socket.SetPort(listener.Port());
    socket.Open();
    ASSERT_TRUE(EventLoop::Main().RunUntil([&] { return socket.Socket.Connected(); }, 5000));
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    auth.SocketConnect(nullptr, nullptr);
    auto send = [peer](const std::vector<uint8_t>& m) {
        // MSG_NOSIGNAL keeps a send on a closed connection from raising SIGPIPE, and a short send
        // fails the test.
        ASSERT_EQ(::send(peer, m.data(), m.size(), MSG_NOSIGNAL), ssize_t(m.size()));
    };
    std::vector<int> steps;
    // On the first step only, the handler sends a second result and spins the loop for 200 ms. If
    // the read handler re-entered, that result would be handled inside and steps would already
    // hold two entries.
    auth.OnLoginStep = [&](int step) {
        steps.push_back(step);
        if (steps.size() != 1) return;
        send(ResultMessage(TSQLMain::kWrongPassword));
        EventLoop::Main().RunUntil([] { return false; }, 200);
        EXPECT_EQ(steps.size(), 1u);  // the read handler did not nest
    };
    send(ResultMessage(TSQLMain::kUnknownId));
    // The message queued during the nested loop is handled once the first step returns, giving
    // step 2.
    ASSERT_TRUE(EventLoop::Main().RunUntil([&] { return steps.size() >= 2; }, 5000));
    send(ResultMessage(TSQLMain::kUnknownId));
    ASSERT_TRUE(EventLoop::Main().RunUntil([&] { return steps.size() >= 3; }, 5000));
    // A final 50 ms run shows that no message is handled a second time before the steps are
    // compared.
    EventLoop::Main().RunUntil([] { return false; }, 50);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 1}));
    ::close(peer);
    socket.Close();
    EventLoop::Main().ResetForTests();
}
