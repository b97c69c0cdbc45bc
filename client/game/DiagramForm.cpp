/*
 * Shows a diagram of a game in its own board window. Open copies the shown game's state as a
 * snapshot and restores the board to it. LoadDiagram then steps back to the diagram's first move
 * and plays its moves, comment and labels over it, and the navigation buttons and board clicks
 * step through the result. ToggleEdit switches to composing; leaving it sends the diagram when
 * MaySend allows, then restores the snapshot and reloads the stored code. Board changes reach the
 * painter only through RedrawPoint, which draws only while DrawingOn is set.
 */
#include "client/game/DiagramForm.h"

#include <algorithm>

#include "client/app/StringCache.h"
#include "client/game/DiagramText.h"
#include "client/game/GameControls.h"
#include "client/game/GameSlot.h"
#include "client/painter/BoardPainter.h"
#include "resources/pictures/Pictures.h"

namespace {

constexpr int kMaxCell = 59;

}  // namespace

TCHelpForm::TCHelpForm(TComponent* owner)
    : TForm(owner), snapshot_(std::make_unique<TGoBoardState>())
{
    InitBoardState(Lines, *snapshot_);
    InitNumbering(Numbering);
    BuildLayout();
    painter_ = std::make_unique<TVeskGoPB>(
        HelpPB, &SharedResourceBitmap("bedge"), &SharedResourceBitmap("based"));
    HelpPB->SetPainter(painter_.get());
    painter_->OnClick = [this](TMouseButton b, int32_t x, int32_t y) { OnBoardClick(b, x, y); };
    painter_->SetEdgeWidth(0);
    painter_->SetBoardPixels(100);
    TGoBoardState empty;
    InitBoardState(Lines, empty);
    board_ = std::make_unique<TGoBoard>(GoModeNormal, empty, Numbering);
    // The board reports (x, colour, number, y); the lambda puts y back beside x for RedrawPoint.
    auto redraw = [this](TGoBoard*, int32_t x, uint8_t colour, int32_t number, int32_t y) {
        RedrawPoint(x, y, colour, number);
    };
    board_->OnPoint = redraw;
    board_->OnNumberedPoint = redraw;
}

TCHelpForm::~TCHelpForm()
{
    // Detaches the painter from the board control and its surface before painter_ is freed with
    // the form.
    if (HelpPB) HelpPB->SetPainter(nullptr);
    if (painter_) painter_->SetSurface(nullptr);
}

void TCHelpForm::RedrawPoint(int32_t x, int32_t y, uint8_t stone, int32_t mark)
{
    if (DrawingOn) painter_->SetPoint(stone, x, y, mark);
}

void TCHelpForm::SetLook(bool edit)
{
    const TColor colour = edit ? kEditColour : kNormalColour;
    pBBase->SetColor(colour);
    pCBase->SetColor(colour);
    if (edit)
        painter_->SetEdgeBitmap(
            &SharedResourceBitmap("gedge"), TVeskGoPB::ReviewCoordColour, false);
    else
        painter_->SetEdgeBitmap(&SharedResourceBitmap("bedge"), TVeskGoPB::NormalCoordColour, true);
    Buttons[4]->SetCaption(GetResString(edit ? 108 : 107));
}

void TCHelpForm::Open(int slot, int lines, bool compose, const TGoBoardState& snapshot)
{
    SetLook(false);
    pHBase->Show();
    pMBase->Hide();
    // Without compose, board changes are not painted until a diagram loads and sets DrawingOn.
    DrawingOn = compose;
    Slot = slot;
    Lines = lines;
    Editing = false;
    *snapshot_ = snapshot;
    DiagramCode.clear();
    FirstMove = LastMove = 0;
    Memo->Lines().Clear();
    board_->RestoreState(snapshot, true, true);
    if (compose) painter_->LoadMarks(snapshot);
    board_->SetNumbering(Numbering);
    pBBaseResize(nullptr);
    pCBaseResize(nullptr);
}

bool TCHelpForm::LoadDiagram(const std::string& code)
{
    DiagramCode = code;
    Numbering.NumberOffset = 0;
    // DiagramCode and NumberOffset are already set when the parse or the undo fails and false is
    // returned.
    const TDiagramCode d = ParseDiagramCode(code);
    // A diagram must start within the game it was made on.
    if (!d.Valid || d.First - 1 > snapshot_->MoveCount) return false;
    const int32_t s = d.First;
    while (board_->MoveCount() > s - 1)
        if (!board_->Undo()) break;
    // If an undo stops short of move First - 1, the diagram is refused.
    if (board_->MoveCount() != s - 1) return false;
    SetText(std::to_string(s - 1) + GetResString(99) + " " + GetResString(100));
    TGoBoardState here;
    board_->SaveState(here);
    painter_->LoadMarks(here);
    DrawingOn = true;
    // Move s shows 1, as it did on the board it was composed on.
    Numbering = TBoardNumbering{0, s - 1, 1};
    board_->SetNumbering(Numbering);
    FirstMove = s;
    LastMove = s + int32_t(d.Moves.size()) - 2;
    for (const TDiagramMove& m : d.Moves) {
        const int32_t before = board_->MoveCount();
        // A move at (0, 0) is a pass. The first move that leaves the count unchanged ends play,
        // and the remaining moves are dropped.
        if (m.X == 0 && m.Y == 0)
            board_->Pass();
        else
            board_->PlayMove(m.X, m.Y);
        if (board_->MoveCount() == before) break;
    }
    if (d.HasComment) {
        Memo->Lines().Clear();
        Memo->Lines().Add(d.Comment);
    }
    for (const TDiagramLabel& l : d.Labels) painter_->DrawPointText(l.X, l.Y, true, l.Mark);
    return true;
}

bool TCHelpForm::MaySend() const
{
    // A record opened from a file has no broadcast to send to.
    if (!IsLiveSlotNumber(Slot)) return false;
    return (CasterVisible && CasterVisible()) ||
        (IsDiagramCommentator && IsDiagramCommentator(Slot));
}

void TCHelpForm::SendDiagram()
{
    std::string comment = Memo->Lines().Text();
    // Trailing line ends of the memo text are dropped. When ComposeDiagramText gives nothing,
    // nothing is sent.
    while (!comment.empty() && (comment.back() == '\n' || comment.back() == '\r'))
        comment.pop_back();
    const std::optional<std::string> text = ComposeDiagramText(
        board_->VariationToCode(), LabelCodeOf(painter_->GetMarks(), Lines), comment);
    if (text && OnSendDiagram) OnSendDiagram(Slot, board_->FirstNumberedMove(), *text);
}

void TCHelpForm::ToggleEdit()
{
    if (!Editing) {
        SetLook(true);
        Editing = true;
        if (MaySend()) {
            // Numbering restarts after the current move, so the composed moves show from 1.
            Numbering = TBoardNumbering{0, board_->MoveCount(), 1};
            board_->SetNumbering(Numbering);
        }
        pMBase->Show();
        return;
    }
    Editing = false;
    SetLook(false);
    pMBase->Hide();
    if (MaySend()) SendDiagram();
    // After sending, the board and marks go back to the snapshot and the stored code is reloaded,
    // discarding the edited moves.
    board_->RestoreState(*snapshot_, true, true);
    painter_->LoadMarks(*snapshot_);
    const std::string code = DiagramCode;
    LoadDiagram(code);
}

void TCHelpForm::BackTo(int times)
{
    // Undoes at most times moves and never goes below the diagram's start. With FirstMove 5 it
    // stops at 4 moves; with nothing loaded it stops at 0.
    for (int i = 0; i < times && board_->MoveCount() >= std::max(FirstMove, 1); ++i)
        if (!board_->Undo()) break;
}

void TCHelpForm::NavButtonClick(int tag)
{
    // Tags 0 to 3 step back 5, back 1, forward 1 and forward 5; tag 4 toggles editing.
    switch (tag) {
    case 0:
        BackTo(5);
        break;
    case 1:
        BackTo(1);
        break;
    case 2:
        board_->Redo();
        break;
    case 3:
        for (int i = 0; i < 5; ++i)
            if (!board_->Redo()) break;
        break;
    case 4:
        ToggleEdit();
        break;
    default:
        break;
    }
}

void TCHelpForm::OnBoardClick(TMouseButton button, int x, int y)
{
    // While editing with the mark box checked, any button places the chosen letter and advances
    // it, wrapping after the 26th.
    if (Editing && cbMark->Checked()) {
        const int letter = std::max(0, cbMarkC->ItemIndex());
        painter_->DrawPointText(x, y, true, MarkLetterFirst + letter);
        cbMarkC->SetItemIndex((letter + 1) % 26);
        return;
    }
    // Outside editing, left steps forward along the diagram and right steps back, not past its
    // start.
    if (button == mbLeft) {
        if (Editing)
            board_->PlayMove(x, y);
        else
            board_->Redo();
    } else if (Editing) {
        board_->Undo();
    } else {
        BackTo(1);
    }
}

void TCHelpForm::PassBtnClick() { board_->Pass(); }

void TCHelpForm::FormShow(TObject*)
{
    pMBase->Hide();
    cbMarkC->SetItemIndex(0);
    // String 565 is not in the table: the designed caption stays until a diagram loads.
    if (const std::string caption = GetResString(565); !caption.empty()) SetText(caption);
    PassBtn->SetCaption(GetResString(105));
    cbMark->SetCaption(GetResString(106));
    cbMark->SetChecked(false);
}

void TCHelpForm::pBBaseResize(TObject*)
{
    if (!painter_) return;
    painter_->SetBoardSize(Lines);
    const int edge = painter_->EdgeWidth();
    // With a 400 by 420 client, no edge and 19 lines, the cell is min(21, 22) = 21. The board is
    // then 399 pixels, placed at 0, 10.
    int cell =
        std::min((pBBase->ClientWidth() - edge) / Lines, (pBBase->ClientHeight() - edge) / Lines);
    // Cells above 60 become kMaxCell. Board pixels are updated only when the cell changes, and
    // stone sprites are reloaded only for cells 10 to 59.
    if (cell > 60) cell = kMaxCell;
    cell = std::max(cell, 1);
    const int pixels = Lines * cell;
    HelpPB->SetBounds((pBBase->ClientWidth() - pixels - edge) / 2,
        (pBBase->ClientHeight() - pixels - edge) / 2, pixels + edge, pixels + edge);
    if (cell != cell_) {
        cell_ = cell;
        if (cell > 9 && cell < 60) painter_->LoadStoneSprites(cell);
        painter_->SetBoardPixels(pixels);
    }
}

void TCHelpForm::pCBaseResize(TObject*)
{
    const int W = pCBase->ClientWidth();
    // Gives every button a width of W / 5 - 1 and spreads the remainder between them. W 203 gives
    // width 39, step 41 and lefts 0, 41, 82, 123, 164.
    const int a = (W % 5 + 5) / 4;
    const int first = ((W % 5) - 4 * a + 5) / 2;
    const int step = a + W / 5 - 1;
    for (int i = 0; i < kButtons; ++i)
        if (Buttons[size_t(i)]) {
            Buttons[size_t(i)]->SetLeft(first + i * step);
            Buttons[size_t(i)]->SetWidth(W / 5 - 1);
        }
}

std::string TCHelpForm::CheckDiagramConsistency() const { return board_->CheckConsistency(); }
