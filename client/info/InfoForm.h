#pragma once
// TInfoForm, the lobby panel: docked into the main window's central panel while the lobby
// tab is shown. It shows the four live games' information (title, players, commentator
// and caster, memo, the players' photos), one button per game and a button that opens
// the chosen game's view, a ticker line for notices to all, the two lobby pages, and the
// lobby chat window in ChatP.
//
// Invariant (CheckConsistency): Selected lies in 0..4; the splitter ratio in [0, +inf).

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/SpeedButton.h"
#include "controls/Splitter.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TSpanMemoU;
class TVfxScrollText;
class TWebPane;

// The lobby information panel: the games, their information, the ticker and the lobby chat's place.
class TInfoForm : public TForm {
public:
    static constexpr int kGames = 4;
    static constexpr int kMinUpper = 65;  // LeftTP at its minimum
    static constexpr int kMinLower = 40;  // what stays below LeftTP at its maximum
    static constexpr int kPageKind = 36;

    // Runs the layout builder (InfoForm.layout.cpp), then FormCreate.
    explicit TInfoForm(TComponent* owner);
    ~TInfoForm() override;

    // ---- components ----
    TPanel* RBaseP = nullptr;
    TPanel* MCtrlP = nullptr;
    std::array<TepSpeedButton*, kGames> GIBtn{};
    TepSpeedButton* MakeSBtn = nullptr;
    TPanel* GInfoP = nullptr;
    TLabel* Title = nullptr;
    TLabel* WName = nullptr;
    TLabel* BName = nullptr;
    TLabel* HName = nullptr;
    TImage* WhitePhoto = nullptr;
    TImage* BlackPhoto = nullptr;
    TSpanMemoU* Memo = nullptr;
    TPanel* WebBP = nullptr;
    TWebPane* WebA = nullptr;
    TPanel* LBaseP = nullptr;
    TPanel* LeftTP = nullptr;
    TVfxScrollText* ScrlText = nullptr;
    TPanel* SlotP = nullptr;
    TWebPane* WebB = nullptr;
    TepSplitter* LSplitter = nullptr;
    TPanel* LeftBP = nullptr;
    TPanel* ChatP = nullptr;

    // ---- links (set by the main window) ----
    // The live folder (photos in its "PImage").
    std::string LiveDir;
    // MakeSBtn with game k (1 to 4) pressed, while logged in.
    std::function<void(int game)> OnShowGame;

    // ---- state ----
    int Selected() const { return selected_; }
    double Ratio() const { return ratio_; }
    bool AtMinimum() const { return atMin_; }
    bool AtMaximum() const { return atMax_; }
    bool Fresh(int game) const { return fresh_.at(static_cast<size_t>(game)); }
    const std::vector<int>& EntrySlots() const { return entrySlots_; }

    // ---- events and calls ----
    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void GIBtn1Click(TObject* sender);
    void MakeSBtnClick(TObject* sender);
    void LSplitterMoved(TObject* sender);
    void LBasePResize(TObject* sender);
    void SetGameSlot(int slot);
    // selected 0, fresh flags set, one slot number (-1) per user-table entry.
    void ResetSlots(int userEntries);
    void ReloadPhotos();
    void ShowBanner(int pageKind);
    // The ticker's line (a notice to all replaces it).
    // Replaces the ticker's text; a running ticker starts the new line at the right edge.
    void SetTickerLine(const std::string& line);
    std::string TickerLine() const;
    void RefreshList() { }
    void UpdateView() { }
    void UpdateHeader() { }

    std::string CheckConsistency() const override;

private:
    void BuildLayout();
    void ShowGame(int game);
    void LoadPhotos(int game);
    void LoadPhoto(TImage* image, const std::string& field, const char* fallback);
    int selected_ = 0;
    bool firstShow_ = true;
    double ratio_ = 0.8;
    bool atMin_ = false;
    bool atMax_ = false;
    std::array<bool, kGames> fresh_{};
    std::vector<int> entrySlots_;
};

// The lobby panel, nullptr while there is none.
TInfoForm* InfoForm();

// The file a photo field names inside the photo folder, or "" when the field is empty or
// is not a plain file name (no folders, no "..": it comes from the network).
std::string PhotoPath(const std::string& liveDir, const std::string& field);
