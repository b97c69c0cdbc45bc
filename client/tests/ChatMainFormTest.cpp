// The main window's chat: every sender with its code, target and fields (through a fake
// socket), and every receiver through the session's dispatcher: lobby and room lines,
// memos by flag and mark, out-of-range canned numbers, the ban notice, the notice to all.
#include "client/app/CannedMessages.h"
#include "client/app/Settings.h"
#include "client/chat/ChatController.h"
#include "client/chat/ChatForm.h"
#include "client/chat/ChatLine.h"
#include "client/chat/DisplayMemo.h"
#include "client/chat/ChatMenu.h"
#include "client/game/GameControls.h"
#include "client/game/GameForm.h"
#include "client/game/GameSlot.h"
#include "client/info/InfoControls.h"
#include "client/info/InfoForm.h"
#include "client/tests/MainFormTestSupport.h"
#include "client/tests/SessionTestSupport.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/StdCtrls.h"

#include <array>
#include <climits>

namespace {

// Three-byte sequences that the expected memo lines below are built from. The tests compare them
// byte for byte and never interpret them, so any change in what the chat writes around names or
// canned texts fails here first.
const std::string K1 = "\x03\x03\x03", K2 = "\x03\x03\x04", KN = "\x03\x04\x04",
                  KE = "\x04\x04\x04";

// The tag starts zeroed, so Name2 and every other field stay zero unless a caller fills them, as
// CasterTag does. In the expected lines level 5 appears as "[5K]" and level 37 as "[5D]".
TUserTag Tag(int16_t userNo, uint8_t level, const std::string& name1)
{
    TUserTag t{};
    t.UserNo = userNo;
    t.Kind = kClientKind;
    t.Level = level;
    StrToFixed10(name1, t.Name1);
    return t;
}

// Each test starts from a shown main form whose session writes into the fake socket. The user is
// logged in as user 3, level 5, named "me". Senders look at LoggedIn, so clearing it silences
// them.
struct ChatMainForm : MainFormFixture {
    FakeSessionSocket socket;
    TUserTag own;

    void SetUp() override
    {
        MainFormFixture::SetUp();
        CreateShown();
        form->Session.SetSocket(&socket);
        form->Session.SetConnected(true);
        TLiveGVar& g = LiveGVar();
        g.LoggedIn = true;
        g.NameB = "me";
        own = Tag(3, 5, "me");
        g.OwnTag = own;
    }
    void TearDown() override
    {
        // The socket is a fixture member, so the session is detached from it before the base
        // teardown handles the form. The null check covers a SetUp that failed before the form
        // existed.
        if (form) form->Session.SetSocket(nullptr);
        MainFormFixture::TearDown();
    }

    // The messages sent since the last call, each as its bytes.
    std::vector<std::vector<uint8_t>> TakeSent()
    {
        // Sent holds every message back to back, and each one starts with a two-byte code and a
        // two-byte little-endian total size. For a 32-byte chat message, bytes 2 and 3 are 0x20
        // and 0x00, so the next message starts 32 bytes later.
        std::vector<std::vector<uint8_t>> out;
        const auto& s = socket.Sent;
        size_t at = 0;
        while (at + 4 <= s.size()) {
            size_t size = s[at + 2] | (s[at + 3] << 8);
            // A size under 4 would never move the cursor forward, and a size past the end is a cut
            // message. Either one stops the walk, and whatever remains is dropped by the clear
            // below.
            if (size < 4 || at + size > s.size()) break;
            out.emplace_back(s.begin() + long(at), s.begin() + long(at + size));
            at += size;
        }
        socket.Sent.clear();
        return out;
    }
    // Read little-endian like the size: 23050 is 0x5A0A, stored as 0x0A then 0x5A.
    static uint16_t CodeOf(const std::vector<uint8_t>& m) { return uint16_t(m[0] | (m[1] << 8)); }

    // Feeds a record through the same dispatcher the network path uses, so receivers are tested
    // end to end. A failed ASSERT here returns only from this helper, and the test goes on.
    template <class T> void Receive(const T& record)
    {
        std::array<uint8_t, kEncodeScratch> buf{};
        size_t n = Encode(record, buf);
        ASSERT_GT(n, 0u);
        form->Session.DispatchPacket(std::span<const uint8_t>(buf.data(), n));
    }
    // Gives the newest paragraph of the lobby memo as UTF-8. Receivers append, so this is what the
    // last received packet produced.
    std::string LastLobbyLine()
    {
        TSpanMemoU* memo = form->Chat.LobbyChat()->Memo;
        return MemoParagraphUtf8(memo, MemoParagraphCount(memo) - 1);
    }
    std::string LastRoomLine()
    {
        TSpanMemoU* memo = form->Chat.RoomChat()->Memo;
        return MemoParagraphUtf8(memo, MemoParagraphCount(memo) - 1);
    }
};

}  // namespace

// Line height is twice the font size from the login settings; for example, 10 gives 20. The lobby
// chat lives in the info panel's ChatP, and the panel sits on BaseP and also serves as the lobby
// panel.
TEST_F(ChatMainForm, ChatWindowsAreMadeAtShowWithTheFontSetting)
{
    ASSERT_NE(form->Chat.LobbyChat(), nullptr);
    ASSERT_NE(form->Chat.RoomChat(), nullptr);
    EXPECT_EQ(form->Chat.LobbyChat()->Kind(), ckLobby);
    EXPECT_EQ(form->Chat.RoomChat()->Kind(), ckRoom);
    EXPECT_EQ(form->Chat.LobbyChat()->FontSize(), LiniInfo().Login.FntSize);
    EXPECT_EQ(form->Chat.LobbyChat()->Memo->LineHeight(), 2 * LiniInfo().Login.FntSize);
    ASSERT_NE(form->Chat.Info(), nullptr);
    EXPECT_EQ(form->Chat.LobbyChat()->Parent(), form->Chat.Info()->ChatP);
    EXPECT_EQ(form->Chat.Info()->Parent(), form->BaseP);
    EXPECT_EQ(form->Chat.LobbyPanel(), form->Chat.Info());
    EXPECT_NE(form->Chat.LobbyCtrl(), nullptr);
    EXPECT_NE(form->Chat.RoomCtrl(), nullptr);
    EXPECT_TRUE(form->Chat.AddLobbyNotice("### hello"));
    EXPECT_EQ(LastLobbyLine(), "### hello");
    EXPECT_TRUE(form->Chat.AddLobbyPanelLine("panel"));
    EXPECT_EQ(
        MemoParagraphUtf8(form->Chat.Info()->Memo, MemoParagraphCount(form->Chat.Info()->Memo) - 1),
        "panel");
}

TEST_F(ChatMainForm, SendersChooseTheirCodeTargetAndFields)
{
    // Code 0 marks a case that must send nothing. Target holds the chat target for chat codes and
    // the memo flag for code 50005, and the code decides how the loop below decodes the message.
    struct Case {
        const char* what;
        std::function<void()> act;
        uint16_t code;  // 0: nothing sent
        int target;     // chat target or memo flag
    };
    const Case cases[] = {
        {"lobby line", [&] { form->Chat.LobbyChatSend("hi"); }, 23050, 100},
        {"empty lobby line", [&] { form->Chat.LobbyChatSend(""); }, 0, 0},
        {"room line of slot 2", [&] { form->Chat.SendChatText(2, "hi"); }, 23020, 2},
        {"notice to all",
            [&] {
                form->cbNote->SetChecked(true);
                form->Chat.LobbyChatSend("hi");
            },
            23060, 100},
        {"room line without a game shown",
            [&] {
                // With tab 3 shown and no game view, the room sender still addresses slot 2, the
                // same target as SendChatText(2, ...).
                form->CtrlBtnClick(form->CtrlBtn[3]);
                ASSERT_EQ(form->ShownTab(), 3);
                form->Chat.RoomChatSend("hi");
            },
            23020, 2},
        {"lobby memo", [&] { form->Chat.LobbyChatMemo(Tag(8, 5, "kim"), 1234); }, 50005, 0},
        {"room memo with the memo flag",
            [&] {
                // The memo flag set here is what the sent memo carries in Flag, as the loop
                // checks.
                LiveGVar().MemoFlag = 1;
                form->Chat.RoomChatMemo(Tag(8, 5, "kim"), 7);
            },
            50005, 1},
    };
    for (const Case& c : cases) {
        c.act();
        auto sent = TakeSent();
        if (c.code == 0) {
            EXPECT_TRUE(sent.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << c.what;
        EXPECT_EQ(CodeOf(sent[0]), c.code) << c.what;
        // Memo messages are decoded as memos and checked for their flag, the own tag as sender and
        // kim's number 8 as target. Every other code is decoded as a chat message.
        if (c.code == 50005) {
            TMemoPacket m;
            ASSERT_TRUE(Decode(sent[0], m));
            EXPECT_EQ(m.Flag, c.target) << c.what;
            EXPECT_EQ(m.Sender, own);
            EXPECT_EQ(m.Target.UserNo, 8);
        } else {
            TChatPacket p;
            ASSERT_TRUE(Decode(sent[0], p)) << c.what;
            EXPECT_EQ(p.Target, c.target) << c.what;
            EXPECT_EQ(p.Header.Size, 32) << c.what;  // 30 + "hi"
            EXPECT_EQ(p.Speaker, own);
            EXPECT_EQ(p.TextView(), "hi");
        }
        // The box must be unticked after every case, so the tick set for the notice cannot leak
        // into the next sender.
        EXPECT_FALSE(form->cbNote->Checked()) << c.what << ": sending unticks the notice box";
    }
    // A chat ban: 14000 with the tag and 0.
    form->Chat.RequestChatBan(Tag(9, 5, "bad"));
    auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    TChatBanRequestPacket ban;
    ASSERT_TRUE(Decode(sent[0], ban));
    EXPECT_EQ(ban.Header.Size, 32);
    EXPECT_EQ(ban.Target.UserNo, 9);
    EXPECT_EQ(ban.Zero, 0);
    // Nothing goes out while not logged in.
    LiveGVar().LoggedIn = false;
    form->Chat.LobbyChatSend("hi");
    // The room sender is held back too, even with target 100, so the login check covers both
    // senders.
    form->Chat.SendChatText(100, "hi");
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(ChatMainForm, TheLobbyControllerSendsWhatIsTypedWithEnter)
{
    // This goes through the real edit and controller: the click focuses the edit, and the carriage
    // return at the end of the typed text is what sends the line.
    TAutomation ui;
    ui.Click(form->Chat.LobbyChat()->Edit);
    ui.TypeText("안녕\r");
    auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    TChatPacket p;
    ASSERT_TRUE(Decode(sent[0], p));
    EXPECT_EQ(p.Header.Code, 23050);
    EXPECT_EQ(p.Header.Size, 34);  // 30 + 4 CP949 bytes
    EXPECT_EQ(p.TextView(), Utf8ToCp949("안녕"));
}

TEST_F(ChatMainForm, LobbyAndRoomLinesArriveAndSpeakersAreRemembered)
{
    // Clearing the speaker ring first makes its indices predictable for the checks further down.
    LiveGVar().Speakers.Clear();
    Receive(MakeChatPacket(PacketCode::LobbyChat, 100, Tag(7, 37, "kim"), "hello"));
    EXPECT_EQ(LastLobbyLine(), K1 + "kim [5D]" + KE + KN + KE + " : hello");
    Receive(MakeChatPacket(PacketCode::LobbyChat, 100, own, "mine"));
    // The own line carries none of the sequences that wrap another speaker's name.
    EXPECT_EQ(LastLobbyLine(), "me [5K] : mine");
    // A room line for slot 2 shows only while View3 is shown, but its speaker is kept.
    Receive(MakeChatPacket(PacketCode::RoomChat, 2, Tag(8, 37, "lee"), "early"));
    EXPECT_EQ(MemoParagraphCount(form->Chat.RoomChat()->Memo), 0);
    form->CtrlBtnClick(form->CtrlBtn[3]);
    Receive(MakeChatPacket(PacketCode::RoomChat, 2, Tag(8, 37, "lee"), "now"));
    EXPECT_EQ(LastRoomLine(), K1 + "lee [5D]" + KE + KN + KE + " : now");
    Receive(MakeChatPacket(PacketCode::RoomChat, 1, Tag(8, 37, "lee"), "other slot"));
    EXPECT_EQ(LastRoomLine(), K1 + "lee [5D]" + KE + KN + KE + " : now");
    const auto& ring = LiveGVar().Speakers;
    // Five received lines move the write index to 5. Kim's line takes entry 0 and lee's early line
    // takes entry 2, although that line was never shown, so a received line is remembered whether
    // or not it shows.
    EXPECT_EQ(ring.WriteIndex, 5);
    EXPECT_EQ(ring.Entries[0].Tag.UserNo, 7);
    EXPECT_EQ(ring.Entries[2].Tag.UserNo, 8);
    // Forged keys in a received text are only blanks.
    form->CtrlBtnClick(form->CtrlBtn[0]);
    Receive(
        MakeChatPacket(PacketCode::LobbyChat, 100, Tag(7, 37, "kim"), "\x04\x04\x04x\x03\x03\x03"));
    // Each forged sequence becomes three spaces: the line has one space after the colon, then
    // three blanks, x and three more blanks.
    EXPECT_EQ(LastLobbyLine(), K1 + "kim [5D]" + KE + KN + KE + " :    x   ");
}

TEST_F(ChatMainForm, ANoticeToAllReplacesTheTickerLine)
{
    Receive(MakeChatPacket(PacketCode::NoticeChat, 100, Tag(7, 37, "staff"), "점검 안내"));
    // The notice text follows the 【전체알림】 prefix, and the second notice replaces the ticker line
    // instead of adding to it.
    EXPECT_EQ(form->Chat.Info()->TickerLine(), "【전체알림】 점검 안내");
    Receive(MakeChatPacket(PacketCode::NoticeChat, 100, Tag(7, 37, "staff"), "second"));
    EXPECT_EQ(form->Chat.Info()->TickerLine(), "【전체알림】 second");
}

TEST_F(ChatMainForm, MemosAreShownByFlagMarkAndSender)
{
    TOMLCForm* canned = form->Chat.CannedTables();
    ASSERT_NE(canned, nullptr);
    // Entry 1 stays plain and entry 2 is marked. The expected lines show the marked text wrapped
    // in K1 and KE.
    TCannedEntry* plain = canned->ShortEntry(0, 1);  // number 1
    plain->Number = 1;
    plain->Name = "안녕";
    TCannedEntry* marked = canned->ShortEntry(0, 2);  // number 2
    marked->Number = 2;
    marked->Name = "축하";
    marked->Marked = true;
    const TUserTag kim = Tag(7, 37, "kim");
    const std::string L = "kim [5D]";
    const std::string T = "me [5K]";
    struct Case {
        uint8_t flag, memoFlag;
        bool fromMe;
        int32_t number;
        bool room;
        std::string line;
    };
    // Patterns in the table: flag 2 shows "[메모]" with only the sender. With memo flag 1, a flag-0
    // memo goes to the room chat while a flag-1 memo stays in the lobby. A memo from the own user
    // names the target after "=>". KeptMemoLine is applied to every expected line before the
    // comparison.
    const Case cases[] = {
        {0, 0, false, 1, false, "\x03\x04\x03" + L + KE + " => " + T + " : 안녕"},
        {0, 0, false, 2, false, "\x03\x04\x03" + L + KE + " => " + T + " : " + K1 + "축하" + KE},
        {2, 0, false, 1, false, "[메모]" + K2 + L + KE + " : 안녕"},
        {2, 0, false, 2, false, "[메모]" + K2 + L + KE + " : " + K1 + "축하" + KE},
        {1, 1, false, 1, false, "\x03\x04\x03" + L + KE + " => " + T + " : 안녕"},
        {0, 1, false, 1, true, "\x03\x04\x03" + L + KE + " => " + T + " : 안녕"},
        {0, 1, false, 2, true, "\x03\x04\x03" + L + KE + " => " + T + " : " + K1 + "축하" + KE},
        {0, 0, true, 1, false, "me [5K] => " + K1 + L + KE + " : 안녕"},
        {0, 1, true, 1, true, "me [5K] => " + K1 + L + KE + " : 안녕"},
    };
    for (const Case& c : cases) {
        LiveGVar().MemoFlag = c.memoFlag;
        TMemoPacket m = c.fromMe ? MakeMemoPacket(own, kim, c.flag, c.number)
                                 : MakeMemoPacket(kim, own, c.flag, c.number);
        Receive(m);
        EXPECT_EQ(c.room ? LastRoomLine() : LastLobbyLine(), KeptMemoLine(c.line))
            << "flag " << int(c.flag) << " memo flag " << int(c.memoFlag) << " number " << c.number;
    }
}

// Numbers 0, 4999, 5299, 64999 and 65299 have table entries, while -1, 5300, 5999, 69999, 70000
// and both int extremes have none. No entry name is set in this test, so every line ends right
// after " : ", and only EntryOf tells the two groups apart.
TEST_F(ChatMainForm, CannedNumbersOutsideTheTablesGiveAnEmptyText)
{
    const TUserTag kim = Tag(7, 37, "kim");
    const struct {
        int32_t number;
        bool inTables;
    } cases[] = {
        {-1, false},
        {INT_MIN, false},
        {70000, false},
        {5999, false},
        {5300, false},
        {69999, false},
        {INT_MAX, false},
        {0, true},
        {4999, true},
        {5299, true},
        {64999, true},
        {65299, true},
    };
    for (const auto& c : cases) {
        Receive(MakeMemoPacket(kim, own, 0, c.number));
        EXPECT_EQ(LastLobbyLine(), "\x03\x04\x03kim [5D]" + KE + " => me [5K] : ") << c.number;
        EXPECT_EQ(form->Chat.CannedTables()->EntryOf(c.number) != nullptr, c.inTables) << c.number;
    }
}

TEST_F(ChatMainForm, ABanNoticeIsALobbyNotice)
{
    TChatBanNoticePacket ban;
    // 200 seconds are shown as 3 minutes 20 seconds, since 200 = 3 × 60 + 20.
    ban.Seconds = 200;
    Receive(ban);
    EXPECT_EQ(LastLobbyLine(), "### 귀하는 3분 20초동안 대화금지 상태입니다.");
}

TEST_F(ChatMainForm, TheUserMenuOffersTheBanToACasterAndSendsIt)
{
    Receive(MakeChatPacket(PacketCode::LobbyChat, 100, Tag(7, 37, "kim"), "hello"));
    TChatForm* lobby = form->Chat.LobbyChat();
    TSpanMemoU* memo = lobby->Memo;
    int line = MemoParagraphCount(memo) - 1;
    // The span passed to MemoContext starts where the newest line begins and runs over K1, the
    // eight characters of "kim [5D]" and KE.
    int start = memo->ParagraphOffset(line);
    // A click as the memo reports it: a left press on the name, then the span.
    lobby->MemoMouseDown(memo, mbLeft, 0, 5, 5);
    form->CastBtn->SetVisible(true);
    lobby->MemoContext(memo, 1, start, start + 3 + 8 + 3);
    ASSERT_TRUE(lobby->UserMenu->IsPopped());
    EXPECT_EQ(lobby->UserMenu->VisibleCaptions(),
        (std::vector<std::string>{"대화금지", "글꼴 확대", "글꼴 축소"}));
    // Drops anything sent earlier, so only the ban request is counted.
    TakeSent();
    lobby->BanItem->Click();
    auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    TChatBanRequestPacket ban;
    ASSERT_TRUE(Decode(sent[0], ban));
    EXPECT_EQ(ban.Target.UserNo, 7);
    // After a right press a span click does nothing.
    lobby->MemoMouseDown(memo, mbRight, 0, 5, 5);
    int before = lobby->UserMenu->PopupCount();
    lobby->MemoContext(memo, 1, start, start + 14);
    EXPECT_EQ(lobby->UserMenu->PopupCount(), before);
}

TEST_F(ChatMainForm, FontItemsStayWithinSevenToTwelveAndAreStored)
{
    TChatForm* lobby = form->Chat.LobbyChat();
    TVeskStatus store(TVeskStore::Live);  // in this test's home
    // Pointing Settings at the store is what makes font changes get written. The larger item steps
    // 11 to 12 and stops there, the smaller item steps 8 to 7 and stops there, and size 7 gives a
    // line height of 14.
    lobby->Settings = &store;
    lobby->SetFontSize(11);
    lobby->LFItemClick(nullptr);
    EXPECT_EQ(lobby->FontSize(), 12);
    EXPECT_EQ(store.Login.FntSize, 12);
    lobby->LFItemClick(nullptr);
    EXPECT_EQ(lobby->FontSize(), 12);
    lobby->SetFontSize(8);
    lobby->SFItemClick(nullptr);
    EXPECT_EQ(lobby->FontSize(), 7);
    EXPECT_EQ(lobby->Memo->LineHeight(), 14);
    lobby->SFItemClick(nullptr);
    EXPECT_EQ(lobby->FontSize(), 7);
    // Written to the store: a fresh read finds it.
    TVeskStatus reread(TVeskStore::Live);
    EXPECT_EQ(reread.Login.FntSize, 7);
}

TEST_F(ChatMainForm, RestoreInputPutsTheSavedTextBack)
{
    TChatForm* room = form->Chat.RoomChat();
    room->SavedInput = "saved";
    room->InputState = 1;
    // InputState 1 leaves the edit empty on refresh. State 2 puts SavedInput back and drops the
    // state to 1, the value that restored nothing above.
    form->Chat.ChatFormsRefresh();
    EXPECT_EQ(room->Edit->Text(), "");
    room->InputState = 2;
    form->Chat.ChatFormsRefresh();
    EXPECT_EQ(room->Edit->Text(), "saved");
    EXPECT_EQ(room->InputState, 1);
}

namespace {

// Caster tag for user 20 with both name fields set. The game tests match the own names against
// these fields.
TUserTag CasterTag(const std::string& name1, const std::string& name2)
{
    TUserTag t = Tag(20, 5, name1);
    StrToFixed10(name2, t.Name2);
    return t;
}

}  // namespace

TEST_F(ChatMainForm, TheRoomChatFollowsTheShownGameView)
{
    // A game opens in slot 0 for the caster tag; the other numbers are passed through as they
    // stand.
    Receive(MakeGameOpenPacket(CasterTag("caster01", "abcdefgh"), 0, 6, 60, 30, 3));
    ASSERT_TRUE(form->Games.IsSlotOpen(0));
    auto* game = dynamic_cast<TGameForm*>(form->Games.GameFormOfSlot(0));
    ASSERT_NE(game, nullptr);
    form->CtrlBtnClick(form->CtrlBtn[1]);
    // Showing tab 1 moves the room chat into the game window's ChatP.
    EXPECT_EQ(form->Chat.RoomChat()->Parent(), static_cast<TWinControl*>(game->ChatP));
    EXPECT_TRUE(form->Chat.RoomChat()->Showing());
    AddMemoLine(form->Chat.RoomChat()->Memo, "line");
    form->CtrlBtnClick(form->CtrlBtn[0]);
    EXPECT_EQ(form->Chat.LobbyChat()->Parent(), form->Chat.Info()->ChatP);
    EXPECT_TRUE(form->Chat.LobbyChat()->Showing());
    form->CtrlBtnClick(form->CtrlBtn[1]);
    EXPECT_EQ(MemoParagraphCount(form->Chat.RoomChat()->Memo), 1)
        << "coming from the lobby keeps it";
    // Coming from another game view clears it (what the main window asks for then).
    form->Chat.ShowRoomChatIn(game, true);
    EXPECT_EQ(MemoParagraphCount(form->Chat.RoomChat()->Memo), 0);
    form->Chat.ShowRoomChatIn(nullptr, true);  // no game window: nothing
}

TEST_F(ChatMainForm, CastersAndCommentatorsSpeakAsCommentary)
{
    TLiveGVar& g = LiveGVar();
    g.NameA = "caster01";
    Receive(MakeGameOpenPacket(CasterTag("caster01", "abcdefgh"), 0, 6, 60, 30, 3));
    form->CtrlBtnClick(form->CtrlBtn[1]);
    auto* game = dynamic_cast<TGameForm*>(form->Games.GameFormOfSlot(0));
    ASSERT_NE(game, nullptr);
    // NameA "caster01" equals the caster's Name1, which makes the own user the caster.
    ASSERT_TRUE(game->IsCaster());
    TakeSent();

    // A caster's room line goes out as commentary on slot 0, carrying the own tag, the board's
    // move count and the text in CP949.
    form->Chat.RoomChatSend("해설 한 줄");
    auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    TCommentaryPacket c;
    ASSERT_TRUE(Decode(sent[0], c));
    EXPECT_EQ(c.Header.Code, 55005);
    EXPECT_EQ(c.Slot, 0);
    EXPECT_EQ(c.Sender, own);
    EXPECT_EQ(c.MoveNumber, game->Board().MoveCount());
    EXPECT_EQ(Cp949ToUtf8(c.TextView()), "해설 한 줄");

    // Review mode switches the code to 55025. Live mode is restored so the commentator part below
    // sends 55005 again.
    game->Mode = ModeReview;
    form->Chat.RoomChatSend("검토");
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(Decode(sent[0], c));
    EXPECT_EQ(c.Header.Code, 55025);
    game->Mode = ModeLive;

    // A commentator: the own nickname is the caster's Name2 with its 7th byte "c".
    g.NameA = "lgzzzzzzzz";
    g.NameB = "abcdefch";
    ASSERT_FALSE(game->IsCaster());
    ASSERT_TRUE(game->IsCommentator());
    // A leading "/" marks commentary, and "/현장" goes out expanded to "현장(현장소식)".
    form->Chat.RoomChatSend("/현장");
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(Decode(sent[0], c));
    EXPECT_EQ(c.Header.Code, 55005);
    EXPECT_EQ(Cp949ToUtf8(c.TextView()), "현장(현장소식)");
    // Without "/" a commentator chats in the room.
    form->Chat.RoomChatSend("잡담");
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    TChatPacket p;
    ASSERT_TRUE(Decode(sent[0], p));
    EXPECT_EQ(p.Header.Code, 23020);
    // Target 0 is the game's slot.
    EXPECT_EQ(p.Target, 0);
}

TEST_F(ChatMainForm, TheLobbyPanelFollowsGameInformationAndClosedGames)
{
    Receive(MakeGameOpenPacket(CasterTag("caster01", "abcdefgh"), 0, 6, 60, 30, 3));
    TGameInfoTexts t{"흑", "백", "", "", "", "", "결승", "memo"};
    GameInfoTable()[0].Info = MakeGameInfoPacket(0, t);
    form->Chat.ShowLobbyGameInfo(0);
    // The title comes from the seventh info text, "결승".
    EXPECT_EQ(form->Chat.Info()->Title->Caption(), "결승");
    EXPECT_TRUE(form->Chat.Info()->GIBtn[0]->Enabled());
    form->Chat.ShowLobbyGameInfo(1);
    EXPECT_TRUE(form->Chat.Info()->GIBtn[1]->Enabled());
    form->Chat.Info()->GIBtn1Click(form->Chat.Info()->GIBtn[1]);
    form->Chat.LobbyGameClosed(1);
    EXPECT_FALSE(form->Chat.Info()->GIBtn[1]->Enabled());
    EXPECT_EQ(form->Chat.Info()->Selected(), 1) << "slot 0 still open: game 1 shown again";
    form->Chat.LobbyGameClosed(9);  // no such game: nothing
    // GameInfoTable is shared by all tests, so the record filled for slot 0 is cleared before the
    // next test.
    for (auto& r : GameInfoTable()) r = TGameInfoRecord{};
}

TEST_F(ChatMainForm, AClickOnACannedTextOffersItsAnswersAndSendsTheChosenOne)
{
    TOMLCForm* canned = form->Chat.CannedTables();
    // Entry 1 carries two answers, numbers 2 and 3, whose entries are filled next.
    TCannedEntry* hello = canned->ShortEntry(0, 1);  // number 1, marked, two answers
    hello->Number = 1;
    hello->Name = "인사";
    hello->Marked = true;
    hello->SubCount = 2;
    hello->SubNumbers[0] = 2;
    hello->SubNumbers[1] = 3;
    for (int n : {2, 3}) {
        TCannedEntry* e = canned->ShortEntry(0, n);
        e->Number = n;
        e->Name = n == 2 ? "반가워요" : "안녕히";
    }
    // kim's marked memo: the canned text is a span of its own after kim's name.
    LiveGVar().MemoFlag = 0;
    // Kim's memo has no target, so the line shows only kim and then the marked text after " : ".
    Receive(MakeMemoPacket(Tag(7, 37, "kim"), NoTargetTag(), 0, 1));
    TChatForm* lobby = form->Chat.LobbyChat();
    TSpanMemoU* memo = lobby->Memo;
    const std::string line = MemoParagraphUtf8(memo, MemoParagraphCount(memo) - 1);
    ASSERT_EQ(line, K1 + "kim [5D]" + KE + " : " + K1 + "인사" + KE);
    const int base = memo->ParagraphOffset(MemoParagraphCount(memo) - 1);
    const int textSpan = base + 3 + 8 + 3 + 3;  // after kim's span and " : "
    lobby->MemoMouseDown(memo, mbLeft, 0, 40, 5);
    // The canned span is K1, the two characters of "인사" and KE; offsets count characters, so the
    // Korean name counts 2. A left click on it opens NameMenu with the answers instead of
    // UserMenu.
    lobby->MemoContext(memo, 1, textSpan, textSpan + 3 + 2 + 3);
    EXPECT_FALSE(lobby->UserMenu->IsPopped());
    ASSERT_TRUE(lobby->NameMenu->IsPopped());
    EXPECT_EQ(lobby->NameMenu->VisibleCaptions(), (std::vector<std::string>{"반가워요", "안녕히"}));
    TakeSent();
    // Item 1 is "안녕히", number 3, which goes out as a flag-0 memo to kim.
    lobby->NameMenu->Items(1)->Click();
    auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    TMemoPacket m;
    ASSERT_TRUE(Decode(sent[0], m));
    EXPECT_EQ(m.Number, 3);
    EXPECT_EQ(m.Flag, 0);
    EXPECT_EQ(m.Target.UserNo, 7) << "the answer goes to the line's speaker";
    // A name that is neither a speaker nor a canned group opens nothing.
    Receive(MakeChatPacket(PacketCode::LobbyChat, 100, Tag(9, 37, "zed"), "x"));
    // Clearing the ring after zed's line leaves his name unknown. It names no canned group either,
    // so neither menu's popup count moves.
    LiveGVar().Speakers.Clear();
    const int last = memo->ParagraphOffset(MemoParagraphCount(memo) - 1);
    int users = lobby->UserMenu->PopupCount(), names = lobby->NameMenu->PopupCount();
    lobby->MemoMouseDown(memo, mbLeft, 0, 5, 5);
    lobby->MemoContext(memo, 1, last, last + 3 + 8 + 3);
    EXPECT_EQ(lobby->UserMenu->PopupCount(), users);
    EXPECT_EQ(lobby->NameMenu->PopupCount(), names);
}
