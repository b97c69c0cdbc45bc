#pragma once
// The GIF pictures of the main window's title bar, drawn by code: TitleImg, the bar's
// left end, and RTitleImg, a strip with a black and a white stone on the bar's blue.

#include <cstdint>
#include <vector>

std::vector<uint8_t> TitleImageGif();       // 8 x 22, GIF89a
std::vector<uint8_t> RightTitleImageGif();  // 100 x 22, GIF89a
