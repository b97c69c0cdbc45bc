/*
 * Reads and writes fixed-width integers at byte offsets in a buffer, least significant byte first,
 * so the wire layout is the same on any host byte order. The signed variants reinterpret the
 * unsigned bit pattern, and the byte helpers are plain memcpy runs.
 */
#pragma once
// Little-endian field access for session records. Every caller has checked that the
// offset plus the field width lies inside its buffer; these helpers do not check again.

#include <cstdint>
#include <cstring>

namespace wire {

inline uint8_t GetU8(const uint8_t* p, size_t off) { return p[off]; }
inline uint16_t GetU16(const uint8_t* p, size_t off)
{
    // Each byte is promoted to int before the shift. Bytes 0x34 then 0x12 give 0x1234.
    return static_cast<uint16_t>(p[off] | (p[off + 1] << 8));
}
inline int16_t GetI16(const uint8_t* p, size_t off) { return static_cast<int16_t>(GetU16(p, off)); }
inline uint32_t GetU32(const uint8_t* p, size_t off)
{
    // Each byte is widened to uint32_t before shifting, so the shift by 24 cannot overflow a
    // signed int.
    return static_cast<uint32_t>(p[off]) | (static_cast<uint32_t>(p[off + 1]) << 8) |
        (static_cast<uint32_t>(p[off + 2]) << 16) | (static_cast<uint32_t>(p[off + 3]) << 24);
}
inline int32_t GetI32(const uint8_t* p, size_t off) { return static_cast<int32_t>(GetU32(p, off)); }

inline void PutU8(uint8_t* p, size_t off, uint8_t v) { p[off] = v; }
inline void PutU16(uint8_t* p, size_t off, uint16_t v)
{
    // The cast keeps the low eight bits, so storing 0x1234 writes 0x34 then 0x12.
    p[off] = static_cast<uint8_t>(v);
    p[off + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutI16(uint8_t* p, size_t off, int16_t v) { PutU16(p, off, static_cast<uint16_t>(v)); }
inline void PutU32(uint8_t* p, size_t off, uint32_t v)
{
    p[off] = static_cast<uint8_t>(v);
    p[off + 1] = static_cast<uint8_t>(v >> 8);
    p[off + 2] = static_cast<uint8_t>(v >> 16);
    p[off + 3] = static_cast<uint8_t>(v >> 24);
}
inline void PutI32(uint8_t* p, size_t off, int32_t v) { PutU32(p, off, static_cast<uint32_t>(v)); }

template <size_t N> inline void GetBytes(const uint8_t* p, size_t off, char (&dst)[N])
{
    // Copies exactly N bytes, the whole array, and adds no terminator.
    std::memcpy(dst, p + off, N);
}
inline void GetBytes(const uint8_t* p, size_t off, void* dst, size_t n)
{
    std::memcpy(dst, p + off, n);
}
inline void PutBytes(uint8_t* p, size_t off, const void* src, size_t n)
{
    std::memcpy(p + off, src, n);
}

}  // namespace wire
