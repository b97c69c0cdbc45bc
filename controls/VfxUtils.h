#pragma once
// Rectangle geometry, path prefixes and string helpers shared by the library.
// Paths use '/' as their separator here (the slash helpers work on it).

#include <initializer_list>
#include <string>

#include "platform/graphics/Types.h"

enum TVfxPathPrefix { ppWindows, ppSystem, ppProgram, ppFixed };

// The source scaled by min(W/w, H/h), rounded, at the target's top-left; an empty source
// gives an empty rectangle there (nothing to scale).
void VfxFitRect(const TRect& source, const TRect& target, TRect& result);
void VfxRectSize(const TRect& rect, int& width, int& height);
// The size of the bounding box of the rectangle rotated by angle degrees about its
// centre, at the origin; angle 0 leaves the rectangle as it is.
void VfxRotateRect(TRect& rect, int angle);
int VfxMaxValue(std::initializer_list<int> values);
int VfxMinValue(std::initializer_list<int> values);
long double VfxMinFloat(std::initializer_list<long double> values);

// ppWindows: the user's configuration folder; ppSystem: the user's data folder;
// ppProgram: the executable's folder; ppFixed: "" (returned as is).
std::string VfxGetPathPrefix(TVfxPathPrefix prefix, bool withSlash);

bool VfxIsBlank(const std::string& s);  // empty or spaces only
std::string VfxTrim(const std::string& s);
std::string VfxAppendSlash(const std::string& s);  // a blank string becomes "/"
std::string VfxRemoveSlash(const std::string& s);  // one trailing '/' of a non-blank string
// The characters of a string, nullptr for an empty one.
inline const char* VfxPChar(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }
