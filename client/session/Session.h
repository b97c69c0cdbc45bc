#pragma once
// The byte layer of the session with a broadcast server: it cuts the received stream
// into messages, gates each one on its sixth byte, decodes complete ones into fixed
// records and hands them to the handlers the main window plugs in; it queues outgoing
// messages in a fixed send buffer and writes them to the socket.
//
// Invariant: 0 <= AssembledCount < kAssemblyCapacity; ExpectedSize is 0 until the gate
// has accepted the current message (AssembledCount >= 6) and then lies in
// [AssembledCount + 1, kAssemblyCapacity]; 0 <= SendLength <= kSendCapacity.
// Everything runs on the loop thread; nothing is allocated per message.

#include "client/session/Packets.h"
#include "client/session/SessionSocket.h"
#include "platform/net/ReadTurnGuard.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

// The session with the broadcast server: framing, size gate, dispatch and sending.
class TSession {
public:
    static constexpr int kChunkCapacity = 163840;    // most bytes one receive call takes
    static constexpr int kAssemblyCapacity = 16383;  // longest message that can be assembled
    static constexpr int kSendCapacity = 12288;
    // Receive calls in a row that may fail while the socket reports bytes waiting
    // before the session gives up and closes the socket.
    static constexpr int kMaxFailedReceives = 3;
    // Receive calls one read turn makes at most: a flood must leave the loop its timers,
    // input and painting between turns. The socket stays readable, so the loop comes
    // back for the rest.
    static constexpr int kReceivesPerTurn = 1;
    // Messages one read turn dispatches at most (the rest of the last chunk and a new
    // one together); the rest of the chunk waits in it for the next turn, which
    // OnMoreToRead asks the loop for.
    static constexpr int kMessagesPerTurn = 16;
    // Time (on the loop's clock) after which a read turn dispatches no further message:
    // where handlers are slow (long lines laid out on a slow machine or in a checked
    // build) the count alone would still keep input, signals and painting waiting.
    // A turn always dispatches at least one message, so the stream moves on.
    static constexpr uint64_t kTurnBudgetMs = 5;

    explicit TSession(ISessionSocket* socket = nullptr);
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    void SetSocket(ISessionSocket* socket) { Socket = socket; }
    ISessionSocket* GetSocket() const { return Socket; }

    // True when there is a socket, it is active and the session start set the flag.
    bool IsConnected() const;
    // Set by the session start once the socket reports the connection, cleared at its end.
    void SetConnected(bool connected) { Connected = connected; }

    // Start of every session: drops a half-assembled message and every queued byte and
    // clears the connected and reading flags.
    void ResetSession();

    // The socket's OnRead: receives while bytes are waiting; never re-entered. A call
    // made while a turn runs (from a handler's nested loop) is remembered, and every turn
    // that ends with bytes waiting, or with such a call seen, asks OnMoreToRead for another.
    void SocketRead();
    // The socket's OnWrite: the socket has room again, so an unsent tail goes out.
    void SocketWrite();

    // Decodes one complete message (its Size bytes) into its record and calls the handler.
    // Ignored while not connected; unknown codes and undecodable messages are dropped.
    void DispatchPacket(std::span<const uint8_t> message);

    // Writes the queue to the socket and keeps the unaccepted tail.
    void FlushSendBuffer();

    // Senders: each appends its record's Size bytes and flushes. They return false and
    // queue nothing when not connected, when the record cannot be encoded, or when the
    // message does not fit the send buffer even after a flush.
    bool SendBanRequestPacket(const TChatBanRequestPacket& p);
    bool SendStatRequestPacket(const TStatisticsPacket& p);
    bool SendClockSetPacket(const TClockSetPacket& p);
    bool SendLoginPacket(const TLoginPacket& p);
    bool SendMarksPacket(const TMarksPacket& p);
    bool SendChatPacket(const TChatPacket& p);
    bool SendGameOpenPacket(const TGameOpenPacket& p);
    bool SendGameInfoPacket(const TGameInfoPacket& p);
    bool SendMemoPacket(const TMemoPacket& p);
    bool SendMovePacket(const TMovePacket& p);
    bool SendCommentaryPacket(const TCommentaryPacket& p);
    bool SendReviewStepPacket(const TReviewStepPacket& p);
    bool SendGameControlPacket(const TGameControlPacket& p);
    bool SendTimeRecordRequestPacket(const TTimeRecordRequest& p);
    bool SendScheduleSetPacket(const TSchedulePacket& p);

    // Handlers, called on the loop thread with the session's receive record of the code;
    // the record stays valid until the next message of its kind. Unset ones are skipped.
    // A read turn ended with bytes left (in its chunk or in the socket), or a notice came
    // while it ran: the owner has the loop call SocketRead again soon (the socket may not
    // announce those bytes again).
    std::function<void()> OnMoreToRead;
    std::function<void()> OnNextServer;                                // 11080
    std::function<void(const TChatBanNoticePacket&)> OnChatBanNotice;  // 14005
    std::function<void(const TLoginAcceptedPacket&)> OnLoginAccepted;  // 21030
    std::function<void(const TLobbyDataPacket&)> OnLobbyHeader;        // 22030
    // displayType 2 (23020 room), 3 (23050 lobby), 4 (23060 notice to all)
    std::function<void(int displayType, const TChatPacket&)> OnChatReceived;
    std::function<void(const TLobbyDataPacket&)> OnLobbyView;                    // 24010
    std::function<void()> OnUserListBegin;                                       // 25010
    std::function<void()> OnUserListEnd;                                         // 25020
    std::function<void(const TUserListPacket&)> OnUserListItems;                 // 25030
    std::function<void(const TStatisticsPacket&)> OnStatisticsReceived;          // 25045
    std::function<void(const TMemoPacket&)> OnMemoReceived;                      // 50005
    std::function<void(const TReviewSnapshotPacket&)> OnReviewSnapshotReceived;  // 52030
    std::function<void(const TMarksPacket&)> OnMarksReceived;                    // 53015
    std::function<void(const TReviewStepPacket&)> OnReviewStepReceived;          // 53035
    std::function<void(const TMoveListPacket&)> OnMoveListReceived;              // 54000
    std::function<void(const TGameInfoPacket&)> OnGameInfoReceived;              // 54005
    std::function<void(const TCommentaryPacket&)> OnCommentaryReceived;  // 55000, 55005, 55025
    std::function<void(const TGameOpenPacket&)> OnGameOpened;            // 55010
    std::function<void(const TMovePacket&)> OnMoveReceived;              // 55015
    std::function<void(const TGameControlPacket&)> OnGameClosed;         // 55020
    std::function<void(const TFileChunkPacket&)> OnFileChunkReceived;    // 55030
    std::function<void(const TGameControlPacket&)> OnClockRunReceived;   // 55035
    std::function<void(const TClockSetPacket&)> OnClockSetReceived;      // 55040
    std::function<void(const TTimeRecordPacket&)> OnTimeRecordReceived;  // 55050
    std::function<void(const TSchedulePacket&)> OnScheduleSetReceived;   // 55060

    int AssembledCount() const { return Assembled; }
    // Bytes of the last chunk still to be assembled.
    int PendingChunkBytes() const { return ChunkLen - ChunkPos; }
    // Alive as long as the session: callbacks posted for later hold it weakly.
    std::weak_ptr<char> LifeToken() const { return Life; }
    int ExpectedSize() const { return Expected; }
    int SendLength() const { return SendLen; }
    std::span<const uint8_t> SendQueue() const { return {SendBuffer.data(), size_t(SendLen)}; }
    bool IsReading() const { return ReadTurn.Running(); }
    // Messages dispatched and messages (with the rest of their chunk) dropped since creation.
    uint64_t DispatchedCount() const { return Dispatched; }
    uint64_t RejectedCount() const { return Rejected; }
    uint64_t DroppedSendCount() const { return DroppedSends; }

    // Checks the invariant above; aborts on a breach.
    std::string CheckConsistency() const;

private:
    // Feeds received bytes to the assembler; returns when the chunk is used up, when a
    // bad header drops its rest, or when the session ended inside a handler.
    // What one read turn may still dispatch: a count, and time from its start. At least
    // one message goes through in every turn.
    struct TReadTurn {
        int Left;
        uint64_t StartMs;
        bool Dispatched = false;
        bool Over() const;
    };
    // Assembles and dispatches from the chunk's pending bytes while the turn allows; a bad
    // header or an oversized message drops the rest of the chunk.
    void AssembleChunk(TReadTurn& turn);
    void DropMessage();
    bool QueueMessage(size_t length);
    template <class TRecord> bool SendRecord(const TRecord& record);

    ISessionSocket* Socket = nullptr;
    bool Connected = false;
    TReadTurnGuard ReadTurn;
    int Assembled = 0;
    int Expected = 0;
    int SendLen = 0;
    // Bumped by ResetSession so that a chunk in progress is abandoned when a handler ends
    // the session.
    uint64_t Generation = 0;
    uint64_t Dispatched = 0;
    uint64_t Rejected = 0;
    uint64_t DroppedSends = 0;

    std::unique_ptr<uint8_t[]> Chunk;
    std::shared_ptr<char> Life = std::make_shared<char>();
    int ChunkPos = 0;  // next byte of Chunk to assemble
    int ChunkLen = 0;  // bytes the last receive put in Chunk
    std::array<uint8_t, kAssemblyCapacity> Assembly{};
    std::array<uint8_t, kSendCapacity> SendBuffer{};
    std::array<uint8_t, kEncodeScratch> Scratch{};

    // One receive record per code or group of codes.
    struct TRecords {
        TChatBanNoticePacket ChatBanNotice;
        TLoginAcceptedPacket LoginAccepted;
        TLobbyDataPacket LobbyHeader;
        TLobbyDataPacket LobbyView;
        TChatPacket Chat;
        TUserListPacket UserList;
        TStatisticsPacket Statistics;
        TMemoPacket Memo;
        TReviewSnapshotPacket ReviewSnapshot;
        TMarksPacket Marks;
        TReviewStepPacket ReviewStep;
        TMoveListPacket MoveList;
        TGameInfoPacket GameInfo;
        TCommentaryPacket Commentary;
        TGameOpenPacket GameOpen;
        TMovePacket Move;
        TGameControlPacket GameControl;
        TClockSetPacket ClockSet;
        TFileChunkPacket FileChunk;
        TTimeRecordPacket TimeRecord;
        TSchedulePacket Schedule;
    };
    std::unique_ptr<TRecords> Records;
};
