// The file list over a scratch folder: columns, sizes, sorting, masks and filters, the
// parent entry, rename in place, the commands and their keys, and the folder combo.
#include "SetupTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstring>

#include "platform/core/StrUtils.h"
#include "platform/core/TextCodec.h"
#include "platform/graphics/BmpCodec.h"
#include "platform/sys/testing/InjectedFaults.h"
#include "platform/sys/tests/ChildRun.h"
#include "platform/sys/tests/TempHome.h"
#include "platform/sys/tests/TreeListing.h"
#include "platform/ui/Clipboard.h"
#include "setup/QfDirTree21.h"
#include "setup/QfDirTree21PopUp.h"
#include "setup/QfDirTreeCombo28.h"
#include "setup/QfFilelistView28.h"
#include "setup/QfFilelistView28PopUp.h"
#include "setup/RtfText.h"

namespace {

// A writer that comes by a pipe now and then: a reader that waits on the pipe is freed,
// and the writer leaves `mark`, so a wait shows as a failure, not as a hung test.
pid_t StartPipeVisitor(const fs::path& pipe, const fs::path& mark)
{
    // The child tries every 10 ms, 1000 times, about ten seconds in all, then exits. The parent
    // gets the child's pid, or -1 if fork failed, which callers check with ASSERT_GT.
    const pid_t writer = ::fork();
    if (writer == 0) {
        for (int i = 0; i < 1000; ++i) {
            // With O_NONBLOCK, opening a FIFO for writing fails unless some reader has it open. So
            // the mark is written only when a reader is waiting on the pipe, and this open also
            // lets that reader go on.
            const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(::open(mark.c_str(), O_WRONLY | O_CREAT, 0644));
                ::close(fd);
            }
            ::usleep(10000);
        }
        ::_exit(0);
    }
    return writer;
}

// Kills the writer at once and reaps it, so no zombie outlives the test.
void StopPipeVisitor(pid_t writer)
{
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
}

// Shared fixture: Build makes the records folder and a list over it, and the helpers then find and
// select items by their captions.
struct FileListTest : SetupTest {
    // Points at the TAutomation owned by the test body, so it is valid only while that test runs.
    TAutomation* ui = nullptr;
    TForm* form = nullptr;
    TQfFilelistView28* list = nullptr;
    fs::path dir;

    // Build must run before any helper. Its files give three sizes (9 KB, 10 KB and one byte), an
    // upper-case extension, a hidden file, a read-only file, and two folders, one with a Hangul
    // name.
    void Build(TAutomation& automation)
    {
        ui = &automation;
        dir = home / "records";
        WriteFile(dir / "b.txt", std::string(9 * 1024, 'b'));
        WriteFile(dir / "a.sgf", std::string(10 * 1024, 'a'));
        WriteFile(dir / "c d.TXT", "1");
        WriteFile(dir / ".hidden", "h");
        WriteFile(dir / "locked.txt", "r", 0444);
        fs::create_directories(dir / "zeta");
        fs::create_directories(dir / "기보");
        form = TestForm(560, 400);
        list = Place<TQfFilelistView28>(form, "List", alClient);
        form->Show();
        list->SetDirectory(dir.string());
        // Settle lets the list finish filling before the test reads its items.
        ui->Settle();
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        for (int i = 0; i < list->Items().Count(); ++i)
            out.push_back(list->Items().Item(i)->Caption());
        return out;
    }
    // Returns the first item whose caption matches exactly, or nullptr.
    TListItem* Item(const std::string& caption)
    {
        for (int i = 0; i < list->Items().Count(); ++i)
            if (list->Items().Item(i)->Caption() == caption) return list->Items().Item(i);
        return nullptr;
    }
    // Every caption must name a listed item and the list of captions must not be empty, since both
    // the item and the first caption are dereferenced; the first caption gets the focus.
    void Select(std::initializer_list<const char*> captions)
    {
        list->ClearSelection();
        for (const char* c : captions) Item(c)->SetSelected(true);
        list->SetItemFocused(Item(*captions.begin()));
        list->SetFocus();
    }
};

TEST_F(FileListTest, ListsFoldersFirstWithSizesAndSortsByEachColumn)
{
    TAutomation automation;
    Build(automation);
    // The parent entry comes first, then folders, then files by name; .hidden sorts before a.sgf
    // because a dot comes before letters.
    EXPECT_EQ(Names(),
        (std::vector<std::string>{
            " Parent", "zeta", "기보", ".hidden", "a.sgf", "b.txt", "c d.TXT", "locked.txt"}));
    // 9216 bytes show as 9 KB and the one-byte file as 1 KB; a folder's size cell is a single
    // space.
    EXPECT_EQ(Item("b.txt")->SubItem(0), "9 KB");
    EXPECT_EQ(Item("c d.TXT")->SubItem(0), "1 KB");
    EXPECT_EQ(Item("zeta")->SubItem(0), " ");
    // SubItem(3) holds the attribute letters, SubItem(5) the type word, and SubItem(2) a date and
    // time of fixed width, 16 characters.
    EXPECT_EQ(Item("locked.txt")->SubItem(3), "R");
    EXPECT_EQ(Item(".hidden")->SubItem(3), "H");
    EXPECT_EQ(Item("a.sgf")->SubItem(5), "file");
    EXPECT_EQ(Item("a.sgf")->SubItem(2).size(), std::string("2026-01-01 00:00").size());

    // Size: numeric order, the parent first both ways.
    ui->ClickAt(list, TPoint{165 + 30, 5});
    // The click lands 30 pixels into the size column, which begins after the 165-pixel name
    // column.
    EXPECT_EQ(list->SortColumn(), 1);
    auto names = Names();
    EXPECT_EQ(names.front(), " Parent");
    // The first click orders by size, largest first: after the parent and the two folders, index 3
    // is the 10 KB a.sgf.
    EXPECT_EQ(names[3], "a.sgf") << "the largest file first when reversed";
    // The second click reverses the order, leaving a.sgf last with the 9 KB b.txt before it.
    ui->ClickAt(list, TPoint{165 + 30, 5});
    names = Names();
    EXPECT_EQ(names.front(), " Parent");
    EXPECT_EQ(names.back(), "a.sgf");
    EXPECT_LT(std::find(names.begin(), names.end(), "b.txt"),
        std::find(names.begin(), names.end(), "a.sgf"))
        << "9 KB before 10 KB";
    // Type, date and attributes sort too; a reload sorts by name again.
    for (int x : {165 + 75 + 30, 165 + 75 + 95 + 30, 165 + 75 + 95 + 125 + 10}) {
        // The x positions add the size (75), type (95) and date (125) widths to reach the type,
        // date and attribute columns. After each sort the parent stays first and CheckConsistency
        // reports nothing.
        ui->ClickAt(list, TPoint{x, 5});
        EXPECT_EQ(Names().front(), " Parent");
        EXPECT_EQ(list->CheckConsistency(), "");
    }
    list->Reload();
    // After the reload the name order is descending, which puts 기보 before zeta at index 1.
    EXPECT_EQ(Names()[1], "기보") << "descending by name after a reload from another column";
}

TEST_F(FileListTest, ClicksAndArrowKeysReportTheItem)
{
    TAutomation automation;
    Build(automation);
    std::vector<std::string> reported;
    // OnItemChange receives full paths, once for the click and once for the Down key.
    list->OnItemChange = [&](TObject*, const std::string& item) { reported.push_back(item); };
    const TRect r = list->ItemRect(Item("a.sgf"));
    // x = 30 lies in the name column, and y is the middle of a.sgf's row.
    ui->ClickAt(list, TPoint{30, (r.Top + r.Bottom) / 2});
    ui->PressKey(VK_DOWN);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0], (dir / "a.sgf").string());
    EXPECT_EQ(reported[1], (dir / "b.txt").string());
    EXPECT_EQ(list->SelectedItem(), (dir / "b.txt").string());
}

TEST_F(FileListTest, LanguagesGiveColumnsMenusAndTexts)
{
    TAutomation automation;
    Build(automation);
    struct Case {
        TLanguage language;
        const char* firstColumn;
        const char* firstItem;
        const char* newFolder;
    } cases[] = {{lnFrench, "이름", "&열기", "새 폴더"},
        {lnGerman, "Dateiname", "Ö&ffnen", "Neuer Ordner"},
        {lnSpanish, "Nombre", "&Abrir", "Nueva carpeta"},
        {lnEnglish, "Name", "&Open", "New Folder"}};
    // Each SetLanguage replaces the column captions, the popup's first item and the shared
    // ExplorerTexts, as the NewFolderName check shows.
    for (const Case& c : cases) {
        list->SetLanguage(c.language);
        EXPECT_EQ(list->Columns()[0].Caption, c.firstColumn);
        EXPECT_EQ(list->OwnPopup()->Items()->Items(0)->Caption(), c.firstItem);
        EXPECT_EQ(ExplorerTexts().NewFolderName, c.newFolder);
    }
    // A tree made on the same form takes its own language, Portuguese here, for its popup.
    auto* tree = new TQfDirTree21(form);
    tree->SetLanguage(lnPortuguese);
    EXPECT_EQ(tree->OwnPopup()->Items()->Items(0)->Caption(), "&Nova pasta");
}

TEST_F(FileListTest, MasksAndAttributeFilters)
{
    TAutomation automation;
    Build(automation);
    // Spaces around the patterns are ignored and ; separates them. Matching ignores case, since c
    // d.TXT passes *.txt, and .hidden matches neither pattern.
    list->SetMask("  *.sgf ; *.txt ");
    EXPECT_EQ(Names(),
        (std::vector<std::string>{
            " Parent", "zeta", "기보", "a.sgf", "b.txt", "c d.TXT", "locked.txt"}));
    // A mask of nothing but spaces shows all 8 items again.
    list->SetMask("   ");
    EXPECT_EQ(list->Items().Count(), 8);
    // The archive filter drops the hidden file and the read-only file.
    list->SetFileType(FileTypeOf(ftArchive));
    EXPECT_EQ(Item(".hidden"), nullptr);
    EXPECT_EQ(Item("locked.txt"), nullptr);
    // Hiding folders removes the parent entry as well.
    list->SetShowFolders(false);
    EXPECT_EQ(Item("zeta"), nullptr);
    EXPECT_EQ(Item(" Parent"), nullptr);
}

TEST_F(FileListTest, RenamesInPlaceAndRefusesReadOnlyFiles)
{
    TAutomation automation;
    Build(automation);
    Select({"b.txt"});
    // F2 opens the in-place editor; typing the name ending in a carriage return commits the rename
    // on disk.
    ui->PressKey(VK_F2);
    ASSERT_TRUE(list->IsEditing());
    ui->TypeText("바둑.txt\r");
    EXPECT_TRUE(fs::exists(dir / "바둑.txt"));
    EXPECT_FALSE(fs::exists(dir / "b.txt"));
    ASSERT_NE(Item("바둑.txt"), nullptr);
    // A name that is taken is refused with the error box.
    Select({"바둑.txt"});
    // Two OK answers are queued: one for the taken-name box now, one for the read-only box below.
    ui->AnswerMessageBoxes({IDOK, IDOK});
    ui->PressKey(VK_F2);
    ui->TypeText("a.sgf\r");
    EXPECT_TRUE(fs::exists(dir / "바둑.txt"));
    // a.sgf keeps its 10 KB, so the refused rename did not overwrite it.
    EXPECT_EQ(ReadFile(dir / "a.sgf").size(), 10u * 1024);
    Select({"locked.txt"});
    ui->PressKey(VK_F2);
    // A read-only file never enters editing; a box is shown instead.
    EXPECT_FALSE(list->IsEditing());
    ASSERT_EQ(ui->MessageBoxLog().size(), 2u);
    EXPECT_NE(ui->MessageBoxLog()[1].find("It's ReadOnly"), std::string::npos);
}

TEST_F(FileListTest, DeleteAsksThenTrashesFilesButNeverTheParent)
{
    TAutomation automation;
    Build(automation);
    // One item by name, in the list's language; No changes nothing.
    list->SetLanguage(lnFrench);
    Select({"a.sgf"});
    // IDNO answers the question, and both the file and its item stay.
    ui->AnswerMessageBoxes({IDNO});
    ui->PressKey(VK_DELETE);
    ASSERT_EQ(ui->MessageBoxLog().size(), 1u);
    // With one item selected, the question names it in quotes.
    EXPECT_EQ(ui->MessageBoxLog()[0], "\"a.sgf\"을(를) 휴지통으로 옮길까요?");
    EXPECT_TRUE(fs::exists(dir / "a.sgf"));
    EXPECT_NE(Item("a.sgf"), nullptr);

    list->SetLanguage(lnEnglish);
    list->SetFocus();
    ui->PressKey('A', ssCtrl);
    // Ctrl+A selects every item, the parent entry included, since the counts match.
    EXPECT_EQ(list->SelCount(), list->Items().Count());
    ui->AnswerMessageBoxes({IDNO});
    ui->PressKey(VK_DELETE);
    ASSERT_EQ(ui->MessageBoxLog().size(), 2u);
    // The 8 selected items count as 7: the parent entry is left out of the question and out of the
    // deletion.
    EXPECT_EQ(ui->MessageBoxLog()[1], "Move these 7 items to the trash?")
        << "the parent is no item";
    EXPECT_EQ(list->SelCount(), list->Items().Count());
    // Answering Yes trashes the seven, leaving dir empty and the parent entry in place.
    ui->AnswerMessageBoxes({IDYES});
    ui->PressKey(VK_DELETE);
    EXPECT_TRUE(fs::is_directory(home)) << "the parent entry stays";
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_TRUE(fs::is_empty(dir));
    // A trashed file goes to files/, with a matching .trashinfo in info/, under the trash folder
    // in root/data.
    EXPECT_TRUE(fs::exists(root / "data" / "Trash" / "files" / "a.sgf"));
    EXPECT_TRUE(fs::exists(root / "data" / "Trash" / "info" / "a.sgf.trashinfo"));
    EXPECT_EQ(Names(), std::vector<std::string>{" Parent"});
}

TEST_F(FileListTest, CopiesPastesAndMakesNumberedNewFolders)
{
    TAutomation automation;
    Build(automation);
    ui->AnswerMessageBoxes({IDOK});
    list->SetFocus();
    // Paste with nothing copied raises the No file(s) selected box, answered by the queued IDOK.
    list->Paste();
    ASSERT_EQ(ui->MessageBoxLog().size(), 1u);
    EXPECT_NE(ui->MessageBoxLog()[0].find("No file(s) selected"), std::string::npos);

    Select({"a.sgf", "c d.TXT"});
    ui->PressKey('C', ssCtrl);
    list->SetDirectory((dir / "zeta").string());
    EXPECT_EQ(Names(), std::vector<std::string>{" Parent"});
    // The paste copies and leaves the sources in place, then empties the list's own clipboard;
    // zeta holds the parent entry and the two files, 3 items.
    ui->PressKey('V', ssCtrl);
    EXPECT_TRUE(fs::exists(dir / "zeta" / "a.sgf"));
    EXPECT_TRUE(fs::exists(dir / "zeta" / "c d.TXT"));
    EXPECT_TRUE(fs::exists(dir / "a.sgf"));
    EXPECT_TRUE(list->ClipboardEmpty());
    EXPECT_EQ(list->Items().Count(), 3);

    for (int i = 0; i < 3; ++i) {
        // Each Ctrl+N leaves a folder on disk and opens its name for editing. Escape keeps the
        // default name, so the second and third folders get (2) and (3).
        ui->PressKey('N', ssCtrl);
        ASSERT_TRUE(list->IsEditing());
        ui->PressKey(VK_ESCAPE);
    }
    EXPECT_TRUE(fs::is_directory(dir / "zeta" / "New Folder"));
    EXPECT_TRUE(fs::is_directory(dir / "zeta" / "New Folder(2)"));
    EXPECT_TRUE(fs::is_directory(dir / "zeta" / "New Folder(3)"));

    // Backspace goes up and selects the folder just left.
    ui->PressKey(VK_BACK);
    // Backspace returns to the parent folder, with a trailing slash, and selects zeta, the folder
    // just left.
    EXPECT_EQ(list->Directory(), dir.string() + "/");
    ASSERT_NE(list->Selected(), nullptr);
    EXPECT_EQ(list->Selected()->Caption(), "zeta");
}

TEST_F(FileListTest, SendsFileNamesToTheClipboardAndCountsLargeSizes)
{
    TAutomation automation;
    Build(automation);
    // ftruncate to 5 << 30 makes a 5 GiB sparse file, so the selected size must be counted in 64
    // bits.
    const int fd = ::open((dir / "huge.bin").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 5ll << 30), 0);
    ::close(fd);
    list->Reload();
    Select({"huge.bin", "a.sgf", "b.txt"});
    // 5 GiB plus a.sgf's 10 KB and b.txt's 9 KB, that is 19 × 1024 bytes added.
    EXPECT_EQ(list->SelectedSize(), (5ull << 30) + 19 * 1024);
    EXPECT_EQ(list->SelectedNumber(), 3);
    // Command 32 puts the three selected names on the clipboard one per line, hence two newlines
    // between them.
    list->OwnPopup()->RunCommand(32);
    const std::string text = Clipboard()->AsText();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    Select({"b.txt"});
    // Command 31 puts b.txt's contents on the clipboard, 9216 bytes of b.
    list->OwnPopup()->RunCommand(31);
    EXPECT_EQ(Clipboard()->AsText(), std::string(9 * 1024, 'b'));
    list->OwnPopup()->UpdateStates();
    // Popup item 1 is enabled for a .txt file and disabled for huge.bin.
    EXPECT_TRUE(list->OwnPopup()->Items()->Items(1)->Enabled()) << "View for a .txt file";
    Select({"huge.bin"});
    list->OwnPopup()->UpdateStates();
    EXPECT_FALSE(list->OwnPopup()->Items()->Items(1)->Enabled());
}

// Send To, Clipboard as Contents, as a user picks it: a right click on the file, the
// submenu, the item. Text files go as text, RTF as rich text with its plain text, BMP as
// a picture; WMF has no reader here.
TEST_F(FileListTest, ClipboardAsContentsOffersTextRichTextOrAPicture)
{
    TAutomation automation;
    Build(automation);
    const std::string rtf =
        ReadFile(fs::path(KESTRUN_SOURCE_DIR) / "setup/tests/data/record-note.rtf");
    WriteFile(dir / "note.rtf", rtf);
    // A 3 × 2 picture whose pixel (x, y) is RGB(40x, 100y, 7), so pixel (2, 1) is RGB(80, 100, 7).
    TBitmap picture(3, 2, pf24bit);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            picture.Canvas()->SetPixels(x, y, static_cast<TColor>(RGB(40 * x, 100 * y, 7)));
    const std::vector<uint8_t> bmp = EncodeBmp(picture);
    WriteFile(dir / "board.BMP", std::string(bmp.begin(), bmp.end()));
    WriteFile(dir / "broken.bmp", "BM not a picture");
    WriteFile(dir / "chart.wmf", "\xD7\xCD\xC6\x9A");
    // Stored in code page 949; the clipboard text must come back as UTF-8.
    WriteFile(dir / "기보.txt", Utf8ToCp949("흑 백"));
    // Code page 949 whose Hangul is two-byte UTF-8 too, and UTF-8 Latin without a mark.
    WriteFile(dir / "own.txt", Utf8ToCp949("(;PB[홍창호]C[창호 호])"));
    WriteFile(dir / "latin.txt", "Müller, José Ångström");
    list->Reload();
    // Right click, Send To, then Clipboard as Contents; false when it was disabled.
    auto send = [&](const std::string& caption) {
        Select({caption.c_str()});
        bool enabled = false;
        // The modal handlers are queued in the order the menus open: the popup's SubMenuSend item
        // first, then Send_To1 in the submenu. The right click below opens the popup, and send
        // returns whether Send_To1 was enabled.
        ui->WhenModal([&](TCustomForm* menu) {
            ClickMenuItem(*ui, menu, list->OwnPopup()->Items(), "SubMenuSend");
        });
        ui->WhenModal([&](TCustomForm* submenu) {
            enabled = list->OwnPopup()->SendToMenu()->Items(1)->Enabled();
            ClickMenuItem(*ui, submenu, list->OwnPopup()->SendToMenu(), "Send_To1");
            // A disabled item keeps the menu open; a click outside closes it.
            if (!enabled) ui->ClickAt(submenu->Controls(0), TPoint{-30, -30});
        });
        const TRect r = list->ItemRect(Item(caption));
        // mbRight opens the popup, and Settle lets both handlers run before send returns.
        ui->ClickAt(list, TPoint{r.Left + 20, (r.Top + r.Bottom) / 2}, mbRight);
        ui->Settle();
        return enabled;
    };
    // A known starting text, so a failed send can be told from one that changed the clipboard.
    Clipboard()->SetAsText("before");
    ASSERT_TRUE(send("note.rtf"));
    EXPECT_EQ(Clipboard()->AsRichText(), rtf);
    EXPECT_EQ(Clipboard()->AsText(), RtfPlainText(rtf));
    // rfind at position 0 checks that the plain text starts with this line.
    EXPECT_EQ(Clipboard()->AsText().rfind("기보 Black\tWhite", 0), 0u);
    ASSERT_TRUE(send("board.BMP"));
    const std::optional<TBitmap> image = Clipboard()->AsImage();
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->Width(), 3);
    ASSERT_EQ(image->Height(), 2);
    // Masking off the top byte compares only the colour.
    EXPECT_EQ(image->GetPixel(2, 1) & 0xFFFFFF, RGB(80, 100, 7));
    EXPECT_EQ(Clipboard()->AsText(), "") << "the picture alone";
    ASSERT_TRUE(send("own.txt"));
    EXPECT_EQ(Clipboard()->AsText(), "(;PB[홍창호]C[창호 호])");
    ASSERT_TRUE(send("latin.txt"));
    EXPECT_EQ(Clipboard()->AsText(), "Müller, José Ångström");
    ASSERT_TRUE(send("기보.txt"));
    EXPECT_EQ(Clipboard()->AsText(), "흑 백");
    EXPECT_EQ(Clipboard()->AsRichText(), "");
    EXPECT_FALSE(Clipboard()->AsImage().has_value());
    ui->AnswerMessageBoxes({IDOK});
    // A .bmp file that is not a picture raises one box naming the file, and the clipboard keeps
    // the earlier 흑 백.
    ASSERT_TRUE(send("broken.bmp"));
    ASSERT_EQ(ui->MessageBoxLog().size(), 1u);
    EXPECT_NE(ui->MessageBoxLog()[0].find("broken.bmp"), std::string::npos);
    EXPECT_EQ(Clipboard()->AsText(), "흑 백") << "the clipboard keeps what it had";
    // The WMF item is disabled, so send returns false and the clipboard stays as it was.
    EXPECT_FALSE(send("chart.wmf"));
    EXPECT_EQ(Clipboard()->AsText(), "흑 백");

    // A pipe or a device named like a text file is refused at once with the same message,
    // never waited on.
    const fs::path pipe = dir / "pipe.txt", waited = root / "waited";
    // A FIFO named pipe.txt, and a link to /dev/null named null.txt.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    fs::create_symlink("/dev/null", dir / "null.txt");
    list->Reload();
    // If the list ever opened pipe.txt for reading and blocked, the visitor would free it and
    // leave waited behind.
    const pid_t writer = StartPipeVisitor(pipe, waited);
    ASSERT_GT(writer, 0);
    for (const char* name : {"pipe.txt", "null.txt"}) {
        SCOPED_TRACE(name);
        const size_t boxes = ui->MessageBoxLog().size();
        ui->AnswerMessageBoxes({IDOK});
        ASSERT_TRUE(send(name));
        ASSERT_EQ(ui->MessageBoxLog().size(), boxes + 1);
        // Each is refused with the copy error box naming its full path.
        EXPECT_EQ(ui->MessageBoxLog().back(), "ERROR - Can't copy file " + (dir / name).string());
        EXPECT_EQ(Clipboard()->AsText(), "흑 백");
    }
    StopPipeVisitor(writer);
    // With no waited file, no reader ever waited on the pipe.
    EXPECT_FALSE(fs::exists(waited)) << "the pipe was waited on";
    EXPECT_TRUE(ui->Problems().empty());
}

// Send To, DeskTop as ShortCut, with a pipe where the desktop's user-dirs.dirs should be:
// the pipe is never waited on, and the shortcut goes to the default desktop folder.
TEST_F(FileListTest, SendToDesktopNeverWaitsOnAPipeForTheDesktopFolder)
{
    TAutomation automation;
    Build(automation);
    // A FIFO stands where the desktop folder setting is read from, with the visitor there to catch
    // any open that blocks.
    const fs::path pipe = root / "config" / "user-dirs.dirs", waited = root / "waited";
    fs::create_directories(pipe.parent_path());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const pid_t writer = StartPipeVisitor(pipe, waited);
    ASSERT_GT(writer, 0);
    Select({"a.sgf"});
    ui->WhenModal([&](TCustomForm* menu) {
        ClickMenuItem(*ui, menu, list->OwnPopup()->Items(), "SubMenuSend");
    });
    ui->WhenModal([&](TCustomForm* submenu) {
        // Send_To3 in the submenu makes the desktop shortcut.
        ClickMenuItem(*ui, submenu, list->OwnPopup()->SendToMenu(), "Send_To3");
    });
    const TRect r = list->ItemRect(Item("a.sgf"));
    ui->ClickAt(list, TPoint{r.Left + 20, (r.Top + r.Bottom) / 2}, mbRight);
    ui->Settle();
    StopPipeVisitor(writer);
    EXPECT_FALSE(fs::exists(waited)) << "the pipe was waited on";
    // The shortcut is a link in home/Desktop to the file's full path, made without any box.
    EXPECT_EQ(fs::read_symlink(home / "Desktop" / "a.sgf"), dir / "a.sgf");
    EXPECT_TRUE(ui->MessageBoxLog().empty());
    EXPECT_TRUE(ui->Problems().empty());
}

// Send To, Any Folder, Browse: the folder picked in the browser is offered in the box,
// the file is copied there, and the browser left the list's language alone.
TEST_F(FileListTest, SendToAFolderPickedInTheBrowser)
{
    TAutomation automation;
    Build(automation);
    list->SetLanguage(lnFrench);
    Select({"a.sgf"});
    // The handlers run in the order the forms appear: the send box, the browser it opens, then the
    // box once more.
    ui->WhenModal([&](TCustomForm* box) {
        EXPECT_EQ(box->Caption(), "다른폴더에 보내세요");
        ui->Click(ui->Find(box, "BrowseBtn"));
    });
    ui->WhenModal([&](TCustomForm* browser) {
        auto* tree = dynamic_cast<TCustomTreeView*>(ui->Find(browser, "Tree"));
        ASSERT_NE(tree, nullptr);
        // The first child of the top node is the drive. It is expanded and settled before records,
        // and then zeta, can be found.
        TTreeNode* drive = tree->Items().GetFirstNode()->GetFirstChild();
        drive->Expand(false);
        ui->Settle();
        TTreeNode* records = ChildNode(drive, "records");
        ASSERT_NE(records, nullptr);
        records->Expand(false);
        ui->Settle();
        TTreeNode* zeta = ChildNode(records, "zeta");
        ASSERT_NE(zeta, nullptr);
        ui->ClickAt(tree, NodeCentre(tree, zeta));
        ui->Click(ui->Find(browser, "OkBtn"));
    });
    ui->WhenModal([&](TCustomForm* box) {
        // The picked folder comes back into the box with a trailing slash.
        EXPECT_EQ(ui->Text(ui->Find(box, "PathEdit")), (dir / "zeta").string() + "/");
        ui->Click(ui->Find(box, "OkBtn"));
    });
    // Command 30 opens the any-folder box that the handlers above drive.
    list->OwnPopup()->RunCommand(30);
    EXPECT_EQ(ReadFile(dir / "zeta" / "a.sgf"), ReadFile(dir / "a.sgf"));
    Select({"locked.txt"});
    ui->AnswerMessageBoxes({IDOK});
    ui->PressKey(VK_F2);
    ASSERT_EQ(ui->MessageBoxLog().size(), 1u);
    // The list shows the same box text as before the browser ran, so the browser left the list's
    // texts unchanged.
    EXPECT_EQ(ui->MessageBoxLog()[0], "읽기전용입니다") << "the texts are still the list's";
    EXPECT_TRUE(ui->Problems().empty());
}

// Paste (after Ctrl+C or Ctrl+X) and Send To, Any Folder, onto a name that is taken in the
// target folder: the taken entry is neither entered nor followed, the user is told which
// item, and nothing moves, neither in the target, nor outside it, nor at the source.
TEST_F(FileListTest, PasteAndSendToNeverEnterOrFollowATakenName)
{
    TAutomation automation;
    Build(automation);
    // Each of the five cases runs three ways, 15 runs in all.
    enum TWay { kCopy, kCut, kSendTo };
    const char* const kWayNames[] = {", copy", ", cut", ", send to"};
    struct Case {
        const char* what;
        const char* item;   // in the source folder: "a.txt" a file, "docs" a folder
        const char* taken;  // what holds that name in the target folder
    } cases[] = {
        {"file onto a file", "a.txt", "file"},
        {"folder onto a folder", "docs", "folder"},
        {"folder onto a link to a folder", "docs", "link to a folder"},
        {"file onto a link to a folder", "a.txt", "link to a folder"},
        {"file onto a dangling link", "a.txt", "dangling link"},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (TWay way : {kCopy, kCut, kSendTo}) {
            SCOPED_TRACE(std::string(c.what) + kWayNames[way]);
            // Each run gets its own caseN folder, so no run sees another's files.
            const fs::path base = home / ("case" + std::to_string(n++));
            const fs::path from = base / "from", to = base / "to", outside = base / "outside";
            WriteFile(from / "a.txt", "new");
            WriteFile(from / "docs" / "in.txt", "in");
            WriteFile(to / "keep.txt", "keep");
            fs::create_directories(outside);
            // The taken name is made as a file, a folder holding keep.txt, a link to outside, or a
            // link to the missing base/nowhere.
            const std::string taken = c.taken;
            if (taken == "file")
                WriteFile(to / c.item, "old");
            else if (taken == "folder")
                WriteFile(to / c.item / "keep.txt", "kept");
            else if (taken == "link to a folder")
                fs::create_directory_symlink(outside, to / c.item);
            else
                fs::create_symlink(base / "nowhere", to / c.item);
            // Listings of the source and the target are taken before the attempt, and both must
            // match afterwards.
            const std::string sourceBefore = TreeListing(from), targetBefore = TreeListing(to);

            list->SetDirectory(from.string());
            Select({c.item});
            const size_t boxesBefore = ui->MessageBoxLog().size();
            // Two OK answers are queued, but exactly one box must appear.
            ui->AnswerMessageBoxes({IDOK, IDOK});
            if (way == kSendTo) {
                ui->WhenModal([&](TCustomForm* menu) {
                    ClickMenuItem(*ui, menu, list->OwnPopup()->Items(), "SubMenuSend");
                });
                ui->WhenModal([&](TCustomForm* submenu) {
                    ClickMenuItem(*ui, submenu, list->OwnPopup()->SendToMenu(), "Send_To0");
                });
                // The third modal form is the path box; the target path followed by a carriage
                // return confirms it.
                ui->WhenModal([&](TCustomForm*) { ui->TypeText(to.string() + "\r"); });
                const TRect r = list->ItemRect(Item(c.item));
                ui->ClickAt(list, TPoint{r.Left + 20, (r.Top + r.Bottom) / 2}, mbRight);
                ui->Settle();
            } else {
                ui->PressKey(way == kCut ? 'X' : 'C', ssCtrl);
                list->SetDirectory(to.string());
                list->SetFocus();
                ui->PressKey('V', ssCtrl);
            }
            // Only the boxes raised by this run are compared.
            const std::vector<std::string> boxes(
                ui->MessageBoxLog().begin() + static_cast<long>(boxesBefore),
                ui->MessageBoxLog().end());
            EXPECT_EQ(boxes,
                std::vector<std::string>{"\"" + std::string(c.item) + "\" already exists !"});
            EXPECT_EQ(TreeListing(from), sourceBefore);
            EXPECT_EQ(TreeListing(to), targetBefore);
            // outside stays empty, so nothing followed the link into it.
            EXPECT_TRUE(fs::is_empty(outside));
            EXPECT_TRUE(ui->Problems().empty());
        }
    }
}

// The list shown over `folder` on a form of its own, for a test part in a child process.
struct ChildList {
    // Members are built in declaration order: the automation first, then the form, then the list
    // placed on it.
    TAutomation ui;
    TForm* form = TestForm(560, 400);
    TQfFilelistView28* list = Place<TQfFilelistView28>(form, "List", alClient);
    // Shows the form, opens folder and focuses the list so that the key presses reach it.
    explicit ChildList(const fs::path& folder)
    {
        form->Show();
        list->SetDirectory(folder.string());
        ui.Settle();
        list->SetFocus();
    }
    // Ctrl+A and Ctrl+C (or Ctrl+X) here, then Ctrl+V in `target`.
    void CopyAllTo(const fs::path& target, bool cut = false)
    {
        ui.PressKey('A', ssCtrl);
        ui.PressKey(cut ? 'X' : 'C', ssCtrl);
        // The list goes back to the folder it started in after the paste.
        const std::string back = list->Directory();
        list->SetDirectory(target.string());
        ui.PressKey('V', ssCtrl);
        list->SetDirectory(back);
    }
    // What the user saw that a copy should not show: boxes, and problems of the driving.
    std::string Complaints()
    {
        // Each box and each driving problem becomes one line; an empty string means a quiet copy.
        std::string out;
        for (const std::string& box : ui.MessageBoxLog()) out += "box: " + box + "\n";
        for (const std::string& p : ui.Problems()) out += "problem: " + p + "\n";
        return out;
    }
};

// As an ordinary user: Ctrl+C and Ctrl+V copy a read-only folder (holding a read-only
// file, a read-only folder and links) and links of all three kinds (to a file, to a
// folder, dangling); Ctrl+X and Ctrl+V move them to another file system. Each arrives as
// it was, a link as a link, and nothing asks or complains.
TEST_F(FileListTest, ReadOnlyFoldersAndLinksCopyAndMoveAsAnOrdinaryUser)
{
    TempHome shared(OrdinaryUserTempRoot());  // a home the ordinary user reaches
    const fs::path from = fs::path(shared.Root()) / "from", to = fs::path(shared.Root()) / "to";
    // Files go into ro and sub while they are still writable; the chmod calls below close them
    // afterwards.
    WriteFile(from / "ro" / "file.txt", "read only", 0444);
    WriteFile(from / "ro" / "sub" / "deep.txt", "deep");
    fs::create_symlink("file.txt", from / "ro" / "to file");
    fs::create_symlink("sub", from / "ro" / "to folder");
    fs::create_symlink("nowhere", from / "ro" / "dangling");
    fs::create_symlink("ro/file.txt", from / "link to a file");
    fs::create_directory_symlink(from / "ro" / "sub", from / "link to a folder");
    fs::create_symlink("missing", from / "dangling link");
    fs::create_directories(to);
    ::chmod((from / "ro" / "sub").c_str(), 0555);  // the home opens them when it goes
    ::chmod((from / "ro").c_str(), 0555);
    // Taken after the modes are set; the copy and the moved tree must each list the same.
    const std::string before = TreeListing(from);
    // Where no second file system can be had, the move is left to the shell operation's
    // own test, which then tries the copy-then-remove step directly.
    const TScratchFolder otherFolder = ScratchOnAnotherFileSystem(shared.Root());
    const std::string& other = otherFolder.Path();
    // Both trees go to the ordinary user before the child starts.
    GiveToOrdinaryUser(shared.Root());
    if (!other.empty()) GiveToOrdinaryUser(other);
    // The child's report is its complaints, empty when everything went quietly.
    const TChildRun run = RunInChild(
        [&] {
            ChildList child(from);
            child.CopyAllTo(to);
            // The cut to the other file system comes after the copy, so from must end empty while
            // to keeps the copy.
            if (!other.empty()) child.CopyAllTo(other, true);
            return child.Complaints();
        },
        true);
    EXPECT_EQ(run.Report, "");
    EXPECT_EQ(TreeListing(to), before);
    if (!other.empty()) {
        EXPECT_EQ(TreeListing(other), before);
        EXPECT_TRUE(fs::is_empty(from)) << TreeListing(from);
    }
}

// Ctrl+C and Ctrl+V of a sparse file of 2 GiB: the copy is whole, keeps its mode and its
// holes, and the list's process needs little memory for it.
TEST_F(FileListTest, ALargeSparseFileIsPastedInLittleMemory)
{
    const fs::path from = home / "from", to = home / "to";
    fs::create_directories(from);
    fs::create_directories(to);
    // 2 GiB plus 3 bytes, so the last bytes lie past offset 2^31.
    const off_t size = (off_t(2) << 30) + 3;
    {
        const int fd = ::open((from / "game.iso").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        // Data only at the two ends, start at offset 0 and end in the last 3 bytes, with holes
        // between.
        ASSERT_EQ(::pwrite(fd, "end", 3, size - 3), 3);
        ASSERT_EQ(::pwrite(fd, "start", 5, 0), 5);
        ::close(fd);
        ::chmod((from / "game.iso").c_str(), 0604);
    }
    const TChildRun run = RunInChild([&] {
        ChildList child(from);
        // Resident size in KB before the paste. On Linux ru_maxrss is in KB too, so the peak may
        // grow by at most 64 × 1024 KB, 64 MiB.
        const long before = ResidentKb();
        child.CopyAllTo(to);
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        std::string report = child.Complaints();
        if (usage.ru_maxrss - before > 64 * 1024)
            report += "the paste took " + std::to_string(usage.ru_maxrss - before) + " KB";
        return report;
    });
    EXPECT_EQ(run.Report, "");
    struct stat st { };
    ASSERT_EQ(::stat((to / "game.iso").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, size);
    // 07777 keeps the permission and special bits, which must be 0604 as set on the source.
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    // st_blocks counts 512-byte units; less than 16 MiB allocated for a 2 GiB file means the holes
    // stayed holes.
    EXPECT_LT(st.st_blocks * 512, 16 << 20) << "the holes became data";
    // middle starts as ones, so a short read cannot pass as zeros.
    char head[5] = {}, tail[3] = {}, middle[4] = {1, 1, 1, 1};
    const int fd = ::open((to / "game.iso").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::pread(fd, head, 5, 0), 5);
    EXPECT_EQ(::pread(fd, tail, 3, size - 3), 3);
    EXPECT_EQ(::pread(fd, middle, 4, size / 2), 4);
    ::close(fd);
    EXPECT_EQ(std::string(head, 5), "start");
    EXPECT_EQ(std::string(tail, 3), "end");
    EXPECT_EQ(std::string(middle, 4), std::string(4, '\0'));
}

// A folder whose listings stop partway: the list shows what was read, and tells the user
// it is not all of the folder.
TEST_F(FileListTest, AFolderReadInPartIsToldNotShownShorter)
{
    TAutomation automation;
    Build(automation);
    for (int i = 0; i < 6; ++i) WriteFile(dir / "zeta" / ("z" + std::to_string(i) + ".txt"), "z");
    fs::create_directories(dir / "zeta" / "inner");
    faults::TScope scope;
    // Both listings of a reload: the folders', then the files'.
    faults::FailListing((dir / "zeta").string(), 2, EIO, 2);
    ui->AnswerMessageBoxes({IDOK});
    Select({"zeta"});
    // Enter on zeta opens it, and the list moves there even though the reading fails.
    ui->PressKey(VK_RETURN);
    EXPECT_EQ(list->Directory(), (dir / "zeta").string() + "/");
    EXPECT_EQ(faults::Dealt(), 2);
    ASSERT_EQ(ui->MessageBoxLog().size(), 1u);
    EXPECT_EQ(ui->MessageBoxLog()[0],
        "The folder \"" + (dir / "zeta").string() + "\" could not be read whole.\r" +
            std::strerror(EIO));
    // Read whole, zeta shows 8 items: six files, inner and the parent entry. Read in part, it
    // shows fewer.
    EXPECT_LT(list->Items().Count(), 8) << "what was read, and the parent entry";
    EXPECT_NE(Item(" Parent"), nullptr);

    // Read whole again: all of it, and nothing to tell.
    list->SetFocus();
    // F5 reloads with no injected failures left, so all 8 items come back and no new box appears.
    ui->PressKey(VK_F5);
    EXPECT_EQ(list->Items().Count(), 8);
    EXPECT_EQ(ui->MessageBoxLog().size(), 1u);
    EXPECT_TRUE(ui->Problems().empty());
}

TEST_F(FileListTest, DrivesViewAndGoingUpFromADriveRoot)
{
    TAutomation automation;
    Build(automation);
    list->SetDirectory(home.string());
    // home is a drive's root here, so it has no parent entry, and Backspace from it goes to the
    // drives view.
    EXPECT_EQ(Item(" Parent"), nullptr) << "a drive's root has no parent entry";
    ui->PressKey(VK_BACK);
    EXPECT_TRUE(list->InDrivesView());
    // One drive is listed, marked drv, with the Fixed Disk kind and a size in Mb; Enter on it
    // opens its root again.
    ASSERT_EQ(list->Items().Count(), 1);
    EXPECT_EQ(list->Items().Item(0)->SubItem(5), "drv");
    EXPECT_EQ(list->Items().Item(0)->SubItem(0), "Fixed Disk");
    EXPECT_NE(list->Items().Item(0)->SubItem(1).find("Mb"), std::string::npos);
    list->SetFocus();
    list->Items().Item(0)->SetSelected(true);
    ui->PressKey(VK_RETURN);
    EXPECT_EQ(list->Directory(), home.string() + "/");
}

TEST_F(FileListTest, TheTreeAndTheListFollowEachOther)
{
    TAutomation automation;
    Build(automation);
    auto* tree = new TQfDirTree21(form);
    tree->SetName("Tree");
    tree->SetParent(form);
    tree->SetAlign(alLeft);
    tree->ReLoad();
    // SetDirTree links the two, so a click in the tree moves the list, and entering the parent in
    // the list moves the tree's selection.
    list->SetDirTree(tree);
    tree->OpenPath((dir / "zeta").string());
    ui->Settle();
    ui->ClickAt(tree, NodeCentre(tree, tree->Selected()));
    EXPECT_EQ(list->Directory(), (dir / "zeta").string() + "/");
    list->SetFocus();
    list->Items().Item(0)->SetSelected(true);
    ui->PressKey(VK_RETURN);  // the parent entry
    EXPECT_EQ(list->Directory(), dir.string() + "/");
    EXPECT_EQ(tree->SelectedPath(), dir.string() + "/");
    // Writes a picture of the form to the build folder.
    ui->SnapshotPng(form, std::string(KESTRUN_BINARY_DIR) + "/setup/explorer.png");
}

TEST_F(FileListTest, ComboPicksAFolderFromItsDropDownTree)
{
    TAutomation automation;
    Build(automation);
    auto* combo = new TQfDirTreeCombo28(form);
    combo->SetName("Combo");
    combo->SetParent(form);
    combo->SetAlign(alTop);
    list->SetDirTreeCombo(combo);
    ui->Settle();
    // With no folder picked yet, the combo reads Computer.
    EXPECT_EQ(ui->Caption(combo), "Computer");
    std::vector<std::string> picked;
    combo->OnPathChange = [&](TObject*, const std::string& p) { picked.push_back(p); };
    TQfDirTreeView* tree = combo->DropTree();
    // Open, expand the drive with a key, move over a folder and click it.
    ui->WhenModal([&](TCustomForm*) {
        TTreeNode* drive = tree->Items().GetFirstNode()->GetFirstChild();
        ASSERT_NE(drive, nullptr);
        drive->Expand(false);
        ui->Settle();
        TTreeNode* records = ChildNode(drive, "records");
        ASSERT_NE(records, nullptr);
        const TPoint p = NodeCentre(tree, records);
        ui->MoveTo(tree, p);
        EXPECT_EQ(tree->Selected(), records) << "the selection follows the pointer";
        ui->ClickAt(tree, p);
    });
    // A click 5 pixels inside the right edge hits the drop-down button, and the handler queued
    // above then runs inside the drop-down.
    ui->ClickAt(combo, TPoint{combo->ClientWidth() - 5, 5});
    ui->Settle();
    EXPECT_FALSE(combo->DroppedDown());
    ASSERT_EQ(picked.size(), 1u);
    // The picked path has no trailing slash, while the list's directory gets one.
    EXPECT_EQ(picked[0], dir.string());
    EXPECT_EQ(combo->SelectedPath(), dir.string());
    EXPECT_EQ(ui->Caption(combo), "records");
    EXPECT_EQ(list->Directory(), dir.string() + "/");

    // Escape closes without a pick.
    ui->WhenModal([&](TCustomForm*) { ui->PressKey(VK_ESCAPE); });
    ui->ClickAt(combo, TPoint{combo->ClientWidth() - 5, 5});
    // Escape closes the drop-down and adds no pick.
    EXPECT_EQ(picked.size(), 1u);
    EXPECT_TRUE(ui->Problems().empty());
}

TEST_F(FileListTest, TheCombosButtonShowsItsGlyph)
{
    TAutomation automation;
    Build(automation);
    auto* combo = new TQfDirTreeCombo28(form);
    combo->SetParent(form);
    combo->SetAlign(alTop);
    ui->Settle();
    // Counts the pixels of one colour in the button strip, kButtonWidth wide at the combo's right
    // edge, with the top byte masked off.
    auto buttonHolds = [&](COLORREF colour) {
        const TBitmap seen = ui->Snapshot(combo);
        int n = 0;
        for (int y = 0; y < seen.Height(); ++y)
            for (int x = seen.Width() - TCustomTreeCombo::kButtonWidth; x < seen.Width(); ++x)
                n += (seen.GetPixel(x, y) & 0xFFFFFF) == colour;
        return n;
    };
    EXPECT_EQ(combo->Glyph().Width(), 11) << "the arrow picture at first";
    // The default glyph is 11 pixels wide and puts at least 10 black pixels in the button.
    EXPECT_GE(buttonHolds(RGB(0, 0, 0)), 10);
    combo->SetGlyph(nullptr);
    EXPECT_GE(buttonHolds(RGB(0, 0, 0)), 10) << "none is ignored";
    TBitmap red(9, 9);
    red.Canvas()->Brush().SetColor(RGB(255, 0, 0));
    red.Canvas()->FillRect(Rect(0, 0, 9, 9));
    // The bitmap is painted blue after SetGlyph, yet the button still shows 81 red pixels (9 × 9)
    // and no blue, so the combo kept a copy.
    combo->SetGlyph(&red);
    red.Canvas()->Brush().SetColor(RGB(0, 0, 255));
    red.Canvas()->FillRect(Rect(0, 0, 9, 9));
    ui->Settle();
    EXPECT_EQ(buttonHolds(RGB(255, 0, 0)), 81) << "a copy, drawn whole in the button";
    EXPECT_EQ(buttonHolds(RGB(0, 0, 255)), 0);
    ui->SnapshotPng(form, std::string(KESTRUN_BINARY_DIR) + "/setup/combo-glyph.png");
}

TEST_F(FileListTest, ACombosDropDownKeepsTheSharedTextsAndWarnsOnlyForRemovables)
{
    const std::string removable = (root / "no-medium").string() + "/";
    const std::string cdrom = (root / "no-disc").string() + "/";
    const std::string homeDrive = home.string() + "/";
    // Three drives: home as fixed, a removable and a CD-ROM whose folders are never created here.
    SetDriveProvider([=] {
        return std::vector<TDrive>{{homeDrive, "Home", DRIVE_FIXED},
            {removable, "USB", DRIVE_REMOVABLE}, {cdrom, "DVD", DRIVE_CDROM}};
    });
    TAutomation automation;
    Build(automation);
    list->SetLanguage(lnFrench);
    auto* combo = new TQfDirTreeCombo28(form);
    combo->SetName("Combo");
    combo->SetParent(form);
    combo->SetAlign(alTop);
    ui->Settle();
    // The list still speaks Korean after a combo was made.
    Select({"locked.txt"});
    // This OK answers the read-only box.
    ui->AnswerMessageBoxes({IDOK});
    ui->PressKey(VK_F2);
    ASSERT_EQ(ui->MessageBoxLog().size(), 1u);
    EXPECT_EQ(ui->MessageBoxLog()[0], "읽기전용입니다");

    std::vector<std::string> picked;
    combo->OnPathChange = [&](TObject*, const std::string& p) { picked.push_back(p); };
    auto pickDrive = [&](int index) {
        // index is captured by value, and the drive is reached by stepping index siblings on from
        // the first one.
        ui->WhenModal([&, index](TCustomForm*) {
            TQfDirTreeView* tree = combo->DropTree();
            TTreeNode* drive = tree->Items().GetFirstNode()->GetFirstChild();
            for (int i = 0; i < index; ++i) drive = drive->GetNextSibling();
            const TPoint p = NodeCentre(tree, drive);
            ui->MoveTo(tree, p);
            ui->ClickAt(tree, p);
        });
        ui->ClickAt(combo, TPoint{combo->ClientWidth() - 5, 5});
        ui->Settle();
    };
    // This OK answers the warning for the empty removable drive.
    ui->AnswerMessageBoxes({IDOK});
    pickDrive(1);
    ASSERT_EQ(ui->MessageBoxLog().size(), 2u) << "one warning for the empty removable drive";
    EXPECT_EQ(ui->MessageBoxLog()[1], "드라이브에 디스크를 넣으세요");
    pickDrive(2);
    EXPECT_EQ(ui->MessageBoxLog().size(), 2u) << "a CD-ROM is picked without a check";
    // Both picks are reported, each with its trailing slash.
    EXPECT_EQ(picked, (std::vector<std::string>{removable, cdrom}));
    // The caption is the one DriveCaption gives for the CD-ROM.
    EXPECT_EQ(ui->Caption(combo), DriveCaption({cdrom, "DVD", DRIVE_CDROM}));
    EXPECT_TRUE(ui->Problems().empty());
}

TEST_F(FileListTest, TenThousandFilesALinkLoopAndAnUnreadableFolder)
{
    TAutomation automation;
    Build(automation);
    // The parent entry stays first by modification time too: nothing changes the home
    // folder after the big one.
    fs::create_directories(home / "closed" / "inner");
    // closed gets mode 0 for the test, so only root can read it.
    const TModeGuard shut((home / "closed").string(), 0);
    const fs::path big = home / "big";
    fs::create_directories(big);
    for (int i = 0; i < 10000; ++i)
        WriteFile(big / ("f" + std::to_string(i) + ".dat"), std::string(i % 3000, 'x'));
    // loop points back at big itself; it is listed as one entry and not followed.
    fs::create_directory_symlink(big, big / "loop");
    list->SetDirectory(big.string());
    // 10000 files, plus loop and the parent entry, give 10002.
    EXPECT_EQ(list->Items().Count(), 10002) << "the files, the link to a folder and the parent";
    int left = 0;
    // Each header is clicked twice, once for each order, 10 pixels into the column; the running
    // sum of widths finds the next column.
    for (const TListColumn& column : list->Columns()) {
        for (int twice = 0; twice < 2; ++twice) {
            automation.ClickAt(list, TPoint{left + 10, 5});
            EXPECT_EQ(list->Items().Item(0)->Caption(), " Parent");
        }
        left += column.Width;
    }
    // Root passes the mode check, so the empty listing and the EACCES box are checked only for
    // other users.
    const bool closed = ::geteuid() != 0;  // root reads it all the same
    if (closed) ui->AnswerMessageBoxes({IDOK});
    list->SetDirectory((home / "closed").string());
    EXPECT_EQ(list->Directory(), (home / "closed").string() + "/");
    if (closed) {
        EXPECT_EQ(Names(), std::vector<std::string>{" Parent"}) << "nothing can be read there";
        ASSERT_EQ(ui->MessageBoxLog().size(), 1u) << "and the user is told";
        EXPECT_EQ(ui->MessageBoxLog()[0],
            "The folder \"" + (home / "closed").string() + "\" could not be read whole.\r" +
                std::strerror(EACCES));
    }
    EXPECT_EQ(list->CheckConsistency(), "");
}

}  // namespace
