#pragma once
// The session variables shared by the main window, the chat, the game slots and the
// game windows: who the user is in this session, what the session has reached, the
// user table and the ring of recent speakers. One instance, LiveGVar(), lives for the
// whole program; its start-up state is the one Clear() gives.

#include "client/app/UserTable.h"
#include "client/session/Packets.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// The last 50 speakers of chat lines and memos; the write index advances modulo 50.
struct TSpeakerRing {
    static constexpr int kSize = 50;
    struct TSpeaker {
        bool Used = false;
        TUserTag Tag{};
    };
    std::array<TSpeaker, kSize> Entries{};
    int WriteIndex = 0;

    // Writes the speaker at the write index and advances it.
    void Remember(const TUserTag& speaker);
    void Clear();
};

// The session's variables: who is logged in, as what, and the user table.
struct TLiveGVar {
    bool LoggedIn = false;  // set when the user list ends (25020)
    bool Staff = false;
    bool Caster = false;
    int32_t ServerIndex = 0;  // the server entry (1 to M) in use
    std::string NameA;        // login ID
    std::string NameB;        // nickname as sent
    // Tests only: login names that replace the dialog's (a real login ID is random, so
    // roles such as the caster's cannot be reached through the dialog). Empty: unused.
    std::string PresetNameA;
    std::string PresetNameB;
    uint8_t Kind = kClientKind;
    uint8_t Level = 0;       // rank code
    int32_t LevelOrder = 0;  // RankOrder(Level)
    std::string LevelText;   // RankToText(Level)
    int32_t AccountValue = 0;
    int32_t CasterDigit = -1;       // caster ID: code of its 8th character - 48
    int32_t CommentatorIndex = -1;  // 0 for the caster ID
    TUserTag OwnTag = NoTargetTag();
    TUserTag NoTarget = NoTargetTag();
    uint8_t NameOrderFlag = 0;  // the order flag of the session's first 21030
    uint8_t MemoFlag = 0;       // cleared at each login acceptance
    bool PendingLobbyReturn = false;
    int32_t PendingLobbySecond = 0;        // second within the minute of the request
    std::unique_ptr<TLSvrInfo> UserTable;  // from the session's first 21030 to its end
    TSpeakerRing Speakers;

    // Everything back to the start-up state (no user table, empty ring).
    void Clear();

    // The session's first 21030 creates the user table with the size it gives; later
    // ones keep the table. Returns true when the table was created.
    bool CreateUserTable(int32_t size);
    // 25010: clears the table. Before the session's first 21030 there is no table and
    // the message has no effect; returns whether a table was cleared.
    bool UserListBegin();
    // 25030: fills the table (items outside it skipped); no effect before the first
    // 21030. Returns the number of items written.
    int UserListItems(const TUserListPacket& message);
    // Session end: the table is freed.
    void FreeUserTable() { UserTable.reset(); }
};

// The program's session variables.
TLiveGVar& LiveGVar();

// The start-up of the session variables: all cleared (the no-target tag UserNo -1) and
// the string cache emptied.
void InitializeSessionVariables();
