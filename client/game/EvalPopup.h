#pragma once
// TSEvalForm: the borderless popup over the shown game that gives the result of the
// position evaluation: sure territory and thickness of each side. Closing it (its close
// button or a click on its panel) goes through the shown game window, which drops the
// overlay on the board as well.

#include <cstdint>
#include <functional>

#include "controls/SpeedButton.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TSEvalForm : public TForm {
public:
    explicit TSEvalForm(TComponent* owner);

    TPanel* Panel1 = nullptr;
    TLabel* lb0 = nullptr;
    TLabel* Label1 = nullptr;  // Black's territory caption
    TLabel* Label2 = nullptr;  // Black's thickness caption
    TLabel* Label3 = nullptr;  // White's territory caption
    TLabel* Label4 = nullptr;  // White's thickness caption
    TLabel* lbBI = nullptr;    // Black's territory
    TLabel* lbBP = nullptr;    // Black's thickness
    TLabel* lbWP = nullptr;    // White's thickness
    TLabel* lbWI = nullptr;    // White's territory
    TLabel* lb10 = nullptr;
    TepSpeedButton* CBtn = nullptr;

    // Set by the shown game window: it drops the overlay and hides the popup.
    std::function<void()> OnHideRequest;

    void ShowCounts(int32_t blackTerritory, int32_t blackThickness, int32_t whiteThickness,
        int32_t whiteTerritory);

    void FormShow(TObject* sender);
    void CBtnClick(TObject* sender);
    void Image2Click(TObject* sender);

private:
    void BuildLayout();
    void RequestHide();
};
