#pragma once
// The one walk that removes a tree, or the part of it that a rule lets go: the removal of
// a failed copy's half-made folder, and the removal of what a move copied from its source.
//
// The walk goes down by descriptor (see FolderWalk.h), children before their folder, and
// removes no entry by the name it looked at: an entry that may go is first moved aside, to a
// hidden name in the same folder (no replacing), held there by a descriptor, checked again
// to be the entry seen and to be one the rule lets go, and only then removed. An entry that
// is not goes back to its name, or, if another has taken the name meanwhile, stays under
// the hidden name, which the stop names. So a name given to another entry between the look
// and the removal (an editor saving by renaming a new version over its file) never loses
// that entry. What stays keeps the folders that hold it; the rest goes.
//
// A folder of ours that we may not change (a read-only one) is given the rights once it is
// held and checked, and given back its mode whenever it stays, on every path.

#include "platform/sys/FolderWalk.h"

#include <cstddef>
#include <string>
#include <vector>

// An entry of a folder that the walk visits: its name, and the rule's own number for it.
struct TRemovalChild {
    std::string Name;
    size_t Node = 0;
};

// What a removal walk may take, and what it visits. Nodes are the rule's own numbers for
// entries; the top is 0.
class TRemovalRule {
public:
    virtual ~TRemovalRule() = default;

    // The entries of the folder `node`, held as `folder`, that the walk visits: 0, or the
    // errno of a listing that fails partway (the folder then stays whole).
    virtual int Children(size_t node, const TWalkFolder& folder, std::vector<TRemovalChild>& children) = 0;

    // Whether the entry `node`, seen now as `st`, may go: 0, errno or kEntryChanged. Asked at
    // the walk's look (held -1), and again once it is aside (held: a descriptor, O_PATH,
    // that holds it; `st` its state through that descriptor, its time of change moved by the
    // rename aside). The walk itself checks that what is aside is the entry it looked at.
    virtual int MayGo(size_t node, const struct stat& st, int held) = 0;

    // The entry `node`, still held as `held`, has gone.
    virtual void Gone(size_t /*node*/, int /*held*/) {}

    // The walk goes into the folder `node`, `depth` levels under the top, and comes back
    // out of it: for a rule that keeps a walk of its own beside this one.
    virtual void Enter(size_t /*node*/, int /*depth*/) {}
    virtual void Leave(size_t /*node*/) {}
};

// Every entry goes. With `top`, the top entry only while it is still that entry: a name that
// has come to hold another meanwhile keeps it.
class TRemoveAll final : public TRemovalRule {
public:
    TRemoveAll() = default;
    explicit TRemoveAll(const TEntryId& top) : top_(top), checkTop_(true) {}
    int Children(size_t node, const TWalkFolder& folder, std::vector<TRemovalChild>& children) override;
    int MayGo(size_t node, const struct stat& st, int held) override;

private:
    TEntryId top_;
    bool checkTop_ = false;
};

// The first entry that stayed, and why.
struct TRemovalStop {
    int Error = 0;     // 0: all went; else errno, kEntryChanged or kTopIsRoot
    std::string Path;  // the entry, by its own name
    // Set when it could not go back to its name, another entry having taken it: the hidden
    // name it stays under.
    std::string Aside;
    explicit operator bool() const { return Error != 0; }
    // "<Path>" and, if so, where it stays.
    std::string Where() const;
};

// Removes `name` of `folder` (the top, at `path`, for the stop's names) as `rule` lets it.
// An entry gone already counts as gone.
TRemovalStop RemoveTreeAt(TWalkFolder& folder, const std::string& name, const std::string& path,
    TRemovalRule& rule);

// Removes the entry at `path` with all it holds (the folders on the way to it are followed,
// the entry is not): 0, errno, kEntryChanged or kTopIsRoot.
int RemoveTree(const std::string& path);
