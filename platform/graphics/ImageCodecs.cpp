/*
 * Converts between JPEG or PNG bytes and TBitmap through libjpeg and libpng's simplified API, and
 * reads whole files for the decoders. Each decoder reads only the header first. It refuses zero,
 * oversized or implausible dimensions before any pixel buffer exists, then decodes rows into a
 * bitmap laid out blue, green, red. libjpeg errors leave through a longjmp to a setjmp in the
 * calling function, which frees what was created and raises EInvalidGraphic. libpng errors come
 * back as a false result carrying image.message. Encoders build an in-memory byte vector that
 * callers write out.
 */
#include "platform/graphics/ImageCodecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <jpeglib.h>
#include <png.h>

#include "platform/core/Exceptions.h"

namespace {

// No real picture decodes to more than this many pixels per byte of its file; a header
// that claims more describes data that is not there, and is refused before allocating.
constexpr int64_t kMaxPixelsPerByte = 1024;
// Pixels allowed whatever the file's length, so a small file may still hold a flat picture of up
// to 2^20 pixels.
constexpr int64_t kFreePixels = int64_t(1) << 20;

// The budget grows with the file: a 1000-byte file may declare up to 1,048,576 + 1,000 × 1,024 =
// 2,072,576 pixels. Both decoders test this last, after the side caps, so w * h is already small
// when it is cast.
bool Plausible(uint64_t w, uint64_t h, size_t bytes)
{
    return int64_t(w * h) <= kFreePixels + int64_t(bytes) * kMaxPixelsPerByte;
}

// mgr must stay the first member: cinfo->err points at it, and JpegErrorExit casts that pointer
// back to the whole struct to reach jump and message.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Installed as error_exit, which libjpeg expects never to return. It formats the message into the
// struct and then jumps back to the setjmp of the function that owns cinfo.
void JpegErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

// Replaces emit_message so that warnings and trace messages print nothing; only the decoder
// installs it.
void JpegSilence(j_common_ptr, int) { }

}  // namespace

TBitmap DecodeJpeg(std::span<const uint8_t> bytes)
{
    // Input shorter than four bytes is refused before any libjpeg state exists.
    if (bytes.size() < 4) throw EInvalidGraphic("JPEG error #42");
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegSilence;
    std::vector<uint8_t> row;
    // Objects with destructors live outside the setjmp region's frame.
    TBitmap* result = new TBitmap();
    // Reached a second time through longjmp from any libjpeg call below. cinfo is destroyed and
    // the heap bitmap freed before the error is raised.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        delete result;
        throw EInvalidGraphic(std::string("JPEG error: ") + err.message);
    }
    jpeg_create_decompress(&cinfo);
    // Caps libjpeg's own working memory at 512 MiB.
    cinfo.mem->max_memory_to_use = 512L * 1024 * 1024;
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Checked after the header and before jpeg_start_decompress, so a refused size never reaches
    // the decoder's buffers or SetSize.
    if (cinfo.image_width == 0 || cinfo.image_height == 0 ||
        cinfo.image_width > unsigned(kMaxBitmapSide) ||
        cinfo.image_height > unsigned(kMaxBitmapSide) ||
        int64_t(cinfo.image_width) * cinfo.image_height > kMaxBitmapPixels ||
        !Plausible(cinfo.image_width, cinfo.image_height, bytes.size())) {
        jpeg_destroy_decompress(&cinfo);
        delete result;
        throw EInvalidGraphic("JPEG image is too large");
    }
    // Adobe-style CMYK and YCCK are decoded to four CMYK bytes and converted below. Every other
    // colour space, grayscale included, is expanded by libjpeg straight into blue, green, red
    // order.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    const int w = int(cinfo.output_width), h = int(cinfo.output_height);
    // SetPixelFormat or SetSize may throw an ordinary C++ exception. It is caught so that cinfo
    // and the heap bitmap are released before it propagates.
    try {
        result->SetPixelFormat(pf24bit);
        result->SetSize(w, h);
    } catch (...) {
        jpeg_destroy_decompress(&cinfo);
        delete result;
        throw;
    }
    // One row of decoder output: 3 bytes per pixel, or 4 for CMYK.
    row.resize(size_t(w) * size_t(cinfo.output_components));
    while (cinfo.output_scanline < cinfo.output_height) {
        // output_scanline is read before jpeg_read_scanlines advances it, so y is the index of the
        // row being decoded.
        const int y = int(cinfo.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        uint8_t* dst = result->ScanLine(y);
        if (!cmyk) {
            std::memcpy(dst, row.data(), size_t(w) * 3);
            continue;
        }
        // Adobe writes CMYK inverted; the colour is then (c * k / 255) per channel.
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = row.data() + 4 * x;
            // Written in blue, green, red order like the direct path: the third channel times K
            // goes to blue and the first to red. For a channel byte of 255 and K of 128, 255 * 128
            // / 255 = 128.
            dst[3 * x] = uint8_t(p[2] * p[3] / 255);
            dst[3 * x + 1] = uint8_t(p[1] * p[3] / 255);
            dst[3 * x + 2] = uint8_t(p[0] * p[3] / 255);
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // The pixels move out of the heap object, which is then freed; out is returned by value.
    TBitmap out = std::move(*result);
    delete result;
    return out;
}

std::vector<uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality)
{
    // An empty bitmap is refused before libjpeg is set up.
    if (bitmap.Empty()) throw EInvalidGraphic("Cannot write an empty image");
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    // jpeg_mem_dest allocates and grows this buffer itself. It is released with free on both the
    // normal path and the error path.
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    std::vector<uint8_t> row(size_t(bitmap.Width()) * 3);
    // Any libjpeg error raised below jumps here.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        free(mem);
        throw EInvalidGraphic(std::string("JPEG error: ") + err.message);
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = JDIMENSION(bitmap.Width());
    cinfo.image_height = JDIMENSION(bitmap.Height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    // quality goes to libjpeg unchanged; TJPEGImage keeps its own value within 1..100. TRUE limits
    // the tables to baseline values.
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // Pixels are read with GetPixel, so any pixel format can be encoded. Each COLORREF is split
    // into blue, green, red bytes to match JCS_EXT_BGR.
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const COLORREF c = bitmap.GetPixel(x, y);
            row[size_t(3 * x)] = GetBValue(c);
            row[size_t(3 * x + 1)] = GetGValue(c);
            row[size_t(3 * x + 2)] = GetRValue(c);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The bytes are copied out while mem is still valid; mem is freed only after cinfo is
    // destroyed.
    std::vector<uint8_t> out(mem, mem + memSize);
    jpeg_destroy_compress(&cinfo);
    free(mem);
    return out;
}

// libpng's simplified reader reports errors through a false return and image.message, so no setjmp
// is needed here.
TBitmap DecodePng(std::span<const uint8_t> bytes)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // begin_read parses only the header, so width and height are known before any pixel memory is
    // allocated.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw EInvalidGraphic(std::string("PNG error: ") + image.message);
    if (image.width == 0 || image.height == 0 || image.width > unsigned(kMaxBitmapSide) ||
        image.height > unsigned(kMaxBitmapSide) ||
        int64_t(image.width) * image.height > kMaxBitmapPixels ||
        !Plausible(image.width, image.height, bytes.size())) {
        png_image_free(&image);
        throw EInvalidGraphic("PNG image is too large");
    }
    // BGRA matches the 32-bit bitmap's byte order. Where the file has no alpha, libpng fills the
    // fourth byte with 255.
    image.format = PNG_FORMAT_BGRA;
    TBitmap bmp(int(image.width), int(image.height), pf32bit);
    // PNG_IMAGE_SIZE depends on image.format, so it is taken after the format is set. With a row
    // stride of 0 the rows are packed at width * 4 bytes, which rowBytes repeats below.
    std::vector<uint8_t> buf(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, buf.data(), 0, nullptr)) {
        const std::string msg = image.message;
        png_image_free(&image);
        throw EInvalidGraphic("PNG error: " + msg);
    }
    const size_t rowBytes = size_t(image.width) * 4;
    for (int y = 0; y < bmp.Height(); ++y)
        std::memcpy(bmp.ScanLine(y), buf.data() + size_t(y) * rowBytes, rowBytes);
    return bmp;
}

std::vector<uint8_t> EncodePng(const TBitmap& bitmap)
{
    if (bitmap.Empty()) throw EInvalidGraphic("Cannot write an empty image");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(bitmap.Width());
    image.height = png_uint_32(bitmap.Height());
    // Three bytes per pixel, with no alpha, in blue, green, red order.
    image.format = PNG_FORMAT_BGR;
    std::vector<uint8_t> rgb(size_t(bitmap.Width()) * bitmap.Height() * 3);
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint8_t* dst = rgb.data() + size_t(y) * bitmap.Width() * 3;
        // 32-bit rows drop the fourth byte of each pixel, and 24-bit rows are already packed BGR
        // and copy whole. Other formats go through GetPixel.
        if (bitmap.BitsPerPixel() == 32) {
            const uint8_t* src = bitmap.ScanLine(y);
            for (int x = 0; x < bitmap.Width(); ++x) std::memcpy(dst + 3 * x, src + 4 * x, 3);
        } else if (bitmap.BitsPerPixel() == 24) {
            std::memcpy(dst, bitmap.ScanLine(y), size_t(bitmap.Width()) * 3);
        } else {
            for (int x = 0; x < bitmap.Width(); ++x) {
                const COLORREF c = bitmap.GetPixel(x, y);
                dst[3 * x] = GetBValue(c);
                dst[3 * x + 1] = GetGValue(c);
                dst[3 * x + 2] = GetRValue(c);
            }
        }
    }
    // The first call, with no buffer, only sets size to the bytes needed. The second call writes
    // into a buffer of that size and leaves size holding the bytes actually written, hence the
    // resize.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr))
        throw EInvalidGraphic(std::string("PNG error: ") + image.message);
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr))
        throw EInvalidGraphic(std::string("PNG error: ") + image.message);
    out.resize(size);
    return out;
}

std::vector<uint8_t> ReadFileBytes(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw EFOpenError("Cannot open file \"" + fileName + "\"");
    in.seekg(0, std::ios::end);
    // tellg returns -1 when the position cannot be found; the size < 0 test refuses that along
    // with files over 1 GiB.
    const std::streamoff size = in.tellg();
    if (size < 0 || size > (int64_t(1) << 30)) throw EReadError(SReadError);
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // A read that fails or ends early is no picture: the rest would be zeros.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) throw EReadError(SReadError);
    return bytes;
}

void SavePngFile(const TBitmap& bitmap, const std::string& fileName)
{
    // Encoding runs before the file is opened, so an encoding error creates no file.
    const std::vector<uint8_t> bytes = EncodePng(bitmap);
    std::ofstream out(fileName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The stream state after write covers both a file that could not be opened and a write that
    // failed.
    if (!out) throw EFCreateError("Cannot create file \"" + fileName + "\"");
}

TBitmap LoadPngFile(const std::string& fileName) { return DecodePng(ReadFileBytes(fileName)); }
