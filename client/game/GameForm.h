#pragma once
// TGameForm: the window of one game slot. It keeps the game's board, its modes (live,
// browse, review) with a stack of saved positions, the players' clocks, and applies the
// slot's moves from the server, directly or from the slot's queue. While it is the
// shown window it draws through the shared painter, otherwise it keeps its marks in
// its own grid.
//
// Invariant (CheckGameConsistency): 0 <= StackDepth <= kModeStackSize; Mode is 12, 9 or 2
// and is 12 exactly when the stack is empty; the board is consistent; ClockSide is 0 or
// 1; LiveMoves >= 0.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "board/GoBoard.h"
#include "client/game/GameClock.h"
#include "client/game/GameHost.h"
#include "client/painter/MarkValues.h"
#include "client/painter/BoardPainter.h"
#include "client/records/GameRecord.h"
#include "client/session/Packets.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TepSpeedButton;
class TepSplitter;
class TepBevel;
class TepLabelButton;
class TPhotoBox;
class TBoardBox;
class TGameSlot;

constexpr uint8_t ModeLive = 12;
constexpr uint8_t ModeBrowse = 9;
constexpr uint8_t ModeReview = 2;

// Navigation tags: start, back 5, back 1, forward 1, forward 5, end.
enum TNavTag : int {
    NavStart = 10,
    NavBack5 = 11,
    NavBack1 = 12,
    NavForward1 = 13,
    NavForward5 = 14,
    NavEnd = 15
};

// A mode left for browsing, and the move count to return to.
struct TModeStackEntry {
    uint8_t Mode = ModeLive;  // the mode to return to
    int32_t MoveCount = 0;    // the move count at push time
    int32_t LineEnd = 0;      // the board's line end at push time (a caster may stand below it)
    TGoBoardState State;      // the board at push time
};

// The game information of a record opened from a file, as the reader read it (UTF-8).
struct TShownRecordInfo {
    std::string Title;
    std::string Black;
    std::string White;
    std::string Date;
};

// A game view: board, clocks, players and browsing of one slot.
class TGameForm : public TForm {
public:
    static constexpr int kModeStackSize = 10;
    static constexpr uint32_t kTimerInterval = 200;
    static constexpr TColor kVarIdleColour = 0xCCC7BE;
    static constexpr TColor kVarBusyColour = 0x14A1F2;

    TGameForm(TComponent* owner, IGameHost* host);
    ~TGameForm() override;
    // From now on the window counts as hidden and sends nothing (the window is going).
    void DetachHost()
    {
        host_ = nullptr;
        Painter = nullptr;
    }

    // --- components (the layout builder creates them) -------------------------------
    TPanel* LBaseP = nullptr;  // the board's base
    TPanel* RBaseP = nullptr;  // everything right of the board
    TPanel* InfoP = nullptr;   // photos, names, clocks, prisoners
    TPanel* CtrlP = nullptr;   // tool buttons and the caster's buttons
    TPanel* VBtnP = nullptr;   // navigation buttons
    TPanel* MainP = nullptr;   // commentary and chat
    TPanel* ChatP = nullptr;
    TPanel* VarBP = nullptr;  // behind VarBtn; blinks while moves are queued
    TLabel* Title = nullptr;
    TLabel* BName = nullptr;
    TLabel* WName = nullptr;
    TLabel* lbBTime = nullptr;
    TLabel* lbWTime = nullptr;
    TLabel* lbBTick = nullptr;
    TLabel* lbWTick = nullptr;
    TLabel* lbBDied = nullptr;
    TLabel* lbWDied = nullptr;
    TPhotoBox* BPhoto = nullptr;
    TPhotoBox* WPhoto = nullptr;
    TepSplitter* LSplitter = nullptr;  // above ChatP: resizes the chat panel
    TepBevel* NBOBvl = nullptr;        // under NextBtn
    TepBevel* GBOBvl = nullptr;        // under GameBtn
    TepBevel* BVOBvl = nullptr;        // around the navigation buttons
    TepSpeedButton* VarBtn = nullptr;
    TepSpeedButton* NextBtn = nullptr;
    TepSpeedButton* GameBtn = nullptr;
    TepSpeedButton* UTimeBtn = nullptr;
    TepSpeedButton* StartBtn = nullptr;
    TepSpeedButton* SLunchBtn = nullptr;
    TepSpeedButton* ALunchBtn = nullptr;
    TTimer* Timer = nullptr;
    // The main window's tool bevels, tool buttons and navigation buttons, lent to the
    // shown window (IGameHost::LendButtons fills them; any may be nullptr).
    std::array<TControl*, 4> ToolBevels{};
    std::array<TControl*, 4> ToolButtons{};
    std::array<TControl*, 6> NavButtons{};
    // The main window's prisoner box and points button, lent as well (may be nullptr).
    TControl* PrisonerBox = nullptr;
    TepLabelButton* PointBtn = nullptr;

    // --- state -----------------------------------------------------------------------
    int Slot = 0;
    bool Muted = false;
    bool ChatAtMinimum = false;
    bool ChatAtMaximum = false;
    double ChatRatio = 0.45;
    uint8_t BoardSize = 19;
    uint8_t Handicap = 0;
    uint8_t OpenByte30 = 0;
    uint8_t Komi = 0;
    uint32_t BlackClock = 0;
    uint32_t WhiteClock = 0;
    uint32_t BaseTime = 0;
    uint8_t ByoyomiSeconds = 0;
    uint8_t ByoyomiCount = 0;
    uint8_t ClockSide = 0;
    TMarkGrid OffscreenMarks{};
    bool LocalReview = false;
    bool ServerReview = false;
    bool MarksReceived = false;
    TVeskGoPB* Painter = nullptr;
    uint8_t Mode = ModeLive;
    uint8_t LastLiveMode = ModeLive;
    std::string LastDiagramCode;
    // Move numbers asked for with the tool button (the board numbers review moves anyway).
    bool NumbersOn = false;
    int32_t LastNumber = 0;
    // The live game's move count: what the clocks run on while the board is browsed.
    int32_t LiveMoves = 0;
    std::string CommentatorName;  // UTF-8 as shown (cleaned), "None" when empty
    // A record shown from a file (slot 4): its information as read, which saving it
    // writes back. Live games have none: theirs is the slot's information table. Every
    // game, live or read, comes to a window through ResetView, which forgets it.
    std::optional<TShownRecordInfo> RecordInfo;

    TGoBoard& Board() { return *board_; }
    const TGoBoard& Board() const { return *board_; }
    int StackDepth() const { return stackDepth_; }
    const TModeStackEntry& StackEntry(int i) const { return (*stack_)[size_t(i)]; }
    // Moves played from the queue, and pushes refused because the stack was full.
    uint64_t RefusedPushes() const { return refusedPushes_; }

    // --- called by the main window ----------------------------------------------------
    void ResetView();
    void StartGame(int slot, const TGameOpenPacket& open);
    void ShowGameInfo();
    bool IsLiveIdle() const { return Mode == ModeLive && !ServerReview && !LocalReview; }
    void ApplyServerMove(const TMovePacket& move);
    void ApplyQueuedMoves();
    void LoadMoveList(const TMoveListPacket& list);
    // Slot 4: a game record's moves (3-byte items, x 0 a pass) with its two names, on a
    // board of its lines (2 to 19; live games are always 19); setup, when given, sets
    // the record's position on the empty board before the moves. The record's komi and
    // time settings stand where it gives them, the window's defaults elsewhere.
    void ClearGame(const TMoveListPacket& moves, const std::string& blackName,
        const std::string& whiteName, int32_t lines = 19,
        const std::function<void(TGoBoard&)>& setup = {}, const TRecordSettings& settings = {});
    void ShowClock(int side, uint32_t word);
    void RunClock(bool on);
    void ApplyMarks(const TMarksPacket& marks);
    // A commentator's shared review: a step echoed by the server (53035) and the whole
    // review given to one who joins it (52030).
    void ApplyReviewStep(const TReviewStepPacket& step);
    void EnterReview(const TReviewSnapshotPacket& snapshot);
    // The window becomes the shown one (after the main window docked it).
    void RefreshShown();
    // The window stops being the shown one: the painter's marks are kept.
    void StoreMarks();

    // --- modes and navigation -----------------------------------------------------------
    // False when the stack is full (nothing changes then).
    bool PushMode(uint8_t mode, const TGoBoardState& snapshot);
    void LeaveMode();
    void NavButtonClick(int tag);
    void Navigate(int tag);
    int32_t ShownMoveNumber() const;

    // The review button: a viewer's own review begins (tag 1) and ends (tag 2).
    void VarBtnClick();
    // The painter's click (button, point), bound while the window is shown.
    void OnBoardClick(TMouseButton button, int x, int y);

    // --- marks, review steps, diagrams and tools -----------------------------------------
    // The painter's labels as 53015 (shown window only; at most 400).
    void SendMarks();
    // Clears the labels; with send, a commentator who received marks sends the clearing.
    void ClearMarks(bool send);
    void SendReviewStep(int32_t moveNumber, int x, int y, uint8_t kind);
    // The review's variation, labels and the pending comment lines as 55000.
    void SendReferenceDiagram();
    // The commentary memo lists the notes of ShownMoveNumber.
    void ListMoveNotes();
    // Diagram k (from 1) of the shown move, in the reference-diagram window.
    void OpenRefDiagram(int k);
    void ShowRefDiagram(const std::string& code);
    // The estimator's map of the painter's stones, drawn; returns the four counts.
    TEvalCounts EvaluatePosition();
    // The popup's close: the overlay goes (when shown) and the popup hides.
    void HideEvaluation();
    void ToolButtonClick(int tag);
    // Tool 2: move numbers on or off.
    void SetMoveNumbers(bool on);

    // --- roles -----------------------------------------------------------------------
    bool IsShown() const;
    bool IsCaster() const;
    bool IsCommentator() const;
    // The commentator who composes diagrams (the slot's "d" name).
    bool IsDiagramCommentator() const;

    // --- clock -----------------------------------------------------------------------
    void TimerTimer();
    uint64_t LastStamp() const { return clock_.LastStamp(); }

    // --- layout ----------------------------------------------------------------------
    void LBasePResize();
    void RBasePResize();
    void BasePResize();
    // The splitter moved: the chat panel keeps 24 pixels at least and leaves 32 above
    // it; the ratio kept for later resizes.
    void LSplitterMoved();
    void InfoPResize();
    void LoadStoneBitmaps(int pixels);
    void LoadPhotos();

    // The caster's buttons.
    void UTimeBtnClick();
    void ScheduleBtnClick(int tag);

    std::string CheckGameConsistency() const;

    // Moves whose move sound was asked for (tests and benchmarks read it).
    uint64_t SoundRequests() const { return soundRequests_; }

private:
    // Creates the components, sets their properties and binds their events.
    void BuildLayout();
    TGameSlot* SlotRecord() const;
    void BindBoardEvents();
    void PointChanged(int32_t x, int32_t y, uint8_t stone, int32_t mark);
    void MovePlayed(const TMoveInfo& info);
    void PlayMoveSound();
    void UpdateWatermark();
    void ShowPrisoners(const TMoveInfo& info);
    // Undoes while the move count is at least n; stops when the board refuses.
    void TakeBackTo(int32_t n);
    // Plays one move from the network (x 0, y 0: a pass; points off the board skipped).
    void PlayNetworkMove(int x, int y);
    // Plays the game's move n: later moves are taken back, and a board stepped back below
    // it goes forward along its line first, so the move lands as move n.
    void LandNetworkMove(int32_t n, int x, int y);
    void RestoreModeState(const TModeStackEntry& entry);
    // PushMode's own part: the entry, the mode, the look and the board.
    void PushEntry(uint8_t mode, const TGoBoardState& snapshot);
    // Redo or undo towards move n, clamped to the line; stops when the board refuses.
    void GoToMove(int32_t n);
    // GoToMove for the shared review's start, jumps and snapshots: a move beyond the
    // board's line is reached through the live game's moves, the queued ones included,
    // while the board stands on the live game's line. The queue stays as it is: the
    // return to live drains it onto the restored board, so no move is played twice.
    void ReachMove(int32_t n);
    // The board's line is the live game's line as it stood when the first mode was
    // pushed (not a review's variation).
    bool OnLiveLine() const;
    // A commentator's review begins on the board as it stands (from a start step or a
    // review snapshot).
    void StartServerReview();
    // Review moves are numbered 1, 2, 3 from the board's current move.
    void NumberFromHere();
    void SetVarButton(int tag);
    // The side whose clock runs: the board's side to move (a handicap gives White the
    // first move).
    void FollowClockSide();
    void SetTickTexts();
    uint64_t NowMs() const;
    bool LoadPhoto(TPhotoBox* box, const std::string& name, const char* fallback);

    IGameHost* host_;
    std::unique_ptr<TGoBoard> board_;
    std::unique_ptr<std::array<TModeStackEntry, kModeStackSize>> stack_;
    int stackDepth_ = 0;
    uint64_t refusedPushes_ = 0;
    TClockCounter clock_;
    uint64_t soundRequests_ = 0;
    std::shared_ptr<const struct TWaveSound> moveSound_;
    std::string moveSoundPath_;
};

// The component name of slot s's window ("GameForm1" to "GameForm5"); names are unique
// per owner, and the main window owns all five.
std::string GameFormName(int slot);
