// The login: the dialog's nickname rules and keys, the derived names, the login steps
// with the server entries, the session's start and end, the acceptance, the user list,
// the statistics and the socket errors.
#include "client/app/RandomText.h"
#include "client/forms/LoginForm.h"
#include "client/tests/MainFormTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <set>

namespace {

using Login = MainFormFixture;

// Empties the recorded notice, so a later check on LastNotice sees only what the code under test
// shows after this point; an expected "" then means nothing was shown.
void ClearNotice() { ShowNotify("", 0); }

// A loopback socket that listens (connections wait in its backlog); closed at the end.
struct TListener {
    // Stays -1 when socket() fails; the destructor then closes nothing.
    int Fd = -1;
    // Stays 0 when bind or listen fails; tests that need a real port assert it is above 0 first.
    int Port = 0;
    TListener()
    {
        Fd = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves sin_port at 0, so bind lets the kernel choose a free loopback
        // port.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Nothing ever calls accept: a client's connect completes into the backlog of 8 and then
        // waits with no reply, which is all the login-step tests need to see an open socket.
        if (bind(Fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(Fd, 8) != 0) return;
        socklen_t len = sizeof a;
        // Reads back the port the kernel chose; ntohs turns it from network byte order.
        getsockname(Fd, reinterpret_cast<sockaddr*>(&a), &len);
        Port = ntohs(a.sin_port);
    }
    ~TListener()
    {
        if (Fd >= 0) close(Fd);
    }
};

TServerList TwoServers(int port1, int port2)
{
    // After two leading lines, the third line is the entry count, here 2, followed by an address
    // line and a port line for each entry, all CRLF-separated.
    std::string body = "1\r\n36\r\n2\r\n127.0.0.1\r\n" + std::to_string(port1) +
        "\r\n127.0.0.1\r\n" + std::to_string(port2) + "\r\n";
    return ParseServerList(body);
}

// ---- the derived names ----

TEST(LoginNames, LoginIdIsLgAndEightLetters)
{
    // Static so the capture-less lambdas can read and advance it; it is reset because a static
    // keeps its value if the test runs again.
    static int next = 0;
    next = 0;
    // Each generated value k becomes the letter 'a' + k after the "lg" prefix: 0 to 7 give
    // "abcdefgh".
    EXPECT_EQ(MakeLoginId([] { return next++; }), "lgabcdefgh");
    next = 18;
    // Starting at 18, the values 18 to 25 give "stuvwxyz"; the % 26 keeps them in range.
    EXPECT_EQ(MakeLoginId([] { return next++ % 26; }), "lgstuvwxyz");
    // A generator that strays outside 0 to 25 still gives letters.
    EXPECT_EQ(MakeLoginId([] { return -1; }), "lgzzzzzzzz");
    // Both results match reduction modulo 26: -1 gives 25, 'z', and 27 gives 1, 'b'.
    EXPECT_EQ(MakeLoginId([] { return 27; }), "lgbbbbbbbb");
}

// The client's random letters: only the 26 of the asked case, each of them drawn.
TEST(LoginNames, RandomLettersAreDrawnFromAllTwentySixOfTheirCase)
{
    for (char first : {'a', 'A'}) {
        SCOPED_TRACE(first);
        // With 2600 draws, about 100 per letter, a fair draw that skipped a letter is very
        // unlikely. Requiring 26 distinct letters, with the smallest equal to first and the
        // largest equal to first + 25, shows that every letter of the case appears and nothing
        // outside it does.
        const std::string letters = RandomLetters(2600, first);
        ASSERT_EQ(letters.size(), 2600u);
        std::set<char> seen(letters.begin(), letters.end());
        EXPECT_EQ(seen.size(), 26u);
        EXPECT_EQ(*seen.begin(), first);
        EXPECT_EQ(*seen.rbegin(), first + 25);
    }
    // A length of zero gives an empty string.
    EXPECT_EQ(RandomLetters(0, 'a'), "");
}

TEST(LoginNames, NicknameFieldIsPaddedToEightBytesThenLg)
{
    struct Case {
        const char* nick;
        const char* field;
    };
    // The nickname is padded with spaces to 8 bytes and then followed by "lg", 10 bytes in all:
    // "abcd" is 4 bytes plus 4 spaces plus "lg". Hangul is counted in code-page-949 bytes, 2 per
    // syllable.
    const Case cases[] = {
        {"abcd", "abcd    lg"}, {"abcdefg", "abcdefg lg"}, {"abcdefgh", "abcdefghlg"},
        {"바둑", "바둑    lg"},      // 4 bytes in code page 949
        {"바둑기사", "바둑기사lg"},  // 8 bytes
    };
    for (const auto& c : cases) EXPECT_EQ(MakeNickField(c.nick), c.field) << c.nick;
}

// ---- the dialog ----

TEST_F(Login, DialogTextsAndHiddenParts)
{
    auto* d = new TLoginForm(Application());
    EXPECT_EQ(d->Width(), 233);
    EXPECT_EQ(d->Height(), 184);
    EXPECT_EQ(d->BorderStyle(), bsNone);
    EXPECT_EQ(d->FormStyle(), fsStayOnTop);
    EXPECT_EQ(d->OkButton->Caption(), "Connect");
    EXPECT_EQ(d->CancelBtn->Caption(), "Cancel");
    EXPECT_EQ(d->Label1->Caption(), "Nickname");
    EXPECT_EQ(d->Label2->Caption(), "Password");
    // The server combo keeps its four entries while it is hidden; ItemIndex -1 means none of them
    // is selected.
    EXPECT_FALSE(d->cbServ->Visible());
    EXPECT_FALSE(d->RegBtn->Visible());
    EXPECT_FALSE(d->Label2->Visible());
    EXPECT_FALSE(d->edPass->Visible());
    EXPECT_EQ(d->cbServ->AutomationItems(),
        (std::vector<std::string>{"제1서버", "제2서버", "제3서버", "제4서버"}));
    EXPECT_EQ(d->cbServ->ItemIndex(), -1);
    delete d;
}

TEST_F(Login, CapitalsTurnLowerAndFourBytesWithoutPasswordConnect)
{
    CreateDialogForms();
    auto* d = new TLoginForm(Application());
    TAutomation ui;
    // The handler runs once the dialog is shown modally. Typing and then clicking Connect inside
    // it is what lets ShowModal return.
    ui.WhenModal([&](TCustomForm*) {
        ui.TypeText("Abcd");
        // The capital is stored in lower case.
        EXPECT_EQ(d->edName->Text(), "abcd");
        ui.Click(d->OkButton);
    });
    EXPECT_EQ(d->ShowModal(), mrOk);
    // With no saved setting, the dialog picks entry 1, the same entry a saved 0 gives in
    // ServerSettingChoosesTheEntry.
    EXPECT_EQ(d->ServerIndex(), 1);
    EXPECT_TRUE(ui.Problems().empty());
    delete d;
}

TEST_F(Login, NicknameLengthIsCheckedInBytes)
{
    struct Case {
        const char* typed;
        bool accepted;
    };
    // Only 4 to 8 bytes pass, counted in code page 949: "바" is 2 bytes and "바둑기사님" is 10, so both
    // fail, like "abc" with 3 and "abcdefghi" with 9.
    const Case cases[] = {
        {"abc", false},
        {"abcd", true},
        {"abcdefgh", true},
        {"abcdefghi", false},
        {"바둑", true},
        {"바둑기사", true},
        {"바둑기사님", false},
        {"바", false},
    };
    CreateDialogForms();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* d = new TLoginForm(Application());
        TAutomation ui;
        std::string notice;
        ui.WhenModal([&](TCustomForm*) {
            ui.TypeText(c.typed);
            // A refused nickname raises a notice form. This second handler is registered before
            // the click, so it meets that form and records its name.
            if (!c.accepted) ui.WhenModal([&](TCustomForm* f) { notice = f->Name(); });
            ui.Click(d->OkButton);
            if (!c.accepted) {
                // Still open, the nickname edit focused; then cancel.
                EXPECT_EQ(d->ModalResult(), mrNone);
                EXPECT_EQ(d->FocusedControl(), d->edName);
                ui.Click(d->CancelBtn);
            }
        });
        // Returns after the handler has pressed Connect, or Cancel for a refused nickname.
        int r = d->ShowModal();
        EXPECT_EQ(r, c.accepted ? mrOk : mrCancel);
        if (!c.accepted) {
            EXPECT_EQ(notice, "NotifyForm");
            EXPECT_EQ(LastNotice().Text, "Input nickname between 4byte ~ 8byte.");
            EXPECT_EQ(LastNotice().Milliseconds, 2000);
        }
        delete d;
    }
}

TEST_F(Login, LongPasswordIsRefused)
{
    CreateDialogForms();
    auto* d = new TLoginForm(Application());
    TAutomation ui;
    ui.WhenModal([&](TCustomForm*) {
        ui.TypeText("abcd");
        d->edPass->SetText("123456789");
        // An empty handler lets the refusal notice for the 9-byte password pass without blocking
        // the script.
        ui.WhenModal([](TCustomForm*) {});
        ui.Click(d->OkButton);
        EXPECT_EQ(d->ModalResult(), mrNone);
        d->edPass->SetText("12345678");
        ui.Click(d->OkButton);
    });
    EXPECT_EQ(d->ShowModal(), mrOk);
    // The refusal notice is still the last one, so the accepted 8-byte password raised no other
    // notice.
    EXPECT_EQ(LastNotice().Text, "비밀번호를 4byte ~ 8byte로 입력하세요.");
    delete d;
}

TEST_F(Login, EnterInTheNicknameMovesOnAndIsSwallowed)
{
    CreateDialogForms();
    auto* d = new TLoginForm(Application());
    TAutomation ui;
    ui.WhenModal([&](TCustomForm*) {
        // The first Enter only moves focus to Connect; it neither closes the dialog nor reaches
        // the edit's text.
        ui.TypeText("abcd\r");
        EXPECT_EQ(d->edName->Text(), "abcd");
        EXPECT_EQ(d->ModalResult(), mrNone);
        EXPECT_EQ(d->FocusedControl(), d->OkButton);
        ui.TypeText("\r");  // the second Enter presses Connect
    });
    EXPECT_EQ(d->ShowModal(), mrOk);
    EXPECT_EQ(d->edName->Text(), "abcd");
    delete d;
}

TEST_F(Login, ShowFocusesConnectWhenTheNicknameIsFilled)
{
    auto* d = new TLoginForm(Application());
    // A nickname already present before the dialog is shown makes it start with Connect focused.
    d->edName->SetText("saved");
    TAutomation ui;
    ui.WhenModal([&](TCustomForm*) {
        EXPECT_EQ(d->FocusedControl(), d->OkButton);
        ui.PressKey(VK_RETURN);  // Enter on the focused button connects
    });
    EXPECT_EQ(d->ShowModal(), mrOk);
    delete d;
}

TEST_F(Login, ServerSettingChoosesTheEntry)
{
    struct Case {
        int saved;
        int index;
    };
    // Saved values 0 and -3 both give entry 1, while 2 and 3 are kept. OkButtonClick is called
    // directly, with no modal loop.
    for (const Case c : {Case{0, 1}, Case{-3, 1}, Case{2, 2}, Case{3, 3}}) {
        auto* d = new TLoginForm(Application());
        d->SavedServer = c.saved;
        d->edName->SetText("abcd");
        d->OkButtonClick(d->OkButton);
        EXPECT_EQ(d->ServerIndex(), c.index) << c.saved;
        delete d;
    }
}

// ---- the login steps ----

TEST_F(Login, StepThreeFallsBackToTheFirstServer)
{
    Create();
    TListener s1, s2;
    ASSERT_GT(s1.Port, 0);
    form->ServerList = TwoServers(s1.Port, s2.Port);
    // Index 3 is beyond the two listed entries, so SetCredentials falls back to entry 1 and opens
    // the socket to s1.
    LiveGVar().ServerIndex = 3;  // the setting "server" 3 with two servers in the list
    TFixed10 a{}, b{};
    StrToField10("lgabcdefgh", a);
    StrToField10("abcd    lg", b);
    form->SQLMain->SetCredentials(a, b);
    EXPECT_EQ(LiveGVar().ServerIndex, 1);
    EXPECT_EQ(form->Socket.Port(), s1.Port);
    EXPECT_EQ(form->Socket.Address(), "127.0.0.1");
    EXPECT_TRUE(form->Socket.Active());
    EXPECT_EQ(LiveGVar().NameA, "lgabcdefgh");
    EXPECT_EQ(LiveGVar().NameB, "abcd    lg");
    EXPECT_EQ(LiveGVar().Level, 1);  // SetCredentials gives level 1
}

TEST_F(Login, MoveRequestWithoutServerCountEndsDisconnected)
{
    Create();
    ClearNotice();
    // No auth record gives a server count here, so the request is set but there is no next server.
    // SessionEnd then shows the 2000 ms "DisConnected!" notice and leaves NextServer at 0.
    form->NextServerRequested();
    EXPECT_TRUE(form->ReconnectRequest());
    form->SessionEnd();
    EXPECT_EQ(LastNotice().Text, "DisConnected!");
    EXPECT_EQ(LastNotice().Milliseconds, 2000);
    EXPECT_EQ(form->NextServer(), 0);
}

TEST_F(Login, MoveRequestReconnectsToTheNextServerOnTheNextTick)
{
    Create();
    TListener s1, s2;
    form->ServerList = TwoServers(s1.Port, s2.Port);
    std::array<uint8_t, TAuthRecord::kSize> record{};
    // Only the server-count byte is set, to 2; with the current index at 1, that gives entry 2 as
    // the next server.
    record[TAuthRecord::kServerCountOffset] = 2;
    form->SQLMain->AuthRecord.Assign(record);
    LiveGVar().ServerIndex = 1;
    ClearNotice();
    form->NextServerRequested();
    form->SessionEnd();
    // SessionEnd stores the pending target and clears the request without showing the disconnect
    // notice.
    EXPECT_EQ(form->NextServer(), 2);
    EXPECT_FALSE(form->ReconnectRequest());
    EXPECT_EQ(LastNotice().Text, "");  // no "DisConnected!" while a reconnection waits
    SetTimeOfDay(8, 0, 1);
    // With the clock set, the timer tick carries out the waiting reconnect. It consumes NextServer
    // back to 0, moves ServerIndex to 2 and opens the socket to s2.
    form->TimerTimer(form->Timer);
    EXPECT_EQ(form->NextServer(), 0);
    EXPECT_EQ(LiveGVar().ServerIndex, 2);
    EXPECT_EQ(form->Socket.Port(), s2.Port);
    EXPECT_TRUE(form->Socket.Active());
    // At the last server there is nowhere further to go.
    form->Socket.Close();
    // Step 4 moves on from the current entry; at entry 2 of 2, nothing opens and the index stays
    // put.
    form->HandleLoginStep(4);
    EXPECT_FALSE(form->Socket.Active());
    EXPECT_EQ(LiveGVar().ServerIndex, 2);
}

TEST_F(Login, StepsOneAndTwoShowTheirNotices)
{
    Create();
    ClearNotice();
    form->HandleLoginStep(1);
    EXPECT_EQ(LastNotice().Text, "등록되지 않은 아이디입니다!");
    // Step 1's notice lasts 1500 ms, shorter than the 2000 ms disconnect notice.
    EXPECT_EQ(LastNotice().Milliseconds, 1500);
    // Step 2 starts the login again; the dead web host ends it with its notice.
    form->HandleLoginStep(2);
    EXPECT_EQ(LastNotice().Text, "The livecast is not in service now.");
}

// Holds a name and the roles SessionStart is expected to derive from it, with -1 meaning no caster
// digit.
struct RoleCase {
    const char* nameA;
    bool caster, staff;
    int digit;
};

TEST_F(Login, SessionStartSetsTheRoles)
{
    Create();
    const RoleCase cases[] = {
        {"zavizozo", true, true, 'o' - 48},
        {"vevoder7", false, true, -1},
        {"vevodera", false, true, -1},
        {"vevoderz", false, true, -1},
        {"vevoderA", false, false, -1},
        {"vevoder", false, false, -1},
        {"vevoder12", false, false, -1},
        {"lgabcdefgh", false, false, -1},
        {"", false, false, -1},
    };
    TLiveGVar& g = LiveGVar();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nameA);
        g.NameA = c.nameA;
        // The level is the same for every case, so LevelText "5D" and LevelOrder 23 do not depend
        // on the name.
        g.Level = 37;
        form->SessionStart();
        EXPECT_EQ(g.Caster, c.caster);
        EXPECT_EQ(g.Staff, c.staff);
        EXPECT_EQ(g.CasterDigit, c.digit);
        // The commentator index becomes 0 only for a caster, and the three caster controls are
        // shown only for a caster.
        EXPECT_EQ(g.CommentatorIndex, c.caster ? 0 : -1);
        EXPECT_EQ(form->CastBtn->Visible(), c.caster);
        EXPECT_EQ(form->cbNote->Visible(), c.caster);
        EXPECT_EQ(form->ServBtn->Visible(), c.caster);
        EXPECT_EQ(g.LevelText, "5D");
        EXPECT_EQ(g.LevelOrder, 23);
        EXPECT_EQ(g.Kind, 2);
        EXPECT_FALSE(form->UserListActive());
    }
}

TEST_F(Login, SecondAcceptanceKeepsTheTableAndTheFirstOrderFlag)
{
    Create();
    TLiveGVar& g = LiveGVar();
    g.NameA = "lgabcdefgh";
    g.NameB = "abcd    lg";
    g.Level = 5;
    TLoginAcceptedPacket first;
    first.UserNo = 7;
    first.OrderFlag = 2;
    first.TableSize = 40;
    // The first acceptance builds the user table with TableSize entries and keeps its OrderFlag.
    form->LoginAccepted(first);
    ASSERT_NE(g.UserTable, nullptr);
    EXPECT_EQ(g.UserTable->Count(), 40);
    EXPECT_EQ(g.NameOrderFlag, 2);
    TFixed10 a{}, b{};
    StrToField10(g.NameA, a);
    StrToField10(g.NameB, b);
    EXPECT_EQ(g.OwnTag, MakeOwnTag(7, 5, a, b, 2));

    TLoginAcceptedPacket second;
    second.UserNo = 9;
    second.OrderFlag = 1;
    second.TableSize = 10;
    // A second acceptance leaves the table at 40 entries and the order flag at 2, but OwnTag takes
    // the new UserNo 9.
    form->LoginAccepted(second);
    EXPECT_EQ(g.UserTable->Count(), 40);
    EXPECT_EQ(g.NameOrderFlag, 2);
    EXPECT_EQ(g.OwnTag, MakeOwnTag(9, 5, a, b, 2));
    ASSERT_EQ(form->UnshownLobbyNotices().size(), 2u);
    EXPECT_EQ(form->UnshownLobbyNotices()[0], "### Welcome to the show!! Live Broadcasting!!");
}

TEST_F(Login, UserListEndsInTheLoggedInState)
{
    Create();
    TLiveGVar& g = LiveGVar();
    TLoginAcceptedPacket accepted;
    accepted.TableSize = 5;
    form->LoginAccepted(accepted);
    form->UserListBegin();
    EXPECT_TRUE(form->UserListActive());
    TUserListPacket items;
    items.Count = 1;
    items.Items[0].Index = 3;
    items.Items[0].Tag.UserNo = 3;
    // An item lands at its own Index in the table, so entry 3 is filled while the others stay
    // empty.
    form->UserListItems(items);
    EXPECT_EQ(g.UserTable->Entry(3)->UserNo, 3);
    EXPECT_FALSE(g.LoggedIn);
    // LoggedIn becomes true only at the end of the user list, not at acceptance.
    form->UserListEnd();
    EXPECT_FALSE(form->UserListActive());
    EXPECT_TRUE(g.LoggedIn);
    // Game slot 0 is not open: the lobby hears that nothing is on.
    EXPECT_EQ(form->UnshownLobbyNotices().back(), "### The livecast is not in service now.");
}

TEST_F(Login, StatisticsBecomeFourNoticesInTheirOrder)
{
    Create();
    TStatisticsPacket p;
    p.NowKorean = 12;
    p.NowEnglish = 3;
    p.TotalKorean = 4567;
    p.TotalEnglish = 89;
    form->StatisticsReceived(p);
    // The notices come as Korean now, Korean total, English now, English total, not in the
    // packet's field order.
    EXPECT_EQ(form->UnshownLobbyNotices(),
        (std::vector<std::string>{
            "### 현재 접속자(한글): 12",
            "### 누적 접속자(한글): 4567",
            "### 현재 접속자(영문): 3",
            "### 누적 접속자(영문): 89",
        }));
}

TEST_F(Login, SessionEndClearsTheSession)
{
    Create();
    TLiveGVar& g = LiveGVar();
    TLoginAcceptedPacket accepted;
    accepted.TableSize = 5;
    form->LoginAccepted(accepted);
    form->UserListEnd();
    ASSERT_TRUE(g.LoggedIn);
    ClearNotice();
    // Ending the session drops the user table, clears LoggedIn and the connection, and shows the
    // disconnect notice.
    form->SessionEnd();
    EXPECT_FALSE(g.LoggedIn);
    EXPECT_EQ(g.UserTable, nullptr);
    EXPECT_FALSE(form->IsConnected());
    EXPECT_EQ(LastNotice().Text, "DisConnected!");
}

TEST_F(Login, SocketErrorsNeverRaise)
{
    Create();
    struct Case {
        TErrorEvent kind;
        bool endsSession;
    };
    // Only a connect error ends the session with its notice; receive, send and general errors show
    // nothing.
    for (const Case c : {Case{eeConnect, true}, Case{eeReceive, false}, Case{eeSend, false},
             Case{eeGeneral, false}}) {
        ClearNotice();
        int code = 10061;
        form->SocketError(c.kind, code);
        // The handler zeroes the error code for every kind, which marks the error as handled so it
        // is not raised.
        EXPECT_EQ(code, 0);
        EXPECT_EQ(LastNotice().Text, c.endsSession ? "DisConnected!" : "");
    }
}

}  // namespace

namespace {

TEST_F(Login, BadServerEntriesAreSkippedWhenChosenAndWhenMovingOn)
{
    Create();
    TListener s1, s3;
    // The second entry's address is built with an explicit length of 15, so the NUL byte and the
    // text after it stay in it. The third entry is usable.
    const std::string body = "1\r\n36\r\n3\r\n127.0.0.1\r\n" + std::to_string(s1.Port) + "\r\n" +
        std::string("127.0.0.1\0.evil", 15) + "\r\n7000\r\n127.0.0.1\r\n" +
        std::to_string(s3.Port) + "\r\n";
    form->ServerList = ParseServerList(body);
    // One bad entry does not take the list out of service.
    ASSERT_TRUE(form->ServerList.InService());
    // Moving on from the first entry passes over the bad second one.
    LiveGVar().ServerIndex = 1;
    // Moving on from entry 1 passes over entry 2 and connects to entry 3.
    form->HandleLoginStep(4);
    EXPECT_EQ(LiveGVar().ServerIndex, 3);
    EXPECT_EQ(form->Socket.Port(), s3.Port);
    EXPECT_TRUE(form->Socket.Active());
    form->Socket.Close();
    // The bad entry chosen (the stored setting): the next usable one is taken.
    LiveGVar().ServerIndex = 2;
    // When the stored choice is the bad entry 2, step 3 takes the next usable one, entry 3.
    form->HandleLoginStep(3);
    EXPECT_EQ(LiveGVar().ServerIndex, 3);
    EXPECT_EQ(form->Socket.Port(), s3.Port);
    form->Socket.Close();
}

}  // namespace
