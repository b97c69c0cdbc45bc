// A window with the explorer components as a program would place them (the folder combo
// on top, the folder tree on the left, the file list beside it), for trying their menus
// on a real display. The only drive is the home folder, and both views start there.
// Once shown it prints where things are, one line each, in screen coordinates:
//   node NAME X Y      the centre of a tree node's caption (the folders under home)
//   item NAME X Y      the centre of a list item's caption
//   ready
//   setup_explorer_window [--language english|french]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend/sdl/SdlBackend.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/Forms.h"
#include "setup/Drives.h"
#include "setup/QfDirTree21.h"
#include "setup/QfDirTreeCombo28.h"
#include "setup/QfFilelistView28.h"

int main(int argc, char** argv)
{
    TLanguage language = lnEnglish;
    if (argc == 3 && std::string(argv[1]) == "--language")
        language = std::string(argv[2]) == "french" ? lnFrench : lnEnglish;
    const char* homeEnv = std::getenv("HOME");
    const std::string home = std::string(homeEnv ? homeEnv : "/tmp") + "/";
    SetDriveProvider([home] { return std::vector<TDrive>{{home, "Home", DRIVE_FIXED}}; });
    std::string error;
    if (!UseSdlBackend(&error)) {
        std::fprintf(stderr, "setup_explorer_window: no display (%s)\n", error.c_str());
        return 1;
    }
    Application()->Initialize();
    auto* form = new TForm(Application());
    Application()->SetMainForm(form);
    form->SetName("Explorer");
    form->SetCaption("Explorer");
    form->SetPosition(poScreenCenter);
    form->SetClientWidth(640);
    form->SetClientHeight(400);
    auto* combo = new TQfDirTreeCombo28(form);
    combo->SetParent(form);
    combo->SetAlign(alTop);
    auto* tree = new TQfDirTree21(form);
    tree->SetParent(form);
    tree->SetAlign(alLeft);
    tree->SetWidth(220);
    tree->SetLanguage(language);
    auto* list = new TQfFilelistView28(form);
    list->SetParent(form);
    list->SetAlign(alClient);
    list->SetLanguage(language);
    list->SetDirTreeCombo(combo);
    tree->SetFileList(list);
    tree->ReLoad();
    tree->OpenPath(home);
    list->SetDirectory(home);
    EventLoop::Main().Post([=] {
        Application()->ProcessMessages();
        auto centre = [](TControl* c, TRect r) {
            const TPoint p =
                c->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
            return std::to_string(p.X) + " " + std::to_string(p.Y);
        };
        if (TTreeNode* drive = tree->Items().GetFirstNode()->GetFirstChild())
            for (TTreeNode* n = drive->GetFirstChild(); n; n = n->GetNextSibling())
                std::printf("node %s %s\n", n->Text().c_str(),
                    centre(tree, tree->NodeRect(n, true)).c_str());
        for (int i = 0; i < list->Items().Count(); ++i) {
            TListItem* item = list->Items().Item(i);
            TRect r = list->ItemRect(item);
            r.Right = r.Left + 60;
            std::printf("item %s %s\n", item->Caption().c_str(), centre(list, r).c_str());
        }
        std::printf("ready\n");
        std::fflush(stdout);
    });
    Application()->Run();
    return 0;
}
