/*
 * Builds the explorer components' two modal dialogs on stack forms owned by Application.
 * BrowseForFolder shows a plain folder tree and hands back the chosen folder with a trailing '/'.
 * SendToAnyFolderDialog runs a loop: it shows the path box, and when Browse closes it, it opens
 * the folder browser and then shows a fresh box starting from the folder picked. Each box is
 * destroyed when its function returns, so the browser never opens over a live path box.
 */
#include "setup/ExplorerDialogs.h"

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "setup/ExplorerHelpers.h"
#include "setup/Language.h"
#include "setup/QfDirTreeView.h"

namespace {

// The modal result the Browse button closes the box with, compared against so the loop can tell
// Browse from OK and Cancel.
constexpr TModalResult kBrowseResult = 10;

// Controls are owned and parented by the stack form, so they go with it when the function returns.
template <class T> T* Make(TForm& form, const char* name, TRect bounds)
{
    auto* c = new T(&form);
    c->SetName(name);
    c->SetParent(&form);
    c->SetBoundsRect(bounds);
    return c;
}

}  // namespace

bool BrowseForFolder(std::string& path)
{
    TForm form(Application());
    form.SetName("BrowseForFolder");
    form.SetCaption(ExplorerTexts().SpecifyDirectory);
    form.SetBorderStyle(bsDialog);
    form.SetFormStyle(fsStayOnTop);
    form.SetPosition(poScreenCenter);
    form.SetClientWidth(300);
    form.SetClientHeight(300);
    // A plain tree: a folder tree here would load its own texts over the caller's.
    auto* tree = Make<TQfDirTreeView>(form, "Tree", Bounds(8, 8, 284, 246));
    tree->Build();
    // Opening the root at once shows the drives without a click.
    tree->Items().GetFirstNode()->Expand(false);
    auto* ok = Make<TButton>(form, "OkBtn", Bounds(136, 264, 75, 25));
    ok->SetCaption("OK");
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    auto* cancel = Make<TButton>(form, "CancelBtn", Bounds(217, 264, 75, 25));
    cancel->SetCaption(ExplorerTexts().CancelCaption);
    cancel->SetModalResult(mrCancel);
    cancel->SetCancel(true);
    if (form.ShowModal() != mrOk) return false;
    const TTreeNode* node = tree->Selected();
    // The root (level 0) has no path, so choosing it counts as no choice, as does a node whose
    // path comes out empty.
    const std::string chosen = node && node->Level() > 0 ? tree->PathOf(node) : std::string();
    if (chosen.empty()) return false;
    // Path is written only on success; on cancel it keeps the caller's value.
    path = qf::AddSlash(chosen);
    return true;
}

namespace {

// One showing of the box; its modal result and the text of its edit.
TModalResult ShowSendToBox(const std::string& initial, std::string& text)
{
    const TExplorerTexts& t = ExplorerTexts();
    TForm form(Application());
    form.SetName("SendToAnyFolder");
    form.SetCaption(t.SendToAnyFolder);
    form.SetBorderStyle(bsDialog);
    form.SetPosition(poScreenCenter);
    form.SetFormStyle(fsStayOnTop);
    form.SetClientWidth(333);
    form.SetClientHeight(135);
    form.Font().SetName("MS Sans Serif");
    form.Font().SetHeight(-11);
    auto* label = Make<TLabel>(form, "Prompt", Bounds(20, 12, 293, 13));
    label->SetCaption(t.EnterSendToPath);
    auto* edit = Make<TEdit>(form, "PathEdit", Bounds(20, 32, 293, 21));
    edit->SetMaxLength(285);
    edit->SetText(initial);
    edit->SelectAll();
    auto* ok = Make<TButton>(form, "OkBtn", Bounds(37, 80, 75, 25));
    ok->SetCaption("OK");
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    auto* cancel = Make<TButton>(form, "CancelBtn", Bounds(129, 80, 75, 25));
    cancel->SetCaption(t.CancelCaption);
    cancel->SetModalResult(mrCancel);
    cancel->SetCancel(true);
    auto* browse = Make<TButton>(form, "BrowseBtn", Bounds(221, 80, 75, 25));
    browse->SetCaption(t.BrowseCaption);
    browse->SetModalResult(kBrowseResult);
    form.SetActiveControl(edit);
    const TModalResult result = form.ShowModal();
    // The edit is read after ShowModal returns but while the form still lives, whichever button
    // closed it.
    text = edit->Text();
    return result;
}

}  // namespace

std::string SendToAnyFolderDialog(const std::string& initial)
{
    // Browse shows the box again with the folder picked, once the first box is gone.
    std::string path = initial;
    for (;;) {
        std::string text;
        const TModalResult result = ShowSendToBox(path, text);
        if (result == mrOk) return text;
        // Cancel, closing the box or a browse that picks nothing ends with ""; a browse that picks
        // replaces path, so the next box starts from it.
        if (result != kBrowseResult || !BrowseForFolder(path)) return {};
    }
}
