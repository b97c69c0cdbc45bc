#pragma once
// The file list's own context menu: open, view, send to (any folder, the clipboard as
// contents or as file names, the desktop, and the entries of the Send To folder, which
// have no counterpart here and are shown disabled), cut, copy, paste, rename, delete,
// properties and new folder. One click handler dispatches on Tags.

#include <string>
#include <vector>

#include "platform/ui/Menus.h"
#include "setup/Language.h"

class TQfFilelistView28;

class TQfFilelistView28PopUp : public TPopupMenu {
public:
    explicit TQfFilelistView28PopUp(TQfFilelistView28* list);
    void Build(TLanguage language);
    void Popup(int x, int y) override;
    void UpdateStates();
    // What a click on the item with this Tag does (30 and above: Send To entries).
    void RunCommand(int tag);
    TMenuItem* SendToMenu() const { return sendTo_; }
    const std::vector<std::string>& SendToPaths() const { return sendToPaths_; }

private:
    TQfFilelistView28* list_;
    TMenuItem* sendTo_ = nullptr;
    std::vector<std::string> sendToPaths_;
};
