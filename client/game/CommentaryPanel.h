#pragma once
// THTxtForm: the commentary panel the main window docks beside the board of the shown
// game. Its memo lists the comments and diagram links of the shown move; for a
// commentator it adds the mark panel (moves or marks, the letter to place, sending a
// diagram, clearing the marks). The panel sends nothing itself: what a click asks of
// the shown game goes out through the callbacks the main window sets.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "controls/Bevel.h"
#include "controls/SpeedButton.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TChatMemo;

// The memo line of the k-th diagram of move n: "reference n-k" as a link span.
std::string DiagramLinkLine(int32_t n, int k);
// The diagram number k of a link text "reference n-k" (n and k digits); nothing for any
// other text, including "reference 12-", "reference -3" and "reference 12-3-4".
std::optional<int> DiagramLinkNumber(std::string_view text);

class THTxtForm : public TForm {
public:
    static constexpr int kLetters = 26;

    explicit THTxtForm(TComponent* owner);

    // ---- components ----
    TLabel* lb0 = nullptr;
    TepSpeedButton* ExitBtn = nullptr;  // hidden
    TLabel* lbSeq = nullptr;
    TLabel* lbEval = nullptr;
    TLabel* Helper = nullptr;  // "reference: " and the commentator's name
    TChatMemo* Memo = nullptr;
    TPanel* pMark = nullptr;
    TepBevel* OHBBvl = nullptr;
    TepBevel* OMBBvl = nullptr;
    TepSpeedButton* HelpBtn = nullptr;
    TepSpeedButton* MarkBtn = nullptr;
    TRadioButton* rbMove = nullptr;  // tag 0
    TRadioButton* rbMark = nullptr;  // tag 1
    TComboBox* cbMark = nullptr;
    TCheckBox* MarkTurn = nullptr;

    // ---- state ----
    int MarkMode = 0;    // 0 moves, 1 marks
    int ShownSlot = -1;  // set by the main window when it shows a game

    // ---- links to the main window ----
    // Whether a slot is open (the mark button acts only on an open shown slot).
    std::function<bool(int slot)> IsSlotOpen;
    // The shown game clears the shared marks and sends the clearing.
    std::function<void(int slot)> OnClearMarks;
    // The shown game sends its reference diagram.
    std::function<void(int slot)> OnSendDiagram;
    // The focus goes to the room chat's input line.
    std::function<void()> OnFocusChat;
    // A diagram link of the memo was clicked: diagram k of the shown move.
    std::function<void(int k)> OnOpenDiagram;

    void ShowMarkPanel();
    void HideMarkPanel();
    // Advances the letter to place, but only while MarkTurn is checked.
    void NextMarkLetter();
    void ShowMoveNumber(int n);
    // Called by the main window and the game window; they ask nothing of the panel.
    void UpdatePanel() { }
    void SetPanelMode(int mode) { (void)mode; }
    // The letter index to place (0 for "A").
    int MarkLetter() const;
    bool MarkModeOn() const { return rbMark->Checked(); }

    // ---- events ----
    void FormCreate(TObject* sender);
    void rbMoveClick(TObject* sender);
    void MarkBtnClick(TObject* sender);
    void HelpBtnClick(TObject* sender);
    void pMarkResize(TObject* sender);
    void MemoClick(TObject* sender);
    void MemoContext(TObject* sender, int context, int startOffset, int stopOffset);

private:
    void BuildLayout();
    void FillLetters();
};
