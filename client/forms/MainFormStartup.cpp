#include "client/forms/MainFormStartup.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string_view>

#include "client/app/SessionVariables.h"
#include "client/app/Settings.h"
#include "client/forms/LoginForm.h"
#include "client/forms/MainForm.h"
#include "platform/graphics/ImageCodecs.h"
#include "client/game/EvalPopup.h"
#include "client/game/GameForm.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/Forms.h"

#include <memory>

TClientOptions ParseClientOptions(const std::vector<std::string>& args)
{
    TClientOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") {
            o.Headless = true;
        } else if (a == "--snapshot-dir") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                o.Error = "--snapshot-dir needs a folder";
                return o;
            }
            o.SnapshotDir = args[++i];
        } else if (a == "--auto-login") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                o.Error = "--auto-login needs a nickname";
                return o;
            }
            o.AutoLogin = args[++i];
        } else if (a == "--help" || a == "-h") {
            o.Help = true;
        } else if (a == "--") {
            o.RecordArgs.insert(
                o.RecordArgs.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            o.Error = "unknown option " + a;
            return o;
        } else {
            o.RecordArgs.push_back(a);
        }
    }
    return o;
}

std::string ClientUsage()
{
    return "usage: kestrun [--headless] [--snapshot-dir DIR] [--auto-login NICK] [record.sgf]\n"
           "  Without a record, logs in to a broadcast server from the server list of\n"
           "  KESTRUN_WEB_HOST. --headless runs without a display; --snapshot-dir writes a\n"
           "  PNG of each shown window there while running and on exit; --auto-login answers\n"
           "  the login dialog with NICK (for runs where nobody can type).\n";
}

void InitializeClientUnits()
{
    LiniUnit();
    InitializeSessionVariables();
    LiniInfo();
}

TMainForm* CreateClientForms(const std::vector<std::string>& recordArgs)
{
    Application()->Initialize();
    Application()->SetTitle("MorvaneLive");
    TMainForm* form = nullptr;
    Application()->CreateForm(form);
    form->SetCommandLine(recordArgs);
    form->Chat.CreateLobbyPanel();
    form->Games.CreateReferenceWindow();
    return form;
}

void SetAutoLogin(const std::string& nickname)
{
    if (nickname.empty()) {
        SetModalStartHook({});
        return;
    }
    SetModalStartHook([nickname](TCustomForm* form) {
        auto* login = dynamic_cast<TLoginForm*>(form);
        if (!login) return;
        login->edName->SetText(nickname);
        login->OkButtonClick(login->OkButton);
    });
}

namespace {

// A PNG of one shown top-level form; false (with the reason) when it cannot be written.
bool SnapshotForm(TCustomForm* form, const std::string& path, std::string* error)
{
    if (!form || !form->Showing() || !form->Surface() || form->Parent()) return false;
    form->Update();
    // A picture is encoded again only when its form shows something else than when it was
    // taken; hashing the pixels costs far less than encoding them.
    static std::map<std::string, size_t> taken;
    const TBitmap& surface = *form->Surface();
    const size_t hash = std::hash<std::string_view>{}(
                            std::string_view(reinterpret_cast<const char*>(surface.Bits()),
                                size_t(surface.Stride()) * size_t(surface.Height()))) ^
        (size_t(surface.Width()) << 20) ^ size_t(surface.Height());
    std::error_code ec;
    auto it = taken.find(path);
    if (it != taken.end() && it->second == hash && std::filesystem::exists(path, ec)) return true;
    try {
        SavePngFile(surface, path);
        taken[path] = hash;
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

}  // namespace

int WriteFormSnapshots(const std::string& dir, std::string* error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    int written = 0;
    for (int i = 0; i < Screen()->FormCount(); ++i) {
        TCustomForm* form = Screen()->Forms(i);
        if (!form) continue;
        const std::string name = form->Name().empty() ? form->ClassName() : form->Name();
        if (SnapshotForm(form, (fs::path(dir) / (name + ".png")).string(), error)) ++written;
    }
    return written;
}

void StartViewTour(TMainForm* form, const std::string& dir, uint32_t stepMs)
{
    namespace fs = std::filesystem;
    auto step = std::make_shared<int>(0);
    auto evaluated = std::make_shared<bool>(false);
    auto reviewed = std::make_shared<bool>(false);
    EventLoop::Main().AddTimer(stepMs, [form, dir, step, evaluated, reviewed] {
        if (MainForm() != form) return;
        // A record opened from a file has its view without a login.
        const TepSpeedButton* recordTab = form->CtrlBtn[size_t(kFileSlot + 1)];
        const bool recordShown = recordTab && recordTab->Visible();
        if (!LiveGVar().LoggedIn && !recordShown) return;
        std::error_code ec;
        fs::create_directories(dir, ec);
        const auto path = [&dir](const std::string& name) {
            return (fs::path(dir) / ("view-" + name + ".png")).string();
        };
        // A commentators' review seen once, on the first game that has one open.
        for (int slot = 0; slot < kLiveSlotCount && !*reviewed; ++slot) {
            auto* game = dynamic_cast<TGameForm*>(form->Games.GameFormOfSlot(slot));
            if (!game || !game->ServerReview) continue;
            *reviewed = true;
            form->SetTab(slot + 1);
            SnapshotForm(form, path("review"), nullptr);
            return;
        }
        // Steps 0 to 5: the lobby, the four live games and the record opened from a file; 6:
        // the first game's evaluation.
        constexpr int kSteps = kFileSlot + 3;
        for (int tries = 0; tries < kSteps; ++tries, *step = (*step + 1) % kSteps) {
            const int s = *step;
            if (s == 0) {
                form->SetTab(0);
                SnapshotForm(form, path("lobby"), nullptr);
                break;
            }
            if (s <= kLiveSlotCount && form->Games.IsSlotOpen(s - 1)) {
                form->SetTab(s);
                SnapshotForm(form, path("game" + std::to_string(s)), nullptr);
                break;
            }
            if (s == kFileSlot + 1 && recordShown) {
                form->SetTab(s);
                SnapshotForm(form, path("record"), nullptr);
                break;
            }
            if (s == kFileSlot + 2 && !*evaluated && form->Games.IsSlotOpen(0)) {
                *evaluated = true;
                form->SetTab(1);
                if (auto* game = dynamic_cast<TGameForm*>(form->Games.GameFormOfSlot(0)))
                    game->ToolButtonClick(0);
                SnapshotForm(form, path("evaluation"), nullptr);
                SnapshotForm(form->Games.Evaluation, path("evaluation-popup"), nullptr);
                break;
            }
        }
        *step = (*step + 1) % kSteps;
    });
}
