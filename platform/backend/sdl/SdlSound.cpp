/*
 * Plays PCM wave sounds on an SDL audio device whose callback, Fill, copies bytes from the current
 * sound. Play first checks the format and starts the audio subsystem once. It opens or reopens the
 * device when the format differs, then sets the sound under the mutex and unpauses. Stop,
 * IsPlaying and WaitUntilDone share those mutex-guarded fields with the audio thread. The
 * condition variable wakes a waiter when a sound ends or is stopped.
 */
#include "platform/backend/sdl/SdlSound.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

struct SdlSoundOutput::State {
    SDL_AudioDeviceID device = 0;
    TWaveFormat format{};
    // Set once SDL_InitSubSystem succeeds, so the destructor quits only a subsystem it started.
    bool audioReady = false;
    // Shared with the audio thread, under `m`.
    std::mutex m;
    std::condition_variable done;
    std::shared_ptr<const TWaveSound> sound;
    // Byte offset of the next sample within sound->Samples.
    size_t pos = 0;
    bool loop = false;
    bool playing = false;
};

namespace {

void Fill(void* user, Uint8* stream, int len)
{
    auto* s = static_cast<SdlSoundOutput::State*>(user);
    std::lock_guard<std::mutex> lock(s->m);
    // Unsigned 8-bit audio is silent at the middle value, signed 16-bit audio at zero.
    uint8_t silence = s->format.BitsPerSample == 8 ? 0x80 : 0;
    size_t want = static_cast<size_t>(len);
    size_t off = 0;
    // Copies as many pieces as the buffer needs, so a looping sound shorter than the buffer wraps
    // several times in one call.
    while (off < want && s->playing && s->sound && !s->sound->Samples.empty()) {
        const auto& data = s->sound->Samples;
        // Example: with len 8192 and 3000 bytes left in the sound, n = 3000 and pos reaches the
        // end; the rest of the buffer then loops from 0 or becomes silence.
        size_t n = std::min(want - off, data.size() - s->pos);
        std::memcpy(stream + off, data.data() + s->pos, n);
        off += n;
        s->pos += n;
        if (s->pos >= data.size()) {
            if (s->loop) {
                s->pos = 0;
            } else {
                s->playing = false;
                s->done.notify_all();
            }
        }
    }
    // Whatever remains after the sound ended, or when nothing plays, is filled with silence.
    if (off < want) std::memset(stream + off, silence, want - off);
}

}  // namespace

SdlSoundOutput::SdlSoundOutput() : s_(std::make_unique<State>()) { }

SdlSoundOutput::~SdlSoundOutput()
{
    // Closing the device stops the callback before State is destroyed.
    if (s_->device) SDL_CloseAudioDevice(s_->device);
    if (s_->audioReady) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSoundOutput::Play(std::shared_ptr<const TWaveSound> sound, bool loop)
{
    // Stopping first means that even a refused sound ends the one already playing.
    Stop();
    if (!sound || sound->Samples.empty()) return false;
    const TWaveFormat& f = sound->Format;
    if (f.FormatTag != WAVE_FORMAT_PCM || (f.BitsPerSample != 8 && f.BitsPerSample != 16) ||
        f.Channels < 1 || f.Channels > 2 || f.SamplesPerSec == 0)
        return false;
    if (!s_->audioReady) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        s_->audioReady = true;
    }
    // A device already open for exactly this format is kept.
    if (!s_->device || !(s_->format == f)) {
        if (s_->device) SDL_CloseAudioDevice(s_->device);
        s_->device = 0;
        SDL_AudioSpec want{}, have{};
        want.freq = static_cast<int>(f.SamplesPerSec);
        want.format = f.BitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        want.channels = static_cast<Uint8>(f.Channels);
        // Buffer length in sample frames for each callback.
        want.samples = 2048;
        want.callback = Fill;
        want.userdata = s_.get();
        // The device takes the wave's own format; SDL converts for the hardware.
        s_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!s_->device) return false;
        s_->format = f;
    }
    {
        std::lock_guard<std::mutex> lock(s_->m);
        s_->sound = std::move(sound);
        s_->pos = 0;
        s_->loop = loop;
        s_->playing = true;
    }
    // Unpausing only after the fields are set means the callback never sees a half-set sound; the
    // device stays unpaused when a sound ends and then writes silence.
    SDL_PauseAudioDevice(s_->device, 0);
    return true;
}

void SdlSoundOutput::Stop()
{
    std::lock_guard<std::mutex> lock(s_->m);
    s_->playing = false;
    s_->sound.reset();
    s_->done.notify_all();
}

bool SdlSoundOutput::IsPlaying()
{
    std::lock_guard<std::mutex> lock(s_->m);
    return s_->playing;
}

void SdlSoundOutput::WaitUntilDone()
{
    std::unique_lock<std::mutex> lock(s_->m);
    // Returns at once for a looping sound, which never ends by itself.
    if (!s_->playing || s_->loop || !s_->sound) return;
    // Bounded by the sound's own length (and a margin for the device's buffer).
    auto limit = std::chrono::milliseconds(s_->sound->DurationMs() + 1000);
    s_->done.wait_for(lock, limit, [this] { return !s_->playing; });
    // Cleared after a timeout as well, so IsPlaying answers false afterwards.
    s_->playing = false;
}

void SdlSoundOutput::Beep(uint32_t)
{
    // The system sounds are not part of SDL; a short tone stands for all of them.
    auto tone = std::make_shared<TWaveSound>();
    // Mono 16-bit sound at 22050 Hz: 44100 bytes per second and 2 bytes per frame.
    tone->Format = TWaveFormat{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16};
    // A tenth of a second: 2205 frames, or 4410 bytes.
    const int frames = 22050 / 10;
    tone->Samples.resize(frames * 2);
    for (int i = 0; i < frames; ++i) {
        // The sign flips every 25 frames, giving a square wave with a period of 50 frames, 441 Hz
        // at this rate.
        int16_t v = ((i / 25) % 2) ? 3000 : -3000;
        // Low byte first, matching the AUDIO_S16LSB format the device is opened with.
        tone->Samples[2 * i] = static_cast<uint8_t>(v & 0xFF);
        tone->Samples[2 * i + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
    Play(tone, false);
}
