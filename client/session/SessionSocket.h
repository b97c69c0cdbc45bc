#pragma once
// What the session needs of its socket: the few calls of the platform's client socket
// that the byte layer uses. The main window hands the session an adapter over its
// TClientSocket; tests hand it a fake that decides where chunks break.

// The socket calls the session uses.
class ISessionSocket {
public:
    virtual ~ISessionSocket() = default;
    // True while the socket is active (connecting or connected).
    virtual bool IsActive() const = 0;
    // Bytes waiting to be received; 0 when none.
    virtual int ReceiveLength() = 0;
    // Receives up to count bytes; the number received, or a negative value on error.
    virtual int ReceiveBuf(void* buffer, int count) = 0;
    // Offers count bytes; the number accepted (possibly fewer), or a negative value on error.
    virtual int SendBuf(const void* buffer, int count) = 0;
    // Deactivates the socket; its disconnect event follows as usual.
    virtual void Close() = 0;
};
