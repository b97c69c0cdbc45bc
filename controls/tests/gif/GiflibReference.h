/*
 * Decodes a GIF held in memory with giflib and copies each image's position, pixel indices,
 * palette and graphic control values into GiflibFrame records, so the tests can compare them with
 * their own decoder.
 */
#pragma once
// Debian's giflib as a reference decoder for the tests (the product never links it).

#include <gif_lib.h>

#include <cstring>
#include <span>
#include <vector>

struct GiflibFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> rgb;  // palette in use, 3 bytes an entry
    int delayCs = 0, disposal = 0, transparent = -1;
};

// Decodes with DGifSlurp; returns false when giflib rejects the file.
inline bool GiflibDecode(std::span<const uint8_t> data, std::vector<GiflibFrame>& frames)
{
    struct Source {
        std::span<const uint8_t> data;
        size_t at = 0;
    } source{data, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(
        &source,
        [](GifFileType* g, GifByteType* out, int n) -> int {
            auto* s = static_cast<Source*>(g->UserData);
            // Each read is clamped to the bytes left, so at the end of the data giflib gets a
            // short or zero read and never bytes past the span.
            const size_t take = std::min<size_t>(static_cast<size_t>(n), s->data.size() - s->at);
            std::memcpy(out, s->data.data() + s->at, take);
            s->at += take;
            return static_cast<int>(take);
        },
        &error);
    if (!gif) return false;
    const bool ok = DGifSlurp(gif) == GIF_OK;
    if (ok) {
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& s = gif->SavedImages[i];
            GiflibFrame f;
            f.left = s.ImageDesc.Left;
            f.top = s.ImageDesc.Top;
            f.width = s.ImageDesc.Width;
            f.height = s.ImageDesc.Height;
            f.pixels.assign(s.RasterBits, s.RasterBits + size_t(f.width) * f.height);
            // A frame's local colour map wins over the screen's; if neither exists, rgb stays
            // empty.
            const ColorMapObject* map =
                s.ImageDesc.ColorMap ? s.ImageDesc.ColorMap : gif->SColorMap;
            for (int c = 0; map && c < map->ColorCount; ++c)
                f.rgb.insert(
                    f.rgb.end(), {map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue});
            // A frame without a graphic control extension keeps delay 0, disposal 0 and
            // transparent -1.
            GraphicsControlBlock gcb;
            if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
                f.delayCs = gcb.DelayTime;
                f.disposal = gcb.DisposalMode;
                f.transparent = gcb.TransparentColor;
            }
            frames.push_back(std::move(f));
        }
    }
    // The file is closed on both paths. Frames is only appended to, never cleared, and stays
    // untouched when slurping fails.
    DGifCloseFile(gif, &error);
    return ok;
}
