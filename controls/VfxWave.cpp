/*
 * Holds one RIFF wave in an owned memory stream. Each load path (file, stream, form data,
 * compressed bytes) funnels into LoadSized, which copies the bytes into a fresh stream, checks its
 * header with VfxCheckWave and only then hands it to SetData. SetData takes ownership and signals
 * the change. Saving writes the raw bytes; the form property puts a 4-byte length before them.
 */
#include "controls/VfxWave.h"

#include "controls/VfxStreamUtils.h"
#include "platform/sys/Sound.h"
#include "platform/ui/Filer.h"

bool VfxCheckWave(TStream* stream, TVfxWaveHeader* header)
{
    // A null or empty stream is answered false without reading anything.
    if (!stream || stream->Size() == 0) return false;
    TVfxWaveHeader h;
    bool ok = false;
    try {
        stream->SetPosition(0);
        // Each tag compares four raw bytes, so the header must read "RIFF", the chunk size,
        // "WAVE", then "fmt " in that order.
        auto tag = [&](const char* expected) {
            char t[4];
            stream->ReadBuffer(t, 4);
            return std::string(t, 4) == expected;
        };
        auto u32 = [&] { return static_cast<uint32_t>(VfxReadInteger(*stream)); };
        // Little-endian: bytes 01 00 give 1, the format code that marks PCM.
        auto u16 = [&] {
            uint8_t b[2];
            stream->ReadBuffer(b, 2);
            return static_cast<uint16_t>(b[0] | (b[1] << 8));
        };
        // A missing tag just leaves ok false, so a non-wave answers false; only a read that runs
        // short raises, through EStreamError.
        if (tag("RIFF")) {
            h.ChunkSize = u32();
            if (tag("WAVE") && tag("fmt ")) {
                u32();  // the format chunk's size
                h.Pcm = u16() == 1;
                const uint16_t channels = u16();
                h.Channels = channels == 1 || channels == 2 ? static_cast<uint8_t>(channels) : 0;
                h.SampleRate = u32();
                u32();  // average bytes per second
                h.BlockAlign = u16();
                ok = true;
            }
        }
    } catch (const EStreamError& e) {
        // Rewinding before raising leaves the stream where a completed check would.
        stream->SetPosition(0);
        throw EErrorCheckingWave(std::string("GetWaveData: ") + e.Message);
    }
    stream->SetPosition(0);
    // The caller's header is filled only when every field was read.
    if (ok && header) *header = h;
    return ok;
}

TVfxWave::~TVfxWave()
{
    if (!IsEmpty()) StopPlayback();
}

std::unique_ptr<TVfxWave> TVfxWave::CreateFromFile(const std::string& fileName)
{
    auto wave = std::make_unique<TVfxWave>();
    wave->LoadFromFile(fileName);
    return wave;
}

void TVfxWave::StopPlayback() { sndPlaySound(nullptr, SND_MEMORY); }

void TVfxWave::SetData(std::unique_ptr<TMemoryStream> stream)
{
    if (data_) StopPlayback();
    data_ = std::move(stream);
    if (data_) data_->SetPosition(0);
    Change();
}

void TVfxWave::LoadSized(int64_t count, TStream& stream)
{
    // An empty source clears the sound even when count is not 0.
    if (count == 0 || stream.Size() == 0) {
        Clear();
        return;
    }
    auto fresh = std::make_unique<TMemoryStream>();
    // The bytes go into a new stream first, so a failed check leaves data_ untouched.
    fresh->CopyFrom(stream, count);
    if (!VfxCheckWave(fresh.get())) throw EInvalidWave("TVfxWave: the data is not a RIFF wave");
    SetData(std::move(fresh));
}

void TVfxWave::LoadFromFile(const std::string& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyRead);
    LoadSized(file.Size(), file);
}

void TVfxWave::LoadFromStream(TStream& stream)
{
    // Only the bytes after the position count; a position past the end gives 0 and clears the
    // sound.
    LoadSized(std::max<int64_t>(0, stream.Size() - stream.Position()), stream);
}

void TVfxWave::SaveToFile(const std::string& fileName)
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

void TVfxWave::SaveToStream(TStream& stream)
{
    // Without data nothing is written, so SaveToFile then leaves an empty file.
    if (data_ && data_->Size()) stream.WriteBuffer(data_->Memory(), data_->Size());
}

void TVfxWave::ReadData(TStream& stream) { LoadSized(VfxReadLength(stream), stream); }

void TVfxWave::WriteData(TStream& stream)
{
    // Without data an empty stream is created, so the size written is 0 and no bytes follow.
    if (!data_) data_ = std::make_unique<TMemoryStream>();
    VfxWriteInteger(stream, static_cast<int32_t>(data_->Size()));
    SaveToStream(stream);
}

void TVfxWave::LoadFromCompressedStream(TStream& stream)
{
    const auto bytes = VfxReadCompressed(stream);
    // The decompressed bytes are read from position 0, so the whole buffer is checked and loaded.
    TReadOnlyMemoryStream ms(bytes.data(), static_cast<int64_t>(bytes.size()));
    LoadFromStream(ms);
}

void TVfxWave::SaveToCompressedStream(TStream& stream)
{
    const uint8_t* p = data_ ? data_->Memory() : nullptr;
    // With no data the span is a null pointer with size 0.
    VfxWriteCompressed(stream, {p, static_cast<size_t>(Size())});
}

void TVfxWave::Assign(TPersistent* source)
{
    if (!source) {
        Clear();
        return;
    }
    if (auto* s = dynamic_cast<TVfxWave*>(source)) {
        auto copy = std::make_unique<TMemoryStream>();
        // The copy is a separate stream, so the two waves never share memory, and it is not
        // checked again; an empty source still gives an allocated, empty stream.
        if (s->data_ && s->data_->Size()) {
            copy->WriteBuffer(s->data_->Memory(), s->data_->Size());
            s->data_->SetPosition(0);
        }
        SetData(std::move(copy));
        return;
    }
    // Sources of other types go to the base class.
    TVfxObject::Assign(source);
}

void TVfxWave::DefineProperties(TFiler& filer)
{
    // The property counts as present whenever a stream exists, even an empty one.
    filer.DefineBinaryProperty(
        "Data", [this](TStream& s) { ReadData(s); }, [this](TStream& s) { WriteData(s); },
        data_ != nullptr);
}
