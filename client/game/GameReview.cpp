// The game window's shared boards: the commentators' review steps and review snapshots
// as the server echoes them, their marks, and the reference diagrams sent and opened.
#include <algorithm>

#include "client/app/SessionVariables.h"
#include "client/game/CommentaryPanel.h"
#include "client/game/DiagramForm.h"
#include "client/game/DiagramText.h"
#include "client/game/GameForm.h"
#include "client/game/GameSlot.h"
#include "client/painter/BoardPainter.h"
#include "client/session/Session.h"

namespace {

// Upper bound on the items SendMarks collects into one marks packet.
constexpr int kMaxMarkItems = 400;
// The highest mark a 53015 item carries (value - 500 in one byte).
constexpr int32_t kMaxWireMark = 500 + 255;

}  // namespace

// ClockSide is 0 while black is to move and 1 otherwise.
void TGameForm::FollowClockSide() { ClockSide = board_->SideToMove() == GoBlack ? 0 : 1; }

// Nothing is sent without a host, for a negative move number, or when the host has no session. The
// packet carries the slot, the own tag, the board's first numbered move and the step, with the
// coordinates and kind cut to bytes.
void TGameForm::SendReviewStep(int32_t moveNumber, int x, int y, uint8_t kind)
{
    if (!host_ || moveNumber < 0) return;
    if (TSession* s = host_->GameSession())
        s->SendReviewStepPacket(MakeReviewStepPacket(uint16_t(Slot), LiveGVar().OwnTag,
            uint16_t(board_->FirstNumberedMove()), uint16_t(moveNumber), uint8_t(x), uint8_t(y),
            kind));
}

// ---- marks ---------------------------------------------------------------------------

void TGameForm::SendMarks()
{
    // Works only while a painter exists and the window is shown. It scans rows 1 to 19 and columns
    // 1 to 19 and keeps the label marks no higher than 755, sending each as its value less 500.
    // For example, mark 503 goes out as 3, and a mark of 760 is left out.
    if (!Painter || !IsShown()) return;
    std::vector<TWireMove> items;
    const TMarkGrid marks = Painter->GetMarks();
    for (int y = 1; y <= 19 && int(items.size()) < kMaxMarkItems; ++y)
        for (int x = 1; x <= 19 && int(items.size()) < kMaxMarkItems; ++x) {
            const int32_t m = marks[size_t(y)][size_t(x)];
            if (IsLabelMark(m) && m <= kMaxWireMark)
                items.push_back(TWireMove{uint8_t(x), uint8_t(y), uint8_t(m - 500)});
        }
    if (TSession* s = host_->GameSession())
        s->SendMarksPacket(MakeMarksPacket(uint16_t(Slot), items));
}

// An empty marks packet goes out only when sending is asked for, marks have been received and this
// user is a commentator. On screen the painter's marks are cleared. Off screen only the label
// marks in OffscreenMarks are zeroed, and other marks stay. MarksReceived is reset in every case.
void TGameForm::ClearMarks(bool send)
{
    const bool commentator = IsCommentator();
    if (send && MarksReceived && commentator)
        if (TSession* s = host_->GameSession())
            s->SendMarksPacket(MakeMarksPacket(uint16_t(Slot), {}));
    if (Painter && IsShown()) {
        Painter->ClearMarks();
        if (commentator) host_->ShowMarkPanel(true);
    } else {
        for (auto& row : OffscreenMarks)
            for (int32_t& m : row)
                if (IsLabelMark(m)) m = 0;
    }
    MarksReceived = false;
}

// ---- the commentators' review ------------------------------------------------------------

void TGameForm::StartServerReview()
{
    // Move numbers are turned off and the commentator lines cleared first. The current board is
    // then saved and pushed as a ModeReview entry, so that LeaveMode can bring this position back.
    if (NumbersOn) SetMoveNumbers(false);
    if (TGameSlot* s = SlotRecord()) s->ClearCommentatorLines();
    ServerReview = true;
    LocalReview = false;
    TGoBoardState snapshot;
    board_->SaveState(snapshot);
    PushEntry(ModeReview, snapshot);
    SetVarButton(2);
}

void TGameForm::NumberFromHere()
{
    // Numbering is rebuilt from the current move count. Callers clear the numbering, reach the
    // start move, then call this, so only the moves after that point count as the review's own.
    board_->SetNumbering(TBoardNumbering{0, board_->MoveCount(), 1});
}

// Commentators only. A step with FirstNumbered equal to MoveNumber and X 0, arriving while no
// review is open, starts a server review at that move. It is refused when the mode stack is full,
// and the notes are listed again only if the board actually moved.
void TGameForm::ApplyReviewStep(const TReviewStepPacket& step)
{
    if (!IsCommentator()) return;
    const int32_t m = step.MoveNumber;
    const int32_t before = board_->MoveCount();
    if (!LocalReview && !ServerReview && step.FirstNumbered == step.MoveNumber && step.X == 0) {
        if (stackDepth_ >= kModeStackSize) return;
        ClearMarks(false);
        StartServerReview();
        // The moves on the way to m are the game's, not the review's: no numbers.
        board_->SetNumbering(TBoardNumbering{});
        ReachMove(m);
        NumberFromHere();
        if (board_->MoveCount() != before) ListMoveNotes();
        return;
    }
    if (Mode != ModeReview) {
        // A step of a review this window is not in (it opened before the login): a browsed
        // board follows it, but the live board is the live game's, moved only by its moves
        // (moved back, the next live move would be played at the wrong number).
        if (Mode == ModeBrowse) GoToMove(m);
        return;
    }
    // For kinds 0 to 2, a step one past the current count is played: (0, 0) is a pass, and
    // off-board coordinates are ignored. A lower number undoes back to it and stops if Undo fails.
    // With the board at 40, a step numbered 41 plays, 37 undoes three moves, and 45 changes
    // nothing. Kinds 4 and 5 end the review, and every other kind jumps straight to the move.
    switch (step.Kind) {
    case 0:
    case 1:
    case 2:
        if (m == board_->MoveCount() + 1) {
            if (step.X == 0 && step.Y == 0)
                board_->Pass();
            else if (step.X >= 1 && step.X <= 19 && step.Y >= 1 && step.Y <= 19)
                board_->PlayMove(step.X, step.Y);
        } else {
            while (board_->MoveCount() > m)
                if (!board_->Undo()) break;
        }
        break;
    case 4:
    case 5:
        ServerReview = false;
        SetVarButton(1);
        LeaveMode();
        ClearMarks(false);
        ListMoveNotes();
        break;
    default:
        ReachMove(m);
        break;
    }
}

// True only when the board's line ends at the same move count as the bottom stack entry and every
// move from 1 to that end matches it. An empty stack gives false.
bool TGameForm::OnLiveLine() const
{
    if (stackDepth_ == 0) return false;
    const TGoBoardState& live = (*stack_)[0].State;
    const int32_t end = board_->GetLineEnd();
    if (end != live.MoveCount) return false;
    for (int32_t i = 1; i <= end; ++i)
        if (!(board_->MoveRecord(i) == live.Moves[size_t(i)])) return false;
    return true;
}

// If the target lies past the line end, the slot has queued moves and the board is on the live
// line, the queued moves are landed first with sound muted, skipping any numbered 0. For example,
// with the line ending at 120 and moves 121 and 122 queued, a request for 122 lands both and then
// goes there.
void TGameForm::ReachMove(int32_t n)
{
    TGameSlot* s = SlotRecord();
    if (n > board_->GetLineEnd() && s && s->QueueInUse && s->QueueCount() > 0 && OnLiveLine()) {
        Muted = true;
        GoToMove(board_->GetLineEnd());
        for (int i = 0; i < s->QueueCount(); ++i) {
            const TMovePacket& q = s->QueuedMove(i);
            if (q.MoveNumber == 0) continue;
            LandNetworkMove(q.MoveNumber, q.X, q.Y);
        }
        Muted = false;
    }
    GoToMove(n);
}

// Only commentators who are not the caster enter. At most kMaxPacketMoves moves are played, and
// the loop stops at the first move that leaves the move count unchanged.
void TGameForm::EnterReview(const TReviewSnapshotPacket& snapshot)
{
    if (!IsCommentator() || IsCaster()) return;
    // A second snapshot replaces the open review: back to its base first, so that the
    // mode stack never grows.
    while (Mode == ModeReview && stackDepth_ > 0) LeaveMode();
    if (stackDepth_ >= kModeStackSize) return;
    StartServerReview();
    board_->SetNumbering(TBoardNumbering{});
    ReachMove(snapshot.MoveToShow);
    NumberFromHere();
    const int n = std::min<int>(snapshot.Count, int(kMaxPacketMoves));
    for (int i = 0; i < n; ++i) {
        const TWireMove& w = snapshot.Moves[size_t(i)];
        const int32_t before = board_->MoveCount();
        PlayNetworkMove(w.X, w.Y);
        if (board_->MoveCount() == before) break;
    }
    if (TGameSlot* s = SlotRecord()) s->ClearCommentatorLines();
}

// ---- reference diagrams ------------------------------------------------------------------

void TGameForm::SendReferenceDiagram()
{
    TGameSlot* slot = SlotRecord();
    if (!slot || !Painter || !IsShown() || Mode != ModeReview) return;
    std::string comment;
    for (int i = 0; i < slot->CommentatorLineCount(); ++i) {
        if (i > 0) comment += "\r\n";
        comment += slot->CommentatorLine(i);
    }
    const std::string variation = board_->VariationToCode();
    const std::string labels = LabelCodeOf(Painter->GetMarks(), 19);
    const std::string code = variation + labels;
    if (code.empty() || code == LastDiagramCode || comment.empty()) return;
    const std::optional<std::string> text = ComposeDiagramText(variation, labels, comment);
    if (!text) return;
    LastDiagramCode = code;
    slot->ClearCommentatorLines();
    Painter->ClearMarks();
    if (TSession* s = host_->GameSession())
        s->SendCommentaryPacket(MakeCommentaryPacket(PacketCode::RefDiagram, uint16_t(Slot),
            LiveGVar().OwnTag, uint16_t(board_->FirstNumberedMove()), *text));
}

// The panel is cleared even when the slot has no notes to show. Notes for the shown move appear in
// list order: comments as notices, and diagrams as links numbered 1, 2 and so on. This is the same
// count TGameSlot::Diagram uses when OpenRefDiagram follows a link.
void TGameForm::ListMoveNotes()
{
    if (!IsShown()) return;
    host_->ClearCommentary();
    const TGameSlot* slot = SlotRecord();
    // The record view (slot 4) is never marked open, yet it has notes.
    if (!slot || !(slot->Open || Slot == kFileSlot)) return;
    const int32_t n = ShownMoveNumber();
    int k = 0;
    for (int i = 0; i < slot->NoteCount(); ++i) {
        const TMoveNote& note = slot->Note(i);
        if (note.MoveNumber != n) continue;
        if (note.Type == NoteComment)
            host_->AddCommentaryNotice(note.Text);
        else
            host_->AddDiagramLink(n, ++k);
    }
}

void TGameForm::OpenRefDiagram(int k)
{
    const TGameSlot* slot = SlotRecord();
    if (!slot || !(slot->Open || Slot == kFileSlot)) return;
    if (const TMoveNote* note = slot->Diagram(ShownMoveNumber(), k)) ShowRefDiagram(note->Text);
}

// The window is opened with the slot, the board size and a snapshot of the current board, and is
// shown before the diagram code is loaded.
void TGameForm::ShowRefDiagram(const std::string& code)
{
    TCHelpForm* diagram = host_ ? host_->DiagramWindow() : nullptr;
    if (!diagram) return;
    TGoBoardState snapshot;
    board_->SaveState(snapshot);
    diagram->Open(Slot, board_->BoardSize(), false, snapshot);
    diagram->Show();
    diagram->LoadDiagram(code);
}
