#pragma once
// File-type associations written under HKEY_CLASSES_ROOT are exported the freedesktop
// way, into the user's own folders only:
//   - $XDG_DATA_HOME/applications/kestrun-<progid>.desktop with MimeType=<type>; and
//     Exec="<program>" %f, made from the ProgID's shell\open\command;
//   - $XDG_DATA_HOME/mime/packages/kestrun-<type>.xml defining the type and its glob,
//     when no definition of the type exists in the user's or the system's MIME packages;
//   - the default application for the type in $XDG_CONFIG_HOME/mimeapps.list (other
//     lines of that file are kept);
//   - then update-desktop-database and update-mime-database on those folders, when the
//     programs are installed.
// An association is exported once its extension key names a ProgID whose open command
// exists, and only for extensions whose MIME type we know (".sgf": application/x-go-sgf).
// Files are rewritten (atomically) only when their content changes.

#include <string>
#include <vector>

// The outcome of exporting the file association: files written or the first failure.
struct TAssociationExport {
    bool Ok = true;
    std::string Error;                 // the first failure
    std::vector<std::string> Written;  // files written this time
};

// Runs the export for every association in the store. The registry store calls it
// after each write under HKEY_CLASSES_ROOT.
TAssociationExport ExportFileAssociations();

// The MIME type we export for an extension (with its dot, any case); "" when unknown.
std::string MimeTypeForExtension(const std::string& extension);

// The Exec line of a desktop entry for a registry open command such as
// "\"C:\\dir\\Kestrun.exe\" %1": the program path with '\' turned into '/', quoted and
// escaped as the desktop entry format requires, "%1" (or "%L") becoming %f, and %f
// added when the command has no placeholder. "" for an empty command.
std::string DesktopExecFromCommand(const std::string& command);
