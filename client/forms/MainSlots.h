#pragma once
// The game slots' state and handlers: the five slots, their game windows, the shared
// board painter and tool bar, the file being received into the photo folder, and the
// session's game messages up to the call into a slot's game window.
// The main window calls the hooks below at fixed points; reach the window with
// static_cast<TMainForm&>(*this). The mixin is the game windows' host (IGameHost).

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "client/game/FileTransfer.h"
#include "client/game/GameHost.h"
#include "client/game/GameSlot.h"
#include "client/session/Packets.h"

class TCustomForm;
class TSpeedButton;
class TPanel;
class TBoardBox;
class TVeskGoPB;

class TMainSlots : public IGameHost {
public:
    TMainSlots();
    ~TMainSlots() override;

    // FormCreate, after the session socket exists: bind the session's game handlers.
    void BindSlotHandlers();
    // FormCreate: tool bar, navigation buttons, the paint box and the shared painter.
    void CreateSlotResources();
    // Program block, after the lobby panel: the reference-diagram window (not built:
    // there is no diagram window yet).
    void CreateReferenceWindow() { }
    // FormDestroy, first: the game windows ask this part of the main window while they
    // are freed, so they go while the whole window still exists (the main window's own
    // destruction would free its mixins before its components).
    void FreeGameWindows();
    // FormDestroy: the painter goes before the paint box its owner frees.
    void FreeSlotResources();
    // All five slots closed, all five game-information records out of use.
    void CloseAllSlots();
    // Closes a file still being received.
    void CloseReceivingFile() { FileReceiver.Close(); }
    bool IsSlotOpen(int slot) const { return IsSlotNumber(slot) && Slots[size_t(slot)].Open; }
    // The game window of a slot (0 to 4), nullptr while there is none.
    TCustomForm* GameFormOfSlot(int slot);
    // Leaving a game view: the game window keeps the painter's marks.
    void LeaveGameView(int slot);
    // Entering a game view, after the game window is docked and shown.
    void EnterGameView(int slot);
    // CastBtn's click: the caster dialog would be shown modally here; there is no caster
    // dialog yet, so nothing is sent.
    void ShowCasterDialog() { }
    // Main timer, once a second while a game view is shown: the move-queue indicator.
    void TickQueueIndicator(int slot);

    // ---- handlers of the game messages ----
    void GameOpened(const TGameOpenPacket& p);
    void GameInfoReceived(const TGameInfoPacket& p);
    void ClockRunReceived(const TGameControlPacket& p);
    void ClockSetReceived(const TClockSetPacket& p);
    void GameClosed(const TGameControlPacket& p);
    void MarksReceived(const TMarksPacket& p);
    void MoveReceived(const TMovePacket& p);
    void MoveListReceived(const TMoveListPacket& p);
    void CommentaryReceived(const TCommentaryPacket& p);
    void FileChunkReceived(const TFileChunkPacket& p);
    void TimeRecordReceived(const TTimeRecordPacket& p);
    void ScheduleSetReceived(const TSchedulePacket& p);
    // A diagram link clicked in the commentary: the shown game opens diagram k.
    void ForwardToActiveGame(const std::string& text);

    // ---- IGameHost ----
    bool IsShownSlot(int slot) const override;
    TGameSlot& SlotRecord(int slot) override { return Slots[size_t(slot)]; }
    TVeskGoPB* SharedPainter() override { return Painter.get(); }
    TBoardBox* SharedPaintBox() override { return PaintBox; }
    TSession* GameSession() override;
    std::string LiveFolder() const override;
    bool HasUserTable() const override;
    int OwnUserNo() const override;
    bool HasWatermark() const override;
    void LendButtons(TGameForm& form) override;

    std::array<TGameSlot, kSlotCount> Slots;
    TFileReceiver FileReceiver;
    std::unique_ptr<TVeskGoPB> Painter;
    TBoardBox* PaintBox = nullptr;
    std::array<TPanel*, 4> ToolBevels{};
    std::array<TSpeedButton*, 4> ToolButtons{};
    std::array<TSpeedButton*, 6> NavButtons{};
    // Texts the move-time and schedule replies showed (last first); for tests.
    std::string LastReplyText;

private:
    TGameForm* GameOf(int slot);
    void ShowReply(const std::string& text);
};
