#pragma once
// What the system saw happen to the entries a test watches (inotify): every open, read,
// change, making, removal or move of a watched file or folder, or of what a watched folder
// holds, by whatever path or name it was reached. A test of an operation that must stay
// inside a tree watches what lies outside it.

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

class TAccessWatch {
public:
    static constexpr uint32_t kEverything = IN_OPEN | IN_ACCESS | IN_MODIFY | IN_ATTRIB |
        IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF;

    TAccessWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ < 0)
            throw std::runtime_error(std::string("cannot watch the file system: ") + std::strerror(errno));
    }
    ~TAccessWatch() { ::close(fd_); }
    TAccessWatch(const TAccessWatch&) = delete;
    TAccessWatch& operator=(const TAccessWatch&) = delete;

    // Watches the entry at `path` itself, never what a link there leads to.
    void Watch(const std::string& path, uint32_t events = kEverything)
    {
        const int wd = ::inotify_add_watch(fd_, path.c_str(), events | IN_DONT_FOLLOW);
        if (wd < 0)
            throw std::runtime_error("cannot watch " + path + ": " + std::strerror(errno));
        names_[wd] = path;
    }

    // What happened since the last call, one line each ("<path>[/<name>] opened").
    std::vector<std::string> Events()
    {
        std::vector<std::string> seen;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                std::string what = names_[e->wd];
                if (e->len) what += "/" + std::string(e->name);
                seen.push_back(what + " " + Describe(e->mask));
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return seen;
    }

    // Forgets what happened so far (after a test looked at the entries itself).
    void Forget() { Events(); }

private:
    static std::string Describe(uint32_t mask)
    {
        static const std::pair<uint32_t, const char*> kNames[] = {{IN_OPEN, "opened"},
            {IN_ACCESS, "read"}, {IN_MODIFY, "written"}, {IN_ATTRIB, "changed"},
            {IN_CREATE, "made"}, {IN_DELETE, "removed"}, {IN_DELETE_SELF, "removed"},
            {IN_MOVED_FROM, "moved away"}, {IN_MOVED_TO, "moved in"}, {IN_MOVE_SELF, "moved"}};
        std::string text;
        for (const auto& [bit, name] : kNames)
            if (mask & bit) text += (text.empty() ? "" : ", ") + std::string(name);
        return text.empty() ? "touched" : text;
    }

    int fd_;
    std::map<int, std::string> names_;
};
