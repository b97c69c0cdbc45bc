#pragma once
// One sound in RIFF WAVE form in memory, as a settings object that a component publishes
// and streams with its form ("Data": a 4-byte size, then the file bytes). Data is
// accepted only after its RIFF header checks out; replacing or freeing it first stops
// a sound playing from memory.

#include <cstdint>
#include <memory>
#include <string>

#include "controls/VfxObject.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

KESTRUN_DECLARE_EXCEPTION(EInvalidWave, Exception);
KESTRUN_DECLARE_EXCEPTION(EErrorCheckingWave, Exception);

struct TVfxWaveHeader {
    uint32_t ChunkSize = 0;
    uint32_t SampleRate = 0;
    uint8_t Channels = 0;  // 1 mono, 2 stereo, 0 other
    bool Pcm = false;
    uint16_t BlockAlign = 0;
};

// Checks the RIFF header at the start of the stream and leaves it at position 0. False
// for anything but a wave; a stream that fails to read raises EErrorCheckingWave.
bool VfxCheckWave(TStream* stream, TVfxWaveHeader* header = nullptr);

class TVfxWave : public TVfxObject {
public:
    TVfxWave() = default;
    ~TVfxWave() override;
    static std::unique_ptr<TVfxWave> CreateFromFile(const std::string& fileName);

    bool IsEmpty() const { return !data_ || data_->Size() == 0; }
    int64_t Size() const { return data_ ? data_->Size() : 0; }
    const TMemoryStream* Data() const { return data_.get(); }
    // Takes the stream (nullptr clears), positioned at 0; Change.
    void SetData(std::unique_ptr<TMemoryStream> stream);
    void Clear() { SetData(nullptr); }

    // Count bytes of stream become the sound once they check out as a wave (else
    // EInvalidWave and the old sound stays); count 0 clears.
    virtual void LoadSized(int64_t count, TStream& stream);
    virtual void LoadFromFile(const std::string& fileName);
    virtual void LoadFromStream(TStream& stream);  // from the position to the end
    virtual void SaveToFile(const std::string& fileName);
    virtual void SaveToStream(TStream& stream);  // the file bytes only
    virtual void ReadData(TStream& stream);      // 4-byte size, then the bytes
    virtual void WriteData(TStream& stream);
    void LoadFromCompressedStream(TStream& stream);
    void SaveToCompressedStream(TStream& stream);

    void Assign(TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;

private:
    void StopPlayback();

    std::unique_ptr<TMemoryStream> data_;
};
