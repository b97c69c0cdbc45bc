/*
 * Drives TClientSocket against loopback peers through the main event loop and checks the order of
 * its events, the Windows Sockets codes it reports and the state it is left in. The fixture resets
 * the loop around each test and collects what reaches the socket exception handler in reported.
 * TearDown also checks the loop's consistency. Recorder binds every handler of a socket and logs
 * each event as a string, so most tests compare that log with an expected sequence. Waiting goes
 * through RunUntil, whose result the tests assert.
 */
#include "platform/net/ClientSocket.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/net/tests/LoopbackPeer.h"
#include "platform/loop/EventLoop.h"

namespace {

using netpeer::Listener;

EventLoop& Loop() { return EventLoop::Main(); }

// Runs the main loop until done holds, bounded by netpeer::kWaitMs. The tests assert the result,
// so a wait that ends without done fails the test.
bool RunUntil(const std::function<bool()>& done) { return Loop().RunUntil(done, netpeer::kWaitMs); }

// Records every event of one socket in order, as "connecting", "connect", "read",
// "write", "disconnect" and "error:<kind>:<code>".
struct Recorder {
    std::vector<std::string> log;
    // The bytes the OnRead handler drained, in arrival order.
    std::string received;
    bool suppress = true;  // the error handler clears the code, as the client's handlers do
    // When false, OnRead only logs and leaves the data unread, so a test can see whether the
    // socket wakes the handler again.
    bool readOnRead = true;

    void Bind(TClientSocket& s)
    {
        s.OnConnecting = [this](TClientSocket*, TCustomWinSocket*) { log.push_back("connecting"); };
        s.OnConnect = [this](TClientSocket*, TCustomWinSocket*) { log.push_back("connect"); };
        s.OnDisconnect = [this](TClientSocket*, TCustomWinSocket*) { log.push_back("disconnect"); };
        s.OnWrite = [this](TClientSocket*, TCustomWinSocket*) { log.push_back("write"); };
        s.OnRead = [this](TClientSocket*, TCustomWinSocket* socket) {
            log.push_back("read");
            if (!readOnRead) return;
            char buf[7];  // small on purpose: data is taken in several receives
            // Drains until ReceiveLength reports nothing left, so one read event may take several
            // receives of at most 7 bytes. A result of 0 or less ends the loop early.
            while (socket->ReceiveLength() > 0) {
                int n = socket->ReceiveBuf(buf, sizeof buf);
                if (n <= 0) break;
                received.append(buf, static_cast<size_t>(n));
            }
        };
        // The kind is logged as its number, so "error:3:10061" is kind 3 with WSAECONNREFUSED.
        // Clearing code is what keeps the socket from raising ESocketError to the exception
        // handler.
        s.OnError = [this](TClientSocket*, TCustomWinSocket*, TErrorEvent kind, int& code) {
            log.push_back("error:" + std::to_string(kind) + ":" + std::to_string(code));
            if (suppress) code = 0;
        };
    }
    // Counts exact matches, so an error must be named whole, code included; Has is Count above
    // zero.
    int Count(const std::string& what) const
    {
        int n = 0;
        for (const auto& e : log) n += e == what;
        return n;
    }
    bool Has(const std::string& what) const { return Count(what) > 0; }
};

struct ClientSocketTest : ::testing::Test {
    std::vector<std::string> reported;  // what reached the socket exception handler
    void SetUp() override
    {
        // ResetForTests runs before and after each test, around the consistency check.
        Loop().ResetForTests();
        // Every exception the sockets raise toward the handler lands in reported as its what()
        // text. Tests read it to tell a raised error from a suppressed one.
        SetSocketExceptionHandler(
            [this](const std::exception& e) { reported.push_back(e.what()); });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it is removed before the fixture goes away. The
        // loop's consistency is checked before the reset that follows could hide a fault.
        SetSocketExceptionHandler(nullptr);
        EXPECT_EQ(Loop().CheckConsistency(), "");
        Loop().ResetForTests();
    }
    static void Aim(TClientSocket& s, const std::string& address, int port)
    {
        s.SetAddress(address);
        s.SetPort(port);
    }
    // Connects s to the listener on loopback and accepts there: the peer's descriptor, or
    // -1 after recording why as a failure. Handlers are bound before, so they see it all.
    static int ConnectAndAccept(Listener& listener, TClientSocket& s, const Recorder& r)
    {
        Aim(s, "127.0.0.1", listener.Port());
        s.SetActive(true);
        if (!RunUntil([&] { return r.Has("connect"); })) {
            ADD_FAILURE() << "no connect event";
            return -1;
        }
        // The accept comes only after the client saw its connect event; the connection is already
        // complete in the listener's backlog by then.
        const int peer = listener.Accept();
        if (peer < 0) ADD_FAILURE() << "the listener accepted nothing";
        return peer;
    }
};

TEST_F(ClientSocketTest, ConnectsThenReceivesDataThatArrivesInPieces)
{
    Listener listener;
    ASSERT_TRUE(listener.Ok());
    TClientSocket s;
    Recorder r;
    r.Bind(s);
    Aim(s, "127.0.0.1", listener.Port());
    // Activation only starts the attempt: the socket is active but not yet connected.
    s.SetActive(true);
    EXPECT_TRUE(s.Active());
    EXPECT_FALSE(s.Socket.Connected());
    EXPECT_TRUE(r.log.empty()) << "events follow activation, they do not run inside it";
    ASSERT_TRUE(RunUntil([&] { return r.Has("connect"); }));
    // Exactly two events, connecting before connect, and no write event among them.
    EXPECT_EQ(r.log, (std::vector<std::string>{"connecting", "connect"}));
    EXPECT_TRUE(s.Socket.Connected());
    EXPECT_EQ(s.Socket.RemoteAddress(), "127.0.0.1");
    EXPECT_EQ(s.Socket.RemotePort(), listener.Port());
    EXPECT_EQ(s.CheckConsistency(), "");

    int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    // Pieces of varied size, including NUL and control bytes. Each piece is awaited before the
    // next is written, so the 15-byte piece must pass through the 7-byte buffer in receives of 7,
    // 7 and 1.
    const std::vector<std::string> pieces = {
        "a", "bcdefghijklmnop", std::string("\0\1\2", 3), "xyz"};
    std::string all;
    for (const auto& piece : pieces) {
        all += piece;
        ASSERT_TRUE(netpeer::WriteAll(peer, piece));
        ASSERT_TRUE(RunUntil([&] { return r.received == all; })) << r.received;
    }
    EXPECT_GE(r.Count("read"), 1);
    EXPECT_FALSE(r.Has("disconnect"));
    close(peer);
}

TEST_F(ClientSocketTest, ConnectionFailuresReportTheConnectKindAndLeaveTheSocketInactive)
{
    struct Case {
        const char* name;
        std::string address;
        int port;
        int code;
    };
    const netpeer::RefusingPort refusing;
    // Each case names the code the connect-kind error must carry. A refused port gives 10061.
    // Ports 0, 65536 and -5 give 10049. An empty host, a name under "invalid" and a malformed
    // dotted number give 11001.
    const std::vector<Case> cases = {
        {"refused", "127.0.0.1", refusing.Port(), WSAECONNREFUSED},
        {"port zero", "127.0.0.1", 0, WSAEADDRNOTAVAIL},
        {"port above range", "127.0.0.1", 65536, WSAEADDRNOTAVAIL},
        {"negative port", "127.0.0.1", -5, WSAEADDRNOTAVAIL},
        {"no address", "", 80, WSAHOST_NOT_FOUND},
        {"reserved name", "broadcast.example.invalid", 80, WSAHOST_NOT_FOUND},
        {"malformed number", "999.1.2.3.4", 80, WSAHOST_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TClientSocket s;
        Recorder r;
        r.Bind(s);
        Aim(s, c.address, c.port);
        // Wraps the Recorder's handler to note whether the socket still reads as active while its
        // error is handled; every case expects it already inactive.
        bool activeInHandler = true;
        auto record = s.OnError;
        s.OnError = [&](TClientSocket* sender, TCustomWinSocket* socket, TErrorEvent kind,
                        int& code) {
            activeInHandler = sender->Active();
            record(sender, socket, kind, code);
        };
        s.SetActive(true);
        const std::string want = "error:3:" + std::to_string(c.code);
        // want is "error:3:<code>", for example "error:3:10061" in the refused case. On a timeout
        // the last logged event is printed to show what came instead.
        ASSERT_TRUE(RunUntil([&] { return r.Has(want); })) << (r.log.empty() ? "" : r.log.back());
        EXPECT_FALSE(activeInHandler);
        EXPECT_FALSE(s.Active());
        EXPECT_FALSE(r.Has("connect"));
        EXPECT_FALSE(r.Has("disconnect"));
        EXPECT_EQ(s.CheckConsistency(), "");
    }
    EXPECT_TRUE(reported.empty()) << "suppressed errors raise nothing";
}

// The refusing port the tests aim at stays theirs: no server started meanwhile, by this
// machine's other programs or tests, takes it and answers.
TEST(RefusingPort, NoServerTakesItWhileItIsHeld)
{
    const netpeer::RefusingPort refusing;
    ASSERT_NE(refusing.Port(), 0);
    // A server socket bound as servers usually bind, with SO_REUSEADDR, must still be refused
    // while refusing holds the port.
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(server, 0);
    int one = 1;
    setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);  // as servers bind
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(static_cast<uint16_t>(refusing.Port()));
    // bind must fail, and the reason must be EADDRINUSE rather than, say, a permission error.
    EXPECT_NE(bind(server, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    EXPECT_EQ(errno, EADDRINUSE);
    close(server);
}

TEST_F(ClientSocketTest, AnErrorLeftSetIsRaisedToTheExceptionHandlerAndTheLoopGoesOn)
{
    TClientSocket s;
    Recorder r;
    // The handler leaves the code set, so the refusal at connect is raised, and its message must
    // carry 10061.
    r.suppress = false;
    r.Bind(s);
    const netpeer::RefusingPort refusing;
    Aim(s, "127.0.0.1", refusing.Port());
    s.SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return !reported.empty(); }));
    EXPECT_NE(reported[0].find("10061"), std::string::npos) << reported[0];
    EXPECT_FALSE(s.Active());
    // Without an OnError handler the error is raised too.
    TClientSocket bare;
    Aim(bare, "127.0.0.1", refusing.Port());
    bare.SetActive(true);
    // Two reports: the bare socket's refusal came through the exception handler as well.
    ASSERT_TRUE(RunUntil([&] { return reported.size() == 2; }));
}

TEST_F(ClientSocketTest, NamesResolveAndFallBackAcrossAddressFamilies)
{
    // The name comes from the machine's own table of names, no name server; a machine
    // whose table lacks it has nothing to say about the socket.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int rc = getaddrinfo("localhost", nullptr, &hints, &found); rc != 0)
        GTEST_SKIP() << "localhost is not known here: " << gai_strerror(rc);
    freeaddrinfo(found);
    Listener v4;
    ASSERT_TRUE(v4.Ok());
    // "localhost" may name ::1 first, where nothing listens; the next address answers.
    TClientSocket s;
    Recorder r;
    r.Bind(s);
    s.SetHost("localhost");
    s.SetPort(v4.Port());
    s.SetActive(true);
    // Waiting for a refusal too makes a failure show in the log comparison rather than as a
    // timeout. The exact log allows only connecting and connect, so a refusal on ::1 must never
    // reach the handlers.
    ASSERT_TRUE(RunUntil([&] { return r.Has("connect") || r.Has("error:3:10061"); }));
    EXPECT_EQ(r.log, (std::vector<std::string>{"connecting", "connect"}));
    EXPECT_EQ(s.Socket.RemoteAddress(), "127.0.0.1");
}

TEST_F(ClientSocketTest, ConnectsOverIpv6)
{
    // Listener(true) is the IPv6 listener; when it is not Ok the machine has no IPv6 loopback and
    // the test is skipped.
    Listener v6(true);
    if (!v6.Ok()) GTEST_SKIP() << "no IPv6 loopback here";
    TClientSocket s;
    Recorder r;
    r.Bind(s);
    Aim(s, "::1", v6.Port());
    s.SetActive(true);
    // Stops on a connect or on any second event, so an error shows in the log comparison instead
    // of as a timeout.
    ASSERT_TRUE(RunUntil([&] { return r.Has("connect") || r.log.size() > 1; }));
    EXPECT_EQ(r.log, (std::vector<std::string>{"connecting", "connect"}));
    EXPECT_EQ(s.Socket.RemoteAddress(), "::1");
}

TEST_F(ClientSocketTest, PeerCloseDeliversTheLastDataThenOneDisconnect)
{
    Listener listener;
    TClientSocket s;
    Recorder r;
    r.Bind(s);
    int peer = ConnectAndAccept(listener, s, r);
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(netpeer::WriteAll(peer, "last words"));
    // The data is written before the close, so the socket must hand it to OnRead before its single
    // disconnect.
    close(peer);
    ASSERT_TRUE(RunUntil([&] { return r.Has("disconnect"); }));
    EXPECT_EQ(r.received, "last words");
    EXPECT_EQ(r.Count("disconnect"), 1);
    EXPECT_FALSE(s.Active());
    // After the disconnect the socket is inactive, and ReceiveBuf answers -1, as it does on a
    // socket that never connected.
    EXPECT_EQ(s.Socket.ReceiveBuf(nullptr, 0), -1);
    // Running pending work once more must not add a second disconnect.
    Loop().ProcessPending();
    EXPECT_EQ(r.Count("disconnect"), 1);
}

TEST_F(ClientSocketTest, PeerResetIsAnErrorFollowedByOneDisconnect)
{
    Listener listener;
    TClientSocket s;
    Recorder r;
    r.Bind(s);
    int peer = ConnectAndAccept(listener, s, r);
    ASSERT_GE(peer, 0);
    // CloseWithReset ends the connection abortively. The socket reports an eeDisconnect error with
    // 10054 (connection reset) before its one disconnect.
    netpeer::CloseWithReset(peer);
    ASSERT_TRUE(RunUntil([&] { return r.Has("disconnect"); }));
    EXPECT_EQ(r.log,
        (std::vector<std::string>{"connecting", "connect",
            "error:" + std::to_string(eeDisconnect) + ":10054", "disconnect"}));
    EXPECT_FALSE(s.Active());
}

TEST_F(ClientSocketTest, DeactivatingFiresDisconnectSynchronouslyOnlyWhenConnected)
{
    Listener listener;
    TClientSocket s;
    Recorder r;
    r.Bind(s);
    Aim(s, "127.0.0.1", listener.Port());

    s.SetActive(true);
    s.SetActive(false);  // still connecting: nothing to report, nothing may follow
    Loop().ProcessPending();
    EXPECT_TRUE(r.log.empty());

    s.SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return r.Has("connect"); }));
    // Deactivating a connected socket fires disconnect before SetActive returns; a second
    // SetActive(false) on the inactive socket adds nothing.
    s.SetActive(false);
    EXPECT_EQ(r.log.back(), "disconnect");
    EXPECT_FALSE(s.Active());
    s.SetActive(false);
    EXPECT_EQ(r.Count("disconnect"), 1);
    // The listener accepts only now, on a connection that completed earlier; the peer then reads
    // end of stream with no data.
    int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    EXPECT_EQ(netpeer::ReadToEnd(peer), "") << "the peer sees an orderly close";
    close(peer);
}

TEST_F(ClientSocketTest, ReAimsOneObjectAtAnotherServer)
{
    Listener first, second;
    TClientSocket s;
    Recorder r;
    r.Bind(s);
    Aim(s, "127.0.0.1", first.Port());
    s.SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return r.Has("connect"); }));
    // Changing the port or address of an active socket throws ESocketError; setting the current
    // port again does not.
    EXPECT_THROW(s.SetPort(second.Port()), ESocketError);
    EXPECT_THROW(s.SetAddress("127.0.0.2"), ESocketError);
    EXPECT_NO_THROW(s.SetPort(first.Port())) << "an unchanged value is no change";
    s.SetActive(false);
    // Once inactive, the socket takes the new port, and the same object connects a second time.
    s.SetPort(second.Port());
    s.SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return r.Count("connect") == 2; }));
    EXPECT_EQ(s.Socket.RemotePort(), second.Port());
    int peer = second.Accept();
    ASSERT_GE(peer, 0);
    // SendText returns the bytes taken: all 5 of "hello", into an empty buffer.
    EXPECT_EQ(s.Socket.SendText("hello"), 5);
    close(peer);
}

TEST_F(ClientSocketTest, ReconnectsFromInsideItsOwnErrorHandler)
{
    Listener listener;
    TClientSocket s;
    Recorder r;
    r.Bind(s);
    auto record = s.OnError;
    // As the session does: a failed server is followed by the next one of the list.
    s.OnError = [&](TClientSocket* sender, TCustomWinSocket* socket, TErrorEvent kind, int& code) {
        record(sender, socket, kind, code);
        // Inside OnError the handler deactivates, re-aims and reactivates. The log shows the
        // refusal followed by a fresh connecting and connect, with no disconnect for the failed
        // attempt.
        sender->SetActive(false);
        sender->SetPort(listener.Port());
        sender->SetActive(true);
    };
    const netpeer::RefusingPort refusing;
    Aim(s, "127.0.0.1", refusing.Port());
    s.SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return r.Has("connect"); }));
    EXPECT_EQ(
        r.log, (std::vector<std::string>{"connecting", "error:3:10061", "connecting", "connect"}));
}

TEST_F(ClientSocketTest, ClosingOrDestroyingFromInsideEveryEventIsSafe)
{
    enum class Act { Close, Destroy };
    struct Case {
        const char* event;
        Act act;
    };
    // Each event is paired with closing or freeing the socket from within it; disconnect and error
    // are paired only with freeing.
    const std::vector<Case> cases = {
        {"connecting", Act::Close},
        {"connecting", Act::Destroy},
        {"connect", Act::Close},
        {"connect", Act::Destroy},
        {"read", Act::Close},
        {"read", Act::Destroy},
        {"disconnect", Act::Destroy},
        {"error", Act::Destroy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.event) + (c.act == Act::Close ? " close" : " destroy"));
        Listener listener;
        const netpeer::RefusingPort refusing;
        auto s = std::make_unique<TClientSocket>();
        Recorder r;
        r.Bind(*s);
        bool acted = false;
        // act either deactivates through sender or resets s, freeing the socket while its own
        // handler is still running. After a reset, sender points at freed memory, so act is always
        // the last thing a wrapper does.
        auto act = [&](TClientSocket* sender) {
            acted = true;
            if (c.act == Act::Close)
                sender->SetActive(false);
            else
                s.reset();
        };
        const std::string ev = c.event;
        // wrap keeps the Recorder's handler as inner and calls act after it, only for the chosen
        // event, so the log still records the event that triggered the close.
        auto wrap = [&](TSocketNotifyEvent& event, const char* name) {
            auto inner = event;
            event = [&, inner, name](TClientSocket* sender, TCustomWinSocket* socket) {
                inner(sender, socket);
                if (ev == name) act(sender);
            };
        };
        wrap(s->OnConnecting, "connecting");
        wrap(s->OnConnect, "connect");
        wrap(s->OnRead, "read");
        wrap(s->OnDisconnect, "disconnect");
        auto innerError = s->OnError;
        s->OnError = [&, innerError](TClientSocket* sender, TCustomWinSocket* socket, TErrorEvent k,
                         int& code) {
            innerError(sender, socket, k, code);
            if (ev == "error") act(sender);
        };
        // The error case aims at the refusing port so that an error event is sure to come; every
        // other case connects to the listener.
        Aim(*s, "127.0.0.1", ev == "error" ? refusing.Port() : listener.Port());
        s->SetActive(true);
        int peer = -1;
        bool accepted = false;
        // Once connect is seen, the condition accepts and writes "data", which brings the read
        // event. In the disconnect case the peer closes at once, so the socket meets end of
        // stream.
        ASSERT_TRUE(RunUntil([&] {
            if (acted) return true;
            if (!accepted && r.Has("connect")) {
                accepted = true;
                peer = listener.Accept();
                netpeer::WriteAll(peer, "data");
                if (ev == "disconnect") {
                    close(peer);
                    peer = -1;
                }
            }
            return false;
        }));
        Loop().ProcessPending();  // nothing of the socket may run after it was closed or freed
        // s is null in the Destroy cases, so only a socket closed from inside its handler is
        // checked.
        if (s) {
            EXPECT_FALSE(s->Active());
            EXPECT_EQ(s->CheckConsistency(), "");
        }
        if (peer >= 0) close(peer);
        // At most one disconnect, whichever event acted.
        EXPECT_LE(r.Count("disconnect"), 1);
    }
}

TEST_F(ClientSocketTest, OnReadIsGivenAgainOnlyAfterAReceive)
{
    Listener listener;
    TClientSocket s;
    Recorder r;
    r.readOnRead = false;  // a handler that refuses re-entry reads nothing
    r.Bind(s);
    int peer = ConnectAndAccept(listener, s, r);
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(netpeer::WriteAll(peer, "0123456789"));
    ASSERT_TRUE(RunUntil([&] { return r.Has("read"); }));
    // Twenty loop turns: the 10 unread bytes must not produce a second read event.
    for (int i = 0; i < 20; ++i) Loop().RunOnce(0);
    EXPECT_EQ(r.Count("read"), 1) << "unread data must not wake the loop again and again";
    EXPECT_EQ(s.Socket.ReceiveLength(), 10);

    char buf[4];
    // Taking 4 of the 10 bytes earns another read event, and 6 bytes remain for it.
    EXPECT_EQ(s.Socket.ReceiveBuf(buf, sizeof buf), 4);
    ASSERT_TRUE(RunUntil([&] { return r.Count("read") == 2; }));
    EXPECT_EQ(s.Socket.ReceiveLength(), 6);
    close(peer);
}

TEST_F(ClientSocketTest, ReadHandlerThatRunsAModalLoopIsNotReenteredInALoop)
{
    Listener listener;
    TClientSocket s;
    Recorder r;
    r.Bind(s);
    int peer = ConnectAndAccept(listener, s, r);
    ASSERT_GE(peer, 0);

    // The session's read handler: a reading flag refuses re-entry, and handling the
    // first message shows a modal notice (a nested loop) while more data arrives.
    bool reading = false;
    int refused = 0;
    bool modalShown = false;
    std::string got;
    s.OnRead = [&](TClientSocket*, TCustomWinSocket* socket) {
        // This call is a re-entry: OnRead was given while the outer call ran its nested loop. It
        // is counted and refused.
        if (reading) {
            ++refused;
            return;
        }
        reading = true;
        char buf[64];
        do {
            int n = socket->ReceiveBuf(buf, sizeof buf);
            if (n > 0) got.append(buf, static_cast<size_t>(n));
            if (!modalShown) {
                modalShown = true;
                // "second" arrives while the nested loop runs, which brings the re-entrant read
                // that must be refused.
                netpeer::WriteAll(peer, "second");
                // The nested loop runs until the re-entry was refused, then a while longer so
                // that a spinning socket would show; a timer proves the loop is not starved.
                int ticks = 0;
                int timer = Loop().AddTimer(10, [&] { ++ticks; });
                Loop().RunUntil([&] { return refused > 0 && ticks >= 3; }, netpeer::kWaitMs);
                Loop().RemoveTimer(timer);
            }
        } while (socket->Connected() && socket->ReceiveLength() > 0);
        reading = false;
    };
    ASSERT_TRUE(netpeer::WriteAll(peer, "first"));
    ASSERT_TRUE(RunUntil([&] { return got == "firstsecond"; })) << got;
    // Exactly one refusal: the unread "second" did not wake OnRead over and over during the nested
    // loop.
    EXPECT_EQ(refused, 1);
    ASSERT_TRUE(netpeer::WriteAll(peer, "third"));
    ASSERT_TRUE(RunUntil([&] { return got == "firstsecondthird"; })) << got;
    // "third" comes through an ordinary read event with no further refusal, so the flag was
    // cleared and the socket still delivers data.
    EXPECT_EQ(refused, 1);
    close(peer);
}

TEST_F(ClientSocketTest, ShortSendsThenOneWriteEventOnceThePeerDrains)
{
    Listener listener;
    TClientSocket s;
    Recorder r;
    r.Bind(s);
    int peer = ConnectAndAccept(listener, s, r);
    ASSERT_GE(peer, 0);

    // A recognisable stream, so that the peer can check every byte arrived once, in order.
    std::string chunk(65536, '\0');
    std::string sent;
    // The byte at stream offset k is k*7 mod 251, so a lost, doubled or reordered byte changes the
    // content, not only the length. Offset 40 gives 280 mod 251 = 29.
    auto nextChunk = [&] {
        for (size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = static_cast<char>((sent.size() + i) * 7 % 251);
    };
    int shortSend = -1;
    // Sends 64 KiB chunks, bounded at 64 MiB, until one is taken only in part. The peer reads
    // nothing meanwhile, so the buffers are bound to fill.
    while (sent.size() < (64u << 20)) {
        nextChunk();
        int n = s.Socket.SendBuf(chunk.data(), static_cast<int>(chunk.size()));
        ASSERT_GE(n, 0);
        sent.append(chunk, 0, static_cast<size_t>(n));
        if (n < static_cast<int>(chunk.size())) {
            shortSend = n;
            break;
        }
    }
    ASSERT_GE(shortSend, 0) << "the socket never filled up";
    // A short send by itself fires no write event, and a zero-length send returns 0.
    EXPECT_FALSE(r.Has("write"));
    EXPECT_EQ(s.Socket.SendBuf(chunk.data(), 0), 0);

    // The peer drains from the loop, so that the loop may wait for the socket's room.
    std::string got;
    // The drain watch reads the peer as data arrives, making the room whose return the socket
    // reports as a write event.
    int drain = Loop().WatchFd(peer, kFdRead, [&](unsigned) { netpeer::ReadWaiting(peer, got); });
    ASSERT_TRUE(RunUntil([&] { return r.Has("write"); })) << got.size() << " of " << sent.size();
    // One write event for the one short send, however many loop turns the drain took.
    EXPECT_EQ(r.Count("write"), 1);
    // The rest goes out after the event; the peer receives everything exactly once.
    std::string tail = "tail";
    // SendText may take only part of "tail" as well. The loop erases what went out and turns the
    // loop so the drain makes room.
    while (!tail.empty()) {
        int n = s.Socket.SendText(tail);
        ASSERT_GE(n, 0);
        tail.erase(0, static_cast<size_t>(n));
        Loop().RunOnce(100);
    }
    sent += "tail";
    // The drain watch is removed before deactivating; the orderly close then lets ReadToEnd
    // collect the rest, up to end of stream.
    Loop().UnwatchFd(drain);
    s.SetActive(false);
    got += netpeer::ReadToEnd(peer);
    EXPECT_EQ(got.size(), sent.size());
    // EXPECT_TRUE on == reports only the expression, not megabytes of both strings.
    EXPECT_TRUE(got == sent);
    close(peer);
}

TEST_F(ClientSocketTest, SendAfterThePeerVanishedIsAnErrorNotASignal)
{
    Listener listener;
    TClientSocket s;
    Recorder r;
    r.Bind(s);
    int peer = ConnectAndAccept(listener, s, r);
    ASSERT_GE(peer, 0);
    // After a reset, the socket may send up to 50 times. The send that meets the reset must fail
    // as an error of kind 1, not end the process with SIGPIPE.
    netpeer::CloseWithReset(peer);
    int result = 0;
    std::string msg(1000, 'x');
    for (int i = 0; i < 50 && result >= 0 && s.Active(); ++i) result = s.Socket.SendText(msg);
    // Either the send failed (reported, suppressed, -1) or the loop noticed the reset first.
    if (result < 0) {
        // The code is either 10054 or 10053, since a write to a dropped connection can fail as a
        // reset or as EPIPE, which SocketErrors maps to 10053.
        EXPECT_TRUE(r.Has("error:1:10054") || r.Has("error:1:10053")) << r.log.back();
    }
    ASSERT_TRUE(RunUntil([&] { return r.Has("disconnect"); }));
    EXPECT_EQ(r.Count("disconnect"), 1);
}

TEST_F(ClientSocketTest, UnsuppressedReceiveErrorRaisesESocketError)
{
    Listener listener;
    TClientSocket s;
    Recorder r;
    r.suppress = false;
    r.Bind(s);
    // Without OnRead, no handler receives data and meets the reset before the test's own
    // ReceiveBuf.
    s.OnRead = nullptr;
    // The loop does not run after the connect, so the receive call is the first to meet
    // the reset.
    int peer = ConnectAndAccept(listener, s, r);
    ASSERT_GE(peer, 0);
    netpeer::CloseWithReset(peer);
    char buf[16];
    bool raised = false;
    // Polls up to 1000 times, 1 ms apart: a result of 0 retries, and any other result ends the
    // loop without a raise.
    for (int i = 0; i < 1000 && !raised; ++i) {
        try {
            if (s.Socket.ReceiveBuf(buf, sizeof buf) != 0) break;
        } catch (const ESocketError& e) {
            raised = true;
            EXPECT_NE(std::string(e.what()).find("10054"), std::string::npos) << e.what();
        }
        if (!raised) usleep(1000);
    }
    EXPECT_TRUE(raised);
    // The error has kind 2 with 10054, and because the code was left set, ReceiveBuf threw it to
    // its caller.
    EXPECT_TRUE(r.Has("error:2:10054"));
}

TEST_F(ClientSocketTest, DestroyedBeforeTheLoopRunsLeavesNothingBehind)
{
    Listener listener;
    bool fired = false;
    {
        TClientSocket s;
        s.OnConnecting = [&](TClientSocket*, TCustomWinSocket*) { fired = true; };
        s.OnError = [&](TClientSocket*, TCustomWinSocket*, TErrorEvent, int&) { fired = true; };
        Aim(s, "127.0.0.1", listener.Port());
        // The first socket is freed right after SetActive, before the loop runs, so neither its
        // connecting nor its error event may fire.
        s.SetActive(true);
    }
    {
        TClientSocket s;  // destroyed while connected, without events
        s.OnDisconnect = [&](TClientSocket*, TCustomWinSocket*) { fired = true; };
        Aim(s, "127.0.0.1", listener.Port());
        s.SetActive(true);
        // The second socket is freed while connected, and its disconnect handler must not run.
        ASSERT_TRUE(RunUntil([&] { return s.Socket.Connected(); }));
    }
    Loop().ProcessPending();
    EXPECT_FALSE(fired);
    int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    // The accepted peer reads end of stream with no data.
    EXPECT_EQ(netpeer::ReadToEnd(peer), "");
    close(peer);
}

TEST_F(ClientSocketTest, CallsOnAnInactiveSocketAnswerPlainly)
{
    TClientSocket s;
    char buf[4] = {};
    // An inactive socket answers -1 to receive and send calls, and empty, zero or false to
    // queries.
    EXPECT_EQ(s.Socket.ReceiveBuf(buf, 4), -1);
    EXPECT_EQ(s.Socket.SendBuf(buf, 4), -1);
    EXPECT_EQ(s.Socket.SendText("x"), -1);
    EXPECT_EQ(s.Socket.ReceiveLength(), 0);
    EXPECT_FALSE(s.Socket.Connected());
    EXPECT_EQ(s.Socket.RemoteAddress(), "");
    EXPECT_EQ(s.Socket.RemotePort(), 0);
    EXPECT_FALSE(s.Active());
    EXPECT_EQ(s.CheckConsistency(), "");
}

TEST_F(ClientSocketTest, ConnectionThatIsNeverAnsweredTimesOut)
{
    // A connection attempt that never completes: the read end of a pipe whose writer
    // stays open is never writable and never fails.
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK), 0);
    int attempts = 0;
    // Replaces the connect starter, so the attempt gets a duplicate of the pipe's read end instead
    // of a real socket; attempts counts the calls.
    TClientSocket::SetConnectStarterForTests([&](const sockaddr*, socklen_t) {
        ++attempts;
        return dup(pipeFds[0]);
    });
    // The loop's clock becomes a FakeClock, and the elapsed time checked below is read from it; it
    // must cover the 3000 ms timeout.
    auto clock = std::make_shared<FakeClock>();
    Loop().SetClock(clock);
    TClientSocket s;
    Recorder r;
    r.Bind(s);
    s.SetConnectTimeout(3000);
    const netpeer::RefusingPort refusing;  // the seam stands in for the connection anyway
    Aim(s, "127.0.0.1", refusing.Port());
    const uint64_t start = clock->NowMs();
    s.SetActive(true);
    ASSERT_TRUE(Loop().RunUntil([&] { return r.log.size() >= 2; }, 60000));
    // The starter is reset right after the wait, so nothing after this test connects through the
    // pipe.
    TClientSocket::SetConnectStarterForTests({});
    EXPECT_EQ(attempts, 1);
    // One attempt, then a connect-kind error with 10060 (timed out): no retry and no connect.
    EXPECT_EQ(r.log, (std::vector<std::string>{"connecting", "error:3:10060"}));
    EXPECT_GE(clock->NowMs() - start, 3000u);
    EXPECT_FALSE(s.Active());
    close(pipeFds[0]);
    close(pipeFds[1]);
}

TEST_F(ClientSocketTest, ExceptionsFromHandlersAreReportedAndTheSocketStaysUsable)
{
    Listener listener;
    TClientSocket s;
    Recorder r;
    r.Bind(s);
    s.OnConnect = [&](TClientSocket*, TCustomWinSocket*) {
        r.log.push_back("connect");
        // The throw leaves OnConnect. The exception handler gets its text exactly once, and the
        // socket stays connected and keeps reading.
        throw EInvalidOperation("handler failed");
    };
    Aim(s, "127.0.0.1", listener.Port());
    s.SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return r.Has("connect"); }));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "handler failed");
    EXPECT_TRUE(s.Socket.Connected());
    int peer = listener.Accept();
    ASSERT_TRUE(netpeer::WriteAll(peer, "still here"));
    ASSERT_TRUE(RunUntil([&] { return r.received == "still here"; }));
    close(peer);
}

}  // namespace
