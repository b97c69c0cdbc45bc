/*
 * Sets up the read-only drive and folder tree, loading a node's children when it expands; Build
 * re-adds the root and drives.
 */
#include "setup/QfDirTreeView.h"

#include "setup/Icons.h"

TQfDirTreeView::TQfDirTreeView(TComponent* owner) : TCustomTreeView(owner), nodes_(*this, true)
{
    SetReadOnly(true);
    SetImages(&SmallIcons());
    OnExpanding = [this](TObject*, TTreeNode* node, bool& allow) {
        allow = true;
        nodes_.LoadChildren(node);
    };
}

void TQfDirTreeView::Build()
{
    TUpdateBracket bracket(Items());
    SetSelected(nullptr);
    nodes_.AddRootNode();
    nodes_.AddDrives();
}
