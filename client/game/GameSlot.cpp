/*
 * Holds one game slot's shared record: the caster and the commentator names derived from it, a
 * fixed-size status text, a fixed-capacity queue of move packets, and capped lists of move notes
 * and commentator lines. The queue switches itself on with the first QueueMove and off with
 * ClearQueue. CheckConsistency reports the first of these rules that fails, and GameInfoTable
 * gives a process-wide array of kSlotCount info records.
 */
#include "client/game/GameSlot.h"

#include "client/session/FixedFields.h"
#include "platform/core/TextCodec.h"

#include <algorithm>
#include <cstring>

// The queue array is allocated on the heap once per slot.
TGameSlot::TGameSlot() : queue_(std::make_unique<std::array<TMovePacket, kQueueCapacity>>()) { }

// Both commentator names copy the caster's Name2 and differ only in the byte at index 6, 'c' or
// 'd'. Notes are dropped, but the queue is left as it is.
void TGameSlot::StartGame(const TGameOpenPacket& open)
{
    CasterTag = open.Caster;
    CommentatorNameC = open.Caster.Name2;
    CommentatorNameD = open.Caster.Name2;
    CommentatorNameC[6] = 'c';
    CommentatorNameD[6] = 'd';
    notes_.clear();
    std::memcpy(StatusText.data(), open.Status.data(), kStatusTextSize);
}

// The first move after the queue is off resets the count. Once the queue is full, moves are
// refused, counted in refused_, and the call returns false.
bool TGameSlot::QueueMove(const TMovePacket& move)
{
    if (!QueueInUse) {
        QueueInUse = true;
        queueCount_ = 0;
    }
    if (queueCount_ >= kQueueCapacity) {
        ++refused_;
        return false;
    }
    (*queue_)[size_t(queueCount_++)] = move;
    return true;
}

void TGameSlot::ClearQueue()
{
    QueueInUse = false;
    queueCount_ = 0;
}

bool TGameSlot::AddNote(std::string text, int32_t moveNumber, uint16_t type)
{
    if (NoteCount() >= kNoteCapacity) return false;
    notes_.push_back(TMoveNote{std::move(text), moveNumber, type});
    return true;
}

int TGameSlot::DiagramCount(int32_t moveNumber) const
{
    return int(std::count_if(notes_.begin(), notes_.end(),
        [&](const TMoveNote& n) { return n.Type == NoteDiagram && n.MoveNumber == moveNumber; }));
}

// k counts from 1 over the move's diagram notes in the order they were added. A k of 0 or less
// never reaches zero on the decrement, so it returns nullptr.
const TMoveNote* TGameSlot::Diagram(int32_t moveNumber, int k) const
{
    for (const TMoveNote& n : notes_)
        if (n.Type == NoteDiagram && n.MoveNumber == moveNumber && --k == 0) return &n;
    return nullptr;
}

bool TGameSlot::AddCommentatorLine(std::string text)
{
    if (CommentatorLineCount() >= kCommentatorLineCapacity) return false;
    commentatorLines_.push_back(std::move(text));
    return true;
}

std::string TGameSlot::StatusTextUtf8() const { return FixedToStr(StatusText); }

// The whole buffer is zeroed first, so a shorter text leaves no old bytes behind. Only the length
// Cp949CutLength allows within kStatusTextSize is copied.
void TGameSlot::SetStatusText(std::string_view cp949)
{
    StatusText.fill(0);
    const size_t n = Cp949CutLength(cp949, kStatusTextSize);
    std::memcpy(StatusText.data(), cp949.data(), n);
}

std::string TGameSlot::CheckConsistency() const
{
    if (queueCount_ < 0 || queueCount_ > kQueueCapacity) return "queue count out of range";
    if (!QueueInUse && queueCount_ != 0) return "queued moves while the queue is not in use";
    if (NoteCount() > kNoteCapacity) return "too many notes";
    if (CommentatorLineCount() > kCommentatorLineCapacity) return "too many commentator lines";
    for (int i = 0; i < queueCount_; ++i)
        if ((*queue_)[size_t(i)].MoveNumber == 0) return "queued move numbered 0";
    for (const TMoveNote& n : notes_)
        if (n.MoveNumber < 0) return "note with a negative move number";
    return {};
}

// The table is created on first use and never deleted, so the reference stays valid until the
// process ends.
std::array<TGameInfoRecord, kSlotCount>& GameInfoTable()
{
    static auto* table = new std::array<TGameInfoRecord, kSlotCount>();
    return *table;
}
