#include "client/forms/MainFormStartup.h"

#include <cstdlib>
#include <filesystem>

#include "client/app/SessionVariables.h"
#include "client/app/Settings.h"
#include "client/forms/LoginForm.h"
#include "client/forms/MainForm.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/ui/Forms.h"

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

int WriteFormSnapshots(const std::string& dir, std::string* error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    int written = 0;
    for (int i = 0; i < Screen()->FormCount(); ++i) {
        TCustomForm* form = Screen()->Forms(i);
        if (!form || !form->Showing() || !form->Surface() || form->Parent()) continue;
        form->Update();
        std::string name = form->Name().empty() ? form->ClassName() : form->Name();
        try {
            SavePngFile(*form->Surface(), (fs::path(dir) / (name + ".png")).string());
            ++written;
        } catch (const std::exception& e) {
            if (error) *error = e.what();
        }
    }
    return written;
}
