// The main window's login: server list, login dialog, connection, login message,
// acceptance, user list, statistics, moving to the next server and the session's end.
#include <cstdlib>
#include <filesystem>

#include "client/app/Diagnostics.h"
#include "client/app/RandomText.h"
#include "client/app/RankText.h"
#include "client/app/SessionVariables.h"
#include "client/app/Settings.h"
#include "client/app/ShowNotify.h"
#include "client/forms/LoginForm.h"
#include "client/forms/MainForm.h"
#include "client/session/FixedFields.h"
#include "platform/net/HttpClient.h"

namespace {

// kCasterId is the exact NameA that marks the caster, and kStaffPrefix the seven leading
// characters of staff IDs.
constexpr const char* kCasterId = "zavizozo";
constexpr const char* kStaffPrefix = "vevoder";
constexpr const char* kNotInService = "The livecast is not in service now.";

// True only for 8-character IDs whose first seven characters equal kStaffPrefix and whose last
// character is a digit or lowercase letter. Uppercase or any other length fails.
bool IsStaffId(const std::string& id)
{
    if (id.size() != 8 || id.compare(0, 7, kStaffPrefix) != 0) return false;
    char last = id[7];
    return (last >= '0' && last <= '9') || (last >= 'a' && last <= 'z');
}

}  // namespace

// Fetches the server list and stops quietly if the program is ending or loudly if no server is in
// service. It then loads the watermarks, runs the modal login dialog and saves its choices, and
// finally hands the credentials to SQLMain, which must already exist.
void TMainForm::StartLogin()
{
    TLiveGVar& g = LiveGVar();
    ServerList = TServerList{};
    g.ServerIndex = 1;

    HttpOptions options;
    options.ConnectTimeoutMs = 5000;
    options.TotalTimeoutMs = 10000;
    options.MaxBodyBytes = 64 * 1024;  // a few lines; anything larger is not a server list
    const std::string url = WebHostUrl("/live/progress.txt");
    if (!std::getenv("KESTRUN_WEB_HOST"))
        ReportCause("KESTRUN_WEB_HOST is not set; using " + WebHostBase());
    HttpResult fetched = HttpGet(url, options);
    if (fetched.Stopped) return;  // the program is ending: no notice, no dialog
    // A failed fetch is parsed as an empty body, so it takes the same not-in-service path as a
    // list with no live server.
    ServerList = ParseServerList(fetched.Ok() ? fetched.Body : std::string());
    if (!ServerList.InService()) {
        ReportCause("server list from " + url + ": " +
            (fetched.Ok() ? "no server in service in what the host sent" : fetched.Error));
        ShowNotify(kNotInService, 3000);
        return;
    }
    LoadAdvertisements();

    TVeskStatus& settings = LiniInfo();
    // All dialog values are copied out before delete, and the delete comes before the result
    // check, so Cancel frees the dialog too.
    auto* dialog = new TLoginForm(Application());
    dialog->edName->SetText(settings.Login.MyName);
    dialog->edPass->SetText(settings.Login.OnSave ? settings.Login.MyPass : std::string());
    dialog->cbSave->SetChecked(settings.Login.OnSave);
    dialog->SavedServer = settings.Login.Server;
    int result = dialog->ShowModal();
    std::string nickname = dialog->edName->Text();
    std::string password = dialog->edPass->Text();
    bool save = dialog->cbSave->Checked();
    int32_t serverIndex = dialog->ServerIndex();
    delete dialog;
    if (result != mrOk) return;

    g.ServerIndex = serverIndex;
    settings.Login.OnSave = save;
    // Unticking save clears the stored password but keeps the stored name.
    if (save) {
        settings.Login.MyName = nickname;
        settings.Login.MyPass = password;
    } else {
        settings.Login.MyPass.clear();
    }
    // Written in both cases, so a cleared password is persisted as well.
    settings.LoadSave(kLoginInfoSection, kSettingsWrite, false);

    TFixed10 nameA{}, nameB{};
    StrToField10(MakeLoginId(RandomLetterIndex), nameA);
    StrToField10(MakeNickField(nickname), nameB);
    SQLMain->SetCredentials(nameA, nameB);
}

// Loads name + PageKind + ".bmp" from the live folder, e.g. PageKind 36 gives AdvI36.bmp. A bitmap
// that is already loaded is never replaced, and a missing folder, missing file or load failure
// leaves it null.
void TMainForm::LoadAdvertisements()
{
    namespace fs = std::filesystem;
    std::string kind = std::to_string(ServerList.PageKind);
    auto load = [&](std::unique_ptr<TBitmap>& into, const std::string& name) {
        if (into || liveDir_.empty()) return;
        fs::path file = fs::path(liveDir_) / (name + kind + ".bmp");
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) return;
        auto bitmap = std::make_unique<TBitmap>();
        try {
            bitmap->LoadFromFile(file.string());
        } catch (const std::exception&) {
            return;  // an unreadable picture is only a missing watermark
        }
        into = std::move(bitmap);
    };
    load(AdvI, "AdvI");
    load(AdvM, "AdvM");
}

// Steps: 1 warns of an unknown ID, 2 warns of a wrong password and restarts the login, 3 connects
// to the chosen server, 4 moves on to the next usable server. Other values do nothing.
void TMainForm::HandleLoginStep(int step)
{
    TLiveGVar& g = LiveGVar();
    // An index past the list falls back to the first entry.
    if (ServerList.Count < g.ServerIndex) g.ServerIndex = 1;
    // Preset names, when set, override the names from the auth record.
    auto copyNames = [&] {
        g.NameA = g.PresetNameA.empty() ? SQLMain->AuthRecord.NameA() : g.PresetNameA;
        g.NameB = g.PresetNameB.empty() ? SQLMain->AuthRecord.NameB() : g.PresetNameB;
    };
    switch (step) {
    case 1:
        ShowNotify("등록되지 않은 아이디입니다!", 1500);
        break;
    case 2:
        ShowNotify("비밀번호가 잘못\r\n입력되었습니다.", 1500);
        StartLogin();
        break;
    case 3:
        if (Socket.Active()) Socket.Close();
        copyNames();
        g.Level = SQLMain->AuthRecord.Level();
        g.AccountValue = SQLMain->AuthRecord.AccountValue();
        if (g.ServerIndex <= 0 || g.ServerIndex > ServerList.Count) g.ServerIndex = 1;
        // A chosen entry that cannot be used gives way to the next usable one.
        if (const int32_t usable = ServerList.NextUsable(g.ServerIndex))
            g.ServerIndex = usable;
        else
            g.ServerIndex = ServerList.NextUsable(1);
        ConnectTo(g.ServerIndex);
        break;
    case 4:
        if (Socket.Active()) Socket.Close();
        // Searches only after the current entry. If none is usable, the socket stays closed and
        // nothing else happens.
        if (const int32_t next = ServerList.NextUsable(g.ServerIndex + 1)) {
            g.ServerIndex = next;
            copyNames();
            ConnectTo(g.ServerIndex);
        }
        break;
    default:
        break;
    }
}

void TMainForm::ConnectTo(int32_t serverIndex)
{
    const TServerEntry* entry = ServerList.Server(serverIndex);
    // An unknown or unusable index opens nothing.
    if (!entry || !entry->Usable) return;
    Socket.SetPort(entry->Port);
    Socket.SetAddress(entry->Address);
    Socket.Open();
}

void TMainForm::ResetSession()
{
    Session.ResetSession();
    userList_ = false;
}

// Clears the session and the reconnect state before marking it connected, derives the rank and
// role flags from the login names, and only then sends the login packet.
void TMainForm::SessionStart()
{
    TLiveGVar& g = LiveGVar();
    ResetSession();
    Games.CloseReceivingFile();
    reconnectRequest_ = false;
    nextServer_ = 0;
    Session.SetConnected(true);

    g.LevelOrder = RankOrder(g.Level);
    g.LevelText = RankToText(g.Level);
    g.Caster = g.NameA == kCasterId;
    g.Staff = IsStaffId(g.NameA) || g.Caster;
    g.CommentatorIndex = g.Caster ? 0 : -1;
    // NameA equals kCasterId here, which has 8 characters, so index 7 exists; subtracting 48 maps
    // '0' to '9' to 0 to 9.
    g.CasterDigit = g.Caster ? static_cast<unsigned char>(g.NameA[7]) - 48 : -1;
    CastBtn->SetVisible(g.Caster);
    cbNote->SetVisible(g.Caster);
    ServBtn->SetVisible(g.Caster);

    userList_ = false;
    g.Kind = kClientKind;
    TFixed10 nameA{}, nameB{};
    StrToField10(g.NameA, nameA);
    StrToField10(g.NameB, nameB);
    Session.SendLoginPacket(MakeLoginPacket(nameA, nameB, g.Level, g.AccountValue));
}

void TMainForm::LoginAccepted(const TLoginAcceptedPacket& p)
{
    TLiveGVar& g = LiveGVar();
    // The user table and name order flag are set only on the first acceptance. Later ones keep
    // them but recompute OwnTag with the new UserNo.
    if (!g.UserTable) {
        g.CreateUserTable(p.TableSize);
        Chat.ResetLobbySlots();
        g.NameOrderFlag = p.OrderFlag;
    }
    g.MemoFlag = 0;
    TFixed10 nameA{}, nameB{};
    StrToField10(g.NameA, nameA);
    StrToField10(g.NameB, nameB);
    g.OwnTag = MakeOwnTag(p.UserNo, g.Level, nameA, nameB, g.NameOrderFlag);
    LobbyNotice("### Welcome to the show!! Live Broadcasting!!");
    Games.CloseAllSlots();
    Chat.FocusLobbyChatLine();
}

void TMainForm::UserListBegin()
{
    userList_ = true;
    LiveGVar().UserListBegin();
}

void TMainForm::UserListItems(const TUserListPacket& p) { LiveGVar().UserListItems(p); }

void TMainForm::UserListEnd()
{
    userList_ = false;
    LiveGVar().LoggedIn = true;
    // If slot 0 is still closed when the user list ends, the not-in-service notice goes to both
    // the lobby chat and the lobby panel.
    if (!Games.IsSlotOpen(0)) {
        LobbyNotice(std::string("### ") + kNotInService);
        Chat.AddLobbyPanelLine(kNotInService);
    }
}

void TMainForm::StatisticsReceived(const TStatisticsPacket& p)
{
    LobbyNotice("### 현재 접속자(한글): " + std::to_string(p.NowKorean));
    LobbyNotice("### 누적 접속자(한글): " + std::to_string(p.TotalKorean));
    LobbyNotice("### 현재 접속자(영문): " + std::to_string(p.NowEnglish));
    LobbyNotice("### 누적 접속자(영문): " + std::to_string(p.TotalEnglish));
}

// Closing the socket with the flag set lets SessionEnd choose between moving to the next server
// and disconnecting.
void TMainForm::NextServerRequested()
{
    reconnectRequest_ = true;
    nextServer_ = 0;
    Socket.Close();
}

void TMainForm::SessionEnd()
{
    TLiveGVar& g = LiveGVar();
    g.LoggedIn = false;
    Session.SetConnected(false);
    userList_ = false;
    g.PendingLobbyReturn = false;
    Games.CloseAllSlots();
    g.FreeUserTable();
    // Example: ServerIndex 2 with a ServerCount of 3 sets nextServer_ to 3 and returns without the
    // disconnect notice. With ServerIndex 3 the notice is shown.
    if (reconnectRequest_ && g.ServerIndex + 1 <= SQLMain->AuthRecord.ServerCount()) {
        reconnectRequest_ = false;
        nextServer_ = g.ServerIndex + 1;
        return;
    }
    reconnectRequest_ = false;
    Chat.SetRoomChannel(0);
    ShowNotify("DisConnected!", 2000);
    Games.CloseReceivingFile();
}

void TMainForm::SocketError(TErrorEvent kind, int& errorCode)
{
    // A failed connect never started a session, so it is ended directly. Other errors only close
    // an active socket, and errorCode is zeroed in every case.
    if (kind == eeConnect)
        SessionEnd();
    else if (Socket.Active())
        Socket.Close();
    errorCode = 0;
}
