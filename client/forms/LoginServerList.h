#pragma once
// The server list the client fetches from the service's web host ("/live/progress.txt"):
// a record count, then records of a kind, a count M and, for the live broadcast kind 36,
// M address and port pairs (other kinds: 2 M lines skipped). The last kind-36 record
// names the servers.
//
// Reading is strict where a wrong guess would send the client to a wrong place: a count,
// kind or N that is not a decimal number, or a list that ends early, makes the whole list
// malformed, and a malformed list counts as "not in service". One bad entry (an address
// that is empty or holds a zero byte, a port that is no number from 1 to 65535) keeps
// its place, so that entry numbers (the stored choice, the order of reconnection) keep
// their meaning, but is never connected to. Lines end in CR LF, LF or CR; the last one
// needs no end.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// A broadcast server: address and port.
struct TServerEntry {
    std::string Address;
    int32_t Port = 0;
    bool Usable = true;  // false for an entry that must never be connected to
};

// The server list fetched from the web host.
struct TServerList {
    static constexpr int kMaxServers = 4;
    static constexpr int32_t kLiveKind = 36;

    int32_t RecordCount = 0;
    int32_t PageKind = -1;  // 36 once a kind-36 record was read
    int32_t Count = 0;      // servers kept, 0 to kMaxServers (the first ones named)
    int32_t Declared = 0;   // servers the last kind-36 record named
    bool Malformed = false;
    std::array<TServerEntry, kMaxServers> Servers{};  // entries 1 to Count at [0, Count)

    // A well-formed list with a kind-36 record that names at least one usable server.
    bool InService() const { return !Malformed && PageKind == kLiveKind && NextUsable(1) > 0; }
    // Entry n (1 to Count); nullptr outside.
    const TServerEntry* Server(int32_t n) const;
    // The first usable entry numbered from on (1-based), or 0 when there is none.
    int32_t NextUsable(int32_t from) const;
};

// Takes the next line off the front of text (without its end); the whole rest when no
// line end is left.
std::string PopLine(std::string& text);

TServerList ParseServerList(std::string_view body);
