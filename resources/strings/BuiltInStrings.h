#pragma once
// The string tables built into the program (ko.tsv and neutral.tsv of this folder).

#include <string_view>

// The raw text of each table, in the format read by TStringTable::Parse.
std::string_view KoreanStringTableText();
std::string_view NeutralStringTableText();

// Registers both tables with the platform's string table (platform/sys/StringTable.h).
// Call once at start, before the first text is looked up; calling again does nothing.
void RegisterBuiltInStrings();
