/*
 * Synthesises the two button sounds as 16-bit mono PCM at 22050 Hz. Hover and Click add decaying
 * sine tones into a sample buffer with AddTone, and WavImage wraps the samples in a 44-byte
 * RIFF/WAVE header. ResourceSound builds each image once and returns references, with a shared
 * empty vector for unknown names.
 */
#include "resources/sounds/Sounds.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int kRate = 22050;
constexpr double kTau = 6.283185307179586;

// The value is written little-endian, low byte first, as WAV requires.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::vector<uint8_t> WavImage(const std::vector<int16_t>& samples)
{
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    for (char c : std::string("RIFF")) out.push_back(uint8_t(c));
    // The RIFF size counts everything after its first 8 bytes: 36 more header bytes plus the data.
    Put32(out, 36 + dataBytes);
    for (char c : std::string("WAVEfmt ")) out.push_back(uint8_t(c));
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, kRate);
    // The byte rate is 22050 frames × 2 bytes = 44100; the block align is 2 and the sample width
    // 16 bits.
    Put32(out, kRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    for (char c : std::string("data")) out.push_back(uint8_t(c));
    Put32(out, dataBytes);
    // Casting a negative sample to uint16_t keeps its two's-complement bits.
    for (int16_t s : samples) Put16(out, uint16_t(s));
    return out;
}

// A decaying sine (frequency in Hz, length and decay in milliseconds).
void AddTone(std::vector<int16_t>& out, double freq, int startMs, int lengthMs, double decayMs,
    double amplitude)
{
    // Milliseconds are truncated to samples: Click's second tone starts at 12 × 22050 / 1000 =
    // 264.
    const size_t start = size_t(startMs) * kRate / 1000;
    const size_t n = size_t(lengthMs) * kRate / 1000;
    // The buffer only grows and tones add into it, so Click's tones overlap from sample 264 to
    // 1102.
    if (out.size() < start + n) out.resize(start + n, 0);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        // A 2 ms (about 44-sample) linear fade-in avoids a step at the onset.
        const double attack = std::min(1.0, double(i) / (kRate * 0.002));
        const double v =
            amplitude * attack * std::exp(-t * 1000.0 / decayMs) * std::sin(kTau * freq * t);
        const double mixed = out[start + i] + v * 32767.0;
        // Clamping stops overlapping tones from wrapping past the 16-bit range.
        out[start + i] = int16_t(std::clamp(mixed, -32767.0, 32767.0));
    }
}

std::vector<uint8_t> Hover()
{
    std::vector<int16_t> s;
    AddTone(s, 1760.0, 0, 40, 9.0, 0.18);
    return WavImage(s);
}

std::vector<uint8_t> Click()
{
    std::vector<int16_t> s;
    AddTone(s, 1200.0, 0, 50, 8.0, 0.35);
    AddTone(s, 800.0, 12, 60, 12.0, 0.25);
    return WavImage(s);
}

}  // namespace

bool HasResourceSound(std::string_view name) { return name == "hover" || name == "click"; }

const std::vector<uint8_t>& ResourceSound(std::string_view name)
{
    // These statics are built on the first call whatever the name asked for.
    static const std::vector<uint8_t> hover = Hover();
    static const std::vector<uint8_t> click = Click();
    static const std::vector<uint8_t> none;
    if (name == "hover") return hover;
    if (name == "click") return click;
    return none;
}
