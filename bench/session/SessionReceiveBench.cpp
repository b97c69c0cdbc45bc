// Throughput of the session's receive path: 100 MB of mixed valid messages, cut into
// chunks of random sizes, assembled, gated, decoded and dispatched to handlers that do
// nothing. Allocations during the run are counted; the goal is none per message.
#include "client/session/Packets.h"
#include "client/session/Session.h"
#include "client/session/SessionSocket.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {
// Counts every global operator new in the process, the benchmark library's and the setup's
// included; the run only reads the difference across one pass of the receive loop, so relaxed
// ordering is enough.
std::atomic<uint64_t> gAllocations{0};
}

// The counting replacement pairs malloc with free by design.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // std::malloc(0) may return null, so a zero-size request asks for one byte; a null result then
    // means only that memory ran out, and it throws as a standard operator new must.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Both deletes hand the block to std::free, since every block came from std::malloc above; the
// sized form ignores the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// 100 MiB (100 << 20 bytes); generation stops at the first message that reaches it, so the stream
// overshoots by part of one message, and the reserve leaves 4096 bytes of headroom past it.
constexpr size_t kStreamBytes = 100u << 20;

class MemorySocket final : public ISessionSocket {
public:
    MemorySocket(const std::vector<uint8_t>& data, const std::vector<uint32_t>& cuts)
        : Data(data), Cuts(cuts)
    { }
    // Starts the same bytes and the same chunk sequence over, so every benchmark iteration reads
    // an identical stream cut at identical places.
    void Rewind() { Pos = 0, Cut = 0; }
    bool IsActive() const override { return true; }
    // Reports every unread byte, capped at 2^30 so the count fits in int; zero marks the end of
    // the stream for the loop below.
    int ReceiveLength() override { return int(std::min<size_t>(Data.size() - Pos, 1 << 30)); }
    int ReceiveBuf(void* buffer, int count) override
    {
        // Each read takes the next length in the cut table, shortened by what is left and by the
        // caller's buffer: a cut of 1460 with 300 bytes left returns 300. Cut keeps counting and
        // wraps by modulo.
        size_t n = std::min({size_t(Cuts[Cut++ % Cuts.size()]), Data.size() - Pos, size_t(count)});
        std::memcpy(buffer, Data.data() + Pos, n);
        Pos += n;
        return int(n);
    }
    int SendBuf(const void*, int count) override { return count; }
    void Close() override { }

private:
    // References: the stream and the cut table must outlive the socket, as they do in
    // BM_ReceiveMixedStream.
    const std::vector<uint8_t>& Data;
    const std::vector<uint32_t>& Cuts;
    size_t Pos = 0;
    size_t Cut = 0;
};

template <class T> void Append(std::vector<uint8_t>& out, const T& record)
{
    uint8_t scratch[kEncodeScratch];
    // Encode's returned length bounds what is appended from the stack scratch.
    size_t n = Encode(record, std::span<uint8_t>(scratch));
    out.insert(out.end(), scratch, scratch + n);
}

struct Stream {
    std::vector<uint8_t> Bytes;
    uint64_t Messages = 0;
};

// Chunk lengths drawn uniformly from 1 to maxChunk.
std::vector<uint32_t> Cuts(uint32_t maxChunk)
{
    // Seeded by maxChunk, so each argument gets its own repeatable table; for 64, lengths run from
    // 1 to 64.
    std::mt19937 rng(maxChunk);
    std::vector<uint32_t> cuts;
    for (int i = 0; i < 4096; ++i) cuts.push_back(1 + rng() % maxChunk);
    return cuts;
}

const Stream& MixedStream()
{
    // Built once on first use from a fixed seed, so every argument reads the same mix: moves 3
    // draws in 8, and chat, commentary, user list, move list and clock run 1 in 8 each.
    static Stream s = [] {
        Stream s;
        std::mt19937 rng(12345);
        TUserTag tag;
        tag.UserNo = 7;
        tag.Kind = kClientKind;
        // Chat and commentary texts are prefixes of this buffer: chat 0 to 199 bytes, commentary 0
        // to 2048.
        std::string text(3000, 'x');
        // The list records go out as built, with only their counts set; their handlers read just
        // those counts.
        TUserListPacket users;
        users.Count = 25;
        TMoveListPacket list;
        list.Count = 300;
        s.Bytes.reserve(kStreamBytes + 4096);
        while (s.Bytes.size() < kStreamBytes) {
            switch (rng() % 8) {
            case 0:
            case 1:
            case 2:
                Append(s.Bytes,
                    MakeMovePacket(rng() % 4, rng() % 300, 1 + rng() % 19, 1 + rng() % 19, 3600));
                break;
            case 3:
                Append(s.Bytes,
                    MakeChatPacket(PacketCode::LobbyChat, 100, tag,
                        std::string_view(text).substr(0, rng() % 200)));
                break;
            case 4:
                Append(s.Bytes,
                    MakeCommentaryPacket(PacketCode::Commentary, 0, tag, 5,
                        std::string_view(text).substr(0, rng() % 2049)));
                break;
            case 5:
                Append(s.Bytes, users);
                break;
            case 6:
                Append(s.Bytes, list);
                break;
            default:
                Append(s.Bytes, MakeGameControlPacket(PacketCode::ClockRun, 1, 1));
                break;
            }
            ++s.Messages;
        }
        return s;
    }();
    return s;
}

void BM_ReceiveMixedStream(benchmark::State& state)
{
    const Stream& stream = MixedStream();
    const std::vector<uint32_t> cuts = Cuts(uint32_t(state.range(0)));
    MemorySocket socket(stream.Bytes, cuts);
    TSession session(&socket);
    session.SetConnected(true);
    uint64_t sink = 0;
    // Every handler folds one field into sink, and DoNotOptimize(sink) after the loop keeps that
    // work from being dropped.
    session.OnMoveReceived = [&](const TMovePacket& p) { sink += p.X; };
    session.OnChatReceived = [&](int, const TChatPacket& p) { sink += p.TextLength; };
    session.OnCommentaryReceived = [&](const TCommentaryPacket& p) { sink += p.TextLength; };
    session.OnUserListItems = [&](const TUserListPacket& p) { sink += p.Count; };
    session.OnMoveListReceived = [&](const TMoveListPacket& p) { sink += p.Count; };
    session.OnClockRunReceived = [&](const TGameControlPacket& p) { sink += p.Value; };
    uint64_t allocations = 0;
    for (auto _ : state) {
        socket.Rewind();
        uint64_t before = gAllocations.load();
        // DispatchedCount is cumulative over iterations, so each pass compares its own difference
        // with the stream's message count.
        uint64_t dispatched = session.DispatchedCount();
        // Turn after turn, as the loop comes back while bytes wait.
        while (socket.ReceiveLength() > 0 || session.PendingChunkBytes() > 0) session.SocketRead();
        // Only this pass's reads are counted; the stream, the cuts and the session were built
        // before the timed loop.
        allocations += gAllocations.load() - before;
        if (session.DispatchedCount() - dispatched != stream.Messages)
            state.SkipWithError("not every message was dispatched");
    }
    benchmark::DoNotOptimize(sink);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.Bytes.size()));
    state.counters["messages"] = double(stream.Messages);
    // Averaged per pass, not per message; zero meets the goal of none per message.
    state.counters["allocs_per_run"] = double(allocations) / double(state.iterations());
}
// Argument: the largest chunk one receive call returns.
BENCHMARK(BM_ReceiveMixedStream)
    ->Arg(64)
    ->Arg(1460)
    ->Arg(16384)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
