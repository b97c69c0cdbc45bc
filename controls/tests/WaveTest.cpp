/*
 * Tests the raw wave holder and its player: loading from a stream position, keeping old data when
 * a read fails, deep copies, the stored Data property, how options map to play flags, and
 * playback. The fixture routes playback to a recording output, so each test can count Play and
 * Stop entries without making any sound.
 */
#include <gtest/gtest.h>

#include "controls/Wave.h"
#include "platform/sys/Sound.h"
#include "platform/ui/Filer.h"

namespace {

struct WaveTest : ::testing::Test {
    std::shared_ptr<TRecordingSoundOutput> out = std::make_shared<TRecordingSoundOutput>();
    void SetUp() override { SetSoundOutput(out); }
    void TearDown() override { SetSoundOutput(nullptr); }
};

// A short valid PCM sound: 8-bit mono, 4 samples.
std::vector<uint8_t> TinyWav()
{
    std::vector<uint8_t> w = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't',
        ' ', 16, 0, 0, 0, 1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0, 'd', 'a', 't',
        'a', 4, 0, 0, 0, 128, 200, 128, 60};
    return w;
}

// The load reads from the given position to the end of the stream.
void Load(TepWave& wave, const std::vector<uint8_t>& bytes, int64_t from = 0)
{
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), int64_t(bytes.size()));
    s.SetPosition(from);
    wave.LoadFromStream(s);
}

TEST_F(WaveTest, LoadFromPositionToEndAndChange)
{
    TepWave wave;
    int changes = 0;
    wave.OnChange = [&](TObject*) { ++changes; };
    EXPECT_TRUE(wave.IsEmpty());
    // Bytes that are not a wave file still load; each load marks the wave modified and fires
    // OnChange once.
    Load(wave, std::vector<uint8_t>(10, 7));
    EXPECT_FALSE(wave.IsEmpty());
    EXPECT_TRUE(wave.Modified);
    EXPECT_EQ(changes, 1);
    Load(wave, {1, 2, 3, 4, 5}, 2);
    EXPECT_EQ(wave.Data(), (std::vector<uint8_t>{3, 4, 5}));
}

// A stream that reports more bytes than it gives.
class TShortStream : public TMemoryStream {
public:
    // Reporting 100 bytes more than it holds makes a read of the whole stream come up short.
    int64_t Size() override { return TMemoryStream::Size() + 100; }
};

TEST_F(WaveTest, FailedReadKeepsTheOldSound)
{
    TepWave wave;
    Load(wave, {1, 2, 3});
    TShortStream bad;
    bad.WriteBuffer("xy", 2);
    bad.SetPosition(0);
    EXPECT_THROW(wave.LoadFromStream(bad), EReadError);
    EXPECT_EQ(wave.Data(), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(WaveTest, AssignCopiesIntoSeparateMemory)
{
    TepWave a, b;
    Load(a, {9, 8, 7});
    b.Assign(&a);
    EXPECT_EQ(a.Data(), b.Data());
    // The two hold equal contents in separate buffers, so reloading one leaves the other as it
    // was.
    EXPECT_NE(a.Data().data(), b.Data().data());
    Load(a, {1});
    EXPECT_EQ(b.Data(), (std::vector<uint8_t>{9, 8, 7}));
}

TEST_F(WaveTest, DataPropertyRoundTripAndBadLengths)
{
    TepWavePlayer empty(nullptr);
    // An empty wave stores no Data property at all.
    EXPECT_EQ(WritePropertiesToBytes(empty).find("Data"), std::string::npos);

    TepWavePlayer player(nullptr);
    Load(player.Wave(), TinyWav());
    const std::string stored = WritePropertiesToBytes(player);
    TepWavePlayer copy(nullptr);
    ReadPropertiesFromBytes(copy, stored);
    EXPECT_EQ(copy.Wave().Data(), TinyWav());

    // A length beyond the bytes present, and a negative one, are read errors.
    std::string cut = stored;
    const size_t at = cut.find("Data") + 5;  // after the name and the binary value type
    for (uint32_t len : {0x7FFFFFF0u, 0xFFFFFFF0u}) {
        std::string bad = cut;
        // Overwrites the stored length in little-endian order; read as a signed 32-bit value,
        // 0xFFFFFFF0 is negative.
        for (int i = 0; i < 4; ++i) bad[at + i] = char((len >> (8 * i)) & 0xFF);
        TepWavePlayer target(nullptr);
        Load(target.Wave(), {5});
        EXPECT_THROW(ReadPropertiesFromBytes(target, bad), EReadError);
        // Each failed read leaves the byte that was loaded before in place.
        EXPECT_EQ(target.Wave().Data(), (std::vector<uint8_t>{5}));
    }
}

TEST_F(WaveTest, OptionsGivePlayFlags)
{
    TepWavePlayer p(nullptr);
    EXPECT_EQ(p.PlayFlags(), SND_MEMORY);
    p.SetOptions(WaveOpt(wpoAsync) | WaveOpt(wpoLoop));
    // 13 is SND_MEMORY (4) + SND_ASYNC (1) + SND_LOOP (8); the synchronous option adds nothing.
    EXPECT_EQ(p.PlayFlags(), 13u);
    p.SetOptions(WaveOpt(wpoSync));
    EXPECT_EQ(p.PlayFlags(), 4u);
    p.SetOptions(WaveOpt(wpoNoDefault) | WaveOpt(wpoNoStop));
    // The no-default option adds SND_NODEFAULT (2) and the no-stop option adds SND_NOSTOP (16).
    EXPECT_EQ(p.PlayFlags(), 4u + 2u + 16u);
}

TEST_F(WaveTest, PlayFiresEventsAndDisabledPlaysNothing)
{
    TepWavePlayer p(nullptr);
    Load(p.Wave(), TinyWav());
    std::vector<std::string> log;
    p.BeforePlay = [&](TObject*) { log.push_back("before"); };
    p.AfterPlay = [&](TObject*) { log.push_back("after"); };
    p.SetOptions(WaveOpt(wpoAsync));
    p.Play();
    ASSERT_EQ(out->Entries().size(), 1u);
    EXPECT_EQ(out->Entries()[0].Kind, TRecordingSoundOutput::TKind::Play);
    p.Enabled = false;
    // When disabled, the player still fires both events but sends nothing to the output.
    p.Play();
    EXPECT_EQ(out->Entries().size(), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"before", "after", "before", "after"}));
    // An empty wave played directly stops what plays; the buttons skip it.
    TepWavePlayer silent(nullptr);
    // PlaySoundOf skips an empty wave, while calling Play on the same wave records a Stop.
    PlaySoundOf(&silent);
    EXPECT_EQ(out->Entries().size(), 1u);
    silent.Play();
    EXPECT_EQ(out->Entries().back().Kind, TRecordingSoundOutput::TKind::Stop);
}

}  // namespace
