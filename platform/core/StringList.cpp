/*
 * TStrings builds the whole list protocol (text, comma text, name=value pairs, search, moves,
 * stream and file I/O) on a few virtual primitives, and TStringList supplies them over a vector of
 * text/object pairs that can be kept sorted. Each multi-step operation brackets its work with
 * BeginUpdate and EndUpdate, and on an exception it closes the bracket and rethrows, so the update
 * count stays balanced when a primitive raises. The count leaving 0 and returning to 0 calls
 * SetUpdateState, which TStringList turns into one OnChanging and one OnChange; while the count is
 * above 0 the per-change events stay silent. A sorted list refuses Put and Insert, and Add places
 * items through Find.
 */
#include "platform/core/StringList.h"

#include "platform/core/Exceptions.h"
#include "platform/core/StrUtils.h"
#include "platform/core/Streams.h"

#include <algorithm>

// ---- TStrings

TObject* TStrings::GetObject(int) const { return nullptr; }

// Builds a replacement from the primitives: the object is read first, the item is deleted and the
// new text is inserted at the same index with that object, and the bracket makes the two steps one
// change for listeners.
void TStrings::Put(int index, const std::string& s)
{
    BeginUpdate();
    try {
        TObject* object = GetObject(index);
        Delete(index);
        InsertObject(index, s, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::PutObject(int, TObject*) { }

void TStrings::SetUpdateState(bool) { }

// Every item, the last included, is followed by CR LF, so the items a and b give "a\r\nb\r\n" and
// an empty list gives an empty string.
std::string TStrings::GetTextStr() const
{
    std::string out;
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        out += Get(i);
        out += "\r\n";
    }
    return out;
}

void TStrings::SetTextStr(const std::string& text)
{
    BeginUpdate();
    try {
        Clear();
        size_t pos = 0;
        while (pos < text.size()) {
            // Example "a\r\n\nb": the break at 1 is CR then LF, both skipped, so pos becomes 3;
            // the LF at 3 ends an empty item; then b runs to the end. LF followed by CR counts as
            // two breaks, because only CR then LF is skipped as one.
            size_t end = text.find_first_of("\r\n", pos);
            if (end == std::string::npos) end = text.size();
            Add(text.substr(pos, end - pos));
            pos = end;
            if (pos < text.size() && text[pos] == '\r') ++pos;
            if (pos < text.size() && text[pos] == '\n') ++pos;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::LoadFromStream(TStream& stream)
{
    // The whole remainder is read before the update starts, so a failing read raises before the
    // list is cleared.
    const std::string text = stream.ReadRemaining();
    BeginUpdate();
    try {
        SetTextStr(text);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::SaveToStream(TStream& stream) const { stream.WriteString(GetTextStr()); }

int TStrings::Add(const std::string& s)
{
    const int index = GetCount();
    // Appends by inserting at the current count, which is also the new item's index.
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const std::string& s, TObject* object)
{
    const int index = Add(s);
    // The base PutObject ignores the object, so a view without object slots keeps only the text.
    PutObject(index, object);
    return index;
}

int TStrings::IndexOf(const std::string& s) const
{
    const int n = GetCount();
    // A linear scan through CompareStrings, so the first match under the list's comparison wins.
    for (int i = 0; i < n; ++i)
        if (CompareStrings(Get(i), s) == 0) return i;
    return -1;
}

void TStrings::Assign(const TStrings& source)
{
    // Without this early return, Clear would empty the source before AddStrings copied from it.
    if (&source == this) return;
    BeginUpdate();
    try {
        Clear();
        AddStrings(source);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::InsertObject(int index, const std::string& s, TObject* object)
{
    Insert(index, s);
    PutObject(index, object);
}

void TStrings::AddStrings(const TStrings& strings)
{
    // The count is read once, so the loop stays bounded even when strings is this list.
    const int n = strings.GetCount();
    BeginUpdate();
    try {
        for (int i = 0; i < n; ++i) AddObject(strings.Get(i), strings.GetObject(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex) return;
    BeginUpdate();
    try {
        // Text and object are saved before Delete. newIndex counts positions after the deletion,
        // so Move(0, 2) on [a, b, c] gives [b, c, a].
        const std::string s = Get(curIndex);
        TObject* object = GetObject(curIndex);
        Delete(curIndex);
        InsertObject(newIndex, s, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::Exchange(int index1, int index2)
{
    BeginUpdate();
    try {
        // The first item's text and object are saved before they are overwritten. Both writes go
        // through Put, so a sorted TStringList raises at the first Put, before anything changes.
        const std::string s1 = Get(index1);
        TObject* o1 = GetObject(index1);
        Put(index1, Get(index2));
        PutObject(index1, GetObject(index2));
        Put(index2, s1);
        PutObject(index2, o1);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TStrings::IndexOfObject(const TObject* object) const
{
    const int n = GetCount();
    for (int i = 0; i < n; ++i)
        if (GetObject(i) == object) return i;
    return -1;
}

std::string TStrings::CommaText() const
{
    std::string out;
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        const std::string s = Get(i);
        // Any byte up to space, a comma or a quote forces quoting; the unsigned cast keeps bytes
        // from 0x80 up out of that test. An empty item is written as nothing. Example: the items a
        // b, x and say "hi" give "a b",x,"say ""hi""".
        const bool quote = s.empty() ? false : std::any_of(s.begin(), s.end(), [](char c) {
            return static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"';
        });
        if (i > 0) out += ',';
        if (quote) {
            out += '"';
            for (char c : s) {
                if (c == '"') out += '"';
                out += c;
            }
            out += '"';
        } else {
            out += s;
        }
    }
    return out;
}

void TStrings::SetCommaText(const std::string& text)
{
    // Blanks are the bytes 1 to 32; the zero byte is left out and is handled as a separator
    // further down.
    const auto blank = [&](size_t p) {
        return p < text.size() && static_cast<unsigned char>(text[p]) >= 1 &&
            static_cast<unsigned char>(text[p]) <= ' ';
    };
    BeginUpdate();
    try {
        Clear();
        size_t p = 0;
        while (blank(p)) ++p;
        while (p < text.size()) {
            std::string item;
            // A quoted item runs to the next single quote, and a doubled quote gives one quote; an
            // unclosed quote takes the rest of the text. Anything right after the closing quote
            // that is neither a blank nor a comma starts the next item, so "a"b yields a and b.
            if (text[p] == '"') {
                ++p;
                while (p < text.size()) {
                    if (text[p] == '"') {
                        if (p + 1 < text.size() && text[p + 1] == '"') {
                            item += '"';
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    item += text[p++];
                }
            } else {
                // An unquoted item ends at a comma or at any byte up to space, the zero byte
                // included.
                const size_t start = p;
                while (
                    p < text.size() && static_cast<unsigned char>(text[p]) > ' ' && text[p] != ',')
                    ++p;
                item = text.substr(start, p - start);
            }
            Add(item);
            while (blank(p)) ++p;
            // Only one comma is consumed per item, so a,,b yields a, an empty item and b, while a
            // trailing comma ends the loop without adding an empty item. Example "a, b c": a, then
            // b and c split at the unquoted space.
            if (p < text.size() && text[p] == ',') {
                do {
                    ++p;
                } while (blank(p));
            } else if (p < text.size() && static_cast<unsigned char>(text[p]) == 0) {
                ++p;  // a zero byte separates like a blank
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

std::string TStrings::Names(int index) const
{
    const std::string s = Get(index);
    // Splits at the first '=', so a=b=c has the name a and the value b=c; an item without '=' has
    // an empty name and an empty value.
    const size_t eq = s.find('=');
    return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

std::string TStrings::ValueFromIndex(int index) const
{
    const std::string s = Get(index);
    const size_t eq = s.find('=');
    return eq == std::string::npos ? std::string() : s.substr(eq + 1);
}

int TStrings::IndexOfName(const std::string& name) const
{
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        const std::string s = Get(i);
        // Items without '=' never match; names are compared through CompareStrings, and the first
        // match wins.
        const size_t eq = s.find('=');
        if (eq != std::string::npos && CompareStrings(s.substr(0, eq), name) == 0) return i;
    }
    return -1;
}

std::string TStrings::Values(const std::string& name) const
{
    const int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStrings::SetValues(const std::string& name, const std::string& value)
{
    int i = IndexOfName(name);
    // An empty value removes the first item with that name, or does nothing when there is none.
    if (value.empty()) {
        if (i >= 0) Delete(i);
        return;
    }
    if (i < 0) {
        Add(name + "=" + value);
    } else {
        // The item is rewritten with the caller's spelling of the name, so under a
        // case-insensitive comparison Key=1 set through KEY becomes KEY=2. On a sorted TStringList
        // this Put raises, while the Add branch inserts in order.
        Put(i, name + "=" + value);
    }
}

void TStrings::BeginUpdate()
{
    // The hook runs before the increment, while UpdateCount is still 0, which lets TStringList's
    // Changing fire OnChanging for the outermost update.
    if (updateCount_ == 0) SetUpdateState(true);
    ++updateCount_;
}

void TStrings::EndUpdate()
{
    if (updateCount_ == 0) return;  // unbalanced: ignored rather than going negative
    // The count drops before the hook, so Changed sees 0 and fires OnChange once when the
    // outermost update ends.
    --updateCount_;
    if (updateCount_ == 0) SetUpdateState(false);
}

void TStrings::LoadFromFile(const std::string& fileName)
{
    // The stream is closed when file leaves scope, also when loading raises; the share flag has no
    // effect.
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TStrings::SaveToFile(const std::string& fileName) const
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

std::vector<std::string> TStrings::ToVector() const
{
    std::vector<std::string> out;
    const int n = GetCount();
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back(Get(i));
    return out;
}

int TStrings::CompareStrings(const std::string& a, const std::string& b) const
{
    return CompareText(a, b);
}

// ---- TStringList

void TStringList::CheckIndex(int index) const
{
    // Valid indices run from 0 to Count-1; Insert does its own check because it also accepts
    // Count.
    if (index < 0 || index >= GetCount()) ThrowListIndexError(index);
}

std::string TStringList::Get(int index) const
{
    CheckIndex(index);
    return items_[static_cast<size_t>(index)].text;
}

TObject* TStringList::GetObject(int index) const
{
    CheckIndex(index);
    return items_[static_cast<size_t>(index)].object;
}

void TStringList::Put(int index, const std::string& s)
{
    // Replacing text in place could break the order invariant; PutObject stays allowed because
    // objects take no part in the order.
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
    CheckIndex(index);
    Changing();
    items_[static_cast<size_t>(index)].text = s;
    Changed();
}

void TStringList::PutObject(int index, TObject* object)
{
    CheckIndex(index);
    Changing();
    items_[static_cast<size_t>(index)].object = object;
    Changed();
}

void TStringList::InsertItem(int index, const std::string& s, TObject* object)
{
    Changing();
    items_.insert(items_.begin() + index, Item{s, object});
    Changed();
}

void TStringList::Insert(int index, const std::string& s)
{
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
    if (index < 0 || index > GetCount()) ThrowListIndexError(index);
    InsertItem(index, s, nullptr);
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    Changing();
    items_.erase(items_.begin() + index);
    Changed();
}

void TStringList::Clear()
{
    // Clearing an empty list fires no events.
    if (items_.empty()) return;
    Changing();
    items_.clear();
    Changed();
}

void TStringList::SetUpdateState(bool updating)
{
    // BeginUpdate calls this at count 0 and EndUpdate calls it after the count is back at 0, so
    // both events fire once around the whole update while the inner changes stay muted.
    if (updating) {
        Changing();
    } else {
        Changed();
    }
}

void TStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed()
{
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

int TStringList::Add(const std::string& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const std::string& s, TObject* object)
{
    // Unsorted lists append. In a sorted list Find sets index to the match or to the insertion
    // place; on a match, dupIgnore returns the existing index, dupError raises, and dupAccept
    // inserts at the index Find gave.
    int index = GetCount();
    if (sorted_) {
        if (Find(s, index)) {
            if (duplicates_ == dupIgnore) return index;
            if (duplicates_ == dupError)
                throw EStringListError("String list does not allow duplicates");
        }
    }
    InsertItem(index, s, object);
    return index;
}

bool TStringList::Find(const std::string& s, int& index) const
{
    if (!sorted_) {
        index = IndexOf(s);
        if (index >= 0) return true;
        index = GetCount();
        return false;
    }
    int lo = 0, hi = GetCount() - 1;
    bool found = false;
    // A lower-bound search: an equal item moves hi below mid, so with dupAccept lo ends on the
    // first item of an equal run, and otherwise lo = mid ends the loop at the match. Example
    // [apple, cherry, plum] and banana: mid 1 is greater, so hi is 0; mid 0 is less, so lo is 1;
    // the result is false with index 1.
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = CompareStrings(items_[static_cast<size_t>(mid)].text, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (duplicates_ != dupAccept) lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

int TStringList::IndexOf(const std::string& s) const
{
    if (!sorted_) return TStrings::IndexOf(s);
    int index = 0;
    return Find(s, index) ? index : -1;
}

void TStringList::SetTextStr(const std::string& text) { TStrings::SetTextStr(text); }

void TStringList::Assign(const TStrings& source) { TStrings::Assign(source); }

void TStringList::Sort()
{
    // Fewer than two items fire no events. stable_sort keeps items that compare equal in their
    // current relative order.
    if (items_.size() < 2) return;
    Changing();
    std::stable_sort(items_.begin(), items_.end(),
        [this](const Item& a, const Item& b) { return CompareStrings(a.text, b.text) < 0; });
    Changed();
}

void TStringList::CustomSort(const std::function<int(TStringList&, int, int)>& compare)
{
    if (items_.size() < 2) return;
    Changing();
    // Sort a permutation so the comparer sees the items in their original places.
    std::vector<int> order(items_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(
        order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    // Each item is moved once, from its old slot into the new vector, which then replaces items_;
    // the Sorted flag is not changed.
    for (int i : order) sorted.push_back(std::move(items_[static_cast<size_t>(i)]));
    items_ = std::move(sorted);
    Changed();
}

void TStringList::SetSorted(bool sorted)
{
    if (sorted_ == sorted) return;
    // Equal items left from unsorted days are kept: dropping them would lose data.
    if (sorted) Sort();
    // Turning sorting off keeps the current order.
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive)
{
    if (caseSensitive_ == caseSensitive) return;
    caseSensitive_ = caseSensitive;
    // The order can differ under the new comparison: byte order puts B (0x42) before a (0x61),
    // while the case-insensitive comparison puts a first.
    if (sorted_) Sort();
}

int TStringList::CompareStrings(const std::string& a, const std::string& b) const
{
    // Case-sensitive comparison is plain byte order through std::string::compare, folded to -1, 0
    // or 1.
    if (caseSensitive_) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    return CompareText(a, b);
}

std::string TStringList::CheckConsistency() const
{
    // Checks order only, not duplicates; the reported index is that of the later item in the first
    // pair that is out of order.
    if (!sorted_) return "";
    for (size_t i = 1; i < items_.size(); ++i) {
        const int c = CompareStrings(items_[i - 1].text, items_[i].text);
        if (c > 0) return "String list out of order at " + std::to_string(i);
    }
    return "";
}
