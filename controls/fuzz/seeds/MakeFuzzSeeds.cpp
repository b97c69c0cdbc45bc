// Writes the seeds of the GIF and container fuzz targets with the project's own writers,
// so that fuzzing starts from files that hold real content: GIF frames interlaced,
// transparent, several with every disposal, large enough to report progress; image
// lists with masked and compressed strips in every pixel format, a wave, a scrambled
// text. Run by hand after a writer changes:
//   controls_fuzz_seeds controls/fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controls/VfxImageList.h"
#include "controls/VfxScrambler.h"
#include "controls/VfxWave.h"
#include "controls/tests/WaveFixture.h"
#include "controls/tests/gif/GifFixtures.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(
        reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::printf("%s (%zu bytes)\n", path.string().c_str(), bytes.size());
}

std::vector<uint8_t> Bytes(TMemoryStream& ms)
{
    std::vector<uint8_t> b(static_cast<size_t>(ms.Size()));
    ms.SetPosition(0);
    if (!b.empty()) ms.ReadBuffer(b.data(), static_cast<int64_t>(b.size()));
    return b;
}

// An animation of `count` frames over a 24 x 20 screen: each frame a moving square with
// its own disposal, transparent corners, an interlaced frame among them.
TGifWriterPicture Animation(int count, int loopCount)
{
    TGifWriterPicture p;
    p.width = 24;
    p.height = 20;
    p.globalPalette = GrayPalette(8);
    p.loopCount = loopCount;
    p.frames.push_back(
        Frame(0, 0, 24, 20, Pixels(24, 20, [](int x, int y) { return (x ^ y) % 8; })));
    for (int k = 1; k < count; ++k) {
        auto f = Frame(k * 3 % 16, k * 2 % 12, 9, 8,
            Pixels(9, 8, [k](int x, int y) { return (x == 0 || y == 0) ? 7 : (x + y + k) % 6; }));
        f.disposal = k % 4;
        f.delayCs = k * 3;
        f.transparentIndex = 7;
        f.interlaced = k == 2;
        if (k == 3) f.localPalette = GrayPalette(16);
        if (k == 1) f.comment = "frame one";
        p.frames.push_back(f);
    }
    return p;
}

void GifSeeds(const fs::path& dir)
{
    for (const NamedGif& g : ValidFixtures()) Write(dir / (g.name + ".gif"), EncodeGif(g.picture));
    Write(dir / "animation_disposals.gif", EncodeGif(Animation(6, 2)));
    Write(dir / "animation_forever.gif", EncodeGif(Animation(3, 0)));
    {
        // Interlaced and transparent, tall enough for all four passes.
        auto p = Still(13, 29, 4, Pixels(13, 29, [](int x, int y) { return (x * y + y) % 4; }));
        p.frames[0].interlaced = true;
        p.frames[0].transparentIndex = 0;
        p.frames[0].disposal = 3;
        Write(dir / "interlaced_transparent.gif", EncodeGif(p));
    }
    {
        // Above 100 000 pixels and 321 wide: decoding reports its rows.
        auto p = Still(
            330, 310, 4, Pixels(330, 310, [](int x, int y) { return (x / 40 + y / 40) % 4; }));
        Write(dir / "large_wide.gif", EncodeGif(p));
    }
    {
        // A frame outside the screen enlarges the picture; the data ends inside the frame.
        auto p = Animation(2, -1);
        p.frames[1].left = 20;
        p.frames[1].top = 17;
        auto bytes = EncodeGif(p);
        bytes.resize(bytes.size() - 12);
        Write(dir / "outside_truncated.gif", bytes);
    }
}

TBitmap Strip(int count, int w, int h)
{
    TBitmap b(count * w, h, pf24bit);
    for (int i = 0; i < count; ++i) {
        b.Canvas()->Brush().SetColor(
            RGB(static_cast<uint8_t>((i + 1) * 50), static_cast<uint8_t>(i * 90), 200));
        b.Canvas()->FillRect(Bounds(i * w, 0, w, h));
        b.Canvas()->Pen().SetColor(RGB(255, 255, 0));
        b.Canvas()->MoveTo(i * w, 0);
        b.Canvas()->LineTo(i * w + w, h);
    }
    return b;
}

TBitmap Mask(int count, int w, int h)
{
    TBitmap m(count * w, h, pf1bit);
    m.Canvas()->Brush().SetColor(0);
    m.Canvas()->FillRect(Rect(0, 0, count * w, h));
    m.Canvas()->Brush().SetColor(0xFFFFFF);
    for (int i = 0; i < count; ++i) m.Canvas()->FillRect(Rect(i * w, 0, i * w + 2, h));
    return m;
}

// The first byte picks the reader (0: image list, 1: with its index, 2: wave, 3: text).
std::vector<uint8_t> ImageList(
    bool withIndex, const std::vector<TVfxSavePixelFormat>& formats, bool masked, bool compressed)
{
    TVfxImageList list(nullptr);
    int n = 0;
    for (TVfxSavePixelFormat format : formats) {
        auto* item = static_cast<TVfxImageListItem*>(list.AddItem());
        const int w = 6 + n, h = 5 + n;
        item->SetWidth(w);
        item->SetHeight(h);
        item->SetMasked(masked);
        const TBitmap mask = Mask(3, w, h);
        item->AddImages(Strip(3, w, h), masked ? &mask : nullptr);
        item->PixelFormat = format;
        item->Compressed = compressed;
        item->Description = "strip " + std::to_string(n);
        item->Ident = ++n;
    }
    TMemoryStream ms;
    const uint8_t pick = withIndex ? 1 : 0;
    ms.WriteBuffer(&pick, 1);
    list.SaveToStream(ms, withIndex);
    return Bytes(ms);
}

void ContainerSeeds(const fs::path& dir)
{
    Write(dir / "images_plain", ImageList(false, {spfDefault}, false, false));
    Write(dir / "images_masked_formats",
        ImageList(false, {spfDefault, spfMono, spf4bit, spf8bit, spf16bit}, true, false));
    Write(dir / "images_compressed_index", ImageList(true, {spf8bit, spfDefault}, true, true));
    Write(dir / "images_index_mono", ImageList(true, {spfMono, spf16bit}, false, true));
    {
        TVfxWave wave;
        const std::string wav = Wav(1, 8000, 64);
        TReadOnlyMemoryStream in(
            reinterpret_cast<const uint8_t*>(wav.data()), static_cast<int64_t>(wav.size()));
        wave.LoadFromStream(in);
        TMemoryStream ms;
        const uint8_t pick = 2;
        ms.WriteBuffer(&pick, 1);
        wave.WriteData(ms);
        Write(dir / "wave_pcm", Bytes(ms));
    }
    {
        const std::string text = "\x03" + VfxEncodeToText("Kestrun scrambled settings");
        Write(dir / "text_encoded", std::vector<uint8_t>(text.begin(), text.end()));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(
            stderr, "usage: %s CORPUS_DIR (the folder holding Gif/ and Container/)\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    fs::create_directories(root / "Gif");
    fs::create_directories(root / "Container");
    GifSeeds(root / "Gif");
    ContainerSeeds(root / "Container");
    return 0;
}
