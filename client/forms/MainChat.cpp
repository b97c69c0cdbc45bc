// The main window's chat: the chat windows and the lobby panel, the senders and the
// receivers of chat lines, memos, chat bans and notices to all.
#include "client/forms/MainChat.h"

#include "client/app/CannedMessages.h"
#include "client/app/SessionVariables.h"
#include "client/app/Settings.h"
#include "client/chat/ChatController.h"
#include "client/chat/ChatForm.h"
#include "client/chat/ChatLine.h"
#include "client/chat/ChatMemo.h"
#include "client/chat/FreeWatch.h"
#include "client/game/GameControls.h"
#include "client/game/GameForm.h"
#include "client/info/InfoForm.h"
#include "client/session/Session.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/StdCtrls.h"

namespace {

// Focuses the chat line only when it is showing and can take focus; with no window or no edit
// nothing happens.
void FocusLine(TChatForm* chat)
{
    if (chat && chat->Edit && chat->Edit->Showing() && chat->Edit->CanFocus())
        chat->Edit->SetFocus();
}

void AddMemoLine(TChatMemo* memo, const std::string& line)
{
    TStrings& lines = memo->Lines();
    lines.BeginUpdate();
    lines.Add(line);
    lines.EndUpdate();
}

}  // namespace

// The watch calls Forget for each watched window as it is freed, so the raw window pointers never
// outlive their windows.
TMainChat::TMainChat(IChatHost& host)
    : host_(host), watch_(std::make_unique<TFreeWatch>([this](TComponent* gone) { Forget(gone); }))
{ }

TMainChat::~TMainChat()
{
    // The windows outlive this part of the main window: nothing may call back into it.
    for (TChatForm* chat : {lobbyChat_, roomChat_}) {
        if (!chat) continue;
        chat->OnMemo = nullptr;
        chat->OnBan = nullptr;
        chat->CanBan = nullptr;
        chat->OnRefresh = nullptr;
        chat->Canned = nullptr;
    }
    if (info_) info_->OnShowGame = nullptr;
    // The controllers are released here while the chat windows they were built on still exist.
    lobbyCtrl_.reset();
    roomCtrl_.reset();
}

// A freed lobby chat takes its controller and note writer with it, since both were built on its
// edit and memo; a freed room chat takes its controller.
void TMainChat::Forget(TComponent* gone)
{
    if (gone == lobbyChat_) {
        lobbyCtrl_.reset();
        lobbyNote_.reset();
        lobbyChat_ = nullptr;
    }
    if (gone == roomChat_) {
        roomCtrl_.reset();
        roomChat_ = nullptr;
    }
    if (gone == info_) info_ = nullptr;
}

void TMainChat::CreateLobbyPanel()
{
    // Created once; a second call keeps the existing panel.
    if (info_) return;
    info_ = new TInfoForm(Application());
    info_->LiveDir = LiniInfo().Login.LiveDir;
    info_->OnShowGame = [this](int game) {
        // Only games 1 to 4 reach the tab buttons; other numbers are ignored.
        if (game >= 1 && game <= 4) host_.ClickTab(game);
    };
    watch_->Watch(info_);
}

TCustomForm* TMainChat::LobbyPanel() { return info_; }

void TMainChat::CreateChatForms()
{
    // Runs once: with either window already made, the call does nothing.
    if (lobbyChat_ || roomChat_) return;
    LiveGVar().PendingLobbyReturn = false;
    // One canned-message table serves both windows and the memo lookups on receipt.
    canned_ = std::make_unique<TOMLCForm>(LiniUnit().Macro);
    const int fontSize = LiniInfo().Login.FntSize;

    auto make = [&](TChatWindowKind kind) {
        auto* chat = new TChatForm(host_.PartsOwner(), kind);
        chat->Canned = canned_.get();
        chat->Settings = &LiniInfo();
        chat->OnMemo = [this, kind](const TUserTag& tag, int32_t number) {
            // The window kind fixed at creation picks the memo route: lobby memos go out with flag
            // 0, room memos with MemoFlag.
            if (kind == ckLobby)
                LobbyChatMemo(tag, number);
            else
                RoomChatMemo(tag, number);
        };
        chat->OnBan = [this](const TUserTag& tag) { RequestChatBan(tag); };
        chat->CanBan = [this] { return host_.CastButtonShown(); };
        chat->OnRefresh = [this] { ChatFormsRefresh(); };
        chat->SetFontSize(fontSize);
        watch_->Watch(chat);
        return chat;
    };

    lobbyChat_ = make(ckLobby);
    // With no lobby panel the lobby chat is created but neither docked nor shown here.
    if (info_) {
        lobbyChat_->ManualDock(info_->ChatP, nullptr, alClient);
        lobbyChat_->Show();
        if (host_.ShownTab() == 0) {
            // The panel itself is docked into the view site only while the lobby tab is the one
            // shown.
            info_->ManualDock(host_.ViewSite(), nullptr, alClient);
            info_->Show();
        }
    }
    roomChat_ = make(ckRoom);

    lobbyCtrl_ =
        std::make_unique<TChatCtrl>(lobbyChat_->Edit, kHistorySize, kKeptLines, lobbyChat_->Memo);
    lobbyCtrl_->OnSend = [this](const std::string& text) { LobbyChatSend(text); };
    roomCtrl_ =
        std::make_unique<TChatCtrl>(roomChat_->Edit, kHistorySize, kKeptLines, roomChat_->Memo);
    roomCtrl_->OnSend = [this](const std::string& text) { RoomChatSend(text); };
}

void TMainChat::CreateNoteWriters()
{
    // Needs the lobby chat's memo, so it must follow CreateChatForms; before that it does nothing.
    if (!lobbyChat_) return;
    lobbyNote_ = std::make_unique<TNoteMessage>(LiveGVar().UserTable.get(), lobbyChat_->Memo);
}

bool TMainChat::AddLobbyNotice(const std::string& utf8)
{
    // A false answer lets the caller keep the line for later.
    if (!lobbyNote_) return false;
    lobbyNote_->AddLine(utf8, false);
    return true;
}

bool TMainChat::AddLobbyPanelLine(const std::string& utf8)
{
    if (!info_) return false;
    AddMemoLine(info_->Memo, utf8);
    return true;
}

void TMainChat::FocusLobbyChatLine() { FocusLine(lobbyChat_); }

void TMainChat::ResetLobbySlots()
{
    if (!info_) return;
    const auto& table = LiveGVar().UserTable;
    // With no user table the slots are reset for 0 users.
    info_->ResetSlots(table ? table->Count() : 0);
}

void TMainChat::EnterLobby()
{
    if (!info_) return;
    if (lobbyChat_) {
        lobbyChat_->ManualDock(info_->ChatP, nullptr, alClient);
        lobbyChat_->Show();
    }
    FocusLine(lobbyChat_);
    info_->ReloadPhotos();
}

void TMainChat::ShowRoomChatIn(TCustomForm* gameForm, bool clearMemo)
{
    auto* game = dynamic_cast<TGameForm*>(gameForm);
    // Does nothing unless the form is a game window with a chat site.
    if (!roomChat_ || !game || !game->ChatP) return;
    roomChat_->ManualDock(game->ChatP, nullptr, alClient);
    roomChat_->Show();
    if (clearMemo) roomChat_->Memo->Lines().Clear();
    FocusLine(roomChat_);
}

void TMainChat::SetRoomChannel(int mode)
{
    if (roomChat_) roomChat_->SetChannel(mode);
}

void TMainChat::ShowLobbyGameInfo(int slot)
{
    if (info_) info_->SetGameSlot(slot);
}

void TMainChat::LobbyGameClosed(int slot)
{
    // Slots outside 0 to kGames-1 are ignored.
    if (!info_ || slot < 0 || slot >= TInfoForm::kGames) return;
    info_->GIBtn[static_cast<size_t>(slot)]->SetEnabled(false);
    // Closing any slot falls back to game 1's information as long as slot 0 is still open.
    if (host_.IsSlotOpen(0)) info_->GIBtn1Click(info_->GIBtn[0]);
}

// ---- sending ----

void TMainChat::LobbyChatSend(const std::string& text)
{
    if (!LiveGVar().LoggedIn || text.empty()) return;
    SendChatText(kLobbyTarget, text);
}

void TMainChat::RoomChatSend(const std::string& text)
{
    TLiveGVar& g = LiveGVar();
    if (!g.LoggedIn || text.empty()) return;
    // On the lobby tab slot is -1: no game is looked up, and SendChatText drops the negative
    // target, so nothing is sent.
    const int slot = host_.ShownTab() - 1;
    TGameForm* game = nullptr;
    if (slot >= 0 && slot < 4 && host_.IsSlotOpen(slot))
        game = dynamic_cast<TGameForm*>(host_.GameFormOfSlot(slot));
    auto moveCount = [&] { return static_cast<uint16_t>(game->Board().MoveCount()); };
    // A caster's line becomes commentary stamped with the board's move count; in review mode it
    // goes out with the commentator-line code.
    if (game && game->IsCaster()) {
        uint16_t code =
            game->Mode == ModeReview ? PacketCode::CommentatorLine : PacketCode::Commentary;
        host_.PartsSession().SendCommentaryPacket(
            MakeCommentaryPacket(code, static_cast<uint16_t>(slot), g.OwnTag, moveCount(), text));
        return;
    }
    // A commentator's line marked by a leading '/' is sent as commentary without the slash and
    // with a fixed suffix; unmarked lines go out as room chat.
    if (game && text[0] == '/' && game->IsCommentator()) {
        host_.PartsSession().SendCommentaryPacket(MakeCommentaryPacket(PacketCode::Commentary,
            static_cast<uint16_t>(slot), g.OwnTag, moveCount(), text.substr(1) + "(현장소식)"));
        return;
    }
    SendChatText(host_.ShownTab() - 1, text);
}

void TMainChat::SendChatText(int target, const std::string& text)
{
    TLiveGVar& g = LiveGVar();
    // The target must fit the packet's 16-bit field.
    if (!g.LoggedIn || text.empty() || target < 0 || target > 0xFFFF) return;
    // Example: target 100 with the box unticked gives LobbyChat, and target 2 gives RoomChat. A
    // ticked box turns either into NoticeChat and is unticked after the send, so a notice covers
    // one line.
    uint16_t code = host_.NoticeBoxTicked() ? PacketCode::NoticeChat
        : target == kLobbyTarget            ? PacketCode::LobbyChat
                                            : PacketCode::RoomChat;
    host_.PartsSession().SendChatPacket(
        MakeChatPacket(code, static_cast<uint16_t>(target), g.OwnTag, text));
    host_.UntickNoticeBox();
}

void TMainChat::LobbyChatMemo(const TUserTag& tag, int32_t number) { SendMemo(0, number, tag); }

void TMainChat::RoomChatMemo(const TUserTag& tag, int32_t number)
{
    SendMemo(LiveGVar().MemoFlag, number, tag);
}

void TMainChat::SendMemo(uint8_t flag, int32_t number, const TUserTag& target)
{
    host_.PartsSession().SendMemoPacket(MakeMemoPacket(LiveGVar().OwnTag, target, flag, number));
}

void TMainChat::RequestChatBan(const TUserTag& tag)
{
    host_.PartsSession().SendBanRequestPacket(MakeChatBanRequestPacket(tag));
}

// ---- receiving ----

void TMainChat::ChatReceived(int displayType, const TChatPacket& p)
{
    TLiveGVar& g = LiveGVar();
    // The text arrives in code page 949 and is shown as UTF-8. A line is the user's own when its
    // speaker's Name1 matches NameB, the padded nickname field.
    const std::string text = Cp949ToUtf8(p.TextView());
    const bool own = NameEquals(p.Speaker.Name1, g.NameB);
    switch (displayType) {
    case 3:
        g.Speakers.Remember(p.Speaker);
        FormatChatLine(own ? clOwnLobby : clLobby, p.Speaker, text, g.NoTarget);
        break;
    case 2:
        g.Speakers.Remember(p.Speaker);
        // Room lines show only for the game being viewed, so Target 1 matches tab 2; the speaker
        // is remembered either way.
        if (p.Target + 1 == host_.ShownTab())
            FormatChatLine(own ? clOwnRoom : clRoom, p.Speaker, text, g.NoTarget);
        break;
    case 4:
        // Type 4 goes to the lobby panel's ticker, not to a chat memo; other types are dropped.
        if (info_) info_->SetTickerLine("【전체알림】 " + NetworkText(text));
        break;
    default:
        break;
    }
}

void TMainChat::MemoReceived(const TMemoPacket& p)
{
    TLiveGVar& g = LiveGVar();
    // The number comes from the network; the tables answer "" and false outside them.
    const std::string name = canned_ ? canned_->LobbyEntryName(p.Number) : std::string();
    const bool marked = canned_ && canned_->LobbyEntryFlag(p.Number);
    g.Speakers.Remember(p.Sender);
    const bool own = NameEquals(p.Sender.Name1, g.NameB);
    int type;
    // Example: Flag 2 from someone else with a marked entry gives clMemoMarked, while Flag 0 with
    // MemoFlag nonzero takes the room branch.
    if (p.Flag != 0 || g.MemoFlag == 0) {
        if (own)
            type = clOwnLobby;
        else if (marked)
            type = p.Flag == 2 ? clMemoMarked : clLobbyMarked;
        else
            type = p.Flag == 2 ? clMemo : clLobby;
    } else {
        type = own ? clOwnRoom : marked ? clRoomMarked : clRoom;
    }
    // The shown text is the canned entry's name, looked up by number, not text carried in the
    // packet.
    FormatChatLine(type, p.Sender, name, p.Target);
}

void TMainChat::ChatBanReceived(const TChatBanNoticePacket& p)
{
    // Goes through the host, so a notice arriving before the lobby chat exists can still be kept
    // there.
    host_.LobbyNotice(ChatBanNotice(p.Seconds));
}

void TMainChat::FormatChatLine(
    int type, const TUserTag& sender, const std::string& text, const TUserTag& target)
{
    std::string line = ::FormatChatLine(type, sender, text, target, LiveGVar().NameB);
    // An empty formatted line adds nothing, and a line whose memo does not exist yet is dropped.
    if (line.empty()) return;
    if (IsRoomLineType(type)) {
        if (roomChat_) AddMemoLine(roomChat_->Memo, line);
    } else if (lobbyNote_) {
        lobbyNote_->AddLine(line, false);
    }
}

void TMainChat::ChatFormsRefresh()
{
    for (TChatForm* chat : {lobbyChat_, roomChat_})
        if (chat) chat->RestoreInput();
}
