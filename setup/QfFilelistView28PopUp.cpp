/*
 * Builds the file list's context menu from two static tables in the chosen language, then appends
 * the Send To folder's entries as disabled items. Before each display, UpdateStates enables items
 * from the list's selection, clipboard and tree walk. A click passes the item's Tag to RunCommand,
 * which calls the matching list command. Tag 0 marks separators, 3 the Send To submenu, 30 to 33
 * its fixed commands, and 34 upward the folder entries, which RunCommand ignores. The list pointer
 * is only held, and UpdateStates and RunCommand return early when it is null.
 */
#include "setup/QfFilelistView28PopUp.h"

#include <algorithm>

#include "platform/core/StrUtils.h"
#include "platform/sys/FolderListing.h"
#include "platform/sys/Paths.h"
#include "setup/ExplorerHelpers.h"
#include "setup/MenuDefs.h"
#include "setup/QfFilelistView28.h"

namespace {

// Rows with Tag 0 and all-null strings become separators; every other Tag is a value UpdateStates
// and RunCommand switch on, so a new command needs a row here and a case in both.
constexpr TMenuDef kItems[] = {
    {1, "ItemOpen", "Open28", "&Open", "&열기", "Ö&ffnen", "&Abrir", "&Abrir"},
    {2, "ItemView", "View28", "&View", "&보기", "&Ansicht", "&Ver", "&Visualizar"},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {3, "SubMenuSend", "SendTo28", "Se&nd To", "Co&pier dans", "Se&nden an", "E&nviar a",
        "E&nviar para"},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {4, "ItemOpCut", "Cut28", "Cu&t", "C&ouper", "&Ausschneiden", "Cor&tar", "Recor&tar"},
    {5, "ItemOpCopy", "Copy28", "&Copy", "&Copier", "&Kopieren", "&Copiar", "&Copiar"},
    {6, "ItemOpPaste", "Paste28", "&Paste", "Co&ller", "&Einfügen", "&Pegar", "Co&lar"},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {7, "ItemRename", "ReName28", "&Rename", "&Renommer", "&Umbenennen", "&Renombrar", "&Renomear"},
    {8, "ItemDelete", "Delete28", "&Delete", "&Supprimer", "&Löschen", "&Eliminar", "&Excluir"},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {9, "ItemProperty", "Attributes28", "&Properties", "&Propri??", "Eigen&schaften",
        "&Propiedades", "&Propriedades"},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {10, "ItemFolder", "NewFolder28", "&New Folder...", "&Nouveau Dossier ...", "&Neuer Ordner ...",
        "&Nueva carpeta ...", "&Nova pasta ..."},
};

// Children of the Send To submenu, Tags 30 to 33; the folder entries that Build adds follow them
// from Tag 34.
constexpr TMenuDef kSendTo[] = {
    {30, "Send_To0", "AnyFolder28", "Any Folder ...", "le Dossier ...", "Beliebiger Ordner ...",
        "Cualquier carpeta ...", "Qualquer pasta ..."},
    {31, "Send_To1", "ClipBoard28", "Clipboard as Contents", "Contenu dans le Presse-Papier",
        "Zwischenablage als Inhalt", "Portapapeles como contenido",
        "Área de transferência como conteúdo"},
    {32, "Send_To2", "ClipBoard28", "Clipboard as FileName",
        "Nom du fichier  dans le Presse-Papier", "Zwischenablage als Dateiname",
        "Portapapeles como nombre de archivo", "Área de transferência como nome de arquivo"},
    {33, "Send_To3", "DeskTop28", "DeskTop as ShortCut", "Comme Raccourci sur le Bureau",
        "Desktop als Verknüpfung", "Escritorio como acceso directo",
        "Área de trabalho como atalho"},
};

}  // namespace

TQfFilelistView28PopUp::TQfFilelistView28PopUp(TQfFilelistView28* list)
    : TPopupMenu(nullptr), list_(list)
{ }

void TQfFilelistView28PopUp::Build(TLanguage language)
{
    // Both are cleared so that calling Build again does not double the items or the paths.
    Items()->Clear();
    sendToPaths_.clear();
    for (const TMenuDef& def : kItems) {
        TMenuItem* item = MakeMenuItem(this, def, language);
        // Separators and the submenu itself get no click handler; the submenu only opens its
        // children.
        if (def.Tag != 0 && def.Tag != 3)
            item->OnClick = [this, tag = def.Tag](TObject*) { RunCommand(tag); };
        Items()->Add(item);
        // The kSendTo loop below adds to sendTo_, so it relies on kItems holding exactly this Tag
        // 3 row.
        if (def.Tag == 3) sendTo_ = item;
    }
    for (const TMenuDef& def : kSendTo) {
        TMenuItem* item = MakeMenuItem(this, def, language);
        item->OnClick = [this, tag = def.Tag](TObject*) { RunCommand(tag); };
        sendTo_->Add(item);
    }
    // The Send To folder's entries, listed as the user keeps them. They are shown
    // disabled and nothing is done on their strength, so a listing that fails partway
    // offers the ones it read.
    const std::string folder = SpecialFolderPath(TSpecialFolder::SendTo);
    // Names starting with '.' are left out.
    for (const std::string& name : ListFolder(folder).Names())
        if (name[0] != '.') sendToPaths_.push_back(qf::JoinPath(folder, name));
    for (size_t i = 0; i < sendToPaths_.size(); ++i) {
        auto* item = new TMenuItem(this);
        // Names and Tags continue after the four fixed entries: the third folder entry (i = 2)
        // becomes Send_To6 with Tag 36.
        item->SetName("Send_To" + std::to_string(i + 4));
        item->SetTag(static_cast<int>(34 + i));
        item->SetCaption(qf::NameWithoutExt(sendToPaths_[i]));
        item->SetEnabled(false);
        sendTo_->Add(item);
    }
}

void TQfFilelistView28PopUp::UpdateStates()
{
    if (!list_) return;
    // SelectedEntries leaves out the parent entry and drives, so cut, copy and Send To stay off
    // when only those are selected, while Open and Properties need just some selected item.
    const bool any = !list_->SelectedEntries().empty();
    const bool one = list_->SelectedEntries().size() == 1;
    const bool walking = list_->TreeWalking();
    TListItem* item = list_->Selected();
    // Upper-casing lets the comparisons against ".GIF" and ".JPG" match any case; with nothing
    // selected the extension is empty.
    const std::string ext = item ? UpperCase(qf::ExtensionOf(TQfFilelistView28::PathOf(item))) : "";
    const bool viewable = item &&
        TQfFilelistView28::EntryOf(item).Kind == TFileEntry::TKind::File &&
        !TQfFilelistView28::ViewerFor(ext).empty();
    // Texts, rich text and BMP pictures; no reader for WMF pictures here.
    const bool contents = one && viewable && ext != ".GIF" && ext != ".JPG";
    for (int i = 0; i < Items()->Count(); ++i) {
        TMenuItem* m = Items()->Items(i);
        switch (m->Tag()) {
        case 1:
            m->SetEnabled(item != nullptr);
            break;
        case 2:
            m->SetEnabled(viewable);
            break;
        case 3:
        case 4:
        case 5:
            m->SetEnabled(any);
            break;
        // Paste, rename, delete and new folder change folders, so they stay off while the attached
        // tree walks.
        case 6:
            m->SetEnabled(!list_->ClipboardEmpty() && !walking);
            break;
        case 7:
            m->SetEnabled(one && !walking);
            break;
        case 8:
            m->SetEnabled(any && !walking);
            break;
        case 9:
            m->SetEnabled(item != nullptr);
            break;
        // New Folder needs a real folder, so it is off in the Drives view.
        case 10:
            m->SetEnabled(!list_->InDrivesView() && !walking);
            break;
        default:
            break;
        }
    }
    for (int i = 0; i < sendTo_->Count(); ++i) {
        TMenuItem* m = sendTo_->Items(i);
        // Clipboard as Contents needs exactly one viewable file that is neither GIF nor JPG; Tags
        // 34 and above keep the disabled state Build gave them.
        if (m->Tag() == 31)
            m->SetEnabled(contents);
        else if (m->Tag() >= 30 && m->Tag() <= 33)
            m->SetEnabled(any);
    }
}

void TQfFilelistView28PopUp::Popup(int x, int y)
{
    UpdateStates();
    TPopupMenu::Popup(x + 10, y + 10);
}

void TQfFilelistView28PopUp::RunCommand(int tag)
{
    if (!list_) return;
    // Tags with no case here (0, 3 and the folder entries from 34) do nothing.
    switch (tag) {
    case 1:
        list_->OpenSelected();
        break;
    case 2:
        list_->ViewSelected();
        break;
    case 4:
        list_->CutOrCopy(true);
        break;
    case 5:
        list_->CutOrCopy(false);
        break;
    case 6:
        list_->Paste();
        break;
    case 7:
        list_->RenameSelected();
        break;
    case 8:
        list_->DeleteSelected();
        break;
    case 9:
        // Properties uses the list's Selected item, so it also runs for the parent entry or a
        // drive.
        if (TListItem* item = list_->Selected())
            qf::ShowProperties(TQfFilelistView28::PathOf(item));
        break;
    case 10:
        list_->NewFolder();
        break;
    case 30:
        list_->SendToAnyFolder();
        break;
    case 31:
        list_->SendToClipboardAsContents();
        break;
    case 32:
        list_->SendToClipboardAsFileNames();
        break;
    case 33:
        list_->SendToDesktop();
        break;
    default:
        break;
    }
}
