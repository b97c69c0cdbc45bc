/*
 * Parses GIF bytes into a TGifPicture. DecodeGif reads the header and global palette, then walks
 * the blocks: ReadExtension collects a comment and graphic-control values into a PendingControl,
 * and the next ReadFrame uses them. ReadFrame reads the image descriptor, gathers the LZW
 * sub-blocks, and runs DecodeLzw into the frame's pixels, reordering rows through
 * GifInterlacedRows for interlaced frames. BuildMask then records transparent and missing pixels.
 * Every read goes through ByteReader, and one byte budget, reduced per frame and checked against
 * the composite size, bounds the memory a picture may take.
 */
#include "controls/GifDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr uint8_t kExtensionIntroducer = '!';
constexpr uint8_t kImageSeparator = ',';

constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr uint8_t kCommentLabel = 0xFE;
constexpr uint8_t kApplicationLabel = 0xFF;

// Bounded reads over the file; every accessor reports running out instead of reading on.
struct ByteReader {
    std::span<const uint8_t> data;
    size_t pos = 0;

    // Callers keep pos at or below data.size(), so this never underflows.
    size_t Left() const { return data.size() - pos; }
    bool U8(uint8_t& v)
    {
        if (pos >= data.size()) return false;
        v = data[pos++];
        return true;
    }
    bool U16(uint16_t& v)
    {
        if (Left() < 2) return false;
        // Little-endian, as every multi-byte GIF field is.
        v = static_cast<uint16_t>(data[pos] | data[pos + 1] << 8);
        pos += 2;
        return true;
    }
    bool Bytes(size_t n, const uint8_t*& p)
    {
        if (Left() < n) return false;
        p = data.data() + pos;
        pos += n;
        return true;
    }
    // Data sub-blocks up to the zero-length terminator, appended to `out` when given.
    // Returns false when the data ends first (what was there is kept).
    bool SubBlocks(std::vector<uint8_t>* out, std::vector<std::span<const uint8_t>>* blocks)
    {
        for (;;) {
            uint8_t n;
            if (!U8(n)) return false;
            if (n == 0) return true;
            // A block that claims more bytes than remain takes only what is there, so a truncated
            // file still yields its partial data before false is returned.
            const size_t take = std::min<size_t>(n, Left());
            const uint8_t* p = data.data() + pos;
            if (out) out->insert(out->end(), p, p + take);
            if (blocks) blocks->emplace_back(p, take);
            pos += take;
            if (take < n) return false;
        }
    }
};

// Depth comes from three flag bits plus one (1..8), so count is 2..256 entries of 3 bytes. The
// palette is reset first, so unused entries stay black.
bool ReadPalette(ByteReader& r, int depth, TGifPalette& palette)
{
    palette = {};
    const size_t count = size_t{1} << depth;
    const uint8_t* p;
    if (!r.Bytes(count * 3, p)) return false;
    for (size_t i = 0; i < count; ++i) palette[i] = {p[3 * i], p[3 * i + 1], p[3 * i + 2]};
    return true;
}

// Values from extensions seen since the last image. DecodeGif resets it after each frame, so a
// graphic control applies only to the image that follows it.
struct PendingControl {
    bool present = false;
    uint8_t flags = 0;
    uint16_t delay = 0;
    uint8_t transparentIndex = 0;
    std::string comment;
};

void ReadExtension(ByteReader& r, PendingControl& pending, TGifPicture& picture)
{
    uint8_t label;
    if (!r.U8(label)) return;
    std::vector<std::span<const uint8_t>> blocks;
    // A comment is kept whole; a later comment before the same image replaces it.
    if (label == kCommentLabel) {
        std::vector<uint8_t> text;
        r.SubBlocks(&text, nullptr);
        pending.comment.assign(text.begin(), text.end());
        return;
    }
    r.SubBlocks(nullptr, &blocks);
    // An extension with no data (a terminator straight after the label) changes nothing. Unknown
    // labels end here, skipped by their sub-blocks.
    if (blocks.empty()) return;
    if (label == kGraphicControlLabel) {
        const auto b = blocks[0];
        // Packed flags, delay low and high byte, transparent index. A shorter block is ignored and
        // leaves pending unchanged.
        if (b.size() < 4) return;
        pending.present = true;
        pending.flags = b[0];
        pending.delay = static_cast<uint16_t>(b[1] | b[2] << 8);
        pending.transparentIndex = b[3];
    } else if (label == kApplicationLabel) {
        const auto id = blocks[0];
        if (id.size() >= 11 && std::memcmp(id.data(), "NETSCAPE2.0", 11) == 0 &&
            blocks.size() > 1 && blocks[1].size() >= 3) {
            // The loop count is the second sub-block's bytes 1 and 2, little-endian; byte 0 is not
            // checked.
            picture.loopCount = blocks[1][1] | blocks[1][2] << 8;
        }
    }
}

// Marks the pixels not written (stream order) and the transparent index in the mask.
void BuildMask(TGifFrameData& f, int64_t written, const std::vector<int>* rows)
{
    const int64_t total = int64_t{f.width} * f.height;
    f.complete = written >= total;
    // A frame that is fully written and has no transparent index keeps an empty mask, which
    // HasMask reports as opaque.
    if (!f.transparent && f.complete) return;
    f.mask.assign(static_cast<size_t>(total), 0);
    if (f.transparent) {
        for (int64_t i = 0; i < total; ++i)
            f.mask[static_cast<size_t>(i)] = f.pixels[static_cast<size_t>(i)] == f.transparentIndex;
    }
    // Indexes from `written` on were never decoded. k counts in stream order, and for interlaced
    // frames rows maps the stream row to the image row, e.g. for height 10 stream row 1 is image
    // row 8.
    for (int64_t k = written; k < total; ++k) {
        const int64_t row = k / f.width, col = k % f.width;
        const int64_t at = (rows ? (*rows)[static_cast<size_t>(row)] : row) * f.width + col;
        f.mask[static_cast<size_t>(at)] = 1;
        // Missing pixels are zeroed so they don't depend on what the buffer held before.
        f.pixels[static_cast<size_t>(at)] = 0;
    }
}

// Dropped: the data ended before the pixels (the frame is left out); Truncated: it
// ended inside them (the frame is kept with its missing pixels transparent).
enum class FrameResult { Ok, Failed, Dropped, Truncated, Cancelled };

// Row reports for a frame large enough to have them and a caller that asked.
TLzwProgress RowProgress(const TGifFrameData& f, const TGifDecodeOptions& options)
{
    // Example: 400×300 = 120 000 pixels is above 100 000, and width 400 ≥ 321, so reports come
    // every 32 rows, i.e. every 12 800 indexes. onStep(12800) then reports 32 rows. The lambda
    // keeps a reference to options, so the result must not outlive it.
    if (!options.rowProgress || int64_t{f.width} * f.height <= kGifProgressMinPixels) return {};
    const int rows = f.width >= kGifProgressWideFrom ? kGifProgressRowsWide : kGifProgressRows;
    const int width = f.width, height = f.height;
    return {static_cast<size_t>(rows) * width, [&options, width, height](size_t written) {
                return options.rowProgress(static_cast<int>(written / width), height);
            }};
}

FrameResult ReadFrame(ByteReader& r, const TGifPicture& picture, const PendingControl& pending,
    const TGifDecodeOptions& options, int64_t& budget, std::vector<uint8_t>& codes,
    TGifFrameData& f)
{
    const bool decode = options.decodePixels;
    uint16_t left, top, width, height;
    uint8_t flags;
    if (!r.U16(left) || !r.U16(top) || !r.U16(width) || !r.U16(height) || !r.U8(flags))
        return FrameResult::Dropped;
    // Zero or oversized sides fail the whole load, not just this frame.
    if (width == 0 || height == 0 || width > kGifMaxSide || height > kGifMaxSide)
        return FrameResult::Failed;
    f.left = left;
    f.top = top;
    f.width = width;
    f.height = height;
    f.localPalette = flags & 0x80;
    f.interlaced = flags & 0x40;
    if (f.localPalette) {
        f.bitDepth = (flags & 7) + 1;
        if (!ReadPalette(r, f.bitDepth, f.palette)) return FrameResult::Dropped;
    } else {
        f.bitDepth = picture.globalDepth;
        f.palette = picture.globalPalette;
    }
    if (pending.present) {
        f.disposal = (pending.flags >> 2) & 7;
        // Disposal is bits 2..4 of the graphic-control flags; values 4..7 are treated as 2.
        if (f.disposal > 3) f.disposal = 2;
        f.transparent = pending.flags & 1;
        f.transparentIndex = pending.transparentIndex;
        f.delayMs = uint32_t{pending.delay} * 10;
    }
    uint8_t minCodeSize;
    if (!r.U8(minCodeSize)) return FrameResult::Dropped;
    // Without decoding, only the sub-blocks are skipped; frame pixels and mask stay empty.
    if (!decode) return r.SubBlocks(nullptr, nullptr) ? FrameResult::Ok : FrameResult::Truncated;
    if (minCodeSize < 2 || minCodeSize > 8) return FrameResult::Failed;

    const int64_t total = int64_t{width} * height;
    // Each pixel costs one index byte plus a possible mask byte. Example: 1000×1000 takes 2 000
    // 000 from the budget.
    budget -= total * 2;  // pixels and a possible mask
    if (budget < 0) return FrameResult::Failed;
    codes.clear();
    // Decoding goes ahead on a partial stream; whole only decides whether the result is Truncated.
    const bool whole = r.SubBlocks(&codes, nullptr);
    f.pixels.assign(static_cast<size_t>(total), 0);
    int64_t written;
    std::vector<int> rows;
    const TLzwProgress progress = RowProgress(f, options);
    if (f.interlaced) {
        // The LZW output is in file row order; the copy below places stream row i at image row
        // rows[i].
        std::vector<uint8_t> stream(static_cast<size_t>(total), 0);
        written = DecodeLzw(codes, minCodeSize, stream, progress);
        if (written == kLzwCancelled) return FrameResult::Cancelled;
        rows = GifInterlacedRows(height);
        for (int i = 0; i < height; ++i) {
            std::memcpy(f.pixels.data() + static_cast<size_t>(rows[i]) * width,
                stream.data() + static_cast<size_t>(i) * width, width);
        }
    } else {
        written = DecodeLzw(codes, minCodeSize, f.pixels, progress);
        if (written == kLzwCancelled) return FrameResult::Cancelled;
    }
    BuildMask(f, written, f.interlaced ? &rows : nullptr);
    return whole ? FrameResult::Ok : FrameResult::Truncated;
}

}  // namespace

// Example: height 10 gives 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
std::vector<int> GifInterlacedRows(int height)
{
    std::vector<int> rows;
    rows.reserve(static_cast<size_t>(height));
    static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
    return rows;
}

int64_t DecodeLzw(std::span<const uint8_t> codes, int minCodeSize, std::span<uint8_t> out,
    const TLzwProgress& progress)
{
    if (minCodeSize < 2 || minCodeSize > 8) return -1;
    // Each table entry is its prefix entry plus one suffix; lengths let a string be
    // written back to front straight into the output.
    uint16_t prefix[kLzwMaxCodes];
    uint8_t suffix[kLzwMaxCodes];
    uint8_t first[kLzwMaxCodes];
    uint16_t length[kLzwMaxCodes];
    // Codes below clear are literals (their own single byte), clear resets the table and clear + 1
    // ends the stream. New entries start at clear + 2.
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    for (int i = 0; i < clear; ++i) {
        prefix[i] = 0;
        suffix[i] = first[i] = static_cast<uint8_t>(i);
        length[i] = 1;
    }
    int codeSize = minCodeSize + 1;
    int avail = clear + 2;
    int prev = -1;
    uint32_t datum = 0;
    int bits = 0;
    size_t in = 0;
    const size_t total = out.size();
    size_t pos = 0;
    uint8_t* o = out.data();

    // Writes a code's string by walking prefix links from its last byte backwards. An entry of
    // length 1 is a literal root, which ends the walk.
    auto emit = [&](int code) {
        const size_t len = length[code];
        if (pos + len <= total) {
            uint8_t* p = o + pos + len;
            for (int c = code;; c = prefix[c]) {
                *--p = suffix[c];
                if (length[c] == 1) break;
            }
            pos += len;
            return;
        }
        // Only the head of the string fits: walk it, keeping the leading part.
        uint8_t tmp[kLzwMaxCodes];
        uint8_t* p = tmp + len;
        for (int c = code;; c = prefix[c]) {
            *--p = suffix[c];
            if (length[c] == 1) break;
        }
        // When the string is longer than the space left, the string is built in tmp (lengths never
        // exceed kLzwMaxCodes) and only the bytes that fit are copied, filling out exactly.
        std::memcpy(o + pos, tmp, total - pos);
        pos = total;
    };

    // SIZE_MAX disables the check when there is no step size or callback.
    size_t nextStep = progress.every && progress.onStep ? progress.every : SIZE_MAX;

    while (pos < total) {
        // A long string may cross several steps: each is reported.
        for (; pos >= nextStep; nextStep += progress.every)
            if (!progress.onStep(nextStep)) return kLzwCancelled;
        while (bits < codeSize) {
            // Running out of code bytes ends the frame with what has been written; the caller
            // treats the rest as missing.
            if (in >= codes.size()) return static_cast<int64_t>(pos);
            datum |= uint32_t{codes[in++]} << bits;
            bits += 8;
        }
        // Codes are packed least-significant bit first, so the low codeSize bits of datum are the
        // next code.
        const int code = static_cast<int>(datum & ((1u << codeSize) - 1));
        datum >>= codeSize;
        bits -= codeSize;
        if (code == clear) {
            codeSize = minCodeSize + 1;
            avail = clear + 2;
            prev = -1;
            continue;
        }
        if (code == end) break;
        if (prev < 0) {
            // Right after a clear (or at the start) there is no previous string, so only a literal
            // is accepted.
            if (code >= clear) break;  // only a literal may follow a clear
            emit(code);
            prev = code;
            continue;
        }
        // A known code: the new entry is the previous string plus the first byte of this one. Once
        // the table holds 4096 entries, no more are added until a clear.
        if (code < avail) {
            if (avail < kLzwMaxCodes) {
                prefix[avail] = static_cast<uint16_t>(prev);
                suffix[avail] = first[code];
                first[avail] = first[prev];
                length[avail] = static_cast<uint16_t>(length[prev] + 1);
                ++avail;
            }
            emit(code);
        } else if (code == avail && avail < kLzwMaxCodes) {
            // The string being defined is the previous one plus its own first byte.
            prefix[avail] = static_cast<uint16_t>(prev);
            suffix[avail] = first[prev];
            first[avail] = first[prev];
            length[avail] = static_cast<uint16_t>(length[prev] + 1);
            ++avail;
            emit(code);
        } else {
            break;  // a code beyond the table: the frame ends here
        }
        // Example: minCodeSize 2 gives clear 4 and codes of 3 bits. When avail reaches 8, codes
        // become 4 bits wide. The width stops at 12 bits, matching 4096 entries.
        if (avail == (1 << codeSize) && codeSize < 12) ++codeSize;
        prev = code;
    }
    return static_cast<int64_t>(pos);
}

TGifStatus DecodeGif(
    std::span<const uint8_t> data, TGifPicture& picture, const TGifDecodeOptions& options)
{
    // Reset first so every early return leaves an empty picture.
    picture = TGifPicture{};
    if (data.empty()) return TGifStatus::NoData;
    if (data.size() < 3 || std::memcmp(data.data(), "GIF", 3) != 0) return TGifStatus::BadSignature;
    ByteReader r{data, 0};
    const uint8_t* header;
    uint16_t screenWidth, screenHeight;
    uint8_t flags, background, aspect;
    if (!r.Bytes(6, header) || !r.U16(screenWidth) || !r.U16(screenHeight) || !r.U8(flags) ||
        !r.U8(background) || !r.U8(aspect))
        return TGifStatus::BadHeader;
    // The sixth header byte is not checked; anything other than '9' at index 4 counts as 87a.
    picture.version = header[4] == '9' ? gvGIF89a : gvGIF87a;
    picture.screenWidth = screenWidth;
    picture.screenHeight = screenHeight;
    if (flags & 0x80) {
        picture.globalDepth = (flags & 7) + 1;
        if (!ReadPalette(r, picture.globalDepth, picture.globalPalette)) {
            picture = TGifPicture{};
            return TGifStatus::BadHeader;
        }
    }

    int64_t budget = kGifMemoryBudget;
    // The picture size starts at the logical screen and grows to cover every frame that extends
    // past it.
    int right = screenWidth, bottom = screenHeight;
    PendingControl pending;
    std::vector<uint8_t> codes;
    auto fail = [&](TGifStatus status) {
        picture = TGifPicture{};
        return status;
    };
    // The block loop continues while any byte remains; the trailer or any unknown introducer
    // breaks it with the frames read so far kept.
    while (r.Left() > 0) {
        if (options.progress && !options.progress(r.pos, data.size()))
            return fail(TGifStatus::Cancelled);
        uint8_t introducer = 0;
        r.U8(introducer);
        if (introducer == kExtensionIntroducer) {
            ReadExtension(r, pending, picture);
            continue;
        }
        if (introducer != kImageSeparator) break;  // the trailer, or a block we cannot read
        // Frames past kGifMaxFrames are silently left out rather than failing the load.
        if (static_cast<int>(picture.frames.size()) >= kGifMaxFrames) break;
        TGifFrameData frame;
        const int localDepthBefore = picture.globalDepth;
        const FrameResult result = ReadFrame(r, picture, pending, options, budget, codes, frame);
        if (result == FrameResult::Failed) return fail(TGifStatus::BadFrame);
        if (result == FrameResult::Cancelled) return fail(TGifStatus::Cancelled);
        // Data ended inside a descriptor or palette: this frame is discarded and earlier ones
        // kept.
        if (result == FrameResult::Dropped) break;
        right = std::max(right, frame.left + frame.width);
        bottom = std::max(bottom, frame.top + frame.height);
        if (right > kGifMaxSide || bottom > kGifMaxSide) return fail(TGifStatus::BadFrame);
        // The 4-byte-per-pixel composite of the enlarged picture must fit in what the frames left;
        // it is checked, not deducted.
        if (budget - int64_t{right} * bottom * 4 < 0) return fail(TGifStatus::BadFrame);
        // Despite its name, localDepthBefore is the global depth before this frame, so globalDepth
        // becomes the largest depth seen.
        if (frame.localPalette) picture.globalDepth = std::max(localDepthBefore, frame.bitDepth);
        frame.comment = std::move(pending.comment);
        picture.frames.push_back(std::move(frame));
        pending = PendingControl{};
        // A truncated frame is kept but ends the picture, since nothing after it can be located.
        if (result == FrameResult::Truncated || options.firstImageOnly) break;
    }
    picture.width = right;
    picture.height = bottom;
    return TGifStatus::Ok;
}
