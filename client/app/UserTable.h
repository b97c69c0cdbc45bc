#pragma once
// TLSvrInfo, the user table of a session: created by the session's first login
// acceptance (21030) with the size the server gives, cleared by 25010 and filled by
// the items of 25030. Its contents are kept but shown nowhere in the client.
//
// Invariant: the table holds exactly Count() entries (0 or more) for its whole life;
// items and clears never write outside them. Every entry's UserNo is -1 (cleared) or
// its tag's UserNo (written by an item), and its mark B is 0 (CheckConsistency).

#include "client/session/Packets.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// One user of the user table.
struct TUserEntry {
    uint8_t Flag = 0;             // cleared only
    std::array<char, 50> Text{};  // CP949 bytes as received
    uint8_t Class = 0;            // 3 for entry 0 after clearing, else 0
    uint8_t State = 0;
    TUserTag Tag{};
    uint8_t MarkA = 0;
    uint8_t MarkB = 0;  // always 0
    uint8_t MarkC = 0;
    int16_t UserNo = -1;  // the tag's UserNo; -1 after clearing
    uint16_t Value = 0;
};

// The user table the user list fills, indexed by entry.
class TLSvrInfo {
public:
    // n entries, each cleared; a negative size gives an empty table.
    explicit TLSvrInfo(int32_t n);

    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }

    // The entry at index i, or nullptr outside the table.
    const TUserEntry* Entry(int32_t i) const;

    // Every entry cleared (ClearEntry), entry 0's UserNo -1.
    void Clear();
    // Flag, state, marks and text cleared; UserNo -1; class 3 for entry 0 and 0 for
    // the others. Tag and value keep what they held. An index outside does nothing.
    void ClearEntry(int32_t i);

    // Writes the items, in order, into the entries their indexes name; later items for
    // the same index overwrite earlier ones. An item whose index is outside the table is
    // skipped. Returns the number of items written.
    int Update(std::span<const TUserListItem> items);
    int Update(const TUserListPacket& message);

    std::string CheckConsistency() const;

private:
    std::vector<TUserEntry> entries_;
};
