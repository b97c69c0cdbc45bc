// The lobby chat's memo as a user meets it on the headless backend: lines arrive while
// the pointer rests on the memo or the button is held (the chat trims its oldest lines),
// and a font change from the user menu followed by a drag of the scroll bar's thumb.
#include "client/chat/ChatController.h"
#include "client/chat/ChatForm.h"
#include "client/chat/ChatMenu.h"
#include "client/chat/DisplayMemo.h"
#include "memo/SpanMemo.h"
#include "platform/backend/Automation.h"
#include "platform/backend/Headless.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/ScrollBars.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct ChatMemoPointer : UiTest {
    TChatForm* chat = nullptr;
    TSpanMemoU* memo = nullptr;
    std::unique_ptr<TChatCtrl> ctrl;
    std::unique_ptr<TAutomation> automation;
    int next = 0;

    void SetUp() override
    {
        UiTest::SetUp();
        chat = new TChatForm(Application(), ckLobby);
        chat->Show();
        memo = chat->Memo;
        ctrl = std::make_unique<TChatCtrl>(chat->Edit, 10, 100, memo);
        automation = std::make_unique<TAutomation>();
        // A chat in full flow: 120 lines, the newest shown.
        Arrive(120);
        automation->Settle();
        ThumbToBottom();
    }
    // Drags the scroll bar's thumb from the top to past the bar's end.
    void ThumbToBottom()
    {
        const int x = memo->ClientWidth() + 8;  // the bar lies right of the client area
        automation->Drag(memo, TPoint{x, 19}, TPoint{x, memo->ClientHeight() + 200});
        automation->Settle();
    }
    void TearDown() override
    {
        automation.reset();
        ctrl.reset();
        UiTest::TearDown();
    }
    // n chat lines as the session writes them, each long enough to wrap at a larger font.
    void Arrive(int n)
    {
        for (int i = 0; i < n; ++i, ++next)
            AddMemoLine(memo,
                "\x03\x03\x03kim" + std::to_string(next) + "\x04\x04\x04 : 오늘 대국은 "
                "흑이 우상귀에서 먼저 손을 뺐습니다 " + std::to_string(next));
    }
    std::string LineUnder(TPoint p)
    {
        return Utf16ToUtf8(memo->GetLineText(memo->TopLine() + memo->YToLine(p.Y)));
    }
};

}  // namespace

TEST_F(ChatMemoPointer, APressAfterATrimTakesTheLineUnderThePointer)
{
    TAutomation& ui = *automation;
    // The pointer rests on a line of text, in the left margin and on the text; then the chat
    // trims, and the newest lines push other text under the pointer.
    for (const int x : {2, 60}) {
        const TPoint at{x, memo->ClientHeight() / 2};
        ui.MoveTo(memo, at);
        const std::string before = LineUnder(at);
        const std::string oldest = memo->Lines().Get(0);
        Arrive(26);
        ui.Settle();
        ASSERT_NE(memo->Lines().Get(0), oldest);  // trimmed
        const std::string under = LineUnder(at);
        ASSERT_NE(under, before);
        ASSERT_NE(under, "");
        ui.PressInPlace(memo, at);
        if (x == 2)
            EXPECT_EQ(Utf16ToUtf8(memo->SelText()).substr(0, under.size()), under);
        else
            EXPECT_EQ(LineUnder(memo->OffsetToPoint(memo->CaretOffset())), under);
        ui.Release(memo, at);
        EXPECT_EQ(memo->CheckInvariants(), "");
    }
    EXPECT_TRUE(ui.Problems().empty());
}

TEST_F(ChatMemoPointer, DragsInTheMarginAndOnTheTextSurviveATrimWhileTheButtonIsHeld)
{
    TAutomation& ui = *automation;
    const int bottom = memo->ClientHeight() - 4;
    struct Case {
        TPoint from, to;
    };
    for (const Case c : {Case{{2, bottom}, {2, 10}}, Case{{2, 10}, {2, bottom}},
             Case{{60, bottom}, {120, 10}}, Case{{120, 10}, {60, bottom}}}) {
        ui.MoveTo(memo, c.from);
        ui.PressInPlace(memo, c.from);
        Arrive(26);  // one trim while the button is down
        ui.Settle();
        ui.MoveTo(memo, c.to);
        Arrive(26);
        ui.Release(memo, c.to);
        EXPECT_EQ(memo->CheckInvariants(), "");
        EXPECT_LE(memo->SelEnd(), memo->TextLength());
    }
    // A press without a move after a trim, on the text and in the margin.
    for (const TPoint p : {TPoint{60, bottom}, TPoint{2, bottom}}) {
        ui.MoveTo(memo, p);
        Arrive(26);
        ui.Settle();
        ui.PressInPlace(memo, p);
        ui.Release(memo, p);
        EXPECT_EQ(memo->CheckInvariants(), "");
    }
    EXPECT_TRUE(ui.Problems().empty());
}

TEST_F(ChatMemoPointer, AfterAFontChangeTheThumbAtTheBottomShowsTheNewestLine)
{
    TAutomation& ui = *automation;
    // "글꼴 확대" from the user menu, twice.
    for (int i = 0; i < 2; ++i) {
        chat->UserMenu->Popup(10, 10);
        ASSERT_TRUE(chat->UserMenu->IsPopped());
        ui.Click(ui.Find(chat->UserMenu->PopupForm(), "LFItem"));
    }
    ASSERT_EQ(chat->FontSize(), 11);
    ui.RunFor(200);  // the background formatting runs its slices
    ThumbToBottom();
    // The newest line's last display line is on screen, whole.
    const int last = memo->LineCount() - 1;
    ASSERT_GE(memo->ParagraphCount(), 2);
    const int newest = memo->ParagraphCount() - 1;
    const int newestText = memo->Paragraph(newest)->Length() == 0 ? newest - 1 : newest;
    const int lastTextLine = memo->ParagraphFirstLine(newestText + 1) - 1;
    EXPECT_LE(last - lastTextLine, 1);
    const int y = memo->LineToY(lastTextLine - memo->TopLine());
    EXPECT_GE(y, 0);
    EXPECT_LE(y + memo->DisplayLineHeight(), memo->ClientHeight());
    EXPECT_EQ(memo->CheckInvariants(), "");
}

// A font change shows the text from its first line, as every font change of the memo does;
// the next line that arrives brings the view back to the newest.
TEST_F(ChatMemoPointer, AfterAFontChangeTheNextLineShowsTheNewest)
{
    TAutomation& ui = *automation;
    chat->UserMenu->Popup(10, 10);
    ASSERT_TRUE(chat->UserMenu->IsPopped());
    ui.Click(ui.Find(chat->UserMenu->PopupForm(), "LFItem"));
    ui.Settle();
    EXPECT_EQ(memo->TopLine(), 0);
    Arrive(1);
    ui.Settle();
    const int newest = memo->ParagraphCount() - 2;  // the last paragraph is the empty one
    ASSERT_EQ(memo->Paragraph(newest + 1)->Length(), 0);
    const int lastTextLine = memo->ParagraphFirstLine(newest + 1) - 1;
    const int y = memo->LineToY(lastTextLine - memo->TopLine());
    EXPECT_GE(y, 0);
    EXPECT_LE(y + memo->DisplayLineHeight(), memo->ClientHeight());
    EXPECT_NE(Utf16ToUtf8(memo->GetParagraphText(newest)).find("kim120"), std::string::npos);
}
