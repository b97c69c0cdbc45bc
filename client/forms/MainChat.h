#pragma once
// The chat and lobby panel's state and handlers: the two chat controllers and windows,
// the note writers, notices and the lobby information panel (TInfoForm).
// Owned by the chat work; the main window calls the hooks below at fixed points.
// Each hook is an inline no-op until its owner replaces the body with a declaration
// and defines it in MainChat.cpp (reach the window with static_cast<TMainForm&>(*this)).

#include <string>

class TCustomForm;

class TMainChat {
public:
    // FormCreate, after the session socket exists: bind the session's chat handlers.
    void BindChatHandlers() {}
    // Program block, after the main window: the lobby panel (owned by the application).
    void CreateLobbyPanel() {}
    // The lobby panel, nullptr while there is none.
    TCustomForm* LobbyPanel() { return nullptr; }
    // FormShow: the chat windows, then the two note writers.
    void CreateChatForms() {}
    void CreateNoteWriters() {}
    // A notice line in the lobby chat ("### ..."). False while there is no lobby chat;
    // the main window then keeps the line itself (TMainForm::UnshownLobbyNotices).
    bool AddLobbyNotice(const std::string& utf8) { (void)utf8; return false; }
    // A line in the lobby panel's memo; false while there is none.
    bool AddLobbyPanelLine(const std::string& utf8) { (void)utf8; return false; }
    void FocusLobbyChatLine() {}
    // The lobby panel's slots reset (first 21030 of a session).
    void ResetLobbySlots() {}
    // Entering the lobby, after the panel is docked: lobby chat into its ChatP, focus,
    // photos reloaded.
    void EnterLobby() {}
    // Entering a game view: the room chat window into the game window's ChatP, shown;
    // its memo cleared when coming from another game view; its line focused.
    void ShowRoomChatIn(TCustomForm* gameForm, bool clearMemo) { (void)gameForm; (void)clearMemo; }
    // The room chat window's canned-message mode (0 at a session's end).
    void SetRoomChannel(int mode) { (void)mode; }
};
