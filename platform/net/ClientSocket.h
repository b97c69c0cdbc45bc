#pragma once
// TClientSocket: the non-blocking TCP client component the session rests on. Setting
// Active connects in the background; the outcome (OnConnecting then OnConnect, or
// OnError of kind eeConnect) and every later event arrive on the loop thread, also
// inside modal loops. One object serves many connections: deactivate, re-aim Address
// or Host and Port, activate again.
//
// Events follow the Windows model the handlers were written for:
// - OnRead is given once for data waiting and is given again only after a receive call
//   (ReceiveBuf), as Windows re-enables FD_READ; so a handler that refuses re-entry
//   inside a modal loop cannot make the loop spin. Until that receive the connection
//   is not watched for reading, so a close by the peer is noticed after it; a handler
//   that refuses a notice therefore owes itself a later turn (TReadTurnGuard).
// - OnWrite is given once the socket takes data again after a send that it accepted
//   only in part or not at all.
// - OnDisconnect is given exactly once per established connection: when the peer
//   closes it, when an error breaks it, or synchronously inside SetActive(false).
// - OnError (Sender, Socket, ErrorEvent, ErrorCode) carries a Windows Sockets code
//   (SocketErrors.h). A handler that sets ErrorCode to 0 suppresses the error;
//   otherwise the socket raises ESocketError from a receive or send call, and passes it
//   to the socket exception handler when it arose inside the loop.
// Every failure to establish a connection (name lookup included, WSAHOST_NOT_FOUND) is
// of kind eeConnect and leaves the socket inactive before OnError runs; a connection
// attempt that outlasts ConnectTimeout fails with WSAETIMEDOUT.
//
// Handlers may deactivate, re-aim, reactivate or destroy the socket; nothing of the
// component is touched after a handler that destroyed it.
//
// Everything runs on the loop thread (EventLoop::Main).
//
// Invariants (CheckConsistency): a descriptor is open exactly while it is watched, and
// only while active (connected means open); the connect timer exists only while
// connecting; OnWrite is awaited only while connected.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/socket.h>

#include "platform/net/SocketErrors.h"

class TClientSocket;
class TCustomWinSocket;

enum TErrorEvent : int {
    eeGeneral = 0,
    eeSend = 1,
    eeReceive = 2,
    eeConnect = 3,
    eeDisconnect = 4,
    eeAccept = 5,
    eeLookup = 6,
};

using TSocketNotifyEvent = std::function<void(TClientSocket* Sender, TCustomWinSocket* Socket)>;
using TSocketErrorEvent = std::function<void(
    TClientSocket* Sender, TCustomWinSocket* Socket, TErrorEvent ErrorEvent, int& ErrorCode)>;

// Receives the ESocketError of an unsuppressed error that arose inside the loop, and any
// exception that escapes a socket's event handler, so that neither ends the program.
// The default writes the message to standard error. Pass nullptr to restore it.
void SetSocketExceptionHandler(std::function<void(const std::exception&)> handler);

// The connection's data side, as handed to every event. Calls on a socket that is not
// connected do nothing and answer -1 (ReceiveBuf, SendBuf, SendText) or 0.
class TCustomWinSocket {
public:
    TCustomWinSocket(const TCustomWinSocket&) = delete;
    TCustomWinSocket& operator=(const TCustomWinSocket&) = delete;

    // Bytes read into buf (at most count): 0 when none are waiting or the peer has
    // closed, -1 after an error (OnError eeReceive first; raises ESocketError unless the
    // handler cleared the code). Re-enables OnRead.
    int ReceiveBuf(void* buf, int count);
    // Bytes waiting to be read now (FIONREAD).
    int ReceiveLength() const;
    // Bytes the socket accepted (0 to count; fewer when its buffer is full, then OnWrite
    // follows once it takes data again), or -1 after an error (OnError eeSend first;
    // raises ESocketError unless the handler cleared the code).
    int SendBuf(const void* buf, int count);
    int SendText(const std::string& text);

    bool Connected() const;
    // The peer's numeric address and port while connected; empty and 0 otherwise.
    std::string RemoteAddress() const;
    int RemotePort() const;

private:
    friend class TClientSocket;
    explicit TCustomWinSocket(TClientSocket& owner) : owner_(owner) { }
    TClientSocket& owner_;
};

// The non-blocking client socket component with its events on the loop thread.
class TClientSocket {
public:
    // Windows gives up on an unanswered connection after about 21 seconds.
    // Starts a non-blocking connection attempt to one address: the descriptor, its
    // connection in progress or made, or -1 with errno set. Tests put their own in place
    // (an empty one restores the real one) to stand for peers that loopback cannot
    // imitate, such as one that never completes the handshake.
    using TConnectStarter = std::function<int(const sockaddr* address, socklen_t length)>;
    static void SetConnectStarterForTests(TConnectStarter starter);

    static constexpr uint32_t kDefaultConnectTimeoutMs = 21000;

    TClientSocket();
    ~TClientSocket();  // closes without events
    TClientSocket(const TClientSocket&) = delete;
    TClientSocket& operator=(const TClientSocket&) = delete;

    TCustomWinSocket Socket;

    TSocketNotifyEvent OnConnecting;  // the connection attempt starts (after name lookup)
    TSocketNotifyEvent OnConnect;
    TSocketNotifyEvent OnDisconnect;
    TSocketNotifyEvent OnRead;
    TSocketNotifyEvent OnWrite;
    TSocketErrorEvent OnError;

    // Where to connect: Address when set, else Host; either may be a name or a numeric
    // IPv4 or IPv6 address. Changing them while active raises ESocketError.
    const std::string& Address() const { return address_; }
    void SetAddress(const std::string& address);
    const std::string& Host() const { return host_; }
    void SetHost(const std::string& host);
    int Port() const { return port_; }
    void SetPort(int port);
    // 0 waits as long as the system does.
    uint32_t ConnectTimeout() const { return connectTimeoutMs_; }
    void SetConnectTimeout(uint32_t ms) { connectTimeoutMs_ = ms; }

    // True from activation until deactivation or the loss of the connection.
    bool Active() const { return state_ != State::Closed; }
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }

    std::string CheckConsistency() const;

private:
    friend class TCustomWinSocket;
    enum class State { Closed, Connecting, Connected };

    void BeginConnect(uint64_t generation);
    void TryNextAddress();
    void FailConnect(int code);
    void OnReady(unsigned ready);
    void OnConnectReady(unsigned ready);
    void OnConnectedReady(unsigned ready);
    void OnConnectTimeout(uint64_t generation);
    void BreakConnection(TErrorEvent kind, int code);
    void UpdateWatch();
    void CloseDescriptor();
    void Teardown();
    // Each gives its event when set and answers whether `this` survived it. An exception
    // escaping the handler goes to the socket exception handler.
    bool FireError(TErrorEvent kind, int& code);
    bool FireNotify(const TSocketNotifyEvent& event);

    std::string address_;
    std::string host_;
    int port_ = 0;
    uint32_t connectTimeoutMs_ = kDefaultConnectTimeoutMs;

    State state_ = State::Closed;
    int fd_ = -1;
    int watchId_ = 0;
    int timerId_ = 0;
    uint64_t generation_ = 0;  // counts activations and closes; stale callbacks compare it
    std::vector<sockaddr_storage> candidates_;
    std::vector<socklen_t> candidateLengths_;
    size_t nextCandidate_ = 0;
    int lastConnectErrno_ = 0;
    bool readArmed_ = true;       // OnRead may be given; cleared when given, set by a receive
    bool writeWanted_ = false;    // a send came up short; OnWrite is due once room returns
    std::shared_ptr<char> life_;  // expires with the object; callbacks check it
};
