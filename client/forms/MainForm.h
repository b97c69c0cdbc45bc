#pragma once
// TMainForm, the client's main window: its own title bar, the six tab buttons that
// switch the central area (BaseP) between the lobby and the five game views, the 200 ms
// main timer, the session with the broadcast server and the login.
//
// It is made of three parts it owns, each with the narrow host interface it asks the
// window through: the game slots (TMainSlots, ISlotsHost), the chat with the lobby
// panel (TMainChat, IChatHost) and the records (TMainRecords, IRecordsHost). The
// session's events are bound to the window and its parts in BindSession (MainForm.cpp).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/app/AuthClient.h"
#include "client/forms/LoginServerList.h"
#include "client/forms/MainChat.h"
#include "client/forms/MainRecords.h"
#include "client/forms/MainSlots.h"
#include "client/session/ClientSocketAdapter.h"
#include "client/session/Session.h"
#include "controls/Bevel.h"
#include "controls/ImagePanel.h"
#include "controls/MoveForm.h"
#include "controls/SpeedButton.h"
#include "controls/GifControl.h"
#include "platform/net/ClientSocket.h"
#include "platform/net/RecordRequest.h"  // WM_RECORD_REQUEST, message 3026
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TRecordRequestEndpoint;

// The client's main window.
class TMainForm : public TForm, public ISlotsHost, public IChatHost, public IRecordsHost {
public:
    static constexpr int kTabCount = 6;
    static constexpr uint32_t kTimerMs = 200;

    // Runs the layout builder (MainForm.layout.cpp), then FormCreate.
    explicit TMainForm(TComponent* owner);
    ~TMainForm() override;

    // ---- parts ----
    // Declared before the session, so they are freed after it; the components the form
    // owns (chat windows, paint box, buttons) are freed after them.
    TMainSlots Games{*this};
    TMainChat Chat{*this};
    TMainRecords Records{*this};

    // ---- components (the builder creates and names them) ----
    TepImagePanel* TopP = nullptr;
    TGifControl* TitleImg = nullptr;
    TGifControl* RTitleImg = nullptr;
    TepMoveForm* MoveF = nullptr;
    TepSpeedButton* SBtn1 = nullptr;
    TepSpeedButton* SBtn2 = nullptr;
    TepSpeedButton* SBtn3 = nullptr;
    TepImagePanel* BotP = nullptr;
    TepSpeedButton* CastBtn = nullptr;
    TepSpeedButton* ServBtn = nullptr;
    TPanel* TimeP = nullptr;
    TCheckBox* cbNote = nullptr;
    TPanel* MiddleP = nullptr;
    TPanel* LeftP = nullptr;
    TImage* Image1 = nullptr;
    TepBevel* epBevel1 = nullptr;
    std::array<TepSpeedButton*, 5> LCBtn{};
    TImage* VeskImg = nullptr;
    TepImagePanel* BaseP = nullptr;
    TTimer* Timer = nullptr;
    // The wallpapers of the title bar and the bottom bar.
    TepBitmap* TitlePaper = nullptr;
    TepBitmap* BarPaper = nullptr;
    // The tab buttons " Lobby", " View1" to " View5", made by FormCreate on BotP.
    std::array<TepSpeedButton*, kTabCount> CtrlBtn{};

    // ---- the session ----
    TClientSocket Socket;
    TClientSocketAdapter SocketAdapter{Socket};
    TSession Session{&SocketAdapter};
    std::unique_ptr<TSQLMain> SQLMain;
    TServerList ServerList;
    // The advertisement bitmaps of the live folder (AdvI36.bmp, AdvM36.bmp), once loaded.
    std::unique_ptr<TBitmap> AdvI;
    std::unique_ptr<TBitmap> AdvM;

    // ---- events ----
    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void FormResize(TObject* sender);
    void FormDestroy(TObject* sender);
    void CtrlBtnClick(TObject* sender);
    void SBtnClick(TObject* sender);
    void TimerTimer(TObject* sender);
    void BasePDockOver(TObject* sender, TObject* source, int x, int y, int state, bool& accept);
    void HelpBtnClick(TObject* sender) { (void)sender; }
    void CastBtnClick(TObject* sender);
    void ServBtnClick(TObject* sender);
    void VeskImgClick(TObject* sender)
    {
        (void)sender;
        Records.OpenHomePage();
    }

    // ---- login and session (MainFormLogin.cpp) ----
    void StartLogin();
    void HandleLoginStep(int step);
    void SessionStart();
    void SessionEnd();
    void SocketError(TErrorEvent kind, int& errorCode);
    void LoginAccepted(const TLoginAcceptedPacket& p);
    void UserListBegin();
    void UserListItems(const TUserListPacket& p);
    void UserListEnd();
    void StatisticsReceived(const TStatisticsPacket& p);
    void NextServerRequested();
    bool IsConnected() const { return Session.IsConnected(); }
    // The session's start: the session layer's reset and the window's own flags.
    void ResetSession();

    // ---- state ----
    int ShownTab() const override { return shownTab_; }
    bool LoginPending() const { return loginPending_; }
    bool FormReady() const { return formReady_; }
    bool FileOpen() const { return fileOpen_; }
    bool UserListActive() const override { return userList_; }
    bool ReconnectRequest() const { return reconnectRequest_; }
    int32_t NextServer() const { return nextServer_; }
    // The command line (program arguments without the program's name); FormShow reads it.
    void SetCommandLine(std::vector<std::string> args) { commandLine_ = std::move(args); }
    // The clock text for a time of day in milliseconds ("AM 0:05:09", "PM 1:00:00").
    static std::string ClockText(int64_t msOfDay);
    // Time of day in milliseconds; replaceable so that tests can fix it.
    std::function<int64_t()> TimeOfDayMs;
    // Lobby notices no lobby chat took (TMainChat::AddLobbyNotice answered false).
    const std::vector<std::string>& UnshownLobbyNotices() const { return unshownNotices_; }
    // Shows tab 0 (the lobby) or 1 to 5 (game view t - 1), as a click on its tab button
    // does; the shown tab and numbers outside 0 to 5 do nothing.
    void SetTab(int tab);
    // Adds a notice line to the lobby chat (or keeps it, see above).
    void LobbyNotice(const std::string& utf8) override;
    // As a click on the tab's button; numbers outside 0 to 5 do nothing.
    void ClickTab(int tab) override;
    // The record-request endpoint (message 3026 from another program); nullptr when it
    // could not be opened.
    TRecordRequestEndpoint* RecordEndpoint() const { return recordEndpoint_.get(); }

private:
    // ---- what the parts ask of the window ----
    TComponent* PartsOwner() override { return this; }
    TSession& PartsSession() override { return Session; }
    void ShowTabButton(int tab, bool show) override;
    void PressTabButton(int tab) override;
    void ReturnToLobby() override;
    void ShowCastButton() override;
    bool CastButtonShown() const override;
    void FocusRoomChatLine() override;
    TBitmap* WatermarkI() override { return AdvI.get(); }
    TBitmap* WatermarkM() override { return AdvM.get(); }
    void LobbyGameInfo(int slot) override { Chat.ShowLobbyGameInfo(slot); }
    void LobbyGameClosed(int slot) override { Chat.LobbyGameClosed(slot); }
    TWinControl* ViewSite() override { return BaseP; }
    bool NoticeBoxTicked() const override;
    void UntickNoticeBox() override;
    bool IsSlotOpen(int slot) const override { return Games.IsSlotOpen(slot); }
    TCustomForm* GameFormOfSlot(int slot) override { return Games.GameFormOfSlot(slot); }
    TGameSlot& FileSlot() override { return Games.Slots[kFileSlot]; }
    TGameForm& FreshFileGameForm() override { return Games.FreshGameForm(kFileSlot); }

    void BuildLayout();
    void BindSession();
    void CreateTabButtons();
    // The button of tab 0 to 5; nullptr outside them and before FormCreate.
    TepSpeedButton* TabButton(int tab) const;
    void OpenRecordEndpoint();
    void MovePhotos();
    void ConnectTo(int32_t serverIndex);
    void LoadAdvertisements();

    bool loginPending_ = false;
    bool formReady_ = false;
    bool fileOpen_ = false;
    bool userList_ = false;
    bool reconnectRequest_ = false;
    int32_t nextServer_ = 0;
    int shownTab_ = 0;
    int64_t lastSecond_ = -1;
    bool shownOnce_ = false;
    bool destroyed_ = false;
    std::string liveDir_;
    std::vector<std::string> commandLine_;
    std::vector<std::string> unshownNotices_;
    std::unique_ptr<TRecordRequestEndpoint> recordEndpoint_;
};

// The one main window, nullptr before it exists and after it is freed.
TMainForm* MainForm();
