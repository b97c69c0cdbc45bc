#pragma once
// The sounds the skinned buttons play, as complete WAV file images (16-bit mono PCM):
// "hover", a soft short tick, and "click", a firmer two-tone click. Synthesised by code
// on first use, so they are the same on every machine.

#include <cstdint>
#include <string_view>
#include <vector>

bool HasResourceSound(std::string_view name);
// The WAV bytes of the named sound; an empty vector for a name that is not ours.
const std::vector<uint8_t>& ResourceSound(std::string_view name);
