/*
 * Implements the 68-byte authentication record's field accessors and the client that reads framed
 * messages from its socket. Record fields are read and written at fixed byte offsets, and the
 * names are copied as raw ten-byte fields. Received bytes pass from SocketRead to Assemble to
 * DispatchPacket. A result message ends in HandleResult and a record message replaces AuthRecord;
 * either may deactivate the socket and report a login step through OnLoginStep. connected_ gates
 * both sending and reading, and a disconnect drops any queued bytes.
 */
#include "client/app/AuthClient.h"

#include "client/session/WireBytes.h"
#include "platform/loop/EventLoop.h"

#include <algorithm>
#include <cstring>

using wire::GetI32;
using wire::GetU16;

uint16_t TAuthRecord::Code() const { return GetU16(bytes_.data(), 0); }
uint16_t TAuthRecord::Size() const { return GetU16(bytes_.data(), 2); }
int32_t TAuthRecord::AccountValue() const { return GetI32(bytes_.data(), kAccountOffset); }

TFixed10 TAuthRecord::NameAField() const
{
    TFixed10 f;
    std::memcpy(f.data(), &bytes_[kNameAOffset], f.size());
    return f;
}

TFixed10 TAuthRecord::NameBField() const
{
    TFixed10 f;
    std::memcpy(f.data(), &bytes_[kNameBOffset], f.size());
    return f;
}

std::string TAuthRecord::NameA() const { return FixedToStr(NameAField()); }
std::string TAuthRecord::NameB() const { return FixedToStr(NameBField()); }

void TAuthRecord::SetNameAField(const TFixed10& field)
{
    std::memcpy(&bytes_[kNameAOffset], field.data(), field.size());
}

void TAuthRecord::SetNameBField(const TFixed10& field)
{
    std::memcpy(&bytes_[kNameBOffset], field.data(), field.size());
}

void TAuthRecord::Assign(std::span<const uint8_t, kSize> message)
{
    std::copy(message.begin(), message.end(), bytes_.begin());
}

TSQLMain::TSQLMain(const std::string& serverAddress) : socket_(std::make_unique<TClientSocket>())
{
    socket_->SetAddress(serverAddress);
    socket_->SetPort(kAuthPort);
    socket_->OnConnect = [this](TClientSocket* s, TCustomWinSocket* k) { SocketConnect(s, k); };
    socket_->OnDisconnect = [this](
                                TClientSocket* s, TCustomWinSocket* k) { SocketDisconnect(s, k); };
    socket_->OnError = [this](TClientSocket* s, TCustomWinSocket* k, TErrorEvent e, int& code) {
        SocketError(s, k, e, code);
    };
    socket_->OnRead = [this](TClientSocket* s, TCustomWinSocket* k) { SocketRead(s, k); };
}

TSQLMain::~TSQLMain() = default;

void TSQLMain::SetCredentials(const TFixed10& nameA, const TFixed10& nameB)
{
    AuthRecord.SetNameAField(nameA);
    AuthRecord.SetNameBField(nameB);
    AuthRecord.SetLevel(1);
    // Step 3 is also the step a received 10020 record triggers, so the caller proceeds as if the
    // record had arrived.
    RunLoginStep(3);
}

void TSQLMain::RunLoginStep(int step)
{
    // With no handler bound, the step is dropped silently.
    if (OnLoginStep) OnLoginStep(step);
}

void TSQLMain::Deactivate()
{
    if (socket_->Active()) socket_->SetActive(false);
}

void TSQLMain::SocketConnect(TClientSocket*, TCustomWinSocket*)
{
    connected_ = true;
    // Bytes queued before the connection came up go out here.
    FlushSendBuffer();
}

void TSQLMain::SocketDisconnect(TClientSocket*, TCustomWinSocket*)
{
    connected_ = false;
    sendBuffer_.clear();
}

void TSQLMain::SocketError(TClientSocket*, TCustomWinSocket*, TErrorEvent kind, int& errorCode)
{
    // Only these four connect errors mark the client disconnected and drop the queue; other
    // connect errors change nothing, and any error of another kind closes the socket.
    if (kind == eeConnect) {
        if (errorCode == WSAECONNABORTED || errorCode == WSAECONNRESET ||
            errorCode == WSAETIMEDOUT || errorCode == WSAECONNREFUSED) {
            connected_ = false;
            sendBuffer_.clear();
        }
    } else {
        Deactivate();
    }
    // Errors never become exceptions of the socket.
    errorCode = 0;
}

void TSQLMain::FlushSendBuffer()
{
    if (!connected_ || sendBuffer_.empty()) return;
    // SendBuf may take only part of the buffer; a negative return counts as nothing sent.
    int sent = socket_->Socket.SendBuf(sendBuffer_.data(), static_cast<int>(sendBuffer_.size()));
    if (sent < 0) sent = 0;
    // Only the bytes that went are erased, capped at the buffer's size: with 10 queued and 6 sent,
    // 4 stay for the next flush.
    sendBuffer_.erase(sendBuffer_.begin(),
        sendBuffer_.begin() + std::min<size_t>(static_cast<size_t>(sent), sendBuffer_.size()));
}

void TSQLMain::SocketRead(TClientSocket*, TCustomWinSocket* socket)
{
    if (!connected_ || !socket || !readTurn_.Enter()) return;
    std::vector<uint8_t> chunk(static_cast<size_t>(kReceiveChunk));
    // The loop ends on a non-positive receive, on a disconnect inside Assemble, or when nothing
    // more is waiting.
    while (connected_) {
        const int n = socket->ReceiveBuf(chunk.data(), kReceiveChunk);
        if (n <= 0) break;
        Assemble(std::span<const uint8_t>(chunk.data(), static_cast<size_t>(n)));
        if (!connected_ || socket->ReceiveLength() <= 0) break;
    }
    // A notice refused during the turn is owed a turn of its own, on the loop: the
    // socket gives no other until a receive, and a close is seen only after one.
    if (!readTurn_.Leave() || !connected_) return;
    // life_ dies with this object, so a turn posted before destruction does nothing when it runs.
    std::weak_ptr<char> alive = life_;
    EventLoop::Main().Post([this, alive] {
        if (!alive.expired()) SocketRead(socket_.get(), &socket_->Socket);
    });
}

void TSQLMain::Assemble(std::span<const uint8_t> chunk)
{
    for (uint8_t byte : chunk) {
        assembled_.push_back(byte);
        if (assembled_.size() == 4) {
            // The size field includes the header. A 10015 claiming 8 bytes sets expected_ to 8 on
            // its fourth byte and is dispatched on its eighth.
            expected_ = GetU16(assembled_.data(), 2);
            // A size that cannot hold its own header would never complete; it is dropped
            // like one that is too large, with the rest of the chunk.
            if (expected_ > kMaxMessage || expected_ < 4) {
                assembled_.clear();
                expected_ = 0;
                return;
            }
        }
        // Requiring four bytes keeps expected_'s 0 from matching before the size is known; bytes
        // after a complete message in the same chunk start the next one.
        if (assembled_.size() >= 4 && assembled_.size() == expected_) {
            std::vector<uint8_t> message;
            // The swap empties assembled_ before dispatch, so the next message starts clean even
            // though dispatch may close the socket.
            message.swap(assembled_);
            expected_ = 0;
            DispatchPacket(message);
        }
    }
}

void TSQLMain::DispatchPacket(std::span<const uint8_t> message)
{
    if (message.size() < 4) return;
    switch (GetU16(message.data(), 0)) {
    case kResultCode:
        // A declared size can be shorter than the fields read, e.g. a 10015 of size 6 is ignored
        // rather than read past its end.
        if (message.size() < 8) return;
        result_ = GetI32(message.data(), 4);
        HandleResult();
        break;
    case kRecordCode:
        if (message.size() < TAuthRecord::kSize) return;
        // Only the first 68 bytes are kept; a longer record message has its extra bytes ignored.
        AuthRecord.Assign(message.first<TAuthRecord::kSize>());
        Deactivate();
        RunLoginStep(3);
        break;
    default:
        break;
    }
}

void TSQLMain::HandleResult()
{
    Deactivate();
    // Any other result only closes the socket and runs no step.
    if (result_ == kUnknownId)
        RunLoginStep(1);
    else if (result_ == kWrongPassword)
        RunLoginStep(2);
}
