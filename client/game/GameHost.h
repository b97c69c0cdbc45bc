#pragma once
// What a game window needs of the main window that owns it: whether it is the shown
// one, its slot record, the shared painter and paint box, the session to send on, the
// live folder and the commentary panel. The main window's game part (TMainSlots)
// implements it; tests give a fake.

#include <cstdint>
#include <string>

class TBoardBox;
class TCHelpForm;
class TGameForm;
class TSEvalForm;
class TGameSlot;
class TSession;
class TVeskGoPB;
class TWinControl;

// What a game window asks of its host.
class IGameHost {
public:
    virtual ~IGameHost() = default;
    // The main window's shown tab is slot + 1.
    virtual bool IsShownSlot(int slot) const = 0;
    virtual TGameSlot& SlotRecord(int slot) = 0;
    // The shared painter and its paint box (nullptr while there are none).
    virtual TVeskGoPB* SharedPainter() = 0;
    virtual TBoardBox* SharedPaintBox() = 0;
    // The session to send on (nullptr: nothing is sent).
    virtual TSession* GameSession() = 0;
    // The live folder (photos in its "PImage", the move sound "baduk.wav").
    virtual std::string LiveFolder() const = 0;
    // The session's user table exists (the clocks are shown only then).
    virtual bool HasUserTable() const = 0;
    // The own user number and login names, for roles and senders.
    virtual int OwnUserNo() const = 0;

    // The live folder's watermark bitmaps exist (the painter draws them).
    virtual bool HasWatermark() const { return false; }

    // The commentary panel, while the slot is shown.
    virtual void ShowMoveNumber(int moveCount) { (void)moveCount; }
    virtual void ClearCommentary() { }
    virtual void ShowMarkPanel(bool show) { (void)show; }
    virtual void SetCommentaryHelper(const std::string& text) { (void)text; }
    // Texts from the network or a file, as received: the host cleans them of the control
    // bytes that the memo reads as span keys, so that no note can forge a link or a style.
    virtual void AddCommentaryNotice(const std::string& text) { (void)text; }
    virtual void AddCommentaryLine(const std::string& text) { (void)text; }
    // The link to diagram k (from 1) of move n: the one line that carries span keys.
    virtual void AddDiagramLink(int32_t n, int k) { (void)n, (void)k; }
    // The commentary panel's mark mode and the letter to place (0 for "A"); advancing
    // the letter happens only while the panel's letter turn is on.
    virtual bool MarkModeOn() const { return false; }
    virtual int MarkLetter() const { return 0; }
    virtual void NextMarkLetter() { }
    // The panel's diagram button is enabled.
    virtual bool DiagramButtonEnabled() const { return false; }
    // The reference-diagram window and the evaluation popup (nullptr while none exist).
    virtual TCHelpForm* DiagramWindow() { return nullptr; }
    virtual TSEvalForm* EvalPopup() { return nullptr; }
    // The main window's caster button is visible.
    virtual bool CasterButtonVisible() const { return false; }
    // Back to the lobby at the main timer's next second.
    virtual void RequestLobbyReturn() { }
    // The main window's tool bevels and buttons and navigation buttons, put into the
    // form's ToolBevels, ToolButtons and NavButtons with their clicks bound to it.
    virtual void LendButtons(TGameForm& form) { (void)form; }
};
