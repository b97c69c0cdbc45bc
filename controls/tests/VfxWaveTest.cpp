/*
 * Covers wave loading and the stored Data property: the header check, failed loads that keep the
 * old sound, length-prefixed data streams, the compressed stream round trip and Assign. The Put
 * helper feeds raw bytes through a string stream, and most cases use the fixture's small PCM wave.
 */
#include "controls/VfxWave.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "controls/VfxStreamUtils.h"
#include "controls/tests/WaveFixture.h"
#include "platform/core/LittleEndian.h"
#include "platform/ui/Filer.h"
#include "platform/sys/tests/ScratchFolder.h"

namespace {

void Put(TVfxWave& wave, const std::string& bytes)
{
    TStringStream s(bytes);
    wave.LoadFromStream(s);
}

TEST(VfxWave, HeaderCheck)
{
    TStringStream s(Wav(2, 22050));
    TVfxWaveHeader h;
    ASSERT_TRUE(VfxCheckWave(&s, &h));
    // The check leaves the stream back at position 0, ready for the load that follows.
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(h.Channels, 2);
    EXPECT_EQ(h.SampleRate, 22050u);
    EXPECT_TRUE(h.Pcm);
    EXPECT_EQ(h.BlockAlign, 2);
    TStringStream other(Wav(5));
    ASSERT_TRUE(VfxCheckWave(&other, &h));
    EXPECT_EQ(h.Channels, 0);
    TStringStream notWave("RIFX" + Wav().substr(4));
    EXPECT_FALSE(VfxCheckWave(&notWave));
    EXPECT_FALSE(VfxCheckWave(nullptr));
    TStringStream truncated(Wav().substr(0, 30));
    try {
        VfxCheckWave(&truncated);
        FAIL();
    } catch (const EErrorCheckingWave& e) {
        EXPECT_EQ(e.Message.rfind("GetWaveData: ", 0), 0u);
    }
}

TEST(VfxWave, LoadingKeepsTheOldSoundOnBadData)
{
    TVfxWave wave;
    int changes = 0;
    wave.OnChange = [&](TObject*) { ++changes; };
    Put(wave, Wav());
    EXPECT_EQ(wave.Size(), static_cast<int64_t>(Wav().size()));
    EXPECT_EQ(changes, 1);
    try {
        // A rejected load throws and keeps the bytes that were loaded before.
        Put(wave, "NOTAWAVEFILE....");
        FAIL();
    } catch (const EInvalidWave& e) {
        EXPECT_EQ(e.Message.rfind("TVfxWave: ", 0), 0u);
    }
    EXPECT_EQ(wave.Size(), static_cast<int64_t>(Wav().size()));
    EXPECT_THROW(Put(wave, Wav().substr(0, 20)), EErrorCheckingWave);
    EXPECT_FALSE(wave.IsEmpty());

    const TScratchFolder folder("kestrun-vfx-wave");
    const std::string path = folder.Path() + "/vfxwave_empty.wav";
    // An empty file loads as an empty wave instead of failing, while a missing file fails to open.
    std::ofstream(path).close();
    wave.LoadFromFile(path);
    EXPECT_TRUE(wave.IsEmpty());
    std::remove(path.c_str());
    EXPECT_THROW(wave.LoadFromFile(path), EFOpenError);
}

TEST(VfxWave, DataPropertyAndSizedStreams)
{
    TVfxWave empty;
    TMemoryStream ms;
    empty.WriteData(ms);
    // An empty wave is stored as a 4-byte zero length and nothing else.
    EXPECT_EQ(ms.DataString(), std::string(4, '\0'));
    TVfxWave wave;
    Put(wave, Wav());
    ms.SetPosition(0);
    // Reading that zero length back empties a wave that was loaded.
    wave.ReadData(ms);
    EXPECT_TRUE(wave.IsEmpty());

    Put(wave, Wav());
    TVfxWave back;
    ReadPropertiesFromBytes(back, WritePropertiesToBytes(wave));
    EXPECT_EQ(back.Data()->DataString(), Wav());

    // A stated size beyond the bytes present is refused before anything is read.
    TMemoryStream lying;
    // The claimed length of 2^30 bytes is far beyond the fixture bytes that follow it.
    VfxWriteInteger(lying, 1 << 30);
    lying.WriteString(Wav());
    lying.SetPosition(0);
    EXPECT_THROW(back.ReadData(lying), EReadError);
    EXPECT_EQ(back.Data()->DataString(), Wav());

    TMemoryStream packed;
    wave.SaveToCompressedStream(packed);
    packed.SetPosition(0);
    TVfxWave unpacked;
    unpacked.LoadFromCompressedStream(packed);
    EXPECT_EQ(unpacked.Data()->DataString(), Wav());
}

TEST(VfxWave, AssignCopiesOrEmpties)
{
    TVfxWave a, b;
    Put(a, Wav());
    b.Assign(&a);
    EXPECT_EQ(b.Data()->DataString(), Wav());
    // Copying leaves the source stream's position at 0.
    EXPECT_EQ(const_cast<TMemoryStream*>(a.Data())->Position(), 0);
    TVfxWave empty;
    int changes = 0;
    b.OnChange = [&](TObject*) { ++changes; };
    // Assigning an empty wave clears the bytes but keeps a stream and fires one change event;
    // assigning nullptr removes the stream.
    b.Assign(&empty);
    EXPECT_TRUE(b.IsEmpty());
    ASSERT_NE(b.Data(), nullptr);
    EXPECT_EQ(changes, 1);
    b.Assign(nullptr);
    EXPECT_EQ(b.Data(), nullptr);
}

}  // namespace
