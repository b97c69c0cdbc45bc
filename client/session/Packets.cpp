#include "client/session/Packets.h"

#include "client/session/WireBytes.h"
#include "platform/core/TextCodec.h"

#include <algorithm>
#include <cstring>

using namespace wire;

namespace {

// Starts a message of the given size: checks the room and writes the header.
uint8_t* Begin(std::span<uint8_t> out, uint16_t code, size_t size, size_t extra = 0)
{
    if (size > 0xFFFF || out.size() < size + extra) return nullptr;
    std::memset(out.data(), 0, size + extra);
    PutU16(out.data(), 0, code);
    PutU16(out.data(), 2, static_cast<uint16_t>(size));
    return out.data();
}

template <size_t N> void PutChars(uint8_t* p, size_t off, const std::array<char, N>& field)
{
    PutBytes(p, off, field.data(), N);
}
template <size_t N> void GetChars(const uint8_t* p, size_t off, std::array<char, N>& field)
{
    GetBytes(p, off, field.data(), N);
}

// Length of a received text: up to its first zero byte, at most cap bytes.
uint16_t TextLengthOf(const uint8_t* p, size_t n, size_t cap)
{
    n = std::min(n, cap);
    const void* zero = std::memchr(p, 0, n);
    return static_cast<uint16_t>(zero ? static_cast<const uint8_t*>(zero) - p : n);
}

// Copies a received text and puts the zero byte after it, inside the record.
template <size_t N> uint16_t TakeText(const uint8_t* p, size_t n, std::array<char, N>& text)
{
    static_assert(N >= 1);
    uint16_t len = TextLengthOf(p, n, N - 1);
    std::memcpy(text.data(), p, len);
    text[len] = 0;
    return len;
}

// CP949 form of a UTF-8 text, cut at whole characters, stored with its zero byte.
template <size_t N> uint16_t PutUtf8Text(std::string_view utf8, std::array<char, N>& text)
{
    std::string cp = Cp949Cut(Utf8ToCp949(utf8), N - 1);
    std::memcpy(text.data(), cp.data(), cp.size());
    text[cp.size()] = 0;
    return static_cast<uint16_t>(cp.size());
}

bool IsChatCode(uint16_t c)
{
    return c == PacketCode::RoomChat || c == PacketCode::LobbyChat || c == PacketCode::NoticeChat;
}
bool IsCommentaryCode(uint16_t c)
{
    return c == PacketCode::RefDiagram || c == PacketCode::Commentary ||
        c == PacketCode::CommentatorLine;
}
bool IsMoveListCode(uint16_t c)
{
    return c == PacketCode::MoveList || c == PacketCode::ReviewSnapshot;
}
bool IsGameControlCode(uint16_t c)
{
    return c == PacketCode::GameClose || c == PacketCode::ClockRun;
}

bool HeaderOf(std::span<const uint8_t> msg, size_t minSize, TPacketHeader& h)
{
    if (!DecodeHeader(msg, h)) return false;
    return msg.size() >= minSize;
}

}  // namespace

TUserTag NoTargetTag()
{
    TUserTag t;
    t.UserNo = -1;
    return t;
}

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

bool operator==(const TUserTag& a, const TUserTag& b)
{
    return a.UserNo == b.UserNo && a.Kind == b.Kind && a.Level == b.Level && a.Name1 == b.Name1 &&
        a.Name2 == b.Name2;
}

bool DecodeHeader(std::span<const uint8_t> bytes, TPacketHeader& out)
{
    if (bytes.size() < kPacketHeaderSize) return false;
    out.Code = GetU16(bytes.data(), 0);
    out.Size = GetU16(bytes.data(), 2);
    return true;
}

void EncodeUserTag(const TUserTag& tag, uint8_t* out)
{
    PutI16(out, 0, tag.UserNo);
    PutU8(out, 2, tag.Kind);
    PutU8(out, 3, tag.Level);
    PutChars(out, 4, tag.Name1);
    PutChars(out, 14, tag.Name2);
}

TUserTag DecodeUserTag(const uint8_t* in)
{
    TUserTag t;
    t.UserNo = GetI16(in, 0);
    t.Kind = GetU8(in, 2);
    t.Level = GetU8(in, 3);
    GetChars(in, 4, t.Name1);
    GetChars(in, 14, t.Name2);
    return t;
}

// ---------------------------------------------------------------- encoders

size_t Encode(const TChatBanRequestPacket& p, std::span<uint8_t> out)
{
    uint8_t* b = Begin(out, PacketCode::ChatBanRequest, 32);
    if (!b) return 0;
    EncodeUserTag(p.Target, b + 4);
    PutI32(b, 28, p.Zero);
    return 32;
}

size_t Encode(const TChatBanNoticePacket& p, std::span<uint8_t> out)
{
    uint8_t* b = Begin(out, PacketCode::ChatBanNotice, 6);
    if (!b) return 0;
    PutU16(b, 4, p.Seconds);
    return 6;
}

size_t Encode(const TLoginPacket& p, std::span<uint8_t> out)
{
    uint8_t* b = Begin(out, PacketCode::Login, 36);
    if (!b) return 0;
    PutChars(b, 4, p.NameA);
    PutChars(b, 14, p.NameB);
    PutU8(b, 24, p.Byte24);
    PutU8(b, 25, p.Level);
    PutU8(b, 26, p.Byte26);
    PutU8(b, 27, p.Kind);
    PutU8(b, 28, p.Byte28);
    PutI32(b, 32, p.AccountValue);
    return 36;
}

size_t Encode(const TLoginAcceptedPacket& p, std::span<uint8_t> out)
{
    uint8_t* b = Begin(out, PacketCode::LoginAccepted, 10);
    if (!b) return 0;
    PutU16(b, 4, p.UserNo);
    PutU8(b, 6, p.OrderFlag);
    PutU8(b, 7, p.Byte7);
    PutU16(b, 8, p.TableSize);
    return 10;
}

size_t Encode(const TChatPacket& p, std::span<uint8_t> out)
{
    if (!IsChatCode(p.Header.Code) || p.TextLength > kMaxPacketText) return 0;
    size_t size = 30 + p.TextLength;
    uint8_t* b = Begin(out, p.Header.Code, size, 1);
    if (!b) return 0;
    PutU16(b, 4, p.Target);
    EncodeUserTag(p.Speaker, b + 6);
    PutBytes(b, 30, p.Text.data(), p.TextLength);
    b[size] = 0;
    return size;
}

size_t Encode(const TUserListPacket& p, std::span<uint8_t> out)
{
    if (p.Count > kMaxUserListItems) return 0;
    size_t size = 6 + kUserListItemSize * p.Count;
    uint8_t* b = Begin(out, PacketCode::UserListItems, size);
    if (!b) return 0;
    PutU16(b, 4, p.Count);
    for (size_t i = 0; i < p.Count; ++i) {
        uint8_t* item = b + 6 + kUserListItemSize * i;
        const TUserListItem& it = p.Items[i];
        PutU16(item, 0, it.Index);
        PutU8(item, 2, it.State);
        PutU8(item, 3, it.Byte3);
        PutU8(item, 4, it.Class);
        PutU8(item, 5, it.MarkA);
        PutU8(item, 6, it.MarkC);
        PutU8(item, 7, it.Byte7);
        EncodeUserTag(it.Tag, item + 8);
        PutU16(item, 32, it.Value);
        PutChars(item, 34, it.Text);
    }
    return size;
}

size_t Encode(const TStatisticsPacket& p, std::span<uint8_t> out)
{
    uint8_t* b = Begin(out, PacketCode::Statistics, 40);
    if (!b) return 0;
    EncodeUserTag(p.Tag, b + 4);
    PutU16(b, 28, p.NowKorean);
    PutU16(b, 30, p.NowEnglish);
    PutI32(b, 32, p.TotalKorean);
    PutI32(b, 36, p.TotalEnglish);
    return 40;
}

size_t Encode(const TMemoPacket& p, std::span<uint8_t> out)
{
    uint8_t* b = Begin(out, PacketCode::Memo, 60);
    if (!b) return 0;
    EncodeUserTag(p.Sender, b + 4);
    EncodeUserTag(p.Target, b + 28);
    PutU8(b, 52, p.Flag);
    PutBytes(b, 53, p.Unused.data(), 3);
    PutI32(b, 56, p.Number);
    return 60;
}

namespace {
size_t EncodeItems(uint16_t code, uint16_t slot, uint16_t word6, uint16_t count,
    const std::array<TWireMove, kMaxPacketMoves>& items, std::span<uint8_t> out)
{
    if (count > kMaxPacketMoves) return 0;
    size_t size = 10 + 3 * size_t(count);
    uint8_t* b = Begin(out, code, size);
    if (!b) return 0;
    PutU16(b, 4, slot);
    PutU16(b, 6, word6);
    PutU16(b, 8, count);
    for (size_t i = 0; i < count; ++i) {
        b[10 + 3 * i] = items[i].X;
        b[11 + 3 * i] = items[i].Y;
        b[12 + 3 * i] = items[i].Extra;
    }
    return size;
}

bool DecodeItems(std::span<const uint8_t> msg, uint16_t& slot, uint16_t& word6, uint16_t& declared,
    uint16_t& count, std::array<TWireMove, kMaxPacketMoves>& items)
{
    const uint8_t* b = msg.data();
    slot = GetU16(b, 4);
    word6 = GetU16(b, 6);
    declared = GetU16(b, 8);
    size_t present = (msg.size() - 10) / 3;
    count = static_cast<uint16_t>(std::min({size_t(declared), present, kMaxPacketMoves}));
    for (size_t i = 0; i < count; ++i)
        items[i] = TWireMove{b[10 + 3 * i], b[11 + 3 * i], b[12 + 3 * i]};
    return true;
}
}  // namespace

size_t Encode(const TMoveListPacket& p, std::span<uint8_t> out)
{
    if (!IsMoveListCode(p.Header.Code)) return 0;
    return EncodeItems(p.Header.Code, p.Slot, p.Word6, p.Count, p.Moves, out);
}

size_t Encode(const TMarksPacket& p, std::span<uint8_t> out)
{
    return EncodeItems(PacketCode::Marks, p.Slot, p.Word6, p.Count, p.Marks, out);
}

size_t Encode(const TReviewStepPacket& p, std::span<uint8_t> out)
{
    uint8_t* b = Begin(out, PacketCode::ReviewStep, 38);
    if (!b) return 0;
    PutU16(b, 4, p.Slot);
    EncodeUserTag(p.Sender, b + 6);
    PutU16(b, 30, p.FirstNumbered);
    PutU16(b, 32, p.MoveNumber);
    PutU8(b, 34, p.X);
    PutU8(b, 35, p.Y);
    PutU8(b, 36, p.Kind);
    PutU8(b, 37, p.Byte37);
    return 38;
}

size_t Encode(const TGameInfoPacket& p, std::span<uint8_t> out)
{
    if (p.MemoLength > kMaxPacketText) return 0;
    // The memo's zero byte is the last byte counted in Size.
    size_t size = 200 + p.MemoLength;
    uint8_t* b = Begin(out, PacketCode::GameInfo, size);
    if (!b) return 0;
    PutU16(b, 4, p.Slot);
    PutU8(b, 6, p.Kind);
    PutChars(b, 7, p.BlackName);
    PutChars(b, 27, p.WhiteName);
    PutChars(b, 47, p.Commentator);
    PutChars(b, 67, p.Caster);
    PutChars(b, 87, p.BlackPhoto);
    PutChars(b, 103, p.WhitePhoto);
    PutChars(b, 119, p.Title);
    PutBytes(b, kGameInfoMemoOffset, p.Memo.data(), p.MemoLength);
    b[size - 1] = 0;
    return size;
}

size_t Encode(const TCommentaryPacket& p, std::span<uint8_t> out)
{
    if (!IsCommentaryCode(p.Header.Code) || p.TextLength > kMaxPacketText) return 0;
    size_t size = 36 + p.TextLength;
    uint8_t* b = Begin(out, p.Header.Code, size, 1);
    if (!b) return 0;
    PutU16(b, 4, p.Slot);
    EncodeUserTag(p.Sender, b + 6);
    PutI32(b, 30, p.Word30);
    PutU16(b, 34, p.MoveNumber);
    PutBytes(b, 36, p.Text.data(), p.TextLength);
    b[size] = 0;
    return size;
}

size_t Encode(const TGameOpenPacket& p, std::span<uint8_t> out)
{
    uint8_t* b = Begin(out, PacketCode::GameOpen, 88);
    if (!b) return 0;
    EncodeUserTag(p.Caster, b + 4);
    PutU8(b, 28, p.Slot);
    PutU8(b, 29, p.Handicap);
    PutU8(b, 30, p.Byte30);
    PutU8(b, 31, p.Komi);
    PutU16(b, 32, p.Word32);
    PutU16(b, 34, p.MainTime);
    PutU16(b, 36, p.BlackTime);
    PutU16(b, 38, p.WhiteTime);
    PutU8(b, 40, p.BlackPeriods);
    PutU8(b, 41, p.WhitePeriods);
    PutU8(b, 42, p.Byte42);
    PutU8(b, 43, p.Byte43);
    PutU8(b, 44, p.ByoyomiSeconds);
    PutU8(b, 45, p.ByoyomiCount);
    PutBytes(b, 46, p.Zero46.data(), 20);
    PutU8(b, 66, p.Byte66);
    PutU8(b, 67, p.ClockRunning);
    PutChars(b, 68, p.Status);
    return 88;
}

size_t Encode(const TMovePacket& p, std::span<uint8_t> out)
{
    uint8_t* b = Begin(out, PacketCode::Move, 18);
    if (!b) return 0;
    PutU16(b, 4, p.Slot);
    PutU16(b, 6, p.Word6);
    PutU16(b, 8, p.MoveNumber);
    PutU8(b, 10, p.X);
    PutU8(b, 11, p.Y);
    PutU16(b, 12, p.Word12);
    PutU32(b, 14, p.ClockWord);
    return 18;
}

size_t Encode(const TGameControlPacket& p, std::span<uint8_t> out)
{
    if (!IsGameControlCode(p.Header.Code)) return 0;
    uint8_t* b = Begin(out, p.Header.Code, 8);
    if (!b) return 0;
    PutU16(b, 4, p.Slot);
    PutU16(b, 6, p.Value);
    return 8;
}

size_t Encode(const TClockSetPacket& p, std::span<uint8_t> out)
{
    uint8_t* b = Begin(out, PacketCode::ClockSet, 12);
    if (!b) return 0;
    PutU16(b, 4, p.Slot);
    PutU8(b, 6, p.Side);
    PutU8(b, 7, p.Byte7);
    PutU16(b, 8, p.Seconds);
    PutU8(b, 10, p.Byte10);
    PutU8(b, 11, p.Byte11);
    return 12;
}

size_t Encode(const TFileChunkPacket& p, std::span<uint8_t> out)
{
    if (p.DataLength > kMaxFileChunkData) return 0;
    size_t size = 26 + p.DataLength;
    uint8_t* b = Begin(out, PacketCode::FileChunk, size);
    if (!b) return 0;
    PutU32(b, 4, p.Word4);
    PutU8(b, 8, p.ChunkCount);
    PutU8(b, 9, p.ChunkNumber);
    PutChars(b, 10, p.FileName);
    PutBytes(b, 26, p.Data.data(), p.DataLength);
    return size;
}

size_t Encode(const TTimeRecordRequest& p, std::span<uint8_t> out)
{
    uint8_t* b = Begin(out, PacketCode::TimeRecord, 8);
    if (!b) return 0;
    PutU16(b, 4, p.UserNo);
    PutU16(b, 6, p.Slot);
    return 8;
}

size_t Encode(const TTimeRecordPacket& p, std::span<uint8_t> out)
{
    if (p.Count > kMaxTimeStamps) return 0;
    size_t size = 24 + 4 * size_t(p.Count);
    uint8_t* b = Begin(out, PacketCode::TimeRecord, size);
    if (!b) return 0;
    PutU16(b, 4, p.Slot);
    PutU16(b, 6, p.Count);
    PutI32(b, 8, p.StartStamp);
    PutI32(b, 12, p.LunchAfterMove);
    PutI32(b, 16, p.LunchStart);
    PutI32(b, 20, p.LunchEnd);
    for (size_t i = 0; i < p.Count; ++i) PutI32(b, 24 + 4 * i, p.Stamps[i]);
    return size;
}

size_t Encode(const TSchedulePacket& p, std::span<uint8_t> out)
{
    uint8_t* b = Begin(out, PacketCode::Schedule, 12);
    if (!b) return 0;
    PutU16(b, 4, p.UserNo);
    PutU16(b, 6, p.Slot);
    PutU16(b, 8, p.Event);
    PutU16(b, 10, p.MoveCount);
    return 12;
}

// ---------------------------------------------------------------- decoders

bool Decode(std::span<const uint8_t> msg, TChatBanRequestPacket& out)
{
    if (!HeaderOf(msg, 32, out.Header)) return false;
    out.Target = DecodeUserTag(msg.data() + 4);
    out.Zero = GetI32(msg.data(), 28);
    return true;
}

bool Decode(std::span<const uint8_t> msg, TChatBanNoticePacket& out)
{
    if (!HeaderOf(msg, 6, out.Header)) return false;
    out.Seconds = GetU16(msg.data(), 4);
    return true;
}

bool Decode(std::span<const uint8_t> msg, TLoginPacket& out)
{
    if (!HeaderOf(msg, 36, out.Header)) return false;
    const uint8_t* b = msg.data();
    GetChars(b, 4, out.NameA);
    GetChars(b, 14, out.NameB);
    out.Byte24 = b[24];
    out.Level = b[25];
    out.Byte26 = b[26];
    out.Kind = b[27];
    out.Byte28 = b[28];
    out.AccountValue = GetI32(b, 32);
    return true;
}

bool Decode(std::span<const uint8_t> msg, TLoginAcceptedPacket& out)
{
    if (!HeaderOf(msg, 10, out.Header)) return false;
    const uint8_t* b = msg.data();
    out.UserNo = GetU16(b, 4);
    out.OrderFlag = b[6];
    out.Byte7 = b[7];
    out.TableSize = GetU16(b, 8);
    return true;
}

bool Decode(std::span<const uint8_t> msg, TLobbyDataPacket& out)
{
    if (!HeaderOf(msg, kPacketHeaderSize, out.Header)) return false;
    size_t n = std::min(msg.size(), out.Bytes.size());
    std::memcpy(out.Bytes.data(), msg.data(), n);
    std::memset(out.Bytes.data() + n, 0, out.Bytes.size() - n);
    return true;
}

bool Decode(std::span<const uint8_t> msg, TChatPacket& out)
{
    if (!HeaderOf(msg, 30, out.Header) || msg.size() - 30 > kMaxPacketText) return false;
    const uint8_t* b = msg.data();
    out.Target = GetU16(b, 4);
    out.Speaker = DecodeUserTag(b + 6);
    out.TextLength = TakeText(b + 30, msg.size() - 30, out.Text);
    return true;
}

bool Decode(std::span<const uint8_t> msg, TUserListPacket& out)
{
    if (!HeaderOf(msg, 6, out.Header)) return false;
    const uint8_t* b = msg.data();
    out.DeclaredCount = GetU16(b, 4);
    size_t present = (msg.size() - 6) / kUserListItemSize;
    out.Count =
        static_cast<uint16_t>(std::min({size_t(out.DeclaredCount), present, kMaxUserListItems}));
    for (size_t i = 0; i < out.Count; ++i) {
        const uint8_t* item = b + 6 + kUserListItemSize * i;
        TUserListItem& it = out.Items[i];
        it.Index = GetU16(item, 0);
        it.State = item[2];
        it.Byte3 = item[3];
        it.Class = item[4];
        it.MarkA = item[5];
        it.MarkC = item[6];
        it.Byte7 = item[7];
        it.Tag = DecodeUserTag(item + 8);
        it.Value = GetU16(item, 32);
        GetChars(item, 34, it.Text);
    }
    return true;
}

bool Decode(std::span<const uint8_t> msg, TStatisticsPacket& out)
{
    if (!HeaderOf(msg, 40, out.Header)) return false;
    const uint8_t* b = msg.data();
    out.Tag = DecodeUserTag(b + 4);
    out.NowKorean = GetU16(b, 28);
    out.NowEnglish = GetU16(b, 30);
    out.TotalKorean = GetI32(b, 32);
    out.TotalEnglish = GetI32(b, 36);
    return true;
}

bool Decode(std::span<const uint8_t> msg, TMemoPacket& out)
{
    if (!HeaderOf(msg, 60, out.Header)) return false;
    const uint8_t* b = msg.data();
    out.Sender = DecodeUserTag(b + 4);
    out.Target = DecodeUserTag(b + 28);
    out.Flag = b[52];
    GetBytes(b, 53, out.Unused.data(), 3);
    out.Number = GetI32(b, 56);
    return true;
}

bool Decode(std::span<const uint8_t> msg, TMoveListPacket& out)
{
    if (!HeaderOf(msg, 10, out.Header)) return false;
    return DecodeItems(msg, out.Slot, out.Word6, out.DeclaredCount, out.Count, out.Moves);
}

bool Decode(std::span<const uint8_t> msg, TMarksPacket& out)
{
    if (!HeaderOf(msg, 10, out.Header)) return false;
    return DecodeItems(msg, out.Slot, out.Word6, out.DeclaredCount, out.Count, out.Marks);
}

bool Decode(std::span<const uint8_t> msg, TReviewStepPacket& out)
{
    if (!HeaderOf(msg, 38, out.Header)) return false;
    const uint8_t* b = msg.data();
    out.Slot = GetU16(b, 4);
    out.Sender = DecodeUserTag(b + 6);
    out.FirstNumbered = GetU16(b, 30);
    out.MoveNumber = GetU16(b, 32);
    out.X = b[34];
    out.Y = b[35];
    out.Kind = b[36];
    out.Byte37 = b[37];
    return true;
}

bool Decode(std::span<const uint8_t> msg, TGameInfoPacket& out)
{
    if (!HeaderOf(msg, 200, out.Header)) return false;
    const uint8_t* b = msg.data();
    out.Slot = GetU16(b, 4);
    out.Kind = b[6];
    GetChars(b, 7, out.BlackName);
    GetChars(b, 27, out.WhiteName);
    GetChars(b, 47, out.Commentator);
    GetChars(b, 67, out.Caster);
    GetChars(b, 87, out.BlackPhoto);
    GetChars(b, 103, out.WhitePhoto);
    GetChars(b, 119, out.Title);
    out.MemoLength = TakeText(b + kGameInfoMemoOffset, msg.size() - kGameInfoMemoOffset, out.Memo);
    return true;
}

bool Decode(std::span<const uint8_t> msg, TCommentaryPacket& out)
{
    if (!HeaderOf(msg, 36, out.Header) || msg.size() - 36 > kMaxPacketText) return false;
    const uint8_t* b = msg.data();
    out.Slot = GetU16(b, 4);
    out.Sender = DecodeUserTag(b + 6);
    out.Word30 = GetI32(b, 30);
    out.MoveNumber = GetU16(b, 34);
    out.TextLength = TakeText(b + 36, msg.size() - 36, out.Text);
    return true;
}

bool Decode(std::span<const uint8_t> msg, TGameOpenPacket& out)
{
    if (!HeaderOf(msg, 88, out.Header)) return false;
    const uint8_t* b = msg.data();
    out.Caster = DecodeUserTag(b + 4);
    out.Slot = b[28];
    out.Handicap = b[29];
    out.Byte30 = b[30];
    out.Komi = b[31];
    out.Word32 = GetU16(b, 32);
    out.MainTime = GetU16(b, 34);
    out.BlackTime = GetU16(b, 36);
    out.WhiteTime = GetU16(b, 38);
    out.BlackPeriods = b[40];
    out.WhitePeriods = b[41];
    out.Byte42 = b[42];
    out.Byte43 = b[43];
    out.ByoyomiSeconds = b[44];
    out.ByoyomiCount = b[45];
    GetBytes(b, 46, out.Zero46.data(), 20);
    out.Byte66 = b[66];
    out.ClockRunning = b[67];
    GetChars(b, 68, out.Status);
    return true;
}

bool Decode(std::span<const uint8_t> msg, TMovePacket& out)
{
    if (!HeaderOf(msg, 18, out.Header)) return false;
    const uint8_t* b = msg.data();
    out.Slot = GetU16(b, 4);
    out.Word6 = GetU16(b, 6);
    out.MoveNumber = GetU16(b, 8);
    out.X = b[10];
    out.Y = b[11];
    out.Word12 = GetU16(b, 12);
    out.ClockWord = GetU32(b, 14);
    return true;
}

bool Decode(std::span<const uint8_t> msg, TGameControlPacket& out)
{
    if (!HeaderOf(msg, 8, out.Header)) return false;
    out.Slot = GetU16(msg.data(), 4);
    out.Value = GetU16(msg.data(), 6);
    return true;
}

bool Decode(std::span<const uint8_t> msg, TClockSetPacket& out)
{
    if (!HeaderOf(msg, 12, out.Header)) return false;
    const uint8_t* b = msg.data();
    out.Slot = GetU16(b, 4);
    out.Side = b[6];
    out.Byte7 = b[7];
    out.Seconds = GetU16(b, 8);
    out.Byte10 = b[10];
    out.Byte11 = b[11];
    return true;
}

bool Decode(std::span<const uint8_t> msg, TFileChunkPacket& out)
{
    if (!HeaderOf(msg, 26, out.Header) || msg.size() - 26 > kMaxFileChunkData) return false;
    const uint8_t* b = msg.data();
    out.Word4 = GetU32(b, 4);
    out.ChunkCount = b[8];
    out.ChunkNumber = b[9];
    GetChars(b, 10, out.FileName);
    out.DataLength = static_cast<uint16_t>(msg.size() - 26);
    std::memcpy(out.Data.data(), b + 26, out.DataLength);
    return true;
}

bool Decode(std::span<const uint8_t> msg, TTimeRecordRequest& out)
{
    if (!HeaderOf(msg, 8, out.Header)) return false;
    out.UserNo = GetU16(msg.data(), 4);
    out.Slot = GetU16(msg.data(), 6);
    return true;
}

bool Decode(std::span<const uint8_t> msg, TTimeRecordPacket& out)
{
    if (!HeaderOf(msg, 24, out.Header)) return false;
    const uint8_t* b = msg.data();
    out.Slot = GetU16(b, 4);
    out.DeclaredCount = GetU16(b, 6);
    out.StartStamp = GetI32(b, 8);
    out.LunchAfterMove = GetI32(b, 12);
    out.LunchStart = GetI32(b, 16);
    out.LunchEnd = GetI32(b, 20);
    size_t present = (msg.size() - 24) / 4;
    out.Count =
        static_cast<uint16_t>(std::min({size_t(out.DeclaredCount), present, kMaxTimeStamps}));
    for (size_t i = 0; i < out.Count; ++i) out.Stamps[i] = GetI32(b, 24 + 4 * i);
    return true;
}

bool Decode(std::span<const uint8_t> msg, TSchedulePacket& out)
{
    // Only the first 12 bytes are read, however long the message is.
    if (!HeaderOf(msg, 12, out.Header)) return false;
    const uint8_t* b = msg.data();
    out.UserNo = GetU16(b, 4);
    out.Slot = GetU16(b, 6);
    out.Event = GetU16(b, 8);
    out.MoveCount = GetU16(b, 10);
    return true;
}

// ---------------------------------------------------------------- builders

TLoginPacket MakeLoginPacket(
    const TFixed10& nameA, const TFixed10& nameB, uint8_t level, int32_t accountValue)
{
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
    p.Header.Size = static_cast<uint16_t>(30 + p.TextLength);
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
    uint16_t moveNumber, std::string_view text, int32_t word30)
{
    TCommentaryPacket p;
    p.Header.Code = code;
    p.Slot = slot;
    p.Sender = own;
    p.Word30 = word30;
    p.MoveNumber = moveNumber;
    p.TextLength = PutUtf8Text(text, p.Text);
    p.Header.Size = static_cast<uint16_t>(36 + p.TextLength);
    return p;
}

TGameOpenPacket MakeGameOpenPacket(const TUserTag& caster, uint8_t slot, uint8_t komi,
    uint16_t mainTime, uint8_t byoyomiSeconds, uint8_t byoyomiCount)
{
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
    p.Count = static_cast<uint16_t>(std::min(marks.size(), kMaxPacketMoves));
    p.DeclaredCount = p.Count;
    std::copy_n(marks.begin(), p.Count, p.Marks.begin());
    p.Header.Size = static_cast<uint16_t>(10 + 3 * p.Count);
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
    if (index < 0 || index >= int(std::size(kSeconds))) index = 0;
    return kSeconds[index];
}

uint8_t ByoyomiCountByIndex(int index)
{
    static constexpr uint8_t kCounts[] = {1, 3, 5};
    if (index < 0 || index >= int(std::size(kCounts))) index = 0;
    return kCounts[index];
}
