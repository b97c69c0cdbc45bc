#pragma once
// The texts of the install's message boxes in the languages of the program's string
// tables: Korean, and the neutral (English) texts for a user whose language is known and
// is not Korean.

#include <string>

#include "platform/sys/StringTable.h"

struct TInstallTexts {
    std::string SourceUnreadable;  // the folder of the files to install; its path follows
    std::string TargetNotMade;     // the installation folder; its path follows
    std::string NotInstalled;      // heads the files left in the source, one a line
    std::string CopiedButKept;     // heads the files installed but left in the source too
    std::string ChangedAfterCopy;  // why such a file stays: it changed after it was copied
};

const TInstallTexts& InstallTexts(TStringLanguage language);
// In the language the string tables answer in (SelectedStringLanguage).
const TInstallTexts& InstallTexts();
