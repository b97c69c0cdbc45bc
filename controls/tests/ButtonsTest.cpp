// The button bases, the speed button's groups and mouse path, the label button and the
// focus button's keys and focus.

#include "controls/FocusButton.h"
#include "controls/LabelButton.h"
#include "controls/SpeedButton.h"
#include "controls/tests/SkinTestSupport.h"

namespace {

using Buttons = SkinTest;

// The expected points follow from a 100 x 20 rectangle, a 16 x 16 glyph, a 40 x 12 caption and a
// gap of 4. With margin -1 the 60-pixel row is centred, so the glyph sits at (100 - 60) / 2 = 20
// and the caption at 20 + 16 + 4 = 40. With margin 3 on the right, the glyph sits at 100 - 3 - 16
// = 81 and the caption at 81 - 4 - 40 = 37. The vertical layouts stack 32 pixels in 20, giving -6
// and 14.
TEST(GlyphLayout, PlacesGlyphAndCaption)
{
    struct Case {
        TLayout layout;
        int margin;
        TPoint glyph, caption;
    } cases[] = {
        {blGlyphLeft, -1, {20, 2}, {40, 4}},
        {blGlyphRight, -1, {64, 2}, {20, 4}},
        {blGlyphLeft, 3, {3, 2}, {23, 4}},
        {blGlyphRight, 3, {81, 2}, {37, 4}},
        {blGlyphTop, -1, {42, -6}, {30, 14}},
        {blGlyphBottom, 2, {42, 2}, {30, -14}},
    };
    for (const Case& c : cases) {
        TGlyphLayout at =
            CalcGlyphLayout(c.layout, TRect{0, 0, 100, 20}, 16, 16, 40, 12, 4, c.margin);
        // Streaming the layout and margin names the failing case.
        EXPECT_EQ(at.Glyph, c.glyph) << c.layout << " " << c.margin;
        EXPECT_EQ(at.Caption, c.caption) << c.layout << " " << c.margin;
    }
}

TEST_F(Buttons, LabelButtonClicksOnlyAfterItsOwnPress)
{
    auto* b = Put<TepLabelButton>(form, "LB", Bounds(10, 10, 100, 30));
    std::vector<std::string> log;
    b->OnClick = [&](TObject*) { log.push_back("click"); };
    b->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("up"); };
    TepWavePlayer clickSound(form);
    LoadWave(clickSound.Wave(), TinyWav());
    b->SetClickSound(&clickSound);
    form->Show();

    ui->Press(b, TPoint{0, 5});  // the outermost column is outside the hit test
    EXPECT_FALSE(b->Pressed());
    ui->Release(b, TPoint{0, 5});
    EXPECT_EQ(log, (std::vector<std::string>{"up"}));  // hot, but no press: no click
    log.clear();

    // Column 99, the last of a 100-wide button, still takes the press.
    ui->Press(b, TPoint{99, 1});
    EXPECT_TRUE(b->Pressed());
    ui->Release(b, TPoint{50, 15});
    EXPECT_EQ(log, (std::vector<std::string>{"up", "click"}));
    // Only the click that follows a press played the click sound; the bare release earlier played
    // none.
    EXPECT_EQ(Plays(), 1);
    log.clear();

    ui->Press(b, TPoint{50, 15});
    ui->MoveTo(form, TPoint{300, 250});
    ui->Release(form, TPoint{300, 250});
    EXPECT_TRUE(log.empty());  // released outside: no click, no sound, no mouse-up
    EXPECT_EQ(Plays(), 1);

    // A right-button click neither presses the button nor clicks it.
    ui->ClickAt(b, TPoint{50, 15}, mbRight);
    EXPECT_TRUE(log.empty());
}

TEST_F(Buttons, HoverPlaysTheActiveSoundOnceAndFreedPlayersAreForgotten)
{
    auto* b = Put<TepLabelButton>(form, "LB", Bounds(10, 10, 100, 30));
    auto* hover = new TepWavePlayer(form);
    LoadWave(hover->Wave(), TinyWav());
    b->SetActiveSound(hover);
    form->Show();
    // Two moves inside the button count as one entry, so the hover sound plays once.
    ui->MoveTo(b, TPoint{20, 10});
    ui->MoveTo(b, TPoint{30, 10});
    EXPECT_TRUE(b->Hot());
    EXPECT_EQ(Plays(), 1);
    ui->MoveTo(form, TPoint{300, 250});
    EXPECT_FALSE(b->Hot());
    // Freeing the player clears the button's reference to it, and a later hover plays nothing.
    delete hover;
    EXPECT_EQ(b->ActiveSound(), nullptr);
    ui->MoveTo(b, TPoint{20, 10});
    EXPECT_EQ(Plays(), 1);
}

// Each 16 x 8 glyph is fuchsia with a green centre, and its green value, 50 * (g + 1), tells which
// glyph was drawn: 50, 100, 150 or 200.
TBitmap Strip(int count)
{
    TBitmap s(16 * count, 8, pf24bit);
    for (int g = 0; g < count; ++g) {
        s.Canvas()->Brush().SetColor(clFuchsia);
        s.Canvas()->FillRect(TRect{16 * g, 0, 16 * g + 16, 8});
        s.Canvas()->Brush().SetColor(TColor(RGB(0, 50 * (g + 1), 0)));
        s.Canvas()->FillRect(TRect{16 * g + 2, 2, 16 * g + 14, 6});
    }
    return s;
}

TEST_F(Buttons, GlyphFollowsTheState)
{
    auto* lb = Put<TepLabelButton>(form, "LB", Bounds(10, 10, 100, 30));
    lb->SetGlyph(Strip(4));
    lb->SetNumGlyphs(4);
    auto* sb = Put<TepSpeedButton>(form, "SB", Bounds(10, 60, 60, 30));
    sb->SetGlyph(Strip(3));
    sb->SetNumGlyphs(3);
    sb->SetGroupIndex(1);
    sb->SetDown(true);
    form->Show();
    // Samples (8, 4) from the glyph's corner, which falls inside the green block covering 2..14 by
    // 2..6.
    auto glyphAt = [&](TControl* c, TPoint glyph) {
        return GetGValue(At(c, glyph.X + 8, glyph.Y + 4));
    };
    // Label button glyph at (2, 11); a disabled one shows the last glyph.
    EXPECT_EQ(glyphAt(lb, {2, 11}), 50);
    lb->SetEnabled(false);
    // Disabled, the four-glyph label button shows glyph 4, whose green is 200.
    EXPECT_EQ(glyphAt(lb, {2, 11}), 200);
    // A down speed button with three glyphs shows the first (second when hot), never 3.
    const TPoint g{60 / 2 - (16 + 4 + 0) / 2 + 1, 30 / 2 - 4 + 1};
    EXPECT_EQ(glyphAt(sb, g), 50);
    ui->MoveTo(sb, TPoint{40, 20});
    // Hot, the speed button shows its second glyph, whose green is 100.
    EXPECT_EQ(glyphAt(sb, g), 100);
}

TEST_F(Buttons, SpeedButtonGroups)
{
    TepSpeedButton* b[3];
    std::vector<int> clicks;
    for (int i = 0; i < 3; ++i) {
        b[i] = Put<TepSpeedButton>(form, "B" + std::to_string(i), Bounds(10 + 40 * i, 10, 40, 20));
        b[i]->SetGroupIndex(1);
        b[i]->OnClick = [&clicks, i](TObject*) { clicks.push_back(i); };
    }
    form->Show();
    // Clicking one member of group 1 raises the member that was down.
    ui->Click(b[0]);
    ui->Click(b[1]);
    EXPECT_TRUE(b[1]->Down());
    EXPECT_FALSE(b[0]->Down());
    ui->Click(b[1]);
    EXPECT_TRUE(b[1]->Down());  // AllowAllUp is off
    // Setting AllowAllUp on one member sets it on the whole group, and only then can the down
    // button be clicked up.
    b[2]->SetAllowAllUp(true);
    EXPECT_TRUE(b[0]->AllowAllUp());
    EXPECT_TRUE(b[1]->AllowAllUp());
    ui->Click(b[1]);
    EXPECT_FALSE(b[1]->Down());
    // Each click fires OnClick, even the one that left b[1] down.
    EXPECT_EQ(clicks, (std::vector<int>{0, 1, 1, 1}));

    auto* lone = Put<TepSpeedButton>(form, "Lone", Bounds(10, 40, 40, 20));
    // With no group set, SetDown(true) leaves the button up.
    lone->SetDown(true);
    EXPECT_FALSE(lone->Down());
    // Margins below -1 are clamped to -1.
    lone->SetMargin(-5);
    EXPECT_EQ(lone->Margin(), -1);
}

TEST_F(Buttons, SpeedButtonReleaseOutsideAndOnTheEdgeLine)
{
    auto* b = Put<TepSpeedButton>(form, "B", Bounds(10, 10, 40, 20));
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    ui->Press(b, TPoint{10, 10});
    EXPECT_EQ(b->State(), bsDown);
    // Dragging off the button while it is pressed raises it and drops its hot state, so the
    // release there gives no click.
    ui->MoveTo(b, TPoint{60, 10});
    EXPECT_EQ(b->State(), bsUp);
    EXPECT_FALSE(b->Hot());
    ui->Release(b, TPoint{60, 10});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(b->State(), bsUp);
    ui->Press(b, TPoint{10, 10});
    ui->MoveTo(b, TPoint{40, 10});
    ui->Release(b, TPoint{40, 10});  // X = client width counts as inside
    EXPECT_EQ(clicks, 1);
}

TEST_F(Buttons, SpeedButtonFramesPatternAndHotText)
{
    auto* b = Put<TepSpeedButton>(form, "B", Bounds(10, 10, 60, 24));
    // 0x808080 is the same grey in either byte order, so unpatterned pixels read back as 128.
    b->SetColor(TColor(0x808080));
    b->SetFrameWidth(1);
    b->SetInnerColor(clWhite);
    b->SetOuterColor(clBlack);
    b->SetGroupIndex(2);
    b->SetCaption("W");
    b->SetActiveTextColor(clRed);
    form->Show();
    EXPECT_EQ(At(b, 0, 0), RGB(255, 255, 255));  // raised
    EXPECT_EQ(At(b, 59, 23), RGB(0, 0, 0));
    b->SetDown(true);
    EXPECT_EQ(At(b, 0, 0), RGB(0, 0, 0));        // sunken
    EXPECT_EQ(At(b, 2, 2), RGB(255, 255, 255));  // checkered pattern, same parity dots
    EXPECT_EQ(At(b, 3, 2), RGB(128, 128, 128));
    // Once the mouse is over the down button it is hot, and the checkered fill is no longer drawn.
    ui->MoveTo(b, TPoint{5, 3});
    EXPECT_EQ(At(b, 2, 2), RGB(128, 128, 128));  // hot: no pattern
    // Scans the whole button for a strongly red pixel because the caption's exact position is not
    // pinned here.
    TBitmap shot = ui->Snapshot(b);
    bool red = false;
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x) {
            const COLORREF p = shot.GetPixel(x, y);
            red |= GetRValue(p) > 200 && GetGValue(p) < 100 && GetBValue(p) < 100;
        }
    EXPECT_TRUE(red) << "hot caption in ActiveTextColor";
}

// Two focus buttons, each logging its click into log, with OK given focus before every test.
struct Focus : SkinTest {
    TepFocusButton* ok = nullptr;
    TepFocusButton* cancel = nullptr;
    std::vector<std::string> log;
    void SetUp() override
    {
        SkinTest::SetUp();
        ok = Put<TepFocusButton>(form, "Ok", Bounds(10, 10, 75, 25));
        ok->SetCaption("&OK");
        cancel = Put<TepFocusButton>(form, "Cancel", Bounds(100, 10, 75, 25));
        cancel->SetCaption("&Cancel");
        ok->OnClick = [this](TObject*) { log.push_back("ok"); };
        cancel->OnClick = [this](TObject*) { log.push_back("cancel"); };
        form->Show();
        ok->SetFocus();
        ui->Settle();
    }
};

TEST_F(Focus, SpaceHeldPressesAndReleaseClicksOnce)
{
    // Holding space presses the focused button, and mouse moves over either button leave that
    // press in place.
    ui->KeyDown(VK_SPACE);
    EXPECT_TRUE(ok->Pressed());
    ui->MoveTo(cancel, TPoint{5, 5});
    ui->MoveTo(ok, TPoint{5, 5});
    EXPECT_TRUE(ok->Pressed());
    ui->MoveTo(form, TPoint{300, 250});
    // Releasing space clicks once, even with the mouse away from both buttons.
    ui->KeyUp(VK_SPACE);
    EXPECT_FALSE(ok->Pressed());
    EXPECT_EQ(log, (std::vector<std::string>{"ok"}));
}

TEST_F(Focus, FocusLeavingWhileSpaceHeldCancels)
{
    ui->KeyDown(VK_SPACE);
    // Moving focus while space is down drops the press, so the release clicks nothing.
    cancel->SetFocus();
    ui->KeyUp(VK_SPACE);
    EXPECT_FALSE(ok->Pressed());
    EXPECT_TRUE(log.empty());
}

TEST_F(Focus, EnterAndAccelerators)
{
    // Ctrl+Enter clicks nothing; plain Enter clicks the focused OK.
    ui->PressKey(VK_RETURN, ssCtrl);
    EXPECT_TRUE(log.empty());
    ui->PressKey(VK_RETURN);
    EXPECT_EQ(log, (std::vector<std::string>{"ok"}));
    // Typing c, the letter after & in &Cancel, clicks Cancel.
    ui->TypeText("c");
    EXPECT_EQ(log, (std::vector<std::string>{"ok", "cancel"}));
}

TEST_F(Focus, ClickTakesFocusFirstAndARefusalDropsThePress)
{
    // A mouse click first moves focus to the button, then clicks it.
    ui->Click(cancel);
    EXPECT_TRUE(cancel->Focused());
    EXPECT_EQ(log, (std::vector<std::string>{"cancel"}));
    EXPECT_TRUE(cancel->HasFocusMark());
    cancel->SetShowFocus(false);
    EXPECT_FALSE(cancel->HasFocusMark());
    // Leaving the cancel button is refused: the press on OK is dropped.
    cancel->OnExit = [this](TObject*) { cancel->SetFocus(); };
    ui->Click(ok);
    EXPECT_EQ(log, (std::vector<std::string>{"cancel"}));
}

TEST_F(Focus, CaptionWidthLeavesOutThePrefix)
{
    // The canvas takes the button's font so the two widths compare like with like: a single & is
    // dropped, and && counts as one &.
    TBitmap b(10, 10);
    b.Canvas()->Font().Assign(ok->Font());
    EXPECT_EQ(PrefixedTextWidth(b.Canvas(), "&OK"), b.Canvas()->TextWidth("OK"));
    EXPECT_EQ(PrefixedTextWidth(b.Canvas(), "A&&B"), b.Canvas()->TextWidth("A&B"));
}

}  // namespace
