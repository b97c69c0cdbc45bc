#include "client/session/Session.h"

#include "client/session/SizeGate.h"
#include "client/session/WireBytes.h"
#include "platform/loop/EventLoop.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

TSession::TSession(ISessionSocket* socket)
    : Socket(socket), Chunk(new uint8_t[kChunkCapacity]), Records(new TRecords)
{ }

bool TSession::IsConnected() const { return Socket != nullptr && Socket->IsActive() && Connected; }

void TSession::ResetSession()
{
    Expected = 0;
    Assembled = 0;
    ChunkPos = ChunkLen = 0;
    SendLen = 0;
    Connected = false;
    ReadTurn.Reset();
    ++Generation;
}

void TSession::DropMessage()
{
    Assembled = 0;
    Expected = 0;
    ++Rejected;
}

bool TSession::TReadTurn::Over() const
{
    return Left <= 0 || (Dispatched && EventLoop::Main().NowMs() - StartMs >= kTurnBudgetMs);
}

void TSession::SocketRead()
{
    if (!IsConnected() || !ReadTurn.Enter()) return;
    const uint64_t generation = Generation;
    TReadTurn turn{kMessagesPerTurn, EventLoop::Main().NowMs()};
    // The rest of the last chunk first: its messages come before any newer bytes.
    if (ChunkPos < ChunkLen) {
        AssembleChunk(turn);
        if (Generation != generation) return;  // a handler ended the session
    }
    // A chunk used up is followed by a receive even when the turn is over: the receive
    // re-arms the socket's read notice, and what it brings waits in the chunk.
    int failures = 0;
    int receives = 0;
    while (ChunkPos >= ChunkLen && receives < kReceivesPerTurn && IsConnected()) {
        int received = Socket->ReceiveBuf(Chunk.get(), kChunkCapacity);
        if (received <= 0) {
            // A socket that keeps failing while it reports waiting bytes would spin here
            // for ever; after a few attempts the session ends as a disconnect.
            if (++failures >= kMaxFailedReceives) {
                Socket->Close();
                break;
            }
            if (Socket->ReceiveLength() <= 0) break;
            continue;
        }
        failures = 0;
        ++receives;  // a failed call did no work: only these count towards the turn
        ChunkPos = 0;
        ChunkLen = std::min(received, kChunkCapacity);
        AssembleChunk(turn);
        if (Generation != generation) return;  // a handler ended the session
        if (turn.Over() || Socket->ReceiveLength() <= 0) break;
    }
    const bool refused = ReadTurn.Leave();
    // No read notice is lost: a turn that ends while bytes wait, whatever ended it (its
    // budget, its count, a notice refused during a handler), asks for another. After a
    // refused notice the socket is not watched until a receive, so that turn is asked for
    // even when nothing waits: its receive re-arms the watch, and a close is seen.
    if (!IsConnected() || !OnMoreToRead) return;
    if (refused || ChunkPos < ChunkLen || Socket->ReceiveLength() > 0) OnMoreToRead();
}

void TSession::AssembleChunk(TReadTurn& turn)
{
    const uint64_t generation = Generation;
    const uint8_t* data = Chunk.get();
    const int count = ChunkLen;
    int& pos = ChunkPos;
    while (pos < count) {
        if (turn.Over()) return;  // the rest waits for the next turn
        // Up to the sixth byte the gate has not spoken; after it the message's own size
        // bounds the copy. Copying runs of bytes is the same as moving them one at a time.
        int want = Assembled < int(kPacketGateBytes) ? int(kPacketGateBytes) - Assembled
                                                     : Expected - Assembled;
        int take = std::min(want, count - pos);
        std::memcpy(Assembly.data() + Assembled, data + pos, size_t(take));
        Assembled += take;
        pos += take;
        if (Assembled == int(kPacketGateBytes) && Expected == 0) {
            if (!IsValidPacket(std::span<const uint8_t>(Assembly.data(), kPacketGateBytes))) {
                DropMessage();
                pos = count;  // the rest of the chunk goes with the bad header
                return;
            }
            Expected = wire::GetU16(Assembly.data(), 2);
        }
        if (Expected > 0 && Assembled == Expected) {
            ++Dispatched;
            --turn.Left;
            turn.Dispatched = true;
            int size = Expected;
            Assembled = 0;
            Expected = 0;
            DispatchPacket(std::span<const uint8_t>(Assembly.data(), size_t(size)));
            if (Generation != generation || !IsConnected()) {
                if (Generation == generation) pos = count;
                return;
            }
        } else if (Expected > kAssemblyCapacity) {
            DropMessage();
            pos = count;
            return;
        }
    }
}

void TSession::SocketWrite() { FlushSendBuffer(); }

namespace {
template <class F, class... A> void Call(const F& handler, A&&... args)
{
    if (handler) handler(std::forward<A>(args)...);
}
}  // namespace

void TSession::DispatchPacket(std::span<const uint8_t> message)
{
    if (!IsConnected()) return;
    TPacketHeader h;
    if (!DecodeHeader(message, h) || h.Size != message.size()) return;
    TRecords& r = *Records;
    switch (h.Code) {
    case PacketCode::NextServer:
        Call(OnNextServer);
        break;
    case PacketCode::ChatBanNotice:
        if (Decode(message, r.ChatBanNotice)) Call(OnChatBanNotice, r.ChatBanNotice);
        break;
    case PacketCode::LoginAccepted:
        if (Decode(message, r.LoginAccepted)) Call(OnLoginAccepted, r.LoginAccepted);
        break;
    case PacketCode::LobbyHeader:
        if (Decode(message, r.LobbyHeader)) Call(OnLobbyHeader, r.LobbyHeader);
        break;
    case PacketCode::RoomChat:
    case PacketCode::LobbyChat:
    case PacketCode::NoticeChat:
        if (Decode(message, r.Chat)) {
            int type = h.Code == PacketCode::RoomChat ? 2 : h.Code == PacketCode::LobbyChat ? 3 : 4;
            Call(OnChatReceived, type, r.Chat);
        }
        break;
    case PacketCode::LobbyView:
        if (Decode(message, r.LobbyView)) Call(OnLobbyView, r.LobbyView);
        break;
    case PacketCode::UserListBegin:
        Call(OnUserListBegin);
        break;
    case PacketCode::UserListEnd:
        Call(OnUserListEnd);
        break;
    case PacketCode::UserListItems:
        if (Decode(message, r.UserList)) Call(OnUserListItems, r.UserList);
        break;
    case PacketCode::Statistics:
        if (Decode(message, r.Statistics)) Call(OnStatisticsReceived, r.Statistics);
        break;
    case PacketCode::Memo:
        if (Decode(message, r.Memo)) Call(OnMemoReceived, r.Memo);
        break;
    case PacketCode::ReviewSnapshot:
        if (Decode(message, r.ReviewSnapshot)) Call(OnReviewSnapshotReceived, r.ReviewSnapshot);
        break;
    case PacketCode::Marks:
        if (Decode(message, r.Marks)) Call(OnMarksReceived, r.Marks);
        break;
    case PacketCode::ReviewStep:
        if (Decode(message, r.ReviewStep)) Call(OnReviewStepReceived, r.ReviewStep);
        break;
    case PacketCode::MoveList:
        if (Decode(message, r.MoveList)) Call(OnMoveListReceived, r.MoveList);
        break;
    case PacketCode::GameInfo:
        if (Decode(message, r.GameInfo)) Call(OnGameInfoReceived, r.GameInfo);
        break;
    case PacketCode::RefDiagram:
    case PacketCode::Commentary:
    case PacketCode::CommentatorLine:
        if (Decode(message, r.Commentary)) Call(OnCommentaryReceived, r.Commentary);
        break;
    case PacketCode::GameOpen:
        if (Decode(message, r.GameOpen)) Call(OnGameOpened, r.GameOpen);
        break;
    case PacketCode::Move:
        if (Decode(message, r.Move)) Call(OnMoveReceived, r.Move);
        break;
    case PacketCode::GameClose:
        if (Decode(message, r.GameControl)) Call(OnGameClosed, r.GameControl);
        break;
    case PacketCode::FileChunk:
        if (Decode(message, r.FileChunk)) Call(OnFileChunkReceived, r.FileChunk);
        break;
    case PacketCode::ClockRun:
        if (Decode(message, r.GameControl)) Call(OnClockRunReceived, r.GameControl);
        break;
    case PacketCode::ClockSet:
        if (Decode(message, r.ClockSet)) Call(OnClockSetReceived, r.ClockSet);
        break;
    case PacketCode::TimeRecord:
        if (Decode(message, r.TimeRecord)) Call(OnTimeRecordReceived, r.TimeRecord);
        break;
    case PacketCode::Schedule:
        if (Decode(message, r.Schedule)) Call(OnScheduleSetReceived, r.Schedule);
        break;
    default:
        break;  // 25035, 25050, 25060 pass the gate and mean nothing here
    }
}

void TSession::FlushSendBuffer()
{
    if (!IsConnected() || SendLen <= 0) return;
    int accepted = Socket->SendBuf(SendBuffer.data(), SendLen);
    if (accepted >= SendLen) {
        SendLen = 0;
        return;
    }
    accepted = std::max(accepted, 0);
    std::memmove(SendBuffer.data(), SendBuffer.data() + accepted, size_t(SendLen - accepted));
    SendLen -= accepted;
}

bool TSession::QueueMessage(size_t length)
{
    if (SendLen + length > size_t(kSendCapacity)) FlushSendBuffer();
    if (SendLen + length > size_t(kSendCapacity)) {
        // Queued bytes are never overwritten: a message that does not fit is dropped
        // whole, so the server never sees a torn message.
        ++DroppedSends;
        return false;
    }
    std::memcpy(SendBuffer.data() + SendLen, Scratch.data(), length);
    SendLen += int(length);
    FlushSendBuffer();
    return true;
}

template <class TRecord> bool TSession::SendRecord(const TRecord& record)
{
    if (!IsConnected()) return false;
    size_t length = Encode(record, std::span<uint8_t>(Scratch));
    if (length == 0) return false;
    return QueueMessage(length);
}

bool TSession::SendBanRequestPacket(const TChatBanRequestPacket& p) { return SendRecord(p); }
bool TSession::SendStatRequestPacket(const TStatisticsPacket& p) { return SendRecord(p); }
bool TSession::SendClockSetPacket(const TClockSetPacket& p) { return SendRecord(p); }
bool TSession::SendLoginPacket(const TLoginPacket& p) { return SendRecord(p); }
bool TSession::SendMarksPacket(const TMarksPacket& p) { return SendRecord(p); }
bool TSession::SendChatPacket(const TChatPacket& p) { return SendRecord(p); }
bool TSession::SendGameOpenPacket(const TGameOpenPacket& p) { return SendRecord(p); }
bool TSession::SendGameInfoPacket(const TGameInfoPacket& p) { return SendRecord(p); }
bool TSession::SendMemoPacket(const TMemoPacket& p) { return SendRecord(p); }
bool TSession::SendMovePacket(const TMovePacket& p) { return SendRecord(p); }
bool TSession::SendCommentaryPacket(const TCommentaryPacket& p) { return SendRecord(p); }
bool TSession::SendReviewStepPacket(const TReviewStepPacket& p) { return SendRecord(p); }
bool TSession::SendGameControlPacket(const TGameControlPacket& p) { return SendRecord(p); }
bool TSession::SendTimeRecordRequestPacket(const TTimeRecordRequest& p) { return SendRecord(p); }
bool TSession::SendScheduleSetPacket(const TSchedulePacket& p) { return SendRecord(p); }

std::string TSession::CheckConsistency() const
{
    if (Assembled < 0 || Assembled >= kAssemblyCapacity)
        return "the assembled count is out of range";
    if (SendLen < 0 || SendLen > kSendCapacity) return "the send length is out of range";
    if (Expected == 0 && Assembled >= int(kPacketGateBytes))
        return "a whole header assembled with no length expected";
    if (Expected != 0 &&
        (Assembled < int(kPacketGateBytes) || Expected <= Assembled ||
            Expected > kAssemblyCapacity))
        return "the expected length disagrees with what is assembled";
    return "";
}
