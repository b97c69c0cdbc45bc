/*
 * Checks the client's message codec against fixed byte images and hostile sizes. Encoders are held
 * to exact bytes, and every message is little-endian with a four-byte header of code and size.
 * Decoders must clamp declared counts to both the message size and the record capacity, refuse
 * messages that are too short or too long, and keep a zero byte after every text. Fixed text
 * fields are cut at whole CP949 characters and padded with zeros. The file ends with round trips,
 * the own-tag name order and the caster dialog's time tables.
 */
#include "SessionTestSupport.h"

#include "client/session/FixedFields.h"
#include "platform/core/TextCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

// Zeros builds the padding behind short fixed fields; Ascii copies text without its terminator, so
// a field that is full carries no zero byte.
Bytes Zeros(size_t n) { return Bytes(n, 0); }
Bytes Ascii(const char* s) { return Bytes(s, s + std::strlen(s)); }

// ---------------------------------------------------------------- golden vectors
// Written byte by byte from the message tables.

TEST(PacketCodecTest, GoldenLogin)
{
    // Code 20000 is sent as 0x20 0x4E and size 36 as 0x24 0x00, from 4 + 10 + 10 + 8 + 4. The last
    // word 0x01020304 goes out low byte first as 04 03 02 01.
    TLoginPacket p = MakeLoginPacket(Field10("lgabcdefgh"), Field10("abcd    lg"), 37, 0x01020304);
    Bytes want = Concat({{0x20, 0x4E, 0x24, 0x00}, Ascii("lgabcdefgh"), Ascii("abcd    lg"),
        {0x01, 37, 0x00, 0x02, 0x01, 0x00, 0x00, 0x00}, {0x04, 0x03, 0x02, 0x01}});
    EXPECT_EQ(Wire(p), want);
}

TEST(PacketCodecTest, GoldenLobbyChatInKorean)
{
    TUserTag tag = MakeTag(7, 37, "abcd", "lgxyz");
    TChatPacket p = MakeChatPacket(PacketCode::LobbyChat, 100, tag, "가나");
    // "가나" is sent as four CP949 bytes, not six UTF-8 bytes, so the size is 34. Each name is
    // padded with zeros to ten bytes.
    Bytes want = Concat({{0x0A, 0x5A, 0x22, 0x00},  // 23050, size 30 + 4
        {0x64, 0x00},                               // target 100
        {0x07, 0x00, 0x02, 37},                     // tag: user 7, kind 2, level 37
        Ascii("abcd"), Zeros(6), Ascii("lgxyz"), Zeros(5), {0xB0, 0xA1, 0xB3, 0xAA}});
    EXPECT_EQ(Wire(p), want);

    // The encoder puts the zero byte after the text, outside Size.
    Bytes out(64, 0xCC);
    // The buffer is pre-filled with 0xCC, so the encoder is shown to write exactly one byte past
    // Size and no more. A caller's buffer therefore needs Size + 1 bytes.
    ASSERT_EQ(Encode(p, std::span<uint8_t>(out)), 34u);
    EXPECT_EQ(out[34], 0);
    EXPECT_EQ(out[35], 0xCC);
}

TEST(PacketCodecTest, GoldenGameOpen)
{
    TUserTag caster = MakeTag(12, 69, "zavizozo", "castername");
    TGameOpenPacket p = MakeGameOpenPacket(caster, 2, 6, 10800, 60, 3);
    // Size 88 (0x58) is the sum of the parts below. Main time 10800 is 0x2A30, written low byte
    // first as 30 2A and repeated in both remaining-time words.
    Bytes want = Concat({{0xE2, 0xD6, 0x58, 0x00}, {0x0C, 0x00, 0x02, 69}, Ascii("zavizozo"),
        Zeros(2), Ascii("castername"), {0x02, 0x00, 0x00, 0x06},  // slot, handicap, byte 30, komi
        {0x00, 0x00},                                             // not written
        {0x30, 0x2A},                                             // main time 10800
        {0x30, 0x2A, 0x30, 0x2A},                                 // remaining times
        {0x03, 0x03, 0x00, 0x00},                                 // periods left, two zero bytes
        {60, 3},                                                  // byo-yomi seconds and count
        Zeros(20), {0x00, 0x01},                                  // byte 66, clock running
        Zeros(20)});                                              // the client's constant
    EXPECT_EQ(Wire(p), want);
}

TEST(PacketCodecTest, GoldenMove)
{
    TMovePacket p = MakeMovePacket(3, 37, 16, 4, 0x00030E10);
    // Code 55015 and size 18 are followed by a four-byte 3, 37 as two bytes, 16 and 4 as one byte
    // each, two zero bytes, and 0x00030E10 low byte first.
    Bytes want = {0xE7, 0xD6, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x25, 0x00, 0x10, 0x04, 0x00,
        0x00, 0x10, 0x0E, 0x03, 0x00};
    EXPECT_EQ(Wire(p), want);
}

TEST(PacketCodecTest, GoldenGameInfoCountsTheMemoZeroByte)
{
    TGameInfoTexts t{"Otake", "Ishida", "Kim", "Lee", "b.jpg", "w.jpg", "Meijin 1", "바둑"};
    TGameInfoPacket p = MakeGameInfoPacket(1, t);
    // The fixed part is 4 + 3 + 4×20 + 2×16 + 80 = 199 bytes. The four memo bytes and the memo's
    // zero byte follow, which makes 204. Decoding gives MemoLength 4, so the zero byte is counted
    // in Size but not in the length.
    Bytes want = Concat({{0xF5, 0xD2, 0xCC, 0x00},  // 54005, size 200 + 4
        {0x01, 0x00, 0x02},                         // slot, kind
        Ascii("Otake"), Zeros(15), Ascii("Ishida"), Zeros(14), Ascii("Kim"), Zeros(17),
        Ascii("Lee"), Zeros(17), Ascii("b.jpg"), Zeros(11), Ascii("w.jpg"), Zeros(11),
        Ascii("Meijin 1"), Zeros(72), {0xB9, 0xD9, 0xB5, 0xCF, 0x00}});
    ASSERT_EQ(want.size(), 204u);
    EXPECT_EQ(Wire(p), want);

    TGameInfoPacket back;
    ASSERT_TRUE(Decode(want, back));
    EXPECT_EQ(back.MemoLength, 4);
    EXPECT_EQ(FixedToStr(back.Title), "Meijin 1");
    EXPECT_EQ(std::string(back.MemoView()), "\xB9\xD9\xB5\xCF");
}

TEST(PacketCodecTest, GoldenLoginAcceptedAndUserListBoundaries)
{
    // Code 21030 and size 10 carry 0x012C = 300, a two-byte 2 and 0x03E8 = 1000. Re-encoding must
    // give back the same ten bytes.
    Bytes accepted = {0x26, 0x52, 0x0A, 0x00, 0x2C, 0x01, 0x02, 0x00, 0xE8, 0x03};
    TLoginAcceptedPacket a;
    ASSERT_TRUE(Decode(accepted, a));
    EXPECT_EQ(a.UserNo, 300);
    EXPECT_EQ(a.OrderFlag, 2);
    EXPECT_EQ(a.TableSize, 1000);
    EXPECT_EQ(Wire(a), accepted);
}

TEST(PacketCodecTest, GoldenUserListItemDecodes)
{
    // The 0xEE cells are not read into any checked field. Because Wire(p) must equal msg, they
    // still survive a round trip unchanged. The item is 8 + 4 + 10 + 10 + 2 + 50 = 84 bytes.
    Bytes item = Concat({{0x05, 0x00, 0x01, 0xEE, 0x02, 0x03, 0x04, 0xEE},  // index 5, state..
        {0x2A, 0x00, 0x02, 0x25},                                           // tag: user 42
        Ascii("nick"), Zeros(6), Ascii("lgid"), Zeros(6), {0x34, 0x12},     // value
        Ascii("text"), Zeros(46)});
    ASSERT_EQ(item.size(), 84u);
    Bytes msg = Concat({{0xC6, 0x61, 0x5A, 0x00, 0x01, 0x00}, item});  // 25030, size 90, k 1
    TUserListPacket p;
    ASSERT_TRUE(Decode(msg, p));
    ASSERT_EQ(p.Count, 1);
    const TUserListItem& it = p.Items[0];
    EXPECT_EQ(it.Index, 5);
    EXPECT_EQ(it.State, 1);
    EXPECT_EQ(it.Class, 2);
    EXPECT_EQ(it.MarkA, 3);
    EXPECT_EQ(it.MarkC, 4);
    EXPECT_EQ(it.Tag.UserNo, 42);
    EXPECT_EQ(it.Tag.Level, 0x25);
    EXPECT_EQ(FixedToStr(it.Tag.Name1), "nick");
    EXPECT_EQ(it.Value, 0x1234);
    EXPECT_EQ(FixedToStr(it.Text), "text");
    EXPECT_EQ(Wire(p), msg);
}

TEST(PacketCodecTest, GoldenTimeRecordReplyAndFileChunkDecode)
{
    Bytes reply = {0x0A, 0xD7, 0x20, 0x00,  // 55050, size 32
        0x01, 0x00, 0x02, 0x00,             // slot 1, two moves
        0xE8, 0x03, 0x00, 0x00,             // start 1000
        0x02, 0x00, 0x00, 0x00,             // lunch after move 2
        0xB0, 0x04, 0x00, 0x00,             // lunch start 1200
        0xC0, 0x12, 0x00, 0x00,             // lunch end 4800
        0x06, 0x04, 0x00, 0x00,             // move 1 at 1030
        0x4C, 0x04, 0x00, 0x00};            // move 2 at 1100
    TTimeRecordPacket t;
    ASSERT_TRUE(Decode(reply, t));
    EXPECT_EQ(t.Slot, 1);
    EXPECT_EQ(t.Count, 2);
    EXPECT_EQ(t.StartStamp, 1000);
    EXPECT_EQ(t.LunchAfterMove, 2);
    EXPECT_EQ(t.LunchStart, 1200);
    EXPECT_EQ(t.LunchEnd, 4800);
    EXPECT_EQ(t.Stamps[0], 1030);
    EXPECT_EQ(t.Stamps[1], 1100);

    // Code 55030 and size 29: four unchecked bytes, chunk count 3, chunk number 1 and a 16-byte
    // name precede the data. DataLength is therefore 29 - 26 = 3.
    Bytes chunk = Concat({{0xF6, 0xD6, 0x1D, 0x00, 0xEE, 0xEE, 0xEE, 0xEE, 0x03, 0x01},
        Ascii("black.jpg"), Zeros(7), {0xFF, 0xD8, 0xFF}});
    TFileChunkPacket f;
    ASSERT_TRUE(Decode(chunk, f));
    EXPECT_EQ(f.ChunkCount, 3);
    EXPECT_EQ(f.ChunkNumber, 1);
    EXPECT_EQ(FixedToStr(f.FileName), "black.jpg");
    EXPECT_EQ(f.DataLength, 3);
    EXPECT_EQ(f.Data[2], 0xFF);
}

// ---------------------------------------------------------------- texts and fields

TEST(PacketCodecTest, FixedFieldsCutWholeCharactersAndPadWithZeros)
{
    // Each field starts as 0xCC, so every one of its ten bytes must be written. Five Korean
    // characters fill it exactly. With a leading 'a', the fifth character would need bytes 9 and
    // 10, so it is dropped and a zero fills the tenth cell. StrToField10 must give the same bytes
    // as StrToFixed10.
    struct Case {
        const char* Text;
        Bytes Field;
    } cases[] = {
        {"", Zeros(10)}, {"abc", Concat({Ascii("abc"), Zeros(7)})},
        {"abcdefghij", Ascii("abcdefghij")},    // exactly full: no terminator
        {"abcdefghijkl", Ascii("abcdefghij")},  // cut at 10
        {"가나다라마", {0xB0, 0xA1, 0xB3, 0xAA, 0xB4, 0xD9, 0xB6, 0xF3, 0xB8, 0xB6}},
        {"a가나다라마", {'a', 0xB0, 0xA1, 0xB3, 0xAA, 0xB4, 0xD9, 0xB6, 0xF3, 0x00}},  // never half
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TFixed10 f;
        f.fill('\xCC');
        StrToFixed10(c.Text, f);
        EXPECT_EQ(Bytes(f.begin(), f.end()), c.Field);
        TFixed10 g;
        g.fill('\xCC');
        StrToField10(c.Text, g);
        EXPECT_EQ(f, g);
    }
    // Wider fields follow the same rule. 19 ASCII bytes keep the first 16, and a full 80-byte
    // field has a view of 80 because there is no terminator to stop at.
    TFixed16 f16;
    StrToFixed16("0123456789abcdefXYZ", f16);
    EXPECT_EQ(std::string(f16.begin(), f16.end()), "0123456789abcdef");
    TFixed20 f20;
    StrToFixed20("흑", f20);
    EXPECT_EQ(FixedToStr(f20), "흑");
    TFixed80 f80;
    StrToFixed80(std::string(100, 'z'), f80);
    EXPECT_EQ(FixedView(f80).size(), 80u);
}

TEST(PacketCodecTest, ChatTextIsCutAt2048BytesOfWholeCharacters)
{
    TUserTag tag = MakeTag(1, 1, "a", "b");
    std::string longAscii(3000, 'q');
    TChatPacket p = MakeChatPacket(PacketCode::RoomChat, 0, tag, longAscii);
    // The chat header is 30 bytes, so 2048 text bytes make a 2078-byte message. The zero byte is
    // left out of the size.
    EXPECT_EQ(p.TextLength, 2048);
    EXPECT_EQ(Wire(p).size(), 2078u);

    std::string korean;
    for (int i = 0; i < 1100; ++i) korean += "가";  // 2200 CP949 bytes
    TChatPacket k = MakeChatPacket(PacketCode::RoomChat, 0, tag, "a" + korean);
    // 'a' plus 1023 two-byte characters is 2047 bytes. The 1024th character would need bytes 2048
    // and 2049, so it is left out.
    EXPECT_EQ(k.TextLength, 2047);  // the 1024th character would straddle the limit
    EXPECT_EQ(k.Text[2047], 0);

    // The longest message the client sends: game information with a 2048-byte memo.
    TGameInfoTexts t{};
    t.Memo = longAscii;
    Bytes info = Wire(MakeGameInfoPacket(0, t));
    // 199 fixed bytes + 2048 memo bytes + 1 zero byte = 2248. The size word, read low byte first
    // from bytes 2 and 3, must agree.
    EXPECT_EQ(info.size(), 2248u);
    EXPECT_EQ(info[2] | (info[3] << 8), 2248);
    EXPECT_EQ(info[2247], 0);
    EXPECT_EQ(info[2246], 'q');
}

// ---------------------------------------------------------------- decoders: bounds

TEST(PacketCodecTest, CountsAreBoundedBySizeAndCapacity)
{
    // Each message is built with every other byte 0x11 and a chosen count written low byte first
    // at CountOffset. User lists hold 84-byte items after 6 bytes, so 2106 = 6 + 25×84 holds 25.
    // Move, snapshot and mark lists hold 3-byte moves after 10 bytes, so 1210 holds 400. Time
    // records hold 4-byte stamps after 24 bytes, so 1624 holds 400. The result is the smallest of
    // the declared count, the whole entries present and the record's capacity.
    struct Case {
        const char* Name;
        uint16_t Code;
        uint16_t Size;
        size_t CountOffset;
        uint16_t Declared;
        uint16_t WantCount;
    } cases[] = {
        {"user list claims 25, carries 1", 25030, 6 + 84, 4, 25, 1},
        {"user list claims 65535, carries 25", 25030, 2106, 4, 65535, 25},
        {"user list claims 2, carries 25", 25030, 2106, 4, 2, 2},
        {"user list with a torn item", 25030, 6 + 84 + 50, 4, 3, 1},
        {"move list claims 400, carries 3", 54000, 19, 8, 400, 3},
        {"move list claims 65535 in 1210", 54000, 1210, 8, 65535, 400},
        {"move list with a torn move", 54000, 12, 8, 1, 0},
        {"snapshot claims 1000", 52030, 1210, 8, 1000, 400},
        {"marks claim 401", 53015, 1210, 8, 401, 400},
        {"marks claim 0", 53015, 40, 8, 0, 0},
        {"time record claims 400, carries 2", 55050, 32, 6, 400, 2},
        {"time record claims 65535 in 1624", 55050, 1624, 6, 65535, 400},
        {"time record with a torn stamp", 55050, 27, 6, 1, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes m = RawMessage(c.Code, c.Size, 0x11);
        m[c.CountOffset] = uint8_t(c.Declared);
        m[c.CountOffset + 1] = uint8_t(c.Declared >> 8);
        uint16_t count = 0;
        if (c.Code == 25030) {
            TUserListPacket p;
            ASSERT_TRUE(Decode(m, p));
            count = p.Count;
            // The count as sent is kept apart from the clamped Count.
            EXPECT_EQ(p.DeclaredCount, c.Declared);
        } else if (c.Code == 53015) {
            TMarksPacket p;
            ASSERT_TRUE(Decode(m, p));
            count = p.Count;
        } else if (c.Code == 55050) {
            TTimeRecordPacket p;
            ASSERT_TRUE(Decode(m, p));
            count = p.Count;
            EXPECT_EQ(p.DeclaredCount, c.Declared);
        } else {
            TMoveListPacket p;
            ASSERT_TRUE(Decode(m, p));
            count = p.Count;
        }
        EXPECT_EQ(count, c.WantCount);
    }
}

TEST(PacketCodecTest, ScheduleOfAnySizeReadsTwelveBytes)
{
    // Whatever the size, from 12 to 65535, only the first twelve bytes are read. UserNo comes from
    // bytes 4 and 5, and MoveCount from two fill bytes, giving 0xABAB.
    for (uint16_t size : {12, 13, 100, 16383, 65535}) {
        Bytes m = RawMessage(PacketCode::Schedule, size, 0xAB);
        m[4] = 9;
        m[5] = 0;
        TSchedulePacket p;
        ASSERT_TRUE(Decode(m, p));
        EXPECT_EQ(p.UserNo, 9);
        EXPECT_EQ(p.MoveCount, 0xABAB);
    }
    TSchedulePacket p;
    // Eleven bytes cannot hold the twelve the record needs.
    EXPECT_FALSE(Decode(RawMessage(PacketCode::Schedule, 11), p));
}

TEST(PacketCodecTest, TextsKeepTheirZeroByteInsideTheRecord)
{
    // Largest chat and commentary: the zero byte lands at the record's last cell.
    Bytes chat = RawMessage(PacketCode::LobbyChat, 2078, 'c');
    TChatPacket c;
    c.Text.fill('\xEE');
    ASSERT_TRUE(Decode(chat, c));
    EXPECT_EQ(c.TextLength, 2048);
    EXPECT_EQ(c.Text[2048], 0);

    // Commentary has a 36-byte fixed part, so 2084 carries 2048 text bytes.
    Bytes com = RawMessage(PacketCode::RefDiagram, 2084, 'd');
    TCommentaryPacket d;
    ASSERT_TRUE(Decode(com, d));
    EXPECT_EQ(d.TextLength, 2048);
    EXPECT_EQ(d.Text[2048], 0);

    // The game information memo with no zero byte of its own at the end.
    Bytes info = RawMessage(PacketCode::GameInfo, 2248, 'm');
    TGameInfoPacket g;
    ASSERT_TRUE(Decode(info, g));
    EXPECT_EQ(g.MemoLength, 2048);
    EXPECT_EQ(g.Memo[2048], 0);

    // Longer than any record can hold: refused, never copied.
    TChatPacket tooLong;
    // 2079 would be 2049 chat bytes. A file chunk's fixed part is 26 bytes, so 2074 is the largest
    // size accepted, with 2048 data bytes.
    EXPECT_FALSE(Decode(RawMessage(PacketCode::LobbyChat, 2079, 'c'), tooLong));
    TFileChunkPacket chunk;
    EXPECT_FALSE(Decode(RawMessage(PacketCode::FileChunk, 2075), chunk));
    EXPECT_TRUE(Decode(RawMessage(PacketCode::FileChunk, 2074), chunk));
    EXPECT_EQ(chunk.DataLength, 2048);
}

TEST(PacketCodecTest, TextStopsAtAnEmbeddedZero)
{
    TChatPacket p = MakeChatPacket(PacketCode::LobbyChat, 100, MakeTag(1, 1, "a", "b"), "abcdef");
    Bytes m = Wire(p);
    // The chat text begins at offset 30, so this zeroes its fourth byte and the view ends after
    // "abc".
    m[30 + 3] = 0;
    TChatPacket back;
    ASSERT_TRUE(Decode(m, back));
    EXPECT_EQ(std::string(back.TextView()), "abc");
}

TEST(PacketCodecTest, ShortMessagesAreRefusedByEveryDecoder)
{
    // A header needs four bytes. 17, 87 and 199 are each one byte short of the smallest move,
    // game-open and game-information messages.
    Bytes three = {1, 2, 3};
    TPacketHeader h;
    EXPECT_FALSE(DecodeHeader(three, h));
    Bytes m = RawMessage(PacketCode::Move, 17);
    TMovePacket move;
    EXPECT_FALSE(Decode(m, move));
    TGameOpenPacket open;
    EXPECT_FALSE(Decode(RawMessage(PacketCode::GameOpen, 87), open));
    TGameInfoPacket info;
    EXPECT_FALSE(Decode(RawMessage(PacketCode::GameInfo, 199), info));
}

TEST(PacketCodecTest, RoundTrips)
{
    // NoTargetTag equals user -1 with empty names and Kind 0. MakeTag sets a Kind of its own, so
    // Kind is cleared here first.
    TUserTag a = MakeTag(-1, 0, "", "");
    a.Kind = 0;
    EXPECT_EQ(a, NoTargetTag());
    TUserTag b = MakeTag(1234, 197, "이름이름이", "lgnamexx");

    TMemoPacket memo = MakeMemoPacket(b, NoTargetTag(), 2, 20305);
    TMemoPacket memoBack;
    ASSERT_TRUE(Decode(Wire(memo), memoBack));
    EXPECT_EQ(memoBack.Sender, b);
    EXPECT_EQ(memoBack.Target, NoTargetTag());
    EXPECT_EQ(memoBack.Flag, 2);
    EXPECT_EQ(memoBack.Number, 20305);

    TReviewStepPacket step = MakeReviewStepPacket(3, b, 50, 51, 10, 11, 5);
    TReviewStepPacket stepBack;
    ASSERT_TRUE(Decode(Wire(step), stepBack));
    EXPECT_EQ(stepBack.Sender, b);
    EXPECT_EQ(stepBack.Kind, 5);
    EXPECT_EQ(stepBack.MoveNumber, 51);

    TWireMove marks[] = {{3, 4, 100}, {5, 6, 101}};
    TMarksPacket mk = MakeMarksPacket(1, marks);
    TMarksPacket mkBack;
    ASSERT_TRUE(Decode(Wire(mk), mkBack));
    ASSERT_EQ(mkBack.Count, 2);
    EXPECT_EQ(mkBack.Marks[1].Extra, 101);

    TClockSetPacket cs = MakeClockSetPacket(2, 1, 3000);
    TClockSetPacket csBack;
    ASSERT_TRUE(Decode(Wire(cs), csBack));
    EXPECT_EQ(csBack.Seconds, 3000);
    EXPECT_EQ(csBack.Side, 1);

    TCommentaryPacket com =
        MakeCommentaryPacket(PacketCode::RefDiagram, 1, b, 37, "ABCD\\!\\!설명");
    TCommentaryPacket comBack;
    ASSERT_TRUE(Decode(Wire(com), comBack));
    EXPECT_EQ(comBack.Header.Code, PacketCode::RefDiagram);
    EXPECT_EQ(comBack.MoveNumber, 37);
    EXPECT_EQ(Cp949ToUtf8(comBack.TextView()), "ABCD\\!\\!설명");
}

TEST(PacketCodecTest, OwnTagFollowsTheNameOrderFlag)
{
    TFixed10 id = Field10("lgabcdefgh"), nick = Field10("abcd    lg");
    struct Case {
        uint8_t Order;
        const char* Name1;
        const char* Name2;
    } cases[] = {{2, "abcd    lg", "lgabcdefgh"}, {0, "lgabcdefgh", "abcd    lg"},
        {1, "lgabcdefgh", "abcd    lg"}, {3, "lgabcdefgh", "abcd    lg"}};
    for (auto c : cases) {
        TUserTag t = MakeOwnTag(65535, 37, id, nick, c.Order);
        EXPECT_EQ(t.UserNo, -1);  // the word arrives unsigned; the tag holds it signed
        EXPECT_EQ(t.Kind, 2);
        EXPECT_EQ(t.Level, 37);
        EXPECT_EQ(FixedToStr(t.Name1), c.Name1) << int(c.Order);
        EXPECT_EQ(FixedToStr(t.Name2), c.Name2) << int(c.Order);
    }
}

TEST(PacketCodecTest, CasterDialogTables)
{
    // Indexes 0 to 12 give the caster dialog's main times in seconds. Index 13 falls back to 300,
    // the first entry, and byo-yomi count index -1 gives 1.
    const uint16_t times[] = {
        300, 600, 1200, 1800, 2400, 3000, 3600, 5400, 7200, 10800, 18000, 28800, 35999};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(MainTimeByIndex(i), times[i]);
    EXPECT_EQ(ByoyomiSecondsByIndex(5), 60);
    EXPECT_EQ(ByoyomiCountByIndex(1), 3);
    EXPECT_EQ(MainTimeByIndex(13), 300);
    EXPECT_EQ(ByoyomiCountByIndex(-1), 1);
}

}  // namespace
