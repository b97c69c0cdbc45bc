#pragma once
// TGCastForm: the caster's settings dialog, shown modally by the main window's caster
// button. Three pages: game start (clocks and komi), game information (names, photos,
// title and description) and other settings (clock actions, remaining times, the end
// of the game or of the broadcast). The dialog sends nothing: it checks that a game was
// chosen and records which page was confirmed and which action was picked; the main
// window reads its controls after OK.

#include <functional>

#include "controls/FocusButton.h"
#include "controls/SpeedButton.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Forms.h"
#include "platform/ui/SpinEdit.h"
#include "platform/ui/StdCtrls.h"

class TGCastForm : public TForm {
public:
    // Page confirmed.
    enum { PageGameStart = 1, PageGameInfo = 2, PageSettings = 3 };
    // Actions of page 3 (the radio buttons' tags).
    enum {
        ActionNone = 0,
        ActionClockStop = 1,
        ActionClockRun = 2,
        ActionBlackTime = 3,
        ActionWhiteTime = 4,
        ActionGameEnd = 5,
        ActionBroadcastStop = 6
    };
    static constexpr int kGames = 4;

    // slotOpen tells whether a slot (0..3) carries a game; casterVisible whether the
    // main window shows its caster button.
    TGCastForm(TComponent* owner, std::function<bool(int slot)> slotOpen,
        std::function<bool()> casterVisible);

    // ---- components ----
    TComboBox* cbGameN = nullptr;
    TPageControl* PageCtrl = nullptr;
    TTabSheet* ts1 = nullptr;
    TTabSheet* ts2 = nullptr;
    TTabSheet* ts3 = nullptr;
    TComboBox* cbBaseT = nullptr;
    TComboBox* cbTickT = nullptr;
    TComboBox* cbTickC = nullptr;
    TSpinEdit* sEdit = nullptr;  // komi
    TEdit* Title = nullptr;
    TEdit* BPName = nullptr;
    TEdit* WPName = nullptr;
    TEdit* Helper = nullptr;
    TEdit* Caster = nullptr;
    TEdit* BFName = nullptr;
    TEdit* WFName = nullptr;
    TMemo* Memo = nullptr;
    TSpinEdit* seBTime = nullptr;
    TSpinEdit* seWTime = nullptr;
    TRadioButton* rbTimeOff = nullptr;
    TRadioButton* rbTimeOn = nullptr;
    TRadioButton* rbBTime = nullptr;
    TRadioButton* rbWTime = nullptr;
    TRadioButton* rbGameEnd = nullptr;
    TRadioButton* rbLiveStop = nullptr;
    TRadioButton* rbCancel = nullptr;
    TepFocusButton* OkBtn = nullptr;
    TepFocusButton* CcBtn = nullptr;

    // ---- what the main window reads after OK ----
    int PageConfirmed = 0;
    int Action = ActionNone;
    // The chosen game's slot, -1 when none.
    int GameSlot() const { return cbGameN->ItemIndex(); }

    // ---- events ----
    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void PageCtrlChange(TObject* sender);
    void cbGameNChange(TObject* sender);
    void OKButtonClick(TObject* sender);
    void CcBtnClick(TObject* sender);
    void TitleKeyPress(TObject* sender, char16_t& key);
    void rbCancelClick(TObject* sender);

    void FillGamePage();
    void FillInfoPage();
    void FillSettingsPage();

private:
    void BuildLayout();
    void ClearInfoPage();
    bool ChosenSlotOpen() const;
    std::function<bool(int)> slotOpen_;
    std::function<bool()> casterVisible_;
};
