#include "client/forms/MainSlots.h"

#include <filesystem>

#include "client/app/SessionVariables.h"
#include "client/app/Settings.h"
#include "client/app/StringCache.h"
#include "client/game/GameControls.h"
#include "client/game/GameForm.h"
#include "client/game/MoveTimeRecord.h"
#include "client/painter/BoardPainter.h"
#include "client/session/FixedFields.h"
#include "platform/core/TextCodec.h"
#include "platform/sys/Locale.h"
#include "platform/ui/ExtCtrls.h"
#include "resources/pictures/Pictures.h"

namespace {

// The text of a commentary record up to its length, at most 2048 bytes, as UTF-8.
std::string CommentaryText(const TCommentaryPacket& p) { return Cp949ToUtf8(p.TextView()); }

}  // namespace

TMainSlots::TMainSlots(ISlotsHost& host) : host_(host) { }
TMainSlots::~TMainSlots() = default;

// ---- resources -----------------------------------------------------------------------

void TMainSlots::CreateSlotResources()
{
    TComponent* owner = host_.PartsOwner();
    PaintBox = new TBoardBox(owner);
    PaintBox->SetName("PaintBox");
    PaintBox->SetVisible(true);
    Painter = std::make_unique<TVeskGoPB>(
        PaintBox, &SharedResourceBitmap("bedge"), &SharedResourceBitmap("based"));
    PaintBox->SetPainter(Painter.get());
    static const int toolTexts[4] = {28, 29, 31, 57};
    for (size_t i = 0; i < ToolButtons.size(); ++i) {
        ToolBevels[i] = new TPanel(owner);
        ToolBevels[i]->SetName("ToolBvl" + std::to_string(i));
        ToolBevels[i]->SetBevelOuter(bvNone);
        ToolBevels[i]->SetColor(TColor(0x808080));
        ToolButtons[i] = NewGameButton(owner);
        ToolButtons[i]->SetName("ToolBtn" + std::to_string(i));
        ToolButtons[i]->SetTag(int(i));
        ToolButtons[i]->SetCaption(GetResString(toolTexts[i]));
    }
    static const char* const navTexts[6] = {"|<", "<<", "<", ">", ">>", ">|"};
    for (size_t i = 0; i < NavButtons.size(); ++i) {
        NavButtons[i] = NewGameButton(owner);
        NavButtons[i]->SetName("NavBtn" + std::to_string(i));
        NavButtons[i]->SetTag(NavStart + int(i));
        NavButtons[i]->SetCaption(navTexts[i]);
        NavButtons[i]->SetColor(TColor(0xCCC7BE));
    }
    FileReceiver.SetFolder((std::filesystem::path(LiveFolder()) / "PImage").string());
}

void TMainSlots::FreeGameWindows()
{
    for (TGameSlot& s : Slots) {
        delete s.GameForm;
        s.GameForm = nullptr;
    }
}

void TMainSlots::FreeSlotResources()
{
    FileReceiver.Close();
    if (PaintBox) PaintBox->SetPainter(nullptr);
    if (Painter) Painter->SetSurface(nullptr);
    Painter.reset();
}

void TMainSlots::CloseAllSlots()
{
    for (TGameSlot& s : Slots) s.Open = false;
    for (TGameInfoRecord& r : GameInfoTable()) r.InUse = false;
}

TCustomForm* TMainSlots::GameFormOfSlot(int slot) { return GameOf(slot); }

TGameForm& TMainSlots::FreshGameForm(int slot)
{
    TGameSlot& s = Slots[size_t(slot)];
    if (s.GameForm)
        s.GameForm->ResetView();
    else {
        s.GameForm = new TGameForm(host_.PartsOwner(), this);
        s.GameForm->SetName(GameFormName(slot));
    }
    return *s.GameForm;
}

TGameForm* TMainSlots::GameOf(int slot)
{
    return IsSlotNumber(slot) ? Slots[size_t(slot)].GameForm : nullptr;
}

void TMainSlots::LeaveGameView(int slot)
{
    if (TGameForm* g = GameOf(slot)) g->StoreMarks();
    if (Painter) Painter->OnClick = nullptr;
}

void TMainSlots::EnterGameView(int slot)
{
    if (Painter) Painter->SetWatermarkBitmaps(host_.WatermarkI(), host_.WatermarkM());
    if (TGameForm* g = GameOf(slot)) g->RefreshShown();
}

void TMainSlots::TickQueueIndicator(int slot)
{
    TGameForm* g = GameOf(slot);
    if (!g || !IsSlotOpen(slot) || !Slots[size_t(slot)].QueueInUse) return;
    g->VarBP->SetColor(g->VarBP->Color() == TGameForm::kVarBusyColour ? TGameForm::kVarIdleColour
                                                                      : TGameForm::kVarBusyColour);
}

// ---- IGameHost -----------------------------------------------------------------------

bool TMainSlots::IsShownSlot(int slot) const { return host_.ShownTab() == slot + 1; }
TSession* TMainSlots::GameSession() { return &host_.PartsSession(); }
std::string TMainSlots::LiveFolder() const { return LiniInfo().Login.LiveDir; }
bool TMainSlots::HasUserTable() const { return LiveGVar().UserTable != nullptr; }
int TMainSlots::OwnUserNo() const { return LiveGVar().OwnTag.UserNo; }
bool TMainSlots::HasWatermark() const { return host_.WatermarkI() && host_.WatermarkM(); }

void TMainSlots::LendButtons(TGameForm& form)
{
    for (size_t i = 0; i < ToolButtons.size(); ++i) {
        form.ToolBevels[i] = ToolBevels[i];
        form.ToolButtons[i] = ToolButtons[i];
    }
    // Stop watching: back to the lobby at the main timer's next second.
    ToolButtons[3]->OnClick = [](TObject*) {
        LiveGVar().PendingLobbyReturn = true;
        LiveGVar().PendingLobbySecond = int32_t((TimeOfDayMs() / 1000) % 60);
    };
    for (size_t i = 0; i < NavButtons.size(); ++i) {
        form.NavButtons[i] = NavButtons[i];
        TSpeedButton* b = NavButtons[i];
        TGameForm* f = &form;
        b->OnClick = [f, b](TObject*) { f->NavButtonClick(int(b->Tag())); };
    }
}

// ---- session handlers ----------------------------------------------------------------

void TMainSlots::GameOpened(const TGameOpenPacket& p)
{
    const int slot = p.Slot;
    if (!IsSlotNumber(slot)) return;
    GameInfoTable()[size_t(slot)].InUse = true;
    TGameSlot& s = Slots[size_t(slot)];
    if (s.Open) return;
    s.Open = true;
    s.ClearQueue();
    FreshGameForm(slot);
    s.StartGame(p);
    host_.ShowTabButton(slot + 1, true);
    s.GameForm->StartGame(slot, p);
    if (LiveGVar().OwnTag.Name1 == s.CommentatorNameD) host_.ShowCastButton();
}

void TMainSlots::GameInfoReceived(const TGameInfoPacket& p)
{
    if (!IsLiveSlotNumber(p.Slot) || p.Kind != LiveGVar().Kind) return;
    GameInfoTable()[p.Slot].Info = p;
    host_.LobbyGameInfo(p.Slot);
    if (TGameForm* g = GameOf(p.Slot)) g->ShowGameInfo();
}

void TMainSlots::ClockRunReceived(const TGameControlPacket& p)
{
    if (!IsSlotOpen(p.Slot)) return;
    if (TGameForm* g = GameOf(p.Slot)) g->RunClock(p.Value == 1);
}

void TMainSlots::ClockSetReceived(const TClockSetPacket& p)
{
    if (!IsSlotOpen(p.Slot) || p.Side > 1) return;
    TGameForm* g = GameOf(p.Slot);
    if (!g) return;
    const uint32_t word = p.Side == 0 ? g->BlackClock : g->WhiteClock;
    g->ShowClock(p.Side, WithClockSeconds(word, p.Seconds));
}

void TMainSlots::GameClosed(const TGameControlPacket& p)
{
    if (!IsSlotOpen(p.Slot)) return;
    Slots[p.Slot].Open = false;
    host_.ShowTabButton(p.Slot + 1, false);
    host_.ReturnToLobby();
    GameInfoTable()[p.Slot].InUse = false;
    if (IsLiveSlotNumber(p.Slot)) host_.LobbyGameClosed(p.Slot);
}

void TMainSlots::MarksReceived(const TMarksPacket& p)
{
    if (!IsSlotOpen(p.Slot)) return;
    TGameForm* g = GameOf(p.Slot);
    if (g && !g->LocalReview) g->ApplyMarks(p);
}

void TMainSlots::MoveReceived(const TMovePacket& p)
{
    if (!IsSlotOpen(p.Slot) || p.MoveNumber == 0) return;
    TGameSlot& s = Slots[p.Slot];
    TGameForm* g = s.GameForm;
    if (!g) return;
    if (s.QueueInUse || !g->IsLiveIdle())
        s.QueueMove(p);
    else
        g->ApplyServerMove(p);
}

void TMainSlots::MoveListReceived(const TMoveListPacket& p)
{
    if (!IsSlotNumber(p.Slot)) return;
    if (TGameForm* g = GameOf(p.Slot)) g->LoadMoveList(p);
}

void TMainSlots::CommentaryReceived(const TCommentaryPacket& p)
{
    if (!IsSlotOpen(p.Slot) || p.Sender.Kind != LiveGVar().Kind) return;
    TGameSlot& s = Slots[p.Slot];
    TGameForm* g = s.GameForm;
    const bool shown = IsShownSlot(p.Slot);
    const bool quiet = host_.UserListActive() || (g && g->LocalReview);
    const std::string_view raw = p.TextView();
    switch (p.Header.Code) {
    case PacketCode::Commentary:
        if (raw.substr(0, 3) == "/e ") {
            s.SetStatusText(raw.substr(3));
            return;
        }
        {
            const std::string line = "[" + std::to_string(p.MoveNumber) + "] " + CommentaryText(p);
            s.AddNote(line, p.MoveNumber, NoteComment);
            if (shown && !quiet) AddCommentaryNotice(line);
        }
        return;
    case PacketCode::RefDiagram: {
        s.AddNote(CommentaryText(p), p.MoveNumber, NoteDiagram);
        if (host_.UserListActive() || !g || !shown) return;
        const int k = s.DiagramCount(p.MoveNumber);
        const int shownMove = g->StackDepth() > 0 ? g->StackEntry(g->StackDepth() - 1).MoveCount
                                                  : g->Board().MoveCount();
        if (shownMove == p.MoveNumber)
            AddCommentaryLine("\x03\x03\x03reference " + std::to_string(p.MoveNumber) + "-" +
                std::to_string(k) + "\x04\x04\x04");
        return;
    }
    case PacketCode::CommentatorLine:
        s.AddCommentatorLine(CommentaryText(p));
        if (shown && g && g->ServerReview) AddCommentaryLine(CommentaryText(p));
        return;
    default:
        return;
    }
}

void TMainSlots::ForwardToActiveGame(const std::string& text)
{
    (void)text;  // no diagram window to open it in: the link is ignored
}

void TMainSlots::FileChunkReceived(const TFileChunkPacket& p)
{
    if (p.ChunkNumber == 1)
        FileReceiver.SetFolder((std::filesystem::path(LiveFolder()) / "PImage").string());
    FileReceiver.Receive(p);
}

void TMainSlots::TimeRecordReceived(const TTimeRecordPacket& p)
{
    if (!IsSlotNumber(p.Slot)) return;
    const TGameInfoPacket& info = GameInfoTable()[p.Slot].Info;
    const std::string text = MoveTimeText(
        p, FixedView(info.Title), FixedView(info.BlackName), FixedView(info.WhiteName));
    const std::string path = MoveTimeFileName(LiveFolder(), TodayShortDate(), p.Slot);
    ShowReply(WriteMoveTimeFile(path, text) ? "저장되었습니다." : "저장하지 못했습니다.");
}

void TMainSlots::ScheduleSetReceived(const TSchedulePacket&) { ShowReply("세팅되었습니다."); }

void TMainSlots::ShowReply(const std::string& text)
{
    LastReplyText = text;
    Application()->MessageBox(text, "", MB_OK);
}
