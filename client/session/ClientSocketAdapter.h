#pragma once
// The session's view of the platform's TClientSocket, and the binding of the socket's
// read and write events to the session.

#include "client/session/SessionSocket.h"

class TClientSocket;
class TSession;

// The session's socket over the platform's TClientSocket.
class TClientSocketAdapter final : public ISessionSocket {
public:
    explicit TClientSocketAdapter(TClientSocket& socket) : Socket(socket) { }
    bool IsActive() const override;
    int ReceiveLength() override;
    // An error raised by the socket (its OnError handler left the code set) is reported
    // as a failed call (-1), never thrown into the session.
    int ReceiveBuf(void* buffer, int count) override;
    int SendBuf(const void* buffer, int count) override;
    void Close() override;

private:
    TClientSocket& Socket;
};

// Binds OnRead to TSession::SocketRead and OnWrite to TSession::SocketWrite. The main
// window binds OnConnect, OnDisconnect and OnError to its own session start and end.
void BindSessionEvents(TClientSocket& socket, TSession& session);
