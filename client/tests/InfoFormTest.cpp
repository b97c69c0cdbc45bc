// The lobby panel: game information shown per game with "None" for missing names, the
// game buttons, photos with their defaults (missing files, unreadable files and names that
// try to leave the photo folder), the splitter's limits and ratio, the slots reset, the
// ticker and the browser panes.
#include "client/app/SessionVariables.h"
#include "client/chat/DisplayMemo.h"
#include "client/game/GameSlot.h"
#include "client/info/InfoControls.h"
#include "client/info/InfoForm.h"
#include "controls/VfxScrollText.h"
#include "client/tests/MainFormTestSupport.h"
#include "platform/core/Numeric.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "resources/pictures/Pictures.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// Fixture for the lobby panel: a temporary home, a global game-info table emptied both before and
// after each test, and a panel owned by the application whose LiveDir points at the temporary
// root.
struct InfoFormTest : UiTest {
    std::unique_ptr<TTempHome> home;
    TInfoForm* info = nullptr;

    void SetUp() override
    {
        // The temporary home is made before UiTest::SetUp and dropped last in TearDown, after the
        // table and the session variables are cleared.
        home = std::make_unique<TTempHome>();
        UiTest::SetUp();
        // The table is global, so records that SetGame marked in use in an earlier test would
        // otherwise still be there.
        for (auto& r : GameInfoTable()) r = TGameInfoRecord{};
        info = new TInfoForm(Application());
        // Photos are then looked up under Root/PImage, as PhotoPath shows further down.
        info->LiveDir = home->Root.string();
    }
    void TearDown() override
    {
        UiTest::TearDown();
        for (auto& r : GameInfoTable()) r = TGameInfoRecord{};
        LiveGVar().Clear();
        home.reset();
    }
    // A photo of one colour in the photo folder.
    void Photo(const std::string& name, COLORREF colour)
    {
        // A 67 by 84 bitmap of one colour, saved as a JPEG at quality 95. JPEG is lossy, so
        // readers compare the result with Near rather than for equality.
        TBitmap b(67, 84, pf24bit);
        for (int y = 0; y < 84; ++y)
            for (int x = 0; x < 67; ++x) b.SetPixel(x, y, colour);
        auto bytes = EncodeJpeg(b, 95);
        home->WriteFile("PImage/" + name, std::string(bytes.begin(), bytes.end()));
    }
    // True when each of the three 8-bit channels differs by at most 11. For example, red 0xFF
    // against 0xF4 passes and against 0xF3 fails.
    static bool Near(COLORREF a, COLORREF b)
    {
        auto d = [](int x, int y) { return x > y ? x - y : y - x; };
        return d(a & 0xFF, b & 0xFF) < 12 && d((a >> 8) & 0xFF, (b >> 8) & 0xFF) < 12 &&
            d((a >> 16) & 0xFF, (b >> 16) & 0xFF) < 12;
    }
    // Samples one pixel inside a 67 by 84 photo. With no picture it returns 0xFFFFFFFF, whose
    // channels are all 255, so Near never matches it to any of the three test colours.
    static COLORREF Centre(TImage* image)
    {
        return image->Picture().Graphic() ? image->Picture().Bitmap().GetPixel(30, 40)
                                          : COLORREF(0xFFFFFFFF);
    }
    // Builds the slot's info packet and marks the slot in use. Title and memo come first here but
    // go last in TGameInfoTexts. Both photo fields default to empty.
    void SetGame(int slot, const std::string& title, const std::string& black,
        const std::string& white, const std::string& commentator, const std::string& caster,
        const std::string& memo, const std::string& blackPhoto = "",
        const std::string& whitePhoto = "")
    {
        TGameInfoTexts t{black, white, commentator, caster, blackPhoto, whitePhoto, title, memo};
        GameInfoTable()[size_t(slot)].Info = MakeGameInfoPacket(uint16_t(slot), t);
        GameInfoTable()[size_t(slot)].InUse = true;
    }
};

// COLORREF keeps red in the low byte and blue in the third, hence these values.
constexpr COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

}  // namespace

TEST_F(InfoFormTest, CreationAndFirstShow)
{
    EXPECT_EQ(InfoForm(), info);
    // Only the white default photo exists, so after Show the white image holds red and the black
    // one stays empty.
    Photo("white.jpg", kRed);
    EXPECT_EQ(info->Selected(), 0);
    EXPECT_DOUBLE_EQ(info->Ratio(), 0.8);
    EXPECT_EQ(info->MakeSBtn->Caption(), "  View");
    EXPECT_EQ(info->MakeSBtn->Glyph().Width(), ResourceBitmap("img24").Width());
    EXPECT_GT(info->MakeSBtn->Glyph().Width(), 0);
    EXPECT_EQ(info->GIBtn[3]->Caption(), "View4");
    EXPECT_EQ(info->Title->Font().Name(), "Arial");
    EXPECT_EQ(info->TickerLine(), "Welcome to the show!! Live Broadcasting!");
    EXPECT_EQ(info->ScrlText->Interval(), 40);
    info->Show();
    EXPECT_EQ(info->WName->Caption(), "White");
    EXPECT_EQ(info->BName->Caption(), "Black");
    EXPECT_EQ(info->Title->Caption(), "Game Information");
    EXPECT_TRUE(info->ScrlText->Scroll());
    EXPECT_EQ(info->ScrlText->ScrollMode(), smTicker);
    EXPECT_EQ(info->ScrlText->TimerMode(), tmHiTimer);
    EXPECT_TRUE(Near(Centre(info->WhitePhoto), kRed));
    EXPECT_EQ(info->BlackPhoto->Picture().Graphic(), nullptr)
        << "no black.jpg: no picture, no error";
    EXPECT_EQ(info->WebB->LocationURL(), WebHostUrl("/2008_amateur/ebody.htm"));
    EXPECT_EQ(info->WebA->LocationURL(), WebHostUrl("/2008_amateur/ebanner.htm"));
    EXPECT_EQ(info->CheckConsistency(), "");
    delete info;
    EXPECT_EQ(InfoForm(), nullptr);
}

TEST_F(InfoFormTest, AGameIsShownWithItsNamesMemoAndNoneForMissingNames)
{
    // The \x03 key in the memo becomes a space beside the space already there, which is why the
    // expected text has two spaces.
    SetGame(0, "제1회 명인전", "이창호", "조훈현", "", "", "첫째 줄\x03 둘째");
    info->SetGameSlot(0);
    // Selected counts from 1, so slot 0 reads as 1.
    EXPECT_EQ(info->Selected(), 1);
    EXPECT_TRUE(info->GIBtn[0]->Enabled());
    EXPECT_TRUE(info->GIBtn[0]->Down());
    EXPECT_EQ(info->Title->Caption(), "제1회 명인전");
    EXPECT_EQ(info->BName->Caption(), "이창호");
    EXPECT_EQ(info->WName->Caption(), "조훈현");
    EXPECT_EQ(info->HName->Caption(), "comment: None  cast: None");
    ASSERT_EQ(MemoParagraphCount(info->Memo), 1);
    EXPECT_EQ(MemoParagraphUtf8(info->Memo, 0), "첫째 줄  둘째")
        << "network text cannot carry span keys";

    // Line breaks of a game memo stay; keys do not.
    SetGame(1, "t", "b", "w", "", "", "a\r\nb\x04\x04\x04");
    // A press of the shared handler picks the game from the sender's tag. The \r\n splits the memo
    // into two paragraphs, and each of the three \x04 keys becomes a space.
    info->GIBtn1Click(info->GIBtn[1]);
    ASSERT_EQ(MemoParagraphCount(info->Memo), 2);
    EXPECT_EQ(MemoParagraphUtf8(info->Memo, 1), "b   ");
    info->SetGameSlot(0);

    SetGame(2, "third", "b", "w", "해설자", "중계자", "");
    info->SetGameSlot(2);
    EXPECT_TRUE(info->GIBtn[2]->Enabled());
    EXPECT_FALSE(info->GIBtn[1]->Enabled());
    EXPECT_EQ(info->Selected(), 1) << "slots 1 to 3 only enable their button";
    // Pressing the third button moves the selection to 3 and releases the first button.
    info->GIBtn1Click(info->GIBtn[2]);
    EXPECT_EQ(info->Selected(), 3);
    EXPECT_TRUE(info->GIBtn[2]->Down());
    EXPECT_FALSE(info->GIBtn[0]->Down());
    EXPECT_EQ(info->HName->Caption(), "comment: 해설자  cast: 중계자");
    EXPECT_EQ(MemoParagraphCount(info->Memo), 1);
    // Out-of-range slots and button tags change nothing.
    info->SetGameSlot(7);
    info->SetGameSlot(-1);
    // A component with tag 9 matches no button, so the handler ignores it.
    TComponent stray(nullptr);
    stray.SetTag(9);
    info->GIBtn1Click(&stray);
    EXPECT_EQ(info->Selected(), 3);
}

TEST_F(InfoFormTest, PhotosFallBackToTheDefaultsAndStayInThePhotoFolder)
{
    Photo("white.jpg", kRed);
    Photo("black.jpg", kGreen);
    Photo("lee.jpg", kBlue);
    home->WriteFile("PImage/broken.jpg", "not a picture");
    home->WriteFile("secret.jpg", "outside");
    // Each row gives the black and white photo fields and the colours expected. Empty, missing,
    // unreadable, absolute, backslashed, "." and ".." names all fall back to black.jpg (green) and
    // white.jpg (red).
    const struct {
        std::string blackField, whiteField;
        COLORREF black, white;
    } cases[] = {
        {"lee.jpg", "lee.jpg", kBlue, kBlue},
        {"missing.jpg", "", kGreen, kRed},
        {"broken.jpg", "../secret.jpg", kGreen, kRed},
        {"/etc/passwd", "..", kGreen, kRed},
        {"a\\b.jpg", ".", kGreen, kRed},
    };
    for (const auto& c : cases) {
        SetGame(0, "t", "b", "w", "", "", "", c.blackField, c.whiteField);
        info->SetGameSlot(0);
        EXPECT_TRUE(Near(Centre(info->BlackPhoto), c.black)) << c.blackField;
        EXPECT_TRUE(Near(Centre(info->WhitePhoto), c.white)) << c.whiteField;
    }
    // PhotoPath joins the live folder, PImage and the name. A name that climbs out of the folder,
    // or an empty name, gives an empty path.
    EXPECT_EQ(PhotoPath("/live", "x.jpg"), "/live/PImage/x.jpg");
    EXPECT_EQ(PhotoPath("/live", "../x.jpg"), "");
    EXPECT_EQ(PhotoPath("/live", ""), "");
    // ReloadPhotos takes the pressed game's photos (game 1 when none is pressed).
    SetGame(1, "t", "b", "w", "", "", "", "lee.jpg", "lee.jpg");
    info->GIBtn1Click(info->GIBtn[1]);
    // lee.jpg is rewritten green after the blue one was shown. ReloadPhotos reads the file again
    // for the pressed game 2.
    Photo("lee.jpg", kGreen);
    info->ReloadPhotos();
    EXPECT_TRUE(Near(Centre(info->BlackPhoto), kGreen));
}

TEST_F(InfoFormTest, SplitterLimitsAndRatio)
{
    info->SetBounds(0, 0, 833, 640);
    info->Show();
    EXPECT_EQ(info->LeftTP->Height(), 302) << "the definition's height until the panel is resized";
    info->SetHeight(620);
    const int base = info->LBaseP->Height();
    ASSERT_GT(base, 200);
    // The upper panel takes Round((base - 65) * ratio). For example, a base of 500 with the
    // starting ratio 0.8 gives Round(435 * 0.8) = 348.
    EXPECT_EQ(info->LeftTP->Height(), int(Round((base - 65) * 0.8)));
    // Dragged up to 10 pixels: held at 65, and kept there on resize.
    info->LeftTP->SetHeight(10);
    info->LSplitterMoved(info->LSplitter);
    EXPECT_EQ(info->LeftTP->Height(), 65);
    EXPECT_TRUE(info->AtMinimum());
    EXPECT_FALSE(info->AtMaximum());
    info->SetHeight(500);
    EXPECT_EQ(info->LeftTP->Height(), 65);
    // Dragged to the bottom: 40 pixels stay below it, also on resize.
    int now = info->LBaseP->Height();
    info->LeftTP->SetHeight(now - 10);
    info->LSplitterMoved(info->LSplitter);
    EXPECT_EQ(info->LeftTP->Height(), now - 40);
    EXPECT_TRUE(info->AtMaximum());
    info->SetHeight(600);
    EXPECT_EQ(info->LeftTP->Height(), info->LBaseP->Height() - 40);
    // In between: the ratio of the upper panel to what it may take.
    now = info->LBaseP->Height();
    // Between the limits the ratio is kept. For example, with now = 540, a height of 165 gives 165
    // / 475, about 0.347, which later resizes reuse.
    info->LeftTP->SetHeight(165);
    info->LSplitterMoved(info->LSplitter);
    EXPECT_FALSE(info->AtMinimum());
    EXPECT_FALSE(info->AtMaximum());
    EXPECT_DOUBLE_EQ(info->Ratio(), 165.0 / (now - 65));
    info->SetHeight(700);
    EXPECT_EQ(info->LeftTP->Height(), int(Round((info->LBaseP->Height() - 65) * info->Ratio())));
    EXPECT_EQ(info->CheckConsistency(), "");
}

TEST_F(InfoFormTest, DraggingTheSplitter)
{
    info->SetBounds(0, 0, 833, 640);
    info->Show();
    TAutomation ui;
    // Drags from the splitter's middle upward by the panel height less 10, which would leave 10
    // pixels; the minimum of 65 holds.
    int from = info->LSplitter->Height() / 2;
    ui.Drag(info->LSplitter, TPoint{50, from}, TPoint{50, from - info->LeftTP->Height() + 10});
    EXPECT_EQ(info->LeftTP->Height(), 65);
    EXPECT_TRUE(info->AtMinimum());
}

TEST_F(InfoFormTest, ResetSlotsAndTheViewButton)
{
    std::vector<int> shown;
    // OnShowGame gets the 1-based game number, so pressed slot 1 reports 2.
    info->OnShowGame = [&](int g) { shown.push_back(g); };
    SetGame(1, "t", "b", "w", "", "", "");
    info->SetGameSlot(1);
    info->GIBtn1Click(info->GIBtn[1]);
    info->MakeSBtnClick(info->MakeSBtn);
    EXPECT_TRUE(shown.empty()) << "only while logged in";
    LiveGVar().LoggedIn = true;
    info->MakeSBtnClick(info->MakeSBtn);
    EXPECT_EQ(shown, std::vector<int>{2});
    // ResetSlots(3) clears the selection, gives three entries of -1 and marks games 0 to 3 fresh.
    // A negative count leaves no entries.
    info->ResetSlots(3);
    EXPECT_EQ(info->Selected(), 0);
    EXPECT_EQ(info->EntrySlots(), (std::vector<int>{-1, -1, -1}));
    for (int g = 0; g < 4; ++g) EXPECT_TRUE(info->Fresh(g));
    info->MakeSBtnClick(info->MakeSBtn);
    EXPECT_EQ(shown.size(), 1u) << "no game pressed: nothing happens";
    info->ResetSlots(-5);
    EXPECT_TRUE(info->EntrySlots().empty());
}

TEST_F(InfoFormTest, TickerScrollsLeftAndANoticeStartsAgainAtTheRight)
{
    info->Show();
    TVfxScrollText* t = info->ScrlText;
    ASSERT_TRUE(t->Scroll());
    // Ten steps first, so that the reset to step 0 by a new line can be seen.
    for (int i = 0; i < 10; ++i) t->Step();
    info->SetTickerLine("【전체알림】 hi");
    EXPECT_EQ(info->TickerLine(), "【전체알림】 hi");
    EXPECT_EQ(t->CurrentStep(), 0);
    EXPECT_EQ(t->TextOrigin().X, t->InnerRect().Width()) << "a notice comes in at the right edge";
    t->Step();
    EXPECT_LT(t->TextOrigin().X, t->InnerRect().Width());
    // The high-resolution timer ticks on the loop.
    EXPECT_TRUE(EventLoop::Main().RunUntil([&] { return t->CurrentStep() > 1; }, 1000))
        << "the timer moves it";
}

TEST_F(InfoFormTest, BrowserPanesOpenTheirAddressOnAClick)
{
    info->Show();
    std::vector<std::string> opened;
    // The opener only records the address, and returns a default TShellResult instead of launching
    // anything.
    info->WebB->Opener = [&](const std::string& url) {
        opened.push_back(url);
        return TShellResult{};
    };
    TAutomation ui;
    ui.Click(info->WebB);
    EXPECT_EQ(opened, std::vector<std::string>{WebHostUrl("/2008_amateur/ebody.htm")});
    // An empty address makes a later click open nothing.
    info->WebB->Navigate("");
    ui.Click(info->WebB);
    EXPECT_EQ(opened.size(), 1u) << "no address, nothing opened";
    ui.Settle();
    // Settles pending work before writing a picture of the panel into the build folder.
    ui.SnapshotPng(info, std::string(KESTRUN_BINARY_DIR) + "/lobby-panel.png");
}
