#pragma once
// The properties sheet of a file or folder: on this desktop the file manager's own,
// asked for through the freedesktop FileManager1 interface on the session bus. The call
// runs on the loop; its outcome arrives later.

#include <functional>
#include <string>

enum class TPropertiesOutcome {
    Shown,          // the file manager took the request
    FileNotFound,   // the item is gone, its folder is there
    PathNotFound,   // a folder on the way is gone
    NoFileManager,  // no session bus (none given, refused, failed to authenticate),
                    // nothing on it answers for file managers, or the one there never
                    // replies
    Failed,         // any other failure
};

// Asks for the item's properties; `done` runs on the loop with the outcome (also at once,
// posted, when the request cannot even be sent).
void RequestItemProperties(const std::string& path, std::function<void(TPropertiesOutcome)> done);

// What the explorer components say about an outcome ("" for none).
std::string PropertiesFailureText(TPropertiesOutcome outcome);
