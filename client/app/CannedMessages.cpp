/*
 * Keeps the canned-message entries in two flat vectors, the 100-entry groups laid end to end in
 * short_ and the 300-entry groups in long_, and maps the number a memo carries onto one entry.
 * EntryOf only decodes the number and leaves every range check to ShortEntry and LongEntry, which
 * the name and flag lookups and the mutable accessors all go through. The constructor also copies
 * the macro texts and positions from the older settings.
 */
#include "client/app/CannedMessages.h"

#include "client/app/Settings.h"

#include <utility>

TOMLCForm::TOMLCForm(const TMacroInfo& olderMacros)
    : short_(static_cast<size_t>(kGroups * kShortGroupSize)),
      long_(static_cast<size_t>(kGroups * kLongGroupSize))
{
    ClearTables();
    for (int i = 0; i < kMacros; ++i) {
        macros_[static_cast<size_t>(i)].Text = olderMacros.MText[static_cast<size_t>(i)];
        macros_[static_cast<size_t>(i)].Position =
            static_cast<int16_t>(olderMacros.MTPos[static_cast<size_t>(i)]);
    }
}

void TOMLCForm::ClearTables()
{
    for (auto* table : {&short_, &long_}) {
        for (TCannedEntry& e : *table) {
            e.Number = 0;
            e.Name.clear();
        }
    }
}

const TCannedEntry* TOMLCForm::ShortEntry(int group, int index) const
{
    // Entry (g, i) sits at g * 100 + i, so the bounds check is what keeps a bad group or index
    // from reaching another group's entries or going past the vector.
    if (group < 0 || group >= kGroups || index < 0 || index >= kShortGroupSize) return nullptr;
    return &short_[static_cast<size_t>(group * kShortGroupSize + index)];
}

const TCannedEntry* TOMLCForm::LongEntry(int group, int index) const
{
    if (group < 0 || group >= kGroups || index < 0 || index >= kLongGroupSize) return nullptr;
    return &long_[static_cast<size_t>(group * kLongGroupSize + index)];
}

TCannedEntry* TOMLCForm::ShortEntry(int group, int index)
{
    // The non-const overloads reuse the const range checks; casting the constness away is sound
    // because *this is not const here.
    return const_cast<TCannedEntry*>(std::as_const(*this).ShortEntry(group, index));
}

TCannedEntry* TOMLCForm::LongEntry(int group, int index)
{
    return const_cast<TCannedEntry*>(std::as_const(*this).LongEntry(group, index));
}

const TCannedEntry* TOMLCForm::EntryOf(int32_t number) const
{
    // The number arrives from the network; negative ones would index before the tables.
    if (number < 0) return nullptr;
    const int g = number / 10000;
    const int e = number % 1000;
    // Example: 35234 gives g 3, e 234, and 5234 / 1000 = 5, so entry 234 of 300-entry group 3. For
    // 31234 the thousands digit is 1, so short group 3, index 2 * 10 + 4 = 24; the tens digit is
    // dropped, so 31204 names the same entry.
    if ((number % 10000) / 1000 > 4) return LongEntry(g, e);
    return ShortEntry(g, (e / 100) * 10 + e % 10);
}

std::string TOMLCForm::LobbyEntryName(int32_t number) const
{
    const TCannedEntry* e = EntryOf(number);
    return e ? e->Name : std::string();
}

bool TOMLCForm::LobbyEntryFlag(int32_t number) const
{
    const TCannedEntry* e = EntryOf(number);
    return e && e->Marked;
}

const TCannedEntry* TOMLCForm::FindByName(const std::string& name) const
{
    // Unused entries have empty names, so refusing an empty name keeps them from ever matching.
    if (name.empty()) return nullptr;
    for (const auto* table : {&short_, &long_}) {
        for (const TCannedEntry& e : *table) {
            if (e.Name == name) return &e;
        }
    }
    return nullptr;
}
