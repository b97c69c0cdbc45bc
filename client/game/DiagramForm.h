#pragma once
// TCHelpForm: the reference-diagram window. It shows one variation of a game from a
// given move on a board and painter of its own, with letter labels and a comment.
// A game window opens it on a snapshot of its board, to view a diagram a commentator
// sent or, for the slot's diagram commentator, to compose one; composing ends by
// sending the diagram. Anyone may try moves on a shown diagram; leaving the trial
// brings the diagram back as it was loaded.
//
// Invariant (CheckDiagramConsistency): the board is consistent; while a diagram is shown the
// move count never goes below FirstMove - 1 by the window's own navigation.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "board/GoBoard.h"
#include "controls/SpeedButton.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TBoardBox;
class TVeskGoPB;

class TCHelpForm : public TForm {
public:
    static constexpr TColor kNormalColour = 0xD4D4CC;
    static constexpr TColor kEditColour = 0x808040;
    static constexpr int kButtons = 5;

    explicit TCHelpForm(TComponent* owner);
    ~TCHelpForm() override;

    // ---- components ----
    TPanel* pLBase = nullptr;
    TPanel* pHBase = nullptr;  // the comment and the mark panel
    TMemo* Memo = nullptr;
    TPanel* pMBase = nullptr;
    TComboBox* cbMarkC = nullptr;
    TepSpeedButton* PassBtn = nullptr;
    TCheckBox* cbMark = nullptr;
    TPanel* pSBase = nullptr;
    TPanel* Panel1 = nullptr;
    TPanel* pBBase = nullptr;
    TBoardBox* HelpPB = nullptr;
    TPanel* pCBase = nullptr;
    std::array<TepSpeedButton*, kButtons> Buttons{};  // back 5, back 1, forward 1, forward 5, edit

    // ---- state ----
    TBoardNumbering Numbering{};
    int32_t FirstMove = 0;  // s of the loaded diagram
    int32_t LastMove = 0;   // s + n - 2
    bool Editing = false;
    bool DrawingOn = false;
    std::string DiagramCode;
    int Slot = -1;
    int Lines = 19;

    // ---- links to the main window ----
    // The main window's caster button is visible.
    std::function<bool()> CasterVisible;
    // The own first login name is the slot's diagram commentator name.
    std::function<bool(int slot)> IsDiagramCommentator;
    // Sends 55000: slot, the first numbered move and the diagram text (UTF-8).
    std::function<void(int slot, int32_t firstNumbered, const std::string& text)> OnSendDiagram;

    TGoBoard& Board() { return *board_; }
    TVeskGoPB& Painter() { return *painter_; }
    const TGoBoardState& Snapshot() const { return *snapshot_; }

    void Open(int slot, int lines, bool compose, const TGoBoardState& snapshot);
    // Shows a diagram code; false when it is not shown (a broken code).
    bool LoadDiagram(const std::string& code);
    void ToggleEdit();
    void NavButtonClick(int tag);
    void OnBoardClick(TMouseButton button, int x, int y);
    void PassBtnClick();

    void FormShow(TObject* sender);
    void pBBaseResize(TObject* sender);
    void pCBaseResize(TObject* sender);

    std::string CheckDiagramConsistency() const;

private:
    void BuildLayout();
    void SetLook(bool edit);
    bool MaySend() const;
    void SendDiagram();
    void RedrawPoint(int32_t x, int32_t y, uint8_t stone, int32_t mark);
    // Undo while the move count is at least FirstMove, at most `times` times.
    void BackTo(int times);

    std::unique_ptr<TGoBoard> board_;
    std::unique_ptr<TVeskGoPB> painter_;
    std::unique_ptr<TGoBoardState> snapshot_;
    int cell_ = 0;
};
