// Fuzz target for the game-record reader and the diagram variation parser. Whatever the
// input, the record read holds only moves on the board or passes and notes within the
// capacities; playing it keeps the board consistent; and the record the client would
// save from it reads back with the same texts, moves and notes and plays to the same
// position.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "board/GoBoard.h"
#include "client/records/RecordPlay.h"
#include "client/records/RecordReader.h"
#include "client/records/RecordWriter.h"

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)ParseSgfVariation(bytes);

    const TRecordReadResult r = ReadGameRecord(bytes);
    if (!r.Ok) return 0;
    const TGameRecord& rec = r.Record;
    Check(int32_t(rec.Moves.size()) <= kRecordMaxMoves &&
        int32_t(rec.Notes.size()) <= kRecordMaxNotes);
    const int32_t movesRead = int32_t(rec.Moves.size()) + rec.DroppedMoves;
    for (const TRecordMove& m : rec.Moves) {
        Check(m.Colour <= 1);
        Check(m.IsPass() || (m.X >= 1 && m.X <= 19 && m.Y >= 1 && m.Y <= 19));
    }
    for (const TRecordNote& n : rec.Notes) {
        Check(n.MoveNumber >= 0 && n.MoveNumber <= movesRead);
        Check(n.Type == RecordNoteComment || n.Type == RecordNoteDiagram);
    }

    auto state = std::make_unique<TGoBoardState>();
    InitBoardState(19, *state);
    auto board = std::make_unique<TGoBoard>(GoModeNormal, *state, TBoardNumbering{});
    PlayRecordMoves(rec, *board);
    Check(board->CheckConsistency().empty());

    // The notes that belong to the moves the board kept are saved and read back.
    std::vector<TRecordNote> notes;
    for (const TRecordNote& n : rec.Notes)
        if (n.MoveNumber <= board->GetLineEnd()) notes.push_back(n);
    TRecordGameInfo info;
    info.Title = rec.Title;
    info.Black = rec.Black;
    info.White = rec.White;
    const TRecordReadResult back =
        ReadGameRecord(RecordFileBytes(GameRecordToSGF(*board, info, notes, rec.Date)));
    Check(back.Ok);
    // Texts come back as read, whatever code page 949 can hold.
    Check(back.Record.Title == rec.Title && back.Record.Black == rec.Black &&
        back.Record.White == rec.White && back.Record.Date == rec.Date);
    Check(int32_t(back.Record.Moves.size()) == board->MoveCount());
    Check(back.Record.Notes.size() == notes.size());
    // And it plays back to the same position, move for move in the same colours.
    auto replay = std::make_unique<TGoBoard>(GoModeNormal, *state, TBoardNumbering{});
    Check(PlayRecordMoves(back.Record, *replay) == board->MoveCount());
    Check(replay->Stones() == board->Stones());
    for (int32_t n = 1; n <= board->MoveCount(); ++n)
        Check(replay->MoveRecord(n).Colour == board->MoveRecord(n).Colour);
    (void)GameRecordToTxt(*board, info, notes, rec.Date);
    return 0;
}
