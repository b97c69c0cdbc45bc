#pragma once
// The copy and move engine behind the shell's file operations and the installer.
//
// What a copy takes. An entry is copied as what it is: a link as a link (never followed), a
// file with its mode, a folder with all it holds, walked by descriptor (FolderWalk.h), so a
// folder or file swapped for a link or another entry meanwhile fails the copy (EAGAIN)
// and nothing outside is read. A file is written beside its destination under a hidden
// name, piece by piece (memory stays bounded; holes stay holes), and takes its name once
// whole. A folder is made writable, filled, then given its mode (so read-only folders copy).
//
// When a change fails it. A copy watches each file after every piece it reads and at the
// end: a change of size or modification time, or any move of its time of change (which no
// program can set back) fails it, whatever names came or went meanwhile, with one
// exception. A file that loses its last name while it is read (renamed over, as editors
// save) moves its time of change, and then nobody can open it by name to write it: that one
// move is taken only if the file, read again through the descriptor held, is byte for byte
// what was copied, and nothing moves after. A listing that fails partway, a read that
// fails, or a file that ends early fails the copy too: a shorter folder or a padded file is
// not the source.
//
// What a move removes. A move across file systems copies whole first, then removes from the
// source exactly what it copied (TreeRemoval.h: each entry moved aside to a hidden name and
// checked there before it goes), through the folders the copy held by descriptor, never by
// a path looked up again. An entry goes only while it is the entry copied, with the size,
// modification time and time of change the copy saw; for a file with several names in the
// source, as the removal of another of its names left it. A file whose time of change lies
// within 2 s of the copy's start is also compared byte for byte with its copy before it
// goes: on file systems whose times are whole seconds (small ext4), two seconds (FAT), or
// clock ticks (kernels before fine-grained timestamps), a rewrite in the same second or
// tick as the copy's look moves no time.
//
// What the checks cannot see. Writes through a shared mapping move no time until their pages
// are written back on some file systems: a copy may then mix the file's states. And the
// move aside itself moves a file's time of change, so a rewrite that puts the modification
// time back, made in the instant between the removal's last look and its move aside, shows
// only in a file recent enough to be compared. Neither cp nor mv sees these either.
//
// What a failure leaves. A failed copy leaves nothing: what it made goes again (its hidden
// file, or the folder it made, only while the name still holds that very folder; else
// nothing is removed and the message says what stays). A move whose copy failed leaves its
// source untouched. A move whose removal stops leaves the copy whole and in place, and what
// could not go in the source, with the folders that hold it (Copied, the first such entry
// named; EAGAIN when it changed after it was copied).

#include "platform/sys/ShellResult.h"

#include <string>

// Copies the entry `from` to the path `to`, which must be free (EEXIST): whole, or not at
// all.
TShellResult CopyTree(const std::string& from, const std::string& to);

// Copies one regular file with its mode; an existing destination is replaced unless
// failIfExists. The source is the file it names, through links.
TShellResult CopyFile(const std::string& source, const std::string& destination, bool failIfExists);

// Moves one regular file, or a link as a link (never followed), by copying it as CopyFile
// does (replacing an entry of that name, not a folder) and then removing the source as a
// move removes it. A folder or any other kind of entry is refused; a link is never moved
// onto what it leads to (the file at its end, or a link or folder on its way).
TShellResult MoveFileByCopy(const std::string& source, const std::string& destination);

// What a move does where a rename cannot cross file systems: copies the entry whole, then
// removes from the source exactly what was copied.
TShellResult MoveAcrossFileSystems(const std::string& from, const std::string& to);
