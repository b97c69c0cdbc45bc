#pragma once
// Shared pieces of the installer's tests: a scratch folder that stands for the user's
// home and XDG folders, files with modes, and the headless application.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend/Automation.h"
#include "platform/loop/EventLoop.h"
#include "platform/sys/tests/ScratchFolder.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TreeView.h"
#include "setup/Drives.h"

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& path, const std::string& text, mode_t mode = 0644)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
}

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline mode_t ModeOf(const fs::path& path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The child of `parent` (none for none) whose caption is `caption`; null when missing.
inline TTreeNode* ChildNode(TTreeNode* parent, const std::string& caption)
{
    for (TTreeNode* c = parent ? parent->GetFirstChild() : nullptr; c; c = c->GetNextSibling())
        if (c->Text() == caption) return c;
    return nullptr;
}

// The centre of a node's caption, where a user clicks it.
inline TPoint NodeCentre(const TCustomTreeView* tree, const TTreeNode* node)
{
    const TRect r = tree->NodeRect(node, true);
    return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

// The centre of a node's expand button, where a user clicks to expand it.
inline TPoint ExpandButtonCentre(const TCustomTreeView* tree, const TTreeNode* node)
{
    const TRect r = tree->NodeRect(node, true);
    return TPoint{r.Left - 16 - 2 - tree->Indent() / 2, (r.Top + r.Bottom) / 2};
}

// A scratch folder with HOME and the XDG folders inside it, and one drive: its "home".
struct SetupTest : ::testing::Test {
    fs::path root;
    fs::path home;
    void SetUp() override
    {
        root = MakeScratchFolder("vesksetup-test");
        home = root / "home";
        fs::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("LANG", "C", 1);
        const std::string homeDrive = home.string() + "/";
        SetDriveProvider([homeDrive] {
            return std::vector<TDrive>{{homeDrive, "Home", DRIVE_FIXED}};
        });
        ResetApplicationForTests();
    }
    void TearDown() override
    {
        ResetApplicationForTests();
        SetDriveProvider({});
        RemoveScratchFolder(root);
    }
};

// A form of the application for components under test, and a component placed on it.
inline TForm* TestForm(int width, int height)
{
    auto* form = new TForm(Application());
    form->SetName("F");
    form->SetBounds(0, 0, width, height);
    return form;
}
template <class T> T* Place(TForm* form, const char* name, TAlign align)
{
    auto* c = new T(form);
    c->SetName(name);
    c->SetParent(form);
    c->SetAlign(align);
    return c;
}

// In an open menu window, clicks the visible item of `parent` with that component name.
inline void ClickMenuItem(
    TAutomation& ui, TCustomForm* window, const TMenuItem* parent, const std::string& name)
{
    int y = 1;
    for (int i = 0; i < parent->Count(); ++i) {
        const TMenuItem* item = parent->Items(i);
        if (!item->Visible()) continue;
        const int height = item->IsLine() ? kMenuLineHeight : kMenuItemHeight;
        if (item->Name() == name) {
            ASSERT_GT(window->ControlCount(), 0);
            ui.ClickAt(window->Controls(0), TPoint{24, y + height / 2});
            return;
        }
        y += height;
    }
    ADD_FAILURE() << "no menu item " << name;
}
