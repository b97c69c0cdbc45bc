#include "client/records/RecordApply.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "board/GoBoard.h"
#include "client/app/ShowNotify.h"
#include "client/game/GameForm.h"
#include "client/game/GameSlot.h"
#include "client/session/FixedFields.h"
#include "platform/sys/Locale.h"

namespace {

// A board's move as a wire move item (x 0 a pass), the form the game window plays.
TWireMove WireMove(const TMoveRecord& m)
{
    TWireMove w;
    w.X = uint8_t(m.X);
    w.Y = uint8_t(m.Y);
    return w;
}

}  // namespace

int32_t PutRecordNotes(const TGameRecord& record, TGameSlot& slot)
{
    slot.ClearNotes();
    int32_t added = 0;
    for (const TRecordNote& n : record.Notes) {
        if (!slot.AddNote(n.Text, n.MoveNumber, n.Type)) break;
        ++added;
    }
    return added;
}

void ShowRecordInGameForm(const TGameRecord& record, TGameForm& form)
{
    // The record is played on a board of its own first: the window plays a move list in
    // turn from the setup's side, and the board's moves are that list, with every move
    // in its record colour and refused ones standing as passes.
    auto state = std::make_unique<TGoBoardState>();  // too large for the stack
    InitBoardState(record.Size, *state);
    auto played = std::make_unique<TGoBoard>(GoModeNormal, *state, TBoardNumbering{});
    const size_t total = size_t(PlayRecordMoves(record, *played));
    // A move list message carries at most kMaxPacketMoves moves; a longer record goes
    // to the window in several lists, played one after the other.
    size_t done = 0;
    bool first = true;
    do {
        TMoveListPacket list;
        const size_t n = std::min(total - done, kMaxPacketMoves);
        for (size_t i = 0; i < n; ++i)
            list.Moves[i] = WireMove(played->MoveRecord(int32_t(done + i + 1)));
        list.Count = uint16_t(n);
        list.DeclaredCount = uint16_t(n);
        if (first)
            form.ClearGame(
                list, record.Black, record.White, record.Size,
                [&record](TGoBoard& board) { PlaceRecordSetup(record, board); }, record.Settings);
        else
            form.LoadMoveList(list);
        first = false;
        done += n;
    } while (done < total);
    form.RecordInfo = TShownRecordInfo{record.Title, record.Black, record.White, record.Date};
}

std::vector<TRecordNote> SlotNotes(const TGameSlot& slot)
{
    std::vector<TRecordNote> notes;
    notes.reserve(size_t(slot.NoteCount()));
    for (int i = 0; i < slot.NoteCount(); ++i) {
        const TMoveNote& n = slot.Note(i);
        notes.push_back({n.Text, n.MoveNumber, n.Type});
    }
    return notes;
}

TRecordGameInfo GameInfoForRecord(const TGameForm& form, const TGameInfoRecord& info)
{
    TRecordGameInfo r;
    if (form.RecordInfo) {
        r.Title = form.RecordInfo->Title;
        r.Black = form.RecordInfo->Black;
        r.White = form.RecordInfo->White;
        r.Date = form.RecordInfo->Date;
    } else {
        r.Title = FixedToStr(info.Info.Title);
        r.Black = FixedToStr(info.Info.BlackName);
        r.White = FixedToStr(info.Info.WhiteName);
    }
    r.Commentator = FixedToStr(info.Info.Commentator);
    r.Caster = FixedToStr(info.Info.Caster);
    r.OpenByte30 = form.OpenByte30;
    r.Komi = form.Komi;
    r.BaseTime = form.BaseTime;
    r.ByoyomiSeconds = form.ByoyomiSeconds;
    r.ByoyomiCount = form.ByoyomiCount;
    return r;
}

TSaveRecordResult SaveGameRecord(const TGameForm& form, const TGameSlot& slot,
    const TGameInfoRecord& info, const std::string& liveFolder, int32_t ownKind)
{
    TSaveRecordOptions options;
    options.LiveFolder = liveFolder;
    std::error_code ec;
    options.SgfFolder = std::filesystem::current_path(ec).string();
    options.Date = TodayShortDate();
    options.OwnKind = ownKind;
    options.Slot = form.Slot;
    TSaveRecordResult result =
        SaveGameRecordFiles(form.Board(), GameInfoForRecord(form, info), SlotNotes(slot), options);
    if (!result.Ok) ShowNotify(kRecordSaveFailedNotice, 3000);
    return result;
}
