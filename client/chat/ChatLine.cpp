#include "client/chat/ChatLine.h"

#include "client/app/RankText.h"
#include "platform/core/TextCodec.h"

using namespace ChatKeys;

namespace {

std::string Cat(std::initializer_list<std::string_view> parts)
{
    std::string s;
    for (std::string_view p : parts) s += p;
    return s;
}

}  // namespace

std::string NetworkText(std::string_view utf8, bool keepLineBreaks)
{
    // Control codes would steer the memo (span keys) or break the line; UTF-8 never uses
    // bytes below 32 inside a character, so they are replaced byte by byte. Kept breaks
    // become CR LF whatever their form: the memo breaks at CR and shows a lone LF.
    std::string s;
    s.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (keepLineBreaks && (b == '\r' || b == '\n')) {
            if (b == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
            s += "\r\n";
        } else {
            s += b < 32 && b != '\t' ? ' ' : char(b);
        }
    }
    return s;
}

std::string NetworkTextCp949(std::string_view cp949, bool keepLineBreaks)
{
    return NetworkText(Cp949ToUtf8(cp949), keepLineBreaks);
}

std::string ShortName(const TUserTag& tag)
{
    return NetworkTextCp949(Cp949Cut(FixedView(tag.Name1), 8));
}

std::string SpeakerLabel(const TUserTag& tag)
{
    return ShortName(tag) + " [" + RankToText(tag.Level) + "]";
}

std::string TargetLabel(const TUserTag& tag)
{
    std::string_view name = FixedView(tag.Name1);
    if (name.empty()) name = FixedView(tag.Name2);
    return NetworkTextCp949(name) + " [" + RankToText(tag.Level) + "]";
}

bool NameEquals(const TFixed10& name, const std::string& ownNameUtf8)
{
    TFixed10 own{};
    StrToField10(ownNameUtf8, own);
    return FixedView(name) == FixedView(own);
}

// Lines by type. Plain chat (target UserNo negative):
//   1, 11  L " : " text            2, 12  K1 L KE KN KE " : " text
//   4, 14  K1 L KE " : " K1 text KE
// Memos shown as such (any target):
//   21  "[메모]" K2 L KE " : " text    22  "[메모]" K2 L KE " : " K1 text KE
// A memo with a target: prefix P, then text (1, 2, 11, 12) or K1 text KE (4, 14):
//   to oneself     K3 L KE " => " T " : "
//   from oneself   L " => " K1 T KE " : "
//   otherwise      K1 L KE " => " K1 T KE " : "
std::string FormatChatLine(int type, const TUserTag& sender, std::string_view text,
    const TUserTag& target, const std::string& ownNameB)
{
    const std::string L = SpeakerLabel(sender);
    const std::string t = NetworkText(text);
    const bool marked = type == clLobbyMarked || type == clRoomMarked;
    switch (type) {
    case clMemo:
        return Cat({"[메모]", MemoSender, L, Stop, " : ", t});
    case clMemoMarked:
        return Cat({"[메모]", MemoSender, L, Stop, " : ", Name, t, Stop});
    case clOwnLobby:
    case clLobby:
    case clLobbyMarked:
    case clOwnRoom:
    case clRoom:
    case clRoomMarked:
        break;
    default:
        return {};
    }
    if (target.UserNo < 0) {
        if (type == clOwnLobby || type == clOwnRoom) return Cat({L, " : ", t});
        if (type == clLobby || type == clRoom) return Cat({Name, L, Stop, Notice, Stop, " : ", t});
        return Cat({Name, L, Stop, " : ", Name, t, Stop});
    }
    const std::string T = TargetLabel(target);
    std::string prefix;
    if (NameEquals(target.Name1, ownNameB))
        prefix = Cat({Highlight, L, Stop, " => ", T, " : "});
    else if (NameEquals(sender.Name1, ownNameB))
        prefix = Cat({L, " => ", Name, T, Stop, " : "});
    else
        prefix = Cat({Name, L, Stop, " => ", Name, T, Stop, " : "});
    return marked ? Cat({prefix, Name, t, Stop}) : prefix + t;
}

std::string NoticeLine(std::string_view text) { return Cat({Notice, text, Stop}); }

std::string ChatBanNotice(uint16_t seconds)
{
    return "### 귀하는 " + std::to_string(seconds / 60) + "분 " + std::to_string(seconds % 60) +
        "초" + "동안 대화금지 상태입니다.";
}
