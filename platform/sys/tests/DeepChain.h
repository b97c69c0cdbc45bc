#pragma once
// Chains of folders deeper than a path can name, for the tests of walks that must stop at
// their deepest level: made and removed by descriptor, as no path reaches their bottom.

#include "platform/sys/FolderWalk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

// A chain of `depth` folders named "d" under `root`, made by descriptor, so that it may be
// deeper than a path can name; "bottom" holds "bottom" at its end.
inline void MakeChain(const std::string& root, int depth)
{
    std::filesystem::create_directories(root);
    TDescriptor at(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(at) << std::strerror(errno);
    for (int level = 0; level < depth; ++level) {
        ASSERT_EQ(::mkdirat(at.Get(), "d", 0700), 0) << "level " << level << ": " << std::strerror(errno);
        at.Reset(::openat(at.Get(), "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(at) << std::strerror(errno);
    }
    const TDescriptor file(::openat(at.Get(), "bottom", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(file);
    ASSERT_EQ(::write(file.Get(), "bottom", 6), 6);
}

// Removes a chain of any depth: its lower parts are moved up beside it until each can be
// named by a path.
inline void RemoveChain(const std::string& root)
{
    constexpr int kPiece = 1000;
    for (int piece = 0;; ++piece) {
        const TDescriptor top(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(top) << std::strerror(errno);
        TDescriptor at(::dup(top.Get()));
        int level = 0;
        for (; level < kPiece; ++level) {
            TDescriptor next(::openat(at.Get(), "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!next) break;
            at = std::move(next);
        }
        const std::string name = "piece" + std::to_string(piece);
        if (level < kPiece || ::renameat(at.Get(), "d", top.Get(), name.c_str()) != 0) break;
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    ASSERT_FALSE(ec) << ec.message();
}

// Removes the chain at `root` however the test leaves (RemoveChain): a chain left behind
// could not be removed by path with the rest of the test's scratch folder.
struct TChainRemoval {
    std::string Root;
    ~TChainRemoval()
    {
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(Root, ec))) RemoveChain(Root);
    }
};
