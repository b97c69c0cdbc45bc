/*
 * Compares a bitmap pixel for pixel with a golden PNG on disk. When KESTRUN_UPDATE_GOLDEN is
 * present in the environment with any value, the shot is written as the new golden instead, and
 * its directory is created.
 */
#include "platform/backend/GoldenImage.h"

#include <cstdlib>
#include <filesystem>

#include "platform/graphics/ImageCodecs.h"

std::string CompareWithGolden(
    const TBitmap& shot, const std::string& goldenPng, const std::string& actualPng)
{
    if (std::getenv("KESTRUN_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(std::filesystem::path(goldenPng).parent_path());
        SavePngFile(shot, goldenPng);
        return {};
    }
    // A missing golden file is reported without saving the actual shot.
    if (!std::filesystem::exists(goldenPng)) return "no golden picture " + goldenPng;
    const TBitmap want = LoadPngFile(goldenPng);
    std::string problem;
    if (want.Width() != shot.Width() || want.Height() != shot.Height()) {
        problem = "size " + std::to_string(shot.Width()) + "x" + std::to_string(shot.Height()) +
            ", golden " + std::to_string(want.Width()) + "x" + std::to_string(want.Height());
    } else {
        // Only the number of differing pixels and the first one in row order are kept.
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < shot.Height(); ++y)
            for (int x = 0; x < shot.Width(); ++x)
                if (want.GetPixel(x, y) != shot.GetPixel(x, y)) {
                    if (!differing) firstX = x, firstY = y;
                    ++differing;
                }
        if (differing)
            problem = std::to_string(differing) + " pixels differ, first at " +
                std::to_string(firstX) + "," + std::to_string(firstY);
    }
    // The shot is saved only when something differs, so a passing comparison leaves no file.
    if (!problem.empty()) {
        SavePngFile(shot, actualPng);
        problem += "; actual in " + actualPng;
    }
    return problem;
}
