/*
 * TepWave holds raw sound bytes in a vector with no format check; each load or assignment marks it
 * Modified and fires OnChange. TepWavePlayer owns one TepWave, turns its option bits into sound
 * flags in SetOptions and plays the bytes from memory. Its form data is the wave's own "Data"
 * property.
 */
#include "controls/Wave.h"

#include "platform/sys/Sound.h"
#include "platform/ui/Filer.h"

void TepWave::Changed()
{
    Modified = true;
    FireEvent(OnChange, this);
}

void TepWave::LoadFromStream(TStream& stream)
{
    const int64_t count = stream.Size() - stream.Position();
    // A count above INT32_MAX raises before any memory is allocated.
    if (count < 0 || count > INT32_MAX) throw EReadError(SReadError);
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    stream.ReadBuffer(bytes.data(), count);
    data_.swap(bytes);
    Changed();
}

void TepWave::SaveToStream(TStream& stream) const
{
    stream.WriteBuffer(data_.data(), int64_t(data_.size()));
}

void TepWave::LoadFromFile(const std::string& fileName)
{
    TFileStream file(fileName, fmOpenRead);
    LoadFromStream(file);
}

void TepWave::SaveToFile(const std::string& fileName) const
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

void TepWave::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TepWave*>(source)) {
        // Assigning a wave to itself skips the copy but still reports a change.
        if (other != this) data_ = other->data_;
        Changed();
        return;
    }
    // A null source keeps the current bytes and only reports a change.
    if (!source) {
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

void TepWave::DefineProperties(TFiler& filer)
{
    // Only a non-empty wave is written; on reading, the property takes the stream from its
    // position to its end.
    filer.DefineBinaryProperty(
        "Data", [this](TStream& s) { LoadFromStream(s); }, [this](TStream& s) { SaveToStream(s); },
        !IsEmpty());
}

// flags_ starts as SND_MEMORY alone, matching the default wpoSync, which adds no flag.
TepWavePlayer::TepWavePlayer(TComponent* owner) : TComponent(owner), flags_(SND_MEMORY) { }

TepWavePlayer::~TepWavePlayer()
{
    Destroying();
    // Stops any sound still playing.
    sndPlaySound(nullptr, 0);
}

void TepWavePlayer::SetOptions(TOptionsSet value)
{
    if (value == options_) return;
    options_ = value;
    // Rebuilt from scratch, so dropping an option drops its flag: async plus loop gives SND_MEMORY
    // | SND_ASYNC | SND_LOOP, and wpoSync adds nothing.
    flags_ = SND_MEMORY;
    if (value & WaveOpt(wpoAsync)) flags_ |= SND_ASYNC;
    if (value & WaveOpt(wpoNoDefault)) flags_ |= SND_NODEFAULT;
    if (value & WaveOpt(wpoLoop)) flags_ |= SND_LOOP;
    if (value & WaveOpt(wpoNoStop)) flags_ |= SND_NOSTOP;
}

void TepWavePlayer::Play()
{
    // BeforePlay and AfterPlay fire even when Enabled is false.
    FireEvent(BeforePlay, this);
    // The sound service copies the bytes, so a wave changed or freed meanwhile is safe.
    if (Enabled) sndPlaySound(std::span<const uint8_t>(wave_.Data()), flags_);
    FireEvent(AfterPlay, this);
}

void TepWavePlayer::DefineProperties(TFiler& filer) { wave_.DefineProperties(filer); }

void PlaySoundOf(TepWavePlayer* player)
{
    // A null player or an empty wave plays nothing and fires no events.
    if (player && !player->Wave().IsEmpty()) player->Play();
}
