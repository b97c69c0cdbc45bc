#pragma once
// The records of the session protocol with the broadcast server, one struct per record,
// with little-endian encoders and decoders driven by one table of fields per record
// (Packets.cpp). Fields whose meaning is unknown are ReservedNN, NN their offset. Character fields hold CP949 bytes as
// they travel (see FixedFields.h); the builders at the end take UTF-8 and convert.
//
// Encoders write exactly the record's Size bytes; for a record that ends in a text they
// also write the zero byte after the text, at offset Size, which the caller's buffer must
// have room for (kEncodeScratch is always enough). The game-information memo is the one
// text whose zero byte Size counts. Decoders take one whole message (its Size bytes),
// check every length and count against the bytes present and the record's capacity, and
// return false for a message they cannot read; they never write past a record.

#include "client/session/FixedFields.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace PacketCode {
inline constexpr uint16_t NextServer = 11080;       // S: move to the next server
inline constexpr uint16_t ChatBanRequest = 14000;   // C
inline constexpr uint16_t ChatBanNotice = 14005;    // S
inline constexpr uint16_t Login = 20000;            // C
inline constexpr uint16_t LoginAccepted = 21030;    // S
inline constexpr uint16_t LobbyHeader = 22030;      // S, stored whole
inline constexpr uint16_t RoomChat = 23020;         // C, S
inline constexpr uint16_t LobbyChat = 23050;        // C, S
inline constexpr uint16_t NoticeChat = 23060;       // C, S
inline constexpr uint16_t LobbyView = 24010;        // S, stored whole
inline constexpr uint16_t UserListBegin = 25010;    // S
inline constexpr uint16_t UserListEnd = 25020;      // S
inline constexpr uint16_t UserListItems = 25030;    // S
inline constexpr uint16_t Ignored25035 = 25035;     // S, accepted and ignored
inline constexpr uint16_t Statistics = 25045;       // C, S
inline constexpr uint16_t Ignored25050 = 25050;     // S, accepted and ignored
inline constexpr uint16_t Ignored25060 = 25060;     // S, accepted and ignored
inline constexpr uint16_t Memo = 50005;             // C, S
inline constexpr uint16_t ReviewSnapshot = 52030;   // S
inline constexpr uint16_t Marks = 53015;            // C, S
inline constexpr uint16_t ReviewStep = 53035;       // C, S
inline constexpr uint16_t MoveList = 54000;         // S
inline constexpr uint16_t GameInfo = 54005;         // C, S
inline constexpr uint16_t RefDiagram = 55000;       // C, S
inline constexpr uint16_t Commentary = 55005;       // C, S
inline constexpr uint16_t GameOpen = 55010;         // C, S
inline constexpr uint16_t Move = 55015;             // C, S
inline constexpr uint16_t GameClose = 55020;        // C, S
inline constexpr uint16_t CommentatorLine = 55025;  // C, S
inline constexpr uint16_t FileChunk = 55030;        // S
inline constexpr uint16_t ClockRun = 55035;         // C, S
inline constexpr uint16_t ClockSet = 55040;         // C, S
inline constexpr uint16_t TimeRecord = 55050;       // C (request), S (reply)
inline constexpr uint16_t Schedule = 55060;         // C, S
}  // namespace PacketCode

inline constexpr size_t kPacketHeaderSize = 4;
// The gate sees six bytes before it decides (Code, Size and one more word).
inline constexpr size_t kPacketGateBytes = 6;
// Longest variable text of chat, commentary and game-information memo, in CP949 bytes.
inline constexpr size_t kMaxPacketText = 2048;
// Most moves or marks a move list, review snapshot or marks record carries.
inline constexpr size_t kMaxPacketMoves = 400;
inline constexpr size_t kMaxUserListItems = 25;
inline constexpr size_t kUserListItemSize = 84;
inline constexpr size_t kMaxTimeStamps = 400;
inline constexpr size_t kMaxFileChunkData = 2048;
// Largest message the client ever sends (54005 with a 2048-byte memo).
inline constexpr size_t kMaxSentPacket = 2248;

// The header every message begins with.
struct TPacketHeader {
    uint16_t Code = 0;
    uint16_t Size = 0;  // the whole message, header included
};

// The 24-byte identity of a user inside a message.
struct TUserTag {
    int16_t UserNo = 0;  // -1: no user
    uint8_t Kind = 0;    // 2 for this client
    uint8_t Level = 0;   // rank code
    TFixed10 Name1{};    // shown to others
    TFixed10 Name2{};
};
inline constexpr size_t kUserTagSize = 24;
inline constexpr uint8_t kClientKind = 2;

// UserNo -1, every other byte zero: the tag of "no target".
TUserTag NoTargetTag();
// The client's own tag as the login acceptance (21030) makes it: kind 2, and the
// nickname (nameB) first when the name-order flag is 2, the login ID (nameA) otherwise.
TUserTag MakeOwnTag(uint16_t userNo, uint8_t level, const TFixed10& nameA, const TFixed10& nameB,
    uint8_t orderFlag);
bool operator==(const TUserTag& a, const TUserTag& b);

// Move or mark item of 52030, 53015 and 54000: x, y and a third byte (unused for moves,
// the mark code minus 500 for marks). x 0 is a pass.
struct TWireMove {
    uint8_t X = 0;
    uint8_t Y = 0;
    uint8_t Extra = 0;
};

// 14000 (32)
struct TChatBanRequestPacket {
    TPacketHeader Header{PacketCode::ChatBanRequest, 32};
    TUserTag Target;
    int32_t Zero = 0;
};

// 14005 (6)
struct TChatBanNoticePacket {
    TPacketHeader Header{PacketCode::ChatBanNotice, 6};
    uint16_t Seconds = 0;
};

// 20000 (36)
struct TLoginPacket {
    TPacketHeader Header{PacketCode::Login, 36};
    TFixed10 NameA{};  // login ID
    TFixed10 NameB{};  // nickname
    uint8_t Reserved24 = 1;
    uint8_t Level = 0;
    uint8_t Reserved26 = 0;
    uint8_t Kind = kClientKind;
    uint8_t Reserved28 = 1;
    int32_t AccountValue = 0;  // of the authentication record
};

// 21030 (10)
struct TLoginAcceptedPacket {
    TPacketHeader Header{PacketCode::LoginAccepted, 10};
    uint16_t UserNo = 0;
    uint8_t OrderFlag = 0;  // 2: the nickname is the name shown to others
    uint8_t Reserved7 = 0;
    uint16_t TableSize = 0;  // entries of the user table
};

// 22030 (36) and 24010 (90): kept whole, not interpreted.
struct TLobbyDataPacket {
    TPacketHeader Header;
    std::array<uint8_t, 90> Bytes{};  // the whole message, header included
};

// 23020, 23050, 23060 (30 + text)
struct TChatPacket {
    TPacketHeader Header{PacketCode::LobbyChat, 30};
    uint16_t Target = 0;  // slot 0..4 for room chat, 100 for the lobby
    TUserTag Speaker;
    uint16_t TextLength = 0;                      // CP949 bytes, at most 2048
    std::array<char, kMaxPacketText + 1> Text{};  // zero byte after the text
    std::string_view TextView() const { return {Text.data(), TextLength}; }
};
inline constexpr uint16_t kLobbyChatTarget = 100;

// One 84-byte item of 25030.
struct TUserListItem {
    uint16_t Index = 0;
    uint8_t State = 0;
    uint8_t Reserved3 = 0;
    uint8_t Class = 0;
    uint8_t MarkA = 0;
    uint8_t MarkC = 0;
    uint8_t Reserved7 = 0;
    TUserTag Tag;
    uint16_t Value = 0;
    std::array<char, 50> Text{};
};

// 25030 (6 + 84 k)
struct TUserListPacket {
    TPacketHeader Header{PacketCode::UserListItems, 6};
    uint16_t DeclaredCount = 0;  // as sent
    uint16_t Count = 0;          // items present: bounded by the size and by 25
    std::array<TUserListItem, kMaxUserListItems> Items{};
};

// 25045 (40)
struct TStatisticsPacket {
    TPacketHeader Header{PacketCode::Statistics, 40};
    TUserTag Tag;
    uint16_t NowKorean = 0;
    uint16_t NowEnglish = 0;
    int32_t TotalKorean = 0;
    int32_t TotalEnglish = 0;
};

// 50005 (60)
struct TMemoPacket {
    TPacketHeader Header{PacketCode::Memo, 60};
    TUserTag Sender;
    TUserTag Target;
    uint8_t Flag = 0;
    std::array<uint8_t, 3> Reserved53{};
    int32_t Number = 0;  // canned message
};

// 52030 and 54000 (10 + 3 m); 53015 uses TMarksPacket of the same shape.
struct TMoveListPacket {
    TPacketHeader Header{PacketCode::MoveList, 10};
    uint16_t Slot = 0;
    uint16_t MoveToShow = 0;     // 52030: the move number to show; 54000: not read
    uint16_t DeclaredCount = 0;  // as sent
    uint16_t Count = 0;          // items present: bounded by the size and by 400
    std::array<TWireMove, kMaxPacketMoves> Moves{};
};
using TReviewSnapshotPacket = TMoveListPacket;

// 53015 (10 + 3 m)
struct TMarksPacket {
    TPacketHeader Header{PacketCode::Marks, 10};
    uint16_t Slot = 0;
    uint16_t Reserved6 = 0;
    uint16_t DeclaredCount = 0;
    uint16_t Count = 0;
    std::array<TWireMove, kMaxPacketMoves> Marks{};  // Extra: mark code - 500
};

// 53035 (38)
struct TReviewStepPacket {
    TPacketHeader Header{PacketCode::ReviewStep, 38};
    uint16_t Slot = 0;
    TUserTag Sender;
    uint16_t FirstNumbered = 0;
    uint16_t MoveNumber = 0;
    uint8_t X = 0;
    uint8_t Y = 0;
    uint8_t Kind = 0;  // 0 start, 1 add, 2 take back, 3 jump, 5 end (4 read as end)
    uint8_t Reserved37 = 0;
};

// 54005 (200 + memo): the memo starts at offset 199 and its zero byte is counted in Size.
struct TGameInfoPacket {
    TPacketHeader Header{PacketCode::GameInfo, 200};
    uint16_t Slot = 0;
    uint8_t Kind = kClientKind;
    TFixed20 BlackName{};
    TFixed20 WhiteName{};
    TFixed20 Commentator{};
    TFixed20 Caster{};
    TFixed16 BlackPhoto{};
    TFixed16 WhitePhoto{};
    TFixed80 Title{};
    uint16_t MemoLength = 0;                      // CP949 bytes, at most 2048
    std::array<char, kMaxPacketText + 1> Memo{};  // zero byte after the memo
    std::string_view MemoView() const { return {Memo.data(), MemoLength}; }
};
inline constexpr size_t kGameInfoMemoOffset = 199;

// 55000, 55005, 55025 (36 + text)
struct TCommentaryPacket {
    TPacketHeader Header{PacketCode::Commentary, 36};
    uint16_t Slot = 0;
    TUserTag Sender;
    int32_t Reserved30 = 0;  // 0 from the reference-diagram window
    uint16_t MoveNumber = 0;
    uint16_t TextLength = 0;
    std::array<char, kMaxPacketText + 1> Text{};
    std::string_view TextView() const { return {Text.data(), TextLength}; }
};

// 55010 (88)
struct TGameOpenPacket {
    TPacketHeader Header{PacketCode::GameOpen, 88};
    TUserTag Caster;
    uint8_t Slot = 0;
    uint8_t Handicap = 0;
    uint8_t Reserved30 = 0;  // kept by the game window for the text record
    uint8_t Komi = 0;
    uint16_t Reserved32 = 0;
    uint16_t MainTime = 0;
    uint16_t BlackTime = 0;
    uint16_t WhiteTime = 0;
    uint8_t BlackPeriods = 0;
    uint8_t WhitePeriods = 0;
    uint8_t BlackClockHigh = 0;  // the top byte of Black's clock word
    uint8_t WhiteClockHigh = 0;  // the top byte of White's clock word
    uint8_t ByoyomiSeconds = 0;
    uint8_t ByoyomiCount = 0;
    std::array<uint8_t, 20> Reserved46{};
    uint8_t Reserved66 = 0;
    uint8_t ClockRunning = 1;
    std::array<char, 20> Status{};
};

// 55015 (18)
struct TMovePacket {
    TPacketHeader Header{PacketCode::Move, 18};
    uint16_t Slot = 0;
    uint16_t Reserved6 = 0;
    uint16_t MoveNumber = 0;  // odd numbers are Black's
    uint8_t X = 0;
    uint8_t Y = 0;
    uint16_t Reserved12 = 0;
    uint32_t ClockWord = 0;  // low 16 bits: remaining seconds of the mover
};

// 55020 and 55035 (8)
struct TGameControlPacket {
    TPacketHeader Header{PacketCode::ClockRun, 8};
    uint16_t Slot = 0;
    uint16_t Value = 0;  // 55035: 0 stop, 1 run; 55020: 0
};

// 55040 (12)
struct TClockSetPacket {
    TPacketHeader Header{PacketCode::ClockSet, 12};
    uint16_t Slot = 0;
    uint8_t Side = 0;  // 0 Black, 1 White
    uint8_t Reserved7 = 0;
    uint16_t Seconds = 0;
    uint8_t Reserved10 = 0;
    uint8_t Reserved11 = 0;
};

// 55030 (26 + data)
struct TFileChunkPacket {
    TPacketHeader Header{PacketCode::FileChunk, 26};
    uint32_t Reserved4 = 0;
    uint8_t ChunkCount = 0;   // 0: ignore the message
    uint8_t ChunkNumber = 0;  // from 1
    TFixed16 FileName{};
    uint16_t DataLength = 0;
    std::array<uint8_t, kMaxFileChunkData> Data{};
};

// 55050 as sent (8)
struct TTimeRecordRequest {
    TPacketHeader Header{PacketCode::TimeRecord, 8};
    uint16_t UserNo = 0;
    uint16_t Slot = 0;
};

// 55050 as received (24 + 4 m)
struct TTimeRecordPacket {
    TPacketHeader Header{PacketCode::TimeRecord, 24};
    uint16_t Slot = 0;
    uint16_t DeclaredCount = 0;  // as sent
    uint16_t Count = 0;          // stamps present: bounded by the size and by 400
    int32_t StartStamp = 0;
    int32_t LunchAfterMove = 0;
    int32_t LunchStart = 0;
    int32_t LunchEnd = 0;
    std::array<int32_t, kMaxTimeStamps> Stamps{};  // moves 1..Count
};

// 55060 (12 sent; longer ones received are read for their first 12 bytes only)
struct TSchedulePacket {
    TPacketHeader Header{PacketCode::Schedule, 12};
    uint16_t UserNo = 0;
    uint16_t Slot = 0;
    uint16_t Event = 0;  // 0 game start, 1 lunch start, 2 lunch end
    uint16_t MoveCount = 0;
};

// ---- Header and tag ----
// Reads Code and Size from the first four bytes; false when fewer are present.
bool DecodeHeader(std::span<const uint8_t> bytes, TPacketHeader& out);
void EncodeUserTag(const TUserTag& tag, uint8_t* out);  // 24 bytes
TUserTag DecodeUserTag(const uint8_t* in);              // 24 bytes

// ---- Encoders: write Size bytes (plus the zero byte after a final text) into out and
// return Size, or 0 when out is too small or the record is inconsistent (a length above
// its capacity, a Size that does not match the fields). ----
size_t Encode(const TChatBanRequestPacket& p, std::span<uint8_t> out);
size_t Encode(const TChatBanNoticePacket& p, std::span<uint8_t> out);
size_t Encode(const TLoginPacket& p, std::span<uint8_t> out);
size_t Encode(const TLoginAcceptedPacket& p, std::span<uint8_t> out);
size_t Encode(const TChatPacket& p, std::span<uint8_t> out);
size_t Encode(const TUserListPacket& p, std::span<uint8_t> out);
size_t Encode(const TStatisticsPacket& p, std::span<uint8_t> out);
size_t Encode(const TMemoPacket& p, std::span<uint8_t> out);
size_t Encode(const TMoveListPacket& p, std::span<uint8_t> out);
size_t Encode(const TMarksPacket& p, std::span<uint8_t> out);
size_t Encode(const TReviewStepPacket& p, std::span<uint8_t> out);
size_t Encode(const TGameInfoPacket& p, std::span<uint8_t> out);
size_t Encode(const TCommentaryPacket& p, std::span<uint8_t> out);
size_t Encode(const TGameOpenPacket& p, std::span<uint8_t> out);
size_t Encode(const TMovePacket& p, std::span<uint8_t> out);
size_t Encode(const TGameControlPacket& p, std::span<uint8_t> out);
size_t Encode(const TClockSetPacket& p, std::span<uint8_t> out);
size_t Encode(const TFileChunkPacket& p, std::span<uint8_t> out);
size_t Encode(const TTimeRecordRequest& p, std::span<uint8_t> out);
size_t Encode(const TTimeRecordPacket& p, std::span<uint8_t> out);
size_t Encode(const TSchedulePacket& p, std::span<uint8_t> out);

// Room an encoder needs: the record's Size plus one for a final text's zero byte.
inline constexpr size_t kEncodeScratch = 4096;

// ---- Decoders: msg is one whole message (its Size bytes). ----
bool Decode(std::span<const uint8_t> msg, TChatBanRequestPacket& out);
bool Decode(std::span<const uint8_t> msg, TChatBanNoticePacket& out);
bool Decode(std::span<const uint8_t> msg, TLoginPacket& out);
bool Decode(std::span<const uint8_t> msg, TLoginAcceptedPacket& out);
bool Decode(std::span<const uint8_t> msg, TLobbyDataPacket& out);
bool Decode(std::span<const uint8_t> msg, TChatPacket& out);
bool Decode(std::span<const uint8_t> msg, TUserListPacket& out);
bool Decode(std::span<const uint8_t> msg, TStatisticsPacket& out);
bool Decode(std::span<const uint8_t> msg, TMemoPacket& out);
bool Decode(std::span<const uint8_t> msg, TMoveListPacket& out);
bool Decode(std::span<const uint8_t> msg, TMarksPacket& out);
bool Decode(std::span<const uint8_t> msg, TReviewStepPacket& out);
bool Decode(std::span<const uint8_t> msg, TGameInfoPacket& out);
bool Decode(std::span<const uint8_t> msg, TCommentaryPacket& out);
bool Decode(std::span<const uint8_t> msg, TGameOpenPacket& out);
bool Decode(std::span<const uint8_t> msg, TMovePacket& out);
bool Decode(std::span<const uint8_t> msg, TGameControlPacket& out);
bool Decode(std::span<const uint8_t> msg, TClockSetPacket& out);
bool Decode(std::span<const uint8_t> msg, TFileChunkPacket& out);
bool Decode(std::span<const uint8_t> msg, TTimeRecordRequest& out);
bool Decode(std::span<const uint8_t> msg, TTimeRecordPacket& out);
bool Decode(std::span<const uint8_t> msg, TSchedulePacket& out);

// ---- Builders: fill a record from UTF-8 texts and plain values, Size included. Texts
// are converted to CP949 and cut (whole characters) at their field or at 2048 bytes. ----
TLoginPacket MakeLoginPacket(
    const TFixed10& nameA, const TFixed10& nameB, uint8_t level, int32_t accountValue);
// code: 23020, 23050 or 23060.
TChatPacket MakeChatPacket(
    uint16_t code, uint16_t target, const TUserTag& speaker, std::string_view text);
TChatBanRequestPacket MakeChatBanRequestPacket(const TUserTag& target);
TStatisticsPacket MakeStatRequestPacket(const TUserTag& own);
TMemoPacket MakeMemoPacket(
    const TUserTag& own, const TUserTag& target, uint8_t flag, int32_t number);
// code: 55000, 55005 or 55025.
TCommentaryPacket MakeCommentaryPacket(uint16_t code, uint16_t slot, const TUserTag& own,
    uint16_t moveNumber, std::string_view text, int32_t reserved30 = 0);
TGameOpenPacket MakeGameOpenPacket(const TUserTag& caster, uint8_t slot, uint8_t komi,
    uint16_t mainTime, uint8_t byoyomiSeconds, uint8_t byoyomiCount);
// The texts of a game-information record, in UTF-8.
struct TGameInfoTexts {
    std::string_view BlackName, WhiteName, Commentator, Caster, BlackPhoto, WhitePhoto, Title, Memo;
};
TGameInfoPacket MakeGameInfoPacket(uint16_t slot, const TGameInfoTexts& texts);
TMovePacket MakeMovePacket(
    uint16_t slot, uint16_t moveNumber, uint8_t x, uint8_t y, uint32_t clockWord);
// Items beyond 400 are left out.
TMarksPacket MakeMarksPacket(uint16_t slot, std::span<const TWireMove> marks);
TReviewStepPacket MakeReviewStepPacket(uint16_t slot, const TUserTag& own, uint16_t firstNumbered,
    uint16_t moveNumber, uint8_t x, uint8_t y, uint8_t kind);
// code: 55020 or 55035.
TGameControlPacket MakeGameControlPacket(uint16_t code, uint16_t slot, uint16_t value);
TClockSetPacket MakeClockSetPacket(uint16_t slot, uint8_t side, uint16_t seconds);
TTimeRecordRequest MakeTimeRecordRequest(uint16_t userNo, uint16_t slot);
TSchedulePacket MakeSchedulePacket(
    uint16_t userNo, uint16_t slot, uint16_t event, uint16_t moveCount);

// Main time, byo-yomi period and period count of the caster dialog's list indices
// (index out of range: the first entry).
uint16_t MainTimeByIndex(int index);
uint8_t ByoyomiSecondsByIndex(int index);
uint8_t ByoyomiCountByIndex(int index);
