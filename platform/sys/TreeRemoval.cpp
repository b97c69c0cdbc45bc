#include "platform/sys/TreeRemoval.h"

#include "platform/sys/Paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// A folder the walk is in, emptying it.
struct TLevel {
    TWalkFolder Folder;
    std::string Name;  // in the folder above
    size_t Node = 0;
    std::vector<TRemovalChild> Children;
    size_t Next = 0;
    bool Emptied = true;  // every child visited so far went
};

class TRemoval {
public:
    TRemoval(TWalkFolder& top, const std::string& name, const std::string& path, TRemovalRule& rule)
        : top_(top), name_(name), path_(path), rule_(rule)
    {
    }

    TRemovalStop Run()
    {
        if (Visit(name_, 0) != TStep::Entered) return stop_;
        while (!levels_.empty()) {
            const size_t at = levels_.size() - 1;
            TLevel& level = levels_[at];
            if (level.Next < level.Children.size()) {
                // Taken out: a folder visited pushes a level of its own, and `level` moves.
                const TRemovalChild child = std::move(level.Children[level.Next++]);
                if (Visit(child.Name, child.Node) == TStep::Stays) levels_[at].Emptied = false;
                continue;
            }
            if (!Leave()) break;
        }
        return stop_;
    }

private:
    enum class TStep { Gone, Stays, Entered };

    TWalkFolder& top_;
    const std::string& name_;
    const std::string& path_;
    TRemovalRule& rule_;
    std::vector<TLevel> levels_;  // the top's folder first
    TRemovalStop stop_;

    TWalkFolder& Here() { return levels_.empty() ? top_ : levels_.back().Folder; }

    // The path of `name` in the folder the walk is in; names kept per level and joined only
    // here, when a stop is said, so a deep walk keeps no long paths.
    std::string PathOf(const std::string& name) const
    {
        if (levels_.empty()) return name == name_ ? path_ : JoinPath(PathParent(path_), name);
        std::string path = path_;
        for (size_t i = 1; i < levels_.size(); ++i) path = JoinPath(path, levels_[i].Name);
        return JoinPath(path, name);
    }

    TStep Stays(int error, const std::string& name, const std::string& aside = "")
    {
        if (!stop_.Error) {
            stop_.Error = error;
            stop_.Path = PathOf(name);
            if (!aside.empty()) stop_.Aside = PathOf(aside);
        }
        return TStep::Stays;
    }

    TStep Visit(const std::string& name, size_t node)
    {
        TWalkFolder& here = Here();
        struct stat st { };
        if (const int e = LookAt(here.Fd(), name, st)) return e == ENOENT ? TStep::Gone : Stays(e, name);
        if (const int e = rule_.MayGo(node, st, -1)) return Stays(e, name);
        if (!S_ISDIR(st.st_mode)) return Remove(name, node, st) ? TStep::Gone : TStep::Stays;
        TLevel level;
        if (const int e = level.Folder.Open(here, name, st, true))
            return e == ENOENT ? TStep::Gone : Stays(e, name);
        if (const int e = here.Park(static_cast<int>(levels_.size()))) {
            level.Folder.GiveBackMode();
            return Stays(e, name);
        }
        level.Name = name;
        level.Node = node;
        rule_.Enter(node, static_cast<int>(levels_.size()));
        if (const int e = rule_.Children(node, level.Folder, level.Children)) {
            level.Children.clear();
            level.Emptied = false;
            Stays(e, name);
        }
        levels_.push_back(std::move(level));
        return TStep::Entered;
    }

    // Comes back out of the folder the walk is in, and removes it if it was emptied. False
    // when the folder above cannot be taken back: the walk ends there.
    bool Leave()
    {
        TLevel done = std::move(levels_.back());
        levels_.pop_back();
        TWalkFolder& here = Here();
        const int back = here.Resume(done.Folder);
        rule_.Leave(done.Node);
        if (back) {
            done.Folder.GiveBackMode();
            Stays(back, done.Name);
            Abandon();
            return false;
        }
        const bool gone = done.Emptied && Remove(done.Name, done.Node, done.Folder.State());
        if (!gone) {
            done.Folder.GiveBackMode();
            if (!levels_.empty()) levels_.back().Emptied = false;
        }
        return true;
    }

    // The walk ends below folders it still holds or has let go: each gets its mode back,
    // those let go taken back from the folder above by name, top down, each before the one
    // above it is given back a mode that may forbid entering it.
    void Abandon()
    {
        for (size_t i = 0; i < levels_.size(); ++i) {
            TWalkFolder& above = i == 0 ? top_ : levels_[i - 1].Folder;
            levels_[i].Folder.Reopen(above, levels_[i].Name);
            if (i > 0) {
                levels_[i - 1].Folder.GiveBackMode();
                levels_[i - 1].Folder = TWalkFolder();
            }
        }
        if (!levels_.empty()) levels_.back().Folder.GiveBackMode();
        levels_.clear();
    }

    // Removes `name` of the folder the walk is in, seen as `seen`, if it may go: moved aside
    // first, so that what is checked is what the removal takes. True when it went.
    bool Remove(const std::string& name, size_t node, const struct stat& seen)
    {
        const int folder = Here().Fd();
        const std::string hidden = HiddenName(name, "gone");
        if (const int e = RenameNoReplaceAt(folder, name, folder, hidden)) {
            if (e == ENOENT) return true;  // gone already
            Stays(e, name);
            return false;
        }
        // Looked at where it now is, and held there: what is checked is what goes.
        struct stat now { };
        int e = LookAt(folder, hidden, now);
        if (e == ENOENT) return true;  // taken from there by another: none of it is here
        if (e == 0 && !SameEntry(IdOf(seen), now)) e = kEntryChanged;
        TDescriptor held;
        if (e == 0) {
            held.Reset(::openat(folder, hidden.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            struct stat st { };
            e = !held                             ? errno
                : ::fstat(held.Get(), &st) != 0   ? errno
                : !SameEntry(IdOf(now), st)       ? kEntryChanged
                                                  : rule_.MayGo(node, st, held.Get());
        }
        if (e == 0) {
            if (::unlinkat(folder, hidden.c_str(), S_ISDIR(seen.st_mode) ? AT_REMOVEDIR : 0) == 0) {
                rule_.Gone(node, held.Get());
                return true;
            }
            if (errno == ENOENT) return true;
            e = errno == EISDIR || errno == ENOTDIR ? kEntryChanged : errno;
        }
        // Back to its name; if another entry has taken it, it stays where it is.
        if (RenameNoReplaceAt(folder, hidden, folder, name) == 0)
            Stays(e, name);
        else
            Stays(e, name, hidden);
        return false;
    }
};

}  // namespace

std::string TRemovalStop::Where() const
{
    std::string where = "\"" + Path + "\"";
    if (!Aside.empty()) where += ", which stays as \"" + Aside + "\" (its name was taken meanwhile)";
    return where;
}

int TRemoveAll::Children(size_t, const TWalkFolder& folder, std::vector<TRemovalChild>& children)
{
    TFolderListing listing = folder.List();
    if (!listing.Whole()) return listing.Error;
    children.reserve(listing.Entries.size());
    for (TFolderEntry& entry : listing.Entries) children.push_back({std::move(entry.Name), 1});
    return 0;
}

int TRemoveAll::MayGo(size_t node, const struct stat& st, int)
{
    return node == 0 && checkTop_ && !SameEntry(top_, st) ? kEntryChanged : 0;
}

TRemovalStop RemoveTreeAt(TWalkFolder& folder, const std::string& name, const std::string& path,
    TRemovalRule& rule)
{
    return TRemoval(folder, name, path, rule).Run();
}

int RemoveTree(const std::string& path)
{
    TWalkFolder top;
    std::string name;
    if (const int e = top.OpenParentOf(path, name)) return e == ENOENT ? 0 : e;
    TRemoveAll all;
    return RemoveTreeAt(top, name, path, all).Error;
}
