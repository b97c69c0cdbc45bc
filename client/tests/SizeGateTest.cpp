/*
 * Checks IsValidPacket, which accepts a header only for a known code whose declared size lies
 * within that code's bounds. The tests build six-byte headers and compare the gate with kTable, a
 * table written from the protocol. Through PacketSizeRules and PacketSizeRule they also check that
 * the gate has no codes beyond the table. They cover bounds, unknown codes, short spans and the
 * unused trailing bytes.
 */
#include "client/session/SizeGate.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

std::array<uint8_t, 6> Header(uint16_t code, uint32_t size)
{
    // The code goes in bytes 0-1 and the size in bytes 2-3, low byte first, so size 2106 (0x083A)
    // becomes 0x3A, 0x08. Bits above 16 are dropped, and bytes 4-5 stay zero.
    return {uint8_t(code), uint8_t(code >> 8), uint8_t(size), uint8_t(size >> 8), 0, 0};
}

bool Gate(uint16_t code, uint32_t size)
{
    auto h = Header(code, size);
    return IsValidPacket(h);
}

struct GateRow {
    uint16_t Code;
    uint16_t Min;
    uint32_t Max;  // 0x10000: no upper bound below the word's range
};

// Written from the protocol's table, not from the code under test.
const GateRow kTable[] = {
    {11080, 6, 6},
    {14005, 6, 6},
    {25010, 6, 6},
    {25020, 6, 6},
    {25050, 6, 6},
    {25060, 8, 8},
    {55020, 8, 8},
    {55035, 8, 8},
    {21030, 10, 10},
    {55040, 12, 12},
    {55015, 18, 18},
    {22030, 36, 36},
    {53035, 38, 38},
    {25045, 40, 40},
    {50005, 60, 60},
    {55010, 88, 88},
    {24010, 90, 90},
    {25030, 6, 2106},
    {25035, 12, 3212},
    {52030, 10, 1210},
    {53015, 10, 1210},
    {54000, 10, 1210},
    {23020, 30, 2078},
    {23050, 30, 2078},
    {23060, 30, 2078},
    {54005, 200, 2248},
    {55000, 36, 2084},
    {55005, 36, 2084},
    {55025, 36, 2084},
    {55030, 26, 2074},
    {55050, 24, 1624},
    {55060, 12, 0x10000},
};

TEST(SizeGateTest, EveryCodeAtItsBounds)
{
    for (const GateRow& r : kTable) {
        SCOPED_TRACE(r.Code);
        // Every Min is at least 6, so Min - 1u never wraps around.
        EXPECT_FALSE(Gate(r.Code, r.Min - 1u));
        EXPECT_TRUE(Gate(r.Code, r.Min));
        // A row with no upper bound has no Max + 1 to reject, so it is probed at the top of the
        // word instead.
        if (r.Max == 0x10000) {
            EXPECT_TRUE(Gate(r.Code, 0xFFFF));
            EXPECT_TRUE(Gate(r.Code, 16383));
            EXPECT_TRUE(Gate(r.Code, 20000));  // the assembler, not the gate, drops it
        } else {
            EXPECT_TRUE(Gate(r.Code, r.Max));
            EXPECT_FALSE(Gate(r.Code, r.Max + 1));
        }
        // Size 0 lies below every minimum in the table, so it must fail for each code.
        EXPECT_FALSE(Gate(r.Code, 0));
    }
}

TEST(SizeGateTest, TableMatchesTheProtocol)
{
    auto rules = PacketSizeRules();
    // Equal counts plus a rule for each row mean the gate holds exactly the table's codes.
    ASSERT_EQ(rules.size(), std::size(kTable));
    for (const GateRow& r : kTable) {
        auto rule = PacketSizeRule(r.Code);
        ASSERT_TRUE(rule.has_value()) << r.Code;
        EXPECT_EQ(rule->MinSize, r.Min) << r.Code;
        EXPECT_EQ(rule->MaxSize, r.Max == 0x10000 ? 0xFFFF : r.Max) << r.Code;
    }
}

TEST(SizeGateTest, UnknownAndSendOnlyCodesAreRejected)
{
    // Codes the client only sends, a code the chat handler knows but the gate does not,
    // neighbours of real codes, and the extremes of the word.
    const uint16_t codes[] = {0, 1, 14000, 20000, 23030, 10015, 10020, 11079, 11081, 25040, 55055,
        55061, 54001, 65535, 23021, 55016};
    // Each code is tried with sizes from the smallest header up to the top of the word, so no size
    // can make an unknown code pass.
    for (uint16_t code : codes)
        for (uint32_t size : {6u, 8u, 10u, 36u, 100u, 2048u, 65535u})
            EXPECT_FALSE(Gate(code, size)) << code << " " << size;
}

TEST(SizeGateTest, FewerThanSixBytesAreRejected)
{
    auto h = Header(11080, 6);
    // Prefixes of a valid header, from 0 to 5 bytes, must all fail before any field is read.
    for (size_t n = 0; n < 6; ++n)
        EXPECT_FALSE(IsValidPacket(std::span<const uint8_t>(h.data(), n))) << n;
}

TEST(SizeGateTest, TheSixthByteDoesNotMatter)
{
    std::array<uint8_t, 6> h = Header(55015, 18);
    for (int b4 : {0, 0x7F, 0xFF})
        for (int b5 : {0, 0x80, 0xFF}) {
            // Both bytes 4 and 5 are varied, so neither may affect the result.
            h[4] = uint8_t(b4);
            h[5] = uint8_t(b5);
            EXPECT_TRUE(IsValidPacket(h));
        }
}

}  // namespace
