/*
 * Encodes and decodes the session's wire messages: a 4-byte header (code at 0, size at 2), then
 * fields at fixed byte offsets. Each record has a constexpr table of member offsets, checked by
 * static_assert, which Encode and Decode walk through PutFields and GetFields, adding counts, item
 * arrays and trailing texts themselves. Encoders zero the caller's buffer and return the bytes
 * written, or 0 when the record or buffer is out of range. Decoders fail on a short message or an
 * overlong text or chunk, and otherwise clamp counts to what arrived. The Make builders fill
 * records for sending.
 */
#include "client/session/Packets.h"

#include "client/session/WireBytes.h"
#include "client/session/WireFields.h"
#include "platform/core/TextCodec.h"

#include <algorithm>
#include <cstring>

using namespace wire;

namespace {

// Starts a message of the given size: checks the room and writes the header.
uint8_t* Begin(std::span<uint8_t> out, uint16_t code, size_t size, size_t extra = 0)
{
    // extra is room for a zero byte written just past the counted size, as chat and commentary
    // need. Size is a 16-bit field, so anything above 0xFFFF is refused; on failure the buffer is
    // left untouched.
    if (size > 0xFFFF || out.size() < size + extra) return nullptr;
    // Zeroing first means any byte that no field, item or text writes goes out as zero.
    std::memset(out.data(), 0, size + extra);
    PutU16(out.data(), 0, code);
    PutU16(out.data(), 2, static_cast<uint16_t>(size));
    return out.data();
}

// Length of a received text: up to its first zero byte, at most cap bytes.
uint16_t TextLengthOf(const uint8_t* p, size_t n, size_t cap)
{
    // Example: n = 10, cap = 5 and no zero in the first 5 bytes gives 5; a zero at byte 2 gives 2.
    n = std::min(n, cap);
    const void* zero = std::memchr(p, 0, n);
    return static_cast<uint16_t>(zero ? static_cast<const uint8_t*>(zero) - p : n);
}

// Copies a received text and puts the zero byte after it, inside the record.
template <size_t N> uint16_t TakeText(const uint8_t* p, size_t n, std::array<char, N>& text)
{
    static_assert(N >= 1);
    // Capping at N - 1 keeps room for the zero, so text always ends with one even when the
    // received text has none.
    uint16_t len = TextLengthOf(p, n, N - 1);
    std::memcpy(text.data(), p, len);
    text[len] = 0;
    return len;
}

// CP949 form of a UTF-8 text, cut at whole characters, stored with its zero byte.
template <size_t N> uint16_t PutUtf8Text(std::string_view utf8, std::array<char, N>& text)
{
    // The N - 1 cap keeps text[cp.size()] inside the array for the zero byte.
    std::string cp = Cp949Cut(Utf8ToCp949(utf8), N - 1);
    std::memcpy(text.data(), cp.data(), cp.size());
    text[cp.size()] = 0;
    return static_cast<uint16_t>(cp.size());
}

// One chat record serves three message codes; Encode sends the header's own code, so it refuses
// any other.
bool IsChatCode(uint16_t c)
{
    return c == PacketCode::RoomChat || c == PacketCode::LobbyChat || c == PacketCode::NoticeChat;
}
// The commentary record likewise carries diagrams, commentary and commentator lines, told apart by
// the header code.
bool IsCommentaryCode(uint16_t c)
{
    return c == PacketCode::RefDiagram || c == PacketCode::Commentary ||
        c == PacketCode::CommentatorLine;
}
// Move lists and review snapshots share TMoveListPacket and its layout.
bool IsMoveListCode(uint16_t c)
{
    return c == PacketCode::MoveList || c == PacketCode::ReviewSnapshot;
}
// Game close and clock run share the slot-and-value control record.
bool IsGameControlCode(uint16_t c)
{
    return c == PacketCode::GameClose || c == PacketCode::ClockRun;
}

// h is filled whenever 4 bytes are present, even if the size check then fails; the header's Size
// field is never compared with the message length.
bool HeaderOf(std::span<const uint8_t> msg, size_t minSize, TPacketHeader& h)
{
    if (!DecodeHeader(msg, h)) return false;
    return msg.size() >= minSize;
}

}  // namespace

// A tag whose UserNo is -1; its other fields keep TUserTag's defaults.
TUserTag NoTargetTag()
{
    TUserTag t;
    t.UserNo = -1;
    return t;
}

// orderFlag 2 swaps the names (Name1 gets nameB, Name2 nameA); any other value keeps them in
// order. userNo is stored as int16_t, so 65535 becomes -1, the number NoTargetTag uses.
TUserTag MakeOwnTag(
    uint16_t userNo, uint8_t level, const TFixed10& nameA, const TFixed10& nameB, uint8_t orderFlag)
{
    TUserTag t;
    t.UserNo = static_cast<int16_t>(userNo);
    t.Kind = kClientKind;
    t.Level = level;
    t.Name1 = orderFlag == 2 ? nameB : nameA;
    t.Name2 = orderFlag == 2 ? nameA : nameB;
    return t;
}

// The names compare as whole 10-byte arrays, so bytes after a zero count too.
bool operator==(const TUserTag& a, const TUserTag& b)
{
    return a.UserNo == b.UserNo && a.Kind == b.Kind && a.Level == b.Level && a.Name1 == b.Name1 &&
        a.Name2 == b.Name2;
}

// Fewer than kPacketHeaderSize bytes fail and leave out untouched.
bool DecodeHeader(std::span<const uint8_t> bytes, TPacketHeader& out)
{
    if (bytes.size() < kPacketHeaderSize) return false;
    out.Code = GetU16(bytes.data(), 0);
    out.Size = GetU16(bytes.data(), 2);
    return true;
}

// ---------------------------------------------------------------- layouts

namespace {

// Each record's fields after the 4-byte header; counts, item arrays and final texts
// follow in their encoders and decoders, as their lengths depend on the message.

constexpr TField<TUserTag> kUserTag[] = {
    Field<&TUserTag::UserNo>(0),
    Field<&TUserTag::Kind>(2),
    Field<&TUserTag::Level>(3),
    Field<&TUserTag::Name1>(4),
    Field<&TUserTag::Name2>(14),
};
// Name2, a 10-byte field at 14, ends the tag at 24, which is why tags embedded in records span 24
// bytes (the chat ban target from 4 to 28).
static_assert(IsLayout(kUserTag, 0, kUserTagSize));

constexpr TField<TChatBanRequestPacket> kChatBanRequest[] = {
    Field<&TChatBanRequestPacket::Target>(4),
    Field<&TChatBanRequestPacket::Zero>(28),
};
// Zero fills the four bytes from 28 to 31 after the target tag.
static_assert(IsLayout(kChatBanRequest, kPacketHeaderSize, 32));

constexpr TField<TChatBanNoticePacket> kChatBanNotice[] = {
    Field<&TChatBanNoticePacket::Seconds>(4),
};
static_assert(IsLayout(kChatBanNotice, kPacketHeaderSize, 6));

constexpr TField<TLoginPacket> kLogin[] = {
    Field<&TLoginPacket::NameA>(4),
    Field<&TLoginPacket::NameB>(14),
    Field<&TLoginPacket::Reserved24>(24),
    Field<&TLoginPacket::Level>(25),
    Field<&TLoginPacket::Reserved26>(26),
    Field<&TLoginPacket::Kind>(27),
    Field<&TLoginPacket::Reserved28>(28),
    Field<&TLoginPacket::AccountValue>(32),
};
static_assert(IsLayout(kLogin, kPacketHeaderSize, 36));

constexpr TField<TLoginAcceptedPacket> kLoginAccepted[] = {
    Field<&TLoginAcceptedPacket::UserNo>(4),
    Field<&TLoginAcceptedPacket::OrderFlag>(6),
    Field<&TLoginAcceptedPacket::Reserved7>(7),
    Field<&TLoginAcceptedPacket::TableSize>(8),
};
static_assert(IsLayout(kLoginAccepted, kPacketHeaderSize, 10));

// The text starts right after the speaker's tag: 6 + 24 = 30.
constexpr size_t kChatTextOffset = 30;
constexpr TField<TChatPacket> kChat[] = {
    Field<&TChatPacket::Target>(4),
    Field<&TChatPacket::Speaker>(6),
};
static_assert(IsLayout(kChat, kPacketHeaderSize, kChatTextOffset));

// The item count is a 2-byte word at 4; items follow from 6.
constexpr size_t kUserListItemsOffset = 6;
constexpr TField<TUserListItem> kUserListItem[] = {
    Field<&TUserListItem::Index>(0),
    Field<&TUserListItem::State>(2),
    Field<&TUserListItem::Reserved3>(3),
    Field<&TUserListItem::Class>(4),
    Field<&TUserListItem::MarkA>(5),
    Field<&TUserListItem::MarkC>(6),
    Field<&TUserListItem::Reserved7>(7),
    Field<&TUserListItem::Tag>(8),
    Field<&TUserListItem::Value>(32),
    Field<&TUserListItem::Text>(34),
};
static_assert(IsLayout(kUserListItem, 0, kUserListItemSize));

constexpr TField<TStatisticsPacket> kStatistics[] = {
    Field<&TStatisticsPacket::Tag>(4),
    Field<&TStatisticsPacket::NowKorean>(28),
    Field<&TStatisticsPacket::NowEnglish>(30),
    Field<&TStatisticsPacket::TotalKorean>(32),
    Field<&TStatisticsPacket::TotalEnglish>(36),
};
static_assert(IsLayout(kStatistics, kPacketHeaderSize, 40));

constexpr TField<TMemoPacket> kMemo[] = {
    Field<&TMemoPacket::Sender>(4),
    Field<&TMemoPacket::Target>(28),
    Field<&TMemoPacket::Flag>(52),
    Field<&TMemoPacket::Reserved53>(53),
    Field<&TMemoPacket::Number>(56),
};
static_assert(IsLayout(kMemo, kPacketHeaderSize, 60));

// Move lists, review snapshots and marks: slot and word 6, then the count at 8 and
// items of 3 bytes from 10.
constexpr size_t kItemCountOffset = 8;
constexpr size_t kItemsOffset = 10;
constexpr size_t kWireMoveSize = 3;
constexpr TField<TMoveListPacket> kMoveList[] = {
    Field<&TMoveListPacket::Slot>(4),
    Field<&TMoveListPacket::MoveToShow>(6),
};
static_assert(IsLayout(kMoveList, kPacketHeaderSize, kItemCountOffset));

constexpr TField<TMarksPacket> kMarks[] = {
    Field<&TMarksPacket::Slot>(4),
    Field<&TMarksPacket::Reserved6>(6),
};
static_assert(IsLayout(kMarks, kPacketHeaderSize, kItemCountOffset));

constexpr TField<TWireMove> kWireMove[] = {
    Field<&TWireMove::X>(0),
    Field<&TWireMove::Y>(1),
    Field<&TWireMove::Extra>(2),
};
static_assert(IsLayout(kWireMove, 0, kWireMoveSize));

constexpr TField<TReviewStepPacket> kReviewStep[] = {
    Field<&TReviewStepPacket::Slot>(4),
    Field<&TReviewStepPacket::Sender>(6),
    Field<&TReviewStepPacket::FirstNumbered>(30),
    Field<&TReviewStepPacket::MoveNumber>(32),
    Field<&TReviewStepPacket::X>(34),
    Field<&TReviewStepPacket::Y>(35),
    Field<&TReviewStepPacket::Kind>(36),
    Field<&TReviewStepPacket::Reserved37>(37),
};
static_assert(IsLayout(kReviewStep, kPacketHeaderSize, 38));

constexpr TField<TGameInfoPacket> kGameInfo[] = {
    Field<&TGameInfoPacket::Slot>(4),
    Field<&TGameInfoPacket::Kind>(6),
    Field<&TGameInfoPacket::BlackName>(7),
    Field<&TGameInfoPacket::WhiteName>(27),
    Field<&TGameInfoPacket::Commentator>(47),
    Field<&TGameInfoPacket::Caster>(67),
    Field<&TGameInfoPacket::BlackPhoto>(87),
    Field<&TGameInfoPacket::WhitePhoto>(103),
    Field<&TGameInfoPacket::Title>(119),
};
// Names are 20 bytes, photos 16 and the title 80, so Title at 119 ends at 199, where the memo
// begins; with the memo's zero byte counted, Size is 200 + MemoLength, as MakeGameInfoPacket sets
// it.
static_assert(IsLayout(kGameInfo, kPacketHeaderSize, kGameInfoMemoOffset));

constexpr size_t kCommentaryTextOffset = 36;
constexpr TField<TCommentaryPacket> kCommentary[] = {
    Field<&TCommentaryPacket::Slot>(4),
    Field<&TCommentaryPacket::Sender>(6),
    Field<&TCommentaryPacket::Reserved30>(30),
    Field<&TCommentaryPacket::MoveNumber>(34),
};
// Sender spans 6 to 30, Reserved30 four bytes to 34, MoveNumber two bytes to 36, where the text
// begins.
static_assert(IsLayout(kCommentary, kPacketHeaderSize, kCommentaryTextOffset));

constexpr TField<TGameOpenPacket> kGameOpen[] = {
    Field<&TGameOpenPacket::Caster>(4),
    Field<&TGameOpenPacket::Slot>(28),
    Field<&TGameOpenPacket::Handicap>(29),
    Field<&TGameOpenPacket::Reserved30>(30),
    Field<&TGameOpenPacket::Komi>(31),
    Field<&TGameOpenPacket::Reserved32>(32),
    Field<&TGameOpenPacket::MainTime>(34),
    Field<&TGameOpenPacket::BlackTime>(36),
    Field<&TGameOpenPacket::WhiteTime>(38),
    Field<&TGameOpenPacket::BlackPeriods>(40),
    Field<&TGameOpenPacket::WhitePeriods>(41),
    Field<&TGameOpenPacket::BlackClockHigh>(42),
    Field<&TGameOpenPacket::WhiteClockHigh>(43),
    Field<&TGameOpenPacket::ByoyomiSeconds>(44),
    Field<&TGameOpenPacket::ByoyomiCount>(45),
    Field<&TGameOpenPacket::Reserved46>(46),
    Field<&TGameOpenPacket::Reserved66>(66),
    Field<&TGameOpenPacket::ClockRunning>(67),
    Field<&TGameOpenPacket::Status>(68),
};
// Status takes the last 20 bytes, 68 to 87.
static_assert(IsLayout(kGameOpen, kPacketHeaderSize, 88));

constexpr TField<TMovePacket> kMove[] = {
    Field<&TMovePacket::Slot>(4),
    Field<&TMovePacket::Reserved6>(6),
    Field<&TMovePacket::MoveNumber>(8),
    Field<&TMovePacket::X>(10),
    Field<&TMovePacket::Y>(11),
    Field<&TMovePacket::Reserved12>(12),
    Field<&TMovePacket::ClockWord>(14),
};
static_assert(IsLayout(kMove, kPacketHeaderSize, 18));

constexpr TField<TGameControlPacket> kGameControl[] = {
    Field<&TGameControlPacket::Slot>(4),
    Field<&TGameControlPacket::Value>(6),
};
static_assert(IsLayout(kGameControl, kPacketHeaderSize, 8));

constexpr TField<TClockSetPacket> kClockSet[] = {
    Field<&TClockSetPacket::Slot>(4),
    Field<&TClockSetPacket::Side>(6),
    Field<&TClockSetPacket::Reserved7>(7),
    Field<&TClockSetPacket::Seconds>(8),
    Field<&TClockSetPacket::Reserved10>(10),
    Field<&TClockSetPacket::Reserved11>(11),
};
static_assert(IsLayout(kClockSet, kPacketHeaderSize, 12));

constexpr size_t kFileDataOffset = 26;
constexpr TField<TFileChunkPacket> kFileChunk[] = {
    Field<&TFileChunkPacket::Reserved4>(4),
    Field<&TFileChunkPacket::ChunkCount>(8),
    Field<&TFileChunkPacket::ChunkNumber>(9),
    Field<&TFileChunkPacket::FileName>(10),
};
// FileName spans 10 to 26; the chunk data follow with no length field of their own.
static_assert(IsLayout(kFileChunk, kPacketHeaderSize, kFileDataOffset));

constexpr TField<TTimeRecordRequest> kTimeRecordRequest[] = {
    Field<&TTimeRecordRequest::UserNo>(4),
    Field<&TTimeRecordRequest::Slot>(6),
};
static_assert(IsLayout(kTimeRecordRequest, kPacketHeaderSize, 8));

// The reply: slot, the count at 6, four stamps, then a stamp of 4 bytes per move from 24.
constexpr size_t kStampCountOffset = 6;
constexpr size_t kStampsOffset = 24;
constexpr TField<TTimeRecordPacket> kTimeRecord[] = {
    Field<&TTimeRecordPacket::Slot>(4),
    Field<&TTimeRecordPacket::StartStamp>(8),
    Field<&TTimeRecordPacket::LunchAfterMove>(12),
    Field<&TTimeRecordPacket::LunchStart>(16),
    Field<&TTimeRecordPacket::LunchEnd>(20),
};
static_assert(IsLayout(kTimeRecord, kPacketHeaderSize, kStampsOffset));

constexpr TField<TSchedulePacket> kSchedule[] = {
    Field<&TSchedulePacket::UserNo>(4),
    Field<&TSchedulePacket::Slot>(6),
    Field<&TSchedulePacket::Event>(8),
    Field<&TSchedulePacket::MoveCount>(10),
};
static_assert(IsLayout(kSchedule, kPacketHeaderSize, 12));

// A record of one fixed size: the header, then its fields.
template <class R, size_t N>
size_t EncodeFixed(
    const R& p, uint16_t code, size_t size, const TField<R> (&fields)[N], std::span<uint8_t> out)
{
    // The header gets this fixed size and the code given, not p.Header's Code and Size; 0 means
    // Begin refused the buffer.
    uint8_t* b = Begin(out, code, size);
    if (!b) return 0;
    PutFields(p, fields, b);
    return size;
}

template <class R, size_t N>
bool DecodeFixed(std::span<const uint8_t> msg, size_t size, const TField<R> (&fields)[N], R& out)
{
    // A shorter message fails; a longer one decodes its first size bytes and ignores the rest.
    // out.Header keeps the received code and size as they are.
    if (!HeaderOf(msg, size, out.Header)) return false;
    GetFields(out, fields, msg.data());
    return true;
}

// Items of `itemSize` bytes from `at`, as many as `count`.
template <class Item, size_t N, size_t M>
void PutItems(uint8_t* at, size_t itemSize, const TField<Item> (&fields)[N],
    const std::array<Item, M>& items, size_t count)
{
    // Item i sits at at + itemSize * i; the loops do not check count against M, so callers keep it
    // within.
    for (size_t i = 0; i < count; ++i) PutFields(items[i], fields, at + itemSize * i);
}

template <class Item, size_t N, size_t M>
void GetItems(const uint8_t* at, size_t itemSize, const TField<Item> (&fields)[N],
    std::array<Item, M>& items, size_t count)
{
    for (size_t i = 0; i < count; ++i) GetFields(items[i], fields, at + itemSize * i);
}

// Items a message holds: as declared, but no more than its bytes carry nor than fit.
uint16_t PresentCount(uint16_t declared, size_t bytes, size_t itemSize, size_t capacity)
{
    // Example: 100 declared 3-byte items in a 30-byte body with capacity 200 give min(100, 10,
    // 200) = 10; a partial trailing item is dropped by the integer division.
    return static_cast<uint16_t>(std::min({size_t(declared), bytes / itemSize, capacity}));
}

// Move lists, review snapshots and marks share their shape.
template <class R, size_t N>
size_t EncodeItemList(const R& p, uint16_t code, const TField<R> (&fields)[N],
    const std::array<TWireMove, kMaxPacketMoves>& items, std::span<uint8_t> out)
{
    // A count above kMaxPacketMoves is refused, not cut. Size is 10 + 3 * Count: 4 moves give 22
    // bytes.
    if (p.Count > kMaxPacketMoves) return 0;
    size_t size = kItemsOffset + kWireMoveSize * p.Count;
    uint8_t* b = Begin(out, code, size);
    if (!b) return 0;
    PutFields(p, fields, b);
    // The field tables stop at 8, so the count at 8 is written here from p.Count; DeclaredCount is
    // not sent.
    PutU16(b, kItemCountOffset, p.Count);
    PutItems(b + kItemsOffset, kWireMoveSize, kWireMove, items, p.Count);
    return size;
}

template <class R, size_t N>
bool DecodeItemList(std::span<const uint8_t> msg, const TField<R> (&fields)[N], R& out,
    std::array<TWireMove, kMaxPacketMoves>& items)
{
    // Needs the 10 bytes up to the items; an empty list is a 10-byte message.
    if (!HeaderOf(msg, kItemsOffset, out.Header)) return false;
    const uint8_t* b = msg.data();
    GetFields(out, fields, b);
    // DeclaredCount keeps what the sender wrote and Count what was actually read, so comparing
    // them shows a cut list.
    out.DeclaredCount = GetU16(b, kItemCountOffset);
    out.Count =
        PresentCount(out.DeclaredCount, msg.size() - kItemsOffset, kWireMoveSize, kMaxPacketMoves);
    GetItems(b + kItemsOffset, kWireMoveSize, kWireMove, items, out.Count);
    return true;
}

}  // namespace

void EncodeUserTag(const TUserTag& tag, uint8_t* out) { PutFields(tag, kUserTag, out); }

// Reads the 24 tag bytes at in; the caller must have them available.
TUserTag DecodeUserTag(const uint8_t* in)
{
    TUserTag t;
    GetFields(t, kUserTag, in);
    return t;
}

// ---------------------------------------------------------------- encoders

size_t Encode(const TChatBanRequestPacket& p, std::span<uint8_t> out)
{
    return EncodeFixed(p, PacketCode::ChatBanRequest, 32, kChatBanRequest, out);
}

size_t Encode(const TChatBanNoticePacket& p, std::span<uint8_t> out)
{
    return EncodeFixed(p, PacketCode::ChatBanNotice, 6, kChatBanNotice, out);
}

size_t Encode(const TLoginPacket& p, std::span<uint8_t> out)
{
    return EncodeFixed(p, PacketCode::Login, 36, kLogin, out);
}

size_t Encode(const TLoginAcceptedPacket& p, std::span<uint8_t> out)
{
    return EncodeFixed(p, PacketCode::LoginAccepted, 10, kLoginAccepted, out);
}

size_t Encode(const TChatPacket& p, std::span<uint8_t> out)
{
    // The header code picks which of the three chat messages goes out; a text beyond
    // kMaxPacketText is refused rather than cut.
    if (!IsChatCode(p.Header.Code) || p.TextLength > kMaxPacketText) return 0;
    size_t size = kChatTextOffset + p.TextLength;
    // extra 1 reserves the byte at b[size] for the text's zero, which is not counted in Size,
    // unlike the game-info memo's zero.
    uint8_t* b = Begin(out, p.Header.Code, size, 1);
    if (!b) return 0;
    PutFields(p, kChat, b);
    PutBytes(b, kChatTextOffset, p.Text.data(), p.TextLength);
    b[size] = 0;
    return size;
}

size_t Encode(const TUserListPacket& p, std::span<uint8_t> out)
{
    // A count above kMaxUserListItems is refused; the count is written at 4 and the items from 6.
    if (p.Count > kMaxUserListItems) return 0;
    size_t size = kUserListItemsOffset + kUserListItemSize * p.Count;
    uint8_t* b = Begin(out, PacketCode::UserListItems, size);
    if (!b) return 0;
    PutU16(b, 4, p.Count);
    PutItems(b + kUserListItemsOffset, kUserListItemSize, kUserListItem, p.Items, p.Count);
    return size;
}

size_t Encode(const TStatisticsPacket& p, std::span<uint8_t> out)
{
    return EncodeFixed(p, PacketCode::Statistics, 40, kStatistics, out);
}

size_t Encode(const TMemoPacket& p, std::span<uint8_t> out)
{
    return EncodeFixed(p, PacketCode::Memo, 60, kMemo, out);
}

size_t Encode(const TMoveListPacket& p, std::span<uint8_t> out)
{
    // Only MoveList and ReviewSnapshot codes go out through this record; the Marks encoder below
    // fixes its own code.
    if (!IsMoveListCode(p.Header.Code)) return 0;
    return EncodeItemList(p, p.Header.Code, kMoveList, p.Moves, out);
}

size_t Encode(const TMarksPacket& p, std::span<uint8_t> out)
{
    return EncodeItemList(p, PacketCode::Marks, kMarks, p.Marks, out);
}

size_t Encode(const TReviewStepPacket& p, std::span<uint8_t> out)
{
    return EncodeFixed(p, PacketCode::ReviewStep, 38, kReviewStep, out);
}

size_t Encode(const TGameInfoPacket& p, std::span<uint8_t> out)
{
    // Unlike chat, the memo's zero is part of Size, hence the + 1 and the zero written at size -
    // 1.
    if (p.MemoLength > kMaxPacketText) return 0;
    // The memo's zero byte is the last byte counted in Size.
    size_t size = kGameInfoMemoOffset + 1 + p.MemoLength;
    uint8_t* b = Begin(out, PacketCode::GameInfo, size);
    if (!b) return 0;
    PutFields(p, kGameInfo, b);
    PutBytes(b, kGameInfoMemoOffset, p.Memo.data(), p.MemoLength);
    b[size - 1] = 0;
    return size;
}

size_t Encode(const TCommentaryPacket& p, std::span<uint8_t> out)
{
    // As with chat: the header code chooses among the three commentary messages and the zero goes
    // just past Size.
    if (!IsCommentaryCode(p.Header.Code) || p.TextLength > kMaxPacketText) return 0;
    size_t size = kCommentaryTextOffset + p.TextLength;
    uint8_t* b = Begin(out, p.Header.Code, size, 1);
    if (!b) return 0;
    PutFields(p, kCommentary, b);
    PutBytes(b, kCommentaryTextOffset, p.Text.data(), p.TextLength);
    b[size] = 0;
    return size;
}

size_t Encode(const TGameOpenPacket& p, std::span<uint8_t> out)
{
    return EncodeFixed(p, PacketCode::GameOpen, 88, kGameOpen, out);
}

size_t Encode(const TMovePacket& p, std::span<uint8_t> out)
{
    return EncodeFixed(p, PacketCode::Move, 18, kMove, out);
}

size_t Encode(const TGameControlPacket& p, std::span<uint8_t> out)
{
    // Either code gives the same 8-byte message.
    if (!IsGameControlCode(p.Header.Code)) return 0;
    return EncodeFixed(p, p.Header.Code, 8, kGameControl, out);
}

size_t Encode(const TClockSetPacket& p, std::span<uint8_t> out)
{
    return EncodeFixed(p, PacketCode::ClockSet, 12, kClockSet, out);
}

size_t Encode(const TFileChunkPacket& p, std::span<uint8_t> out)
{
    // The data run to the end of Size with no zero byte, so a decoder takes the data length from
    // the message length.
    if (p.DataLength > kMaxFileChunkData) return 0;
    size_t size = kFileDataOffset + p.DataLength;
    uint8_t* b = Begin(out, PacketCode::FileChunk, size);
    if (!b) return 0;
    PutFields(p, kFileChunk, b);
    PutBytes(b, kFileDataOffset, p.Data.data(), p.DataLength);
    return size;
}

// The request and the reply share the TimeRecord code and differ in layout and length: 8 bytes
// against 24 plus 4 per stamp.
size_t Encode(const TTimeRecordRequest& p, std::span<uint8_t> out)
{
    return EncodeFixed(p, PacketCode::TimeRecord, 8, kTimeRecordRequest, out);
}

size_t Encode(const TTimeRecordPacket& p, std::span<uint8_t> out)
{
    if (p.Count > kMaxTimeStamps) return 0;
    // Example: 3 stamps give 24 + 12 = 36 bytes.
    size_t size = kStampsOffset + 4 * size_t(p.Count);
    uint8_t* b = Begin(out, PacketCode::TimeRecord, size);
    if (!b) return 0;
    PutFields(p, kTimeRecord, b);
    // The count sits at 6, between the slot and StartStamp at 8, outside the field table.
    PutU16(b, kStampCountOffset, p.Count);
    for (size_t i = 0; i < p.Count; ++i) PutI32(b, kStampsOffset + 4 * i, p.Stamps[i]);
    return size;
}

size_t Encode(const TSchedulePacket& p, std::span<uint8_t> out)
{
    return EncodeFixed(p, PacketCode::Schedule, 12, kSchedule, out);
}

// ---------------------------------------------------------------- decoders

bool Decode(std::span<const uint8_t> msg, TChatBanRequestPacket& out)
{
    return DecodeFixed(msg, 32, kChatBanRequest, out);
}

bool Decode(std::span<const uint8_t> msg, TChatBanNoticePacket& out)
{
    return DecodeFixed(msg, 6, kChatBanNotice, out);
}

bool Decode(std::span<const uint8_t> msg, TLoginPacket& out)
{
    return DecodeFixed(msg, 36, kLogin, out);
}

bool Decode(std::span<const uint8_t> msg, TLoginAcceptedPacket& out)
{
    return DecodeFixed(msg, 10, kLoginAccepted, out);
}

bool Decode(std::span<const uint8_t> msg, TLobbyDataPacket& out)
{
    // Nothing is parsed: the raw message, header included, is copied into Bytes, cut at Bytes'
    // size, and the rest is zeroed so a short message leaves no stale bytes.
    if (!HeaderOf(msg, kPacketHeaderSize, out.Header)) return false;
    size_t n = std::min(msg.size(), out.Bytes.size());
    std::memcpy(out.Bytes.data(), msg.data(), n);
    std::memset(out.Bytes.data() + n, 0, out.Bytes.size() - n);
    return true;
}

bool Decode(std::span<const uint8_t> msg, TChatPacket& out)
{
    // The subtraction cannot wrap, as HeaderOf has already required 30 bytes; a body over
    // kMaxPacketText fails the whole message, and within it TakeText stops at the first zero.
    if (!HeaderOf(msg, kChatTextOffset, out.Header) ||
        msg.size() - kChatTextOffset > kMaxPacketText)
        return false;
    const uint8_t* b = msg.data();
    GetFields(out, kChat, b);
    out.TextLength = TakeText(b + kChatTextOffset, msg.size() - kChatTextOffset, out.Text);
    return true;
}

bool Decode(std::span<const uint8_t> msg, TUserListPacket& out)
{
    if (!HeaderOf(msg, kUserListItemsOffset, out.Header)) return false;
    const uint8_t* b = msg.data();
    out.DeclaredCount = GetU16(b, 4);
    // PresentCount drops items the message does not carry whole and any beyond the record's
    // capacity.
    out.Count = PresentCount(
        out.DeclaredCount, msg.size() - kUserListItemsOffset, kUserListItemSize, kMaxUserListItems);
    GetItems(b + kUserListItemsOffset, kUserListItemSize, kUserListItem, out.Items, out.Count);
    return true;
}

bool Decode(std::span<const uint8_t> msg, TStatisticsPacket& out)
{
    return DecodeFixed(msg, 40, kStatistics, out);
}

bool Decode(std::span<const uint8_t> msg, TMemoPacket& out)
{
    return DecodeFixed(msg, 60, kMemo, out);
}

bool Decode(std::span<const uint8_t> msg, TMoveListPacket& out)
{
    return DecodeItemList(msg, kMoveList, out, out.Moves);
}

bool Decode(std::span<const uint8_t> msg, TMarksPacket& out)
{
    return DecodeItemList(msg, kMarks, out, out.Marks);
}

bool Decode(std::span<const uint8_t> msg, TReviewStepPacket& out)
{
    return DecodeFixed(msg, 38, kReviewStep, out);
}

bool Decode(std::span<const uint8_t> msg, TGameInfoPacket& out)
{
    // Needs the fixed fields plus at least the memo's zero byte. Unlike chat, an overlong memo is
    // cut by TakeText to Memo's size less one, not refused.
    if (!HeaderOf(msg, kGameInfoMemoOffset + 1, out.Header)) return false;
    const uint8_t* b = msg.data();
    GetFields(out, kGameInfo, b);
    out.MemoLength = TakeText(b + kGameInfoMemoOffset, msg.size() - kGameInfoMemoOffset, out.Memo);
    return true;
}

bool Decode(std::span<const uint8_t> msg, TCommentaryPacket& out)
{
    // Same rules as the chat decoder: at least 36 bytes, a body within kMaxPacketText, text up to
    // its first zero.
    if (!HeaderOf(msg, kCommentaryTextOffset, out.Header) ||
        msg.size() - kCommentaryTextOffset > kMaxPacketText)
        return false;
    const uint8_t* b = msg.data();
    GetFields(out, kCommentary, b);
    out.TextLength =
        TakeText(b + kCommentaryTextOffset, msg.size() - kCommentaryTextOffset, out.Text);
    return true;
}

bool Decode(std::span<const uint8_t> msg, TGameOpenPacket& out)
{
    return DecodeFixed(msg, 88, kGameOpen, out);
}

bool Decode(std::span<const uint8_t> msg, TMovePacket& out)
{
    return DecodeFixed(msg, 18, kMove, out);
}

bool Decode(std::span<const uint8_t> msg, TGameControlPacket& out)
{
    return DecodeFixed(msg, 8, kGameControl, out);
}

bool Decode(std::span<const uint8_t> msg, TClockSetPacket& out)
{
    return DecodeFixed(msg, 12, kClockSet, out);
}

bool Decode(std::span<const uint8_t> msg, TFileChunkPacket& out)
{
    if (!HeaderOf(msg, kFileDataOffset, out.Header) ||
        msg.size() - kFileDataOffset > kMaxFileChunkData)
        return false;
    const uint8_t* b = msg.data();
    GetFields(out, kFileChunk, b);
    // The data length comes from the span's length, not from the header's Size.
    out.DataLength = static_cast<uint16_t>(msg.size() - kFileDataOffset);
    std::memcpy(out.Data.data(), b + kFileDataOffset, out.DataLength);
    return true;
}

bool Decode(std::span<const uint8_t> msg, TTimeRecordRequest& out)
{
    return DecodeFixed(msg, 8, kTimeRecordRequest, out);
}

bool Decode(std::span<const uint8_t> msg, TTimeRecordPacket& out)
{
    if (!HeaderOf(msg, kStampsOffset, out.Header)) return false;
    const uint8_t* b = msg.data();
    GetFields(out, kTimeRecord, b);
    out.DeclaredCount = GetU16(b, kStampCountOffset);
    // Example: a 36-byte message declaring 5 stamps gives min(5, 12 / 4, kMaxTimeStamps) = 3.
    out.Count = PresentCount(out.DeclaredCount, msg.size() - kStampsOffset, 4, kMaxTimeStamps);
    for (size_t i = 0; i < out.Count; ++i) out.Stamps[i] = GetI32(b, kStampsOffset + 4 * i);
    return true;
}

bool Decode(std::span<const uint8_t> msg, TSchedulePacket& out)
{
    // Only the first 12 bytes are read, however long the message is.
    return DecodeFixed(msg, 12, kSchedule, out);
}

// ---------------------------------------------------------------- builders

TLoginPacket MakeLoginPacket(
    const TFixed10& nameA, const TFixed10& nameB, uint8_t level, int32_t accountValue)
{
    // Only the names, level and account value are set; the reserved fields and Kind keep the
    // record's defaults, and Encode writes Code and Size itself.
    TLoginPacket p;
    p.NameA = nameA;
    p.NameB = nameB;
    p.Level = level;
    p.AccountValue = accountValue;
    return p;
}

TChatPacket MakeChatPacket(
    uint16_t code, uint16_t target, const TUserTag& speaker, std::string_view text)
{
    TChatPacket p;
    p.Header.Code = code;
    p.Target = target;
    p.Speaker = speaker;
    p.TextLength = PutUtf8Text(text, p.Text);
    // Size mirrors what Encode computes from TextLength; the text is the CP949 form cut to fit.
    p.Header.Size = static_cast<uint16_t>(kChatTextOffset + p.TextLength);
    return p;
}

TChatBanRequestPacket MakeChatBanRequestPacket(const TUserTag& target)
{
    TChatBanRequestPacket p;
    p.Target = target;
    return p;
}

TStatisticsPacket MakeStatRequestPacket(const TUserTag& own)
{
    TStatisticsPacket p;
    p.Tag = own;
    return p;
}

TMemoPacket MakeMemoPacket(
    const TUserTag& own, const TUserTag& target, uint8_t flag, int32_t number)
{
    TMemoPacket p;
    p.Sender = own;
    p.Target = target;
    p.Flag = flag;
    p.Number = number;
    return p;
}

TCommentaryPacket MakeCommentaryPacket(uint16_t code, uint16_t slot, const TUserTag& own,
    uint16_t moveNumber, std::string_view text, int32_t reserved30)
{
    TCommentaryPacket p;
    p.Header.Code = code;
    p.Slot = slot;
    p.Sender = own;
    p.Reserved30 = reserved30;
    p.MoveNumber = moveNumber;
    p.TextLength = PutUtf8Text(text, p.Text);
    p.Header.Size = static_cast<uint16_t>(kCommentaryTextOffset + p.TextLength);
    return p;
}

TGameOpenPacket MakeGameOpenPacket(const TUserTag& caster, uint8_t slot, uint8_t komi,
    uint16_t mainTime, uint8_t byoyomiSeconds, uint8_t byoyomiCount)
{
    // Both sides start with the full main time and every byoyomi period; Handicap and the
    // clock-high bytes are not set here.
    TGameOpenPacket p;
    p.Caster = caster;
    p.Slot = slot;
    p.Komi = komi;
    p.MainTime = mainTime;
    p.BlackTime = mainTime;
    p.WhiteTime = mainTime;
    p.BlackPeriods = byoyomiCount;
    p.WhitePeriods = byoyomiCount;
    p.ByoyomiSeconds = byoyomiSeconds;
    p.ByoyomiCount = byoyomiCount;
    p.ClockRunning = 1;
    return p;  // Status: the client's constant, twenty zero bytes
}

TGameInfoPacket MakeGameInfoPacket(uint16_t slot, const TGameInfoTexts& t)
{
    TGameInfoPacket p;
    p.Slot = slot;
    p.Kind = kClientKind;
    StrToFixed20(t.BlackName, p.BlackName);
    StrToFixed20(t.WhiteName, p.WhiteName);
    StrToFixed20(t.Commentator, p.Commentator);
    StrToFixed20(t.Caster, p.Caster);
    StrToFixed16(t.BlackPhoto, p.BlackPhoto);
    StrToFixed16(t.WhitePhoto, p.WhitePhoto);
    StrToFixed80(t.Title, p.Title);
    p.MemoLength = PutUtf8Text(t.Memo, p.Memo);
    // 200 is the memo offset plus its zero byte, so Size matches what Encode computes for this
    // MemoLength.
    p.Header.Size = static_cast<uint16_t>(200 + p.MemoLength);
    return p;
}

TMovePacket MakeMovePacket(
    uint16_t slot, uint16_t moveNumber, uint8_t x, uint8_t y, uint32_t clockWord)
{
    TMovePacket p;
    p.Slot = slot;
    p.MoveNumber = moveNumber;
    p.X = x;
    p.Y = y;
    p.ClockWord = clockWord;
    return p;
}

TMarksPacket MakeMarksPacket(uint16_t slot, std::span<const TWireMove> marks)
{
    TMarksPacket p;
    p.Slot = slot;
    // Marks beyond kMaxPacketMoves are dropped, so Count never exceeds the limit and Encode never
    // refuses the result for its count.
    p.Count = static_cast<uint16_t>(std::min(marks.size(), kMaxPacketMoves));
    p.DeclaredCount = p.Count;
    std::copy_n(marks.begin(), p.Count, p.Marks.begin());
    p.Header.Size = static_cast<uint16_t>(kItemsOffset + kWireMoveSize * p.Count);
    return p;
}

TReviewStepPacket MakeReviewStepPacket(uint16_t slot, const TUserTag& own, uint16_t firstNumbered,
    uint16_t moveNumber, uint8_t x, uint8_t y, uint8_t kind)
{
    TReviewStepPacket p;
    p.Slot = slot;
    p.Sender = own;
    p.FirstNumbered = firstNumbered;
    p.MoveNumber = moveNumber;
    p.X = x;
    p.Y = y;
    p.Kind = kind;
    return p;
}

TGameControlPacket MakeGameControlPacket(uint16_t code, uint16_t slot, uint16_t value)
{
    TGameControlPacket p;
    p.Header.Code = code;
    p.Slot = slot;
    p.Value = value;
    return p;
}

TClockSetPacket MakeClockSetPacket(uint16_t slot, uint8_t side, uint16_t seconds)
{
    TClockSetPacket p;
    p.Slot = slot;
    p.Side = side;
    p.Seconds = seconds;
    return p;
}

TTimeRecordRequest MakeTimeRecordRequest(uint16_t userNo, uint16_t slot)
{
    TTimeRecordRequest p;
    p.UserNo = userNo;
    p.Slot = slot;
    return p;
}

TSchedulePacket MakeSchedulePacket(
    uint16_t userNo, uint16_t slot, uint16_t event, uint16_t moveCount)
{
    TSchedulePacket p;
    p.UserNo = userNo;
    p.Slot = slot;
    p.Event = event;
    p.MoveCount = moveCount;
    return p;
}

// Any index outside 0..12 falls back to the first entry: index 13 or -1 gives 300.
uint16_t MainTimeByIndex(int index)
{
    static constexpr uint16_t kTimes[] = {
        300, 600, 1200, 1800, 2400, 3000, 3600, 5400, 7200, 10800, 18000, 28800, 35999};
    if (index < 0 || index >= int(std::size(kTimes))) index = 0;
    return kTimes[index];
}

uint8_t ByoyomiSecondsByIndex(int index)
{
    static constexpr uint8_t kSeconds[] = {10, 20, 30, 40, 50, 60};
    // Any index outside 0..5 gives the first entry, 10.
    if (index < 0 || index >= int(std::size(kSeconds))) index = 0;
    return kSeconds[index];
}

uint8_t ByoyomiCountByIndex(int index)
{
    static constexpr uint8_t kCounts[] = {1, 3, 5};
    // Any index outside 0..2 gives the first entry, 1.
    if (index < 0 || index >= int(std::size(kCounts))) index = 0;
    return kCounts[index];
}
