#pragma once
// The authentication client. Its record carries the login dialog's names to the
// session (SetCredentials, then login step 3 of the main window). Its socket, aimed at
// an authentication server on port 7447 with a framing of its own, is built with its
// handlers bound but stays inactive: no part of the client opens it or queues a
// message for it.

#include "client/session/FixedFields.h"
#include "platform/net/ClientSocket.h"
#include "platform/net/ReadTurnGuard.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

// 68 bytes laid out as the 10020 message that fills it.
class TAuthRecord {
public:
    static constexpr size_t kSize = 68;
    static constexpr size_t kNameAOffset = 4;
    static constexpr size_t kNameBOffset = 14;
    static constexpr size_t kLevelOffset = 34;
    static constexpr size_t kAccountOffset = 36;
    static constexpr size_t kServerCountOffset = 44;

    uint16_t Code() const;
    uint16_t Size() const;
    // The names up to their first zero byte, as UTF-8.
    std::string NameA() const;  // login ID
    std::string NameB() const;  // nickname
    TFixed10 NameAField() const;
    TFixed10 NameBField() const;
    uint8_t Level() const { return bytes_[kLevelOffset]; }
    int32_t AccountValue() const;
    // The highest server entry a reconnection may move to.
    uint8_t ServerCount() const { return bytes_[kServerCountOffset]; }

    void SetNameAField(const TFixed10& field);
    void SetNameBField(const TFixed10& field);
    void SetLevel(uint8_t level) { bytes_[kLevelOffset] = level; }

    // Replaces the whole record with the first 68 bytes of a 10020 message.
    void Assign(std::span<const uint8_t, kSize> message);

    const std::array<uint8_t, kSize>& Bytes() const { return bytes_; }

private:
    std::array<uint8_t, kSize> bytes_{};
};

// The authentication client: carries the login dialog's names to the session.
class TSQLMain {
public:
    static constexpr int kAuthPort = 7447;
    static constexpr uint16_t kResultCode = 10015;    // 8 bytes: int32 result at 4
    static constexpr uint16_t kRecordCode = 10020;    // 68 bytes: the record
    static constexpr int32_t kUnknownId = 10000;      // login step 1
    static constexpr int32_t kWrongPassword = 10005;  // login step 2
    // A message claiming more than this is dropped with the rest of its chunk.
    static constexpr size_t kMaxMessage = 8191;
    static constexpr int kReceiveChunk = 8192;

    // The socket is created inactive, aimed at serverAddress and port 7447, with
    // OnConnect, OnDisconnect, OnError and OnRead bound to the methods below. The
    // authentication server is not named anywhere, so its address is the caller's.
    explicit TSQLMain(const std::string& serverAddress = "127.0.0.1");
    ~TSQLMain();
    TSQLMain(const TSQLMain&) = delete;
    TSQLMain& operator=(const TSQLMain&) = delete;

    TAuthRecord AuthRecord;

    // The main window's login steps (TMainForm.HandleLoginStep); called with 1, 2 or 3.
    std::function<void(int step)> OnLoginStep;

    // Copies the names into the record, sets its level to 1 and runs login step 3.
    void SetCredentials(const TFixed10& nameA, const TFixed10& nameB);

    // Socket handlers.
    void SocketConnect(TClientSocket* sender, TCustomWinSocket* socket);
    void SocketDisconnect(TClientSocket* sender, TCustomWinSocket* socket);
    void SocketError(
        TClientSocket* sender, TCustomWinSocket* socket, TErrorEvent kind, int& errorCode);
    void SocketRead(TClientSocket* sender, TCustomWinSocket* socket);

    // Sends the queue while connected, keeping an unsent tail.
    void FlushSendBuffer();
    // Feeds received bytes to the message assembly, dispatching each complete message.
    void Assemble(std::span<const uint8_t> chunk);
    // Acts on one whole message (its Size bytes).
    void DispatchPacket(std::span<const uint8_t> message);
    // Acts on the result of a 10015.
    void HandleResult();

    bool Connected() const { return connected_; }
    int32_t Result() const { return result_; }
    size_t PendingSendBytes() const { return sendBuffer_.size(); }
    size_t AssembledBytes() const { return assembled_.size(); }
    const TClientSocket& Socket() const { return *socket_; }

private:
    void RunLoginStep(int step);
    void Deactivate();

    std::unique_ptr<TClientSocket> socket_;
    bool connected_ = false;
    TReadTurnGuard readTurn_;
    std::shared_ptr<char> life_ = std::make_shared<char>();  // held weakly by posted turns
    int32_t result_ = 0;
    std::vector<uint8_t> sendBuffer_;
    std::vector<uint8_t> assembled_;
    size_t expected_ = 0;  // Size of the message being assembled; 0 until 4 bytes are in
};
