#pragma once
// Between a read record and the game that shows it, and between a game and the record
// files it is saved as: filling slot 4's game window and notes, and saving the shown
// game's records.

#include <cstdint>
#include <string>
#include <vector>

#include "client/records/GameRecord.h"
#include "client/records/RecordPlay.h"
#include "client/records/RecordWriter.h"

class TGoBoard;
class TGameForm;
class TGameSlot;
struct TGameInfoRecord;

// The slot's notes take the record's (as many as the slot holds); returns how many.
int32_t PutRecordNotes(const TGameRecord& record, TGameSlot& slot);

// Slot 4's window shows the record: ClearGame with the record's moves, names, komi and
// times; the window keeps the record's title, names and date for its save.
void ShowRecordInGameForm(const TGameRecord& record, TGameForm& form);

// The notes of a slot as the writer takes them.
std::vector<TRecordNote> SlotNotes(const TGameSlot& slot);

// The game information of a window and its slot's information record; a record shown
// from a file gives its own title, names and date.
TRecordGameInfo GameInfoForRecord(const TGameForm& form, const TGameInfoRecord& info);

// Writes the Txt record into the live folder and the SGF record into the current
// folder for the window's game, today's date, and tells the user when it fails.
TSaveRecordResult SaveGameRecord(const TGameForm& form, const TGameSlot& slot,
    const TGameInfoRecord& info, const std::string& liveFolder, int32_t ownKind);

// The notice for a save that failed.
inline constexpr const char* kRecordSaveFailedNotice = "기보를 저장하지 못했습니다.";
