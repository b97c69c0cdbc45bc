/*
 * Draws a form holding nested windowed panels and graphic boxes, then checks what the picture
 * means and compares all of it with a stored PNG. ExpectMatchesGolden works in one of two modes.
 * When the update variable is set, it writes the golden file and marks the test skipped. Otherwise
 * it loads the golden file, requires the same size, counts the differing pixels, and on any
 * difference saves the actual picture to the build directory. Spot checks turn Inner's client
 * coordinates into picture coordinates through the screen origins of Inner and the form.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "UiTestSupport.h"
#include "platform/graphics/ImageCodecs.h"

namespace {

using Snapshot = UiTest;

// Compares with the golden picture; KESTRUN_UPDATE_GOLDEN=1 rewrites it instead.
void ExpectMatchesGolden(const TBitmap& shot, const std::string& name)
{
    std::string golden = std::string(KESTRUN_SOURCE_DIR) + "/platform/ui/tests/golden/" + name;
    // Only the variable's presence is tested, so any value, even "0", switches to rewriting.
    if (std::getenv("KESTRUN_UPDATE_GOLDEN")) {
        SavePngFile(shot, golden);
        // This returns from the helper with the test marked skipped, so no comparison runs against
        // the file just written.
        GTEST_SKIP() << "golden rewritten: " << golden;
    }
    ASSERT_TRUE(std::filesystem::exists(golden)) << golden;
    TBitmap want = LoadPngFile(golden);
    // Both sizes must match before the loop, which reads `want` with the shot's coordinates.
    ASSERT_EQ(want.Width(), shot.Width());
    ASSERT_EQ(want.Height(), shot.Height());
    int differing = 0;
    TPoint first{-1, -1};
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x)
            if (want.GetPixel(x, y) != shot.GetPixel(x, y)) {
                // Only the first mismatch is kept for the message, while every mismatch is
                // counted.
                if (!differing) first = TPoint{x, y};
                ++differing;
            }
    if (differing) {
        // The actual picture goes to the build directory under the golden's file name, so the two
        // files can be compared side by side.
        std::string actual = std::string(KESTRUN_BINARY_DIR) + "/" + name;
        SavePngFile(shot, actual);
        ADD_FAILURE() << differing << " pixels differ, first at " << first.X << "," << first.Y
                      << "; actual in " << actual;
    }
}

TEST_F(Snapshot, NestedPanelsAndGraphicControls)
{
    TForm* f = MakeForm("Snap", 160, 120);
    auto* outer = Make<TProbePanel>(f, "Outer", Bounds(8, 8, 144, 104));
    outer->SetWindowExStyle(outer->WindowExStyle() | WS_EX_CLIENTEDGE);
    outer->SetColor(clWhite);
    auto* left = Make<TProbePanel>(outer, "Left", Bounds(0, 0, 40, 10));
    left->SetWindowStyle(left->WindowStyle() | WS_BORDER);
    left->SetColor(clSilver);
    left->SetAlign(alLeft);
    auto* dot = Make<TProbeBox>(left, "Dot", Bounds(5, 5, 20, 20));
    dot->SetColor(clRed);
    auto* inner = Make<TProbePanel>(outer, "Inner", Bounds(0, 0, 10, 10));
    inner->SetColor(static_cast<TColor>(0xFFE0E0));
    inner->SetAlign(alClient);
    auto* a = Make<TProbeBox>(inner, "A", Bounds(10, 10, 50, 30));
    a->SetColor(clBlue);
    auto* b = Make<TProbeBox>(inner, "B", Bounds(40, 25, 30, 30));
    b->SetColor(clLime);
    auto* child = Make<TProbePanel>(inner, "Child", Bounds(60, 50, 30, 20));
    child->SetWindowStyle(child->WindowStyle() | WS_BORDER);
    child->SetColor(clYellow);
    // C starts at (-5, -5) inside Child, so part of it lies outside Child's client area; the check
    // at (62, 52) depends on that part being clipped.
    auto* c = Make<TProbeBox>(child, "C", Bounds(-5, -5, 15, 15));
    c->SetColor(clFuchsia);
    // The hidden box would cover all of Inner in black, so every spot check below also shows that
    // hidden controls are not painted.
    auto* hidden = Make<TProbeBox>(inner, "Hidden", Bounds(0, 0, 100, 100));
    hidden->SetColor(clBlack);
    hidden->Hide();
    f->Show();
    TAutomation ui;
    TBitmap shot = ui.Snapshot(f);
    ASSERT_EQ(shot.Width(), 160);
    // Spot checks that say what the picture means, then the whole picture.
    TPoint innerOrg = inner->ClientToScreen(TPoint{0, 0});
    TPoint formOrg = f->ClientToScreen(TPoint{0, 0});
    // This maps Inner's client coordinates into the shot. The shot's origin is the form's client
    // origin, so the offset is the difference of the two screen origins.
    auto at = [&](int x, int y) {
        return shot.GetPixel(innerOrg.X - formOrg.X + x, innerOrg.Y - formOrg.Y + y);
    };
    // A spans x 10 to 59 and B spans x 40 to 69, so both cover (45, 30); B was added later and is
    // drawn on top.
    EXPECT_EQ(at(45, 30), ColorToRgbValue(clLime));  // B over A
    EXPECT_EQ(at(15, 15), ColorToRgbValue(clBlue));
    EXPECT_EQ(at(62, 52), ColorToRgbValue(clFuchsia));  // C clipped to Child's client area
    EXPECT_EQ(at(60, 50), RGB(0, 0, 0));                // Child's border
    // (1, 1) lies outside every child of Inner, so this pixel shows Inner's own fill.
    EXPECT_EQ(at(1, 1), RGB(0xE0, 0xE0, 0xFF));
    ExpectMatchesGolden(shot, "nested_panels.png");
}

}  // namespace
