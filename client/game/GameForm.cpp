/*
 * Implements the game window for one slot. It holds its own board, whose point and move events go
 * to the shared painter while this slot is shown, and into OffscreenMarks otherwise. Server moves,
 * queued moves, move lists and loaded records all reach the board through PlayNetworkMove, and the
 * clock words follow those moves. Browsing and reviews push the live state onto a mode stack;
 * LeaveMode pops it and replays the saved line. RefreshShown must run when the slot becomes the
 * shown one: it takes the lent buttons, the shared paint box and the painter, and binds the
 * painter's clicks to this window.
 */
#include "client/game/GameForm.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "client/app/SessionVariables.h"
#include "client/app/ShowNotify.h"
#include "client/app/StringCache.h"
#include "client/chat/ChatLine.h"
#include "client/game/ClickRules.h"
#include "client/game/DiagramForm.h"
#include "client/game/FileTransfer.h"
#include "client/game/GameControls.h"
#include "client/game/GameSlot.h"
#include "client/painter/BoardPainter.h"
#include "client/session/FixedFields.h"
#include "client/session/Session.h"
#include "platform/core/TextCodec.h"
#include "platform/graphics/ImageCodecs.h"
#include "controls/Bevel.h"
#include "controls/LabelButton.h"
#include "platform/sys/Sound.h"
#include "platform/loop/EventLoop.h"
#include "resources/pictures/Pictures.h"

namespace {

constexpr TColor kBoardBaseColour = 0x9B9695;
constexpr TColor kReviewBaseColour = 0x808040;
constexpr int kBoardLines = 19;
// The largest cell in pixels that the board layout will use.
constexpr int kMaxCell = 50;
// The watermark is shown only while the move count is at most this many.
constexpr int kWatermarkMoves = 50;
// What a record that says nothing of them is shown and saved with.
constexpr uint8_t kDefaultKomi = 6;
// Used when a record gives no byoyomi settings, as kDefaultKomi is for komi.
constexpr uint8_t kDefaultByoyomiSeconds = 60;
constexpr uint8_t kDefaultByoyomiCount = 3;

// Ten bytes compared as the fixed fields are (zero bytes included).
bool SameName10(const std::string& cp949, const TFixed10& field)
{
    // The name is copied into a zeroed ten-byte array, so a longer name is cut to ten bytes and a
    // shorter one must be followed by zero bytes only in the field to match.
    TFixed10 own{};
    std::copy_n(cp949.data(), std::min<size_t>(cp949.size(), own.size()), own.begin());
    return own == field;
}

}  // namespace

// The board must exist before BindBoardEvents hooks onto it, and the controls must exist before
// ResetView writes to the labels and the timer.
TGameForm::TGameForm(TComponent* owner, IGameHost* host)
    : TForm(owner), host_(host),
      stack_(std::make_unique<std::array<TModeStackEntry, kModeStackSize>>())
{
    TGoBoardState state;
    InitBoardState(kBoardLines, state);
    TBoardNumbering numbering;
    InitNumbering(numbering);
    board_ = std::make_unique<TGoBoard>(GoModeNormal, state, numbering);
    BindBoardEvents();
    BuildLayout();
    ResetView();
    clock_.Restart(NowMs());
}

TGameForm::~TGameForm()
{
    // The lent buttons and the shared paint box are the main window's to free: hand back
    // whatever sits in this window before its panels free their children.
    auto handBack = [this](TControl* c) {
        // Only controls still inside this window are detached, so buttons already moved to another
        // game window stay where they are.
        if (c && c != this && ContainsControl(c)) c->SetParent(nullptr);
    };
    for (TControl* c : ToolBevels) handBack(c);
    for (TControl* c : ToolButtons) handBack(c);
    for (TControl* c : NavButtons) handBack(c);
    handBack(PrisonerBox);
    handBack(PointBtn);
    if (host_) handBack(host_->SharedPaintBox());
    // The shared painter's click handler points at this window only while it is shown, so only
    // then is it cleared.
    if (Painter && IsShown()) Painter->OnClick = nullptr;
    // Resize handlers run while the base class frees the panels; this window's state is
    // gone by then, so they must find no host.
    DetachHost();
}

// Slot 0 gives "GameForm1".
std::string GameFormName(int slot) { return "GameForm" + std::to_string(slot + 1); }

uint64_t TGameForm::NowMs() const { return EventLoop::Main().NowMs(); }

TGameSlot* TGameForm::SlotRecord() const
{
    // Null when there is no host or the slot is not a slot number, as for a loaded record.
    return host_ && IsSlotNumber(Slot) ? &host_->SlotRecord(Slot) : nullptr;
}

bool TGameForm::IsShown() const { return host_ && host_->IsShownSlot(Slot); }

bool TGameForm::IsCaster() const
{
    const TGameSlot* s = SlotRecord();
    return s && SameName10(Utf8ToCp949(LiveGVar().NameA), s->CasterTag.Name1);
}

bool TGameForm::IsCommentator() const
{
    const TGameSlot* s = SlotRecord();
    if (!s) return false;
    const TLiveGVar& g = LiveGVar();
    // The second login name is compared only when it is set. The first name is checked against the
    // same field as IsDiagramCommentator, so a diagram commentator is always a commentator too.
    return (!g.NameB.empty() && SameName10(Utf8ToCp949(g.NameB), s->CommentatorNameC)) ||
        SameName10(Utf8ToCp949(g.NameA), s->CommentatorNameD);
}

bool TGameForm::IsDiagramCommentator() const
{
    const TGameSlot* s = SlotRecord();
    return s && SameName10(Utf8ToCp949(LiveGVar().NameA), s->CommentatorNameD);
}

// ---- board events ------------------------------------------------------------------

void TGameForm::BindBoardEvents()
{
    // The board passes x, colour, number, y; they are put back in point order for PointChanged.
    board_->OnPoint = [this](TGoBoard*, int32_t x, uint8_t colour, int32_t number, int32_t y) {
        PointChanged(x, y, colour, number);
    };
    board_->OnNumberedPoint = [this](
                                  TGoBoard*, int32_t x, uint8_t colour, int32_t number, int32_t y) {
        // Numbers outside 1..499 are kept as 0.
        LastNumber = number >= 1 && number <= 499 ? number : 0;
        PointChanged(x, y, colour, number);
    };
    board_->OnMove = [this](TGoBoard*, TMoveInfo& info, uint8_t, uint8_t) { MovePlayed(info); };
}

void TGameForm::PointChanged(int32_t x, int32_t y, uint8_t stone, int32_t mark)
{
    if (!board_->OnBoard(x, y)) return;
    // While another slot is shown, the mark is written to OffscreenMarks, indexed by row first;
    // RefreshShown later copies that grid to the painter.
    if (Painter && IsShown())
        Painter->SetPoint(stone, x, y, mark);
    else
        OffscreenMarks[size_t(y)][size_t(x)] = mark;
}

void TGameForm::MovePlayed(const TMoveInfo& info)
{
    // Muted silences everything during replays in RestoreModeState and during a commentator's
    // navigation.
    if (Muted) return;
    const bool shown = IsShown();
    // The move number and prisoner counts change only in live mode; sound and watermark follow
    // every move on the shown board.
    if (Mode == ModeLive) {
        if (shown) host_->ShowMoveNumber(info.MoveCount);
        ShowPrisoners(info);
    }
    if (!shown) return;
    PlayMoveSound();
    UpdateWatermark();
}

void TGameForm::ShowPrisoners(const TMoveInfo& info)
{
    lbBDied->SetText(std::to_string(info.WhitePrisoners));
    lbWDied->SetText(std::to_string(info.BlackPrisoners));
}

void TGameForm::PlayMoveSound()
{
    if (!host_) return;
    // The sound plays only when baduk.wav exists in the live folder, and asynchronously, so the
    // loop is not held while it plays.
    const std::string path = (std::filesystem::path(host_->LiveFolder()) / "baduk.wav").string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    ++soundRequests_;
    sndPlaySound(path, SND_ASYNC | SND_NODEFAULT);
}

void TGameForm::UpdateWatermark()
{
    if (!Painter) return;
    const int count = board_->MoveCount();
    // The painter repaints only when the watermark changes. Move 51 turns it off; stepping back to
    // move 50 turns it on again, but only in live mode or in a mode entered from live, and only
    // when the host has a watermark.
    if (count > kWatermarkMoves && Painter->WatermarkOn()) {
        Painter->SetWatermark(false);
        Painter->Repaint();
    } else if ((Mode == ModeLive || LastLiveMode == ModeLive) && host_->HasWatermark() &&
        count <= kWatermarkMoves && !Painter->WatermarkOn()) {
        Painter->SetWatermark(true);
        Painter->Repaint();
    }
}

// ---- game life -----------------------------------------------------------------------

void TGameForm::SetTickTexts()
{
    // For 30 seconds and 3 periods this gives "30s : 3", the same for both sides.
    const std::string tick = std::to_string(ByoyomiSeconds) + "s : " + std::to_string(ByoyomiCount);
    lbBTick->SetText(tick);
    lbWTick->SetText(tick);
}

void TGameForm::ResetView()
{
    // The timer stops first, so no tick reads the clocks while they are being reset.
    Timer->SetEnabled(false);
    board_->NewGame(kBoardLines);
    TBoardNumbering numbering;
    InitNumbering(numbering);
    board_->SetNumbering(numbering);
    stackDepth_ = 0;
    Mode = LastLiveMode = ModeLive;
    LocalReview = ServerReview = MarksReceived = Muted = false;
    OffscreenMarks = {};
    Handicap = OpenByte30 = Komi = ByoyomiSeconds = ByoyomiCount = ClockSide = 0;
    BlackClock = WhiteClock = BaseTime = 0;
    LiveMoves = LastNumber = 0;
    LastDiagramCode.clear();
    CommentatorName = "None";
    RecordInfo.reset();
    Title->SetText("");
    BName->SetText("");
    WName->SetText("");
    lbBTime->SetText(ClockText(0));
    lbWTime->SetText(ClockText(0));
    lbBTick->SetText("");
    lbWTick->SetText("");
    lbBDied->SetText("0");
    lbWDied->SetText("0");
    VarBP->SetColor(kVarIdleColour);
    // The painter takes the emptied board's state, so nothing of the previous game stays drawn.
    if (Painter && IsShown())
        Painter->LoadMarks([&] {
            TGoBoardState s;
            board_->SaveState(s);
            return s;
        }());
}

void TGameForm::StartGame(int slot, const TGameOpenPacket& open)
{
    Slot = slot;
    Timer->SetEnabled(false);
    Handicap = open.Handicap;
    OpenByte30 = open.Reserved30;
    Komi = open.Komi;
    ByoyomiSeconds = open.ByoyomiSeconds;
    ByoyomiCount = open.ByoyomiCount;
    BaseTime = open.MainTime;
    // A clock word holds the seconds in bits 0 to 15, the periods in bits 16 to 23 and the high
    // byte in bits 24 to 31: 600 seconds and 3 periods give 0x00030258.
    BlackClock = uint32_t(open.BlackTime) | uint32_t(open.BlackPeriods) << 16 |
        uint32_t(open.BlackClockHigh) << 24;
    WhiteClock = uint32_t(open.WhiteTime) | uint32_t(open.WhitePeriods) << 16 |
        uint32_t(open.WhiteClockHigh) << 24;
    board_->SetHandicap(Handicap);
    SetTickTexts();
    ShowClock(0, BlackClock);
    ShowClock(1, WhiteClock);
    Mode = LastLiveMode = ModeLive;
    if (IsShown()) {
        host_->ClearCommentary();
        host_->ShowMarkPanel(IsCommentator());
    }
    // The count restarts before the timer is enabled, so the first tick measures from now, and the
    // timer runs only when the packet says the clock is running.
    clock_.Restart(NowMs());
    Timer->SetEnabled(open.ClockRunning != 0);
}

void TGameForm::ShowGameInfo()
{
    if (!IsSlotNumber(Slot)) return;
    const TGameInfoPacket& info = GameInfoTable()[size_t(Slot)].Info;
    // Shown cleaned of control codes (the commentator's name too, on the commentary
    // panel); the information record itself keeps its bytes.
    Title->SetText(NetworkText(FixedToStr(info.Title)));
    BName->SetText(NetworkText(FixedToStr(info.BlackName)));
    WName->SetText(NetworkText(FixedToStr(info.WhiteName)));
    CommentatorName = NetworkText(FixedToStr(info.Commentator));
    if (CommentatorName.empty()) CommentatorName = "None";
    if (IsShown()) {
        host_->SetCommentaryHelper("reference: " + CommentatorName);
        LoadPhotos();
    }
}

void TGameForm::TakeBackTo(int32_t n)
{
    // The board ends below n: from 10 moves, TakeBackTo(8) leaves 7. It also stops at 0 or when an
    // undo fails.
    while (board_->MoveCount() >= n && board_->MoveCount() > 0)
        if (!board_->Undo()) break;
}

void TGameForm::PlayNetworkMove(int x, int y)
{
    // (0, 0) is a pass; any other point off the board is dropped.
    if (x == 0 && y == 0)
        board_->Pass();
    else if (board_->OnBoard(x, y))
        board_->PlayMove(x, y);
}

void TGameForm::LandNetworkMove(int32_t n, int x, int y)
{
    // The board is brought to exactly n - 1 moves before move n is played: from 5 moves with n =
    // 8, nothing is undone, moves 6 and 7 are redone from the line, and then 8 is played.
    TakeBackTo(n);
    // The caster steps back without browsing: the moves stepped back are still the game's.
    while (board_->MoveCount() < n - 1)
        if (!board_->Redo()) break;
    PlayNetworkMove(x, y);
}

void TGameForm::ApplyServerMove(const TMovePacket& move)
{
    // Move number 0 carries no move and is ignored.
    if (move.MoveNumber == 0) return;
    LocalReview = false;
    if (IsShown()) host_->ClearCommentary();
    LandNetworkMove(move.MoveNumber, move.X, move.Y);
    // Odd numbers are Black's moves, so the clock word goes to side 0.
    ShowClock(move.MoveNumber % 2 ? 0 : 1, move.ClockWord);
    LiveMoves = board_->MoveCount();
    FollowClockSide();
    clock_.Restart(NowMs());
}

void TGameForm::ApplyQueuedMoves()
{
    TGameSlot* s = SlotRecord();
    // Queued moves are played only when the slot's queue is in use, and the queue is emptied
    // afterwards.
    if (!s || !s->QueueInUse) return;
    for (int i = 0; i < s->QueueCount(); ++i) {
        const TMovePacket& m = s->QueuedMove(i);
        if (m.MoveNumber == 0) continue;
        LandNetworkMove(m.MoveNumber, m.X, m.Y);
    }
    s->ClearQueue();
    VarBP->SetColor(kVarBusyColour);
    LocalReview = false;
    LiveMoves = board_->MoveCount();
    FollowClockSide();
}

void TGameForm::LoadMoveList(const TMoveListPacket& list)
{
    // The count is capped at the packet's capacity, so a larger Count never reads past the list.
    const int n = std::min<int>(list.Count, int(kMaxPacketMoves));
    for (int i = 0; i < n; ++i) PlayNetworkMove(list.Moves[size_t(i)].X, list.Moves[size_t(i)].Y);
    LiveMoves = board_->MoveCount();
    FollowClockSide();
}

void TGameForm::ClearGame(const TMoveListPacket& moves, const std::string& blackName,
    const std::string& whiteName, int32_t lines, const std::function<void(TGoBoard&)>& setup,
    const TRecordSettings& settings)
{
    OffscreenMarks = {};
    Slot = kFileSlot;
    Handicap = OpenByte30 = 0;
    // Any setting the record leaves out takes the default: komi 6, 60 seconds, 3 periods, no main
    // time.
    Komi = settings.Komi.value_or(kDefaultKomi);
    ByoyomiSeconds = settings.ByoyomiSeconds.value_or(kDefaultByoyomiSeconds);
    ByoyomiCount = settings.ByoyomiCount.value_or(kDefaultByoyomiCount);
    BaseTime = settings.MainTime.value_or(0);
    // Both clocks stand at the main time (as much of it as a clock word holds), with the
    // periods.
    BlackClock = WhiteClock =
        WithClockSeconds(uint32_t(ByoyomiCount) << 16, std::min<uint32_t>(BaseTime, 0xFFFF));
    stackDepth_ = 0;
    // A size outside 2..19 falls back to 19 lines.
    board_->NewGame(lines >= 2 && lines <= kBoardLines ? lines : kBoardLines);
    board_->SetHandicap(0);
    // The record's setup runs after the handicap is cleared and before any move is played.
    if (setup) setup(*board_);
    SetTickTexts();
    BName->SetText(NetworkText(blackName));
    WName->SetText(NetworkText(whiteName));
    CommentatorName = "None";
    const bool shown = IsShown();
    if (shown) {
        host_->SetCommentaryHelper("reference: ");
        LoadPhotos();
    }
    // A record's clocks are shown whether a session has begun or not.
    lbBTime->SetText(ClockText(ClockSeconds(BlackClock)));
    lbWTime->SetText(ClockText(ClockSeconds(WhiteClock)));
    Mode = LastLiveMode = ModeLive;
    if (shown) {
        host_->ClearCommentary();
        host_->ShowMarkPanel(false);
    }
    clock_.Restart(NowMs());
    // A record's clock never runs; the timer stays off after the count restarts.
    Timer->SetEnabled(false);
    LoadMoveList(moves);
    LocalReview = ServerReview = MarksReceived = false;
    Mode = ModeLive;
    ListMoveNotes();
}

// ---- clocks --------------------------------------------------------------------------

void TGameForm::ShowClock(int side, uint32_t word)
{
    // Without the host's user table, neither the word nor its text changes.
    if (!host_ || !host_->HasUserTable()) return;
    (side == 0 ? BlackClock : WhiteClock) = word;
    (side == 0 ? lbBTime : lbWTime)->SetText(ClockText(ClockSeconds(word)));
}

void TGameForm::RunClock(bool on)
{
    clock_.Restart(NowMs());
    Timer->SetEnabled(on);
}

void TGameForm::TimerTimer()
{
    // Whole seconds only, so ticks under a second change nothing, and no time is taken before the
    // first live move. With 5 seconds left and a 10-second stall, the clock shows 0, never a
    // negative time.
    const int s = clock_.Take(NowMs());
    if (s == 0 || LiveMoves == 0) return;
    const int side = ClockSide;
    const uint32_t word = side == 0 ? BlackClock : WhiteClock;
    const int left = std::max(0, int(ClockSeconds(word)) - s);
    ShowClock(side, WithClockSeconds(word, uint32_t(left)));
}

// ---- marks ---------------------------------------------------------------------------

void TGameForm::ApplyMarks(const TMarksPacket& marks)
{
    TMarkGrid grid{};
    const bool shown = Painter && IsShown();
    // A packet with no marks clears only the label marks; offscreen, other marks such as the
    // last-move mark stay.
    if (marks.Count == 0) {
        if (shown)
            Painter->ClearMarks();
        else
            for (auto& row : OffscreenMarks)
                for (int32_t& m : row)
                    if (IsLabelMark(m)) m = 0;
        // The commentator's mark panel comes back once the marks are cleared.
        if (IsCommentator() && shown) host_->ShowMarkPanel(true);
        MarksReceived = false;
        return;
    }
    MarksReceived = true;
    const int n = std::min<int>(marks.Count, int(kMaxPacketMoves));
    for (int i = 0; i < n; ++i) {
        const TWireMove& w = marks.Marks[size_t(i)];
        // A mark's value is its Extra plus 500; points off the board are dropped.
        if (board_->OnBoard(w.X, w.Y)) grid[w.Y][w.X] = int32_t(w.Extra) + 500;
    }
    if (shown) {
        Painter->SetMarks(grid);
        return;
    }
    for (int y = 1; y <= board_->BoardSize(); ++y)
        for (int x = 1; x <= board_->BoardSize(); ++x) {
            int32_t& cur = OffscreenMarks[size_t(y)][size_t(x)];
            const int32_t nv = grid[size_t(y)][size_t(x)];
            // Label marks, old or new, always give way to the packet's value. Otherwise a mark
            // already there is kept and an empty point takes the new value: a last-move mark
            // survives a packet with 0 there, while an old label is cleared.
            if (nv >= MarkLabelFirst || cur >= MarkLabelFirst)
                cur = nv;
            else if (cur == 0)
                cur = nv;
        }
}

// ---- showing -------------------------------------------------------------------------

void TGameForm::StoreMarks()
{
    // The painter's marks are saved before another slot takes over the shared painter.
    if (Painter && IsShown()) OffscreenMarks = Painter->GetMarks();
}

void TGameForm::RefreshShown()
{
    if (!IsShown()) return;
    // The host hands its buttons to this window; the loops below then place them in this window's
    // panels.
    host_->LendButtons(*this);
    for (size_t i = 0; i < ToolButtons.size(); ++i) {
        if (ToolBevels[i]) ToolBevels[i]->SetParent(CtrlP);
        if (ToolButtons[i]) ToolButtons[i]->SetParent(CtrlP);
    }
    for (TControl* b : NavButtons)
        if (b) b->SetParent(VBtnP);
    if (PrisonerBox) {
        PrisonerBox->SetParent(InfoP);
        // Sent to the back, so the prisoner labels drawn over the box stay visible.
        PrisonerBox->SendToBack();
    }
    if (PointBtn) {
        PointBtn->SetParent(CtrlP);
        PointBtn->SetTop(51);
        PointBtn->SetText(std::to_string(LiveGVar().AccountValue) + " point");
        PointBtn->SendToBack();
    }
    InfoPResize();
    LoadPhotos();

    Painter = host_->SharedPainter();
    TBoardBox* box = host_->SharedPaintBox();
    // The painter is shared: it takes the size of each game it shows (a record of 13
    // lines, then a live game of 19).
    if (Painter) Painter->SetBoardSize(board_->BoardSize());
    if (Painter && box) {
        Painter->SetWatermark(host_->HasWatermark() && board_->MoveCount() <= kWatermarkMoves);
        box->SetParent(LBaseP);
        box->SetPainter(Painter);
        Painter->SetSurface(box);
        // The shared painter now reports its clicks to this window; the destructor removes the
        // handler again.
        Painter->OnClick = [this](TMouseButton b, int32_t x, int32_t y) { OnBoardClick(b, x, y); };
        if (Mode == ModeReview)
            Painter->SetEdgeBitmap(
                &SharedResourceBitmap("gedge"), TVeskGoPB::ReviewCoordColour, false);
        else
            Painter->SetEdgeBitmap(
                &SharedResourceBitmap("bedge"), TVeskGoPB::NormalCoordColour, true);
        // The painter redraws from this board's own state, not from the slot shown before.
        TGoBoardState state;
        board_->SaveState(state);
        Painter->LoadMarks(state);
    }
    // The resizes run after the painter and box are bound, because LBasePResize does nothing
    // without them.
    LBasePResize();
    RBasePResize();
    BasePResize();
    host_->ShowMarkPanel(IsCommentator());
    host_->ShowMoveNumber(board_->MoveCount());
    host_->SetCommentaryHelper("reference: " + CommentatorName);
    const bool caster = IsCaster();
    // Only the caster sees the time and schedule buttons.
    for (TepSpeedButton* b : {UTimeBtn, StartBtn, SLunchBtn, ALunchBtn}) b->SetVisible(caster);
    if (TControl* numbers = ToolButtons[1]) {
        // The numbers button's tag and caption follow NumbersOn: tag 11 with string 30 when on,
        // tag 1 with string 29 when off.
        numbers->SetTag(NumbersOn ? 11 : 1);
        numbers->SetText(GetResString(NumbersOn ? 30 : 29));
    }
    ListMoveNotes();
    if (Painter && box) {
        // Outside review, the last move's point is marked in the offscreen grid before that grid
        // is copied to the painter.
        if (Mode != ModeReview) {
            int32_t x = 0, y = 0;
            uint8_t colour = 0;
            const uint8_t mover = board_->GetLastMove(x, y, colour);
            if (board_->OnBoard(x, y))
                OffscreenMarks[size_t(y)][size_t(x)] = MarkLastMove, (void)mover;
        }
        Painter->CopyNumberGrid(OffscreenMarks);
    }
}

// ---- layout --------------------------------------------------------------------------

void TGameForm::LBasePResize()
{
    TBoardBox* box = host_ ? host_->SharedPaintBox() : nullptr;
    if (!IsShown() || !Painter || !box) return;
    const int lines = Painter->Lines();
    const int edge = Painter->EdgeWidth();
    const int h = LBaseP->ClientHeight(), w = LBaseP->ClientWidth();
    // With a client area of 600 by 500, an edge of 20 and 19 lines: (500 - 24) / 19 = 25 and (600
    // - 24) / 19 = 30, so the cell is 25. The board is then 475 pixels, the box 495, placed at
    // (52, 2) so it is centred.
    const int cell = std::max(0,
        std::min(std::min((h - edge - 4) / lines, kMaxCell),
            std::min((w - edge - 4) / lines, kMaxCell)));
    const int pixels = lines * cell;
    box->SetBounds((w - pixels - edge) / 2, (h - pixels - edge) / 2, pixels + edge, pixels + edge);
    LoadStoneBitmaps(pixels);
}

void TGameForm::LoadStoneBitmaps(int pixels)
{
    if (!Painter || pixels <= 0) return;
    // Stone sprites are reloaded only for cells from 10 to 59 pixels; for other sizes the old
    // sprites stay, but the board's pixel size is always set.
    const int n = pixels / Painter->Lines();
    if (n > 9 && n < 60) Painter->LoadStoneSprites(n);
    Painter->SetBoardPixels(pixels);
}

void TGameForm::RBasePResize()
{
    // For a width of 200: the tool buttons are 49 wide with a gap of 0 and start at 2, so they sit
    // at 2, 51, 100 and 149. The six navigation buttons are 31 wide with a step of 33 and an
    // offset of 2, so the last one ends at 198.
    const int W = RBaseP->ClientWidth();
    const int bw = W / 4 - 1;
    const int g = (W - 4 * bw) / 5;
    const int first = ((W % 4) - 3 * g + 4) / 2;
    for (int i = 0; i < 4; ++i) {
        const int left = first + i * (g + bw);
        if (ToolButtons[size_t(i)]) ToolButtons[size_t(i)]->SetBounds(left, 5, bw, 18);
        if (ToolBevels[size_t(i)]) ToolBevels[size_t(i)]->SetBounds(left, 5, W / 4, 19);
    }
    const int nw = W / 6 - 2;
    const int step = nw + (W % 6 + 12) / 5;
    const int offset = ((W % 6 + 12) % 5) / 2;
    for (int i = 0; i < 6; ++i)
        if (NavButtons[size_t(i)]) NavButtons[size_t(i)]->SetBounds(offset + i * step, 2, nw, 16);
}

void TGameForm::BasePResize()
{
    const int mainH = MainP->ClientHeight();
    int h;
    // At its minimum the chat is 24 high; at its maximum, 32 pixels stay above it; otherwise it
    // keeps the ratio LSplitterMoved recorded, applied to the height minus 24. A height of 424
    // with a ratio of 0.25 gives 100.
    if (ChatAtMinimum)
        h = 24;
    else if (ChatAtMaximum)
        h = mainH - 32;
    else
        h = int(std::lround(ChatRatio * (mainH - 24)));
    ChatP->SetHeight(std::max(1, h));
    const int cw = CtrlP->ClientWidth();
    // These controls are kept 71 pixels from the right edge of the control panel.
    for (TControl* c : {static_cast<TControl*>(NextBtn), static_cast<TControl*>(GameBtn),
             static_cast<TControl*>(NBOBvl), static_cast<TControl*>(GBOBvl)})
        c->SetLeft(cw - 71);
    BVOBvl->SetWidth(std::max(0, cw - 1));
    VBtnP->SetWidth(std::max(0, cw - 2));
    if (PointBtn && PointBtn->Parent() == CtrlP)
        PointBtn->SetLeft((cw - PointBtn->Width()) / 2 - 14);
}

void TGameForm::LSplitterMoved()
{
    // Clamps the chat between 24 pixels and 32 pixels short of the whole height, and records the
    // ratio BasePResize uses. A chat of 100 in a height of 424 gives 100 / 400 = 0.25.
    constexpr int kMinChat = 24, kMinAbove = 32;
    ChatAtMinimum = ChatAtMaximum = false;
    const int mainH = MainP->ClientHeight();
    if (ChatP->Height() < kMinChat) {
        ChatAtMinimum = true;
        ChatP->SetHeight(kMinChat);
    } else if (mainH - ChatP->Height() < kMinAbove) {
        ChatAtMaximum = true;
        ChatP->SetHeight(mainH - kMinAbove);
    }
    const int room = mainH - kMinChat;
    ChatRatio = room > 0 ? double(ChatP->Height()) / room : 1.0;
}

void TGameForm::InfoPResize()
{
    const int w = InfoP->ClientWidth();
    // When the prisoner box is not here, the labels are laid out as if it were 72 wide.
    const int boxWidth = PrisonerBox && PrisonerBox->Parent() == InfoP ? PrisonerBox->Width() : 72;
    const int left = (w - boxWidth) / 2;
    if (PrisonerBox && PrisonerBox->Parent() == InfoP) PrisonerBox->SetLeft(left);
    lbBDied->SetLeft(left + 4);
    lbWDied->SetLeft(left + 40);
}

bool TGameForm::LoadPhoto(TPhotoBox* box, const std::string& name, const char* fallback)
{
    const std::filesystem::path folder = std::filesystem::path(host_->LiveFolder()) / "PImage";
    // The player's own photo name is tried first, then the fallback; a name that is not bare, such
    // as an empty one, is skipped.
    for (const std::string& candidate : {name, std::string(fallback)}) {
        if (!IsBareFileName(candidate)) continue;
        const std::string path = (folder / candidate).string();
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        // Whatever lies in the folder, a photo is never read beyond a photo's size.
        const auto size = std::filesystem::file_size(path, ec);
        // The size is checked before the file is read, so a large file never reaches the decoder.
        if (ec || size > kMaxPhotoBytes) continue;
        try {
            // A read or decode failure moves on to the next candidate; when none loads, the box is
            // cleared.
            const std::vector<uint8_t> bytes = ReadFileBytes(path);
            box->SetPicture(DecodeJpeg(bytes));
            return true;
        } catch (const std::exception&) {
            // A photo that cannot be read leaves the default.
        }
    }
    box->ClearPicture();
    return false;
}

void TGameForm::LoadPhotos()
{
    if (!host_) return;
    std::string white, black;
    // With no slot, as for a loaded record, both names stay empty and only the fallback pictures
    // are tried.
    if (IsSlotNumber(Slot)) {
        const TGameInfoPacket& info = GameInfoTable()[size_t(Slot)].Info;
        white = FixedToStr(info.WhitePhoto);
        black = FixedToStr(info.BlackPhoto);
    }
    LoadPhoto(WPhoto, white, "white.jpg");
    LoadPhoto(BPhoto, black, "black.jpg");
}

// ---- modes ---------------------------------------------------------------------------

bool TGameForm::PushMode(uint8_t mode, const TGoBoardState& snapshot)
{
    const bool commentator = IsCommentator();
    // A commentator's review pushes nothing here. The numbering starts at the snapshot's move and
    // a step of kind 0 is sent; the call reports success before the server answers.
    if (mode == ModeReview && commentator) {
        // The shared review opens when the server echoes this step.
        TBoardNumbering n = board_->GetNumbering();
        n.FirstNumberedMove = snapshot.MoveCount;
        board_->SetNumbering(n);
        SendReviewStep(snapshot.MoveCount, 0, 0, 0);
        return true;
    }
    // A full stack refuses the push and counts the refusal; the mode does not change.
    if (stackDepth_ >= kModeStackSize) {
        ++refusedPushes_;
        return false;
    }
    // A commentator who browses stays in the commentators' shared review: its board
    // still follows their steps and marks.
    if (!commentator) {
        // A player who browses reviews locally unless they are the caster; the server's review and
        // its marks stop applying to this board.
        LocalReview = !IsCaster();
        ServerReview = MarksReceived = false;
    }
    // Move numbers are turned off before a review.
    if (mode == ModeReview && NumbersOn) SetMoveNumbers(false);
    PushEntry(mode, snapshot);
    return true;
}

void TGameForm::PushEntry(uint8_t mode, const TGoBoardState& snapshot)
{
    // The entry holds the mode, move count and line end from before the push, together with the
    // snapshot that RestoreModeState and LeaveMode bring back.
    TModeStackEntry& e = (*stack_)[size_t(stackDepth_++)];
    e.Mode = Mode;
    e.MoveCount = board_->MoveCount();
    e.LineEnd = board_->GetLineEnd();
    e.State = snapshot;
    Mode = mode;
    if (mode == ModeReview) {
        LBaseP->SetColor(kReviewBaseColour);
        if (Painter && IsShown()) {
            Painter->SetEdgeBitmap(
                &SharedResourceBitmap("gedge"), TVeskGoPB::ReviewCoordColour, false);
            if (TBoardBox* box = host_->SharedPaintBox()) box->SetCursor(crDefault);
        }
        // The board takes the snapshot in both modes; only a review changes the numbering and the
        // board's colours.
        board_->RestoreState(snapshot, true, false);
        board_->SetNumbering(TBoardNumbering{0, board_->MoveCount(), 1});
    } else {
        board_->RestoreState(snapshot, true, false);
    }
}

void TGameForm::RestoreModeState(const TModeStackEntry& entry)
{
    if (Mode != ModeReview) return;  // browsing ends at the line end: the board stays
    const TGoBoardState& snap = entry.State;
    // Muted keeps the replay below from making sounds or updating the move display.
    Muted = true;
    // Back to where the review's line and the saved line agree, then the saved moves.
    while (board_->MoveCount() > 0 &&
        (board_->MoveCount() > snap.MoveCount ||
            !(board_->MoveRecord(board_->MoveCount()) == snap.Moves[size_t(board_->MoveCount())])))
        if (!board_->Undo()) break;
    while (board_->MoveCount() < snap.MoveCount) {
        const TMoveRecord& r = snap.Moves[size_t(board_->MoveCount() + 1)];
        const int before = board_->MoveCount();
        PlayNetworkMove(r.X, r.Y);
        // A move that does not play stops the replay, so a refused move cannot loop forever.
        if (board_->MoveCount() == before) break;
    }
    Muted = false;
    board_->RestoreState(snap, true, true);
    // The snapshot holds the moves a caster stepped back from: the next live move is
    // played on top of them.
    board_->SetLineEnd(std::max(snap.MoveCount, entry.LineEnd));
}

void TGameForm::LeaveMode()
{
    // Leaving with an empty stack does nothing.
    if (stackDepth_ == 0) return;
    const bool shown = Painter && IsShown();
    if (shown)
        Painter->SetEdgeBitmap(&SharedResourceBitmap("bedge"), TVeskGoPB::NormalCoordColour, true);
    LBaseP->SetColor(kBoardBaseColour);
    // Default numbering comes back unless the player has move numbers on.
    if (!NumbersOn) {
        TBoardNumbering n;
        InitNumbering(n);
        board_->SetNumbering(n);
    }
    const TModeStackEntry& entry = (*stack_)[size_t(stackDepth_ - 1)];
    const bool leavingReview = Mode == ModeReview;
    RestoreModeState(entry);
    Mode = entry.Mode;
    // Returning to browse reloads that position, and the line end becomes the move count saved in
    // the entry below it.
    if (Mode == ModeBrowse) {
        board_->LoadPosition(entry.State);
        if (stackDepth_ >= 2) board_->SetLineEnd((*stack_)[size_t(stackDepth_ - 2)].MoveCount);
    }
    --stackDepth_;
    if (shown && leavingReview) {
        TGoBoardState state;
        board_->SaveState(state);
        Painter->LoadMarks(state);
        int32_t x = 0, y = 0;
        uint8_t colour = 0;
        board_->GetLastMove(x, y, colour);
        // After a review, the painter reloads the board and the last move gets its mark back.
        if (board_->OnBoard(x, y)) Painter->SetPoint(board_->Stone(x, y), x, y, MarkLastMove);
    }
    // Back in live, the moves queued meanwhile are played, so the board catches up with the game.
    if (Mode == ModeLive) {
        LocalReview = ServerReview = MarksReceived = false;
        ApplyQueuedMoves();
        if (IsShown()) host_->ShowMoveNumber(board_->MoveCount());
    }
}

int32_t TGameForm::ShownMoveNumber() const
{
    // In a review the number shown is the move the review starts from, not the board's current
    // count.
    return Mode == ModeReview ? board_->FirstNumberedMove() : board_->MoveCount();
}

void TGameForm::NavButtonClick(int tag)
{
    // In live mode, tags up to NavBack1 first push a browse mode holding the live position; a
    // refused push leaves the board where it is.
    if (Mode == ModeLive && tag <= NavBack1) {
        TGoBoardState snapshot;
        board_->SaveState(snapshot);
        if (!PushMode(ModeBrowse, snapshot)) return;
        Navigate(tag);
        return;
    }
    const bool privileged = IsCaster() || IsCommentator();
    // Players who are neither caster nor commentator may navigate only inside their own local
    // browse or review.
    if (!privileged && !(LocalReview && (Mode == ModeBrowse || Mode == ModeReview))) return;
    Navigate(tag);
}

namespace {

// The move count a navigation tag leads to from count, within 0..lineEnd.
int32_t NavigationTarget(int tag, int32_t count, int32_t lineEnd)
{
    // From move 3, NavBack5 gives 0; from 8 with a line end of 10, NavForward5 gives 10.
    switch (tag) {
    case NavStart:
        return 0;
    case NavBack5:
        return std::max(0, count - 5);
    case NavBack1:
        return std::max(0, count - 1);
    case NavForward1:
        return std::min(lineEnd, count + 1);
    case NavForward5:
        return std::min(lineEnd, count + 5);
    case NavEnd:
        return lineEnd;
    default:
        return count;
    }
}

}  // namespace

void TGameForm::Navigate(int tag)
{
    const bool caster = IsCaster(), commentator = IsCommentator();
    // During the server's review, only the caster and commentators may step.
    if (ServerReview && !caster && !commentator) return;
    const int32_t count = board_->MoveCount();
    // The line end used is never below the current count, so forward steps never go backwards.
    const int32_t target = NavigationTarget(tag, count, std::max(count, board_->GetLineEnd()));
    if (commentator && Mode == ModeReview) {
        // The shared board moves when the server echoes the step.
        if (target != count) SendReviewStep(target, 0, 0, 3);
        ListMoveNotes();
        return;
    }
    // A commentator steps silently.
    Muted = commentator;
    GoToMove(target);
    Muted = false;
    // Reaching the end of the line ends browsing and brings back the live mode.
    if (Mode == ModeBrowse && board_->MoveCount() >= board_->GetLineEnd()) LeaveMode();
    ListMoveNotes();
}

void TGameForm::GoToMove(int32_t n)
{
    // The target is kept within 0 and the further of the count and the line end; a failed undo or
    // redo stops the loop.
    n = std::clamp(n, 0, std::max(board_->MoveCount(), board_->GetLineEnd()));
    while (board_->MoveCount() > n)
        if (!board_->Undo()) break;
    while (board_->MoveCount() < n)
        if (!board_->Redo()) break;
}

void TGameForm::SetVarButton(int tag)
{
    VarBtn->SetTag(tag);
    // Tag 1 is the idle state, with string 23; any other tag is busy, with string 24.
    VarBtn->SetCaption(GetResString(tag == 1 ? 23 : 24));
    VarBP->SetColor(tag == 1 ? kVarIdleColour : kVarBusyColour);
}

void TGameForm::VarBtnClick()
{
    const bool commentator = IsCommentator();
    // The caster never uses this button, nor does a non-commentator while the server's review
    // runs.
    if (IsCaster() || (!commentator && ServerReview)) return;
    // A diagram commentator composes a diagram on a snapshot of this board instead of reviewing;
    // editing starts once the window is shown.
    if (commentator && IsDiagramCommentator()) {
        TCHelpForm* diagram = host_->DiagramWindow();
        if (!diagram) return;
        TGoBoardState snapshot;
        board_->SaveState(snapshot);
        diagram->Open(Slot, board_->BoardSize(), true, snapshot);
        diagram->Show();
        diagram->ToggleEdit();
        return;
    }
    // Tag 1 starts a review from the current position. Otherwise the review ends: a commentator
    // sends the diagram, when that is enabled, and a kind-5 step, while everyone else leaves the
    // mode.
    if (VarBtn->Tag() == 1) {
        LastDiagramCode.clear();
        SetVarButton(2);
        TGoBoardState snapshot;
        board_->SaveState(snapshot);
        PushMode(ModeReview, snapshot);
        return;
    }
    SetVarButton(1);
    if (commentator) {
        if (host_->DiagramButtonEnabled()) SendReferenceDiagram();
        SendReviewStep(board_->MoveCount(), 0, 0, 5);
    } else {
        LeaveMode();
    }
    LastDiagramCode.clear();
}

void TGameForm::OnBoardClick(TMouseButton button, int x, int y)
{
    // Clicks while the slot is not shown, or off the board, are ignored.
    if (!IsShown() || !board_->OnBoard(x, y)) return;
    TClickContext c;
    c.Mode = Mode;
    c.Caster = IsCaster();
    c.Commentator = IsCommentator();
    c.MarkMode = host_->MarkModeOn();
    c.LocalReview = LocalReview;
    c.ServerReview = ServerReview;
    c.MoveCount = board_->MoveCount();
    c.Button = button;
    // Legality is checked only for the caster's left clicks, the only clicks that can become a
    // move.
    c.Legal = c.Caster && button == mbLeft && board_->IsLegal(x, y);
    switch (BoardClickAction(c)) {
    case TClickAction::None:
        return;
    case TClickAction::ToggleMark:
        // The letter advances only when the mark was toggled; the marks are sent either way.
        if (Painter && Painter->ToggleMark(x, y, MarkLetterFirst + host_->MarkLetter()))
            host_->NextMarkLetter();
        SendMarks();
        return;
    case TClickAction::CasterMove: {
        // The number follows the position browsed to: the echo replaces the later moves.
        const uint16_t number = uint16_t(board_->MoveCount() + 1);
        const uint32_t word = number % 2 ? BlackClock : WhiteClock;
        if (Mode == ModeBrowse && stackDepth_ > 0) {
            // Live again on the browsed board: the move replaces every later move, so the
            // moves that waited in the queue are superseded (played, they would stand on
            // the browsed position until the echo came), and the echo plays the move here.
            --stackDepth_;
            // Only the top entry is dropped and the line end is cut to the browsed count, so the
            // echoed move continues from here.
            Mode = ModeLive;
            LocalReview = ServerReview = MarksReceived = false;
            board_->SetLineEnd(board_->MoveCount());
            if (TGameSlot* s = SlotRecord()) s->ClearQueue();
            VarBP->SetColor(kVarIdleColour);
        }
        if (TSession* s = host_->GameSession())
            s->SendMovePacket(MakeMovePacket(uint16_t(Slot), number, uint8_t(x), uint8_t(y), word));
        return;
    }
    case TClickAction::CasterBack:
        Navigate(NavBack1);
        return;
    case TClickAction::EnterBrowse:
        NavButtonClick(NavBack1);
        return;
    case TClickAction::BrowseForward:
        Navigate(NavForward1);
        return;
    case TClickAction::BrowseBack:
        Navigate(NavBack1);
        return;
    case TClickAction::ReviewStepAdd:
        // Kind 1 adds a review move at the clicked point and kind 2 steps back one move; both wait
        // for the server's echo.
        SendReviewStep(board_->MoveCount() + 1, x, y, 1);
        return;
    case TClickAction::ReviewStepBack:
        SendReviewStep(board_->MoveCount() - 1, 0, 0, 2);
        return;
    case TClickAction::LocalPlay:
        board_->PlayMove(x, y);
        return;
    case TClickAction::LocalUndo:
        board_->Undo();
        return;
    }
}

// ---- caster's buttons ----------------------------------------------------------------

void TGameForm::UTimeBtnClick()
{
    if (!host_) return;
    if (TSession* s = host_->GameSession())
        s->SendTimeRecordRequestPacket(
            MakeTimeRecordRequest(uint16_t(host_->OwnUserNo()), uint16_t(Slot)));
}

void TGameForm::ScheduleBtnClick(int tag)
{
    static const char* const questions[] = {
        "대국시작을 설정합니다. 하시겠습니까?",
        "점심시간 시작을 설정합니다. 하시겠습니까?",
        "점심시간 끝을 설정합니다. 하시겠습니까?",
    };
    // The tag indexes the three questions; any other tag does nothing.
    if (tag < 0 || tag > 2) return;
    if (Application()->MessageBox(questions[tag], "", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // The slot is checked again after the dialog, since it may no longer be the shown one when the
    // box closes.
    if (!IsShown()) return;
    if (TSession* s = host_->GameSession())
        s->SendScheduleSetPacket(MakeSchedulePacket(uint16_t(host_->OwnUserNo()), uint16_t(Slot),
            uint16_t(tag), uint16_t(board_->MoveCount())));
}

std::string TGameForm::CheckGameConsistency() const
{
    if (stackDepth_ < 0 || stackDepth_ > kModeStackSize) return "mode stack depth out of range";
    if (Mode != ModeLive && Mode != ModeBrowse && Mode != ModeReview) return "unknown mode";
    // The stack is empty exactly in live mode.
    if ((Mode == ModeLive) != (stackDepth_ == 0)) return "live mode and an empty stack disagree";
    if (ClockSide > 1) return "clock side out of range";
    if (LiveMoves < 0) return "negative live move count";
    // When the window's own checks pass, the board's consistency report is the result.
    return board_->CheckConsistency();
}
