/*
 * Geometry, path and string helpers built from plain arithmetic and the platform's folder and trim
 * functions, with no state shared between calls. Rectangles are fitted, rotated or measured on
 * TRect values. Path prefixes take a folder from the platform and then pass through the slash
 * helpers below, which treat a blank string on its own terms.
 */
#include "controls/VfxUtils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Numeric.h"
#include "platform/core/StrUtils.h"
#include "platform/sys/Paths.h"

void VfxFitRect(const TRect& source, const TRect& target, TRect& result)
{
    const int w = source.Width(), h = source.Height();
    if (w <= 0 || h <= 0) {
        result = {target.Left, target.Top, target.Left, target.Top};
        return;
    }
    // Taking the smaller ratio keeps the aspect: a 200x100 source in a 100x100 target gives scale
    // min(0.5, 1.0) = 0.5 and a 100x50 result at the target's top-left.
    const double scale =
        std::min(static_cast<double>(target.Width()) / w, static_cast<double>(target.Height()) / h);
    result = Bounds(target.Left, target.Top, static_cast<int>(Round(w * scale)),
        static_cast<int>(Round(h * scale)));
}

void VfxRectSize(const TRect& rect, int& width, int& height)
{
    width = rect.Width();
    height = rect.Height();
}

void VfxRotateRect(TRect& rect, int angle)
{
    if (angle == 0) return;
    const double a = angle * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    // Half sizes are truncated, so for an odd width the centre lies half a pixel left of the true
    // one.
    const int hw = rect.Width() / 2, hh = rect.Height() / 2;
    const int cx = rect.Left + hw, cy = rect.Top + hh;
    const TPoint corners[4] = {{rect.Left, rect.Top}, {rect.Right, rect.Top},
        {rect.Right, rect.Bottom}, {rect.Left, rect.Bottom}};
    int minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (const TPoint& p : corners) {
        const int dx = p.X - cx, dy = p.Y - cy;
        // For a 100x50 rectangle at 90 degrees (c about 0, s 1), the top-left corner (dx -50, dy
        // -25) lands at (cx-25, cy+50); the four corners span a 50x100 box.
        const int x = cx + static_cast<int>(Round(dx * c + dy * s));
        const int y = cy + static_cast<int>(Round(-dx * s + dy * c));
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Only the size is kept: the result sits at the origin, not around the old centre.
    rect = {0, 0, maxX - minX, maxY - minY};
}

int VfxMaxValue(std::initializer_list<int> values) { return std::max(values); }
int VfxMinValue(std::initializer_list<int> values) { return std::min(values); }
long double VfxMinFloat(std::initializer_list<long double> values) { return std::min(values); }

std::string VfxGetPathPrefix(TVfxPathPrefix prefix, bool withSlash)
{
    std::string path;
    switch (prefix) {
    case ppWindows:
        path = XdgConfigHome();
        break;
    case ppSystem:
        path = XdgDataHome();
        break;
    case ppProgram: {
        const std::string exe = ExecutablePath();
        const size_t slash = exe.rfind('/');
        // An executable path with no '/' gives an empty folder, which becomes "/" when withSlash
        // is set.
        path = slash == std::string::npos ? std::string() : exe.substr(0, slash);
        break;
    }
    case ppFixed:
        // Returning here keeps the slash helpers from turning the empty string into "/".
        return {};
    }
    return withSlash ? VfxAppendSlash(path) : VfxRemoveSlash(path);
}

bool VfxIsBlank(const std::string& s)
{
    // Only spaces count: a tab or newline makes the string non-blank, and the empty string is
    // blank because all_of holds over no characters.
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

std::string VfxTrim(const std::string& s) { return Trim(s); }

std::string VfxAppendSlash(const std::string& s)
{
    // The blank test guards s.back(), which must not run on an empty string; a string of spaces
    // gets a slash after them, so "  " becomes "  /".
    if (!VfxIsBlank(s) && s.back() == '/') return s;
    return s + '/';
}

std::string VfxRemoveSlash(const std::string& s)
{
    // Only one slash goes, so "a//" becomes "a/" and a lone "/" becomes empty.
    if (!VfxIsBlank(s) && s.back() == '/') return s.substr(0, s.size() - 1);
    return s;
}
