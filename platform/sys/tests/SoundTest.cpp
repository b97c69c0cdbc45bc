/*
 * Tests WAVE parsing and sound playing. MakeWave builds RIFF/WAVE bytes from a WaveSpec whose
 * fields can be set wrong on purpose, so ParseWave's header checks can be tried one at a time. The
 * SoundTest fixture installs a TRecordingSoundOutput through SetSoundOutput before each test and
 * removes it afterwards. sndPlaySound and MessageBeep then leave their play, stop and beep
 * requests in that output, and the tests read them back in order from Entries.
 */
#include "platform/sys/Sound.h"

#include "TempHome.h"
#include "platform/core/LittleEndian.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The defaults describe 8 kHz, 8-bit mono PCM with four frames. Each case below changes only one
// or two fields from this valid start.
struct WaveSpec {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 8;
    int blockAlign = -1;  // -1: the right one
    uint32_t frames = 4;
    int64_t dataSizeField = -1;  // -1: the real size
    int64_t riffSizeField = -1;
    bool withFormat = true;
    bool withData = true;
    bool oddChunkFirst = false;  // an odd-sized LIST chunk (with its pad byte) before fmt
};

// The body is built first so that its length can be written as the RIFF size. With the defaults
// the body is "WAVE" (4) + fmt chunk (8 + 16) + data chunk (8 + 4) = 40 bytes, and the whole wave
// is 48 bytes.
std::vector<uint8_t> MakeWave(const WaveSpec& s)
{
    std::vector<uint8_t> body;
    TLEWriter w(body);
    w.Bytes("WAVE", 4);
    // The chunk declares 3 bytes and is followed by a zero pad byte, so fmt starts on an even
    // offset; the parser has to skip that pad to find fmt.
    if (s.oddChunkFirst) {
        w.Bytes("LIST", 4);
        w.U32(3);
        w.Bytes("abc", 3);
        w.U8(0);
    }
    // With no override the alignment is channels * bits / 8. For example, 2 channels at 16 bits
    // give 4, so four frames make the 16 sample bytes expected in the stereo cases.
    const uint16_t align = s.blockAlign >= 0 ? static_cast<uint16_t>(s.blockAlign)
                                             : static_cast<uint16_t>(s.channels * s.bits / 8);
    if (s.withFormat) {
        w.Bytes("fmt ", 4);
        w.U32(16);
        w.U16(s.formatTag);
        w.U16(s.channels);
        w.U32(s.rate);
        // The byte rate is written as rate * align, so it always agrees with the alignment field.
        w.U32(s.rate * align);
        w.U16(align);
        w.U16(s.bits);
    }
    if (s.withData) {
        // Samples are the bytes 1, 2, 3, …, which is why a default wave's samples read back as {1,
        // 2, 3, 4}.
        const uint32_t size = s.frames * align;
        w.Bytes("data", 4);
        // An override can make the data header claim more bytes than follow. The "data longer than
        // present" case still parses, keeping only the 16 bytes actually there.
        w.U32(s.dataSizeField >= 0 ? static_cast<uint32_t>(s.dataSizeField) : size);
        for (uint32_t i = 0; i < size; ++i) w.U8(static_cast<uint8_t>(i + 1));
    }
    std::vector<uint8_t> out;
    TLEWriter o(out);
    o.Bytes("RIFF", 4);
    // A RIFF size of 4 covers only the "WAVE" tag, which hides every chunk. A size of 0xFFFFFFFF
    // claims more than exists and is still accepted.
    o.U32(s.riffSizeField >= 0 ? static_cast<uint32_t>(s.riffSizeField)
                               : static_cast<uint32_t>(body.size()));
    o.Bytes(body);
    return out;
}

TEST(Wave, HeadersAreCheckedAgainstTheData)
{
    struct Case {
        const char* name;
        std::function<void(WaveSpec&)> change;
        bool ok;
        // sampleBytes is the expected length of Samples, checked only when the parse succeeds;
        // failing cases must instead leave an error text.
        size_t sampleBytes;
    } cases[] = {
        {"8-bit mono", [](WaveSpec&) {}, true, 4},
        {"16-bit stereo",
            [](WaveSpec& s) {
                s.channels = 2;
                s.bits = 16;
            },
            true, 16},
        {"odd chunk before fmt", [](WaveSpec& s) { s.oddChunkFirst = true; }, true, 4},
        {"data longer than present",
            [](WaveSpec& s) {
                s.channels = 2;
                s.bits = 16;
                s.dataSizeField = 1000;
            },
            true, 16},
        {"RIFF size too large", [](WaveSpec& s) { s.riffSizeField = 0xFFFFFFFF; }, true, 4},
        {"empty data", [](WaveSpec& s) { s.frames = 0; }, true, 0},
        {"not PCM", [](WaveSpec& s) { s.formatTag = 3; }, false, 0},
        {"three channels", [](WaveSpec& s) { s.channels = 3; }, false, 0},
        {"no channels", [](WaveSpec& s) { s.channels = 0; }, false, 0},
        {"24 bits", [](WaveSpec& s) { s.bits = 24; }, false, 0},
        {"block alignment", [](WaveSpec& s) { s.blockAlign = 3; }, false, 0},
        {"zero rate", [](WaveSpec& s) { s.rate = 0; }, false, 0},
        {"no fmt", [](WaveSpec& s) { s.withFormat = false; }, false, 0},
        {"no data", [](WaveSpec& s) { s.withData = false; }, false, 0},
        {"RIFF size hides the chunks", [](WaveSpec& s) { s.riffSizeField = 4; }, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WaveSpec wave;
        c.change(wave);
        TWaveSound sound;
        std::string error;
        EXPECT_EQ(ParseWave(MakeWave(wave), sound, &error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(sound.Samples.size(), c.sampleBytes);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(Wave, TruncatedAndForeignBytesAreRejected)
{
    const std::vector<uint8_t> good = MakeWave({});
    TWaveSound sound;
    // The default headers take 44 bytes: 12 for RIFF, size and WAVE, 24 for fmt, and 8 for the
    // data header. Each cut from 0 to 43 bytes ends inside them.
    for (size_t n = 0; n < 44; ++n) {
        // Every cut inside the headers fails; none reads past the bytes given.
        const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(ParseWave(cut, sound)) << n;
    }
    std::vector<uint8_t> foreign = good;
    // Byte 0 is the first letter of the RIFF tag and byte 8 the first letter of the WAVE tag;
    // spoiling either must be refused.
    foreign[0] = 'X';
    EXPECT_FALSE(ParseWave(foreign, sound));
    foreign = good;
    foreign[8] = 'X';
    EXPECT_FALSE(ParseWave(foreign, sound));
    // A chunk size near 4 GiB must not wrap the position.
    std::vector<uint8_t> huge = good;
    // Offset 16 is the fmt chunk's size field (12 bytes of RIFF header plus the 4-byte tag).
    // Adding 0xFFFFFFF8 to a 32-bit position would wrap around.
    StoreLE32(huge.data() + 16, 0xFFFFFFF8);
    EXPECT_FALSE(ParseWave(huge, sound));
}

TEST(Wave, DurationFromFrames)
{
    // At 8-bit mono one frame is one byte, so 8000 frames at 8000 Hz last 1000 ms.
    WaveSpec wave;
    wave.rate = 8000;
    wave.frames = 8000;
    TWaveSound sound;
    ASSERT_TRUE(ParseWave(MakeWave(wave), sound));
    EXPECT_EQ(sound.FrameCount(), 8000u);
    EXPECT_EQ(sound.DurationMs(), 1000u);
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        output = std::make_shared<TRecordingSoundOutput>();
        SetSoundOutput(output);
    }
    void TearDown() override { SetSoundOutput(nullptr); }

    std::shared_ptr<TRecordingSoundOutput> output;
    // The default wave: 48 bytes holding four 8-bit mono frames.
    std::vector<uint8_t> wave = MakeWave({});
    using Kind = TRecordingSoundOutput::TKind;
};

TEST_F(SoundTest, PlayFlags)
{
    // waited means the call returned only after the sound was done; playingAfter is the output's
    // state right after the call.
    struct Case {
        uint32_t flags;
        bool loop;
        bool waited;
        bool playingAfter;
    } cases[] = {
        {SND_MEMORY, false, true, false},
        {SND_MEMORY | SND_ASYNC, false, false, true},
        {SND_MEMORY | SND_ASYNC | SND_LOOP, true, false, true},
        {SND_MEMORY | SND_LOOP, true, false, true},  // a loop never blocks the caller
        {SND_MEMORY | SND_ASYNC | SND_NODEFAULT, false, false, true},
        {SND_MEMORY | SND_ASYNC | SND_NOSTOP, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // Clearing the entries and ending the current sound first lets each case expect exactly
        // one entry and judge the playing state on its own.
        output->Clear();
        output->FinishPlaying();
        EXPECT_TRUE(sndPlaySound(wave, c.flags));
        const auto entries = output->Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].Kind, Kind::Play);
        EXPECT_EQ(entries[0].Loop, c.loop);
        EXPECT_EQ(entries[0].Waited, c.waited);
        EXPECT_EQ(output->IsPlaying(), c.playingAfter);
        ASSERT_TRUE(entries[0].Sound);
        EXPECT_EQ(entries[0].Sound->Format.SamplesPerSec, 8000u);
    }
}

TEST_F(SoundTest, NoStopRefusesWhileASoundPlays)
{
    // The looping sound is still playing, so the NOSTOP call is refused and adds no entry.
    EXPECT_TRUE(sndPlaySound(wave, SND_MEMORY | SND_ASYNC | SND_LOOP));
    EXPECT_FALSE(sndPlaySound(wave, SND_MEMORY | SND_ASYNC | SND_NOSTOP));
    EXPECT_EQ(output->Entries().size(), 1u);
    EXPECT_TRUE(sndPlaySound(wave, SND_MEMORY | SND_ASYNC));  // without NOSTOP it replaces
    EXPECT_EQ(output->Entries().size(), 2u);
}

TEST_F(SoundTest, CallsWithoutASoundStop)
{
    sndPlaySound(wave, SND_MEMORY | SND_ASYNC | SND_LOOP);
    // A null sound, an empty span and an empty name each record a Stop. Together with the first
    // play that makes 4 entries.
    EXPECT_TRUE(sndPlaySound(nullptr, SND_MEMORY));
    EXPECT_FALSE(output->IsPlaying());
    EXPECT_TRUE(sndPlaySound(std::span<const uint8_t>(), 0));
    EXPECT_TRUE(sndPlaySound(std::string(), SND_ASYNC));
    const auto entries = output->Entries();
    ASSERT_EQ(entries.size(), 4u);
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(entries[i].Kind, Kind::Stop);
}

TEST_F(SoundTest, BadDataPlaysTheDefaultSoundUnlessAskedNotTo)
{
    // The data says RIFF but has "JUNK" where WAVE belongs. Both calls fail, but only the one
    // without SND_NODEFAULT records the default beep.
    const std::vector<uint8_t> bad = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'J', 'U', 'N', 'K'};
    EXPECT_FALSE(sndPlaySound(bad, SND_MEMORY | SND_ASYNC));
    EXPECT_FALSE(sndPlaySound(bad, SND_MEMORY | SND_ASYNC | SND_NODEFAULT));
    const auto entries = output->Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Kind, Kind::Beep);
    EXPECT_EQ(entries[0].BeepType, kDefaultSoundBeep);
}

TEST_F(SoundTest, TheCallersMemoryMayChangeWhileItPlays)
{
    // The played buffer is zeroed and freed after the call. The recorded sound still holds 1, 2,
    // 3, 4, so the sound keeps samples of its own.
    std::vector<uint8_t> buffer = wave;
    sndPlaySound(buffer, SND_MEMORY | SND_ASYNC);
    std::fill(buffer.begin(), buffer.end(), 0);
    buffer.clear();
    buffer.shrink_to_fit();
    const auto entries = output->Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Sound->Samples, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(SoundTest, FilesPlayAndMissingFilesFallBack)
{
    TempHome home;
    const std::string path = home.Root() + "/baduk sound.wav";
    Spit(path, std::string(wave.begin(), wave.end()));
    EXPECT_TRUE(sndPlaySound(path, SND_ASYNC));
    // The missing file with NODEFAULT records nothing. The folder, without NODEFAULT, falls back
    // to a beep, giving 2 entries in all.
    EXPECT_FALSE(sndPlaySound(home.Root() + "/missing.wav", SND_ASYNC | SND_NODEFAULT));
    EXPECT_FALSE(sndPlaySound(home.Root(), SND_ASYNC));  // a folder is no sound
    const auto entries = output->Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Kind, Kind::Play);
    EXPECT_EQ(entries[1].Kind, Kind::Beep);
}

TEST(RecordingSoundOutput, KeepsOnlyTheLatestRequests)
{
    // With room for 3 entries, ten beeps 0..9 leave only 7, 8 and 9, oldest first.
    TRecordingSoundOutput out(3);
    for (uint32_t i = 0; i < 10; ++i) out.Beep(i);
    const auto entries = out.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].BeepType, 7u);
    EXPECT_EQ(entries[2].BeepType, 9u);
}

TEST_F(SoundTest, BeepsAndTheDefaultOutput)
{
    EXPECT_TRUE(MessageBeep(0x10));  // the hand icon's sound, as the explorer uses
    ASSERT_EQ(output->Entries().size(), 1u);
    EXPECT_EQ(output->Entries()[0].BeepType, 16u);
    // Once the fixture's output is removed, GetSoundOutput yields a separate recording output. The
    // play goes there, and the fixture's output keeps only its one beep.
    SetSoundOutput(nullptr);
    auto fallback = std::dynamic_pointer_cast<TRecordingSoundOutput>(GetSoundOutput());
    ASSERT_TRUE(fallback);
    EXPECT_TRUE(sndPlaySound(wave, SND_MEMORY | SND_ASYNC));
    EXPECT_EQ(fallback->Entries().size(), 1u);
    EXPECT_EQ(output->Entries().size(), 1u);
}

}  // namespace
