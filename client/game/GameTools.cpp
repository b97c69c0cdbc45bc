// The game window's four tool buttons: the position evaluation with its popup, move
// numbers, saving the record, and stopping watching.
#include "board/Estimator.h"
#include "client/app/SessionVariables.h"
#include "client/app/ShowNotify.h"
#include "client/app/StringCache.h"
#include "client/game/EvalPopup.h"
#include "client/game/GameForm.h"
#include "client/game/GameSlot.h"
#include "client/painter/BoardPainter.h"
#include "client/records/RecordApply.h"
#include "controls/SpeedButton.h"

namespace {

// String-table entry and duration in milliseconds of the notice shown when saving is asked for
// while the host's caster button is hidden.
constexpr int kNotReadyString = 109;
constexpr int kNotReadyMs = 2000;
// Where the popup opens, in the chat panel's client coordinates.
constexpr TPoint kPopupOrigin{6, 3};

}  // namespace

// Copies the painter's stones for the shown board size into an estimator board and estimates it
// for the side to move. It then shows the result on the painter and returns the painter's counts;
// without a painter it returns empty counts and draws nothing.
TEvalCounts TGameForm::EvaluatePosition()
{
    if (!Painter) return {};
    TEvalBoard position = EmptyEvalBoard();
    const TStoneGrid stones = Painter->GetStones();
    // The estimator reads the shown game's board, of whatever size it is.
    const int lines = board_->BoardSize();
    for (int y = 1; y <= lines; ++y)
        for (int x = 1; x <= lines; ++x) {
            const uint8_t s = stones[size_t(y)][size_t(x)];
            position[size_t(EvalIndex(y, x))] = s == GoBlack ? kEvalBlack
                : s == GoWhite                               ? kEvalWhite
                                                             : kEvalEmpty;
        }
    // The estimator's size is set and its state reset before every estimate, so a previous game's
    // size or state does not carry into this one.
    SetEstimatorBoardSize(lines);
    ResetEstimator();
    // Black scores positive and White negative in the map: a black stone scored +3 is zeroed
    // below, while a black stone scored -2 keeps its value.
    TEvalMap map =
        EstimatePosition(position, board_->SideToMove() == GoBlack ? kEvalBlack : kEvalWhite);
    // A stone is not its own side's territory or thickness.
    for (size_t i = 0; i < map.size(); ++i)
        if ((position[i] == kEvalBlack && map[i] > 0) || (position[i] == kEvalWhite && map[i] < 0))
            map[i] = 0;
    return Painter->ShowEvaluation(map, true);
}

void TGameForm::HideEvaluation()
{
    // The painter is touched only while the form is shown, but the popup is hidden in every case.
    if (Painter && IsShown()) Painter->HideEvaluation();
    if (TSEvalForm* popup = host_ ? host_->EvalPopup() : nullptr) popup->Hide();
}

void TGameForm::SetMoveNumbers(bool on)
{
    TControl* button = ToolButtons[1];
    const bool shown = Painter && IsShown();
    int32_t x = 0, y = 0;
    uint8_t colour = 0;
    // The last move is read before numbering changes, so its mark can be taken off or put back
    // afterwards.
    board_->GetLastMove(x, y, colour);
    const bool lastOnBoard = board_->OnBoard(x, y);
    NumbersOn = on;
    if (on) {
        // The tag flips between 11 and 1, so the next click on the same button reaches the
        // opposite case in ToolButtonClick.
        if (button) button->SetTag(11);
        if (board_->MoveCount() > 0) {
            board_->SetShowNumbers(1);
            // Redrawing the last stone with mark 0 drops its last-move mark, so the number grid
            // shows there.
            if (shown && lastOnBoard) Painter->SetPoint(board_->Stone(x, y), x, y, 0);
            TNumberGrid grid{};
            board_->GetNumberGrid(grid);
            if (shown) Painter->CopyNumberGrid(grid);
        } else {
            board_->SetNumbering(TBoardNumbering{0, 0, 1});
        }
        if (button) button->SetText(GetResString(30));
        return;
    }
    if (button) button->SetTag(1);
    board_->SetShowNumbers(0);
    if (shown) {
        Painter->ClearOverlay();
        if (lastOnBoard) Painter->SetPoint(board_->Stone(x, y), x, y, MarkLastMove);
    }
    if (button) button->SetText(GetResString(29));
}

void TGameForm::ToolButtonClick(int tag)
{
    switch (tag) {
    case 0: {
        if (!Painter || !IsShown()) return;
        TSEvalForm* popup = host_->EvalPopup();
        // A click while the evaluation is shown hides it and evaluates again, which redraws it and
        // refreshes the popup's counts without moving the popup.
        if (Painter->EvaluationShown()) {
            Painter->HideEvaluation();
            const TEvalCounts c = EvaluatePosition();
            if (popup)
                popup->ShowCounts(
                    c.BlackTerritory, c.BlackThickness, c.WhiteThickness, c.WhiteTerritory);
            return;
        }
        if (popup) {
            // Only a showing from the hidden state places the popup at the chat panel's (6, 3) in
            // screen coordinates and routes its hide request to HideEvaluation.
            const TPoint at = ChatP->ClientToScreen(kPopupOrigin);
            popup->SetBounds(at.X, at.Y, popup->Width(), popup->Height());
            popup->OnHideRequest = [this] { HideEvaluation(); };
        }
        const TEvalCounts c = EvaluatePosition();
        if (popup) {
            popup->ShowCounts(
                c.BlackTerritory, c.BlackThickness, c.WhiteThickness, c.WhiteTerritory);
            popup->Show();
        }
        return;
    }
    case 1:
        if (Mode != ModeReview) SetMoveNumbers(true);
        return;
    case 11:
        SetMoveNumbers(false);
        return;
    case 2: {
        if (!host_->CasterButtonVisible()) {
            ShowNotify(GetResString(kNotReadyString), kNotReadyMs);
            return;
        }
        // The information record is picked by this form's Slot; nothing is saved when SlotRecord
        // gives no slot.
        if (TGameSlot* slot = SlotRecord())
            SaveGameRecord(
                *this, *slot, GameInfoTable()[size_t(Slot)], host_->LiveFolder(), LiveGVar().Kind);
        return;
    }
    case 3:
        host_->RequestLobbyReturn();
        return;
    default:
        return;
    }
}
