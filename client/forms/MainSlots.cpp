/*
 * TMainSlots keeps one set of board parts (the painter and its paint box, the tool and navigation
 * buttons, the prisoner box, the point button and the evaluation popup) and lends them to
 * whichever game window is shown. It turns the session's game packets into slot state and
 * game-window calls, and it hosts the commentary panel, the reference-diagram window and the
 * caster dialog. It reaches the main window only through host_. CreateSlotResources has to run
 * before LendButtons, which reads the buttons it makes. Game windows are made or reset per slot by
 * FreshGameForm and freed by FreeGameWindows.
 */
#include "client/forms/MainSlots.h"

#include <filesystem>

#include "client/app/SessionVariables.h"
#include "client/app/Settings.h"
#include "client/app/StringCache.h"
#include "client/app/ShowNotify.h"
#include "client/chat/ChatController.h"
#include "client/chat/ChatForm.h"
#include "client/chat/ChatLine.h"
#include "client/chat/DisplayMemo.h"
#include "client/forms/CasterDialog.h"
#include "client/game/CommentaryPanel.h"
#include "client/game/DiagramForm.h"
#include "client/game/EvalPopup.h"
#include "client/game/GameControls.h"
#include "client/game/GameForm.h"
#include "client/session/Session.h"
#include "client/game/MoveTimeRecord.h"
#include "client/painter/BoardPainter.h"
#include "client/session/FixedFields.h"
#include "controls/Bevel.h"
#include "controls/LabelButton.h"
#include "platform/core/TextCodec.h"
#include "platform/sys/Locale.h"
#include "platform/ui/ExtCtrls.h"
#include "resources/pictures/Pictures.h"

namespace {

// The text of a commentary record up to its length, at most 2048 bytes, as UTF-8.
std::string CommentaryText(const TCommentaryPacket& p) { return Cp949ToUtf8(p.TextView()); }

}  // namespace

// The host is held by reference, so it must outlive this object.
TMainSlots::TMainSlots(ISlotsHost& host) : host_(host) { }
// Only the unique_ptr members (the painter, the note writer and the diagram watch) are released
// here; the controls are made with host_.PartsOwner() as their owner and are not deleted by this
// class.
TMainSlots::~TMainSlots() = default;

// ---- resources -----------------------------------------------------------------------

void TMainSlots::CreateSlotResources()
{
    // Each game window shares these parts instead of having its own, and LendButtons hands them to
    // the window being shown.
    TComponent* owner = host_.PartsOwner();
    PaintBox = new TBoardBox(owner);
    PaintBox->SetName("PaintBox");
    PaintBox->SetVisible(true);
    Painter = std::make_unique<TVeskGoPB>(
        PaintBox, &SharedResourceBitmap("bedge"), &SharedResourceBitmap("based"));
    // The box and the painter point at each other; FreeSlotResources undoes both links before the
    // painter is destroyed.
    PaintBox->SetPainter(Painter.get());
    // Captions for the lent tool buttons, given by resource number; a tool button from kLentTools
    // on gets no caption.
    static const int toolTexts[kLentTools] = {28, 29, 31, 57};
    for (size_t i = 0; i < ToolButtons.size(); ++i) {
        // The bevel lies one pixel wider and higher under its button: a drop shadow.
        ToolBevels[i] = new TepBevel(owner);
        ToolBevels[i]->SetName("ToolBvl" + std::to_string(i));
        ToolBevels[i]->SetStyle(bsRaised);
        ToolBevels[i]->SetOuterColor(TColor(0x808080));
        ToolButtons[i] = NewGameButton(owner);
        ToolButtons[i]->SetName("ToolBtn" + std::to_string(i));
        // The tag is the index that the click handler bound in LendButtons passes to
        // ToolButtonClick.
        ToolButtons[i]->SetTag(int(i));
        if (i < kLentTools) ToolButtons[i]->SetCaption(GetResString(toolTexts[i]));
    }
    for (size_t i = 0; i < NavButtons.size(); ++i) {
        auto* b = new TepSpeedButton(owner);
        b->SetName("NavBtn" + std::to_string(i));
        // The tag (NavStart + i) is what NavButtonClick receives, so the first navigation button
        // reports NavStart itself.
        b->SetTag(NavStart + int(i));
        b->SetFlat(true);
        b->SetColor(TColor(0xCCC7BE));
        b->SetInnerColor(clWhite);
        b->SetOuterColor(TColor(0x808080));
        // Glyphs are numbered from 50, so NavButtons[2] shows "img52".
        b->SetGlyph(SharedResourceBitmap("img" + std::to_string(50 + i)));
        NavButtons[i] = b;
    }
    PrisonerBox = new TPhotoBox(owner);
    PrisonerBox->SetName("PrisonerBox");
    PrisonerBox->SetBounds(77, 47, 67, 85);
    PrisonerBox->SetPicture(ResourceBitmap("img0"));
    PointBtn = new TepLabelButton(owner);
    PointBtn->SetName("PointBtn");
    PointBtn->SetBounds(47, 51, 98, 43);
    PointBtn->SetCaption("현재 99999점");
    PointBtn->SetLayout(blGlyphTop);
    PointBtn->SetGlyph(SharedResourceBitmap("img31"));
    Evaluation = new TSEvalForm(owner);
    // Received files go to <live folder>/PImage; FileChunkReceived sets this again on each first
    // chunk, so a live folder changed since start-up is honoured.
    FileReceiver.SetFolder((std::filesystem::path(LiveFolder()) / "PImage").string());
}

void TMainSlots::FreeGameWindows()
{
    // The hide callback captures a game window; it is cleared first so that a late hide request
    // cannot reach a window deleted below.
    if (Evaluation) Evaluation->OnHideRequest = nullptr;
    for (TGameSlot& s : Slots) {
        delete s.GameForm;
        s.GameForm = nullptr;
    }
}

void TMainSlots::FreeSlotResources()
{
    // The painter is detached from the box and from its surface before it is reset, so that
    // neither holds a pointer to a destroyed painter.
    FileReceiver.Close();
    if (PaintBox) PaintBox->SetPainter(nullptr);
    if (Painter) Painter->SetSurface(nullptr);
    Painter.reset();
}

void TMainSlots::CloseAllSlots()
{
    // Only the flags are cleared; the game windows stay and are reset by FreshGameForm when their
    // slot opens again.
    for (TGameSlot& s : Slots) s.Open = false;
    for (TGameInfoRecord& r : GameInfoTable()) r.InUse = false;
}

TCustomForm* TMainSlots::GameFormOfSlot(int slot) { return GameOf(slot); }

TGameForm& TMainSlots::FreshGameForm(int slot)
{
    // The slot is not range-checked here; GameOpened checks IsSlotNumber before calling.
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
    // Out-of-range numbers give null, so packet slots can be passed in unchecked.
    return IsSlotNumber(slot) ? Slots[size_t(slot)].GameForm : nullptr;
}

void TMainSlots::LeaveGameView(int slot)
{
    TGameForm* g = GameOf(slot);
    // The game window's evaluation is hidden and its marks stored, and the commentary panel is
    // undocked, so that EnterGameView can dock the panel in the next view's window.
    if (g && Evaluation && Evaluation->Visible()) g->HideEvaluation();
    if (g) g->StoreMarks();
    if (Painter) Painter->OnClick = nullptr;
    if (Commentary) {
        Commentary->Hide();
        Commentary->SetParent(nullptr);
    }
}

void TMainSlots::EnterGameView(int slot)
{
    if (Painter) Painter->SetWatermarkBitmaps(host_.WatermarkI(), host_.WatermarkM());
    TGameForm* g = GameOf(slot);
    if (g && Commentary) {
        // The panel docks into the shown game's MainP and learns its slot, which its callbacks
        // pass back to GameOf.
        Commentary->ManualDock(g->MainP, nullptr, alClient);
        Commentary->ShownSlot = slot;
        Commentary->Show();
    }
    if (g) g->RefreshShown();
}

void TMainSlots::TickQueueIndicator(int slot)
{
    TGameForm* g = GameOf(slot);
    if (!g || !IsSlotOpen(slot) || !Slots[size_t(slot)].QueueInUse) return;
    // Each tick swaps the two colours, so the indicator blinks for as long as the slot's move
    // queue is in use.
    g->VarBP->SetColor(g->VarBP->Color() == TGameForm::kVarBusyColour ? TGameForm::kVarIdleColour
                                                                      : TGameForm::kVarBusyColour);
}

// ---- IGameHost -----------------------------------------------------------------------

bool TMainSlots::IsShownSlot(int slot) const { return host_.ShownTab() == slot + 1; }
// Tabs count from the lobby: tab 0 is the lobby, and tab slot + 1 is a game, so slot 0 is shown
// when ShownTab() is 1.
TSession* TMainSlots::GameSession() { return &host_.PartsSession(); }
std::string TMainSlots::LiveFolder() const { return LiniInfo().Login.LiveDir; }
bool TMainSlots::HasUserTable() const { return LiveGVar().UserTable != nullptr; }
int TMainSlots::OwnUserNo() const { return LiveGVar().OwnTag.UserNo; }
// A watermark needs both bitmaps; one alone counts as none.
bool TMainSlots::HasWatermark() const { return host_.WatermarkI() && host_.WatermarkM(); }

void TMainSlots::LendButtons(TGameForm& form)
{
    // Only the first kLentTools bevels and tool buttons are lent. The click handlers are bound
    // again on every lend, so clicks reach the window lent to last.
    for (size_t i = 0; i < kLentTools; ++i) {
        form.ToolBevels[i] = ToolBevels[i];
        form.ToolButtons[i] = ToolButtons[i];
    }
    form.PrisonerBox = PrisonerBox;
    form.PointBtn = PointBtn;
    TGameForm* game = &form;
    for (size_t i = 0; i < kLentTools; ++i) {
        TepSpeedButton* b = ToolButtons[i];
        // The tag is read when the click happens, not when it is bound.
        b->OnClick = [game, b](TObject*) { game->ToolButtonClick(int(b->Tag())); };
    }
    if (Evaluation) Evaluation->OnHideRequest = [game] { game->HideEvaluation(); };
    for (size_t i = 0; i < NavButtons.size(); ++i) {
        form.NavButtons[i] = NavButtons[i];
        TepSpeedButton* b = NavButtons[i];
        TGameForm* f = &form;
        b->OnClick = [f, b](TObject*) { f->NavButtonClick(int(b->Tag())); };
    }
}

// ---- session handlers ----------------------------------------------------------------

void TMainSlots::GameOpened(const TGameOpenPacket& p)
{
    // InUse is set even for a slot that is already open, and a repeated open packet stops at the
    // next check, leaving that slot's window and queue untouched.
    const int slot = p.Slot;
    if (!IsSlotNumber(slot)) return;
    GameInfoTable()[size_t(slot)].InUse = true;
    TGameSlot& s = Slots[size_t(slot)];
    if (s.Open) return;
    s.Open = true;
    // The slot state starts before the window does, and the tab button for slot + 1 appears before
    // the window starts its game.
    s.ClearQueue();
    FreshGameForm(slot);
    s.StartGame(p);
    host_.ShowTabButton(slot + 1, true);
    s.GameForm->StartGame(slot, p);
    // The cast button is shown when our own name equals the slot's fourth commentator field.
    if (LiveGVar().OwnTag.Name1 == s.CommentatorNameD) host_.ShowCastButton();
}

void TMainSlots::GameInfoReceived(const TGameInfoPacket& p)
{
    // Only live slots of our own Kind are kept; other packets are dropped.
    if (!IsLiveSlotNumber(p.Slot) || p.Kind != LiveGVar().Kind) return;
    TGameInfoPacket& kept = GameInfoTable()[p.Slot].Info;
    kept = p;
    // The table's readers (the Txt record, the caster dialog) take the name as kept.
    if (FixedToStr(kept.Commentator).empty()) StrToFixed20("None", kept.Commentator);
    host_.LobbyGameInfo(p.Slot);
    if (TGameForm* g = GameOf(p.Slot)) g->ShowGameInfo();
}

void TMainSlots::ClockRunReceived(const TGameControlPacket& p)
{
    if (!IsSlotOpen(p.Slot)) return;
    // A value of 1 runs the clock; any other value stops it.
    if (TGameForm* g = GameOf(p.Slot)) g->RunClock(p.Value == 1);
}

void TMainSlots::ClockSetReceived(const TClockSetPacket& p)
{
    // Side 0 is black and side 1 is white; other sides are dropped. WithClockSeconds puts the new
    // seconds into the side's current clock word.
    if (!IsSlotOpen(p.Slot) || p.Side > 1) return;
    TGameForm* g = GameOf(p.Slot);
    if (!g) return;
    const uint32_t word = p.Side == 0 ? g->BlackClock : g->WhiteClock;
    g->ShowClock(p.Side, WithClockSeconds(word, p.Seconds));
}

void TMainSlots::GameClosed(const TGameControlPacket& p)
{
    if (!IsSlotOpen(p.Slot)) return;
    // The slot is marked closed and its tab hidden, and ReturnToLobby is called on every close,
    // whichever tab is shown.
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
    // While the window is in a local review, server marks are ignored so they do not overwrite it.
    if (g && !g->LocalReview) g->ApplyMarks(p);
}

void TMainSlots::ReviewStepReceived(const TReviewStepPacket& p)
{
    // Review steps are taken only from senders of our own Kind.
    if (!IsSlotOpen(p.Slot) || p.Sender.Kind != LiveGVar().Kind) return;
    TGameForm* g = GameOf(p.Slot);
    if (g && !g->LocalReview) g->ApplyReviewStep(p);
}

void TMainSlots::ReviewSnapshotReceived(const TReviewSnapshotPacket& p)
{
    if (!IsSlotOpen(p.Slot)) return;
    TGameForm* g = GameOf(p.Slot);
    if (g && !g->LocalReview) g->EnterReview(p);
}

void TMainSlots::MoveReceived(const TMovePacket& p)
{
    // Move number 0 is dropped.
    if (!IsSlotOpen(p.Slot) || p.MoveNumber == 0) return;
    TGameSlot& s = Slots[p.Slot];
    TGameForm* g = s.GameForm;
    if (!g) return;
    // Once the queue is in use, every later move queues too, so that none can overtake moves still
    // waiting; a window that is not idle also queues.
    if (s.QueueInUse || !g->IsLiveIdle())
        s.QueueMove(p);
    else
        g->ApplyServerMove(p);
}

void TMainSlots::MoveListReceived(const TMoveListPacket& p)
{
    // Move lists are applied to closed slots as well, since only the number range is checked.
    if (!IsSlotNumber(p.Slot)) return;
    if (TGameForm* g = GameOf(p.Slot)) g->LoadMoveList(p);
}

void TMainSlots::CommentaryReceived(const TCommentaryPacket& p)
{
    // Commentary is taken only for open slots and from senders of our own Kind.
    if (!IsSlotOpen(p.Slot) || p.Sender.Kind != LiveGVar().Kind) return;
    TGameSlot& s = Slots[p.Slot];
    TGameForm* g = s.GameForm;
    const bool shown = IsShownSlot(p.Slot);
    // While quiet, a comment is still stored as a note but is not added to the panel.
    const bool quiet = host_.UserListActive() || (g && g->LocalReview);
    const std::string_view raw = p.TextView();
    switch (p.Header.Code) {
    case PacketCode::Commentary:
        // An "/e " line sets the status text instead of being stored: "/e 2 min" shows "2 min".
        if (raw.substr(0, 3) == "/e ") {
            s.SetStatusText(raw.substr(3));
            return;
        }
        {
            // A comment on move 57 is stored as "[57] text".
            const std::string line = "[" + std::to_string(p.MoveNumber) + "] " + CommentaryText(p);
            s.AddNote(line, p.MoveNumber, NoteComment);
            if (shown && !quiet) AddCommentaryNotice(line);
        }
        return;
    case PacketCode::RefDiagram: {
        // The diagram is always stored; a link is added only for the shown slot with a window and
        // the user list inactive.
        s.AddNote(CommentaryText(p), p.MoveNumber, NoteDiagram);
        if (host_.UserListActive() || !g || !shown) return;
        // k is read after AddNote has stored this diagram.
        const int k = s.DiagramCount(p.MoveNumber);
        // The link joins the notes listed for the move the window shows (a browsed move, a
        // review's first move): a click opens the k-th diagram of that move.
        if (g->ShownMoveNumber() == p.MoveNumber) AddDiagramLink(p.MoveNumber, k);
        return;
    }
    case PacketCode::CommentatorLine:
        // Commentator lines are always stored, but they reach the panel only during a server
        // review on the shown slot.
        s.AddCommentatorLine(CommentaryText(p));
        if (shown && g && g->ServerReview) AddCommentaryLine(CommentaryText(p));
        return;
    default:
        return;
    }
}

void TMainSlots::ForwardToActiveGame(int k)
{
    const int tab = host_.ShownTab();
    // Tab 0 is the lobby, which has no game to open a diagram in.
    if (tab <= 0) return;
    // The record view (slot 4) is never marked open, yet its links open.
    if (!IsSlotOpen(tab - 1) && tab - 1 != kFileSlot) return;
    if (TGameForm* g = GameOf(tab - 1)) g->OpenRefDiagram(k);
}

void TMainSlots::FileChunkReceived(const TFileChunkPacket& p)
{
    // Chunk 1 begins a file, so the folder is set again then.
    if (p.ChunkNumber == 1)
        FileReceiver.SetFolder((std::filesystem::path(LiveFolder()) / "PImage").string());
    FileReceiver.Receive(p);
}

void TMainSlots::TimeRecordReceived(const TTimeRecordPacket& p)
{
    if (!IsSlotNumber(p.Slot)) return;
    // If no info packet has come for the slot, the table entry's empty fields are used for the
    // title and names.
    const TGameInfoPacket& info = GameInfoTable()[p.Slot].Info;
    const std::string text = MoveTimeText(
        p, FixedView(info.Title), FixedView(info.BlackName), FixedView(info.WhiteName));
    const std::string path = MoveTimeFileName(LiveFolder(), TodayShortDate(), p.Slot);
    // A modal box reports the result either way, saved or not.
    ShowReply(WriteMoveTimeFile(path, text) ? "저장되었습니다." : "저장하지 못했습니다.");
}

void TMainSlots::ScheduleSetReceived(const TSchedulePacket&) { ShowReply("세팅되었습니다."); }

void TMainSlots::ShowReply(const std::string& text)
{
    // The text is kept before the modal box opens, so it can be read after the box has closed.
    LastReplyText = text;
    Application()->MessageBox(text, "", MB_OK);
}

// ---- the commentary panel, the diagram window and the caster dialog ------------------

void TMainSlots::CreateCommentaryPanel(int fontSize)
{
    // Made once; later calls keep the existing panel and its font size.
    if (Commentary) return;
    Commentary = new THTxtForm(host_.PartsOwner());
    SetMemoFontSize(Commentary->Memo, fontSize);
    CommentaryNote = std::make_unique<TNoteMessage>(LiveGVar().UserTable.get(), Commentary->Memo);
    // Each callback captures this, so the panel must not call them after this object is gone.
    Commentary->IsSlotOpen = [this](int slot) { return IsSlotOpen(slot); };
    Commentary->OnClearMarks = [this](int slot) {
        if (TGameForm* g = GameOf(slot)) g->ClearMarks(true);
    };
    Commentary->OnSendDiagram = [this](int slot) {
        if (TGameForm* g = GameOf(slot)) g->SendReferenceDiagram();
    };
    Commentary->OnFocusChat = [this] { host_.FocusRoomChatLine(); };
    Commentary->OnOpenDiagram = [this](int k) { ForwardToActiveGame(k); };
}

void TMainSlots::CreateReferenceWindow()
{
    if (Diagram) return;
    // The window belongs to the application, not to the parts owner.
    Diagram = new TCHelpForm(Application());
    Diagram->CasterVisible = [this] { return host_.CastButtonShown(); };
    Diagram->IsDiagramCommentator = [this](int slot) {
        TGameForm* g = GameOf(slot);
        return g && g->IsDiagramCommentator();
    };
    Diagram->OnSendDiagram = [this](int slot, int32_t first, const std::string& text) {
        host_.PartsSession().SendCommentaryPacket(MakeCommentaryPacket(
            PacketCode::RefDiagram, uint16_t(slot), LiveGVar().OwnTag, uint16_t(first), text, 0));
    };
    // When the window is freed elsewhere, the watch clears Diagram, so later null checks stop
    // using a freed pointer.
    diagramWatch_ = std::make_unique<TFreeWatch>([this](TComponent* gone) {
        if (gone == Diagram) Diagram = nullptr;
    });
    diagramWatch_->Watch(Diagram);
}

void TMainSlots::ForgetReferenceWindow()
{
    // Only the callbacks that capture this are cleared; the window itself stays.
    if (!Diagram) return;
    Diagram->CasterVisible = nullptr;
    Diagram->IsDiagramCommentator = nullptr;
    Diagram->OnSendDiagram = nullptr;
}

void TMainSlots::ShowCasterDialog()
{
    // A new dialog is made for each call and deleted after its modal run; settings are sent only
    // on OK.
    auto* dialog = new TGCastForm(
        host_.PartsOwner(), [this](int slot) { return IsSlotOpen(slot); },
        [this] { return host_.CastButtonShown(); });
    if (dialog->ShowModal() == mrOk) SendCasterSettings(*dialog);
    delete dialog;
}

void TMainSlots::SendCasterSettings(const TGCastForm& d)
{
    TSession& session = host_.PartsSession();
    const int slot = d.GameSlot();
    // Slots that are not live send nothing, whichever page was confirmed.
    if (!IsLiveSlotNumber(slot)) return;
    constexpr const char* kNotStarted = "대국이 시작된 후 정보를 설정하세요.";
    constexpr int kNoticeMs = 2000;
    switch (d.PageConfirmed) {
    case TGCastForm::PageGameStart:
        // A start is refused for a slot that is already open.
        if (IsSlotOpen(slot)) {
            ShowNotify("이미 진행중인 대국번호입니다.", kNoticeMs);
            return;
        }
        // The clock settings are looked up from the combo boxes' item indexes.
        session.SendGameOpenPacket(MakeGameOpenPacket(LiveGVar().OwnTag, uint8_t(slot),
            uint8_t(d.sEdit->Value()), MainTimeByIndex(d.cbBaseT->ItemIndex()),
            ByoyomiSecondsByIndex(d.cbTickT->ItemIndex()),
            ByoyomiCountByIndex(d.cbTickC->ItemIndex())));
        return;
    case TGCastForm::PageGameInfo: {
        if (!IsSlotOpen(slot)) {
            ShowNotify(kNotStarted, kNoticeMs);
            return;
        }
        const std::string memo = d.Memo->Lines().Text();
        const std::string black = d.BPName->Text(), white = d.WPName->Text(),
                          helper = d.Helper->Text(), caster = d.Caster->Text(),
                          blackPhoto = d.BFName->Text(), whitePhoto = d.WFName->Text(),
                          title = d.Title->Text();
        std::string_view memoText = memo;
        // Trailing line breaks are dropped: "memo\r\n\r\n" is sent as "memo".
        while (!memoText.empty() && (memoText.back() == '\n' || memoText.back() == '\r'))
            memoText.remove_suffix(1);
        TGameInfoPacket p = MakeGameInfoPacket(uint16_t(slot),
            TGameInfoTexts{black, white, helper, caster, blackPhoto, whitePhoto, title, memoText});
        p.Kind = LiveGVar().Kind;
        session.SendGameInfoPacket(p);
        return;
    }
    case TGCastForm::PageSettings:
        if (!IsSlotOpen(slot)) {
            ShowNotify(kNotStarted, kNoticeMs);
            return;
        }
        switch (d.Action) {
        case TGCastForm::ActionClockStop:
        case TGCastForm::ActionClockRun:
            // Run sends 1 and stop sends 0, matching ClockRunReceived.
            session.SendGameControlPacket(MakeGameControlPacket(PacketCode::ClockRun,
                uint16_t(slot), d.Action == TGCastForm::ActionClockRun ? 1 : 0));
            return;
        case TGCastForm::ActionBlackTime:
            session.SendClockSetPacket(
                MakeClockSetPacket(uint16_t(slot), 0, uint16_t(d.seBTime->Value() * 60)));
            return;
        case TGCastForm::ActionWhiteTime:
            session.SendClockSetPacket(
                MakeClockSetPacket(uint16_t(slot), 1, uint16_t(d.seWTime->Value() * 60)));
            return;
        case TGCastForm::ActionBroadcastStop:
            // Stopping the broadcast sends a game close for the slot.
            session.SendGameControlPacket(
                MakeGameControlPacket(PacketCode::GameClose, uint16_t(slot), 0));
            return;
        default:
            // The end of the game sends nothing: the broadcast goes on until it is cancelled.
            return;
        }
    default:
        return;
    }
}

// ---- the commentary panel as the game windows' host ------------------------------------

void TMainSlots::ShowMoveNumber(int moveCount)
{
    if (Commentary) Commentary->ShowMoveNumber(moveCount);
}

void TMainSlots::ClearCommentary()
{
    if (Commentary) Commentary->Memo->Lines().Clear();
}

void TMainSlots::ShowMarkPanel(bool show)
{
    if (!Commentary) return;
    if (show)
        Commentary->ShowMarkPanel();
    else
        Commentary->HideMarkPanel();
}

void TMainSlots::SetCommentaryHelper(const std::string& text)
{
    if (Commentary) Commentary->Helper->SetText(text);
}

// Texts from the network or a file enter the commentary memo here and only here, cleaned
// of the control bytes the memo reads as span keys and styles. A note (a record's comment
// often has several lines) keeps its line breaks; a commentator's line is one line.
void TMainSlots::AddCommentaryNotice(const std::string& text)
{
    // The true argument keeps a note's line breaks; AddCommentaryLine passes none and so gives one
    // line.
    if (CommentaryNote) CommentaryNote->AddNotice(NetworkText(text, true), false);
}

void TMainSlots::AddCommentaryLine(const std::string& text)
{
    if (CommentaryNote) CommentaryNote->AddLine(NetworkText(text), false);
}

void TMainSlots::AddDiagramLink(int32_t n, int k)
{
    // The link line is not passed through NetworkText.
    if (CommentaryNote) CommentaryNote->AddLine(DiagramLinkLine(n, k), false);
}

bool TMainSlots::MarkModeOn() const { return Commentary && Commentary->MarkModeOn(); }
int TMainSlots::MarkLetter() const { return Commentary ? Commentary->MarkLetter() : 0; }

void TMainSlots::NextMarkLetter()
{
    if (Commentary) Commentary->NextMarkLetter();
}

bool TMainSlots::DiagramButtonEnabled() const
{
    return Commentary && Commentary->HelpBtn->Enabled();
}

bool TMainSlots::CasterButtonVisible() const { return host_.CastButtonShown(); }

void TMainSlots::RequestLobbyReturn()
{
    LiveGVar().PendingLobbyReturn = true;
    // The pending return records the second within the minute: a TimeOfDayMs of 45296789 gives
    // 45296 s, and 45296 % 60 = 56.
    LiveGVar().PendingLobbySecond = int32_t((TimeOfDayMs() / 1000) % 60);
}
