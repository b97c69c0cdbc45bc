// Drives a board with an arbitrary sequence of operations and checks after each one that
// the invariants hold and that taking a move back gives exactly the position before it.
// Also feeds the raw bytes to the text decoders.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "board/GoBoard.h"
#include "board/MoveCodes.h"

namespace {

// Prints what failed on stderr and aborts, so the fuzzer keeps the input as a crash and the
// message names the broken rule.
void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "board fuzz: %s\n", what);
        std::abort();
    }
}

// History[k] is the stone grid expected after k moves; after an undo the board is compared with
// the entry for its new move count.
struct TFuzzBoard {
    std::unique_ptr<TGoBoard> Board;
    std::vector<TStoneGrid> History;  // position after each move count, [0] the start

    // Builds a new board of the given size and mode and installs callbacks that abort on any
    // unexpected output, then records the start position as History[0].
    void Start(int32_t size, uint8_t mode)
    {
        auto state = std::make_unique<TGoBoardState>();
        InitBoardState(size, *state);
        Board = std::make_unique<TGoBoard>(mode, *state, TBoardNumbering{});
        // Messages must be exactly one space; numbered points must lie on the board and carry a
        // number, and plain points must carry none.
        Board->OnMessage = [](TGoBoard*, const std::string& t) { Check(t == " ", "message text"); };
        Board->OnNumberedPoint = [](TGoBoard* b, int32_t x, uint8_t, int32_t n, int32_t y) {
            Check(b->OnBoard(x, y), "numbered point off the board");
            Check(n != 0, "numbered point without a number");
        };
        Board->OnPoint = [](TGoBoard* b, int32_t x, uint8_t, int32_t n, int32_t y) {
            Check(b->OnBoard(x, y), "point off the board");
            Check(n == 0, "point with a number");
        };
        History.assign(1, Board->Stones());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The raw bytes go to the text decoders before the size test, so even an empty input reaches
    // them; their answers are discarded and only a crash counts.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)DecodeNum2(text);
    (void)LetterToCoord(text);

    if (size < 1) {
        return 0;
    }
    // The low three bits of the first byte pick a size (19 has two slots) and the high bit picks
    // free mode: 0x83 gives a 5-line board in free mode.
    static const int32_t kSizes[] = {9, 13, 19, 5, 2, 1, 11, 19};
    TFuzzBoard f;
    const uint8_t mode = (data[0] & 0x80) ? GoModeFree : GoModeNormal;
    f.Start(kSizes[data[0] & 7], mode);
    TGoBoard& b = *f.Board;
    const int32_t n = b.BoardSize();
    auto saved = std::make_unique<TGoBoardState>();
    std::vector<TStoneGrid> savedHistory;
    bool haveSaved = false;

    // The rest of the input is read as (operation, argument) pairs; an odd trailing byte is
    // ignored.
    for (size_t i = 1; i + 1 < size; i += 2) {
        const uint8_t op = data[i];
        const uint8_t arg = data[i + 1];
        const int32_t before = b.MoveCount();
        switch (op % 12) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4: {  // a move, sometimes just off the board
            // Both coordinates run over 0..n+1, one past each edge, so off-board moves are tried:
            // with n = 9 and arg = 200, x = 200 % 11 = 2 and y = (200 / 11) % 11 = 18 % 11 = 7.
            const int32_t x = arg % (n + 2);
            const int32_t y = (arg / (n + 2)) % (n + 2);
            b.PlayMove(x, y);
            break;
        }
        case 5:
            b.Pass();
            break;
        case 6:
            Check(b.Undo() == (b.MoveCount() == before - 1), "Undo's answer");
            break;
        case 7:
            Check(b.Redo() == (b.MoveCount() == before + 1), "Redo's answer");
            break;
        case 8:
            // Ranges over -20..745, so negative and very large line ends are both tried.
            b.SetLineEnd(arg * 3 - 20);
            break;
        case 9:
            // Three fields are packed into arg: bits 0-1, bits 2-5 and bit 6.
            b.SetNumbering({arg & 3, (arg >> 2) & 15, (arg >> 6) & 1});
            break;
        case 10:
            (void)b.IsLegal(arg % (n + 2), (arg / (n + 2)) % (n + 2));
            break;
        case 11:
            // An odd argument saves the state with a copy of History; an even one restores it only
            // if a save exists, with bit 1 as the first flag.
            if (arg & 1) {
                b.SaveState(*saved);
                savedHistory = f.History;
                haveSaved = true;
            } else if (haveSaved) {
                b.RestoreState(*saved, (arg & 2) != 0, true);
                f.History = savedHistory;
            }
            break;
        }
        const int32_t after = b.MoveCount();
        // resize(after) drops the grids of moves that were undone, and then the new grid is stored
        // at index after: with after = 3, entries 0..2 stay and the new grid becomes entry 3.
        if (after == before + 1) {
            f.History.resize(static_cast<size_t>(after));
            f.History.push_back(b.Stones());
        } else if (after == before - 1) {
            // Free placement may put a stone over another, which no undo can bring back.
            Check(mode == GoModeFree || b.Stones() == f.History[static_cast<size_t>(after)],
                "undo gave another position");
        } else if (op % 12 != 11) {
            Check(after == before, "move count jumped");
        }
        // Consistency is checked after every operation; the export calls below only have to finish
        // without crashing.
        const std::string problem = b.CheckConsistency();
        Check(problem.empty(), problem.c_str());
        (void)b.MovesToSGF(-1, 600);
        (void)b.MovesToText();
        (void)b.VariationToCode();
    }
    return 0;
}
