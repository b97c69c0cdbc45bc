/*
 * Gives the wave tests byte-exact PCM files, built field by field.
 */
#pragma once
// A small 8-bit PCM RIFF wave in memory.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/LittleEndian.h"

// The RIFF size is 36 + samples; with one byte per sample, the byte rate is rate * channels and
// the block align is channels.
inline std::string Wav(uint16_t channels = 1, uint32_t rate = 8000, size_t samples = 40)
{
    std::vector<uint8_t> b;
    TLEWriter w(b);
    w.Bytes("RIFF", 4);
    w.U32(static_cast<uint32_t>(36 + samples));
    w.Bytes("WAVEfmt ", 8);
    w.U32(16);
    w.U16(1);
    w.U16(channels);
    w.U32(rate);
    w.U32(rate * channels);
    w.U16(channels);
    w.U16(8);
    w.Bytes("data", 4);
    w.U32(static_cast<uint32_t>(samples));
    for (size_t i = 0; i < samples; ++i) w.U8(static_cast<uint8_t>(128 + (i % 16) * 4));
    return std::string(b.begin(), b.end());
}
