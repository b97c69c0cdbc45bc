/*
 * Each load and store builds the value from single bytes with shifts, so results depend on neither
 * host byte order nor alignment. TLEReader and TLEBufferWriter share one pattern: a private Take
 * checks the count against Remaining, then returns a pointer and advances. A failing call
 * therefore throws before anything is read or written. TLEWriter grows its vector instead, so it
 * has no end to overrun.
 */
#pragma once
// Little-endian integers over byte spans, for record layouts on the wire and on disk.
// Readers check every access against the bytes present and raise EReadError on an
// overrun without moving; writers into a fixed buffer raise EWriteError likewise.

#include "platform/core/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

// Unchecked loads and stores for callers that checked the length already.
inline uint16_t LoadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LoadLE32(const uint8_t* p)
{
    // Each byte is widened before shifting, so a top byte of 0x80 or more never shifts into the
    // sign bit of a promoted int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
        (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t LoadLE64(const uint8_t* p)
{
    // The low four bytes come first: bytes 01 00 00 00 02 00 00 00 give 0x0000000200000001.
    return static_cast<uint64_t>(LoadLE32(p)) | (static_cast<uint64_t>(LoadLE32(p + 4)) << 32);
}
inline void StoreLE16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreLE32(uint8_t* p, uint32_t v)
{
    // Byte i holds bits 8i to 8i+7, lowest first.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void StoreLE64(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Reads from a span it does not own. Invariant: Position() <= Size().
class TLEReader {
public:
    explicit TLEReader(std::span<const uint8_t> data) : data_(data) { }
    TLEReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data), size) { }

    size_t Position() const { return pos_; }
    size_t Size() const { return data_.size(); }
    size_t Remaining() const { return data_.size() - pos_; }
    bool AtEnd() const { return pos_ == data_.size(); }
    // Compares against Remaining instead of adding to the position, so a huge n cannot wrap around
    // and pass.
    bool Has(size_t n) const { return n <= Remaining(); }
    // Moves to an absolute position; past the end raises EReadError.
    void Seek(size_t pos)
    {
        if (pos > data_.size()) Overrun();
        pos_ = pos;
    }
    // Goes through Take, so skipping past the end throws and leaves the position where it was.
    void Skip(size_t n) { Take(n); }

    uint8_t U8() { return *Take(1); }
    // Reinterprets the byte as two's complement: 0xFF reads as -1.
    int8_t I8() { return static_cast<int8_t>(U8()); }
    uint16_t U16() { return LoadLE16(Take(2)); }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32() { return LoadLE32(Take(4)); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    uint64_t U64() { return LoadLE64(Take(8)); }
    int64_t I64() { return static_cast<int64_t>(U64()); }
    // The returned span points into the reader's data and stays valid only as long as that data
    // does.
    std::span<const uint8_t> Bytes(size_t n) { return {Take(n), n}; }
    std::string String(size_t n)
    {
        const uint8_t* p = Take(n);
        return std::string(reinterpret_cast<const char*>(p), n);
    }
    void Read(void* out, size_t n) { std::memcpy(out, Take(n), n); }

private:
    const uint8_t* Take(size_t n)
    {
        // Checks before any state changes, which keeps the Position() <= Size() invariant on every
        // path.
        if (n > Remaining()) Overrun();
        const uint8_t* p = data_.data() + pos_;
        pos_ += n;
        return p;
    }
    [[noreturn]] void Overrun() const { throw EReadError("Read past the end of the data"); }

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

// Appends to a growing vector it does not own.
class TLEWriter {
public:
    explicit TLEWriter(std::vector<uint8_t>& out) : out_(out) { }

    void U8(uint8_t v) { out_.push_back(v); }
    void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
    void U16(uint16_t v) { StoreLE16(Grow(2), v); }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v) { StoreLE32(Grow(4), v); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U64(uint64_t v) { StoreLE64(Grow(8), v); }
    void I64(int64_t v) { U64(static_cast<uint64_t>(v)); }
    void Bytes(const void* data, size_t n)
    {
        // A zero count is skipped, so a null pointer with length 0 never reaches memcpy.
        if (n) std::memcpy(Grow(n), data, n);
    }
    void Bytes(std::span<const uint8_t> data) { Bytes(data.data(), data.size()); }
    // Appends n zero bytes, for padding or reserved fields.
    void Zeros(size_t n) { out_.insert(out_.end(), n, 0); }
    size_t Size() const { return out_.size(); }

private:
    uint8_t* Grow(size_t n)
    {
        // The pointer is taken after resize, because resize may reallocate; it stays valid only
        // until the next growth of the vector.
        const size_t at = out_.size();
        out_.resize(at + n);
        return out_.data() + at;
    }

    std::vector<uint8_t>& out_;
};

// Writes into a fixed buffer it does not own. Invariant: Position() <= Size().
class TLEBufferWriter {
public:
    explicit TLEBufferWriter(std::span<uint8_t> data) : data_(data) { }
    TLEBufferWriter(void* data, size_t size) : data_(static_cast<uint8_t*>(data), size) { }

    size_t Position() const { return pos_; }
    size_t Size() const { return data_.size(); }
    size_t Remaining() const { return data_.size() - pos_; }
    void Seek(size_t pos)
    {
        // Seeking exactly to Size() is allowed and leaves no room to write.
        if (pos > data_.size()) Overrun();
        pos_ = pos;
    }

    void U8(uint8_t v) { *Take(1) = v; }
    void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
    void U16(uint16_t v) { StoreLE16(Take(2), v); }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v) { StoreLE32(Take(4), v); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U64(uint64_t v) { StoreLE64(Take(8), v); }
    void I64(int64_t v) { U64(static_cast<uint64_t>(v)); }
    void Bytes(const void* data, size_t n)
    {
        if (n) std::memcpy(Take(n), data, n);
    }
    void Zeros(size_t n)
    {
        // Like the other writes, this throws EWriteError before touching the buffer when fewer
        // than n bytes remain.
        if (n) std::memset(Take(n), 0, n);
    }

private:
    uint8_t* Take(size_t n)
    {
        // Same rule as the reader: the check precedes the move, so an overrun leaves Position()
        // unchanged.
        if (n > Remaining()) Overrun();
        uint8_t* p = data_.data() + pos_;
        pos_ += n;
        return p;
    }
    [[noreturn]] void Overrun() const { throw EWriteError("Write past the end of the buffer"); }

    std::span<uint8_t> data_;
    size_t pos_ = 0;
};
