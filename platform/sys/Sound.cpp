/*
 * Parses RIFF WAVE images into checked PCM sounds and routes play, stop and beep requests to one
 * process-wide ISoundOutput. The output is created lazily as a TRecordingSoundOutput when none was
 * installed, and is reached only under g_outputMutex; each caller holds its own shared_ptr, so the
 * output lives through the call even if it is replaced meanwhile. The sndPlaySound overloads
 * gather the bytes, PlayData parses them and PlayParsed decides whether to wait; bad data leads to
 * the default beep unless SND_NODEFAULT. The recording output keeps a bounded log under its own
 * mutex.
 */
#include "platform/sys/Sound.h"

#include "platform/core/LittleEndian.h"
#include "platform/sys/AtomicFile.h"

#include <algorithm>
#include <cstring>

namespace {

std::mutex g_outputMutex;
std::shared_ptr<ISoundOutput> g_output;

// Always false, so a check can end with return Reject(...).
bool Reject(std::string* error, const char* why)
{
    if (error) *error = why;
    return false;
}

// Compares exactly four bytes; callers make sure they are present.
bool ChunkIs(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// Waits only for a sound that is neither asynchronous nor looping, since a looping one never ends.
// A false from Play is returned without a beep.
bool PlayParsed(const std::shared_ptr<ISoundOutput>& out, std::shared_ptr<const TWaveSound> sound,
    uint32_t flags)
{
    const bool loop = (flags & SND_LOOP) != 0;
    if (!out->Play(std::move(sound), loop)) return false;
    if (!(flags & SND_ASYNC) && !loop) out->WaitUntilDone();
    return true;
}

bool PlayData(std::span<const uint8_t> data, uint32_t flags)
{
    const std::shared_ptr<ISoundOutput> out = GetSoundOutput();
    // Checked before parsing, so a busy output refuses even valid data, with no default beep.
    if ((flags & SND_NOSTOP) && out->IsPlaying()) return false;
    auto sound = std::make_shared<TWaveSound>();
    if (!ParseWave(data, *sound)) {
        if (!(flags & SND_NODEFAULT)) out->Beep(kDefaultSoundBeep);
        return false;
    }
    return PlayParsed(out, std::move(sound), flags);
}

}  // namespace

bool ParseWave(std::span<const uint8_t> data, TWaveSound& sound, std::string* error)
{
    if (data.size() < 12) return Reject(error, "too short for a RIFF header");
    if (!ChunkIs(data.data(), "RIFF") || !ChunkIs(data.data() + 8, "WAVE"))
        return Reject(error, "not a RIFF WAVE image");
    // The RIFF size may claim more than there is; never read past the bytes present.
    const uint64_t riffEnd = std::min<uint64_t>(8ull + LoadLE32(data.data() + 4), data.size());
    bool haveFormat = false, haveData = false;
    TWaveFormat format;
    std::span<const uint8_t> samples;
    uint64_t pos = 12;
    while (pos + 8 <= riffEnd) {
        const uint8_t* header = data.data() + pos;
        const uint64_t size = LoadLE32(header + 4);
        const uint64_t body = pos + 8;
        // Never negative: the loop guarantees pos + 8 <= riffEnd.
        const uint64_t available = riffEnd - body;
        if (ChunkIs(header, "fmt ")) {
            // Only the first 16 bytes are read; a later "fmt " chunk overwrites an earlier one,
            // while only the first "data" chunk is kept.
            if (size < 16 || available < 16) return Reject(error, "format chunk too short");
            TLEReader r(data.data() + body, 16);
            format.FormatTag = r.U16();
            format.Channels = r.U16();
            format.SamplesPerSec = r.U32();
            format.AvgBytesPerSec = r.U32();
            format.BlockAlign = r.U16();
            format.BitsPerSample = r.U16();
            haveFormat = true;
        } else if (ChunkIs(header, "data") && !haveData) {
            samples = data.subspan(body, std::min(size, available));
            haveData = true;
        }
        // Chunks are padded to even sizes: a 5-byte chunk at 12 moves pos to 12 + 8 + 5 + 1 = 26.
        // A size beyond the bytes present pushes pos past riffEnd and ends the loop.
        pos = body + size + (size & 1);
    }
    if (!haveFormat) return Reject(error, "no format chunk");
    if (!haveData) return Reject(error, "no data chunk");
    if (format.FormatTag != WAVE_FORMAT_PCM) return Reject(error, "not PCM");
    if (format.Channels != 1 && format.Channels != 2)
        return Reject(error, "unsupported channel count");
    if (format.BitsPerSample != 8 && format.BitsPerSample != 16)
        return Reject(error, "unsupported sample size");
    // With 1 or 2 channels and 8 or 16 bits this forces BlockAlign to 1, 2 or 4, never 0, which
    // the modulo below relies on; 2 channels of 16 bits need 4.
    if (format.BlockAlign != format.Channels * format.BitsPerSample / 8)
        return Reject(error, "block alignment does not match the format");
    if (format.SamplesPerSec == 0 || format.SamplesPerSec > 384000)
        return Reject(error, "unsupported sample rate");
    // Drops a trailing partial frame: 10 bytes with BlockAlign 4 keep 8. sound is changed only on
    // success.
    const size_t whole = samples.size() - samples.size() % format.BlockAlign;
    sound.Format = format;
    sound.Samples.assign(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(whole));
    return true;
}

// ---- TRecordingSoundOutput

void TRecordingSoundOutput::Record(TEntry entry)
{
    // Callers hold mutex_. Drops the oldest entries so that after the push at most capacity_
    // remain; at capacity exactly one is erased.
    if (entries_.size() >= capacity_)
        entries_.erase(entries_.begin(),
            entries_.begin() + static_cast<std::ptrdiff_t>(entries_.size() - capacity_ + 1));
    entries_.push_back(std::move(entry));
}

bool TRecordingSoundOutput::Play(std::shared_ptr<const TWaveSound> sound, bool loop)
{
    std::lock_guard lock(mutex_);
    TEntry e;
    e.Kind = TKind::Play;
    e.Sound = std::move(sound);
    e.Loop = loop;
    Record(std::move(e));
    playing_ = true;
    looping_ = loop;
    return true;
}

void TRecordingSoundOutput::Stop()
{
    std::lock_guard lock(mutex_);
    Record(TEntry{TKind::Stop, nullptr, false, false, 0});
    playing_ = false;
}

bool TRecordingSoundOutput::IsPlaying()
{
    std::lock_guard lock(mutex_);
    return playing_;
}

void TRecordingSoundOutput::WaitUntilDone()
{
    std::lock_guard lock(mutex_);
    // With nothing playing or a looping sound no entry is marked; otherwise the latest Play is
    // marked and the sound taken to have ended.
    if (!playing_ || looping_) return;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->Kind == TKind::Play) {
            it->Waited = true;
            break;
        }
    }
    playing_ = false;
}

void TRecordingSoundOutput::Beep(uint32_t type)
{
    std::lock_guard lock(mutex_);
    Record(TEntry{TKind::Beep, nullptr, false, false, type});
}

// Lets a test end the sound as a device would on its own.
void TRecordingSoundOutput::FinishPlaying()
{
    std::lock_guard lock(mutex_);
    playing_ = false;
}

std::vector<TRecordingSoundOutput::TEntry> TRecordingSoundOutput::Entries() const
{
    std::lock_guard lock(mutex_);
    return entries_;
}

void TRecordingSoundOutput::Clear()
{
    std::lock_guard lock(mutex_);
    // Only the log is cleared; the playing state stays.
    entries_.clear();
}

// ---- the service

void SetSoundOutput(std::shared_ptr<ISoundOutput> output)
{
    std::lock_guard lock(g_outputMutex);
    // A null output brings a fresh recorder, so the old log is gone.
    g_output = output ? std::move(output) : std::make_shared<TRecordingSoundOutput>();
}

std::shared_ptr<ISoundOutput> GetSoundOutput()
{
    std::lock_guard lock(g_outputMutex);
    if (!g_output) g_output = std::make_shared<TRecordingSoundOutput>();
    return g_output;
}

bool sndPlaySound(std::span<const uint8_t> sound, uint32_t flags)
{
    // An empty span stops, as the null overload does.
    if (sound.empty()) return sndPlaySound(nullptr, flags);
    return PlayData(sound, flags);
}

bool sndPlaySound(const std::string& fileName, uint32_t flags)
{
    if (fileName.empty()) return sndPlaySound(nullptr, flags);
    std::string bytes;
    // The file is read with a 256 MiB limit; when reading fails, SND_NOSTOP and SND_NODEFAULT act
    // as they do for bad data.
    if (!ReadFileToString(fileName, bytes, 256u << 20)) {
        const std::shared_ptr<ISoundOutput> out = GetSoundOutput();
        if ((flags & SND_NOSTOP) && out->IsPlaying()) return false;
        if (!(flags & SND_NODEFAULT)) out->Beep(kDefaultSoundBeep);
        return false;
    }
    return PlayData(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
        flags);
}

bool sndPlaySound(std::nullptr_t, uint32_t)
{
    // Stopping always reports success.
    GetSoundOutput()->Stop();
    return true;
}

bool MessageBeep(uint32_t type)
{
    GetSoundOutput()->Beep(type);
    return true;
}
