#pragma once
// Golden pictures for tests: a snapshot is compared pixel for pixel with a PNG kept in
// the tree. With KESTRUN_UPDATE_GOLDEN set, the golden file is (re)written instead.

#include <string>

#include "platform/graphics/Bitmap.h"

// Empty when the shot matches (or the golden file was rewritten); otherwise what
// differs, with the shot saved as actualPng for a look.
std::string CompareWithGolden(
    const TBitmap& shot, const std::string& goldenPng, const std::string& actualPng);
