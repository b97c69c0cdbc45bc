#pragma once
// The folder tree's own context menu: new folder, rename, delete, cut, copy, paste, tree
// size, folder contents, the network drive commands (not available here: shown disabled)
// and properties. One click handler dispatches on each item's Tag.

#include <string>

#include "platform/ui/Menus.h"
#include "setup/Language.h"

class TQfDirTree21;

class TQfDirTree21PopUp : public TPopupMenu {
public:
    explicit TQfDirTree21PopUp(TQfDirTree21* tree);
    void SetTree(TQfDirTree21* tree) { tree_ = tree; }
    // Adds the items with the captions of a language.
    void Build(TLanguage language);
    // Sets each item's enabled state for the selected node, then shows the menu.
    void Popup(int x, int y) override;
    void UpdateStates();
    // Runs the command of a Tag (what a click on that item does).
    void RunCommand(int tag);

private:
    TQfDirTree21* tree_;
};
