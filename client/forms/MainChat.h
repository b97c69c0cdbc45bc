#pragma once
// TMainChat, the main window's chat part: the two chat controllers and windows, the
// lobby note writer, the canned-message tables, the senders and receivers of chat,
// memos, bans and notices to all, and the lobby information panel (TInfoForm). It asks
// the main window only through IChatHost.

#include <cstdint>
#include <memory>
#include <string>

#include "client/session/Packets.h"

class TChatCtrl;
class TComponent;
class TSession;
class TWinControl;
class TChatForm;
class TCustomForm;
class TFreeWatch;
class TInfoForm;
class TNoteMessage;
class TOMLCForm;

// What the chat part needs of the main window around it.
class IChatHost {
public:
    virtual ~IChatHost() = default;
    // The owner of the chat windows.
    virtual TComponent* PartsOwner() = 0;
    virtual TSession& PartsSession() = 0;
    // 0 for the lobby, slot + 1 for a game view.
    virtual int ShownTab() const = 0;
    // As a click on a tab's button.
    virtual void ClickTab(int tab) = 0;
    // Where the lobby panel is docked while the lobby is shown.
    virtual TWinControl* ViewSite() = 0;
    // The caster's button is shown (the caster may ban from chat).
    virtual bool CastButtonShown() const = 0;
    // The caster's notice box: ticked, and unticked once a line is sent.
    virtual bool NoticeBoxTicked() const = 0;
    virtual void UntickNoticeBox() = 0;
    virtual bool IsSlotOpen(int slot) const = 0;
    virtual TCustomForm* GameFormOfSlot(int slot) = 0;
    // A notice line for the lobby chat.
    virtual void LobbyNotice(const std::string& utf8) = 0;
};

// The main window's chat part: chat windows, lobby panel, chat messages.
class TMainChat {
public:
    static constexpr int kHistorySize = 10;
    static constexpr int kKeptLines = 100;
    static constexpr uint16_t kLobbyTarget = 100;

    explicit TMainChat(IChatHost& host);
    ~TMainChat();
    TMainChat(const TMainChat&) = delete;
    TMainChat& operator=(const TMainChat&) = delete;

    // ---- called by the main window ----
    // Program block, after the main window: the lobby panel (owned by the application).
    void CreateLobbyPanel();
    // The lobby panel, nullptr while there is none.
    TCustomForm* LobbyPanel();
    // FormShow: the chat windows, then the lobby note writer.
    void CreateChatForms();
    void CreateNoteWriters();
    // A line in the lobby chat ("### ..."). False while there is no lobby chat.
    bool AddLobbyNotice(const std::string& utf8);
    // A line in the lobby panel's memo; false while there is none.
    bool AddLobbyPanelLine(const std::string& utf8);
    void FocusLobbyChatLine();
    // The lobby panel's slots reset (first 21030 of a session).
    void ResetLobbySlots();
    // Entering the lobby, after the panel is docked: lobby chat into its ChatP, focus,
    // photos reloaded.
    void EnterLobby();
    // Entering a game view: the room chat window into the game window's ChatP, shown;
    // its memo cleared when coming from another game view; its line focused.
    void ShowRoomChatIn(TCustomForm* gameForm, bool clearMemo);
    // The room chat window's canned-message mode (0 at a session's end).
    void SetRoomChannel(int mode);
    // For the game slots: a 54005 kept for a live slot (the lobby panel shows game 1's
    // information and enables the slot's button), and a slot closed (its button disabled;
    // game 1 shown again while slot 0 stays open).
    void ShowLobbyGameInfo(int slot);
    void LobbyGameClosed(int slot);

    // ---- sending ----
    void LobbyChatSend(const std::string& text);
    void RoomChatSend(const std::string& text);
    // 23060 when the notice box is ticked, else 23050 for the lobby target, else 23020.
    void SendChatText(int target, const std::string& text);
    void LobbyChatMemo(const TUserTag& tag, int32_t number);
    void RoomChatMemo(const TUserTag& tag, int32_t number);
    void SendMemo(uint8_t flag, int32_t number, const TUserTag& target);
    void RequestChatBan(const TUserTag& tag);

    // ---- receiving ----
    void ChatReceived(int displayType, const TChatPacket& p);
    void MemoReceived(const TMemoPacket& p);
    void ChatBanReceived(const TChatBanNoticePacket& p);
    // Formats the line of a type and adds it to the lobby memo (through its note writer)
    // or to the room memo.
    void FormatChatLine(
        int type, const TUserTag& sender, const std::string& text, const TUserTag& target);
    // Puts input aside back into both chat lines.
    void ChatFormsRefresh();

    // ---- what exists ----
    TChatForm* LobbyChat() const { return lobbyChat_; }
    TChatForm* RoomChat() const { return roomChat_; }
    TChatCtrl* LobbyCtrl() const { return lobbyCtrl_.get(); }
    TChatCtrl* RoomCtrl() const { return roomCtrl_.get(); }
    TNoteMessage* LobbyNote() const { return lobbyNote_.get(); }
    TOMLCForm* CannedTables() const { return canned_.get(); }
    TInfoForm* Info() const { return info_; }

private:
    void Forget(TComponent* gone);
    IChatHost& host_;
    TChatForm* lobbyChat_ = nullptr;
    TChatForm* roomChat_ = nullptr;
    TInfoForm* info_ = nullptr;
    std::unique_ptr<TChatCtrl> lobbyCtrl_;
    std::unique_ptr<TChatCtrl> roomCtrl_;
    std::unique_ptr<TNoteMessage> lobbyNote_;
    std::unique_ptr<TOMLCForm> canned_;
    std::unique_ptr<TFreeWatch> watch_;  // forgets the windows when they are freed
};
