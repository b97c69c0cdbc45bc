// Every skinned control on one form, as the client's windows wear them: the title bar
// with its move handle and system buttons, the tab bar, a wallpaper panel, bevels of
// every shape and style, a splitter beside a 100-pixel panel, a label, a focus button
// and a label button. Driven as a user would, then kept as a golden picture.

#include "controls/Bevel.h"
#include "controls/EffectLabel.h"
#include "controls/FocusButton.h"
#include "controls/ImagePanel.h"
#include "controls/LabelButton.h"
#include "controls/MoveForm.h"
#include "controls/SpeedButton.h"
#include "controls/Splitter.h"
#include "controls/tests/SkinTestSupport.h"
#include "resources/pictures/Pictures.h"
#include "resources/sounds/Sounds.h"

namespace {

struct Gallery : SkinTest {
    TepBitmap* barPaper = nullptr;
    TepBitmap* panelPaper = nullptr;
    TepWavePlayer* hover = nullptr;
    TepImagePanel* top = nullptr;
    TepMoveForm* mover = nullptr;
    TepImagePanel* tabBar = nullptr;
    TepSpeedButton* tabs[6] = {};
    TepImagePanel* paperPanel = nullptr;
    TepImagePanel* splitHost = nullptr;
    TPanel* neighbour = nullptr;
    TepSplitter* splitter = nullptr;
    TepLabel* label = nullptr;
    TepFocusButton* ok = nullptr;
    TepLabelButton* score = nullptr;
    int moved = 0;

    void SetUp() override
    {
        SkinTest::SetUp();
        form->SetBounds(50, 50, 640, 300);
        barPaper = new TepBitmap(form);
        barPaper->Bitmap().SetGraphic(std::make_unique<TBitmap>(ResourceBitmap("wallbar")));
        panelPaper = new TepBitmap(form);
        panelPaper->Bitmap().SetGraphic(std::make_unique<TBitmap>(ResourceBitmap("wallpanel")));
        hover = new TepWavePlayer(form);
        hover->SetOptions(WaveOpt(wpoAsync));
        LoadWave(hover->Wave(), ResourceSound("hover"));

        top = Put<TepImagePanel>(form, "TopP", Bounds(0, 0, 640, 22));
        top->SetAlign(alTop);
        top->SetBevelOuter(bvNone);
        top->SetWallpaper(barPaper);
        mover = new TepMoveForm(form);  // it drags its owner
        mover->SetName("MoveF");
        mover->SetBounds(0, 0, 560, 22);
        mover->SetParent(top);
        const char* sys[3] = {"img20", "img21", "img23"};
        for (int i = 0; i < 3; ++i) {
            auto* s = Put<TepSpeedButton>(
                top, "SBtn" + std::to_string(i + 1), Bounds(580 + 19 * i, 3, 17, 16));
            s->SetFlat(true);
            s->SetTransparent(true);
            s->SetGlyph(ResourceBitmap(sys[i]));
        }

        tabBar = Put<TepImagePanel>(form, "BotP", Bounds(0, 275, 640, 25));
        tabBar->SetAlign(alBottom);
        tabBar->SetBevelOuter(bvNone);
        tabBar->SetWallpaper(barPaper);
        const char* captions[6] = {" Lobby", " View1", " View2", " View3", " View4", " View5"};
        for (int i = 0; i < 6; ++i) {
            auto* b = Put<TepSpeedButton>(
                tabBar, "Tab" + std::to_string(i), Bounds(38 + i * 99, 3, 94, 20));
            b->SetColor(TColor(0xD7D7D7));
            b->SetMargin(5);
            b->SetSpacing(1);
            b->SetTransparent(true);
            b->SetGroupIndex(1);
            b->SetGlyph(ResourceBitmap("img30"));
            b->SetNumGlyphs(4);
            b->SetFrameWidth(1);
            b->Font().SetName("Arial");
            b->Font().SetColor(clBlack);
            b->SetActiveTextColor(TColor(0xFF0000));
            b->SetCaption(captions[i]);
            b->SetActiveSound(hover);
            tabs[i] = b;
        }
        tabs[0]->SetDown(true);
        tabs[0]->SetTransparent(false);

        paperPanel = Put<TepImagePanel>(form, "Paper", Bounds(8, 30, 150, 110));
        paperPanel->SetWallpaper(panelPaper);
        paperPanel->SetBevelOuter(bvRaised);
        paperPanel->SetBevelInner(bvLowered);
        paperPanel->SetBorderWidth(2);
        paperPanel->SetCaption("wallpaper");
        label = Put<TepLabel>(paperPanel, "Label", Bounds(10, 80, 130, 20));
        label->SetCaption("Text3D label");
        label->SetTransparent(true);
        label->SetMiddleTransparent(true);
        label->SetGradEffect(true);
        label->SetGradKind(gdVCenter);
        label->SetColor(clWhite);
        label->SetGradColor(TColor(0xC08040));
        label->SetInnerColor(clWhite);
        label->SetOuterColor(TColor(0x404040));

        const TepBevelShape shapes[6] = {
            bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine};
        for (int s = 0; s < 6; ++s)
            for (int st = 0; st < 2; ++st) {
                auto* bv = Put<TepBevel>(form, "Bevel" + std::to_string(s) + std::to_string(st),
                    Bounds(170 + 34 * s, 32 + 34 * st, 28, 28));
                bv->SetShape(shapes[s]);
                bv->SetStyle(st ? bsRaised : bsLowered);
            }

        splitHost = Put<TepImagePanel>(form, "Split", Bounds(8, 150, 300, 110));
        splitHost->SetBevelOuter(bvLowered);
        neighbour = Put<TPanel>(splitHost, "Neighbour", Bounds(0, 0, 100, 10));
        neighbour->SetAlign(alLeft);
        neighbour->SetColor(TColor(0xF0E8E0));
        splitter = Put<TepSplitter>(splitHost, "Splitter", Bounds(100, 0, 5, 10));
        splitter->SetAlign(alLeft);
        splitter->OnMoved = [this](TObject*) { ++moved; };

        ok = Put<TepFocusButton>(form, "Ok", Bounds(330, 160, 80, 26));
        ok->SetCaption("&OK");
        ok->SetGradEffect(true);
        ok->SetGradKind(gdTop);
        ok->SetGradColor(TColor(0xE0C8B0));
        ok->SetActiveGradColor(TColor(0xF0B070));
        ok->SetOuterColor(TColor(0x808080));
        ok->SetInnerColor(clWhite);
        ok->SetActiveTextColor(TColor(0xFF0000));
        score = Put<TepLabelButton>(form, "Score", Bounds(430, 150, 98, 43));
        score->SetCaption("현재 99999점");
        score->Font().SetName("굴림체");
        score->SetLayout(blGlyphTop);
        score->SetGlyph(ResourceBitmap("img31"));
        score->SetEfCaption(true);
        score->SetActiveTextColor(TColor(0x00C0FF));
        form->Show();
        ok->SetFocus();
        ui->Settle();
    }
};

TEST_F(Gallery, TabsHoverPressAndRelease)
{
    TepSpeedButton* t = tabs[2];
    // Frame rings: raised, light over dark.
    EXPECT_EQ(At(t, 0, 0), ColorToRgbValue(clBtnHighlight));
    EXPECT_EQ(At(t, 93, 19), ColorToRgbValue(clBtnShadow));
    ui->MoveTo(t, TPoint{50, 10});
    EXPECT_TRUE(t->Hot());
    EXPECT_EQ(Plays(), 1);  // the hover sound, recorded by the headless output
    ui->MoveTo(tabs[3], TPoint{50, 10});
    EXPECT_FALSE(t->Hot());
    EXPECT_EQ(Plays(), 2);
    // Press and release outside: nothing changes; inside: the tab goes down.
    ui->Press(t, TPoint{50, 10});
    EXPECT_EQ(t->State(), bsDown);
    ui->MoveTo(t, TPoint{50, 40});
    ui->Release(t, TPoint{50, 40});
    EXPECT_FALSE(t->Down());
    EXPECT_TRUE(tabs[0]->Down());
    ui->Click(t);
    EXPECT_TRUE(t->Down());
    EXPECT_FALSE(tabs[0]->Down());
    EXPECT_EQ(At(t, 0, 0), ColorToRgbValue(clBtnShadow));  // sunken
}

TEST_F(Gallery, GradientEndsAndWallpaperTiles)
{
    // The focus button's top-down gradient: the colour at the top row inside the frame,
    // the button's own colour towards the bottom.
    // The ramp runs over the off-screen bitmap, one row higher than the button: row 0 is
    // under the frame, row 1 is 1/26 of the way to the button's white, row 24 24/26.
    EXPECT_EQ(At(ok, 40, 1), RGB(179, 202, 225));
    EXPECT_EQ(At(ok, 40, 24), RGB(249, 251, 253));
    EXPECT_EQ(At(ok, 40, 25), RGB(128, 128, 128));  // the bottom ring
    // Wallpaper tiles from the panel's corner, under the bevels.
    const TBitmap& paper = SharedResourceBitmap("wallpanel");
    EXPECT_EQ(At(paperPanel, 70, 10), paper.GetPixel(6, 10));
    EXPECT_EQ(At(paperPanel, 70, 70), paper.GetPixel(6, 6));
}

TEST_F(Gallery, SplitterKeepsTheMinimumAndEscapeKeepsTheWidth)
{
    ui->Drag(splitter, TPoint{2, 20}, TPoint{-150, 20});
    EXPECT_EQ(neighbour->Width(), 30);
    EXPECT_EQ(moved, 1);
    ui->Drag(splitter, TPoint{2, 20}, TPoint{62, 20});
    EXPECT_EQ(neighbour->Width(), 90);
    // Escape in the middle of a drag: the line goes, the width stays, OnMoved fires.
    ui->Press(splitter, TPoint{2, 20});
    ui->MoveTo(splitter, TPoint{40, 20});
    EXPECT_TRUE(splitter->Sizing());
    ui->PressKey(VK_ESCAPE);
    EXPECT_FALSE(splitter->Sizing());
    EXPECT_EQ(moved, 3);
    ui->Release(splitter, TPoint{40, 20});
    EXPECT_EQ(neighbour->Width(), 90);
    EXPECT_EQ(moved, 3);
    // Space still reaches the focused button: the handler was given back.
    int clicks = 0;
    ok->OnClick = [&](TObject*) { ++clicks; };
    ui->PressKey(VK_SPACE);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Gallery, SplitterFreedInTheMiddleOfADragLetsGo)
{
    ui->Press(splitter, TPoint{2, 20});
    ui->MoveTo(splitter, TPoint{30, 20});
    ASSERT_TRUE(splitter->Sizing());
    delete splitter;
    splitter = nullptr;
    ui->PressKey(VK_ESCAPE);  // the hooked handler is gone with it
    ui->Settle();
    EXPECT_EQ(neighbour->Width(), 100);
}

TEST_F(Gallery, MoveHandleDragsTheWindow)
{
    const int left = form->Left(), topY = form->Top();
    ui->Drag(mover, TPoint{100, 10}, TPoint{130, 30});
    EXPECT_EQ(form->Left(), left + 30);
    EXPECT_EQ(form->Top(), topY + 20);
}

TEST_F(Gallery, GoldenPicture)
{
    ui->MoveTo(score, TPoint{50, 20});
    ui->MoveTo(tabs[3], TPoint{50, 10});
    ExpectMatchesGolden(ui->Snapshot(form), "gallery.png");
}

}  // namespace
