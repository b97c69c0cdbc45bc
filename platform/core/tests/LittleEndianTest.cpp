/*
 * Checks the little-endian writer and reader against each other, the reader's bounds checks, and a
 * writer bound to a fixed buffer. A read or write that would run past the end raises an error and
 * leaves the position where it was.
 */
#include "platform/core/LittleEndian.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(LittleEndian, WriterAndReaderRoundTrip)
{
    std::vector<uint8_t> bytes;
    TLEWriter w(bytes);
    w.U8(0xAB);
    w.U16(0x1234);
    w.I32(-2);
    w.U64(0x0102030405060708ull);
    w.Bytes("xy", 2);
    w.Zeros(2);
    // The widths add up to 19 bytes. Low bytes come first, so -2 starts with 0xFE and the 64-bit
    // value puts 0x08 at offset 7.
    ASSERT_EQ(bytes.size(), 1u + 2 + 4 + 8 + 2 + 2);
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(bytes[2], 0x12);
    EXPECT_EQ(bytes[3], 0xFE);
    EXPECT_EQ(bytes[7], 0x08);

    TLEReader r(bytes);
    EXPECT_EQ(r.U8(), 0xAB);
    EXPECT_EQ(r.U16(), 0x1234);
    EXPECT_EQ(r.I32(), -2);
    EXPECT_EQ(r.U64(), 0x0102030405060708ull);
    EXPECT_EQ(r.String(2), "xy");
    // The two zero bytes read back as a 16-bit zero, which consumes the buffer.
    EXPECT_EQ(r.U16(), 0);
    EXPECT_TRUE(r.AtEnd());
}

TEST(LittleEndian, ReaderOverrunRaisesWithoutMoving)
{
    const uint8_t data[5] = {1, 2, 3, 4, 5};
    struct Case {
        size_t start;
        int width;
        bool ok;
    } cases[] = {{0, 4, true}, {1, 4, true}, {2, 4, false}, {4, 1, true}, {5, 1, false},
        {4, 2, false}, {0, 8, false}};
    // A read of width w from start s fits only when s + w is at most 5. So {1, 4} fits, while {2,
    // 4} and {4, 2} do not.
    for (const auto& c : cases) {
        TLEReader r(data, sizeof data);
        r.Seek(c.start);
        const auto read = [&] {
            switch (c.width) {
            case 1:
                r.U8();
                break;
            case 2:
                r.U16();
                break;
            case 4:
                r.U32();
                break;
            default:
                r.U64();
                break;
            }
        };
        if (c.ok) {
            EXPECT_NO_THROW(read());
        } else {
            EXPECT_THROW(read(), EReadError);
            EXPECT_EQ(r.Position(), c.start);
        }
    }
    TLEReader r(data, sizeof data);
    EXPECT_THROW(r.Seek(6), EReadError);
    // SIZE_MAX checks that the length test cannot wrap around.
    EXPECT_THROW(r.Bytes(SIZE_MAX), EReadError);
    EXPECT_THROW(r.Skip(6), EReadError);
    EXPECT_TRUE(r.Has(5));
    EXPECT_FALSE(r.Has(6));
}

TEST(LittleEndian, BufferWriterStopsAtTheEnd)
{
    uint8_t buf[6] = {};
    // Only 5 of the 6 bytes are handed over. After the 4-byte write, a 2-byte write would end at 6
    // and is refused. A 1-byte write then fills offset 4, and buf[5] stays zero.
    TLEBufferWriter w(buf, 5);
    w.U32(0xDDCCBBAA);
    EXPECT_THROW(w.U16(1), EWriteError);
    EXPECT_EQ(w.Position(), 4u);
    w.U8(0xEE);
    EXPECT_THROW(w.U8(0), EWriteError);
    EXPECT_EQ(buf[0], 0xAA);
    EXPECT_EQ(buf[4], 0xEE);
    EXPECT_EQ(buf[5], 0);  // never past the span
    EXPECT_EQ(LoadLE32(buf), 0xDDCCBBAAu);
}

}  // namespace
