#pragma once
// A keyed byte scrambler (not encryption: it only keeps settings from plain sight) and a
// printable text form of any bytes: "<length>:" and 4 characters '0'..'o' per 3 bytes.

#include <cstdint>
#include <string>

std::string VfxEncryptString(const std::string& text, uint16_t key);
std::string VfxDecryptString(const std::string& text, uint16_t key);
std::string VfxEncodeToText(const std::string& data);
// Raises EConvertError for a text that VfxEncodeToText cannot have made: no decimal
// length and ':', groups not of 4 characters, characters outside '0'..'o', or a length
// beyond 3 bytes per group.
std::string VfxDecodeFromText(const std::string& text);
