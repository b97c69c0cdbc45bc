#pragma once
// The game slots' state and handlers: the five slots, their game windows, the shared
// board painter and tool bar, the commentary panel and the reference-diagram window.
// Owned by the game-slot work; the main window calls the hooks below at fixed points.
// Each hook is an inline no-op until its owner replaces the body with a declaration
// and defines it in MainSlots.cpp (reach the window with static_cast<TMainForm&>(*this)).

class TCustomForm;

class TMainSlots {
public:
    // FormCreate, after the session socket exists: bind the session's game handlers.
    void BindSlotHandlers() {}
    // FormCreate: tool bar, navigation buttons, board bitmaps, stone sets, painter,
    // photo images, the caption-and-glyph button and the evaluation popup.
    void CreateSlotResources() {}
    // Program block, after the lobby panel: the reference-diagram window.
    void CreateReferenceWindow() {}
    // FormDestroy: frees what CreateSlotResources made.
    void FreeSlotResources() {}
    // All five slots closed, all five game-information records out of use.
    void CloseAllSlots() {}
    // Closes a file still being received.
    void CloseReceivingFile() {}
    bool IsSlotOpen(int slot) const { (void)slot; return false; }
    // The game window of a slot (0 to 4), nullptr while there is none.
    TCustomForm* GameFormOfSlot(int slot) { (void)slot; return nullptr; }
    // Leaving a game view, before the main window undocks and hides its game window:
    // hide the evaluation popup, keep the marks.
    void LeaveGameView(int slot) { (void)slot; }
    // Entering a game view, after the game window is docked and shown and the room chat
    // moved in: dock the commentary panel, tell it the slot, refresh the game window.
    void EnterGameView(int slot) { (void)slot; }
    // CastBtn's click (caster only): the caster dialog.
    void ShowCasterDialog() {}
    // Main timer, once a second while a game view is shown: the move-queue indicator.
    void TickQueueIndicator(int slot) { (void)slot; }
};
