/*
 * Runs the main window. It keeps the one instance behind MainForm(), builds the tab buttons, and
 * routes socket and session events to itself, to Games (TMainSlots) and to Chat (TMainChat). As
 * tabs change it docks either the lobby panel or a game window into BaseP. FormShow does start-up
 * once, either queuing a login or loading a record named on the command line, and the one-second
 * clock in TimerTimer starts that login and also drives the queue indicator, the delayed return to
 * the lobby and the next-server step. Destruction detaches socket events before closing the socket
 * and freeing the game windows.
 */
#include "client/forms/MainForm.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "client/app/Diagnostics.h"
#include "client/app/RandomText.h"
#include "client/app/SessionVariables.h"
#include "client/app/Settings.h"
#include "client/app/ShowNotify.h"
#include "client/chat/ChatForm.h"
#include "client/forms/Dialogs.h"
#include "resources/pictures/Pictures.h"
#include "platform/net/RecordRequestEndpoint.h"
#include "platform/sys/CopyEngine.h"

namespace {

// Set by the constructor and cleared by the destructor only if it still points at that window.
TMainForm* theMainForm = nullptr;

constexpr TColor kTabColor = 14145495;  // $D7D7D7
constexpr int kTabWidth = 94;
// Tab i sits at LeftP's width plus 99 i, so 94-wide buttons leave 5 pixels between them; tab 2
// starts 198 past LeftP.
constexpr int kTabStep = 99;
const char* const kTabCaptions[TMainForm::kTabCount] = {
    " Lobby", " View1", " View2", " View3", " View4", " View5"};

int64_t LocalTimeOfDayMs()
{
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    int64_t ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    // Example: 13:45:30.250 local time gives (13*3600+45*60+30)*1000+250 = 49530250.
    return (int64_t{local.tm_hour} * 3600 + local.tm_min * 60 + local.tm_sec) * 1000 + ms;
}

}  // namespace

TMainForm* MainForm() { return theMainForm; }

// The clock is read through TimeOfDayMs, which starts as the local clock.
TMainForm::TMainForm(TComponent* owner) : TForm(owner), TimeOfDayMs(LocalTimeOfDayMs)
{
    theMainForm = this;
    BuildLayout();
}

TMainForm::~TMainForm()
{
    // The base class would fire OnDestroy after this part of the object is gone.
    OnDestroy = nullptr;
    FormDestroy(this);
    if (theMainForm == this) theMainForm = nullptr;
}

void TMainForm::FormCreate(TObject*)
{
    Randomize();
    loginPending_ = false;
    formReady_ = false;
    fileOpen_ = false;
    LiveGVar().PendingLobbyReturn = false;
    userList_ = false;
    reconnectRequest_ = false;
    // All start-up flags are reset before the window and its parts are built.
    nextServer_ = 0;

    // The window draws its own title bar: without the system's frame the client area
    // takes the whole height, and the panels are laid out again for it.
    int height = Height();
    SetBorderStyle(bsNone);
    SetClientHeight(height);
    Realign();
    Invalidate();
    liveDir_ = LiniInfo().Login.LiveDir;

    CreateTabButtons();
    BindSession();
    Games.CreateSlotResources();

    SQLMain = std::make_unique<TSQLMain>();
    // Login steps reported by SQLMain go to HandleLoginStep, the same path the timer uses for step
    // 4.
    SQLMain->OnLoginStep = [this](int step) { HandleLoginStep(step); };

    Application()->OnMessage = [this](
                                   TMsg& msg, bool& handled) { Records.AppMessage(msg, handled); };
    OpenRecordEndpoint();
    MovePhotos();

    // Set only now: FormResize returns early until here, and is then run once by hand to place the
    // title-bar controls.
    formReady_ = true;
    VeskImg->SetVisible(false);
    FormResize(this);
}

// Six buttons, tags 0 to 5 naming their tab and all sharing group 1; only the lobby button starts
// visible, down and opaque.
void TMainForm::CreateTabButtons()
{
    for (int i = 0; i < kTabCount; ++i) {
        auto* b = new TepSpeedButton(this);
        b->SetName(i == 0 ? "CtrlBtnLobby" : "CtrlBtnView" + std::to_string(i));
        b->SetColor(kTabColor);
        b->SetVisible(false);
        b->SetTag(i);
        b->SetBounds(LeftP->Width() + i * kTabStep, 3, kTabWidth, 20);
        b->SetMargin(5);
        b->SetSpacing(1);
        b->SetTransparent(true);
        b->SetGroupIndex(1);
        b->SetGlyph(ResourceBitmap("img30"));
        b->SetNumGlyphs(4);
        b->SetFrameWidth(1);
        b->SetParentFont(false);
        b->Font().SetName("Arial");
        b->Font().SetHeight(-12);
        b->Font().SetColor(clBlack);
        b->SetActiveTextColor(TColor(0xFF0000));
        b->SetCaption(kTabCaptions[i]);
        b->OnClick = [this](TObject* s) { CtrlBtnClick(s); };
        b->SetParent(BotP);
        CtrlBtn[static_cast<size_t>(i)] = b;
    }
    CtrlBtn[0]->SetVisible(true);
    CtrlBtn[0]->SetDown(true);
    CtrlBtn[0]->SetTransparent(false);
    shownTab_ = 0;
}

void TMainForm::BindSession()
{
    // The three socket handlers below are assigned after BindSessionEvents, so they are the ones
    // in place.
    BindSessionEvents(Socket, Session);
    Socket.OnConnect = [this](TClientSocket*, TCustomWinSocket*) { SessionStart(); };
    Socket.OnDisconnect = [this](TClientSocket*, TCustomWinSocket*) { SessionEnd(); };
    Socket.OnError = [this](TClientSocket*, TCustomWinSocket*, TErrorEvent kind, int& code) {
        SocketError(kind, code);
    };

    // The login and the session's course: this window.
    Session.OnLoginAccepted = [this](const TLoginAcceptedPacket& p) { LoginAccepted(p); };
    Session.OnUserListBegin = [this] { UserListBegin(); };
    Session.OnUserListItems = [this](const TUserListPacket& p) { UserListItems(p); };
    Session.OnUserListEnd = [this] { UserListEnd(); };
    Session.OnStatisticsReceived = [this](const TStatisticsPacket& p) { StatisticsReceived(p); };
    Session.OnNextServer = [this] { NextServerRequested(); };

    // Games: the game part.
    TMainSlots& g = Games;
    Session.OnGameOpened = [&g](const TGameOpenPacket& p) { g.GameOpened(p); };
    Session.OnGameInfoReceived = [&g](const TGameInfoPacket& p) { g.GameInfoReceived(p); };
    Session.OnClockRunReceived = [&g](const TGameControlPacket& p) { g.ClockRunReceived(p); };
    Session.OnClockSetReceived = [&g](const TClockSetPacket& p) { g.ClockSetReceived(p); };
    Session.OnGameClosed = [&g](const TGameControlPacket& p) { g.GameClosed(p); };
    Session.OnMarksReceived = [&g](const TMarksPacket& p) { g.MarksReceived(p); };
    Session.OnReviewStepReceived = [&g](const TReviewStepPacket& p) { g.ReviewStepReceived(p); };
    Session.OnReviewSnapshotReceived = [&g](const TReviewSnapshotPacket& p) {
        g.ReviewSnapshotReceived(p);
    };
    Session.OnMoveReceived = [&g](const TMovePacket& p) { g.MoveReceived(p); };
    Session.OnMoveListReceived = [&g](const TMoveListPacket& p) { g.MoveListReceived(p); };
    Session.OnCommentaryReceived = [&g](const TCommentaryPacket& p) { g.CommentaryReceived(p); };
    Session.OnFileChunkReceived = [&g](const TFileChunkPacket& p) { g.FileChunkReceived(p); };
    Session.OnTimeRecordReceived = [&g](const TTimeRecordPacket& p) { g.TimeRecordReceived(p); };
    Session.OnScheduleSetReceived = [&g](const TSchedulePacket& p) { g.ScheduleSetReceived(p); };

    // Chat, memos and chat bans: the chat part. Nothing of the session concerns the records.
    TMainChat& c = Chat;
    Session.OnChatReceived = [&c](int type, const TChatPacket& p) { c.ChatReceived(type, p); };
    Session.OnMemoReceived = [&c](const TMemoPacket& p) { c.MemoReceived(p); };
    Session.OnChatBanNotice = [&c](const TChatBanNoticePacket& p) { c.ChatBanReceived(p); };
}

void TMainForm::OpenRecordEndpoint()
{
    // Another program asks for a record by number; it arrives as message 3026 through the
    // application's message hook, as a posted window message would.
    recordEndpoint_ = std::make_unique<TRecordRequestEndpoint>([this](int32_t number) {
        // Posting rather than calling hands the number, in WPARAM, to the window's message loop,
        // where Records.AppMessage receives it.
        PostMessage(Handle(), WM_RECORD_REQUEST, static_cast<WPARAM>(number), 0);
    });
    const EndpointOpenResult opened = recordEndpoint_->Open();
    if (opened == EndpointOpenResult::Failed)
        ReportCause("records asked for by other programs are not taken: " +
            recordEndpoint_->Error());
    // A failure is reported, and any outcome other than Listening leaves no endpoint.
    if (opened != EndpointOpenResult::Listening) recordEndpoint_.reset();
}

void TMainForm::MovePhotos()
{
    namespace fs = std::filesystem;
    if (liveDir_.empty()) return;
    for (const char* name : {"black.jpg", "white.jpg"}) {
        std::error_code ec;
        fs::path from = fs::path(liveDir_) / name;
        // A missing photo is skipped; the PImage folder is made only when a photo exists.
        if (!fs::is_regular_file(from, ec)) continue;
        fs::path to = fs::path(liveDir_) / "PImage" / name;
        fs::create_directories(to.parent_path(), ec);
        // The photo leaves the live folder only once its copy is in place, and only while it
        // is the photo copied: one written meanwhile stays for the next start.
        if (fs::is_symlink(fs::symlink_status(from, ec))) {
            if (fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) && !ec)
                fs::remove(from, ec);  // a link: what it leads to stays
            continue;
        }
        MoveFileByCopy(from.string(), to.string());
    }
}

void TMainForm::FormShow(TObject*)
{
    // The timer runs from the first show, so a queued login starts on its next tick.
    Timer->SetEnabled(true);
    // Restoring from minimised shows the window again; start-up happens once.
    if (shownOnce_) return;
    shownOnce_ = true;
    CreateDialogForms();
    Chat.CreateChatForms();
    // The note writer needs the lobby chat, so the chat forms come first.
    Chat.CreateNoteWriters();
    Games.CreateCommentaryPanel(LiniInfo().Login.FntSize);

    if (commandLine_.empty()) {
        loginPending_ = true;
        return;
    }
    // An unquoted path with blanks arrives as several arguments.
    std::string path;
    // Example: the arguments C:\My and Games\a.gib give C:\My Games\a.gib.
    for (const std::string& a : commandLine_) path += (path.empty() ? "" : " ") + a;
    namespace fs = std::filesystem;
    std::error_code ec;
    // Resolved before the current folder moves to the record's, which later relative
    // files (the move-time records) rely on.
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    // If the path cannot be made canonical, the absolute path, normalized by its text alone, is
    // used.
    if (ec) p = fs::absolute(path, ec).lexically_normal();
    if (p.has_parent_path()) fs::current_path(p.parent_path(), ec);
    auto size = fs::file_size(p, ec);
    // A missing file, a directory, or a file of 2 bytes or fewer counts as no record, and the
    // login runs instead.
    if (ec || !fs::is_regular_file(p, ec) || size <= 2) {
        ReportCause("no record at " + path + "; logging in");
        loginPending_ = true;
        return;
    }
    // A record that fails to load queues no login; only a notice is shown.
    if (!Records.LoadGameRecord(p.string())) ShowNotify("해당 기보가 없습니다.", 1500);
}

void TMainForm::FormResize(TObject*)
{
    if (!formReady_) return;
    int w = Width();
    // Title-bar controls keep their distance from the right edge: at width 800, SBtn3, SBtn2 and
    // SBtn1 sit at 774, 757 and 740.
    SBtn3->SetLeft(w - 26);
    SBtn2->SetLeft(w - 43);
    SBtn1->SetLeft(w - 60);
    ServBtn->SetLeft(w - 216);
    cbNote->SetLeft(w - 177);
    CastBtn->SetLeft(w - 131);
    RTitleImg->SetLeft(SBtn1->Left() - 15 - RTitleImg->Width());
}

void TMainForm::FormDestroy(TObject*)
{
    if (destroyed_) return;
    // Guarded so that a second call does nothing.
    destroyed_ = true;
    Games.CloseReceivingFile();
    // The timer stops early so no tick reaches parts being freed.
    if (Timer) Timer->SetEnabled(false);
    recordEndpoint_.reset();
    // Events of a socket closing now must not reach a half-destroyed window.
    Socket.OnConnect = nullptr;
    Socket.OnDisconnect = nullptr;
    Socket.OnError = nullptr;
    Socket.Close();
    Games.FreeGameWindows();
    Games.FreeSlotResources();
    Games.ForgetReferenceWindow();
    if (Application()->MainForm() == this) Application()->OnMessage = nullptr;
}

void TMainForm::CtrlBtnClick(TObject* sender)
{
    // Any tab click cancels a pending return to the lobby, so a delayed return never overrides the
    // user's choice.
    LiveGVar().PendingLobbyReturn = false;
    auto* button = dynamic_cast<TComponent*>(sender);
    if (!button) return;
    intptr_t tag = button->Tag();
    // The button's tag is the tab; an unknown tag or the current tab does nothing.
    if (tag < 0 || tag >= kTabCount || tag == shownTab_) return;
    SetTab(static_cast<int>(tag));
}

void TMainForm::SetTab(int tab)
{
    if (tab < 0 || tab >= kTabCount || tab == shownTab_) return;
    int old = shownTab_;
    // The old view leaves first: a game view is told through LeaveGameView, then its window is
    // hidden and undocked; the lobby panel is hidden and undocked.
    if (old > 0) {
        Games.LeaveGameView(old - 1);
        if (TCustomForm* game = Games.GameFormOfSlot(old - 1)) {
            game->Hide();
            game->SetParent(nullptr);
        }
    } else if (TCustomForm* panel = Chat.LobbyPanel()) {
        panel->Hide();
        panel->SetParent(nullptr);
    }
    CtrlBtn[static_cast<size_t>(old)]->SetDown(false);
    CtrlBtn[static_cast<size_t>(old)]->SetTransparent(true);

    shownTab_ = tab;
    if (tab > 0) {
        if (TCustomForm* game = Games.GameFormOfSlot(tab - 1)) {
            game->ManualDock(BaseP, nullptr, alClient);
            game->Show();
            // The room chat memo is cleared only when switching between two game views, since old
            // is then above 0.
            Chat.ShowRoomChatIn(game, old > 0);
        }
        // EnterGameView runs even when the slot has no game window.
        Games.EnterGameView(tab - 1);
    } else {
        if (TCustomForm* panel = Chat.LobbyPanel()) {
            panel->ManualDock(BaseP, nullptr, alClient);
            panel->Show();
        }
        // EnterLobby follows the panel's docking, as it docks the lobby chat into the panel.
        Chat.EnterLobby();
    }
    CtrlBtn[static_cast<size_t>(tab)]->SetDown(true);
    CtrlBtn[static_cast<size_t>(tab)]->SetTransparent(false);
}

void TMainForm::SBtnClick(TObject* sender)
{
    auto* button = dynamic_cast<TComponent*>(sender);
    if (!button) return;
    // Tag 1 minimises the application, 2 toggles maximised and swaps the glyph, and 3 closes;
    // other tags do nothing.
    switch (button->Tag()) {
    case 1:
        Application()->Minimize();
        break;
    case 2:
        if (WindowState() == wsMaximized) {
            SetWindowState(wsNormal);
            SBtn2->SetGlyph(ResourceBitmap("img21"));
        } else {
            SetWindowState(wsMaximized);
            SBtn2->SetGlyph(ResourceBitmap("img22"));
        }
        break;
    case 3:
        Close();
        break;
    default:
        break;
    }
}

std::string TMainForm::ClockText(int64_t msOfDay)
{
    constexpr int64_t kDay = 24 * 3600000;
    // Negative or past-midnight inputs wrap into one day first. Example: 49530000 gives hour 13,
    // minute 45, second 30, so PM 1:45:30; hour 0 gives AM 0.
    msOfDay %= kDay;
    if (msOfDay < 0) msOfDay += kDay;
    int64_t hour = msOfDay / 3600000;
    int64_t minute = msOfDay / 60000 % 60;
    int64_t second = msOfDay / 1000 % 60;
    std::string text =
        hour <= 12 ? "AM " + std::to_string(hour) : "PM " + std::to_string(hour - 12);
    auto two = [](int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    return text + ":" + two(minute) + ":" + two(second);
}

void TMainForm::TimerTimer(TObject*)
{
    // The login queued by FormShow runs here, after the window has shown.
    if (loginPending_) {
        loginPending_ = false;
        StartLogin();
    }
    int64_t ms = TimeOfDayMs();
    int64_t second = ms / 1000;
    // Everything that follows runs at most once per second.
    if (second == lastSecond_) return;
    lastSecond_ = second;
    TimeP->SetCaption(ClockText(ms));
    TimeP->Invalidate();

    if (shownTab_ > 0 && Games.IsSlotOpen(shownTab_ - 1)) Games.TickQueueIndicator(shownTab_ - 1);

    TLiveGVar& g = LiveGVar();
    // The pending return fires on the first tick whose second within the minute differs from
    // PendingLobbySecond.
    if (g.PendingLobbyReturn && static_cast<int32_t>(second % 60) != g.PendingLobbySecond) {
        g.PendingLobbyReturn = false;
        SetTab(0);
    }
    // A nonzero nextServer_ runs login step 4 once, after being cleared.
    if (nextServer_ > 0) {
        nextServer_ = 0;
        HandleLoginStep(4);
    }
}

void TMainForm::BasePDockOver(TObject*, TObject* source, int, int, int, bool& accept)
{
    auto* object = dynamic_cast<TObject*>(source);
    // Only chat windows, recognised by class name, may dock into BaseP.
    accept = object && object->InheritsFromName("TChatForm");
}

void TMainForm::LobbyNotice(const std::string& utf8)
{
    // Notices arriving before the lobby chat exists are kept in unshownNotices_.
    if (!Chat.AddLobbyNotice(utf8)) unshownNotices_.push_back(utf8);
}

TepSpeedButton* TMainForm::TabButton(int tab) const
{
    // Out-of-range tabs give nullptr, so the callers below ignore them.
    return tab >= 0 && tab < kTabCount ? CtrlBtn[size_t(tab)] : nullptr;
}

void TMainForm::ClickTab(int tab)
{
    // Goes through CtrlBtnClick, so it also cancels a pending lobby return and skips the tab
    // already shown.
    if (TepSpeedButton* b = TabButton(tab)) CtrlBtnClick(b);
}

void TMainForm::ShowTabButton(int tab, bool show)
{
    if (TepSpeedButton* b = TabButton(tab)) b->SetVisible(show);
}

void TMainForm::PressTabButton(int tab)
{
    // Only shows the button down; the view does not change.
    if (TepSpeedButton* b = TabButton(tab)) b->SetDown(true);
}

void TMainForm::ReturnToLobby()
{
    if (shownTab_ != 0) ClickTab(0);
}

void TMainForm::ShowCastButton()
{
    if (CastBtn) CastBtn->Show();
}

bool TMainForm::CastButtonShown() const { return CastBtn && CastBtn->Visible(); }

void TMainForm::FocusRoomChatLine()
{
    TChatForm* room = Chat.RoomChat();
    if (room && room->Edit && room->Edit->CanFocus()) room->Edit->SetFocus();
}

bool TMainForm::NoticeBoxTicked() const { return cbNote && cbNote->Checked(); }

void TMainForm::UntickNoticeBox()
{
    if (cbNote) cbNote->SetChecked(false);
}

void TMainForm::CastBtnClick(TObject*) { Games.ShowCasterDialog(); }

void TMainForm::ServBtnClick(TObject*)
{
    // Only staff send the statistics request.
    if (!LiveGVar().Staff) return;
    Session.SendStatRequestPacket(MakeStatRequestPacket(LiveGVar().OwnTag));
}
