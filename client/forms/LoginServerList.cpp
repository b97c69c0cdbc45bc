/*
 * Parses the server list body strictly. TLineReader hands out views of successive lines, and
 * ParseInt accepts only whole decimal numbers. Any count, kind or pair that fails to read discards
 * everything read so far and yields a list with only Malformed set. Each kind-36 record replaces
 * the servers of the previous one, so the last such record wins. Server and NextUsable number
 * entries from 1.
 */
#include "client/forms/LoginServerList.h"

#include <algorithm>
#include <charconv>

namespace {

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A decimal number in the int32 range, blanks around it allowed.
bool ParseInt(std::string_view s, int32_t& out)
{
    s = Trim(s);
    // from_chars takes no leading '+', so it is dropped here; "-5" still parses, while "12a" and
    // out-of-range values fail on the end or error check.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

class TLineReader {
public:
    explicit TLineReader(std::string_view text) : text_(text) { }
    bool Next(std::string_view& line)
    {
        if (pos_ >= text_.size()) return false;
        size_t end = text_.find_first_of("\r\n", pos_);
        if (end == std::string_view::npos) {
            line = text_.substr(pos_);
            pos_ = text_.size();
            return true;
        }
        line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        // CR LF counts as one line end, so a CR LF b gives lines a and b, while a LF LF b gives a,
        // an empty line, and b.
        if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        return true;
    }
    bool NextInt(int32_t& out)
    {
        std::string_view line;
        return Next(line) && ParseInt(line, out);
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

}  // namespace

const TServerEntry* TServerList::Server(int32_t n) const
{
    if (n < 1 || n > Count) return nullptr;
    return &Servers[static_cast<size_t>(n - 1)];
}

int32_t TServerList::NextUsable(int32_t from) const
{
    // A from below 1 starts at 1; 0 means no usable entry at or after from.
    for (int32_t n = std::max(from, 1); n <= Count; ++n)
        if (Servers[static_cast<size_t>(n - 1)].Usable) return n;
    return 0;
}

std::string PopLine(std::string& text)
{
    size_t end = text.find_first_of("\r\n");
    if (end == std::string::npos) {
        std::string line = std::move(text);
        // A moved-from string is left in an unspecified state, so it is cleared explicitly.
        text.clear();
        return line;
    }
    std::string line = text.substr(0, end);
    size_t next = end + 1;
    if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
    text.erase(0, next);
    return line;
}

TServerList ParseServerList(std::string_view body)
{
    TServerList list;
    auto malformed = [] {
        TServerList bad;
        bad.Malformed = true;
        return bad;
    };
    TLineReader reader(body);
    if (!reader.NextInt(list.RecordCount) || list.RecordCount < 0) return malformed();
    for (int32_t r = 0; r < list.RecordCount; ++r) {
        int32_t kind = 0, m = 0;
        if (!reader.NextInt(kind) || !reader.NextInt(m) || m < 0) return malformed();
        if (kind != TServerList::kLiveKind) {
            std::string_view skipped;
            // 2 M is computed in 64 bits so a large M cannot overflow.
            for (int64_t i = 0; i < 2 * int64_t{m}; ++i)
                if (!reader.Next(skipped)) return malformed();
            continue;
        }
        // A fresh array for each record, so entries of an earlier kind-36 record never survive
        // into a shorter one.
        std::array<TServerEntry, TServerList::kMaxServers> servers{};
        int32_t kept = 0;
        // All M pairs are read even past kMaxServers, so the next record starts on the right line;
        // only the first four are kept.
        for (int32_t i = 0; i < m; ++i) {
            std::string_view address, portLine;
            if (!reader.Next(address) || !reader.Next(portLine)) return malformed();
            address = Trim(address);
            int32_t port = 0;
            const bool usable = !address.empty() && address.find('\0') == std::string_view::npos &&
                ParseInt(portLine, port) && port >= 1 && port <= 65535;
            // Example: the pair host, 80 gives a usable entry, while x, 0 keeps its place as the
            // next entry but is unusable.
            if (kept < TServerList::kMaxServers)
                servers[static_cast<size_t>(kept++)] = {std::string(address), port, usable};
        }
        list.PageKind = kind;
        list.Servers = servers;
        list.Count = kept;
        list.Declared = m;
    }
    return list;
}
