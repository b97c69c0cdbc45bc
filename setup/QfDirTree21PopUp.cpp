/*
 * Builds and runs the tree's context menu from one table. Build turns each kItems row into an item
 * whose click calls RunCommand with the row's Tag. Popup first runs UpdateStates to enable items
 * for the selected node's level, and RunCommand forwards to the tree's commands. tree_ becomes
 * null when the tree is freed; every item is then disabled and clicks do nothing.
 */
#include "setup/QfDirTree21PopUp.h"

#include "setup/ExplorerHelpers.h"
#include "setup/MenuDefs.h"
#include "setup/QfDirTree21.h"

namespace {

// The French menu keeps its first caption in Korean, as the dialog that uses it is Korean.
constexpr TMenuDef kItems[] = {
    {1, "AddNode", "NewFolder28", "&New Folder", "&새폴더", "&Neuer Ordner", "&Nueva carpeta",
        "&Nova pasta"},
    {2, "EditNode", "EditFolder28", "&Rename Folder", "&Renommer le Dossier", "Ordner &umbenennen",
        "&Renombrar carpeta", "&Renomear pasta"},
    {3, "DelNode", "DelFolder28", "&Delete Folder", "&Effacer le Dossier", "Ordner &löschen",
        "&Eliminar carpeta", "&Excluir pasta"},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {4, "CutNode", "Cut28", "Cu&t", "Cou&per", "&Ausschneiden", "Cor&tar", "Recor&tar"},
    {5, "CopyNode", "Copy28", "&Copy", "&Copier", "&Kopieren", "&Copiar", "&Copiar"},
    {6, "PasteNode", "Paste28", "&Paste", "Co&ller", "&Einfügen", "&Pegar", "Co&lar"},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {7, "GetTreeSize", "TreeSize28", "Tree &Size", "Taille de l'&arborescence", "Ordner&größe",
        "&Tamaño del árbol", "&Tamanho da árvore"},
    {8, "ShowFolderContents", "DirContents28", "&Folder Contents", "&Contenu du Dossier",
        "Ordner&inhalt", "&Contenido de la carpeta", "&Conteúdo da pasta"},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {9, "ConnectNetResource", "NetConnect28", "&Map Network Drive ...",
        "&Connecter Lecteur R?eau ...", "Netzlaufwerk &verbinden ...",
        "&Conectar unidad de red ...", "&Mapear unidade de rede ..."},
    {10, "DisConnectNetResource", "NetDisConnect28", "Dis&Connect Network Drive",
        "&D?onnecter Lecteur R?eau", "Netzlaufwerk &trennen", "&Desconectar unidad de red",
        "&Desconectar unidade de rede"},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {11, "ItemProperty", "Attributes28", "&Property", "&Propri??", "Eigen&schaften", "&Propiedades",
        "&Propriedades"},
};

}  // namespace

// The menu has no owner; the tree frees it through popupOwner_.
TQfDirTree21PopUp::TQfDirTree21PopUp(TQfDirTree21* tree) : TPopupMenu(nullptr), tree_(tree) { }

void TQfDirTree21PopUp::Build(TLanguage language)
{
    // Clearing first keeps a rebuild for another language from doubling the items.
    Items()->Clear();
    for (const TMenuDef& def : kItems) {
        TMenuItem* item = MakeMenuItem(this, def, language);
        // Separators get no handler; each handler keeps its own Tag by value.
        if (def.Tag != 0) item->OnClick = [this, tag = def.Tag](TObject*) { RunCommand(tag); };
        Items()->Add(item);
    }
}

void TQfDirTree21PopUp::UpdateStates()
{
    // During a walk the menu acts as if nothing were selected, so every item is disabled.
    TTreeNode* node = tree_ && !tree_->Walking() ? tree_->Selected() : nullptr;
    const int level = node ? node->Level() : -1;
    for (int i = 0; i < Items()->Count(); ++i) {
        TMenuItem* item = Items()->Items(i);
        bool enabled = false;
        switch (item->Tag()) {
        case 1:
        case 7:
        case 8:
            // Level 0 is the root, level 1 a drive, level 2 and below folders: new folder, tree
            // size and contents need a drive or folder.
            enabled = level > 0;
            break;
        case 2:
        case 3:
        case 4:
        case 5:
            // Rename, delete, cut and copy need a folder below drive level.
            enabled = level > 1;
            break;
        case 6:
            // Paste also needs a pending cut or copy.
            enabled = level > 1 && tree_->PastePending();
            break;
        case 11:
            enabled = level > 0;
            break;
        default:
            // The network drive commands have no counterpart here.
            enabled = false;
            break;
        }
        // Separator lines are left as they are.
        if (!item->IsLine()) item->SetEnabled(enabled);
    }
}

void TQfDirTree21PopUp::Popup(int x, int y)
{
    UpdateStates();
    // The menu shows 10 pixels right of and below the requested point.
    TPopupMenu::Popup(x + 10, y + 10);
}

void TQfDirTree21PopUp::RunCommand(int tag)
{
    // No command runs during a walk, since input can arrive while the tree is walking.
    if (!tree_ || tree_->Walking()) return;
    switch (tag) {
    case 1:
        // An empty name means the default folder name, followed by the in-place editor without the
        // rename question.
        tree_->AddNewNode(tree_->Selected(), "");
        break;
    case 2:
        if (tree_->Selected()) tree_->Selected()->EditText();
        break;
    case 3:
        if (tree_->Selected()) tree_->DeleteFolder(tree_->Selected());
        break;
    case 4:
        tree_->MarkForPaste(TPasteOperation::Move);
        break;
    case 5:
        tree_->MarkForPaste(TPasteOperation::Copy);
        break;
    case 6:
        tree_->PasteFolder();
        break;
    case 7:
        tree_->ShowTreeSize();
        break;
    case 8:
        tree_->ShowFolderContents();
        break;
    case 11:
        // Properties need a drive or folder with a known path.
        if (tree_->Selected() && tree_->Selected()->Level() > 0 && !tree_->SelectedPath().empty())
            qf::ShowProperties(tree_->SelectedPath());
        break;
    default:
        break;
    }
}
