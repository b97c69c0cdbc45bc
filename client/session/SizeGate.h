#pragma once
// The size gate: which message codes the client accepts and with which sizes. It sees the
// first six bytes of a message, before the rest has arrived, so that a message whose
// size cannot fit its code is dropped at once.

#include <cstdint>
#include <optional>
#include <span>

// Accepted sizes of one code, both ends included.
struct TPacketSizeRule {
    uint16_t Code;
    uint16_t MinSize;
    uint16_t MaxSize;  // 0xFFFF for "no upper bound" (55060)
};

// The whole table, in code order.
std::span<const TPacketSizeRule> PacketSizeRules();
// The rule of a code, or nothing for a code the client does not accept.
std::optional<TPacketSizeRule> PacketSizeRule(uint16_t code);

// header: the first six bytes of a message (fewer: rejected).
bool IsValidPacket(std::span<const uint8_t> header);
