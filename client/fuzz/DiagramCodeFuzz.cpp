// Fuzz target for the diagram code a 55000 carries. Whatever the text, a diagram read as
// valid has its first move at 1 or above, moves on the board or passes, and letter labels
// on the board; playing it from a board of that many moves keeps the board consistent;
// and composing a text from its parts never exceeds what a message carries.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "board/GoBoard.h"
#include "client/game/DiagramText.h"
#include "platform/core/TextCodec.h"

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TDiagramCode d = ParseDiagramCode(text);
    if (const auto composed =
            ComposeDiagramText(text.substr(0, size / 2), "AA", text.substr(size / 2)))
        Check(Cp949Length(*composed) <= kMaxDiagramText);
    if (!d.Valid) return 0;
    Check(d.First >= 1);
    for (const TDiagramLabel& l : d.Labels)
        Check(l.X >= 1 && l.X <= 19 && l.Y >= 1 && l.Y <= 19 && IsLetterMark(l.Mark));
    TGoBoardState state;
    InitBoardState(19, state);
    TBoardNumbering numbering;
    InitNumbering(numbering);
    TGoBoard board(GoModeNormal, state, numbering);
    for (const TDiagramMove& m : d.Moves) {
        Check((m.X == 0 && m.Y == 0) || (m.X >= 1 && m.X <= 19 && m.Y >= 1 && m.Y <= 19));
        if (m.X == 0)
            board.Pass();
        else
            board.PlayMove(m.X, m.Y);
    }
    Check(board.CheckConsistency().empty());
    return 0;
}
