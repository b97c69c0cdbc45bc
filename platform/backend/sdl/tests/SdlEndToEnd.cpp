// End to end on a real X display: a form with an edit, a button and a label in an SDL
// window; xdotool clicks the edit, types Latin and Korean text and clicks the button,
// whose handler copies the edit's text to the label. Then a screenshot of the display
// must show what the form's surface holds. The clipboard's typed targets go both ways
// between the program and xclip. A window manager's close of the main window ends a
// transfer that blocks the loop and reaches the main form, also above a modal dialog.
// Every wait is bounded.
// Usage: sdl_end_to_end SCREENSHOT.png

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <SDL.h>

#include "platform/backend/sdl/SdlBackend.h"
#include "platform/backend/sdl/tests/KeysForTyping.h"
#include "platform/core/Streams.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/loop/EventLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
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

std::string FileText(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool SamePixels(const TBitmap& a, const TBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
    return true;
}

// A picture whose BMP is larger than one X request, so that it goes in increments.
TBitmap Picture(int width, int height)
{
    TBitmap b(width, height, pf24bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.SetPixel(x, y, RGB((x * 7) & 255, (y * 5) & 255, (x ^ y) & 255));
    return b;
}

using StepFn = std::function<int(std::vector<std::string>, const std::function<bool()>&)>;

// Text, rich text and a picture offered together, read by another program target by
// target; then another program's picture and rich text read here.
int TypedClipboard(const StepFn& step)
{
    const std::string dir = std::filesystem::temp_directory_path() /
        ("kestrun-clip-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Cleanup {
        std::string dir;
        ~Cleanup() { std::filesystem::remove_all(dir); }
    } cleanup{dir};
    const TBitmap big = Picture(640, 400);
    const std::string rtf = "{\\rtf1\\ansi {\\b 굵게} text}";
    TClipboardContents contents;
    contents.text = "바둑 text";
    contents.richText = rtf;
    contents.image = big;
    Clipboard()->SetContents(contents);
    const std::string out = "timeout 10 xclip -selection clipboard -o -t ";
    int status = step({out + "TARGETS > " + dir + "/targets", out + "UTF8_STRING > " + dir + "/text",
                          out + "text/rtf > " + dir + "/rtf", out + "image/png > " + dir + "/png",
                          out + "image/bmp > " + dir + "/bmp"},
        [] { return true; });
    if (status != 0) return Fail("xclip could not read our clipboard");
    const std::string targets = FileText(dir + "/targets");
    for (const char* t : {"TARGETS", "UTF8_STRING", "text/plain", "text/rtf", "image/png", "image/bmp"})
        if (targets.find(t) == std::string::npos) return Fail(std::string("no target ") + t);
    if (FileText(dir + "/text") != "바둑 text") return Fail("text read back: " + FileText(dir + "/text"));
    if (FileText(dir + "/rtf") != rtf) return Fail("rich text read back: " + FileText(dir + "/rtf"));
    try {
        if (!SamePixels(LoadPngFile(dir + "/png"), big)) return Fail("the PNG differs");
        TFileStream bmpFile(dir + "/bmp", fmOpenRead);
        TBitmap bmp;
        bmp.LoadFromStream(bmpFile);
        if (!SamePixels(bmp, big)) return Fail("the BMP differs");
    } catch (const std::exception& e) {
        return Fail(std::string("a picture read back does not load: ") + e.what());
    }

    // Another program's: xclip owns the selection (in the background) until we take it.
    const TBitmap small = Picture(5, 4);
    SavePngFile(small, dir + "/in.png");
    const std::string wait = "i=0; while [ $i -lt 50 ] && ! timeout 2 xclip -selection clipboard "
                             "-o -t TARGETS 2>/dev/null | grep -q ";
    const std::string until = "; do sleep 0.1; i=$((i+1)); done";
    status = step({"timeout 5 xclip -selection clipboard -t image/png -i " + dir + "/in.png",
                      wait + "image/png" + until},
        [] { return true; });
    std::optional<TBitmap> pasted = Clipboard()->AsImage();
    if (status != 0 || !Clipboard()->HasFormat(CF_BITMAP) || !pasted || !SamePixels(*pasted, small))
        return Fail("another program's picture was not read");
    if (Clipboard()->HasFormat(CF_RTF())) return Fail("rich text where there is none");
    // A large picture (in increments when the owner sends it so).
    {
        TFileStream file(dir + "/big.bmp", fmCreate);
        big.SaveToStream(file);
    }
    status = step({"timeout 5 xclip -selection clipboard -t image/bmp -i " + dir + "/big.bmp",
                      wait + "image/bmp" + until},
        [] { return true; });
    pasted = Clipboard()->AsImage();
    if (status != 0 || !pasted || !SamePixels(*pasted, big))
        return Fail("another program's large picture was not read");
    std::ofstream(dir + "/in.rtf", std::ios::binary) << rtf;
    status = step({"timeout 5 xclip -selection clipboard -t text/rtf -i " + dir + "/in.rtf",
                      wait + "text/rtf" + until},
        [] { return true; });
    if (status != 0 || Clipboard()->AsRichText() != rtf)
        return Fail("another program's rich text was not read: " + Clipboard()->AsRichText());
    Clipboard()->SetAsText("");  // ours again: the background xclip ends
    return 0;
}

// A window manager's close of the main window (WM_DELETE_WINDOW from another client) is a
// request to end the program: while a synchronous transfer blocks the loop on a host that
// accepts and never answers, it ends the transfer at once and reaches the main form once
// the loop runs again; while a modal dialog is up, it reaches the main form too. The form
// refuses to close here, so that the checks after this one still have it.
int WindowManagerCloses(TForm* form)
{
    Application()->EndOnStopRequests();
    int asked = 0;
    form->OnCloseQuery = [&](TObject*, bool& can) {
        ++asked;
        can = false;
    };
    // Our shown window of that title (xdotool's name search misses UTF-8 titles).
    auto shown = [](const std::string& title) {
        return "$(for w in $(xdotool search --onlyvisible --pid " + std::to_string(::getpid()) +
            "); do [ \"$(xdotool getwindowname $w)\" = " + title + " ] && echo $w; done)";
    };
    const std::string close =
        "id=" + shown("KestrunEndToEnd") + "; [ -n \"$id\" ] && " KESTRUN_WM_CLOSE " $id";

    const int mute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (mute < 0 || ::bind(mute, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(mute, 4) != 0 ||
        ::getsockname(mute, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return Fail("no mute host");
    std::atomic<int> sent{-1};
    std::thread manager([&] {
        // Once the transfer has connected (and so waits), the window manager closes.
        pollfd p{mute, POLLIN, 0};
        if (::poll(&p, 1, 10000) == 1) sent = std::system(close.c_str());
    });
    HttpOptions options;
    options.ConnectTimeoutMs = 30000;
    options.TotalTimeoutMs = 30000;
    const auto start = std::chrono::steady_clock::now();
    const HttpResult r =
        HttpGet("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/", options);
    const auto took = std::chrono::steady_clock::now() - start;
    manager.join();
    ::close(mute);
    if (sent != 0) return Fail("the window manager's close was not sent");
    if (!r.Stopped) return Fail("the close did not stop the transfer: " + r.Error);
    if (took > std::chrono::seconds(10)) return Fail("the transfer ran to its timeout");
    if (asked != 0) return Fail("the form was asked during the transfer");
    EventLoop::Main().RunUntil([&] { return asked > 0; }, 5000);
    if (asked != 1) return Fail("after the transfer the close did not reach the main form");

    TForm* dialog = nullptr;
    Application()->CreateForm(dialog);
    dialog->SetCaption("KestrunModal");
    dialog->SetBounds(120, 120, 160, 80);
    const int giveUp = EventLoop::Main().AddTimer(15000, [&] { dialog->SetModalResult(mrAbort); });
    form->OnCloseQuery = [&](TObject*, bool& can) {
        ++asked;
        can = false;
        dialog->SetModalResult(mrOk);
    };
    Script script;
    EventLoop::Main().Post([&] {
        script.Run({"i=0; while [ -z \"" + shown("KestrunModal") + "\" ] && [ $i -lt 100 ]; do " +
                "sleep 0.05; i=$((i+1)); done",
            close});
    });
    const int result = dialog->ShowModal();
    EventLoop::Main().RemoveTimer(giveUp);
    delete dialog;
    form->OnCloseQuery = nullptr;
    if (script.thread.joinable()) script.thread.join();
    if (script.status != 0)
        return Fail("the window manager's close was not sent to the main window");
    if (result != mrOk || asked != 2)
        return Fail("with a modal dialog up the main window's close was lost");
    return 0;
}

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
    if (const std::string problem = GiveKeysForTyping(typed); !problem.empty())
        return Fail("keys for the Korean characters: " + problem);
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
    if (int failed = TypedClipboard(step)) return failed;
    status = step(
        {"timeout 5 xdotool mousemove " + At(buttonAt) + " click 1"}, [&] { return clicks > 0; });
    if (status != 0) return Fail("xdotool click failed");
    if (clicks != 1) return Fail("button clicks: " + std::to_string(clicks));
    if (label->Caption() != pasted) return Fail("label shows '" + label->Caption() + "'");
    // A context menu takes the keyboard while open; once it closes, keys reach the edit
    // again (no window manager runs here to hand the keyboard back).
    auto* menu = new TPopupMenu(form);
    auto* item = new TMenuItem(menu);
    item->SetCaption("Item");
    menu->Items()->Add(item);
    edit->SetPopupMenu(menu);
    edit->SetFocus();  // the button took it
    edit->SetText("");
    bool menuShown = false, menuClosed = false;
    menu->OnPopup = [&](TObject*) { menuShown = true; };
    menu->OnClose = [&](TObject*) { menuClosed = true; };
    // The menu runs its own loop: one script opens it, waits (bounded) for it to hold the
    // keyboard and closes it.
    const std::string focus = "\"$(xdotool getwindowfocus 2>/dev/null)\"";
    status = step({"main=" + focus + "; xdotool mousemove " + At(editAt) + " click 3; i=0; " +
                          "while [ " + focus + " = \"$main\" ] && [ $i -lt 100 ]; do " +
                          "sleep 0.05; i=$((i+1)); done; xdotool key Escape"},
        [&] { return menuClosed; });
    if (status != 0 || !menuShown || !menuClosed) return Fail("no context menu on a right click");
    loop.RunUntil([] {
        SDL_Window* w = SDL_GetKeyboardFocus();
        return w && std::string(SDL_GetWindowTitle(w)) == "KestrunEndToEnd";
    }, 5000);
    status = step({"timeout 5 xdotool type 'k'"}, [&] { return edit->Text() == "k"; });
    if (status != 0 || edit->Text() != "k")
        return Fail("after the menu closed the edit holds '" + edit->Text() + "'");
    edit->SetText(pasted);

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
    if (int failed = WindowManagerCloses(form)) return failed;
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
