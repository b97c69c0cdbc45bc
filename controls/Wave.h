#pragma once
// A WAV sound kept in memory (TepWave, stored in a form definition as the binary
// property "Data") and the component that plays it (TepWavePlayer): the skinned buttons'
// hover and click sounds.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Streams.h"
#include "platform/ui/Component.h"

class TepWave : public TPersistent {
public:
    TepWave() = default;
    bool IsEmpty() const { return data_.empty(); }
    const std::vector<uint8_t>& Data() const { return data_; }
    bool Modified = false;
    TNotifyEvent OnChange;

    // Reads from the stream's position to its end. A failed read leaves the sound as it
    // was and raises EReadError.
    virtual void LoadFromStream(TStream& stream);
    virtual void SaveToStream(TStream& stream) const;
    virtual void LoadFromFile(const std::string& fileName);
    virtual void SaveToFile(const std::string& fileName) const;
    void Assign(TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;

private:
    void Changed();
    std::vector<uint8_t> data_;
};

enum TepWavePlayOpt { wpoSync, wpoAsync, wpoNoDefault, wpoLoop, wpoNoStop };
using TOptionsSet = uint8_t;  // bit (1 << TepWavePlayOpt)
constexpr TOptionsSet WaveOpt(TepWavePlayOpt o) { return TOptionsSet(1u << o); }

class TepWavePlayer : public TComponent {
public:
    explicit TepWavePlayer(TComponent* owner);
    ~TepWavePlayer() override;

    bool Enabled = true;
    TOptionsSet Options() const { return options_; }
    void SetOptions(TOptionsSet value);
    uint32_t PlayFlags() const { return flags_; }
    TepWave& Wave() { return wave_; }
    const TepWave& Wave() const { return wave_; }
    void SetWave(TepWave* value) { wave_.Assign(value); }
    TNotifyEvent BeforePlay;
    TNotifyEvent AfterPlay;

    void Play();
    void DefineProperties(TFiler& filer) override;

private:
    TOptionsSet options_ = WaveOpt(wpoSync);
    uint32_t flags_;
    TepWave wave_;
};

// Plays a hover or click sound when the player is set and holds a sound.
void PlaySoundOf(TepWavePlayer* player);
