// The GIF decoder and the control on arbitrary bytes: loading (with progress reports
// that may cancel), every frame in turn, the animation's steps with their disposal, and
// painting under the layout the input's last byte picks. Every input either loads or
// empties the control, within the memory budget, never more.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "controls/GifControl.h"

namespace {

// Pixels times passes an input may cost. Pictures declare sizes their bytes do not
// hold: a few hundred bytes can ask for tens of millions of pixels, each built, masked
// and filled, and such inputs would take the whole run. Their descriptors are read
// anyway (below), so only the decoding of the pixels is skipped for them.
constexpr int64_t kMaxWork = int64_t{1} << 20;

bool Affordable(std::span<const uint8_t> data)
{
    TGifPicture shape;
    TGifDecodeOptions options;
    options.decodePixels = false;
    if (DecodeGif(data, shape, options) != TGifStatus::Ok) return false;
    const int64_t area = int64_t{shape.width} * shape.height;
    int64_t work = area * (static_cast<int64_t>(shape.frames.size()) + 2);
    for (const TGifFrameData& f : shape.frames) work += int64_t{f.width} * f.height;
    return work <= kMaxWork;
}

// One paint target for every input: allocating it each time would cost more than the
// painting itself.
TCanvas& Target()
{
    static TBitmap target(96, 80, pf32bit);
    return *target.Canvas();
}

void Paint(TGifControl& gif) { gif.Perform(WM_PAINT, reinterpret_cast<WPARAM>(&Target()), 0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    if (!Affordable(bytes)) return 0;
    const uint8_t knobs = size ? data[size - 1] : 0;

    TGifControl gif(nullptr);
    gif.SetBounds(0, 0, 20 + knobs % 7 * 11, 16 + knobs % 5 * 13);
    gif.SetStretch(knobs & 1);
    gif.SetStretchRatio(knobs & 2);
    gif.SetStretchBigOnly(knobs & 4);
    gif.SetTile(knobs & 8);
    gif.SetCenter(knobs & 16);
    gif.SetOpaque(knobs & 32);
    gif.SetLoop(knobs & 64);
    int reports = 0;
    if (knobs & 128) {
        gif.OnProgress = [&reports, knobs](TObject*, TProgressStage, uint8_t, bool& cancel) {
            cancel = ++reports == 1 + knobs % 13;
        };
    }
    gif.SetData(bytes);
    Paint(gif);
    // Walk every frame so that disposal and the saved rectangles run too.
    for (int k = 2; k <= gif.FrameCount(); ++k) gif.SetCurrentFrame(k);
    gif.SetCurrentFrame(1);
    // Then the animation as its timer runs it, painted after its first steps and at
    // its end (painting every step would cost more than all the rest, for nothing new).
    gif.SetAnimate(true);
    const int steps = std::min(3 * gif.FrameCount() + 1, 40);
    for (int i = 0; i < steps && gif.TimerInterval() != 0; ++i) {
        gif.AnimationStep();
        if (i < 3) Paint(gif);
    }
    Paint(gif);
    gif.SetAnimate(false);
    return 0;
}
