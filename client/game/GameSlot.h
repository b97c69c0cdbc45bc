#pragma once
// The game slots of the main window and the game-information table: five fixed
// records, slots 0 to 3 for live games and slot 4 for a record opened from a file.
//
// Invariant (CheckConsistency): 0 <= QueueCount <= kQueueCapacity and QueueCount is 0
// while the queue is not in use; 0 <= NoteCount <= kNoteCapacity; 0 <=
// CommentatorLineCount <= kCommentatorLineCapacity; every queued move has a move number
// above 0. The bounds are never passed: appending beyond them is refused.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/session/Packets.h"

class TGameForm;

constexpr int kSlotCount = 5;
constexpr int kLiveSlotCount = 4;  // slots 0..3 carry live games
constexpr int kFileSlot = 4;       // the record opened from a file

inline bool IsSlotNumber(int slot) { return slot >= 0 && slot < kSlotCount; }
inline bool IsLiveSlotNumber(int slot) { return slot >= 0 && slot < kLiveSlotCount; }

enum TMoveNoteType : uint16_t { NoteComment = 1, NoteDiagram = 2 };

// A commentary line or a reference diagram kept with the move it belongs to.
struct TMoveNote {
    std::string Text;  // UTF-8; a diagram's text is its diagram code
    int32_t MoveNumber = 0;
    uint16_t Type = NoteComment;
};

// A game slot's state: open or not, its notes, its queue of moves and its game window.
class TGameSlot {
public:
    static constexpr int kQueueCapacity = 587;
    static constexpr int kNoteCapacity = 2000;
    static constexpr int kCommentatorLineCapacity = 500;
    static constexpr size_t kStatusTextSize = 20;

    TGameSlot();

    bool Open = false;
    bool QueueInUse = false;
    TUserTag CasterTag{};
    TFixed10 CommentatorNameC{};                     // the caster's Name2 with its 7th byte "c"
    TFixed10 CommentatorNameD{};                     // ... and "d"
    TGameForm* GameForm = nullptr;                   // owned by the main window
    std::array<char, kStatusTextSize> StatusText{};  // CP949 bytes

    // A game starts on the slot: caster tag and the names derived from it, notes
    // dropped, status text from the game-open record.
    void StartGame(const TGameOpenPacket& open);

    // --- move queue -----------------------------------------------------------------
    // Appends a move (first marking the queue in use). False when it is full.
    bool QueueMove(const TMovePacket& move);
    int QueueCount() const { return queueCount_; }
    // Queued move i, 0-based, i < QueueCount.
    const TMovePacket& QueuedMove(int i) const { return (*queue_)[size_t(i)]; }
    void ClearQueue();
    // Moves refused because the queue was full (since creation).
    uint64_t RefusedMoves() const { return refused_; }

    // --- notes ----------------------------------------------------------------------
    // False when the note list is full.
    bool AddNote(std::string text, int32_t moveNumber, uint16_t type);
    int NoteCount() const { return int(notes_.size()); }
    const TMoveNote& Note(int i) const { return notes_[size_t(i)]; }
    void ClearNotes() { notes_.clear(); }
    // Type-2 notes of a move.
    int DiagramCount(int32_t moveNumber) const;
    // The k-th (from 1) diagram note of a move, nullptr when there is none.
    const TMoveNote* Diagram(int32_t moveNumber, int k) const;

    // --- commentators' lines --------------------------------------------------------
    bool AddCommentatorLine(std::string text);
    int CommentatorLineCount() const { return int(commentatorLines_.size()); }
    const std::string& CommentatorLine(int i) const { return commentatorLines_[size_t(i)]; }
    void ClearCommentatorLines() { commentatorLines_.clear(); }

    // The status text as UTF-8.
    std::string StatusTextUtf8() const;
    // Sets the status text from CP949 bytes, cut to 20 bytes at a whole character.
    void SetStatusText(std::string_view cp949);

    // Empty when the invariant holds, else the first breach.
    std::string CheckConsistency() const;

private:
    std::unique_ptr<std::array<TMovePacket, kQueueCapacity>> queue_;
    int queueCount_ = 0;
    uint64_t refused_ = 0;
    std::vector<TMoveNote> notes_;
    std::vector<std::string> commentatorLines_;
};

// The last accepted game information of a slot.
struct TGameInfoRecord {
    bool InUse = false;
    TGameInfoPacket Info{};
};

// The five game-information records of the program (one per slot).
std::array<TGameInfoRecord, kSlotCount>& GameInfoTable();
