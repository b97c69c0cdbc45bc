#pragma once
// The chat lines the client composes: the span keys the memo styles and reports clicks
// on, the speaker's label, and one line per display type. Pure functions on UTF-8
// texts, so the table of line types is tested without a screen.
//
// Texts and names arrive from the network; they are cleaned (NetworkText) before they
// are put between keys, so that nobody can open, close or style a span in our memo.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "client/session/Packets.h"

namespace ChatKeys {
// Opening keys in the memo's key order, with their context numbers, and the one stop.
inline constexpr std::string_view Name = "\x03\x03\x03";        // K1, context 1
inline constexpr std::string_view MemoSender = "\x03\x03\x04";  // K2, context 2
inline constexpr std::string_view Highlight = "\x03\x04\x03";   // K3, context 3
inline constexpr std::string_view Notice = "\x03\x04\x04";      // KN, no context
inline constexpr std::string_view Fifth = "\x04\x03\x03";       // context 5
inline constexpr std::string_view Stop = "\x04\x04\x04";        // KE
inline constexpr size_t kKeyLength = 3;

// A key sequence that opens a span of a chat line, and the context it reports.
struct TSpanKey {
    std::string_view Start;
    int Context;  // 0: no click report
};
inline constexpr std::array<TSpanKey, 5> kStartKeys{{
    {Name, 1},
    {MemoSender, 2},
    {Highlight, 3},
    {Notice, 0},
    {Fifth, 5},
}};
}  // namespace ChatKeys

// Display types of FormatChatLine: 1, 2, 4, 21, 22 go to the lobby memo; 11, 12, 14 to
// the room memo.
enum TChatLineType : int {
    clOwnLobby = 1,
    clLobby = 2,
    clLobbyMarked = 4,
    clOwnRoom = 11,
    clRoom = 12,
    clRoomMarked = 14,
    clMemo = 21,
    clMemoMarked = 22,
};
constexpr bool IsRoomLineType(int type)
{
    return type == clOwnRoom || type == clRoom || type == clRoomMarked;
}

// A network text made safe for the memo: every control character but the tab (the
// span-key and style characters among them) becomes a blank, and so do line breaks unless
// kept (a chat line stays one line; a game's memo and a note may have several), kept ones
// as CR LF.
std::string NetworkText(std::string_view utf8, bool keepLineBreaks = false);
// The same for CP949 bytes as received: converted to UTF-8 and cleaned.
std::string NetworkTextCp949(std::string_view cp949, bool keepLineBreaks = false);

// A tag's Name1 as shown: its CP949 bytes cut to 8 (whole characters), cleaned.
std::string ShortName(const TUserTag& tag);
// The speaker's label: short name, " [", rank text, "]".
std::string SpeakerLabel(const TUserTag& tag);
// A target's label: Name1 (Name2 when Name1 is empty), " [", rank text, "]".
std::string TargetLabel(const TUserTag& tag);

// True when the fixed field holds the same bytes as the own nickname would in it.
bool NameEquals(const TFixed10& name, const std::string& ownNameUtf8);

// The line of a display type (see the table in ChatLine.cpp). text is UTF-8 and is
// cleaned here; ownNameB is the own nickname (UTF-8). An unknown type gives "".
std::string FormatChatLine(int type, const TUserTag& sender, std::string_view text,
    const TUserTag& target, const std::string& ownNameB);

// The notice line of a note writer: KN text KE.
std::string NoticeLine(std::string_view text);

// The ban notice of 14005: "### 귀하는 3분 20초동안 대화금지 상태입니다." for 200 s.
std::string ChatBanNotice(uint16_t seconds);
