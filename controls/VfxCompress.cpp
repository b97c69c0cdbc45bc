/*
 * Encodes and decodes one block in the format the header describes. VfxCompress runs a
 * BlockEncoder, which appends items to one output vector and patches each group's control word in
 * place at ctrlPos_. It falls back to a stored block whenever the encoded form would not be
 * shorter. VfxDecompress checks the method byte and hands compressed blocks to DecodeItems, which
 * writes into a preallocated region of the caller's vector and trims it afterwards; on an error
 * the vector is cut back to its original length.
 */
#include "controls/VfxCompress.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

// Builds a compressed block item by item; gives up (returns false) as soon as the
// output would be as long as the input, which is then stored instead.
class BlockEncoder {
public:
    // The output starts as the method byte plus a zeroed control word at offset 1, so the first
    // group needs no StartGroup; ctrlPos_ = 1 and bits_ = 0 match that start. Table slots hold -1
    // for no earlier position.
    explicit BlockEncoder(std::span<const uint8_t> in) : in_(in)
    {
        out_.reserve(in.size() + 1);
        out_ = {kVfxMethodCompressed, 0, 0};
        table_.fill(-1);
    }

    bool Run()
    {
        const size_t n = in_.size();
        size_t i = 0;
        while (i < n) {
            // A group is opened only when the next item needs a 17th bit, so items that fill the
            // last group exactly add no empty control word.
            if (bits_ == 16) StartGroup();
            i += EncodeItem(i);
            ++bits_;
            // The size counts the method byte and the control words, so a returned block is always
            // at least one byte shorter than the input. Inputs of four bytes or fewer always fail
            // here after the first item, since the header alone takes three bytes.
            if (out_.size() >= n) return false;
        }
        FlushControl();
        return true;
    }

    std::vector<uint8_t>& Output() { return out_; }

private:
    // Emits the item at position i and returns how many input bytes it covers.
    size_t EncodeItem(size_t i)
    {
        const uint8_t* p = in_.data();
        const size_t n = in_.size();
        size_t run = 1;
        while (run < kVfxMaxRun && i + run < n && p[i + run] == p[i]) ++run;
        // Example: 300 equal bytes give v = 284 = 0x11C and the item 00 01 1C b; the zero top
        // nibble makes the decoder read distance 0. Only positions where a non-run item starts
        // enter the hash table.
        if (run >= kVfxMinRun) {
            const size_t v = run - kVfxMinRun;
            Put({0, static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v), p[i]});
            ctrl_ = static_cast<uint16_t>((ctrl_ << 1) | 1);
            return run;
        }
        // The hash needs three bytes: the last two of the input are always literals.
        if (n - i >= kVfxMinMatch) {
            const uint32_t h = VfxHash3(p + i);
            // Each slot remembers only the latest position with that hash. A different triple
            // sharing the slot just yields a match shorter than three, and the byte goes out as a
            // literal.
            const int32_t prev = table_[h];
            table_[h] = static_cast<int32_t>(i);
            if (prev >= 0 && i - static_cast<size_t>(prev) <= kVfxMaxDistance) {
                const size_t limit = std::min(kVfxMaxMatch, n - i);
                size_t len = 0;
                while (len < limit && p[prev + len] == p[i + len]) ++len;
                if (len >= kVfxMinMatch) {
                    // The distance fits 12 bits and len - 3 fits four: distance 5 and length 7
                    // give key 0x54, written as 00 54.
                    const size_t key = ((i - prev) << 4) | (len - kVfxMinMatch);
                    Put({static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key)});
                    ctrl_ = static_cast<uint16_t>((ctrl_ << 1) | 1);
                    return len;
                }
            }
        }
        out_.push_back(p[i]);
        ctrl_ = static_cast<uint16_t>(ctrl_ << 1);
        return 1;
    }

    void Put(std::initializer_list<uint8_t> bytes) { out_.insert(out_.end(), bytes); }

    void StartGroup()
    {
        FlushControl();
        ctrlPos_ = out_.size();
        Put({0, 0});
        bits_ = 0;
        ctrl_ = 0;
    }

    void FlushControl()
    {
        // Unused low bits are pushed to the top so the decoder meets the items' bits first: bits_
        // = 3 with ctrl_ = 101b gives 0xA000. A full group has bits_ = 16 and no shift.
        const uint16_t word = static_cast<uint16_t>(ctrl_ << (16 - bits_));
        out_[ctrlPos_] = static_cast<uint8_t>(word >> 8);
        out_[ctrlPos_ + 1] = static_cast<uint8_t>(word);
    }

    std::span<const uint8_t> in_;
    std::vector<uint8_t> out_;
    std::array<int32_t, kVfxHashSize> table_;
    size_t ctrlPos_ = 1;
    int bits_ = 0;
    uint16_t ctrl_ = 0;
};

void DecodeItems(std::span<const uint8_t> block, std::vector<uint8_t>& out);

[[noreturn]] void Corrupt(const char* what)
{
    throw EVfxCompressError(std::string("Corrupt compressed block: ") + what);
}

}  // namespace

std::vector<uint8_t> VfxCompress(std::span<const uint8_t> input)
{
    if (input.size() > kVfxBlockInput)
        throw EInvalidArgument("VfxCompress: a block holds at most 32781 bytes");
    if (!input.empty()) {
        BlockEncoder encoder(input);
        if (encoder.Run()) return std::move(encoder.Output());
    }
    // Empty input and inputs the encoder gave up on become the method byte followed by a copy of
    // the input.
    std::vector<uint8_t> stored;
    stored.reserve(input.size() + 1);
    stored.push_back(kVfxMethodStored);
    stored.insert(stored.end(), input.begin(), input.end());
    return stored;
}

void VfxDecompress(std::span<const uint8_t> block, std::vector<uint8_t>& out)
{
    if (block.empty()) Corrupt("empty");
    const uint8_t* in = block.data();
    const size_t n = block.size();
    if (in[0] == kVfxMethodStored) {
        if (n - 1 > kVfxBlockInput) Corrupt("stored block too long");
        out.insert(out.end(), in + 1, in + n);
        return;
    }
    if (in[0] != kVfxMethodCompressed) Corrupt("unknown method");

    const size_t base = out.size();
    // Only compressed decoding can fail midway; cutting out back to base leaves the caller's
    // vector as it was.
    try {
        DecodeItems(block, out);
    } catch (...) {
        out.resize(base);
        throw;
    }
}

namespace {

void DecodeItems(std::span<const uint8_t> block, std::vector<uint8_t>& out)
{
    const uint8_t* in = block.data();
    const size_t n = block.size();
    const size_t base = out.size();
    // Growing out to the largest block before writing keeps dst valid, since no resize happens
    // until the end. It also lets every bound check compare against kVfxBlockInput.
    out.resize(base + kVfxBlockInput);
    uint8_t* dst = out.data() + base;
    size_t produced = 0;
    size_t i = 1;
    while (i < n) {
        if (n - i < 2) Corrupt("truncated control word");
        uint16_t ctrl = static_cast<uint16_t>((in[i] << 8) | in[i + 1]);
        i += 2;
        // The last group may hold fewer than 16 items: reaching the block's end stops the loop, so
        // the padding bits of its control word are never read.
        for (int k = 0; k < 16 && i < n; ++k, ctrl = static_cast<uint16_t>(ctrl << 1)) {
            if (!(ctrl & 0x8000)) {
                if (produced == kVfxBlockInput) Corrupt("output too long");
                dst[produced++] = in[i++];
                continue;
            }
            if (n - i < 2) Corrupt("truncated item");
            const size_t word = (static_cast<size_t>(in[i]) << 8) | in[i + 1];
            const size_t dist = word >> 4;
            if (dist == 0) {
                if (n - i < 4) Corrupt("truncated run");
                const size_t count = (((word & 0xF) << 8) | in[i + 2]) + kVfxMinRun;
                if (count > kVfxBlockInput - produced) Corrupt("output too long");
                std::memset(dst + produced, in[i + 3], count);
                produced += count;
                i += 4;
                continue;
            }
            const size_t len = (word & 0xF) + kVfxMinMatch;
            if (dist > produced) Corrupt("copy before the start");
            if (len > kVfxBlockInput - produced) Corrupt("output too long");
            uint8_t* d = dst + produced;
            const uint8_t* s = d - dist;
            if (dist >= len) {
                std::memcpy(d, s, len);
            } else {
                // With dist below len, the source runs into bytes this copy writes, so copying
                // byte by byte repeats the pattern; dist 1 and len 5 give five copies of the
                // previous byte.
                for (size_t m = 0; m < len; ++m) d[m] = s[m];
            }
            produced += len;
            i += 2;
        }
    }
    out.resize(base + produced);
}

}  // namespace
