#pragma once
// String lists of the class library. TStrings is the abstract list that views (the
// memo's Lines, for instance) derive from by overriding Get, GetCount, Put, Insert,
// Delete and Clear; everything else (Add, Text, IndexOf, streams, updates) is built on
// those. TStringList stores its items and may keep them sorted.
//
// Items are byte strings (UTF-8 inside the program). Objects are a pointer slot per
// item; the list never owns or frees what it points to.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TObject;  // the component model's root class (platform/ui); stored, never used
class TStream;

enum TDuplicates { dupIgnore, dupAccept, dupError };

// A list of strings with objects, names and values: the base of string lists.
class TStrings {
public:
    virtual ~TStrings() = default;
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;

    // ---- the operations a view overrides
    virtual std::string Get(int index) const = 0;
    virtual int GetCount() const = 0;
    virtual TObject* GetObject(int index) const;
    virtual void Put(int index, const std::string& s);
    virtual void PutObject(int index, TObject* object);
    virtual void Insert(int index, const std::string& s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    // Called with true when the outermost BeginUpdate starts, false when it ends.
    virtual void SetUpdateState(bool updating);
    // Every item followed by CR LF.
    virtual std::string GetTextStr() const;
    // Replaces the items by the lines of text; CR, LF and CR LF end a line, and a break
    // at the very end does not add an empty item.
    virtual void SetTextStr(const std::string& text);
    // Reads from the stream's position to its end and sets the text from it.
    virtual void LoadFromStream(TStream& stream);
    // Writes GetTextStr without a terminator.
    virtual void SaveToStream(TStream& stream) const;
    virtual int Add(const std::string& s);
    virtual int AddObject(const std::string& s, TObject* object);
    virtual int IndexOf(const std::string& s) const;
    virtual void Assign(const TStrings& source);

    // ---- built on the above
    int Count() const { return GetCount(); }
    std::string Strings(int index) const { return Get(index); }
    std::string operator[](int index) const { return Get(index); }
    TObject* Objects(int index) const { return GetObject(index); }
    void InsertObject(int index, const std::string& s, TObject* object);
    void AddStrings(const TStrings& strings);
    void Move(int curIndex, int newIndex);
    void Exchange(int index1, int index2);
    int IndexOfObject(const TObject* object) const;

    std::string Text() const { return GetTextStr(); }
    void SetText(const std::string& text) { SetTextStr(text); }
    // Items separated by commas, quoted with " when they hold a space, comma, quote or
    // control character (quotes doubled).
    std::string CommaText() const;
    // Splits at commas and at unquoted spaces and control characters.
    void SetCommaText(const std::string& text);

    // name=value items.
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    std::string Values(const std::string& name) const;
    void SetValues(const std::string& name, const std::string& value);
    int IndexOfName(const std::string& name) const;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

    std::vector<std::string> ToVector() const;

protected:
    // Compares two items; ASCII case-insensitive unless a subclass says otherwise.
    virtual int CompareStrings(const std::string& a, const std::string& b) const;

private:
    int updateCount_ = 0;
};

// A list that stores its items. Invariant: when Sorted, items are in ascending order of
// CompareStrings, and with dupIgnore/dupError no two items compare equal.
class TStringList : public TStrings {
public:
    TStringList() = default;

    std::string Get(int index) const override;
    int GetCount() const override { return static_cast<int>(items_.size()); }
    TObject* GetObject(int index) const override;
    void Put(int index, const std::string& s) override;
    void PutObject(int index, TObject* object) override;
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
    void Clear() override;
    void SetUpdateState(bool updating) override;
    int Add(const std::string& s) override;
    int AddObject(const std::string& s, TObject* object) override;
    int IndexOf(const std::string& s) const override;
    void SetTextStr(const std::string& text) override;
    void Assign(const TStrings& source) override;

    // Binary search in a sorted list (linear otherwise): true when found; index is the
    // place of the match or where s would be inserted.
    bool Find(const std::string& s, int& index) const;
    void Sort();
    void CustomSort(const std::function<int(TStringList&, int, int)>& compare);

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates d) { duplicates_ = d; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool caseSensitive);

    // Fired before and after every change, or once around an outermost update.
    std::function<void(TStringList* sender)> OnChanging;
    std::function<void(TStringList* sender)> OnChange;

    // Tests call this after every operation; empty when the list is in order.
    std::string CheckConsistency() const;

protected:
    int CompareStrings(const std::string& a, const std::string& b) const override;
    virtual void Changing();
    virtual void Changed();

private:
    struct Item {
        std::string text;
        TObject* object = nullptr;
    };
    void CheckIndex(int index) const;
    void InsertItem(int index, const std::string& s, TObject* object);

    std::vector<Item> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
    TDuplicates duplicates_ = dupIgnore;
};
