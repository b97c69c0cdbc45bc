// Arbitrary bytes as WAV data: the header check and playback through the recording
// output must never crash or read past the input.
#include "platform/sys/Sound.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TWaveSound sound;
    if (ParseWave(std::span<const uint8_t>(data, size), sound)) {
        if (sound.Format.BlockAlign == 0 || sound.Samples.size() % sound.Format.BlockAlign != 0)
            std::abort();
        if (sound.Samples.size() > size) std::abort();
    }
    sndPlaySound(std::span<const uint8_t>(data, size), SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
    sndPlaySound(nullptr, 0);
    return 0;
}
