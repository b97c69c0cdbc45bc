/*
 * Supplies the fixture and helpers that the skinned-control tests share. SetUp runs the base UI
 * fixture, installs a recording sound output, creates the automation driver and a borderless
 * gallery form with fixed bounds, colour and font, so that pixel checks start from the same
 * picture. TearDown releases the driver before the base teardown and unhooks the sound output
 * last. At and Plays read results back from snapshots and from the sound log, LoadWave feeds a
 * wave from bytes, and ExpectMatchesGolden compares a picture with a stored reference.
 */
#pragma once
// Shared pieces of the skinned-control tests: the control-tree fixture with a gallery
// form and a recording sound output, and small builders.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/Wave.h"
#include "platform/backend/Automation.h"
#include "platform/backend/GoldenImage.h"
#include "platform/backend/Headless.h"
#include "platform/sys/Sound.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/Forms.h"
#include "platform/ui/tests/UiTestSupport.h"

struct SkinTest : UiTest {
    std::shared_ptr<TRecordingSoundOutput> sound = std::make_shared<TRecordingSoundOutput>();
    std::unique_ptr<TAutomation> ui;
    TForm* form = nullptr;
    void SetUp() override
    {
        UiTest::SetUp();
        SetSoundOutput(sound);
        ui = std::make_unique<TAutomation>();
        Application()->CreateForm(form);
        form->SetName("Gallery");
        form->SetBorderStyle(bsNone);
        form->SetBounds(50, 50, 400, 300);
        form->SetColor(TColor(0xD8E0E4));
        form->Font().SetName("Arial");
        form->Font().SetHeight(-12);
    }
    void TearDown() override
    {
        ui.reset();
        UiTest::TearDown();
        SetSoundOutput(nullptr);
    }
    // Each call takes a fresh snapshot of the whole form, so the pixel includes anything drawn
    // over the control. Both points are turned into screen coordinates and subtracted: a control
    // at 10,10 in the form maps its 5,0 to 15,10 of the snapshot.
    COLORREF At(TControl* c, int x, int y)
    {
        TBitmap shot = ui->Snapshot(form);
        const TPoint o = c->ClientToScreen(TPoint{x, y});
        const TPoint f = form->ClientToScreen(TPoint{0, 0});
        return shot.GetPixel(o.X - f.X, o.Y - f.Y);
    }
    int Plays() const
    {
        int n = 0;
        // Only Play entries are counted; other kinds of sound log entries are ignored.
        for (const auto& e : sound->Entries()) n += e.Kind == TRecordingSoundOutput::TKind::Play;
        return n;
    }
};

// A valid short WAV image (8-bit mono, four samples).
inline std::vector<uint8_t> TinyWav()
{
    return {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1,
        0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0,
        128, 200, 128, 60};
}

inline void LoadWave(TepWave& wave, const std::vector<uint8_t>& bytes)
{
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), int64_t(bytes.size()));
    // WriteBuffer leaves the position at the end, so the stream is rewound before the wave reads
    // it.
    s.SetPosition(0);
    wave.LoadFromStream(s);
}

// Compares with controls/tests/golden/<name>; KESTRUN_UPDATE_GOLDEN=1 rewrites it.
inline void ExpectMatchesGolden(const TBitmap& shot, const std::string& name)
{
    const std::string problem =
        CompareWithGolden(shot, std::string(KESTRUN_SOURCE_DIR) + "/controls/tests/golden/" + name,
            std::string(KESTRUN_BINARY_DIR) + "/" + name);
    // An empty message means the picture matched; otherwise the message becomes the failure text.
    EXPECT_TRUE(problem.empty()) << problem;
}
