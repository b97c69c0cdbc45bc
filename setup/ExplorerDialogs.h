#pragma once
// The explorer components' small dialogs: the folder browser and the "Send to any
// folder" box.

#include <string>

// Shows a folder tree; when the user picks a folder, path becomes it with a trailing '/'
// and the answer is true.
bool BrowseForFolder(std::string& path);

// The "Send to any folder" box: an edit holding `initial`, OK, Cancel and Browse (which
// opens the folder browser and shows the box again with its choice). The folder typed
// or chosen, "" when cancelled.
std::string SendToAnyFolderDialog(const std::string& initial);
