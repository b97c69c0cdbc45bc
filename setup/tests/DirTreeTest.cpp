// The folder tree over a scratch folder: lazy filling, selection paths, rename in place,
// new folders, delete to the trash, copy and paste.
#include "SetupTestSupport.h"

#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "platform/graphics/ImageCodecs.h"
#include "platform/sys/testing/InjectedFaults.h"
#include "platform/ui/StdCtrls.h"
#include "setup/QfDirTree21.h"
#include "platform/ui/ListView.h"
#include "resources/pictures/Pictures.h"
#include "setup/QfDirTree21PopUp.h"
#include "setup/QfFilelistView28.h"
#include "setup/QfFilelistView28PopUp.h"

namespace {

struct DirTreeTest : SetupTest {
    TAutomation* ui = nullptr;
    TForm* form = nullptr;
    TQfDirTree21* tree = nullptr;

    void Build(TAutomation& automation)
    {
        ui = &automation;
        WriteFile(home / "기보 모음" / "2026" / "a.sgf", "(;)");
        WriteFile(home / "plain" / "x.txt", "x");
        fs::create_directory_symlink(home, home / "plain" / "loop");
        form = TestForm(400, 300);
        tree = Place<TQfDirTree21>(form, "Tree", alClient);
        tree->ReLoad();
        tree->Items().GetFirstNode()->Expand(false);
        form->Show();
        ui->Settle();
    }
    TTreeNode* Find(TTreeNode* parent, const std::string& caption)
    {
        return ChildNode(parent, caption);
    }
    TTreeNode* Drive() { return tree->Items().GetFirstNode()->GetFirstChild(); }
    void ClickNode(TTreeNode* node, TMouseButton button = mbLeft)
    {
        ui->ClickAt(tree, NodeCentre(tree, node), button);
    }
    // Tree Size of `node` from its menu, with `during` queuing input behind that choice;
    // when that input opens a menu of `items`, `item` is clicked there (`enabled` tells
    // whether it could be). The boxes shown from then on.
    std::vector<std::string> TreeSizeWhile(TTreeNode* node, const std::function<void()>& during,
        const TMenuItem* items = nullptr, const char* item = nullptr, bool* enabled = nullptr)
    {
        const size_t before = ui->MessageBoxLog().size();
        ui->WhenModal([&](TCustomForm* menu) {
            ClickMenuItem(*ui, menu, tree->OwnPopup()->Items(), "GetTreeSize");
            during();
        });
        if (item)
            ui->WhenModal([=, this](TCustomForm* menu) {
                *enabled = ClickMenuItemOrLeave(menu, items, item);
            });
        ClickNode(node, mbRight);
        ui->Settle();
        return {ui->MessageBoxLog().begin() + static_cast<long>(before), ui->MessageBoxLog().end()};
    }
    // A click on a node's expand button.
    void ClickExpandButton(TTreeNode* node) { ui->ClickAt(tree, ExpandButtonCentre(tree, node)); }
    // From the node's context menu, the item of that name; `then` acts in the window
    // that it opens.
    void FromMenu(
        TTreeNode* node, const char* item, std::function<void(TCustomForm*)> then = nullptr)
    {
        ui->WhenModal([this, item](TCustomForm* menu) {
            ClickMenuItem(*ui, menu, tree->OwnPopup()->Items(), item);
        });
        if (then) ui->WhenModal(std::move(then));
        ClickNode(node, mbRight);
    }
    // In an open menu, clicks an item and tells whether it was enabled. A disabled item
    // keeps the menu open; a click outside then closes it.
    bool ClickMenuItemOrLeave(TCustomForm* menu, const TMenuItem* items, const std::string& name)
    {
        bool enabled = false;
        for (int i = 0; i < items->Count(); ++i)
            if (items->Items(i)->Name() == name) enabled = items->Items(i)->Enabled();
        ClickMenuItem(*ui, menu, items, name);
        if (!enabled) ui->ClickAt(menu->Controls(0), TPoint{-30, -30});
        return enabled;
    }
};

TEST_F(DirTreeTest, FillsLazilyAndGivesPaths)
{
    TAutomation automation;
    Build(automation);
    EXPECT_EQ(tree->SelectedPath(), "");
    TTreeNode* drive = Drive();
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->Count(), 0);
    EXPECT_TRUE(drive->HasChildren());
    std::vector<std::string> changes;
    tree->OnDirChange = [&](TObject*, const std::string& p) { changes.push_back(p); };
    ClickNode(tree->Items().GetFirstNode());
    EXPECT_EQ(tree->SelectedPath(), "Drives");
    drive->Expand(false);
    TTreeNode* korean = Find(drive, "기보 모음");
    TTreeNode* plain = Find(drive, "plain");
    ASSERT_NE(korean, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(korean->HasChildren());
    EXPECT_FALSE(plain->HasChildren()) << "a link to a folder is not a folder of the tree";
    ClickNode(korean);
    EXPECT_EQ(tree->SelectedPath(), (home / "기보 모음").string());
    ClickNode(drive);
    EXPECT_EQ(tree->SelectedPath(), home.string() + "/");
    EXPECT_EQ(changes.size(), 3u);
    // A click beside the caption changes nothing.
    const TRect r = tree->NodeRect(plain, true);
    ui->ClickAt(tree, TPoint{r.Right + 30, r.Top + 3});
    EXPECT_EQ(tree->SelectedPath(), home.string() + "/");

    tree->OpenPath((home / "기보 모음" / "2026").string());
    EXPECT_EQ(tree->SelectedPath(), (home / "기보 모음" / "2026").string() + "/");
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_EQ(tree->Selected()->Text(), "2026");
    tree->OpenPath((home / "nowhere").string());
    EXPECT_EQ(tree->Selected()->Text(), "2026");
    EXPECT_EQ(tree->CheckConsistency(), "");
}

TEST_F(DirTreeTest, RenamesInPlaceAndTheSelectionFollows)
{
    TAutomation automation;
    Build(automation);
    Drive()->Expand(false);
    TTreeNode* plain = Find(Drive(), "plain");
    ClickNode(plain);
    ASSERT_TRUE(plain->EditText());
    ASSERT_TRUE(tree->IsEditing());
    ui->AnswerMessageBoxes({IDYES});
    ui->TypeText("바둑 폴더\r");
    EXPECT_TRUE(fs::exists(home / "바둑 폴더" / "x.txt"));
    EXPECT_FALSE(fs::exists(home / "plain"));
    EXPECT_EQ(tree->SelectedPath(), home.string() + "/");
    // Forbidden characters and an empty name are refused.
    TTreeNode* renamed = Find(Drive(), "바둑 폴더");
    ASSERT_NE(renamed, nullptr);
    ui->AnswerMessageBoxes({IDOK});
    renamed->EditText();
    ui->TypeText("a+b\r");
    EXPECT_TRUE(fs::exists(home / "바둑 폴더"));
    renamed->EditText();
    ui->PressKey(VK_ESCAPE);
    EXPECT_EQ(renamed->Text(), "바둑 폴더");
    EXPECT_FALSE(Drive()->EditText()) << "drives keep their captions";
}

TEST_F(DirTreeTest, MenuCreatesCopiesPastesAndDeletesToTheTrash)
{
    TAutomation automation;
    Build(automation);
    Drive()->Expand(false);
    ClickNode(Find(Drive(), "plain"));
    TQfDirTree21PopUp* menu = tree->OwnPopup();
    menu->UpdateStates();
    EXPECT_FALSE(menu->Items()->Items(6)->Enabled()) << "nothing to paste yet";

    // New folder: the default name, its caption open for editing, no confirmation.
    menu->RunCommand(1);
    EXPECT_TRUE(fs::is_directory(home / "plain" / "New Folder"));
    ASSERT_TRUE(tree->IsEditing());
    ui->TypeText("made\r");
    EXPECT_TRUE(fs::is_directory(home / "plain" / "made"));
    EXPECT_TRUE(ui->MessageBoxLog().empty());

    tree->OpenPath((home / "plain" / "made").string());
    menu->RunCommand(5);  // copy
    tree->OpenPath((home / "기보 모음").string());
    menu->UpdateStates();
    EXPECT_TRUE(menu->Items()->Items(6)->Enabled());
    menu->RunCommand(6);
    EXPECT_TRUE(fs::is_directory(home / "기보 모음" / "made"));
    EXPECT_TRUE(fs::is_directory(home / "plain" / "made"));
    EXPECT_FALSE(tree->PastePending()) << "pasted once";

    // Pasting a folder into itself is refused.
    tree->OpenPath((home / "plain").string());
    menu->RunCommand(4);
    tree->OpenPath((home / "plain" / "made").string());
    ui->AnswerMessageBoxes({IDOK});
    menu->RunCommand(6);
    EXPECT_TRUE(fs::is_directory(home / "plain" / "made"));
    EXPECT_EQ(ui->MessageBoxLog().size(), 1u);

    // Delete asks first, naming the folder; No keeps it and the tree as they were.
    ui->AnswerMessageBoxes({IDNO});
    menu->RunCommand(3);
    ASSERT_EQ(ui->MessageBoxLog().size(), 2u);
    EXPECT_EQ(ui->MessageBoxLog()[1], "Move \"made\" to the trash?");
    EXPECT_TRUE(fs::is_directory(home / "plain" / "made"));
    EXPECT_EQ(tree->Selected()->Text(), "made");
    ui->AnswerMessageBoxes({IDYES});
    menu->RunCommand(3);
    EXPECT_FALSE(fs::exists(home / "plain" / "made"));
    EXPECT_TRUE(fs::is_directory(root / "data" / "Trash" / "files" / "made"));
    EXPECT_NE(ReadFile(root / "data" / "Trash" / "info" / "made.trashinfo")
                  .find("Path=" + (home / "plain" / "made").string()),
        std::string::npos);
    EXPECT_EQ(tree->SelectedPath(), (home / "plain").string());
    EXPECT_EQ(tree->CheckConsistency(), "");
}

TEST_F(DirTreeTest, TheDeleteQuestionSpeaksTheTreesLanguage)
{
    TAutomation automation;
    Build(automation);
    tree->SetLanguage(lnFrench);
    fs::create_directories(home / "plain" / "바둑 %s");
    tree->OpenPath((home / "plain" / "바둑 %s").string());
    ui->AnswerMessageBoxes({IDNO});
    tree->OwnPopup()->RunCommand(3);
    ASSERT_EQ(ui->MessageBoxLog().size(), 1u);
    EXPECT_EQ(ui->MessageBoxLog()[0], "\"바둑 %s\"을(를) 휴지통으로 옮길까요?");
    EXPECT_TRUE(fs::is_directory(home / "plain" / "바둑 %s"));
}

bool SamePicture(const TBitmap& a, const TBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if ((a.GetPixel(x, y) & 0xFFFFFF) != (b.GetPixel(x, y) & 0xFFFFFF)) return false;
    return true;
}

// Every command of the tree's and the list's menus carries its picture, and a right click
// shows it beside the caption.
TEST_F(DirTreeTest, MenuItemsCarryTheirPictures)
{
    TAutomation automation;
    Build(automation);
    auto* list = new TQfFilelistView28(form);
    list->SetVisible(false);
    list->SetParent(form);
    const std::map<std::string, std::string> pictures{{"AddNode", "NewFolder28"},
        {"EditNode", "EditFolder28"}, {"DelNode", "DelFolder28"}, {"CutNode", "Cut28"},
        {"CopyNode", "Copy28"}, {"PasteNode", "Paste28"}, {"GetTreeSize", "TreeSize28"},
        {"ShowFolderContents", "DirContents28"}, {"ConnectNetResource", "NetConnect28"},
        {"DisConnectNetResource", "NetDisConnect28"}, {"ItemProperty", "Attributes28"},
        {"ItemOpen", "Open28"}, {"ItemView", "View28"}, {"SubMenuSend", "SendTo28"},
        {"ItemOpCut", "Cut28"}, {"ItemOpCopy", "Copy28"}, {"ItemOpPaste", "Paste28"},
        {"ItemRename", "ReName28"}, {"ItemDelete", "Delete28"}, {"ItemFolder", "NewFolder28"},
        {"Send_To0", "AnyFolder28"}, {"Send_To1", "ClipBoard28"}, {"Send_To2", "ClipBoard28"},
        {"Send_To3", "DeskTop28"}};
    int checked = 0;
    std::function<void(const TMenuItem*)> check = [&](const TMenuItem* parent) {
        for (int i = 0; i < parent->Count(); ++i) {
            const TMenuItem* item = parent->Items(i);
            SCOPED_TRACE(item->Name());
            if (item->IsLine()) {
                EXPECT_FALSE(item->HasBitmap());
                continue;
            }
            const auto picture = pictures.find(item->Name());
            ASSERT_NE(picture, pictures.end());
            TBitmap expected;
            LoadResourceBitmap3D(expected, picture->second);
            EXPECT_TRUE(SamePicture(const_cast<TMenuItem*>(item)->Bitmap(), expected));
            ++checked;
            check(item);
        }
    };
    check(tree->OwnPopup()->Items());
    check(list->OwnPopup()->Items());
    EXPECT_EQ(checked, 11 + 10 + 4);

    Drive()->Expand(false);
    ui->Settle();
    TTreeNode* plain = Find(Drive(), "plain");
    bool shown = false;
    ui->WhenModal([&](TCustomForm* menu) {
        const TBitmap seen = ui->Snapshot(menu);
        TBitmap expected;
        LoadResourceBitmap3D(expected, "NewFolder28");
        TBitmap cut(16, 16);
        cut.Canvas()->BitBltBitmap(0, 0, 16, 16, seen, 3, 1 + (19 - 16) / 2, SRCCOPY);
        shown = SamePicture(cut, expected);
        ui->PressKey(VK_ESCAPE);
        SavePngFile(seen, std::string(KESTRUN_BINARY_DIR) + "/setup/tree-menu.png");
    });
    ClickNode(plain, mbRight);
    EXPECT_TRUE(shown) << "New Folder's picture beside its caption";
    EXPECT_EQ(tree->Selected(), plain) << "the right click selected the folder first";
}

// Which commands a node's level enables; the network drive commands have no counterpart
// here and stay off, for the root and the drives too.
TEST_F(DirTreeTest, MenuStatesFollowTheSelectedLevel)
{
    TAutomation automation;
    Build(automation);
    Drive()->Expand(false);
    ui->Settle();
    struct Case {
        TTreeNode* node;
        std::set<std::string> enabled;
    } cases[] = {
        {tree->Items().GetFirstNode(), {}},
        {Drive(), {"AddNode", "GetTreeSize", "ShowFolderContents", "ItemProperty"}},
        {Find(Drive(), "plain"),
            {"AddNode", "EditNode", "DelNode", "CutNode", "CopyNode", "GetTreeSize",
                "ShowFolderContents", "ItemProperty"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node->Text());
        std::set<std::string> enabled;
        ui->WhenModal([&](TCustomForm* menu) {
            const TMenuItem* items = tree->OwnPopup()->Items();
            for (int i = 0; i < items->Count(); ++i)
                if (!items->Items(i)->IsLine() && items->Items(i)->Enabled())
                    enabled.insert(items->Items(i)->Name());
            ui->PressKey(VK_ESCAPE);
            (void)menu;
        });
        ClickNode(c.node, mbRight);
        EXPECT_EQ(enabled, c.enabled);
    }
}

TEST_F(DirTreeTest, FolderContentsPicksAFileAndTreeSizeSumsTheFolder)
{
    TAutomation automation;
    Build(automation);
    tree->OpenPath((home / "기보 모음" / "2026").string());
    std::string picked;
    tree->OnFileChange = [&](TObject*, const std::string& file) { picked = file; };
    ui->WhenModal([this](TCustomForm* window) {
        auto* files = dynamic_cast<TListView*>(ui->Find(window, "Files"));
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(ui->Items(files),
            std::vector<std::string>{"a.sgf\t" + (home / "기보 모음" / "2026" / "a.sgf").string()});
        files->Items().Item(0)->SetSelected(true);
        ui->Click(ui->Find(window, "OkBtn"));
    });
    tree->OwnPopup()->RunCommand(8);
    EXPECT_EQ(picked, (home / "기보 모음" / "2026" / "a.sgf").string());
    EXPECT_EQ(tree->SelectedPath(), (home / "기보 모음" / "2026").string() + "/")
        << "the folder is opened again";

    ui->AnswerMessageBoxes({IDOK});
    tree->OwnPopup()->RunCommand(7);
    ASSERT_EQ(ui->MessageBoxLog().size(), 1u);
    EXPECT_NE(ui->MessageBoxLog()[0].find("3 Bytes"), std::string::npos) << ui->MessageBoxLog()[0];
}

// Tree Size of a large folder, with input that arrives during the walk: the walk is
// chosen from the menu and the keys or clicks are queued behind that choice. F5, the
// menu's commands and another Tree Size leave the tree alone until the walk is done; the
// box then names the folder walked. Escape stops the walk without a box.
TEST_F(DirTreeTest, InputDuringATreeSizeWalkLeavesTheTreeAlone)
{
    TAutomation automation;
    Build(automation);
    HeadlessBackend& backend = ui->Backend();
    auto key = [&](uint16_t vk) {
        backend.Key(vk, true);
        backend.Key(vk, false);
    };
    auto rightClick = [&](TTreeNode* node) {
        const TPoint p = tree->ClientToScreen(NodeCentre(tree, node));
        backend.MouseMove(p);
        backend.MouseButton(p, mbRight, true);
        backend.MouseButton(p, mbRight, false);
    };
    struct Case {
        const char* what;
        uint16_t key;          // pressed during the walk, or 0
        const char* menuItem;  // else clicked in the menu of a right click during the walk
        bool box;
    } cases[] = {
        {"F5", VK_F5, nullptr, true},
        {"Delete Folder", 0, "DelNode", true},
        {"New Folder", 0, "AddNode", true},
        {"another Tree Size", 0, "GetTreeSize", true},
        {"Escape", VK_ESCAPE, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home / "plain" / "big");
        for (int i = 0; i < 600; ++i)
            WriteFile(home / "plain" / "big" / ("f" + std::to_string(i)), "x");
        tree->ReLoad();
        tree->OpenPath((home / "plain" / "big").string());
        tree->SetFocus();
        ui->Settle();
        TTreeNode* big = tree->Selected();
        ASSERT_NE(big, nullptr);
        // A folder the tree has not seen yet: only a reload would show it.
        fs::create_directories(home / "plain" / "unseen");
        ui->AnswerMessageBoxes({IDYES, IDYES, IDYES});
        bool menuItemEnabled = false;
        const std::vector<std::string> boxes = TreeSizeWhile(
            big,
            [&] {
                if (c.key) key(c.key);
                if (c.menuItem) rightClick(big);
            },
            tree->OwnPopup()->Items(), c.menuItem, &menuItemEnabled);
        EXPECT_FALSE(menuItemEnabled);
        EXPECT_EQ(boxes.size(), c.box ? 1u : 0u);
        if (c.box && boxes.size() == 1) {
            EXPECT_NE(boxes[0].find("Folder \"big\""), std::string::npos) << boxes[0];
            EXPECT_NE(boxes[0].find("600 Bytes"), std::string::npos) << boxes[0];
        }
        EXPECT_TRUE(fs::is_directory(home / "plain" / "big"));
        EXPECT_FALSE(fs::exists(home / "plain" / "big" / "New Folder"));
        EXPECT_EQ(Find(Find(Drive(), "plain"), "unseen"), nullptr) << "no reload meanwhile";
        EXPECT_EQ(tree->Selected(), big);
        EXPECT_EQ(tree->CheckConsistency(), "");
        EXPECT_TRUE(ui->Problems().empty());
        fs::remove(home / "plain" / "unseen");
    }
}

// The tree's form closes while Tree Size walks, and its OnClose frees it: the form and
// the tree go while the walk runs the loop. The walk stops, no box comes, and nothing of
// the freed tree is touched afterwards (the ASan build watches).
TEST_F(DirTreeTest, ATreeSizeWalkStopsWhenItsFormIsFreed)
{
    TAutomation automation;
    Build(automation);
    for (int i = 0; i < 600; ++i)
        WriteFile(home / "plain" / "big" / ("f" + std::to_string(i)), "x");
    tree->ReLoad();
    tree->OpenPath((home / "plain" / "big").string());
    ui->Settle();
    bool freed = false;
    form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    form->OnDestroy = [&freed](TObject*) { freed = true; };
    auto* window = static_cast<HeadlessWindow*>(form->Window());
    ui->AnswerMessageBoxes({IDOK});
    ui->WhenModal([&](TCustomForm* menu) {
        ClickMenuItem(*ui, menu, tree->OwnPopup()->Items(), "GetTreeSize");
        ui->Backend().CloseRequest(window);  // arrives during the walk
    });
    ClickNode(tree->Selected(), mbRight);
    ui->Settle();
    EXPECT_TRUE(freed);
    form = nullptr;
    tree = nullptr;
    EXPECT_TRUE(ui->MessageBoxLog().empty()) << ui->MessageBoxLog()[0];
    EXPECT_TRUE(ui->Problems().empty());
}

// A file list attached to the tree while Tree Size walks: its keys and menu items that
// would make, delete, rename or paste folders (and reload the tree) do nothing until the
// walk is done, as the tree's own do not. Afterwards they work again.
TEST_F(DirTreeTest, AnAttachedFileListChangesNoFolderDuringATreeSizeWalk)
{
    TAutomation automation;
    Build(automation);
    for (int i = 0; i < 600; ++i)
        WriteFile(home / "plain" / "big" / ("f" + std::to_string(i)), "x");
    WriteFile(home / "plain" / "big" / "sub" / "in.txt", "in");
    tree->SetAlign(alLeft);
    tree->SetWidth(200);
    auto* list = Place<TQfFilelistView28>(form, "List", alClient);
    list->SetDirTree(tree);
    tree->ReLoad();
    tree->OpenPath((home / "plain" / "big").string());
    list->SetDirectory((home / "plain" / "big").string());
    ui->Settle();
    TTreeNode* big = tree->Selected();
    ASSERT_NE(big, nullptr);
    HeadlessBackend& backend = ui->Backend();
    auto selectSub = [&] {
        for (int i = 0; i < list->Items().Count(); ++i) {
            TListItem* item = list->Items().Item(i);
            item->SetSelected(item->Caption() == "sub");
            if (item->Caption() == "sub") list->SetItemFocused(item);
        }
    };
    // A click on the list's "sub", queued: it selects the item and focuses the list.
    auto clickSub = [&](TMouseButton button) {
        for (int i = 0; i < list->Items().Count(); ++i) {
            if (list->Items().Item(i)->Caption() != "sub") continue;
            const TRect r = list->ItemRect(list->Items().Item(i));
            const TPoint p = list->ClientToScreen(TPoint{r.Left + 20, (r.Top + r.Bottom) / 2});
            backend.MouseMove(p);
            backend.MouseButton(p, button, true);
            backend.MouseButton(p, button, false);
        }
    };
    struct Case {
        const char* what;
        uint16_t key;  // pressed in the list during the walk, or 0
        TShiftState shift;
        const char* menuItem;  // else clicked in the list's menu during the walk
    } cases[] = {
        {"Ctrl+N", 'N', ssCtrl, nullptr},
        {"Delete", VK_DELETE, 0, nullptr},
        {"F2", VK_F2, 0, nullptr},
        {"Ctrl+V", 'V', ssCtrl, nullptr},
        {"New Folder", 0, 0, "ItemFolder"},
        {"Delete item", 0, 0, "ItemDelete"},
        {"Rename", 0, 0, "ItemRename"},
        {"Paste", 0, 0, "ItemOpPaste"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree->OpenPath((home / "plain" / "big").string());
        ui->Settle();
        big = tree->Selected();
        // A folder the tree has not seen yet: only a reload would show it.
        fs::create_directories(home / "plain" / "unseen");
        list->SetFocus();
        selectSub();
        ui->PressKey('C', ssCtrl);  // something to paste
        ASSERT_FALSE(list->ClipboardEmpty());
        ui->AnswerMessageBoxes({IDOK});
        bool menuItemEnabled = false;
        const std::vector<std::string> boxes = TreeSizeWhile(
            big,
            [&] {
                if (c.key) {
                    clickSub(mbLeft);
                    if (c.shift & ssCtrl) backend.Key(VK_CONTROL, true);
                    backend.Key(c.key, true);
                    backend.Key(c.key, false);
                    if (c.shift & ssCtrl) backend.Key(VK_CONTROL, false);
                }
                if (c.menuItem) clickSub(mbRight);
            },
            list->OwnPopup()->Items(), c.menuItem, &menuItemEnabled);
        EXPECT_FALSE(menuItemEnabled);
        ASSERT_EQ(boxes.size(), 1u) << "only the tree size";
        EXPECT_NE(boxes[0].find("Folder \"big\""), std::string::npos) << boxes[0];
        EXPECT_FALSE(list->IsEditing());
        EXPECT_FALSE(fs::exists(home / "plain" / "big" / "New Folder"));
        EXPECT_FALSE(fs::exists(home / "plain" / "big" / "sub(2)"));
        EXPECT_EQ(ReadFile(home / "plain" / "big" / "sub" / "in.txt"), "in");
        EXPECT_EQ(Find(Find(Drive(), "plain"), "unseen"), nullptr) << "no reload meanwhile";
        EXPECT_EQ(tree->Selected(), big);
        EXPECT_EQ(tree->CheckConsistency(), "");
        EXPECT_TRUE(ui->Problems().empty());
        fs::remove(home / "plain" / "unseen");
    }
    // Without a walk the same keys act.
    list->SetFocus();
    ui->PressKey('N', ssCtrl);
    EXPECT_TRUE(fs::is_directory(home / "plain" / "big" / "New Folder"));
}

// Folders whose listing fails, at once or partway: an expansion shows what was read and
// tells the rest is missing; a folder that could not be looked into keeps its expand
// button; the folder-contents window tells too; Tree Size says its total is incomplete.
TEST_F(DirTreeTest, AFolderReadInPartIsToldNotShownShorter)
{
    TAutomation automation;
    Build(automation);
    const std::string eio = std::strerror(EIO);
    auto notRead = [&eio](const fs::path& folder) {
        return "The folder \"" + folder.string() + "\" could not be read whole.\r" + eio;
    };
    faults::TScope scope;

    faults::FailListing((home / "plain").string(), 0);
    ClickExpandButton(Drive());
    ASSERT_EQ(Drive()->Count(), 2);
    EXPECT_TRUE(ui->MessageBoxLog().empty());
    TTreeNode* plain = Find(Drive(), "plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->HasChildren()) << "not known to hold no folder";
    ClickExpandButton(plain);
    EXPECT_FALSE(plain->HasChildren()) << "read whole now: it holds none";
    EXPECT_EQ(faults::Dealt(), 1);

    // The drive's folder stops after one name: one node, and the user is told.
    tree->ReLoad();
    tree->Items().GetFirstNode()->Expand(false);
    faults::FailListing(home.string(), 1);
    ui->AnswerMessageBoxes({IDOK});
    ClickExpandButton(Drive());
    EXPECT_EQ(Drive()->Count(), 1);
    EXPECT_TRUE(Drive()->HasChildren());
    ASSERT_EQ(ui->MessageBoxLog().size(), 1u);
    EXPECT_EQ(ui->MessageBoxLog()[0], notRead(home));
    EXPECT_EQ(faults::Dealt(), 2);

    // The folder-contents window lists what it read and tells the rest is missing.
    const fs::path year = home / "기보 모음" / "2026";
    WriteFile(year / "b.sgf", "(;)");
    tree->ReLoad();
    tree->OpenPath(year.string());
    faults::FailListing(year.string(), 1);
    ui->AnswerMessageBoxes({IDOK});
    size_t listed = 0;
    FromMenu(tree->Selected(), "ShowFolderContents", [this, &listed](TCustomForm* window) {
        auto* files = dynamic_cast<TListView*>(ui->Find(window, "Files"));
        ASSERT_NE(files, nullptr);
        listed = static_cast<size_t>(files->Items().Count());
        ui->Click(ui->Find(window, "OkBtn"));
    });
    EXPECT_EQ(listed, 1u);
    ASSERT_EQ(ui->MessageBoxLog().size(), 2u);
    EXPECT_EQ(ui->MessageBoxLog()[1], notRead(year));

    // Tree Size: a sub-folder that cannot be read, or the folder itself read in part.
    struct Case {
        const char* what;
        fs::path folder, failing;
        size_t afterNames;
        const char* bytes;
    } const cases[] = {
        {"a sub-folder", home / "기보 모음", year, 0, " =  0 Bytes"},
        {"the folder itself", year, year, 1, " =  3 Bytes"},
        {"read whole", year, home / "plain", 0, " =  6 Bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree->OpenPath(c.folder.string());
        faults::Clear();
        faults::FailListing(c.failing.string(), c.afterNames);
        ui->AnswerMessageBoxes({IDOK});
        const size_t before = ui->MessageBoxLog().size();
        FromMenu(tree->Selected(), "GetTreeSize");
        ASSERT_EQ(ui->MessageBoxLog().size(), before + 1);
        const std::string box = ui->MessageBoxLog().back();
        EXPECT_NE(box.find(c.bytes), std::string::npos) << box;
        const bool whole = c.failing == home / "plain";
        EXPECT_EQ(faults::Dealt(), whole ? 0 : 1);
        EXPECT_EQ(
            box.find("Incomplete: 1 folder(s) could not be read") != std::string::npos, !whole)
            << box;
    }
    // A folder gone meanwhile is not taken for an empty one.
    fs::create_directories(home / "gone");
    tree->ReLoad();
    tree->OpenPath((home / "gone").string());
    fs::remove(home / "gone");
    ui->AnswerMessageBoxes({IDOK});
    FromMenu(tree->Selected(), "GetTreeSize");
    EXPECT_NE(ui->MessageBoxLog().back().find("Incomplete: 1 folder(s) could not be read"),
        std::string::npos)
        << ui->MessageBoxLog().back();
    EXPECT_EQ(tree->CheckConsistency(), "");
    EXPECT_TRUE(ui->Problems().empty());
}

TEST_F(DirTreeTest, F5ReloadsAndAVanishedFolderIsReported)
{
    TAutomation automation;
    Build(automation);
    tree->OpenPath((home / "plain").string());
    fs::create_directories(home / "plain" / "fresh");
    tree->SetFocus();
    ui->PressKey(VK_F5);
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_EQ(tree->Selected()->Text(), "plain");
    EXPECT_NE(Find(tree->Selected(), "fresh"), nullptr) << "reloaded from the disk";
    tree->OpenPath((home / "plain" / "fresh").string());
    fs::remove(home / "plain" / "fresh");
    ui->AnswerMessageBoxes({IDOK});
    tree->OwnPopup()->RunCommand(3);
    ASSERT_EQ(ui->MessageBoxLog().size(), 1u);
    EXPECT_NE(ui->MessageBoxLog()[0].find((home / "plain" / "fresh").string() + "not found"),
        std::string::npos);
}

TEST_F(DirTreeTest, RemoteFoldersAreNotProbedAndAMissingMediumWarns)
{
    const std::string remote = home.string() + "/";
    const std::string removable = (root / "no-medium").string() + "/";
    SetDriveProvider([remote, removable] {
        return std::vector<TDrive>{
            {remote, "Server", DRIVE_REMOTE}, {removable, "USB", DRIVE_REMOVABLE}};
    });
    TAutomation automation;
    Build(automation);
    Drive()->Expand(false);
    TTreeNode* plain = Find(Drive(), "plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->HasChildren()) << "on a network drive every folder may have some";
    int changes = 0;
    tree->OnDirChange = [&](TObject*, const std::string&) { ++changes; };
    ui->AnswerMessageBoxes({IDOK});
    ClickNode(Drive()->GetNextSibling());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(tree->SelectedPath(), removable);
    ASSERT_EQ(ui->MessageBoxLog().size(), 1u);
    EXPECT_NE(ui->MessageBoxLog()[0].find("not ready"), std::string::npos);
}

}  // namespace
