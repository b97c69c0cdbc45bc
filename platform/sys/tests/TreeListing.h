#pragma once
// What a folder holds, links not followed, one sorted line per entry: its path, kind,
// mode and contents or link target. Two trees are copies of each other when their
// listings are equal.

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::string TreeListing(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> lines;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& path = it->path();
        struct stat st { };
        ::lstat(path.c_str(), &st);
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        const std::string rel = path.lexically_relative(folder).string();
        if (S_ISLNK(st.st_mode)) {
            lines.push_back(rel + " -> " + fs::read_symlink(path).string());
        } else if (S_ISDIR(st.st_mode)) {
            lines.push_back(rel + "/ " + mode);
        } else {
            std::ifstream in(path, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            lines.push_back(rel + " " + mode + " = " + text.str());
        }
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}
