#pragma once
// The canned-message tables: numbered short messages that users send as memos, in 7
// groups of 100 entries and 7 groups of 300 entries, and the ten macro texts with their
// positions taken from the older settings store. Nothing fills the tables after they
// are cleared, so with empty tables every lookup gives an empty name and a clear flag.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TMacroInfo;

// One canned message. An entry whose Number is 0 and Name empty is unused.
struct TCannedEntry {
    int32_t Number = 0;
    std::string Name;
    bool Marked = false;
    // Numbers of the messages offered under this one (at most kMaxSubEntries).
    int32_t SubCount = 0;
    std::array<int32_t, 10> SubNumbers{};
};

// A macro of the chat windows: its text and position.
struct TMacroEntry {
    std::string Text;
    int16_t Position = -1;
};

// The canned-message tables the memos name by number, and the macros.
class TOMLCForm {
public:
    static constexpr int kGroups = 7;
    static constexpr int kShortGroupSize = 100;
    static constexpr int kLongGroupSize = 300;
    static constexpr int kMacros = 10;
    static constexpr int kMaxSubEntries = 10;

    // Mode and the two further fields 0, tables cleared, macros copied from the older
    // store's "Macro Info" (texts "mtext0".."mtext9", positions "mtpos0".."mtpos9").
    explicit TOMLCForm(const TMacroInfo& olderMacros);

    // Every entry's number and name emptied.
    void ClearTables();

    // The canned-message mode of the room chat (0 at creation and after a session end).
    void SetMode(int32_t value) { mode_ = value; }
    int32_t Mode() const { return mode_; }

    // The entry a message number names: g = number div 10000, e = number mod 1000; when
    // (number mod 10000) div 1000 is above 4, entry e of the 300-entry group g, else
    // entry (e div 100) * 10 + e mod 10 of the 100-entry group g. Numbers that name no
    // entry (negative, group 7 or above, e of 300 or more) give nullptr.
    const TCannedEntry* EntryOf(int32_t number) const;

    // Name and marked flag of the entry a number names; "" and false when there is none.
    std::string LobbyEntryName(int32_t number) const;
    bool LobbyEntryFlag(int32_t number) const;

    // The first entry with this name, searching the 100-entry groups and then the
    // 300-entry groups; nullptr for an empty name or when none has it.
    const TCannedEntry* FindByName(const std::string& name) const;

    // Direct access to the tables; nullptr outside them.
    TCannedEntry* ShortEntry(int group, int index);
    TCannedEntry* LongEntry(int group, int index);
    const TCannedEntry* ShortEntry(int group, int index) const;
    const TCannedEntry* LongEntry(int group, int index) const;

    const TMacroEntry& Macro(int i) const { return macros_.at(static_cast<size_t>(i)); }

private:
    int32_t mode_ = 0;
    std::vector<TCannedEntry> short_;  // kGroups * kShortGroupSize
    std::vector<TCannedEntry> long_;   // kGroups * kLongGroupSize
    std::array<TMacroEntry, kMacros> macros_;
};
