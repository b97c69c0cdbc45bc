#pragma once
// The explorer components' languages and their message texts. The texts are shared by
// every component: loading one component's set replaces those texts for all of them, so
// the last language set wins.

#include <string>

enum TLanguage { lnSysDefault, lnEnglish, lnFrench, lnGerman, lnSpanish, lnPortuguese };

struct TExplorerTexts {
    std::string DriveHeading, FolderHeading, ErrorPrefix, FileWord, FromLabel, ToLabel,
        CancelCaption, BrowseCaption, CannotPrefix, SpecifyDirectory, InvalidDriveId, DriveNotReady,
        AlreadyExists, InvalidDirName, RenameQuestion, CannotAddDrives, NewFolderName, InvalidChars,
        NotFound, OperationFailed, IsReadOnly, NoFileSelected, SendToAnyFolder, EnterSendToPath,
        ShortcutSaveFailed, TreeSizeTitle, AllSubFolders;
    // The question before a delete to the trash (this desktop asks it itself): one item
    // by name ("%s"), several by their count ("%d").
    std::string TrashOne, TrashMany;
    // A folder whose listing failed, at its start or partway ("%s" its path); the line a
    // tree size adds when folders could not be read ("%d" their count).
    std::string FolderNotRead, TreeSizeIncomplete;
};

// The full table of one language (lnSysDefault reads as lnEnglish).
const TExplorerTexts& LanguageTexts(TLanguage language);
// The texts in force.
const TExplorerTexts& ExplorerTexts();
// Loads the folder tree's texts, or the file list's, of a language into the texts in force.
void LoadTreeTexts(TLanguage language);
void LoadListTexts(TLanguage language);

// lnSysDefault becomes the language of a primary language identifier (the low 10 bits of
// a language id: 7 German, 10 Spanish, 12 French, 22 Portuguese, else English); other
// values stay as they are.
TLanguage ResolveLanguage(TLanguage language, int languageId);
// The primary language id of the user's locale (LC_MESSAGES, then LANG): 7, 10, 12, 22,
// or 9 (English) for anything else.
int UserDefaultLanguageId();
