#pragma once
// A fake socket for the session tests: the test decides how the received stream is cut
// into chunks, how much each send accepts, and which calls fail.

#include "client/session/Packets.h"
#include "client/session/Session.h"
#include "client/session/SessionSocket.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <vector>

class FakeSessionSocket final : public ISessionSocket {
public:
    bool Active = true;
    // Chunks handed out one per receive call, in order.
    std::deque<std::vector<uint8_t>> Chunks;
    // Receive calls that fail (return -1) before the next chunk is given; while set, the
    // socket still reports bytes waiting.
    int FailingReceives = 0;
    bool FailForever = false;
    int ReceiveCalls = 0;
    int CloseCalls = 0;
    // Bytes each send accepts, in order; when empty, sends accept everything. A negative
    // entry makes the call fail.
    std::deque<int> SendLimits;
    std::vector<uint8_t> Sent;
    int SendCalls = 0;

    bool IsActive() const override { return Active; }
    int ReceiveLength() override
    {
        if (FailForever || FailingReceives > 0) return 1;
        return Chunks.empty() ? 0 : int(Chunks.front().size());
    }
    int ReceiveBuf(void* buffer, int count) override
    {
        ++ReceiveCalls;
        if (FailForever) return -1;
        if (FailingReceives > 0) {
            --FailingReceives;
            return -1;
        }
        if (Chunks.empty()) return 0;
        std::vector<uint8_t>& c = Chunks.front();
        int n = std::min<int>(count, int(c.size()));
        std::memcpy(buffer, c.data(), size_t(n));
        c.erase(c.begin(), c.begin() + n);
        if (c.empty()) Chunks.pop_front();
        return n;
    }
    int SendBuf(const void* buffer, int count) override
    {
        ++SendCalls;
        int n = count;
        if (!SendLimits.empty()) {
            n = SendLimits.front();
            SendLimits.pop_front();
            if (n < 0) return -1;
            n = std::min(n, count);
        }
        const uint8_t* p = static_cast<const uint8_t*>(buffer);
        Sent.insert(Sent.end(), p, p + n);
        return n;
    }
    void Close() override
    {
        ++CloseCalls;
        Active = false;
    }
};

// Encodes a record into the bytes that travel (Size bytes).
template <class TRecord> std::vector<uint8_t> Wire(const TRecord& record)
{
    std::vector<uint8_t> out(kEncodeScratch);
    size_t n = Encode(record, std::span<uint8_t>(out));
    out.resize(n);
    return out;
}

// A message of any code and size, filled with a pattern after the header.
inline std::vector<uint8_t> RawMessage(uint16_t code, uint16_t size, uint8_t fill = 0)
{
    std::vector<uint8_t> m(size, fill);
    if (size >= 4) {
        m[0] = uint8_t(code);
        m[1] = uint8_t(code >> 8);
        m[2] = uint8_t(size);
        m[3] = uint8_t(size >> 8);
    }
    return m;
}

// Six bytes whose size field may say anything, even less than the header itself.
inline std::vector<uint8_t> HeaderBytes(uint16_t code, uint16_t sizeField)
{
    return {uint8_t(code), uint8_t(code >> 8), uint8_t(sizeField), uint8_t(sizeField >> 8), 0, 0};
}

inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

inline TFixed10 Field10(const char* text)
{
    TFixed10 f{};
    std::memcpy(f.data(), text, std::min<size_t>(10, std::strlen(text)));
    return f;
}

inline TUserTag MakeTag(int16_t userNo, uint8_t level, const char* name1, const char* name2)
{
    TUserTag t;
    t.UserNo = userNo;
    t.Kind = kClientKind;
    t.Level = level;
    t.Name1 = Field10(name1);
    t.Name2 = Field10(name2);
    return t;
}
