/*
 * Tests the functions that parse a request number, find where the request socket lives, and send a
 * request to it. The parser takes only plain ASCII digits, at most ten of them, with a value up to
 * INT32_MAX. The socket goes in the user's runtime folder when that folder is usable, and
 * otherwise in a private folder made under TMPDIR. EnvGuard puts back the environment variables
 * the path test changes.
 */
#include "platform/net/RecordRequest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sys/tests/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// Pins the message number to 3026.
TEST(RecordRequest, MessageNumberIsUserPlus2002) { EXPECT_EQ(WM_RECORD_REQUEST, 3026u); }

TEST(RecordRequest, ParsesDigitsOnlyWithinBounds)
{
    struct Case {
        std::string text;
        std::optional<int32_t> want;
    };
    // Length is checked as well as value, so eleven digits fail even when they stand for 1. Signs,
    // spaces, line ends, hex, exponents, non-ASCII digits and an embedded zero byte all fail.
    const std::vector<Case> cases = {
        {"0", 0},
        {"7", 7},
        {"12345", 12345},
        {"0042", 42},
        {"2147483647", INT32_MAX},
        {"0000000001", 1},
        {"", std::nullopt},
        {"2147483648", std::nullopt},
        {"9999999999", std::nullopt},
        {"00000000001", std::nullopt},  // 11 digits, even though small
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1\r", std::nullopt},
        {"1\n", std::nullopt},
        {"12a", std::nullopt},
        {"0x10", std::nullopt},
        {"1e3", std::nullopt},
        {"\xef\xbc\x91", std::nullopt},  // a full-width digit one
        {std::string("1\0", 2), std::nullopt},
        {"../1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseRecordRequest(c.text), c.want);
    }
}

struct EnvGuard {
    std::string name;
    std::optional<std::string> saved;
    explicit EnvGuard(std::string n) : name(std::move(n))
    {
        // saved stays empty when the variable was unset, so the destructor unsets it again instead
        // of setting it to an empty value.
        if (const char* v = std::getenv(name.c_str())) saved = v;
    }
    ~EnvGuard()
    {
        if (saved)
            setenv(name.c_str(), saved->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

TEST(RecordRequest, SocketLivesInAPrivateRuntimeFolderOrAPrivateFallback)
{
    EnvGuard guard("XDG_RUNTIME_DIR"), temp("TMPDIR");
    const TScratchFolder folder("kestrun-rt"), tempFolder("kestrun-rt-temp");
    const fs::path dir = folder.Path();
    // The fallback lies in the temporary folder the user chose, never the shared /tmp.
    setenv("TMPDIR", tempFolder.Path().c_str(), 1);
    const std::string fallback =
        tempFolder.Path() + "/kestrun-" + std::to_string(geteuid()) + "/kestrun.sock";

    // The runtime folder is used only while its mode is 0700.
    chmod(dir.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    EXPECT_EQ(RecordRequestSocketPath(), (dir / "kestrun.sock").string());

    struct Case {
        const char* name;
        std::optional<std::string> env;
    };
    // Each case makes the runtime folder unusable: unset, empty, relative, missing, a regular
    // file, or open to other users. Each one must give the fallback.
    const std::vector<Case> fallbacks = {
        {"unset", std::nullopt},
        {"empty", std::string()},
        {"relative", std::string("run/user")},
        {"missing", (dir / "gone").string()},
        {"a file", (dir / "file").string()},
        {"open to others", dir.string()},
    };
    {
        std::ofstream((dir / "file").string()) << "x";
    }
    for (const auto& c : fallbacks) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "open to others") chmod(dir.c_str(), 0755);
        if (c.env)
            setenv("XDG_RUNTIME_DIR", c.env->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(RecordRequestSocketPath(), fallback);
        struct stat st { };
        // The fallback folder must have been created as a directory with mode 0700.
        ASSERT_EQ(lstat(fs::path(fallback).parent_path().c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    // A temporary folder where nothing can be made leaves no place at all.
    unsetenv("XDG_RUNTIME_DIR");
    // With TMPDIR pointing at a regular file no folder can be made, and the result is an empty
    // string.
    setenv("TMPDIR", (dir / "file").c_str(), 1);
    EXPECT_EQ(RecordRequestSocketPath(), "");
}

TEST(RecordRequest, SenderFindsNoInstanceWhereNobodyListens)
{
    const TScratchFolder folder("kestrun-snd");
    const fs::path dir = folder.Path();
    EXPECT_EQ(
        SendRecordRequest(5, (dir / "kestrun.sock").string()), RecordRequestResult::NoInstance);
    EXPECT_EQ(SendRecordRequest(5, ""), RecordRequestResult::Failed);
    EXPECT_EQ(SendRecordRequest(5, std::string(200, 'x')), RecordRequestResult::Failed);
    // A negative number gives Failed even though the path alone would give NoInstance.
    EXPECT_EQ(SendRecordRequest(-1, (dir / "kestrun.sock").string()), RecordRequestResult::Failed);
}

}  // namespace
