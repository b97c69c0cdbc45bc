#include "client/session/ClientSocketAdapter.h"

#include "client/session/Session.h"
#include "platform/net/ClientSocket.h"
#include "platform/loop/EventLoop.h"

#include <exception>
#include <memory>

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
    // One read turn per loop turn: while a continuation is posted, the socket's read notice
    // leaves the reading to it (it receives once the chunk is used up, which re-arms the
    // notice), so a flood never gets two turns between the loop's input and painting.
    auto posted = std::make_shared<bool>(false);
    socket.OnRead = [&session, posted](TClientSocket*, TCustomWinSocket*) {
        if (!*posted) session.SocketRead();
    };
    socket.OnWrite = [&session](TClientSocket*, TCustomWinSocket*) { session.SocketWrite(); };
    // The rest of a chunk is read in later turns, after the loop's input and timers.
    session.OnMoreToRead = [&session, posted] {
        if (*posted) return;
        *posted = true;
        std::weak_ptr<char> alive = session.LifeToken();
        EventLoop::Main().Post([&session, alive, posted] {
            *posted = false;
            if (!alive.expired()) session.SocketRead();
        });
    };
}
