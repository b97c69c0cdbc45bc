// The board as a picture: a 19-line board at 25, 40 and 50 pixels a cell with stones,
// numbers, the last-move triangle, letters, text marks and evaluation squares; small
// boards of 9 and 13 lines; the review look.
#include "client/tests/PainterTestSupport.h"

using namespace painter_test;

namespace {

// Text and antialiased sprites may move a little between font builds.
constexpr int kTolerance = 24;

void ExpectBoardGolden(int lines, int cell, const std::string& name, bool review = false)
{
    Board b(lines, cell, review ? kReviewSurround : kNormalSurround);
    if (review) b.painter.SetEdgeBitmap(&b.review, TVeskGoPB::ReviewCoordColour, false);
    if (lines == 19) {
        DrawScene(b.painter);
    } else {
        b.painter.SetPoint(GoBlack, 3, 3, 1);
        b.painter.SetPoint(GoWhite, lines - 2, 3, 2);
        b.painter.SetPoint(GoBlack, lines - 2, lines - 2, MarkLastMove);
        b.painter.ToggleMark(3, lines - 2, MarkLetterFirst);
    }
    ExpectGolden(b.Bitmap(), name, kTolerance, b.Bitmap().Width() * b.Bitmap().Height() / 200);
}

}  // namespace

TEST(PainterGolden, Board19At14) { ExpectBoardGolden(19, 14, "board19_14"); }
TEST(PainterGolden, Board19At25) { ExpectBoardGolden(19, 25, "board19_25"); }
TEST(PainterGolden, Board19At40) { ExpectBoardGolden(19, 40, "board19_40"); }
TEST(PainterGolden, Board19At50) { ExpectBoardGolden(19, 50, "board19_50"); }
TEST(PainterGolden, Board19At40Review) { ExpectBoardGolden(19, 40, "board19_40_review", true); }
TEST(PainterGolden, Board13At40) { ExpectBoardGolden(13, 40, "board13_40"); }
TEST(PainterGolden, Board9At50) { ExpectBoardGolden(9, 50, "board9_50"); }
TEST(PainterGolden, Board9At8Ellipses) { ExpectBoardGolden(9, 8, "board9_8"); }
