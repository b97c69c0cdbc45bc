#pragma once
// A stand-in for the main window in tests and benchmarks of the game window: five slot
// records, a chosen shown slot, the shared painter on its own paint box, and a
// recording of what the game window asked of the commentary panel.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "client/game/CommentaryPanel.h"
#include "client/game/GameControls.h"
#include "client/game/GameHost.h"
#include "client/game/GameSlot.h"
#include "client/painter/BoardPainter.h"
#include "resources/pictures/Pictures.h"

class TGameTestHost : public IGameHost {
public:
    // The painter's paint box is owned by `owner` (a form of the test).
    explicit TGameTestHost(TComponent* owner = nullptr)
    {
        if (owner) {
            box = new TBoardBox(owner);
            box->SetName("PaintBox");
            painter = std::make_unique<TVeskGoPB>(
                box, &SharedResourceBitmap("bedge"), &SharedResourceBitmap("based"));
            box->SetPainter(painter.get());
        }
    }

    int shownSlot = -1;
    bool watermark = false;
    bool userTable = true;
    std::string liveFolder = "/nonexistent";  // none: a test that needs one sets its own
    std::array<TGameSlot, kSlotCount> slots;
    std::unique_ptr<TVeskGoPB> painter;
    TBoardBox* box = nullptr;
    TSession* session = nullptr;
    std::vector<int> moveNumbers;
    int commentaryClears = 0;
    // The commentary memo as the window filled it: notices and lines in order.
    std::vector<std::string> commentary;
    bool markMode = false;
    int markLetter = 0;
    bool casterVisible = false;
    bool diagramButton = true;
    int lobbyReturns = 0;
    TCHelpForm* diagram = nullptr;
    TSEvalForm* popup = nullptr;

    bool IsShownSlot(int slot) const override { return slot == shownSlot; }
    TGameSlot& SlotRecord(int slot) override { return slots[size_t(slot)]; }
    TVeskGoPB* SharedPainter() override { return painter.get(); }
    TBoardBox* SharedPaintBox() override { return box; }
    TSession* GameSession() override { return session; }
    std::string LiveFolder() const override { return liveFolder; }
    bool HasUserTable() const override { return userTable; }
    int OwnUserNo() const override { return 7; }
    bool HasWatermark() const override { return watermark; }
    void ShowMoveNumber(int n) override { moveNumbers.push_back(n); }
    void ClearCommentary() override
    {
        ++commentaryClears;
        commentary.clear();
    }
    void AddCommentaryNotice(const std::string& text) override { commentary.push_back(text); }
    void AddCommentaryLine(const std::string& text) override { commentary.push_back(text); }
    void AddDiagramLink(int32_t n, int k) override { commentary.push_back(DiagramLinkLine(n, k)); }
    bool MarkModeOn() const override { return markMode; }
    int MarkLetter() const override { return markLetter; }
    void NextMarkLetter() override { markLetter = (markLetter + 1) % 26; }
    bool DiagramButtonEnabled() const override { return diagramButton; }
    TCHelpForm* DiagramWindow() override { return diagram; }
    TSEvalForm* EvalPopup() override { return popup; }
    bool CasterButtonVisible() const override { return casterVisible; }
    void RequestLobbyReturn() override { ++lobbyReturns; }
};
