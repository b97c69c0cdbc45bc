/*
 * Keeps a session's user table in a vector whose size is fixed at construction and which is
 * written only by index. The constructor and Clear reset entries through ClearEntry. Both Update
 * overloads copy server items into the entries their indexes name and skip any index past the end;
 * the packet overload first limits the items to the count the packet states. CheckConsistency
 * returns the first broken rule as text, or "" when none is broken.
 */
#include "client/app/UserTable.h"

#include <algorithm>

// std::max turns a negative size into 0; without it, -1 cast to size_t would ask the vector for a
// size near the type's maximum.
TLSvrInfo::TLSvrInfo(int32_t n) : entries_(static_cast<size_t>(std::max<int32_t>(n, 0)))
{
    for (int32_t i = 0; i < Count(); ++i) ClearEntry(i);
}

const TUserEntry* TLSvrInfo::Entry(int32_t i) const
{
    if (i < 0 || i >= Count()) return nullptr;
    return &entries_[static_cast<size_t>(i)];
}

void TLSvrInfo::Clear()
{
    for (int32_t i = 0; i < Count(); ++i) ClearEntry(i);
    // An empty table has no entry 0 to mark.
    if (!entries_.empty()) entries_[0].UserNo = -1;
}

void TLSvrInfo::ClearEntry(int32_t i)
{
    if (i < 0 || i >= Count()) return;
    TUserEntry& e = entries_[static_cast<size_t>(i)];
    e.Flag = 0;
    e.State = 0;
    e.MarkA = 0;
    e.MarkB = 0;
    e.MarkC = 0;
    e.Text.fill(0);
    e.UserNo = -1;
    e.Class = i == 0 ? 3 : 0;
}

int TLSvrInfo::Update(std::span<const TUserListItem> items)
{
    int written = 0;
    for (const TUserListItem& item : items) {
        // The index comes from the server; one past the table must not write anywhere.
        if (item.Index >= entries_.size()) continue;
        TUserEntry& e = entries_[item.Index];
        e.Text = item.Text;
        e.Class = item.Class;
        e.State = item.State;
        e.Tag = item.Tag;
        e.MarkA = item.MarkA;
        e.MarkB = 0;
        e.MarkC = item.MarkC;
        e.UserNo = item.Tag.UserNo;
        e.Value = item.Value;
        ++written;
    }
    return written;
}

int TLSvrInfo::Update(const TUserListPacket& message)
{
    // The stated Count can exceed the items actually held. For example, Count 40 with 30 items
    // writes at most 30, and Count 5 with 30 items writes 5.
    const size_t n = std::min<size_t>(message.Count, message.Items.size());
    return Update(std::span<const TUserListItem>(message.Items.data(), n));
}

std::string TLSvrInfo::CheckConsistency() const
{
    for (const TUserEntry& e : entries_) {
        if (e.MarkB != 0) return "a mark B is set";
        if (e.UserNo != -1 && e.UserNo != e.Tag.UserNo)
            return "an entry's UserNo differs from its tag's";
    }
    return "";
}
