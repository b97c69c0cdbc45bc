#pragma once
// The GIF pictures of the main window's title bar, drawn by code in the bar's light
// tones: TitleImg, the bar's left end, and RTitleImg, a black and a white stone.

#include <cstdint>
#include <vector>

std::vector<uint8_t> TitleImageGif();       // 8 x 22, GIF89a
std::vector<uint8_t> RightTitleImageGif();  // 100 x 22, GIF89a
