// End to end on a real X display: a form with an edit, a button and a label in an SDL
// window; xdotool clicks the edit, types Latin and Korean text and clicks the button,
// whose handler copies the edit's text to the label. Then a screenshot of the display
// must show what the form's surface holds. Every wait is bounded.
// Usage: sdl_end_to_end SCREENSHOT.png

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include <SDL.h>

#include "platform/backend/sdl/SdlBackend.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace {

int Fail(const std::string& why)
{
    std::fprintf(stderr, "FAIL: %s\n", why.c_str());
    return 1;
}

// Runs shell commands one after another on a helper thread, so the loop keeps running.
struct Script {
    std::atomic<bool> done{false};
    std::atomic<int> status{0};
    std::thread thread;
    void Run(std::vector<std::string> commands)
    {
        thread = std::thread([this, commands] {
            for (const std::string& c : commands) {
                int s = std::system(c.c_str());
                if (s != 0) {
                    status = s;
                    break;
                }
            }
            done = true;
            EventLoop::Main().PostFromAnyThread([] {});
        });
    }
    ~Script()
    {
        if (thread.joinable()) thread.join();
    }
};

std::string At(TPoint p) { return std::to_string(p.X) + " " + std::to_string(p.Y); }

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return Fail("usage: sdl_end_to_end SCREENSHOT.png");
    std::string shot = argv[1];
    std::string error;
    if (!UseSdlBackend(&error)) return Fail("SDL video: " + error);

    TForm* form = nullptr;
    Application()->CreateForm(form);
    form->SetName("E2E");
    form->SetCaption("KestrunEndToEnd");
    form->SetBorderStyle(bsSingle);
    form->Font().SetName("굴림체");
    form->Font().SetHeight(-12);
    form->SetBounds(60, 60, 320, 170);
    auto* edit = new TEdit(form);
    edit->SetName("Edit");
    edit->SetBounds(10, 10, 220, 21);
    edit->SetParent(form);
    auto* button = new TButton(form);
    button->SetName("Copy");
    button->SetCaption("Copy");
    button->SetBounds(10, 45, 75, 25);
    button->SetParent(form);
    auto* label = new TLabel(form);
    label->SetName("Shown");
    label->SetCaption("-");
    label->SetBounds(10, 85, 200, 17);
    label->SetParent(form);
    int clicks = 0;
    button->OnClick = [&](TObject*) {
        ++clicks;
        label->SetCaption(edit->Text());
    };
    form->Show();
    EventLoop& loop = EventLoop::Main();
    loop.RunUntil([&] { return form->Showing(); }, 3000);

    TPoint editAt = edit->ClientToScreen(TPoint{50, 10});
    TPoint buttonAt = button->ClientToScreen(TPoint{37, 12});
    const std::string typed = "Go 바둑 19x19";
    // Each step waits for the program to have taken the previous one, never for a time.
    auto step = [&](std::vector<std::string> commands, const std::function<bool()>& taken) {
        Script script;
        script.Run(std::move(commands));
        loop.RunUntil([&] { return script.done.load() && taken(); }, 20000);
        return script.status.load();
    };
    int status = step({"timeout 5 xdotool search --sync --limit 1 --name KestrunEndToEnd "
                       "windowfocus --sync >/dev/null 2>&1 || true",
                          "timeout 5 xdotool mousemove " + At(editAt) + " click 1"},
        [&] { return edit->Focused(); });
    if (status != 0 || !edit->Focused()) return Fail("the edit did not take the focus");
    status = step({"timeout 20 xdotool type --delay 40 '" + typed + "'"},
        [&] { return edit->Text() == typed; });
    if (status != 0 || edit->Text() != typed)
        return Fail("after typing the edit holds '" + edit->Text() + "'");
    // The clipboard goes through the system's (UTF-8) and Ctrl+V arrives as a key with Ctrl.
    Clipboard()->SetAsText(" 클립");
    if (Clipboard()->AsText() != " 클립")
        return Fail("clipboard holds '" + Clipboard()->AsText() + "'");
    const std::string pasted = typed + " 클립";
    status = step({"timeout 5 xdotool key ctrl+v"}, [&] { return edit->Text() == pasted; });
    if (status != 0 || edit->Text() != pasted)
        return Fail("after Ctrl+V the edit holds '" + edit->Text() + "'");
    status = step(
        {"timeout 5 xdotool mousemove " + At(buttonAt) + " click 1"}, [&] { return clicks > 0; });
    if (status != 0) return Fail("xdotool click failed");
    if (clicks != 1) return Fail("button clicks: " + std::to_string(clicks));
    if (label->Caption() != pasted) return Fail("label shows '" + label->Caption() + "'");

    // The display must show the form's surface: compare a grid of points. The caret may
    // blink in the edit, so the edit's own rectangle is left out.
    Application()->ProcessMessages();  // the last paint pass reaches the window
    std::string cmd = "import -window root '" + shot + "'";
    if (std::system(cmd.c_str()) != 0) return Fail("import could not take a screenshot");
    TBitmap screen = LoadPngFile(shot);
    TBitmap* surface = form->Surface();
    if (!surface) return Fail("the form has no surface");
    TPoint origin = form->ClientToScreen(TPoint{0, 0});
    TRect editRect = edit->BoundsRect();
    int compared = 0, same = 0;
    for (int y = 2; y < surface->Height(); y += 3) {
        for (int x = 2; x < surface->Width(); x += 3) {
            if (editRect.Contains(TPoint{x, y})) continue;
            int sx = origin.X + x, sy = origin.Y + y;
            if (sx >= screen.Width() || sy >= screen.Height()) continue;
            ++compared;
            if (screen.GetPixel(sx, sy) == surface->GetPixel(x, y)) ++same;
        }
    }
    if (compared < 1000) return Fail("too few points on the screen: " + std::to_string(compared));
    if (same * 100 < compared * 99)
        return Fail("screen differs from the surface at " + std::to_string(compared - same) +
            " of " + std::to_string(compared) + " points");
    // The label's text is drawn: some of its pixels are not the form's colour.
    int inked = 0;
    for (int y = 85; y < 100; ++y)
        for (int x = 10; x < 150; ++x)
            if (screen.GetPixel(origin.X + x, origin.Y + y) != surface->GetPixel(2, 2)) ++inked;
    if (inked < 20) return Fail("the label's text is not on the screen");
    // A cursor registered from resources shows the provider's picture; one without a
    // picture falls back to the arrow.
    SdlBackend& sdl = static_cast<SdlBackend&>(CurrentBackend());
    TCursor drag = Screen()->RegisterCursor("SMEMOUDRAGCOPY");
    TCursor missing = Screen()->RegisterCursor("NOSUCHCURSOR");
    sdl.SetCursorImageProvider([](const std::string& name, TBitmap& image, TPoint& hot) {
        if (name != "SMEMOUDRAGCOPY") return false;
        image = TBitmap(16, 16, pf32bit);
        TCanvas c(&image);
        c.Brush().SetColor(clWhite);
        c.FillRect(TRect{0, 0, 16, 16});
        c.Brush().SetColor(clBlack);
        c.FillRect(TRect{0, 0, 8, 12});
        hot = TPoint{0, 0};
        return true;
    });
    sdl.SetCursorShape(crArrow);
    SDL_Cursor* arrow = SDL_GetCursor();
    sdl.SetCursorShape(drag);
    SDL_Cursor* picture = SDL_GetCursor();
    sdl.SetCursorShape(missing);
    SDL_Cursor* fallback = SDL_GetCursor();
    if (!picture || picture == arrow) return Fail("the resource cursor was not made");
    if (fallback != arrow) return Fail("a cursor without a picture is not the arrow");
    // The window system's quit event (a request to end from outside) closes the main form
    // as its close button does, also while a modal dialog runs its loop.
    Application()->EndOnStopRequests();
    bool closed = false;
    form->OnClose = [&](TObject*, TCloseAction&) { closed = true; };
    TForm* dialog = nullptr;
    Application()->CreateForm(dialog);
    dialog->SetBounds(100, 100, 200, 100);
    loop.Post([] {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    dialog->ShowModal();
    if (!closed || !Application()->Terminated())
        return Fail("the quit event did not close the main form");
    std::printf("ok: typed '%s', %d of %d points match\n", typed.c_str(), same, compared);
    return 0;
}
