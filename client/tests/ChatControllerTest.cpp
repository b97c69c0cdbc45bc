// The chat memo, the chat controller and the note writer on the headless backend:
// lines kept with their keys, click reports on spans, trimming to
// the newest 100 lines, the input cap, Enter and the history ring.
#include "client/chat/ChatController.h"
#include "client/chat/ChatLine.h"
#include "client/chat/DisplayMemo.h"
#include "memo/TextMeasurer.h"
#include "platform/backend/Automation.h"
#include "platform/backend/Headless.h"
#include "platform/core/TextCodec.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// These are the chat line keys. K1 opens a span that reports context 1 when clicked, KN opens one
// of context 0, and KE closes a span.
const std::string K1 = "\x03\x03\x03", KN = "\x03\x04\x04", KE = "\x04\x04\x04";

struct ChatCtrlTest : UiTest {
    TForm* form = nullptr;
    TEdit* edit = nullptr;
    TSpanMemoU* memo = nullptr;

    void SetUp() override
    {
        UiTest::SetUp();
        form = new TForm(Application());
        form->SetName("ChatHost");
        form->SetBounds(0, 0, 400, 300);
        edit = new TEdit(form);
        edit->SetName("Edit");
        edit->SetParent(form);
        edit->SetAlign(alBottom);
        memo = PlaceDisplayMemo(form, form);
        form->Show();
    }
    void TearDown() override { UiTest::TearDown(); }

    // Adds a line the way the chat does, through AddMemoLine.
    void Add(const std::string& line) { AddMemoLine(memo, line); }
};

}  // namespace

TEST_F(ChatCtrlTest, LinesKeepTheirKeys)
{
    Add(K1 + "kim [5D]" + KE + KN + KE + " : hi");
    Add("plain");
    ASSERT_EQ(memo->Lines().Count(), 2);
    // Reading the paragraph back gives the line with its keys intact.
    EXPECT_EQ(MemoParagraphUtf8(memo, 0), K1 + "kim [5D]" + KE + KN + KE + " : hi");
    // Text the code page cannot hold survives the wide path.
    Add("한국어 \xF0\x9F\x98\x80");
    EXPECT_EQ(MemoParagraphUtf8(memo, 2), "한국어 \xF0\x9F\x98\x80");
    EXPECT_EQ(MemoParagraphCount(memo), 3);
    memo->Lines().Clear();
    EXPECT_EQ(memo->Lines().Count(), 0);
    EXPECT_EQ(memo->CheckInvariants(), "");
}

TEST_F(ChatCtrlTest, AClickOnASpanReportsItsContextAndRun)
{
    struct Report {
        int context, start, stop;
    };
    std::vector<Report> reports;
    // Each report carries the span's context and its run as character offsets into the memo text.
    memo->OnContext = [&](TObject*, int c, int a, int b) { reports.push_back({c, a, b}); };
    Add("plain");
    Add(K1 + "kim [5D]" + KE + KN + KE + " : hi");
    Add(KN + "notice" + KE);
    TAutomation ui;
    ui.Settle();
    // Clicks one pixel right of the character's left edge and halfway down its line, so the hit
    // lands inside that character.
    auto clickAt = [&](int offset) {
        TPoint p = memo->OffsetToPoint(offset);
        ui.ClickAt(memo, TPoint{p.X + 1, p.Y + memo->DisplayLineHeight() / 2});
    };
    clickAt(1);
    EXPECT_TRUE(reports.empty()) << "plain text has no span";
    // The second line starts at offset 7 ("plain" plus a two-character break). Offset 11 lies
    // inside "kim [5D]", past the three-character opening key.
    clickAt(7 + 4);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].context, 1);
    EXPECT_EQ(reports[0].start, 7);             // "plain" and its break
    EXPECT_EQ(reports[0].stop, 7 + 3 + 8 + 3);  // keys included
    // The notice line is a KN span of context 0, and a click on it raises no report.
    clickAt(memo->ParagraphOffset(2) + 4);
    EXPECT_EQ(reports.size(), 1u) << "a notice span has no context";
}

TEST_F(ChatCtrlTest, TheMemoIsTrimmedToTheNewest100LinesOnceItHoldsMoreThan125)
{
    TChatCtrl ctrl(edit, 10, 100, memo);
    TAutomation ui;
    ui.Settle();
    for (int i = 0; i < 125; ++i) Add("line " + std::to_string(i));
    EXPECT_EQ(memo->Lines().Count(), 125);
    Add("line 125");
    ASSERT_EQ(memo->Lines().Count(), 100);
    EXPECT_EQ(memo->Lines().Get(0), "line 26");
    EXPECT_EQ(memo->Lines().Get(99), "line 125");
    EXPECT_EQ(memo->CheckInvariants(), "");
    // The view stays at the newest line.
    EXPECT_GE(memo->TopLine() + memo->VisibleLines(), 100);
    // Lines with keys are trimmed whole, keys and all.
    for (int i = 0; i < 26; ++i) Add(K1 + "n" + std::to_string(i) + KE + " : t");
    ASSERT_EQ(memo->Lines().Count(), 100);
    EXPECT_EQ(MemoParagraphUtf8(memo, 99), KeptMemoLine(K1 + "n25" + KE + " : t"));
    EXPECT_EQ(memo->CheckInvariants(), "");
}

// Counts the characters the layout and painting measure.
class TCountingMeasurer final : public TTextMeasurer {
public:
    // Adds the length of every run it measures, in UTF-16 units, and returns a fixed 7 pixels per
    // unit.
    explicit TCountingMeasurer(int64_t* count) : count_(count) { }
    int TextWidth(std::u16string_view text, TStyleByte) override
    {
        *count_ += static_cast<int64_t>(text.size());
        return 7 * static_cast<int>(text.size());
    }
    int AverageCharWidth() override { return 7; }
    int LineHeight() override { return 16; }

private:
    int64_t* count_;
};

TEST_F(ChatCtrlTest, ATrimAndABurstCostTheLinesTheyTouchNotTheMemo)
{
    TChatCtrl ctrl(edit, 10, 100, memo);
    int64_t measured = 0;
    memo->SetMeasurer(std::make_unique<TCountingMeasurer>(&measured));
    TAutomation ui;
    ui.Settle();
    const std::string line = K1 + "kim [5D]" + KE + " : " + std::string(20, 'x');
    const int64_t perLine = static_cast<int64_t>(line.size());
    for (int i = 0; i < 125; ++i) Add(line);
    ui.Settle();
    // A page is the visible lines plus one partly shown line.
    const int64_t page = memo->VisibleLines() + 1;
    measured = 0;
    Add(line);  // trims to 100
    ui.Settle();
    ASSERT_EQ(memo->Lines().Count(), 100);
    // Each line is 37 single-unit characters, so perLine also counts its UTF-16 units. The bound
    // allows the new line and a page plus two lines, each measured at most twice.
    EXPECT_LE(measured, (page + 2) * perLine * 2) << "a trim lays out the new line and a page";
    // A burst of lines taken in one turn of the loop.
    measured = 0;
    // Four hundred adds cross the 125-line threshold many times. The bound lets each new line and
    // one page be measured twice, not the whole memo on every trim.
    for (int i = 0; i < 400; ++i) Add(line);
    ui.Settle();
    EXPECT_LE(measured, (400 + page) * perLine * 2);
    EXPECT_EQ(memo->CheckInvariants(), "");
}

TEST_F(ChatCtrlTest, SelectionOverTheTextIsClamped)
{
    Add("ab");
    Add("cd");
    memo->SetSelLine(1);
    // A length reaching far before the text's start is clamped, so deleting the selection removes
    // only "ab" and its break and leaves "cd" as the single line.
    memo->SetSelLength(-1000000);
    memo->SetSelText(u"");
    EXPECT_EQ(memo->Lines().Count(), 1);
    EXPECT_EQ(memo->Lines().Get(0), "cd");
    memo->Lines().Clear();
    memo->SetSelLine(0);
    memo->SetSelText(u"");  // nothing to delete, no crash
    EXPECT_EQ(memo->CheckInvariants(), "");
}

TEST_F(ChatCtrlTest, EnterSendsKeepsHistoryAndClearsTheLine)
{
    TChatCtrl ctrl(edit, 10, 100, memo);
    std::vector<std::string> sent;
    ctrl.OnSend = [&](const std::string& t) { sent.push_back(t); };
    TAutomation ui;
    edit->SetFocus();
    // The carriage return acts as an Enter press: the line is sent without it and the edit is
    // cleared.
    ui.TypeText("안녕하세요 hello\r");
    ASSERT_EQ(sent, std::vector<std::string>{"안녕하세요 hello"});
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(ctrl.History(0), "안녕하세요 hello");
    // History(0) holds the first line sent, and HistoryIndex moves on to the next slot of the
    // ring.
    EXPECT_EQ(ctrl.HistoryIndex(), 1);
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(ctrl.CheckConsistency(), "");
}

TEST_F(ChatCtrlTest, InputIsCutAt150BytesOfItsCp949Form)
{
    TChatCtrl ctrl(edit, 10, 100, memo);
    TAutomation ui;
    edit->SetFocus();
    // The 151st byte is refused, and the caret stays at the end, at 150.
    ui.TypeText(std::string(151, 'a'));
    EXPECT_EQ(edit->Text(), std::string(150, 'a'));
    EXPECT_EQ(edit->SelStart(), 150);
    edit->SetText("");
    std::string korean;
    for (int i = 0; i < 76; ++i) korean += "가";  // 152 bytes
    edit->SetText(korean);
    // Each 가 is two bytes in CP949, so 76 of them (152 bytes) are cut on a whole character to 75,
    // which is 150 bytes.
    EXPECT_EQ(Cp949Length(edit->Text()), 150u);
    EXPECT_EQ(Utf8ToUtf16(edit->Text()).size(), 75u);
    edit->SetText(std::string(150, 'b'));
    EXPECT_EQ(edit->Text(), std::string(150, 'b')) << "150 stays";
}

TEST_F(ChatCtrlTest, UpAndDownWalkTheLastTenLinesAndTheRingWraps)
{
    TChatCtrl ctrl(edit, 10, 100, memo);
    TAutomation ui;
    edit->SetFocus();
    for (int i = 1; i <= 11; ++i) ui.TypeText("m" + std::to_string(i) + "\r");
    // Eleven lines in a ring of ten: m11 took the place of m1.
    EXPECT_EQ(ctrl.History(0), "m11");
    EXPECT_EQ(ctrl.HistoryIndex(), 1);
    std::vector<std::string> walked;
    for (int i = 0; i < 11; ++i) {
        ui.PressKey(VK_UP);
        walked.push_back(edit->Text());
    }
    // Up starts at the newest line, steps back through the ten held, then wraps from m2 back to
    // m11.
    EXPECT_EQ(walked,
        (std::vector<std::string>{
            "m11", "m10", "m9", "m8", "m7", "m6", "m5", "m4", "m3", "m2", "m11"}));
    // The caret goes to the end of the recalled text, three characters for "m11".
    EXPECT_EQ(edit->SelStart(), 3);
    ui.PressKey(VK_DOWN);
    // Down from m11 wraps the other way, to m2, the oldest line held.
    EXPECT_EQ(edit->Text(), "m2");
    EXPECT_EQ(ctrl.CheckConsistency(), "");
}

TEST_F(ChatCtrlTest, TheControllerForgetsAFreedEditAndMemo)
{
    auto ctrl = std::make_unique<TChatCtrl>(edit, 10, 100, memo);
    bool sent = false;
    ctrl->OnSend = [&sent](const std::string&) { sent = true; };
    // Clicking the edit makes it the active input that the class reports through ActiveInput.
    ctrl->EditClick(edit);
    ASSERT_EQ(TChatCtrl::ActiveInput(), edit);
    delete form;  // the edit and the memo go with it
    form = nullptr;
    // Deleting the form destroys the edit and the memo and clears the active input.
    EXPECT_EQ(TChatCtrl::ActiveInput(), nullptr);
    // Its handlers, called late, find nothing to touch.
    char16_t enter = u'\r';
    // Handlers called with a null sender after the controls are gone neither send nor touch the
    // freed controls.
    ctrl->EditKeyPress(nullptr, enter);
    EXPECT_FALSE(sent);
    uint16_t up = VK_UP;
    ctrl->EditKeyDown(nullptr, up);
    ctrl->EditChange(nullptr);
    ctrl->MemoChange(nullptr);
    EXPECT_EQ(ctrl->CheckConsistency(), "");
    ctrl.reset();  // nor does its destruction
}

TEST_F(ChatCtrlTest, NoteWriterSeparatorsAndNotices)
{
    TNoteMessage note(nullptr, memo);
    note.AddSeparator();
    EXPECT_EQ(memo->Lines().Count(), 0) << "no separator in an empty memo";
    note.AddLine("one", false);
    note.AddLine("two", true);
    note.AddNotice("news", true);
    note.AddSeparator();
    std::vector<std::string> lines;
    for (int i = 0; i < memo->Lines().Count(); ++i) lines.push_back(memo->Lines().Get(i));
    // The separator written to the empty memo left nothing, so the list starts with "one". The
    // notice is stored in its kept form, keys included.
    EXPECT_EQ(lines,
        (std::vector<std::string>{"one", "", "two", "", KeptMemoLine(KN + "news" + KE), ""}));
    EXPECT_EQ(memo->CheckInvariants(), "");
}

TEST_F(ChatCtrlTest, SpansAreDrawnInTheirColours)
{
    TAutomation ui;
    // Counts memo pixels whose red, green and blue bytes each lie within 47 of the wanted colour,
    // so antialiased edges near the colour count too.
    auto count = [&](COLORREF want) {
        TBitmap shot = ui.Snapshot(form);
        // The snapshot covers the whole form, so memo pixels are found by offsetting the memo's
        // client origin against the form's.
        TPoint o = memo->ClientToScreen(TPoint{0, 0});
        TPoint f = form->ClientToScreen(TPoint{0, 0});
        int n = 0;
        for (int y = 0; y < memo->ClientHeight(); ++y)
            for (int x = 0; x < memo->ClientWidth(); ++x) {
                COLORREF p = shot.GetPixel(o.X - f.X + x, o.Y - f.Y + y);
                auto near = [](int a, int b) { return (a > b ? a - b : b - a) < 48; };
                if (near(p & 0xFF, want & 0xFF) && near((p >> 8) & 0xFF, (want >> 8) & 0xFF) &&
                    near((p >> 16) & 0xFF, (want >> 16) & 0xFF))
                    ++n;
            }
        return n;
    };
    // ChatSpanColor gives a span context its colour: context 1 for names, context 2 for the memo
    // sender.
    const COLORREF name = ChatSpanColor(1), red = ChatSpanColor(2);
    Add("plain line only");
    EXPECT_EQ(count(name), 0);
    Add(K1 + "kim [5D]" + KE + " : hi");
    EXPECT_GT(count(name), 10) << "the name span in its colour";
    EXPECT_EQ(count(red), 0);
    // The key before "lee" equals K2 of the chat line tests, so "lee" becomes a context-2 span
    // drawn in ChatSpanColor(2).
    Add("[메모]\x03\x03\x04"
        "lee" +
        KE + " : x");
    EXPECT_GT(count(red), 5) << "the memo sender in red";
    // The snapshot is also saved as a PNG in the build directory.
    ui.SnapshotPng(form, std::string(KESTRUN_BINARY_DIR) + "/chat-memo-spans.png");
}
