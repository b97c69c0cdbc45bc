#include "client/session/ClientSocketAdapter.h"

#include "client/session/Session.h"
#include "platform/net/ClientSocket.h"
#include "platform/loop/EventLoop.h"

#include <exception>

bool TClientSocketAdapter::IsActive() const { return Socket.Active(); }

int TClientSocketAdapter::ReceiveLength() { return Socket.Socket.ReceiveLength(); }

int TClientSocketAdapter::ReceiveBuf(void* buffer, int count)
{
    try {
        return Socket.Socket.ReceiveBuf(buffer, count);
    } catch (const std::exception&) {
        return -1;
    }
}

int TClientSocketAdapter::SendBuf(const void* buffer, int count)
{
    try {
        return Socket.Socket.SendBuf(buffer, count);
    } catch (const std::exception&) {
        return -1;
    }
}

void TClientSocketAdapter::Close() { Socket.Close(); }

void BindSessionEvents(TClientSocket& socket, TSession& session)
{
    socket.OnRead = [&session](TClientSocket*, TCustomWinSocket*) { session.SocketRead(); };
    socket.OnWrite = [&session](TClientSocket*, TCustomWinSocket*) { session.SocketWrite(); };
    // The rest of a chunk is read in later turns, after the loop's input and timers.
    session.OnMoreToRead = [&session] {
        std::weak_ptr<char> alive = session.LifeToken();
        EventLoop::Main().Post([&session, alive] {
            if (!alive.expired()) session.SocketRead();
        });
    };
}
