#pragma once
// A temporary home folder for tests: HOME and the XDG_* variables point into it (system
// data folders included, so nothing of the machine's own setup leaks in) until the
// object goes away, when they are restored and the folder removed. It is made under TMPDIR,
// or under `parent` (OrdinaryUserTempRoot() for a home handed to the ordinary user); one
// that cannot be made throws the reason (ScratchFolder.h).

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "ScratchFolder.h"

class TempHome {
public:
    TempHome() : TempHome(TempRoot()) { }
    explicit TempHome(const std::string& parent)
        : folder_(parent, "kestrun-home"), root_(folder_.Path())
    {
        std::filesystem::create_directories(root_ + "/home");
        std::filesystem::create_directories(root_ + "/system");
        Set("HOME", root_ + "/home");
        Set("XDG_CONFIG_HOME", root_ + "/home/.config");
        Set("XDG_DATA_HOME", root_ + "/home/.local/share");
        Set("XDG_CACHE_HOME", root_ + "/home/.cache");
        Set("XDG_DATA_DIRS", root_ + "/system");
    }
    ~TempHome()
    {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    // Sets a variable until the object goes away; nullptr unsets it.
    void Set(const std::string& name, const char* value)
    {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            setenv(name.c_str(), value, 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    void Set(const std::string& name, const std::string& value) { Set(name, value.c_str()); }

    const std::string& Root() const { return root_; }
    std::string Home() const { return root_ + "/home"; }

private:
    TScratchFolder folder_;  // removed after the environment is restored
    std::string root_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// Reads a whole file; "" when missing.
inline std::string Slurp(const std::string& path)
{
    std::string data;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
        std::fclose(f);
    }
    return data;
}

inline void Spit(const std::string& path, const std::string& data)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }
}
