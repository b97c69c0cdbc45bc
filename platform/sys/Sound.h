#pragma once
// Sound: WAV data played from memory or from a file through one output, the way the
// multimedia library's play-sound call does it, plus the system beeps.
//
// The output is an ISoundOutput. The backend installs its own (SDL audio in the real
// program); without one, a TRecordingSoundOutput stands in and records every request,
// so that the program and its tests run without an audio device.
//
// Play flags keep the platform's values. SND_MEMORY is implied by the memory overloads;
// a call without a sound stops the one playing. The sound's bytes are copied (after the
// header check), so the caller's memory may change while it plays.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

inline constexpr uint32_t SND_SYNC = 0x0000;
inline constexpr uint32_t SND_ASYNC = 0x0001;
inline constexpr uint32_t SND_NODEFAULT = 0x0002;
inline constexpr uint32_t SND_MEMORY = 0x0004;
inline constexpr uint32_t SND_LOOP = 0x0008;
inline constexpr uint32_t SND_NOSTOP = 0x0010;

// MessageBeep takes the message-box icon values (MB_OK 0 for the default sound,
// MB_ICONHAND 0x10, MB_ICONQUESTION 0x20, MB_ICONEXCLAMATION 0x30, MB_ICONASTERISK 0x40,
// defined with the message boxes in platform/ui) or 0xFFFFFFFF for a simple beep.
inline constexpr uint32_t kDefaultSoundBeep = 0x00000000;
inline constexpr uint32_t kSimpleBeep = 0xFFFFFFFF;

inline constexpr uint16_t WAVE_FORMAT_PCM = 1;

// The format of WAV sound data (channels, rate, bits).
struct TWaveFormat {
    uint16_t FormatTag = 0;
    uint16_t Channels = 0;  // 1 or 2
    uint32_t SamplesPerSec = 0;
    uint32_t AvgBytesPerSec = 0;
    uint16_t BlockAlign = 0;     // Channels * BitsPerSample / 8
    uint16_t BitsPerSample = 0;  // 8 (unsigned) or 16 (signed little-endian)

    bool operator==(const TWaveFormat&) const = default;
};

// A checked PCM sound: Samples holds whole frames only.
struct TWaveSound {
    TWaveFormat Format;
    std::vector<uint8_t> Samples;

    size_t FrameCount() const { return Format.BlockAlign ? Samples.size() / Format.BlockAlign : 0; }
    // Length in milliseconds, rounded down.
    uint64_t DurationMs() const
    {
        return Format.SamplesPerSec ? FrameCount() * 1000ull / Format.SamplesPerSec : 0;
    }
};

// Reads a RIFF WAVE image: "RIFF", size, "WAVE", then chunks, of which "fmt " (PCM,
// 1 or 2 channels, 8 or 16 bits, a matching block alignment, 1 to 384000 samples per
// second) and "data" must be present. Every chunk is checked against the bytes present;
// a data chunk longer than what is there is cut to the whole frames present. On failure
// returns false with the reason in error (when given).
bool ParseWave(std::span<const uint8_t> data, TWaveSound& sound, std::string* error = nullptr);

// What a backend fills in. All calls come from the program's one logic thread; a
// backend that plays on its own audio thread keeps the shared sound alive as long as it
// needs it.
class ISoundOutput {
public:
    virtual ~ISoundOutput() = default;
    // Starts playing, replacing whatever plays; returns at once. A looping sound repeats
    // until Stop or the next Play. False when the device cannot play it.
    virtual bool Play(std::shared_ptr<const TWaveSound> sound, bool loop) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    // Blocks until the sound playing now ends; returns at once when none plays or it loops.
    virtual void WaitUntilDone() = 0;
    // A system sound (MessageBeep types; kDefaultSoundBeep also stands for the default
    // sound played in place of a bad one). A device without such sounds may do nothing.
    virtual void Beep(uint32_t type) = 0;
};

// Records requests instead of playing them. A sound counts as playing from Play until
// Stop, WaitUntilDone (it is taken to have ended) or FinishPlaying. Only the latest
// `capacity` requests are kept, so a long run without a device does not grow without end.
class TRecordingSoundOutput : public ISoundOutput {
public:
    explicit TRecordingSoundOutput(size_t capacity = 256) : capacity_(capacity ? capacity : 1) { }

    enum class TKind { Play, Stop, Beep };
    struct TEntry {
        TKind Kind = TKind::Stop;
        std::shared_ptr<const TWaveSound> Sound;  // Play only
        bool Loop = false;
        bool Waited = false;    // Play only: the caller waited for its end
        uint32_t BeepType = 0;  // Beep only
    };

    bool Play(std::shared_ptr<const TWaveSound> sound, bool loop) override;
    void Stop() override;
    bool IsPlaying() override;
    void WaitUntilDone() override;
    void Beep(uint32_t type) override;

    void FinishPlaying();
    std::vector<TEntry> Entries() const;
    void Clear();

private:
    void Record(TEntry entry);

    mutable std::mutex mutex_;
    size_t capacity_;
    std::vector<TEntry> entries_;
    bool playing_ = false;
    bool looping_ = false;
};

// Installs the output; nullptr goes back to a fresh recording output.
void SetSoundOutput(std::shared_ptr<ISoundOutput> output);
std::shared_ptr<ISoundOutput> GetSoundOutput();

// Plays WAV data from memory; an empty span stops the sound playing. With SND_ASYNC the
// call returns at once, otherwise when the sound has ended. SND_LOOP repeats until the
// next call (and never blocks, with or without SND_ASYNC). SND_NOSTOP refuses (false)
// while a sound plays. Data that is no valid WAV is not played: false, and unless
// SND_NODEFAULT the default sound is played instead.
bool sndPlaySound(std::span<const uint8_t> sound, uint32_t flags);
// The same for a WAV file; an empty name stops the sound playing.
bool sndPlaySound(const std::string& fileName, uint32_t flags);
// Stops the sound playing.
bool sndPlaySound(std::nullptr_t, uint32_t flags);

// Plays a system sound; true.
bool MessageBeep(uint32_t type);
