/*
 * Holds the table of message codes the client accepts, each with an inclusive size range, and
 * judges a message from its first bytes alone: the code must be in the table and the declared size
 * must lie in that code's range. The table is kept in ascending code order, which a compile-time
 * check enforces, so lookups use a binary search with std::lower_bound. The session calls
 * IsValidPacket once the gate bytes are assembled, before the rest of the message arrives.
 */
#include "client/session/SizeGate.h"

#include "client/session/Packets.h"
#include "client/session/WireBytes.h"

#include <algorithm>
#include <array>

namespace {

// Each row is the code, then the smallest and largest accepted size. A new code must go in its
// sorted place, or the static_assert below stops the build.
constexpr std::array<TPacketSizeRule, 32> kRules{{
    {PacketCode::NextServer, 6, 6},
    {PacketCode::ChatBanNotice, 6, 6},
    {PacketCode::LoginAccepted, 10, 10},
    {PacketCode::LobbyHeader, 36, 36},
    {PacketCode::RoomChat, 30, 2078},
    {PacketCode::LobbyChat, 30, 2078},
    {PacketCode::NoticeChat, 30, 2078},
    {PacketCode::LobbyView, 90, 90},
    {PacketCode::UserListBegin, 6, 6},
    {PacketCode::UserListEnd, 6, 6},
    {PacketCode::UserListItems, 6, 2106},
    {PacketCode::Ignored25035, 12, 3212},
    {PacketCode::Statistics, 40, 40},
    {PacketCode::Ignored25050, 6, 6},
    {PacketCode::Ignored25060, 8, 8},
    {PacketCode::Memo, 60, 60},
    {PacketCode::ReviewSnapshot, 10, 1210},
    {PacketCode::Marks, 10, 1210},
    {PacketCode::ReviewStep, 38, 38},
    {PacketCode::MoveList, 10, 1210},
    {PacketCode::GameInfo, 200, 2248},
    {PacketCode::RefDiagram, 36, 2084},
    {PacketCode::Commentary, 36, 2084},
    {PacketCode::GameOpen, 88, 88},
    {PacketCode::Move, 18, 18},
    {PacketCode::GameClose, 8, 8},
    {PacketCode::CommentatorLine, 36, 2084},
    {PacketCode::FileChunk, 26, 2074},
    {PacketCode::ClockRun, 8, 8},
    {PacketCode::ClockSet, 12, 12},
    {PacketCode::TimeRecord, 24, 1624},
    {PacketCode::Schedule, 12, 0xFFFF},
}};

constexpr bool SortedUnique()
{
    for (size_t i = 1; i < kRules.size(); ++i)
        if (!(kRules[i - 1].Code < kRules[i].Code)) return false;
    return true;
}
static_assert(SortedUnique(), "the gate's table is searched by halving");

}  // namespace

std::span<const TPacketSizeRule> PacketSizeRules() { return kRules; }

std::optional<TPacketSizeRule> PacketSizeRule(uint16_t code)
{
    auto it = std::lower_bound(kRules.begin(), kRules.end(), code,
        [](const TPacketSizeRule& r, uint16_t c) { return r.Code < c; });
    // lower_bound stops at the first row whose code is not smaller than the one sought. If there
    // is no such row, or that row's code is larger, the code is unknown.
    if (it == kRules.end() || it->Code != code) return std::nullopt;
    return *it;
}

bool IsValidPacket(std::span<const uint8_t> header)
{
    if (header.size() < kPacketGateBytes) return false;
    auto rule = PacketSizeRule(wire::GetU16(header.data(), 0));
    if (!rule) return false;
    uint16_t size = wire::GetU16(header.data(), 2);
    // The code is read from offset 0 and the size from offset 2, both little-endian. Under
    // ClockSet's rule {12, 12}, a size of 12 passes and 13 is refused.
    return size >= rule->MinSize && size <= rule->MaxSize;
}
