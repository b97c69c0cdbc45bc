#pragma once
// TMainSlots, the main window's game part: the five slots, their game windows, the
// shared board painter and tool bar, the file being received into the photo folder,
// and the session's game messages up to the call into a slot's game window. It is the
// game windows' host (IGameHost) and asks the main window only through ISlotsHost.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "client/chat/FreeWatch.h"
#include "client/game/FileTransfer.h"
#include "client/game/GameHost.h"
#include "client/game/GameSlot.h"
#include "client/session/Packets.h"

class TBitmap;
class TComponent;
class TCustomForm;
class TCHelpForm;
class TGCastForm;
class THTxtForm;
class TNoteMessage;
class TSEvalForm;
class TepSpeedButton;
class TepBevel;
class TepLabelButton;
class TPhotoBox;
class TBoardBox;
class TSession;
class TVeskGoPB;

// What the game part needs of the main window around it.
class ISlotsHost {
public:
    virtual ~ISlotsHost() = default;
    // The owner of the game windows, the paint box and the buttons.
    virtual TComponent* PartsOwner() = 0;
    virtual TSession& PartsSession() = 0;
    // 0 for the lobby, slot + 1 for a game view.
    virtual int ShownTab() const = 0;
    // The user list is arriving (commentary notices wait meanwhile).
    virtual bool UserListActive() const = 0;
    // Shows or hides a tab's button.
    virtual void ShowTabButton(int tab, bool show) = 0;
    // Back to the lobby as a click on its button would go; nothing while it is shown.
    virtual void ReturnToLobby() = 0;
    // The caster's button, for the commentator a game names.
    virtual void ShowCastButton() = 0;
    // The live folder's watermark bitmaps, nullptr until both are loaded.
    virtual TBitmap* WatermarkI() = 0;
    virtual TBitmap* WatermarkM() = 0;
    // The lobby panel: information of a live game arrived, or a game closed.
    virtual void LobbyGameInfo(int slot) = 0;
    virtual void LobbyGameClosed(int slot) = 0;
    // The caster's button is shown (the caster dialog's end actions, saving records).
    virtual bool CastButtonShown() const = 0;
    // The focus goes to the room chat's input line (a click on the commentary).
    virtual void FocusRoomChatLine() = 0;
};

// The main window's game part and the game windows' host.
class TMainSlots : public IGameHost {
public:
    explicit TMainSlots(ISlotsHost& host);
    ~TMainSlots() override;
    TMainSlots(const TMainSlots&) = delete;
    TMainSlots& operator=(const TMainSlots&) = delete;

    // FormCreate: tool bar, navigation buttons, the paint box and the shared painter.
    void CreateSlotResources();
    // Program block, after the lobby panel: the reference-diagram window, owned by the
    // application.
    void CreateReferenceWindow();
    // FormShow, with the chat windows: the commentary panel and its note writer.
    void CreateCommentaryPanel(int fontSize);
    // FormDestroy: the diagram window outlives the main window and stops asking it.
    void ForgetReferenceWindow();
    // FormDestroy, first: the game windows ask this part while they are freed, so they
    // go while the whole main window still exists (its parts go before its components).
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
    // A slot's game window for a new game: made (owned by the main window) or reset.
    TGameForm& FreshGameForm(int slot);
    // Leaving a game view: the game window keeps the painter's marks.
    void LeaveGameView(int slot);
    // Entering a game view, after the game window is docked and shown.
    void EnterGameView(int slot);
    // CastBtn's click: the caster dialog, modally; on OK the message of the page chosen.
    void ShowCasterDialog();
    // What the caster dialog's OK sends (the dialog is read, not freed).
    void SendCasterSettings(const TGCastForm& dialog);
    // Main timer, once a second while a game view is shown: the move-queue indicator.
    void TickQueueIndicator(int slot);

    // ---- handlers of the game messages ----
    void GameOpened(const TGameOpenPacket& p);
    void GameInfoReceived(const TGameInfoPacket& p);
    void ClockRunReceived(const TGameControlPacket& p);
    void ClockSetReceived(const TClockSetPacket& p);
    void GameClosed(const TGameControlPacket& p);
    void MarksReceived(const TMarksPacket& p);
    void ReviewStepReceived(const TReviewStepPacket& p);
    void ReviewSnapshotReceived(const TReviewSnapshotPacket& p);
    void MoveReceived(const TMovePacket& p);
    void MoveListReceived(const TMoveListPacket& p);
    void CommentaryReceived(const TCommentaryPacket& p);
    void FileChunkReceived(const TFileChunkPacket& p);
    void TimeRecordReceived(const TTimeRecordPacket& p);
    void ScheduleSetReceived(const TSchedulePacket& p);
    // A diagram link clicked in the commentary: the shown game opens diagram k.
    void ForwardToActiveGame(int k);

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
    void ShowMoveNumber(int moveCount) override;
    void ClearCommentary() override;
    void ShowMarkPanel(bool show) override;
    void SetCommentaryHelper(const std::string& text) override;
    void AddCommentaryNotice(const std::string& text) override;
    void AddCommentaryLine(const std::string& text) override;
    void AddDiagramLink(int32_t n, int k) override;
    bool MarkModeOn() const override;
    int MarkLetter() const override;
    void NextMarkLetter() override;
    bool DiagramButtonEnabled() const override;
    TCHelpForm* DiagramWindow() override { return Diagram; }
    TSEvalForm* EvalPopup() override { return Evaluation; }
    bool CasterButtonVisible() const override;
    void RequestLobbyReturn() override;

    std::array<TGameSlot, kSlotCount> Slots;
    TFileReceiver FileReceiver;
    std::unique_ptr<TVeskGoPB> Painter;
    TBoardBox* PaintBox = nullptr;
    // Ten tool bevels and buttons exist; the first kLentTools are lent to the shown game.
    static constexpr size_t kToolCount = 10;
    static constexpr size_t kLentTools = 4;
    std::array<TepBevel*, kToolCount> ToolBevels{};
    std::array<TepSpeedButton*, kToolCount> ToolButtons{};
    std::array<TepSpeedButton*, 6> NavButtons{};
    TPhotoBox* PrisonerBox = nullptr;    // "img0", lent to the shown game window
    TepLabelButton* PointBtn = nullptr;  // "현재 99999점" under "img31", lent as well
    THTxtForm* Commentary = nullptr;     // owned by the main window
    TSEvalForm* Evaluation = nullptr;    // owned by the main window
    TCHelpForm* Diagram = nullptr;       // owned by the application
    std::unique_ptr<TNoteMessage> CommentaryNote;
    // Texts the move-time and schedule replies showed (last first); for tests.
    std::string LastReplyText;

private:
    std::unique_ptr<TFreeWatch> diagramWatch_;
    TGameForm* GameOf(int slot);
    void ShowReply(const std::string& text);
    ISlotsHost& host_;
};
